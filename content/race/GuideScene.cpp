#include "content/race/GuideScene.h"

#include <memory>
#include <string>

#include "content/Content.h"
#include "content/race/RaceLayouts.h"
#include "content/race/TrafficLayout.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/TrackDemo.h"
#include "content/tracks/TrackAsset.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/common/TimeWJ.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/GuideHud.h"
#include "game/race/GuideView.h"
#include "game/race/HandAni.h"
#include "game/race/InputSystem.h"
#include "game/race/Level.h"
#include "game/race/TriggerFull.h"
#include "game/ui/UIAnimation.h"

namespace {

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
const tx::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
// The instruction box, in canvas units; its middle sits kGuideBoxDrop under the top edge.
const tx::Vec2 kGuideBoxSize{520, 76};
const float kGuideBoxDrop = 102;

// The tutorial layout as the scene's only layout (levels[0]), under its inactive root with its Level.
void buildGuideLayout(tx::Scene& scene, GamePlay& play, RaceSceneInfo& info) {
  std::string error;
  auto asset = loadTrackAsset(trackAssetName(kGuideTrack), error);  // logs its own failure
  if (!asset) return;
  auto data = buildTrackLayoutData(*asset, kGuideLayout, error);
  if (!data) {
    tx::Log::error(std::string("tutorial scene: ") + error);
    return;
  }
  auto shared = std::make_shared<const TrackLayoutData>(std::move(*data));
  TrackLayoutObjects objects = buildTrackLayout(scene, *shared);
  tx::SceneObject* root = objects.root.get();
  root->setActive(false);
  auto* level = root->addComponent<Level>();
  const LevelSettings& s = shared->level;
  level->isForward = s.isForward;
  level->startLap = s.startLap;
  level->startRank = s.startRank;
  level->endRank = s.endRank;
  level->showEndPos = s.showEndPos;
  level->currentRankWayPoint = s.currentRankWayPoint;
  level->fireStartPos = objects.fireStartPos;
  // Alone on the track: the car starts from pole.
  level->playerSpawnPoint = objects.startPoints[0];
  TrackAIObjects ai = attachTrackAI(objects);
  level->rankWay = ai.rankWay;
  level->aiways = ai.aiways;
  play.levels.emplace_back(level);
  info.layouts.push_back({std::move(shared), std::move(objects)});
}

// The nitro lesson's marker: a volume across the road like the drift marker's, kGuideNitroAt metres
// after the line.
void buildNitroMarker(const RaceLayoutInfo& layout) {
  const TrackLayoutData& data = *layout.data;
  tx::SceneObject* zones = layout.objects.root ? layout.objects.root->find("Zones") : nullptr;
  if (!zones || data.hints.empty()) {
    tx::Log::error("tutorial scene: the layout has no tutorial markers to add the nitro marker to");
    return;
  }
  const tx::Vec3 size = data.hints.back().size;
  const CenterSample c = data.centerLine.sampleAt(data.startS + kGuideNitroAt + size.z / 2);
  tx::SceneObject* marker = zones->createChild("TriggerFull0");
  marker->layer = zones->layer;
  marker->transform().setPosition(c.position + c.up * 2.5f);
  marker->transform().setRotation(tx::Quat::lookRotation(c.tangent, c.up));
  auto* box = marker->addComponent<tx::BoxCollider>();
  box->setSize(size);
  box->setIsTrigger(true);
  marker->addComponent<TriggerFull>();
}

// A scheme choice: its picture over its name, one tap target.
tx::Button* choice(tx::SceneObject& parent, const std::string& name, const std::string& art, TextTag tag,
                   tx::Vec2 pos) {
  tx::Image* face = widgets::image(parent, name, {170, 170}, pos, kWhite, "frames/panel");
  widgets::picture(face->object(), "Icon", art, {96, 96}, {0, 18});
  widgets::tagged(face->object(), "Text", tag, GuideView::Text(tag), 22, {160, 34}, {0, -56});
  return face->object().addComponent<tx::Button>();
}

// A pointing hand whose fingertip (its pivot) sits on the button a lesson asks for; it pulses away
// from the button and lets touches through to it.
tx::Image* hand(tx::SceneObject& parent, const std::string& name) {
  tx::Image* img = widgets::picture(parent, name, "hud/hand", {64, 64}, {});
  img->object().getComponent<tx::RectTransform>()->setPivot({0.5f, 0.03f});
  img->object().addComponent<HandAni>();
  img->object().setActive(false);
  return img;
}

}  // namespace

