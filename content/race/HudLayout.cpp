// The race HUD (GameView with both control groups) and the info overlay (GameInfoView with the minimap,
// the rank pop-up and the opponents' labels), laid out on the 854 x 480 reference canvas the way a
// phone racing game holds them: thumbs on the bottom corners, counters along the top, the nitro on the
// right, the minimap on the left.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/race/PhotoModeLayout.h"
#include "content/race/RaceLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/race/MiniMap.h"
#include "game/race/RankAni.h"
#include "game/race/UIFollowTarget.h"
#include "game/ui/ColorAni.h"

namespace {

using tx::Vec2;

// Anchors: where on the parent a widget's position counts from.
constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.85f, 0.25f, 1};
const tx::Color kRed{1.0f, 0.3f, 0.25f, 1};

// The minimap: its widget size, the room left round the track, the picture's pixels.
constexpr float kMapSize = 140.0f;
constexpr float kMapMargin = 9.0f;
constexpr int kMapPixels = 256;

// The HUD's figures are bold, to be read at a glance while driving.
tx::Text* figure(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
                 Vec2 size, Vec2 pos, tx::Color color = kWhite,
                 tx::TextAnchor align = tx::TextAnchor::MiddleCenter, Vec2 anchor = kCentre) {
  tx::Text* t = widgets::label(parent, name, content, fontSize, size, pos, color, align, anchor);
  t->fontStyle = tx::FontStyle::Bold;
  return t;
}

// The pulsing ring over a nitro button (off until the gauge holds a boost).
ColorAAni* glow(tx::Button& button, float size) {
  tx::Image* ring = widgets::stretched(button.object(), "Glow", "hud/glow", {size * 1.3f, size * 1.3f}, {});
  auto* ani = ring->object().addComponent<ColorAAni>();
  ani->img = ring;
  ani->min = {1, 1, 1, 0.15f};
  ani->zq = 0.45f;
  ring->object().setActive(false);
  return ani;
}

// ---- the HUD ----

void buildControlGroups(tx::SceneObject& ui, GameView& view, InputSystem* input) {
  // Button steering: the left thumb steers, the right thumb brakes and fires the small boost; a second
  // brake and boost sit over the arrows for drifting with one hand.
  tx::SceneObject* a = ui.createChild("AControll");
  widgets::fill(*a);
  view.btnSteerLeft =
      widgets::pictureButton(*a, "btnSteerLeft", "hud/steer_left", {104, 104}, {72, 78}, kBottomLeft);
  view.btnSteerRight =
      widgets::pictureButton(*a, "btnSteerRight", "hud/steer_right", {104, 104}, {190, 78}, kBottomLeft);
  view.btnBrakeA1 =
      widgets::pictureButton(*a, "btnBrakeA1", "hud/brake", {108, 108}, {-74, 78}, kBottomRight);
  view.btnFullA1 =
      widgets::pictureButton(*a, "btnFullA1", "hud/nitro_small", {86, 86}, {-84, 188}, kBottomRight);
  view.btnBrakeA2 = widgets::pictureButton(*a, "btnBrakeA2", "hud/brake", {64, 64}, {190, 176}, kBottomLeft);
  view.btnFullA2 =
      widgets::pictureButton(*a, "btnFullA2", "hud/nitro_small", {64, 64}, {72, 176}, kBottomLeft);

  // Tilt steering: both thumbs are free, brake on the left, boost on the right.
  tx::SceneObject* g = ui.createChild("GControll");
  widgets::fill(*g);
  view.btnBrakeG = widgets::pictureButton(*g, "btnBrakeG", "hud/brake", {120, 120}, {84, 84}, kBottomLeft);
  view.btnFullG =
      widgets::pictureButton(*g, "btnFullG", "hud/nitro_small", {108, 108}, {-84, 90}, kBottomRight);

  view.fullanis = {glow(*view.btnFullG, 108), glow(*view.btnFullA1, 86), glow(*view.btnFullA2, 64)};
  // The race applies the saved scheme at set-up; until then the tilt group (scheme 0) shows.
  a->setActive(false);
  if (input) {
    input->aControll = a;
    input->gControll = g;
  }
}

// ---- the info overlay ----

