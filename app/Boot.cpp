#include "app/Boot.h"

#include <filesystem>

#include "content/Content.h"
#include "content/cars/CarCatalog.h"
#include "content/scenes/TrackDemo.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DesktopPeer.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WallClock.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "game/common/GameLayers.h"
#include "game/data/GameDataGet.h"
#include "game/data/Set.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/ReciveAndroidMsgUtil.h"

int bootGame(const Options& options, std::string& error) {
  namespace fs = std::filesystem;
  fs::path assets = options.assetsDir.empty() ? fs::path(TARVIX_ASSETS_DIR) : fs::path(options.assetsDir);
  if (!fs::is_directory(assets)) {
    error = "assets folder not found: " + assets.string();
    return 2;
  }
  tx::ResourceStore& store = tx::ResourceStore::get();
  store.setRoot(assets);
  tx::registerAudioLoaders(store);
  tx::registerSpriteLoaders(store);
  // Before the engine is set up: a preference path that is not a file, or a file another game is
  // using, ends the run untouched.
  std::string prefsPath = options.prefsPath.empty() ? tx::PrefStore::defaultPath() : options.prefsPath;
  tx::PrefStore& prefs = tx::PrefStore::open(prefsPath);
  if (!prefs.refusal().empty()) {
    error = prefs.refusal();
    tx::PrefStore::close();
    return 2;
  }
  // A first start speaks the desktop's language when the game has it; a stored choice stays.
  Set::PickFirstLanguage(tx::desktopLanguage());

  // Every engine subsystem joins the frame here, each at its fixed place (SubsystemOrder).
  static tx::PhysicsSystem physics;
  tx::EventSystem::get().install();
  tx::Platform::get().attach();
  tx::engine().addSubsystem(&physics);
  tx::NavMeshSystem::get().attach();
  tx::AudioSystem::get().attach();
  // Windowed runs play through the sound card; headless and muted runs keep time silently.
  if (options.headless || options.mute || !options.script.empty())
    tx::AudioSystem::get().useSilent();
  else
    tx::AudioSystem::get().useOpenAL();
  tx::Random::seed(options.seed);
  // A set date (--now) makes the calendar days of the sign-in part of the run, not of the machine.
  if (options.now) tx::WallClock::set(*options.now);

  // The desktop stands in for the Android side: it reports every message as a JSON line and plays
  // simulated advertisements (instantly when headless, so runs stay fast).
  tx::DesktopPeer::Config peer;
  peer.adSeconds = options.adSeconds.value_or(options.headless ? 0.0f : 3.0f);
  peer.adDecline = options.adDecline;
  peer.eea = options.eea;
  peer.receiverObject = ReciveAndroidMsgUtil::ObjectName;
  peer.receiverMethod = ReciveAndroidMsgUtil::MethodName;
  peer.opener = tx::DesktopPeer::systemOpener();
  tx::Platform::get().setPeer(std::make_unique<tx::DesktopPeer>(std::move(peer)));

  game_layers::registerAll();
  ContentOptions content;
  content.testMode = options.testMode;
  content.trackDemo = options.trackDemo;
  registerContent(content);

  // The game refuses to start on a broken required table rather than run with holes.
  {
    GameDataGet probe;
    if (!probe.LoadError().empty()) {
      error = probe.LoadError();
      return 2;
    }
  }
  if (std::string broken = TextLuangerManager::CheckTables(store); !broken.empty()) {
    error = broken;
    return 2;
  }
  // A car the tables name but the catalogues cannot build would be missing from the game.
  if (std::vector<std::string> cars = carCatalogProblems(); !cars.empty()) {
    for (const std::string& line : cars) error += (error.empty() ? "" : "\n") + line;
    return 2;
  }

  if (options.trackDemo > 0) {
    if (!tx::engine().loadScene(trackDemoSceneName(options.trackDemo))) {
      error = "no track " + std::to_string(options.trackDemo) + " for --track-demo";
      return 2;
    }
  } else if (options.scene.empty()) {
    tx::engine().loadScene(0);
  } else if (!tx::engine().loadScene(options.scene)) {
    error = "no scene named '" + options.scene + "'";
    return 2;
  }
  return 0;
}

void shutdownGame() { tx::PrefStore::get().save(); }
