// The race HUD as race scene "1" builds it: every named widget of both panels, touches on the driving
// buttons, the minimap's picture against the track, the field's markers and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "content/scenes/TrackDemo.h"
#include "content/tracks/TrackAsset.h"
#include "content/tracks/TrackLayoutData.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/TextLayout.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/race/MiniMap.h"
#include "game/race/RankAni.h"
#include "game/race/UIFollowTarget.h"
#include "game/shell/PoolManager.h"
#include "game/ui/ColorAni.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "tests/support/ContentBoot.h"

namespace {

// Loads race scene 1 through the engine and checks its live interface objects: field wiring, label
// geometry, button input, minimap placement and the markers and labels of the cars. SetUp boots
// the content and opens the Garage scene, and a test then calls load() for a race still on its
// grid or racing() for one past the green light; the track demo test loads a scene of its own
// instead. The tests reach the objects through singletons such as GameView::Instance, which have
// to be read after the scene load. Each load and each touch is followed by a frame, because
// effects are read only after the engine has stepped.
constexpr float kStep = 0.02f;

class RaceHud : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same number every time makes each test start from the same boot, and the optional lets
    // the boot begin and end with SetUp and TearDown instead of with the fixture object.
    boot_.emplace(20240620);
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
    // mapOfScene1() dereferences this singleton without a check, so the test stops here if it is
    // absent.
    ASSERT_TRUE(MapManager::Instance);
  }
  void TearDown() override { boot_.reset(); }

  // The first map of scene 1 in `mode`, made current.
  Map* mapOfScene1(GameMode mode) {
    // The first match in list order wins. The pointer handed out is not owning, so it is good only
    // as long as the map list keeps that entry.
    for (auto& m : MapManager::Instance->mapList)
      if (m->sceneId == 1 && m->gameMode == mode) {
        MapManager::Instance->currentMap = m.get();
        return m.get();
      }
    // With no match currentMap stays as it was, and load() reports the null.
    return nullptr;
  }
  // Race scene "1" up to the set-up of the field.
  GameControll* load(GameMode mode = GameMode::Classics) {
    // Several modes can share one scene name, so the mode reaches the race only through the
    // current map, which is therefore chosen before loadScene().
    map = mapOfScene1(mode);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a pointer. Callers check the result themselves where they need it.
    EXPECT_NE(map, nullptr);
    EXPECT_TRUE(tx::engine().loadScene(raceSceneName(1)));
    tx::engine().frame(kStep);  // the start panel sets the race up before its first frame
    return GameMgr::Instance->gameControll.get();
  }
  // The start sequence's green light, and a frame for the panels to show.
  GameControll* racing() {
    GameControll* gc = load();
    // At 0.02 s a step, 12 s allows about 600 frames. The loop also ends at once when load() gave
    // null, and the expectation below then reports it.
    for (float t = 0; gc && !gc->start && t < 12.0f; t += kStep) tx::engine().frame(kStep);
    EXPECT_TRUE(gc && gc->start) << "no green light within 12 s";
    tx::engine().frame(kStep);
    return gc;
  }
  // Sends one half of a touch and steps a frame. A press and its release must use the same finger
  // number for the event system to pair them.
  static void touch(const tx::Ref<tx::Button>& b, bool down, int finger = 0) {
    ASSERT_TRUE(b);
    // The touch goes in as a screen point, not as a call on the button, so the laid-out position
    // decides what is hit. The point is worked out anew for the release.
    const tx::Vec2 at = tx::screenCenter(*b->object().getComponent<tx::RectTransform>());
    if (down)
      tx::EventSystem::get().pointerDown(finger, at);
    else
      tx::EventSystem::get().pointerUp(finger, at);
    // Input is read after this frame, so a caller can check the flags as soon as touch() returns.
    tx::engine().frame(kStep);
  }
  // The press and the release each take their own frame, so a tap advances the race by 0.04 s.
  static void tap(const tx::Ref<tx::Button>& b) {
    touch(b, true);
    touch(b, false);
  }

  std::optional<ContentBoot> boot_;
  // Set by load() and null until then; the minimap test reads the layout index from it.
  Map* map = nullptr;
};

// The object a field names, found under `root` by that name.
template <class T>
void expectNamed(const tx::Ref<T>& field, const std::string& name, const tx::SceneObject& root) {
  // A failed ASSERT leaves only this helper, so the calling test goes on to the next widget and
  // one run can report several unwired fields.
  ASSERT_TRUE(field) << name << " is not wired";
  EXPECT_EQ(field->object().name, name);
  // Comparing addresses and not just names also catches a field wired to one object while the
  // search under the root finds another of the same name.
  EXPECT_EQ(root.transform().findDeep(name), &field->object().transform())
      << name << " is not under " << root.name;
}