void buildCounters(tx::SceneObject& ui, GameInfoView& view) {
  tx::SceneObject* rankBox =
      &widgets::stretched(ui, "RankBox", "hud/box", {138, 56}, {81, -38}, kWhite, kTopLeft)->object();
  view.txtRank = figure(*rankBox, "txtRank", "1", 40, {64, 52}, {-30, 0}, kGold, tx::TextAnchor::MiddleRight);
  view.txtCarsNum =
      figure(*rankBox, "txtCarsNum", "/1", 22, {64, 40}, {34, -4}, kWhite, tx::TextAnchor::MiddleLeft);

  tx::SceneObject* lapBox =
      &widgets::stretched(ui, "LapBox", "hud/box", {138, 36}, {81, -92}, kWhite, kTopLeft)->object();
  widgets::stretched(*lapBox, "Flag", "hud/flag", {24, 24}, {-46, 0});
  view.txtLap = figure(*lapBox, "txtLap", "1", 22, {40, 32}, {2, 0}, kWhite, tx::TextAnchor::MiddleRight);
  view.txtLapNum =
      figure(*lapBox, "txtLapNum", "/1", 18, {48, 32}, {46, -1}, kWhite, tx::TextAnchor::MiddleLeft);

  tx::SceneObject* clock =
      &widgets::stretched(ui, "ClockBox", "hud/box", {196, 42}, {0, -30}, kWhite, kTop)->object();
  widgets::stretched(*clock, "Clock", "hud/clock", {24, 24}, {-78, 0});
  // Three labels read as one time, side by side right of the icon: each starts at its own left edge and
  // its box holds the widest it can read ("99:", "59:", "99"), so no digit runs into the next label.
  view.txtMinute =
      figure(*clock, "txtMinute", "00:", 26, {42, 38}, {-22, 0}, kWhite, tx::TextAnchor::MiddleLeft);
  view.txtSecond =
      figure(*clock, "txtSecond", "00:", 26, {42, 38}, {20, 0}, kWhite, tx::TextAnchor::MiddleLeft);
  view.txtMilliSecond =
      figure(*clock, "txtMilliSecond", "00", 26, {34, 38}, {58, 0}, kWhite, tx::TextAnchor::MiddleLeft);

  // Time-limit target: shown by that mode only.
  view.txtOneStar = figure(ui, "txtOneStar", "00:00:00", 20, {120, 28}, {10, -70}, kGold,
                           tx::TextAnchor::MiddleCenter, kTop);
  widgets::stretched(view.txtOneStar->object(), "Star", "icons/star", {22, 22}, {-66, 0});
  view.txtOneStar->object().setActive(false);

  // Elimination: the countdown in its box, the warning number and the notice; the other modes remove them.
  tx::Image* box = widgets::stretched(ui, "KnockOutBox", "hud/box", {96, 34}, {0, -72}, kWhite, kTop);
  widgets::stretched(box->object(), "Icon", "hud/knockout", {24, 24}, {-26, 0});
  view.txtNexteltminationTime =
      figure(box->object(), "txtNexteltminationTime", "15", 22, {48, 30}, {12, 0}, kRed);
  box->object().setActive(false);
  view.txtPlayerOutTime = figure(ui, "txtPlayerOutTime", "5", 100, {220, 140}, {0, 30}, kRed);
  view.txtPlayerOutTime->object().setActive(false);
  view.txtOut = figure(ui, "txtOut", "", 30, {420, 44}, {0, 120});
  view.txtOut->object().setActive(false);

  view.imgNixing = widgets::stretched(ui, "imgNixing", "hud/wrong_way", {120, 120}, {0, 60});
  view.imgNixing->object().setActive(false);
}

