// Frame time of the renderer at 1280 x 720 with software OpenGL (Mesa's llvmpipe on a private
// Xvfb server): a scene the size of the eight-car track demo -- a 2 km road ribbon, 500 scenery
// boxes, 8 car-sized boxes, a camera behind the cars -- and a full race interface on top.
//   cpu  time per frame on the main thread (what the renderer itself costs)
//   fps  frames per second of wall time, each frame finished (glFinish) before the next
// Set TARVIX_BENCH_SHOT=FILE to write the benchmarked picture as a PNG.
//
// BM_RaceFrameOwnCpu: the windowed race with its HUD, our own CPU time per frame without the GL
// driver's. llvmpipe rasterizes on the calling thread here (LP_NUM_THREADS=0), so the driver's whole
// work happens inside the GL calls; every GL entry point the renderer uses is wrapped (epoxy's
// function pointers) to add up the wall time spent inside it, and the buffer swap is timed apart.
//   game_ms        thread CPU time of the game's frame (stepFrame: physics, drivers, race, HUD, interface)
//   render_own_ms  wall time of Renderer::render outside GL calls (our culling, sorting, uniforms,
//                  interface geometry); preemption there counts against us, so this errs high
//   own_ms         game_ms + render_own_ms: the figure for the goal
//   own_cpu_ms     thread CPU time of frame and render minus the wall time inside GL calls: the same
//                  from the other side (errs low: preemption inside a GL call counts for the driver)
//   gl_ms, swap_ms the driver's share: inside GL calls, and the swap
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "engine/core/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/Png.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/UiGeometry.h"
#include "engine/render/gl/VirtualDisplay.h"
#include "app/Boot.h"
#include "app/EventLog.h"
#include "app/HeadlessRunner.h"
#include "content/race/RaceScene.h"
#include "content/scenes/TrackDemo.h"
#include "engine/core/Log.h"
#include "engine/render/ImmediateGui.h"
#include "game/common/GameMgr.h"
#include "game/race/GameControll.h"
#include "game/shell/GameContext.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/Ui.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kRadius = 2000.0f / (2 * tx::kPi);  // a round 2 km circuit

tx::MaterialRef material(const std::string& name, tx::Color c, const std::string& shader = "Standard") {
  auto m = std::make_shared<tx::Material>(name);
  m->setColor("_DiffuseColor", c);
  m->shader = shader;
  return m;
}