TEST_F(RaceHud, EveryNamedWidgetOfBothPanelsExists) {
  // The capture has to exist before load(), or the messages logged while the panels are built
  // would be missed.
  tx::LogCapture log;
  load(GameMode::WeedOut);  // the one mode that keeps the elimination's widgets
  for (const auto& e : log.entries())
    EXPECT_EQ(e.text.find("sprites/"), std::string::npos) << "the HUD's art is committed: " << e.text;
  ASSERT_TRUE(GameView::Instance);
  const GameView& hud = *GameView::Instance;
  ASSERT_TRUE(hud.UIGameObject);
  const tx::SceneObject& h = *hud.UIGameObject;
  expectNamed(hud.btnSteerLeft, "btnSteerLeft", h);
  expectNamed(hud.btnSteerRight, "btnSteerRight", h);
  expectNamed(hud.btnFullG, "btnFullG", h);
  expectNamed(hud.btnFullA1, "btnFullA1", h);
  expectNamed(hud.btnFullA2, "btnFullA2", h);
  expectNamed(hud.btnBrakeG, "btnBrakeG", h);
  expectNamed(hud.btnBrakeA1, "btnBrakeA1", h);
  expectNamed(hud.btnBrakeA2, "btnBrakeA2", h);
  expectNamed(hud.btnCamera, "btnCamera", h);
  expectNamed(hud.btnControll, "btnControll", h);
  expectNamed(hud.btnPause, "btnPause", h);
  expectNamed(hud.btnScreenShot, "btnScreenShot", h);
  EXPECT_FALSE(hud.btnScreenShot->object().activeSelf()) << "photo mode is for test builds";
  EXPECT_TRUE(hud.JieTu) << "the photo-mode panel template";
  ASSERT_EQ(hud.fullanis.size(), 3u);
  for (const auto& g : hud.fullanis) EXPECT_TRUE(g);

  ASSERT_TRUE(InputSystem::Instance);
  const InputSystem& input = *InputSystem::Instance;
  // Both groups must exist whichever scheme is in use, because the loops below search each of them
  // for its own buttons.
  ASSERT_TRUE(input.aControll && input.gControll);
  for (const char* n :
       {"btnSteerLeft", "btnSteerRight", "btnBrakeA1", "btnBrakeA2", "btnFullA1", "btnFullA2"})
    EXPECT_NE(input.aControll->transform().findDeep(n), nullptr) << n << " in the button scheme's group";
  for (const char* n : {"btnBrakeG", "btnFullG"})
    EXPECT_NE(input.gControll->transform().findDeep(n), nullptr) << n << " in the tilt scheme's group";

  ASSERT_TRUE(GameInfoView::Instance);
  const GameInfoView& info = *GameInfoView::Instance;
  const tx::SceneObject& i = *info.UIGameObject;
  expectNamed(info.imgFuel, "imgFuel", i);
  expectNamed(info.imgNostime, "imgNostime", i);
  expectNamed(info.imgNixing, "imgNixing", i);
  expectNamed(info.txtNos, "txtNos", i);
  expectNamed(info.txtCurrentSpeed, "txtCurrentSpeed", i);
  // The unit label has no field of its own, so it is reached as a sibling, through the parent of
  // the speed label.
  const tx::Transform* unit = info.txtCurrentSpeed->transform().parent()->find("Unit");
  ASSERT_NE(unit, nullptr) << "the speed's unit beside it";
  ASSERT_NE(unit->object().getComponent<UIWjTextTag>(), nullptr) << "the unit is in the player's language";
  EXPECT_EQ(unit->object().getComponent<UIWjTextTag>()->textTag, TextTag::Unit_kmh);
  expectNamed(info.txtCarsNum, "txtCarsNum", i);
  expectNamed(info.txtRank, "txtRank", i);
  expectNamed(info.txtLap, "txtLap", i);
  expectNamed(info.txtLapNum, "txtLapNum", i);
  expectNamed(info.txtNexteltminationTime, "txtNexteltminationTime", i);
  EXPECT_EQ(info.txtNexteltminationTime->transform().parent()->object().name, "KnockOutBox");
  expectNamed(info.txtPlayerOutTime, "txtPlayerOutTime", i);
  expectNamed(info.txtOut, "txtOut", i);
  expectNamed(info.txtMinute, "txtMinute", i);
  expectNamed(info.txtSecond, "txtSecond", i);
  expectNamed(info.txtMilliSecond, "txtMilliSecond", i);
  expectNamed(info.txtOneStar, "txtOneStar", i);
  expectNamed(info.rankAniPos, "rankAniPos", i);
  expectNamed(info.btnUseFull, "btnUseFull", i);
  ASSERT_TRUE(info.FullAAni);
  // Being a direct child of the button makes the animation move, show and hide with it.
  EXPECT_EQ(info.FullAAni->transform().parent(), &info.btnUseFull->transform());
  EXPECT_EQ(info.imgFuel->type, tx::Image::Type::Filled);
  EXPECT_EQ(info.imgNostime->type, tx::Image::Type::Filled);
  ASSERT_TRUE(info.rankAni);
  EXPECT_EQ(info.rankAni->sps.size(), 8u);
  ASSERT_TRUE(MiniMap::Instance);
  EXPECT_TRUE(MiniMap::Instance->object().transform().isChildOf(i.transform()));
}