void buildSpeedAndNitro(tx::SceneObject& ui, GameInfoView& view) {
  tx::SceneObject* speed = widgets::group(ui, "Speed", {150, 60}, {0, 68}, kBottom);
  // White figures over white road markings: a dark plate behind them keeps them readable.
  widgets::stretched(*speed, "Plate", "hud/box", {176, 52}, {12, 0});
  view.txtCurrentSpeed =
      figure(*speed, "txtCurrentSpeed", "000", 40, {110, 48}, {-12, 4}, kWhite, tx::TextAnchor::MiddleRight);
  view.txtCurrentSpeed->fontStyle = tx::FontStyle::BoldItalic;
  tx::Text* unit =
      widgets::label(*speed, "Unit", "km/h", 14, {64, 20}, {78, -8}, kWhite, tx::TextAnchor::MiddleLeft);
  unit->object().addComponent<UIWjTextTag>()->textTag = TextTag::Unit_kmh;

  // The small boost's gauge along the bottom.
  tx::Image* gauge =
      widgets::stretched(ui, "NitroGauge", "hud/bar_back", {240, 16}, {0, 26}, kWhite, kBottom);
  widgets::stretched(gauge->object(), "Bottle", "icons/nitro", {30, 30}, {-138, 2});
  view.imgFuel = widgets::stretched(gauge->object(), "imgFuel", "hud/bar_nitro", {240, 16}, {});
  view.imgFuel->type = tx::Image::Type::Filled;
  view.imgFuel->fillMethod = tx::Image::FillMethod::Horizontal;
  view.imgFuel->fillOrigin = tx::Image::Left;

  // The big boost on the right, over the thumb's buttons: its button, blink, time bar and charges.
  tx::SceneObject* big = widgets::group(ui, "BigNitro", {100, 140}, {-72, 310}, kBottomRight);
  view.btnUseFull = widgets::pictureButton(*big, "btnUseFull", "hud/nitro_big", {84, 84}, {0, 16});
  tx::Image* blink = widgets::stretched(view.btnUseFull->object(), "Blink", "hud/glow", {110, 110}, {});
  auto* blinkAni = blink->object().addComponent<ColorAAni>();
  blinkAni->img = blink;
  blinkAni->min = {1, 0.8f, 0.5f, 0.1f};
  blinkAni->zq = 0.35f;
  blink->object().setActive(false);
  view.FullAAni = blinkAni;
  tx::Image* barBack = widgets::stretched(*big, "NosTimeBack", "hud/bar_back", {80, 10}, {0, -34});
  view.imgNostime = widgets::stretched(barBack->object(), "imgNostime", "hud/bar_big", {80, 10}, {});
  view.imgNostime->type = tx::Image::Type::Filled;
  view.imgNostime->fillMethod = tx::Image::FillMethod::Horizontal;
  view.imgNostime->fillOrigin = tx::Image::Left;
  view.txtNos = figure(*big, "txtNos", "X0", 20, {80, 26}, {0, -54});
}

// The rank pop-up and the opponents' label live as templates, like prefabs: made once per engine.
struct HudTemplates {
  RankAni* rankPopup = nullptr;
  UIFollowTarget* opponentLabel = nullptr;
};

HudTemplates hudTemplates() {
  tx::Scene& store = tx::engine().templateScene();
  tx::SceneObject* holder = store.find("HudTemplates");
  if (!holder) {
    holder = store.createObject("HudTemplates");

    tx::SceneObject* pop = holder->createChild("RankPopup");
    widgets::rect(*pop, {84, 84});
    auto* popImg = pop->addComponent<tx::Image>();
    popImg->raycastTarget = false;
    auto* ani = pop->addComponent<RankAni>();
    ani->rct = pop->getComponent<tx::RectTransform>();
    ani->img = popImg;
    ani->aniTime = 1.2f;
    ani->posY = 24.0f;
    ani->positionAc = tx::AnimationCurve::easeInOut(0, 0, 1, 1);
    ani->scaleAc = tx::AnimationCurve{{0.0f, 0.3f}, {0.15f, 1.25f}, {0.3f, 1.0f}, {1.0f, 1.0f}};
    ani->alphaAc = tx::AnimationCurve{{0.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}};
    for (int r = 1; r <= 8; ++r) ani->sps.push_back(widgets::sprite("ranks/" + std::to_string(r)));

    // The label stands over the point it follows; the face is what shows.
    tx::SceneObject* tag = holder->createChild("OpponentLabel");
    widgets::rect(*tag, {1, 1});
    auto* follow = tag->addComponent<UIFollowTarget>();
    tx::Image* plate = widgets::stretched(*tag, "Face", "hud/label", {128, 40}, {0, 26});
    follow->face = &plate->object();
    follow->imgRank = widgets::stretched(plate->object(), "Rank", "", {28, 28}, {-46, 0});
    follow->txtName =
        figure(plate->object(), "Name", "", 14, {92, 18}, {14, 8}, kWhite, tx::TextAnchor::MiddleLeft);
    follow->txtDis = widgets::label(plate->object(), "Distance", "", 13, {92, 16}, {14, -9}, kGold,
                                    tx::TextAnchor::MiddleLeft);
    for (int r = 1; r <= 8; ++r) follow->rankSprites.push_back(widgets::sprite("ranks/" + std::to_string(r)));
    follow->aim = {0.0f, 1.6f, 0.0f};  // over the roof
  }
  HudTemplates t;
  if (tx::SceneObject* o = holder->find("RankPopup")) t.rankPopup = o->getComponent<RankAni>();
  if (tx::SceneObject* o = holder->find("OpponentLabel")) t.opponentLabel = o->getComponent<UIFollowTarget>();
  return t;
}