// The road as one ribbon: a vertex pair every 2 m, 12 m wide, with kerb colours at the edges.
std::shared_ptr<tx::Mesh> roadRibbon() {
  auto m = std::make_shared<tx::Mesh>();
  const int segments = 1000;
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * tx::kPi * static_cast<float>(i) / segments;
    tx::Vec3 dir{std::cos(a), 0, std::sin(a)};
    for (float side : {-6.0f, 6.0f}) {
      m->vertices.push_back(dir * (kRadius + side));
      m->normals.push_back(tx::Vec3::up());
      m->uvs.push_back({side < 0 ? 0.0f : 1.0f, static_cast<float>(i) * 0.2f});
      m->colors.push_back(i % 8 < 4 ? tx::Color{0.32f, 0.32f, 0.34f, 1} : tx::Color{0.36f, 0.36f, 0.38f, 1});
    }
  }
  for (uint32_t i = 0; i < segments; ++i) {
    uint32_t a = i * 2;
    m->indices.insert(m->indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  return m;
}

void buildScene(tx::Scene& scene) {
  tx::Random::seed(7);
  // Camera behind the grid, low, looking along the road.
  auto* cam = scene.createObject("Main Camera")->addComponent<tx::Camera>();
  cam->object().tag = "MainCamera";
  cam->farClip = 800;
  float a0 = 0.05f;
  tx::Vec3 camPos = tx::Vec3{std::cos(a0), 0, std::sin(a0)} * kRadius + tx::Vec3{0, 3.2f, 0};
  cam->transform().setPosition(camPos);
  cam->transform().lookAt(tx::Vec3{std::cos(a0 + 0.1f), 0, std::sin(a0 + 0.1f)} * kRadius +
                          tx::Vec3{0, 1, 0});
  auto* light = scene.createObject("Sun")->addComponent<tx::Light>();
  light->transform().setEulerAngles({50, -30, 0});

  auto* ground = scene.createObject("Ground")->addComponent<tx::MeshRenderer>();
  ground->mesh = tx::Mesh::plane(1200, 1200, 8);
  ground->transform().setPosition({0, -0.05f, 0});
  ground->setSharedMaterial(material("grass", {0.28f, 0.5f, 0.22f, 1}));
  auto* road = scene.createObject("Road")->addComponent<tx::MeshRenderer>();
  road->mesh = roadRibbon();
  road->setSharedMaterial(material("asphalt", tx::Color::white()));

  // Scenery: boxes on both sides of the road, all the way round.
  auto boxMesh = tx::Mesh::box({1, 1, 1});
  tx::MaterialRef sceneryMats[3] = {material("stone", {0.6f, 0.58f, 0.55f, 1}),
                                    material("tree", {0.16f, 0.36f, 0.14f, 1}),
                                    material("barn", {0.55f, 0.2f, 0.15f, 1})};
  for (int i = 0; i < 500; ++i) {
    float a = 2 * tx::kPi * static_cast<float>(i) / 500;
    float off = (i % 2 ? 1.0f : -1.0f) * tx::Random::range(14.0f, 60.0f);
    auto* o = scene.createObject("Scenery");
    o->transform().setPosition(tx::Vec3{std::cos(a), 0, std::sin(a)} * (kRadius + off) + tx::Vec3{0, 2, 0});
    o->transform().setLocalScale(
        {tx::Random::range(2.0f, 8.0f), tx::Random::range(2.0f, 9.0f), tx::Random::range(2.0f, 8.0f)});
    o->transform().setEulerAngles({0, tx::Random::range(0.0f, 360.0f), 0});
    auto* r = o->addComponent<tx::MeshRenderer>();
    r->mesh = boxMesh;
    r->setSharedMaterial(sceneryMats[i % 3]);
  }
  // Eight cars two by two on the grid, each with a label over it; one car trails smoke.
  auto carMesh = tx::Mesh::box({1.8f, 1.4f, 4.2f});
  for (int i = 0; i < 8; ++i) {
    float a = a0 + 0.04f + 0.03f * static_cast<float>(i / 2);
    float side = i % 2 ? 2.5f : -2.5f;
    tx::Vec3 dir{std::cos(a), 0, std::sin(a)};
    auto* o = scene.createObject("Car");
    o->transform().setPosition(dir * (kRadius + side) + tx::Vec3{0, 0.7f, 0});
    o->transform().setRotation(tx::Quat::lookRotation(tx::Vec3{-dir.z, 0, dir.x}));
    auto* r = o->addComponent<tx::MeshRenderer>();
    r->mesh = carMesh;
    r->setSharedMaterial(material(
        "car", {0.2f + 0.1f * static_cast<float>(i), 0.3f, 0.8f - 0.08f * static_cast<float>(i), 1}));
    auto* label = o->createChild("Info")->addComponent<tx::TextLabel3D>();
    label->transform().setLocalPosition({0, 1.6f, 0});
    label->text = std::to_string(i + 1);
  }
  auto* smoke = scene.createObject("Smoke");
  smoke->transform().setPosition(tx::Vec3{std::cos(a0 + 0.04f), 0, std::sin(a0 + 0.04f)} * (kRadius - 2.5f));
  auto* ps = smoke->addComponent<tx::ParticleSystem>();
  ps->loop = true;
  ps->emissionRate = 120;
  ps->additive = false;
  ps->startColor = {0.8f, 0.8f, 0.8f, 0.5f};

  // The race interface: gauges, buttons, a minimap and texts over the whole screen.
  auto* cv = scene.createObject("Canvas");
  cv->addComponent<tx::RectTransform>();
  cv->addComponent<tx::Canvas>();
  auto* scaler = cv->addComponent<tx::CanvasScaler>();
  scaler->matchWidthOrHeight = 0.5f;
  auto widget = [&](const std::string& name, tx::Vec2 anchor, tx::Rect r) {
    auto* o = cv->createChild(name);
    auto* rt = o->addComponent<tx::RectTransform>();
    rt->setAnchors(anchor, anchor);
    rt->setPivot(anchor);
    rt->setSizeDelta({r.width, r.height});
    rt->setAnchoredPosition({r.x, r.y});
    return o;
  };
  const char* texts[] = {"LAP 1/3", "01:23.45", "1/8", "280 km/h", "暂停", "Нитро", "سرعة", "COINS 12500"};
  for (int i = 0; i < 24; ++i) {
    tx::Vec2 anchor{static_cast<float>(i % 6) / 5.0f, static_cast<float>(i / 6) / 3.0f};
    auto* img = widget("Panel", anchor, {0, 0, 120, 56})->addComponent<tx::Image>();
    img->setColor({0.05f, 0.07f, 0.1f, 0.6f});
    if (i % 3 == 0) {
      img->type = tx::Image::Type::Filled;
      img->setFillAmount(0.7f);
    }
  }
  for (int i = 0; i < 8; ++i) {
    tx::Vec2 anchor{static_cast<float>(i % 4) / 3.0f, i < 4 ? 1.0f : 0.0f};
    auto* t = widget("Text", anchor, {0, 0, 200, 40})->addComponent<tx::Text>();
    t->setText(std::string("<color=yellow>") + texts[i] + "</color>");
    t->setFontSize(22);
    t->alignment = tx::TextAnchor::MiddleCenter;
  }
}

struct Bench {
  tx::gl::VirtualDisplay display;
  tx::gl::Window window;
  tx::gl::Renderer renderer;
  std::string error;
  bool ok = false;

  Bench() {
    if (!tx::gl::VirtualDisplay::available()) {
      error = "Xvfb is not installed";
      return;
    }
    if (!display.start(kWidth, kHeight, error)) return;
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // On one core worker threads only take turns with the main thread; without them the driver's
    // work stays inside the GL calls, where BM_RaceFrameOwnCpu can tell it from ours.
    ::setenv("LP_NUM_THREADS", "0", 0);
    tx::gl::WindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.vsync = false;
    s.resizable = false;
    if (!window.open(s, error) || !renderer.init(error)) return;
    ok = true;
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

constexpr const char* kSyntheticScene = "bench";

// Makes the synthetic scene the active one: on first use, and again after the track demo replaced it
// (each benchmark draws or measures what it names, whatever ran before it).
void showSyntheticScene() {
  const tx::Scene* active = tx::engine().activeScene();
  if (active && active->name() == kSyntheticScene) return;
  tx::Engine::reset();
  tx::Screen::get().setSize(kWidth, kHeight);
  tx::engine().registerScene(kSyntheticScene, buildScene);
  tx::engine().loadScene(kSyntheticScene);
  tx::engine().frame(1.0f / 60);
}

void BM_RenderTrackFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  showSyntheticScene();
  for (auto _ : state) {
    tx::engine().frame(1.0f / 60);  // particles and labels move as in a race
    b.renderer.render(kWidth, kHeight, 1.0f / 60);
    glFinish();
    b.window.swap();
  }
  const auto& st = b.renderer.stats();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = st.drawCalls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
  state.counters["culled"] = st.culled;
  if (const char* shot = std::getenv("TARVIX_BENCH_SHOT")) {
    std::vector<uint8_t> px;
    b.renderer.render(kWidth, kHeight, 0);
    std::string e;
    if (b.renderer.readPixels(kWidth, kHeight, px)) tx::gl::writePng(shot, kWidth, kHeight, px, e);
  }
}
BENCHMARK(BM_RenderTrackFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The real eight-car track demo of track 1, booted as `tarvix --track-demo 1` boots it. The
// simulation steps outside the timed part; what is timed is drawing one frame.
void BM_RenderTrackDemo(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  static std::string bootError;
  const tx::Scene* active = tx::engine().activeScene();
  if (!active || active->name() != trackDemoSceneName(1)) {
    tx::Engine::reset();
    Options options;
    options.headless = true;  // silent audio; the window and renderer are the benchmark's own
    options.trackDemo = 1;
    options.prefsPath = (std::filesystem::temp_directory_path() / "tarvix-bench-render.db").string();
    int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
    if (bootGame(options, bootError) != 0) {
      tx::Log::removeSink(quiet);
      state.SkipWithError(bootError.c_str());
      return;
    }
    for (int i = 0; i < 300; ++i) tx::engine().frame(1.0f / 60);  // the field spreads out
    tx::Log::removeSink(quiet);
  }
  double cpu = 0;  // process CPU while drawing: the main thread and llvmpipe's worker threads
  for (auto _ : state) {
    state.PauseTiming();
    tx::engine().frame(1.0f / 60);
    state.ResumeTiming();
    std::clock_t c0 = std::clock();
    b.renderer.render(kWidth, kHeight, 1.0f / 60);
    glFinish();
    b.window.swap();
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  }
  const auto& st = b.renderer.stats();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["process_cpu_ms"] = state.iterations() ? 1000.0 * cpu / static_cast<double>(state.iterations()) : 0.0;
  state.counters["draws"] = st.drawCalls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
}
BENCHMARK(BM_RenderTrackDemo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// ---- our own CPU time in a windowed race frame ----

int64_t wallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return 1e3 * static_cast<double>(ts.tv_sec) + 1e-6 * static_cast<double>(ts.tv_nsec);
}

// Wall time inside the wrapped GL calls.
struct GlTime {
  static inline int64_t ns = 0;
  static inline int64_t calls = 0;
};

// Wraps one of epoxy's GL function pointers. A pointer not resolved yet resolves itself on its first
// call by writing the real function over the slot; the wrapper then takes the slot back.
template <auto Slot>
struct GlTimed;
template <class R, class... A, R (**Slot)(A...)>
struct GlTimed<Slot> {
  static inline R (*real)(A...) = nullptr;
  static R call(A... a) {
    struct Span {
      int64_t t0 = wallNs();
      ~Span() {
        GlTime::ns += wallNs() - t0;
        ++GlTime::calls;
        if (*Slot != &call) {
          real = *Slot;
          *Slot = &call;
        }
      }
    } span;
    return real(a...);
  }
  static void install() {
    if (*Slot == &call) return;
    real = *Slot;
    *Slot = &call;
  }
  static void remove() {
    if (*Slot == &call) *Slot = real;
  }
};

// Every GL entry point the renderer and the window use.
#define TX_GL_CALLS(X)                                                                                       \
  X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer)             \
  X(glBindTexture) X(glBindVertexArray) X(glBlendFunc) X(glBlendFuncSeparate) X(glBlitFramebuffer)            \
  X(glBufferData) X(glCheckFramebufferStatus) X(glClear) X(glClearColor) X(glCompileShader)                   \
  X(glCreateProgram) X(glCreateShader) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram)          \
  X(glDeleteRenderbuffers) X(glDeleteShader) X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc)       \
  X(glDepthMask) X(glDisable) X(glDrawArrays) X(glDrawElements) X(glEnable) X(glEnableVertexAttribArray)      \
  X(glFinish) X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glGenBuffers) X(glGenFramebuffers)     \
  X(glGenRenderbuffers) X(glGenTextures) X(glGenVertexArrays) X(glGenerateMipmap) X(glGetError)               \
  X(glGetProgramInfoLog) X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetUniformLocation)     \
  X(glLinkProgram) X(glPixelStorei) X(glPolygonOffset) X(glReadBuffer) X(glReadPixels)                        \
  X(glRenderbufferStorage) X(glScissor) X(glShaderSource) X(glTexImage2D) X(glTexParameteri)                  \
  X(glTexSubImage2D) X(glUniform1f) X(glUniform1i) X(glUniform2f) X(glUniform3f) X(glUniform4f)               \
  X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttribPointer) X(glViewport)