// The clock's three labels sit side by side and each holds the widest text it can read, so no digit
// runs into the next label at any time up to 99:59.99.
TEST_F(RaceHud, TheClockLabelsNeverOverlap) {
  load();
  ASSERT_TRUE(GameInfoView::Instance);
  const GameInfoView& info = *GameInfoView::Instance;
  // Holds a reference to the label's field, so it must not outlive the info panel it points into.
  struct Part {
    const tx::Ref<tx::Text>& label;
    const char* widest;
  };
  const Part parts[] = {{info.txtMinute, "99:"}, {info.txtSecond, "59:"}, {info.txtMilliSecond, "99"}};
  // Far to the left of any screen, so the first label has nothing to overlap.
  float lastRight = -1e9f;
  for (const Part& p : parts) {
    ASSERT_TRUE(p.label);
    const auto* rt = p.label->object().getComponent<tx::RectTransform>();
    ASSERT_NE(rt, nullptr);
    // The rect in the label's own units is compared with the text measurement, while the world
    // rect is used to compare the labels with each other.
    const tx::Rect own = rt->rect();
    const tx::Rect screen = rt->worldRect();
    EXPECT_GE(screen.x, lastRight - 0.01f) << p.label->object().name << " overlaps the label before it";
    lastRight = screen.xMax();

    // Where its widest text ends when laid out as the label draws it.
    tx::gl::TextBox box;
    box.width = own.width;
    box.height = own.height;
    box.hAlign = 0;
    box.vAlign = 1;
    const tx::gl::TextLayoutResult laid = tx::gl::layoutText(
        {{p.widest, tx::Color::white(), static_cast<float>(p.label->fontSize()), true, false}}, box);
    // Without a font the widths mean nothing, so the test is skipped here and not failed.
    if (laid.fontsMissing) GTEST_SKIP() << "no font face to measure with";
    // A second line would mean the text had wrapped, and its content width would then hide the
    // overflow.
    ASSERT_EQ(laid.lines.size(), 1u) << p.widest;
    // Any alignment but MiddleLeft is measured as flush right. In a box 60 wide, text 66 wide
    // starts at -6 when flush right and fails the first check below; when flush left it ends at 66
    // and fails the second.
    const float left =
        p.label->alignment == tx::TextAnchor::MiddleLeft ? 0.0f : own.width - laid.contentWidth;
    EXPECT_GE(left, -0.01f) << p.label->object().name << " \"" << p.widest << "\" starts before its box";
    EXPECT_LE(left + laid.contentWidth, own.width + 0.01f)
        << p.label->object().name << " \"" << p.widest << "\" is " << laid.contentWidth
        << " wide in a box of " << own.width;
  }
}

// The track demo drives laps without end: its lap box counts the laps driven and shows no total.
TEST_F(RaceHud, TheTrackDemoLapBoxShowsNoTotal) {
  // Loads the demo's scene directly, because load() would set up a race with a lap total.
  ASSERT_TRUE(tx::engine().loadScene(trackDemoSceneName(1)));
  tx::engine().frame(kStep);
  ASSERT_NE(TrackDemo::active(), nullptr);
  ASSERT_TRUE(GameInfoView::Instance);
  const GameInfoView& info = *GameInfoView::Instance;
  ASSERT_TRUE(info.txtLap && info.txtLapNum);
  // activeInHierarchy() also takes hidden parents into account, so the lap count must really be
  // showing and the total may be hidden at any level above it.
  EXPECT_TRUE(info.txtLap->object().activeInHierarchy());
  EXPECT_EQ(info.txtLap->text(), "1");
  EXPECT_FALSE(info.txtLapNum->object().activeInHierarchy()) << "showing " << info.txtLapNum->text();
}