// ---- the minimap ----

struct TrackPicture {
  std::shared_ptr<tx::Sprite> sprite;
  tx::Vec3 centre;  // world point at the picture's middle
  float scale = 1;  // minimap units per metre
};

// The centre line seen from above, a light road with a dark edge on a clear ground, scaled so the
// whole lap fits the minimap with a margin. Pure arithmetic on the layout: the same picture every run.
TrackPicture drawTrackPicture(const TrackLayoutData& data) {
  TrackPicture out;
  const auto& samples = data.centerLine.samples;
  if (samples.size() < 2) return out;
  float minX = samples[0].position.x, maxX = minX, minZ = samples[0].position.z, maxZ = minZ;
  for (const CenterSample& s : samples) {
    minX = std::min(minX, s.position.x), maxX = std::max(maxX, s.position.x);
    minZ = std::min(minZ, s.position.z), maxZ = std::max(maxZ, s.position.z);
  }
  const float span = std::max({maxX - minX, maxZ - minZ, 1.0f});
  out.centre = {(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f};
  out.scale = (kMapSize - 2.0f * kMapMargin) / span;

  const int n = kMapPixels;
  const float perMetre = out.scale * static_cast<float>(n) / kMapSize;
  const float outer = 6.5f, inner = 4.0f;  // pixels: the edge, the road
  std::vector<float> edge(static_cast<size_t>(n * n)), road(static_cast<size_t>(n * n));
  auto stamp = [&](float u, float v) {
    const int x0 = std::max(0, static_cast<int>(u - outer - 1)),
              x1 = std::min(n - 1, static_cast<int>(u + outer + 1));
    const int y0 = std::max(0, static_cast<int>(v - outer - 1)),
              y1 = std::min(n - 1, static_cast<int>(v + outer + 1));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - u, static_cast<float>(y) + 0.5f - v);
        const size_t i = static_cast<size_t>(y * n + x);
        edge[i] = std::max(edge[i], tx::clamp01(outer + 0.5f - d));
        road[i] = std::max(road[i], tx::clamp01(inner + 0.5f - d));
      }
  };
  auto toPixel = [&](const tx::Vec3& p) {
    return Vec2{n * 0.5f + (p.x - out.centre.x) * perMetre, n * 0.5f - (p.z - out.centre.z) * perMetre};
  };
  for (size_t k = 0; k < samples.size(); ++k) {
    const Vec2 a = toPixel(samples[k].position), b = toPixel(samples[(k + 1) % samples.size()].position);
    const int steps = std::max(1, static_cast<int>(std::ceil((b - a).length() * 2.0f)));
    for (int i = 0; i < steps; ++i) {
      const Vec2 p = Vec2::lerp(a, b, static_cast<float>(i) / static_cast<float>(steps));
      stamp(p.x, p.y);
    }
  }
  const tx::Color edgeColour{0.05f, 0.07f, 0.1f, 0.9f}, roadColour{0.93f, 0.95f, 0.98f, 1.0f};
  std::vector<uint8_t> rgba(static_cast<size_t>(n * n * 4));
  for (size_t i = 0; i < edge.size(); ++i) {
    const float ea = edge[i] * edgeColour.a, ra = road[i] * roadColour.a;
    const float a = ra + ea * (1.0f - ra);
    if (a <= 0.0f) continue;
    auto channel = [&](float r, float e) {
      return static_cast<uint8_t>(std::lround(255.0f * (r * ra + e * ea * (1.0f - ra)) / a));
    };
    rgba[i * 4 + 0] = channel(roadColour.r, edgeColour.r);
    rgba[i * 4 + 1] = channel(roadColour.g, edgeColour.g);
    rgba[i * 4 + 2] = channel(roadColour.b, edgeColour.b);
    rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * a));
  }
  out.sprite = tx::Sprite::fromPixels("minimap/" + data.assetName + "/" + std::to_string(data.layoutIndex), n,
                                      n, std::move(rgba));
  return out;
}