GuideView* buildGuidePanel(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("GuideView");
  widgets::fill(*root);
  auto* view = root->addComponent<GuideView>();
  tx::SceneObject* ui = root->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;

  // The scheme choice: over a dimmed, stopped race; the only touches it takes are its two choices.
  tx::SceneObject* page = widgets::panel(*ui, "imgSelectControll", kDim);
  view->imgSelectControll = page;
  widgets::tagged(*page, "Title", TextTag::Guide_Choose_controls,
                  GuideView::Text(TextTag::Guide_Choose_controls), 32, {600, 48}, {0, 140}, kGold)
      ->fontStyle = tx::FontStyle::Bold;
  view->btnG = choice(*page, "btnG", "pause/tilt", TextTag::Guide_Tilt, {-110, -10});
  view->btnA = choice(*page, "btnA", "pause/arrows", TextTag::Guide_Buttons, {110, -10});

  // The instruction line in its box, under the race clock: clear of the lap boxes and the minimap on
  // the left, the round buttons and the big nitro on the right. The longest lines wrap to two.
  tx::Image* box = widgets::stretched(*ui, "DesBox", "hud/box", {kGuideBoxSize.x, kGuideBoxSize.y},
                                      {0, -kGuideBoxDrop}, kWhite, {0.5f, 1.0f});
  view->txtDes = widgets::text(box->object(), "txtDes", "", 22, {kGuideBoxSize.x - 24, kGuideBoxSize.y - 8},
                               {}, kWhite);
  view->txtDes->raycastTarget = false;
  view->txtDes->fontStyle = tx::FontStyle::Bold;
  box->object().setActive(false);

  view->imgHandRight = hand(*ui, "imgHandRight");
  view->imgHandLeft = hand(*ui, "imgHandLeft");
  ui->setActive(false);
  return view;
}

void registerGuideScene(const ContentOptions& options) {
  tx::engine().registerScene(kGuideSceneName,
                             [options](tx::Scene& scene) { buildGuideScene(scene, options); });
}

void buildGuideScene(tx::Scene& scene, const ContentOptions& options) {
  buildRootObject(scene, options);

  auto* play = scene.createObject("GamePlay")->addComponent<GamePlay>();
  play->guideScene = true;
  RaceSceneInfo info;
  info.sceneId = kGuideTrack;
  info.play = play;
  buildGuideLayout(scene, *play, info);
  buildTrafficLayout(scene, info);  // the brake and drift markers; the layout has no traffic
  if (!info.layouts.empty() && info.layouts.front().data) buildNitroMarker(info.layouts.front());

  scene.createObject("InputSystem")->addComponent<InputSystem>();
  scene.createObject("TimeWJ")->addComponent<TimeWJ>();
  scene.createObject("UIAnimation")->addComponent<UIAnimation>();

  buildRaceCameraRig(scene);
  buildStartCameras(scene, info);
  buildBannerTemplates(*play);

  tx::SceneObject* canvas = widgets::canvas(scene, "RaceCanvas");
  tx::SceneObject* hud = buildGameViewPanel(*canvas);
  hud->addComponent<GuideHud>()->view = hud->getComponent<GameView>();
  buildGameInfoPanel(*canvas, info);
  buildStartPanel(*canvas, info);
  buildGuidePanel(*canvas);
  buildPausePanel(*canvas);
  buildResultsPanel(*canvas);

  buildPlatformObjects(scene);
  buildMessageLayer(scene);
}