TEST_F(RaceHud, TheDrivingButtonsAnswerTouches) {
  GameControll* gc = racing();
  ASSERT_NE(gc, nullptr);
  InputSystem& input = *InputSystem::Instance;
  GameView& hud = *GameView::Instance;
  // The buttons must be live before any touch, or the checks below would fail for a reason
  // unrelated to input.
  ASSERT_TRUE(hud.RaceButtonsLive());

  // Scheme 1 is the one with steering buttons and the A1 and A2 pairs; scheme 0, chosen further
  // down, uses the G buttons.
  input.SwitchController(1);
  touch(hud.btnSteerLeft, true);
  EXPECT_TRUE(input.left);
  touch(hud.btnSteerLeft, false);
  EXPECT_FALSE(input.left);
  // A second finger number shows that steering is not tied to finger 0.
  touch(hud.btnSteerRight, true, 1);
  EXPECT_TRUE(input.right);
  touch(hud.btnSteerRight, false, 1);
  EXPECT_FALSE(input.right);
  // The list holds pointers to the fields, so each button is used in place without copying its
  // Ref.
  for (const tx::Ref<tx::Button>* b : {&hud.btnBrakeA1, &hud.btnBrakeA2}) {
    touch(*b, true);
    // Either flag counts as braking, but after the release both must be clear.
    EXPECT_TRUE(input.brake || input.inputDownBrake) << (*b)->object().name;
    touch(*b, false);
    EXPECT_FALSE(input.brake || input.inputDownBrake) << (*b)->object().name;
  }
  // The boost check below needs a full gauge, so this is asserted first.
  ASSERT_GE(gc->fullTime, 1.0f) << "the gauge starts full";
  touch(hud.btnFullA1, true);
  EXPECT_TRUE(gc->usefulltime) << "the small boost fires on the press";
  touch(hud.btnFullA1, false);

  input.SwitchController(0);
  touch(hud.btnBrakeG, true);
  EXPECT_TRUE(input.brake || input.inputDownBrake);
  touch(hud.btnBrakeG, false);
  EXPECT_FALSE(input.brake || input.inputDownBrake);

  // The control button toggles the scheme for this race.
  const int scheme = GameMgr::Instance->inputControll;
  // The scheme was read just before the tap, so the check holds whichever scheme was current.
  tap(hud.btnControll);
  EXPECT_NE(GameMgr::Instance->inputControll, scheme);
  EXPECT_EQ(input.arrowInput, GameMgr::Instance->inputControll == 1);

  // The big boost spends a charge when there is one.
  const int charges = PlayerManager::Instance->Nos();
  // The earlier press of btnFullA1 started a boost, so both flags are cleared to keep it from
  // affecting this one.
  gc->useFull = false;
  gc->usefulltime = false;
  tap(GameInfoView::Instance->btnUseFull);
  // The number of charges comes from the player's data. With none, the tap is still made but
  // nothing is checked about it.
  if (charges > 0) {
    EXPECT_EQ(PlayerManager::Instance->Nos(), charges - 1);
    EXPECT_TRUE(gc->usenostime);
  }

  // Pausing hides the panel that holds the driving buttons, so this comes last.
  tap(hud.btnPause);
  EXPECT_FALSE(hud.UIGameObject->activeSelf()) << "the HUD gives way to the pause screen";
}