void buildMiniMap(tx::SceneObject& ui, const RaceSceneInfo& info) {
  widgets::stretched(ui, "MiniMapBack", "hud/minimap_back", {kMapSize + 10, kMapSize + 10}, {82, -190},
                     kWhite, kTopLeft);
  tx::Image* image =
      widgets::stretched(ui, "MiniMap", "", {kMapSize, kMapSize}, {82, -190}, kWhite, kTopLeft);
  auto* mini = image->object().addComponent<MiniMap>();
  mini->map = image;
  mini->smallIcon = {widgets::sprite("hud/marker_player"), widgets::sprite("hud/marker_rival"),
                     widgets::sprite("hud/marker_finish"), widgets::sprite("hud/marker_traffic")};
  // The picture is indexed by the scene's number, as the minimap looks it up.
  const int index = std::max(0, info.sceneId);
  mini->maps.assign(static_cast<size_t>(index + 1), nullptr);
  mini->fs.assign(static_cast<size_t>(index + 1), 1.0f);
  mini->mapIndex = index;
  const RaceLayoutInfo* layout = info.racedLayout();
  if (!layout || !layout->data) {
    tx::Log::warning("race scene " + std::to_string(info.sceneId) + ": no layout to draw the minimap from");
    image->setColor({1, 1, 1, 0});  // no picture rather than a blank square
    return;
  }
  TrackPicture pic = drawTrackPicture(*layout->data);
  mini->maps[static_cast<size_t>(index)] = pic.sprite;
  mini->fs[static_cast<size_t>(index)] = pic.scale;
  mini->f = pic.scale;
  tx::Scene* scene = ui.scene();
  tx::SceneObject* centre = scene ? scene->createObject("MiniMapCentre") : nullptr;
  if (centre) centre->transform().setPosition(pic.centre);
  mini->Centre = centre;
}

}  // namespace

tx::SceneObject* buildGameViewPanel(tx::SceneObject& canvas) {
  tx::SceneObject* panel = canvas.createChild("GameView");
  widgets::fill(*panel);
  auto* view = panel->addComponent<GameView>();
  tx::SceneObject* ui = panel->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;

  tx::SceneObject* input = canvas.scene() ? canvas.scene()->find("InputSystem") : nullptr;
  buildControlGroups(*ui, *view, input ? input->getComponent<InputSystem>() : nullptr);

  // Top right, away from the thumbs: pause, camera, control scheme and (test builds) photo mode.
  view->btnPause = widgets::pictureButton(*ui, "btnPause", "icons/pause", {54, 54}, {-38, -36}, kTopRight);
  view->btnCamera = widgets::pictureButton(*ui, "btnCamera", "hud/camera", {54, 54}, {-100, -36}, kTopRight);
  view->btnControll =
      widgets::pictureButton(*ui, "btnControll", "hud/controls", {54, 54}, {-162, -36}, kTopRight);
  view->btnScreenShot =
      widgets::pictureButton(*ui, "btnScreenShot", "hud/photo", {54, 54}, {-224, -36}, kTopRight);
  view->JieTu = photoModeTemplate();
  return panel;
}

tx::SceneObject* buildGameInfoPanel(tx::SceneObject& canvas, const RaceSceneInfo& info) {
  tx::SceneObject* panel = canvas.createChild("GameInfoView");
  widgets::fill(*panel);
  auto* view = panel->addComponent<GameInfoView>();
  tx::SceneObject* ui = panel->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;

  HudTemplates templates = hudTemplates();
  // First, so the labels pass under every counter.
  tx::SceneObject* labels = ui->createChild("Labels");
  widgets::fill(*labels);
  labels->addComponent<FieldLabels>()->labelTemplate = templates.opponentLabel;

  buildMiniMap(*ui, info);
  buildCounters(*ui, *view);
  buildSpeedAndNitro(*ui, *view);
  view->rankAniPos = widgets::rect(*ui->createChild("rankAniPos"), {84, 84}, {200, -52}, kTopLeft);
  view->rankAni = templates.rankPopup;
  return panel;
}
