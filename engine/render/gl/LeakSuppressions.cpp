// Sanitizer builds: the GL driver, fontconfig and the X libraries keep allocations for the whole
// process on purpose; only our own leaks should fail a run. Window.cpp and Fonts.cpp refer to
// kLeakSuppressionsLinked, so every program that uses either links this file from the library.
namespace tx::gl {
extern const int kLeakSuppressionsLinked;
const int kLeakSuppressionsLinked = 1;
}  // namespace tx::gl

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\nleak:libGLX\nleak:libGL.so\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\n"
         "leak:libX11\nleak:libxcb\nleak:libfontconfig\nleak:libSDL2\nleak:libdbus\nleak:libEGL\n"
         "leak:libglapi\nleak:libdrm\nleak:libopenal\nleak:libasound\nleak:libpulse\nleak:FcInit\n";
}
#endif