TEST_F(RaceHud, TheMinimapPictureHoldsTheWholeTrackWhereTheMarkersGo) {
  load();
  ASSERT_TRUE(MiniMap::Instance);
  const MiniMap& mini = *MiniMap::Instance;
  EXPECT_EQ(mini.mapIndex, 1);
  // Index 0 does not belong to this scene; the pictures are indexed by scene number, so the list
  // must hold at least two entries.
  ASSERT_GT(mini.maps.size(), 1u);
  const std::shared_ptr<tx::Sprite> pic = mini.maps[1];
  ASSERT_TRUE(pic);
  EXPECT_EQ(mini.map->sprite(), pic);
  EXPECT_FLOAT_EQ(mini.f, mini.fs[1]);
  ASSERT_TRUE(mini.Centre);

  std::string error;
  // The track is loaded a second time, independently of the scene, so the picture is compared with
  // the road data and not with itself. The level index of the current map selects the layout being
  // raced.
  auto asset = loadTrackAsset(trackAssetName(1), error);
  ASSERT_TRUE(asset) << error;
  auto data = buildTrackLayoutData(*asset, map->levelindex, error);
  ASSERT_TRUE(data) << error;

  const tx::Rect area = mini.map->rectTransform()->rect();
  const tx::Vec2 size{area.width, area.height};
  const tx::Vec3 c = mini.Centre->transform().position();
  float reach = 0;
  int onRoad = 0, samples = 0;
  // Every seventh sample of the centre line is enough to follow the road.
  for (size_t k = 0; k < data->centerLine.samples.size(); k += 7) {
    const tx::Vec3 p = data->centerLine.samples[k].position;
    // Where a marker of a car on this point sits, from the picture's middle.
    const tx::Vec2 at{mini.f * (p.x - c.x), mini.f * (p.z - c.z)};
    // Keeps the largest distance from the middle on either axis, for the size check after the
    // loop.
    reach = std::max({reach, std::fabs(at.x), std::fabs(at.y)});
    ASSERT_LE(std::fabs(at.x), size.x * 0.5f) << "sample " << k << " is off the picture";
    ASSERT_LE(std::fabs(at.y), size.y * 0.5f) << "sample " << k << " is off the picture";
    // The picture under it is road.
    const int px = static_cast<int>((at.x / size.x + 0.5f) * static_cast<float>(pic->textureWidth));
    // Picture rows run downwards while y runs upwards, hence the subtraction: a point a quarter of
    // the height above the middle falls on the row at 0.25 of the texture height.
    const int py = static_cast<int>((0.5f - at.y / size.y) * static_cast<float>(pic->textureHeight));
    ++samples;
    // Four bytes make a pixel and the fourth is its alpha. In a texture 256 wide, column 10 of row
    // 2 reads byte (2 * 256 + 10) * 4 + 3 = 2091.
    if (pic->pixels[static_cast<size_t>((py * pic->textureWidth + px) * 4 + 3)] > 200) ++onRoad;
  }
  EXPECT_EQ(onRoad, samples);
  // On a picture 100 wide some point must lie more than 40 from the middle, which fails a track
  // drawn too small even though all its samples are on road.
  EXPECT_GT(reach, 0.4f * size.x) << "the track fills the minimap";

  // The same picture on every build.
  const std::vector<uint8_t> first = pic->pixels;
  // Builds the scene again. The pixels were copied above, so the two pictures are compared byte by
  // byte.
  load();
  ASSERT_TRUE(MiniMap::Instance && MiniMap::Instance->maps[1]);
  EXPECT_EQ(MiniMap::Instance->maps[1]->pixels, first);
}

TEST_F(RaceHud, EveryCarIsOnTheMinimapAndEveryOpponentHasALegibleLabel) {
  GameControll* gc = racing();
  ASSERT_NE(gc, nullptr);
  tx::engine().frame(kStep);
  const MiniMap& mini = *MiniMap::Instance;
  for (const auto& car : gc->cars) {
    auto* m = car->getComponent<MapMarker>();
    ASSERT_NE(m, nullptr) << car->racername;
    ASSERT_TRUE(m->markerImage) << car->racername;
    // Icon 0 marks the player's car and icon 1 every opponent.
    EXPECT_EQ(m->markerImage->sprite(), mini.smallIcon[car == gc->playerAICarControll ? 0 : 1]);
  }
  // The loop proves that each car has a marker; the equal count rules out extra ones.
  EXPECT_EQ(mini.markers.size(), gc->cars.size());

  const tx::SceneObject* layer = GameInfoView::Instance->UIGameObject->find("Labels");
  ASSERT_NE(layer, nullptr);
  std::vector<UIFollowTarget*> labels = layer->getComponentsInChildren<UIFollowTarget>(true);
  // One label for each car but the player's.
  ASSERT_EQ(labels.size(), gc->cars.size() - 1);
  auto* canvas = layer->getComponentInParent<tx::Canvas>();
  ASSERT_NE(canvas, nullptr);
  // Font sizes are in canvas units and the root canvas's scale turns them into pixels: size 20 at
  // scale 0.75 is 15 pixels and passes, size 18 is 13.5 and fails.
  const float scale = canvas->rootCanvas()->scaleFactor();
  for (UIFollowTarget* l : labels) {
    ASSERT_TRUE(l->target);
    EXPECT_NE(l->target, gc->playerAICarControll);
    EXPECT_EQ(l->player, gc->playerAICarControll);
    for (const tx::Ref<tx::Text>* t : {&l->txtName, &l->txtDis}) {
      ASSERT_TRUE(*t);
      EXPECT_GE(static_cast<float>((*t)->fontSize()) * scale, 14.0f) << "pixels at 1280 x 720";
    }
  }
}

}  // namespace