void timeGlCalls(bool on) {
#define TX_GL_WRAP(name) on ? GlTimed<&epoxy_##name>::install() : GlTimed<&epoxy_##name>::remove();
  TX_GL_CALLS(TX_GL_WRAP)
#undef TX_GL_WRAP
}

// What one wrapped call adds outside its own measured span: about one clock read.
double clockReadNs() {
  constexpr int kReads = 100000;
  const int64_t t0 = wallNs();
  int64_t sink = 0;
  for (int i = 0; i < kReads; ++i) sink += wallNs();
  benchmark::DoNotOptimize(sink);
  return static_cast<double>(wallNs() - t0) / kReads;
}

// Race scene 1 as the windowed game runs it: the menu first, then the race with the demo's race choice
// (a full grid of eight, every car on its driver), through the opening and 10 s of racing, then frames
// measured as the window loop makes them: the game's frame, the drawing, the swap.
void BM_RaceFrameOwnCpu(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  constexpr float kFrame = 1.0f / 60;
  static std::string bootError;
  static std::unique_ptr<DemoRaceChoice> choice;
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  static EventLog events(devNull ? devNull : stdout);
  const tx::Scene* active = tx::engine().activeScene();
  if (!active || active->name() != raceSceneName(1) || !choice) {
    choice.reset();
    tx::Engine::reset();
    Options options;
    options.headless = true;  // silent audio; the window and renderer are the benchmark's own
    options.prefsPath = (std::filesystem::temp_directory_path() / "tarvix-bench-render-race.db").string();
    int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
    const bool booted = bootGame(options, bootError) == 0;
    if (booted) tx::engine().frame(kFrame);  // the menu scene and its root
    choice = std::make_unique<DemoRaceChoice>(1, 3);
    if (!booted || !choice->Apply() || !GameContext::gameContext) {
      tx::Log::removeSink(quiet);
      choice.reset();
      state.SkipWithError(bootError.empty() ? "no race for track 1" : bootError.c_str());
      return;
    }
    GameContext::gameContext->gameConfig.autopilot = true;
    tx::engine().loadScene(raceSceneName(1));
    for (int i = 0; i < 60 * 20; ++i) stepFrame(kFrame, events);  // the opening, then the field spreads out
    tx::Log::removeSink(quiet);
  }
  const GameControll* race = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
  if (!race || !race->start || race->over) {
    state.SkipWithError("the race is not running");
    return;
  }
  int w = kWidth, h = kHeight;
  b.window.drawableSize(w, h);
  tx::Screen::get().setSize(w, h);
  // Two frames drawn before the wrappers go in: every GL entry point used is resolved by then.
  for (int i = 0; i < 2; ++i) {
    stepFrame(kFrame, events);
    b.renderer.render(w, h, kFrame);
    tx::ImmediateGui::clear();
    b.window.swap();
  }
  const double clockNs = clockReadNs();
  timeGlCalls(true);
  GlTime::ns = GlTime::calls = 0;
  double game = 0, renderWall = 0, renderCpu = 0, swapMs = 0;
  for (auto _ : state) {
    const double c0 = threadCpuMs();
    stepFrame(kFrame, events);
    const double c1 = threadCpuMs();
    const int64_t r0 = wallNs();
    b.renderer.render(w, h, kFrame);
    tx::ImmediateGui::clear();
    const int64_t r1 = wallNs();
    const double c2 = threadCpuMs();
    b.window.swap();
    swapMs += 1e-6 * static_cast<double>(wallNs() - r1);
    game += c1 - c0;
    renderWall += 1e-6 * static_cast<double>(r1 - r0);
    renderCpu += c2 - c1;
  }
  timeGlCalls(false);
  const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The wrappers' own clock reads land outside the spans they measure, once a call.
  const double glMs = 1e-6 * static_cast<double>(GlTime::ns);
  const double wrapperMs = 1e-6 * clockNs * static_cast<double>(GlTime::calls);
  const double renderOwn = std::max(0.0, renderWall - glMs - wrapperMs);
  state.counters["game_ms"] = game / frames;
  state.counters["render_own_ms"] = renderOwn / frames;
  state.counters["own_ms"] = (game + renderOwn) / frames;
  state.counters["own_cpu_ms"] = (game + renderCpu - glMs - wrapperMs) / frames;
  state.counters["gl_ms"] = glMs / frames;
  state.counters["swap_ms"] = swapMs / frames;
  state.counters["gl_calls"] = static_cast<double>(GlTime::calls) / frames;
  const auto& st = b.renderer.stats();
  state.counters["draws"] = st.drawCalls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
  state.counters["ui_vertices"] = st.uiVertices;
}
BENCHMARK(BM_RaceFrameOwnCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The interface of the synthetic scene alone, without the GPU: canvases to triangles (texts laid
// out once, then cached).
void BM_InterfaceGeometry(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  showSyntheticScene();
  tx::gl::GlyphAtlas atlas;
  tx::gl::UiBuilder builder(atlas);
  tx::gl::UiDrawList list;
  for (auto _ : state) {
    builder.build(list, {kWidth, kHeight});
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(list.vertices.size());
  if (list.vertices.empty()) state.SkipWithError("the interface made no triangles");
}
BENCHMARK(BM_InterfaceGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
