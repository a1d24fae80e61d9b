// Sanitizer builds: LeakSanitizer's stop-the-world tracer now and then crashes at exit among the
// software GL driver's threads. The drawing tests keep AddressSanitizer and UBSan without the leak pass.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return 1; }
#endif
