// The opening of a race as an editor would lay it out: the start panel with the map card and the dark
// overlay, the fly-over paths of the raced layout, the grid camera with its six poses and the countdown
// numbers, the fireworks at the line, and the banners that hang at the line (GO, LAP 2, LAP 3, FINISH).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/race/RaceLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/ui/Ui.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/CameraLookScene.h"
#include "game/race/CameraStartAni.h"
#include "game/race/GamePlay.h"
#include "game/race/UIStart.h"

namespace {

using tx::Vec2;
using tx::Vec3;

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.85f, 0.25f, 1};
const tx::Color kPale{0.82f, 0.86f, 0.92f, 1};
const tx::Color kShadow{0.04f, 0.05f, 0.09f, 0.9f};

// ---- the start panel ----

// The card rests 20 units in from the left edge and waits off the right edge of the widest phones.
constexpr float kCardWidth = 300.0f;
constexpr float kCardRestX = 20.0f + kCardWidth / 2;
constexpr float kCardWaitX = 1150.0f;
constexpr Vec2 kLeft{0, 0.5f};

tx::RectTransform* card(tx::SceneObject& parent, const std::string& name, const std::string& art,
                        float height, float y) {
  return widgets::stretched(parent, name, "start/" + art, {kCardWidth, height}, {kCardWaitX, y}, kWhite,
                            kLeft)
      ->rectTransform();
}

// ---- layouts ----


// ---- the fly-over ----

// The highest solid point of each square of the ground plan.
class HeightGrid {
 public:
  explicit HeightGrid(float cell) : cell_(cell) {}

  void add(const Vec3& p) {
    auto [it, fresh] = cells_.try_emplace(key(index(p.x), index(p.z)), p.y);
    if (!fresh) it->second = std::max(it->second, p.y);
  }
  void add(const TrackMeshData& mesh) {
    for (const Vec3& v : mesh.vertices) add(v);
  }
  // The highest point within `radius` of (x, z), counted by whole squares; minus infinity over nothing.
  float highest(float x, float z, float radius) const {
    float best = -std::numeric_limits<float>::infinity();
    for (long long i = index(x - radius); i <= index(x + radius); ++i)
      for (long long j = index(z - radius); j <= index(z + radius); ++j)
        if (auto it = cells_.find(key(i, j)); it != cells_.end()) best = std::max(best, it->second);
    return best;
  }

 private:
  long long index(float v) const { return static_cast<long long>(std::floor(v / cell_)); }
  static uint64_t key(long long i, long long j) {
    return static_cast<uint64_t>(i) << 32 ^ (static_cast<uint64_t>(j) & 0xffffffffu);
  }
  float cell_;
  std::unordered_map<uint64_t, float> cells_;
};

// A camera pose on the layout: `s` metres from the start line in race direction, `lateral` to the right
// of the centre line (level, not banked), `height` over the road there.
struct Spot {
  float s, lateral, height;
};

struct PathSpec {
  const char* name;
  Spot from, fromLook, to, toLook;
  float timer;
};

// Where a fly-over may go: over the road (clear of bridge decks and the gantry), or off it above every
// roof, tree and hill around.
class FlyOverSpace {
 public:
  explicit FlyOverSpace(const TrackLayoutData& data) : data_(data), overRoad_(4.0f), offRoad_(8.0f) {
    for (const TrackMeshData& m : data.structures) overRoad_.add(m);
    for (const TrackMeshData* m : {&data.ground, &data.wallLeft, &data.wallRight, &data.road})
      offRoad_.add(*m);
    for (const auto* list : {&data.structures, &data.sceneryMeshes, &data.wallMeshes})
      for (const TrackMeshData& m : *list) offRoad_.add(m);
  }

  Vec3 at(const Spot& spot) const {
    CenterSample c = data_.centerLine.sampleAt(data_.startS + spot.s);
    return c.position + c.flatRight * spot.lateral + Vec3::up() * spot.height;
  }

  bool clear(const Vec3& p) const {
    const CenterSample* near = nearest(p);
    if (!near) return false;
    const Vec3 d = p - near->position;
    const float lateral = std::fabs(d.dot(near->flatRight));
    const float height = d.y;
    if (lateral < near->width * 0.5f - 0.5f && height > 0)
      return height >= kRoadClearance && overRoad_.highest(p.x, p.z, kNear) < p.y - kRoadClearance;
    return p.y >= offRoad_.highest(p.x, p.z, kFar) + kOffRoadClearance;
  }

  // The whole path, as the camera will fly it, stays clear and does not swing wide round the origin.
  bool clear(const Vec3& a, const Vec3& b) const {
    float length = 0;
    Vec3 last = a;
    for (int i = 0; i <= kSamples; ++i) {
      Vec3 p = CameraLookScene::Slerp(a, b, static_cast<float>(i) / kSamples);
      if (!clear(p)) return false;
      length += (p - last).length();
      last = p;
    }
    return length <= (b - a).length() * kMaxDetour;
  }

 private:
  static constexpr float kRoadClearance = 1.5f;
  static constexpr float kOffRoadClearance = 3.0f;
  static constexpr float kNear = 3.0f, kFar = 8.0f;
  static constexpr int kSamples = 32;
  static constexpr float kMaxDetour = 1.35f;

  const CenterSample* nearest(const Vec3& p) const {
    const CenterSample* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (const CenterSample& c : data_.centerLine.samples)
      if (float d = (c.position - p).sqrLength(); d < bestD) bestD = d, best = &c;
    return best;
  }

  const TrackLayoutData& data_;
  HeightGrid overRoad_, offRoad_;
};

// The three shots of the fly-over, each with the variants tried in turn (the first that flies clear is
// kept): a high sweep down towards the grid, a low pass along the main straight back to the line, and
// a side orbit onto the gantry. The grid reaches from 6 to 34 m behind the line.
const std::vector<std::vector<PathSpec>>& flyOverShots() {
  static const std::vector<std::vector<PathSpec>> shots = {
      {{"HighSweep", {-160, 32, 55}, {-12, 0, 0}, {-60, 0, 13}, {-22, 0, 0.5f}, 3.0f},
       {"HighSweep", {-160, -32, 55}, {-12, 0, 0}, {-60, 0, 13}, {-22, 0, 0.5f}, 3.0f},
       {"HighSweep", {-150, 0, 60}, {-12, 0, 0}, {-60, 0, 13}, {-22, 0, 0.5f}, 3.0f}},
      {{"LowPass", {120, -2.5f, 2.4f}, {-20, 0, 1}, {14, -2.5f, 3.2f}, {-20, 0, 0.6f}, 2.5f},
       {"LowPass", {90, -2.5f, 2.4f}, {-20, 0, 1}, {14, -2.5f, 3.2f}, {-20, 0, 0.6f}, 2.5f},
       {"LowPass", {60, -2.5f, 2.6f}, {-20, 0, 1}, {14, -2.5f, 3.2f}, {-20, 0, 0.6f}, 2.0f}},
      {{"SideOrbit", {50, 28, 30}, {0, 0, 3}, {-12, 14, 14}, {-20, 0, 0.5f}, 2.0f},
       {"SideOrbit", {50, -28, 30}, {0, 0, 3}, {-12, -14, 14}, {-20, 0, 0.5f}, 2.0f},
       {"SideOrbit", {45, 0, 26}, {0, 0, 3}, {-8, 0, 9}, {-20, 0, 1}, 2.0f}},
  };
  return shots;
}

tx::SceneObject* poseObject(tx::SceneObject& parent, const std::string& name, const Vec3& at,
                            const Vec3& look) {
  tx::SceneObject* o = parent.createChild(name);
  o->transform().setLocalPosition(at);
  o->transform().setLocalRotation(tx::Quat::lookRotation(look - at, Vec3::up()));
  return o;
}

// The paths of one layout under `root` (which stays at the origin: the poses are world poses).
std::vector<CameraLookSceneAniTran> flyOverPaths(tx::SceneObject& root, const TrackLayoutData& data) {
  FlyOverSpace space(data);
  std::vector<CameraLookSceneAniTran> paths;
  for (const auto& variants : flyOverShots()) {
    for (const PathSpec& spec : variants) {
      const Vec3 from = space.at(spec.from), to = space.at(spec.to);
      if (!space.clear(from, to)) continue;
      tx::SceneObject* path = root.createChild(spec.name);
      CameraLookSceneAniTran tran;
      tran.startpos = poseObject(*path, "Start", from, space.at(spec.fromLook));
      tran.endpos = poseObject(*path, "End", to, space.at(spec.toLook));
      tran.timer = spec.timer;
      paths.push_back(tran);
      break;
    }
  }
  if (paths.size() < 2)
    tx::Log::warning("start cameras: only " + std::to_string(paths.size()) + " clear fly-over path(s) on " +
                     data.assetName + " \"" + data.layoutName + "\"");
  return paths;
}

// ---- the grid camera ----

// Poses in the frame of the player's grid slot (7, the back right of the field; the field reaches 28 m
// ahead of it, the line is 34 m ahead): a rise behind the grid, a sweep along its right side, a low view
// from beyond the line back under the banner.
struct GridPose {
  const char* name;
  Vec3 at, look;
};
const GridPose kGridPoses[6] = {
    {"Pos0Start", {-2.5f, 1.3f, -8.0f}, {-2.5f, 1.2f, 10.0f}},
    {"Pos0End", {-2.5f, 7.5f, -16.0f}, {-2.5f, 0.0f, 12.0f}},
    {"Pos1Start", {3.0f, 3.6f, -2.0f}, {-6.0f, 0.5f, 6.0f}},
    {"Pos1End", {3.0f, 3.6f, 24.0f}, {-6.0f, 0.5f, 30.0f}},
    {"Pos2Start", {-2.5f, 0.8f, 44.0f}, {-2.5f, 1.0f, 14.0f}},
    {"Pos2End", {-2.5f, 1.8f, 52.0f}, {-2.5f, 0.6f, 16.0f}},
};

// The countdown hangs 2 m in front of the grid camera, nearer than anything it passes, in the upper
// middle of the picture over the field.
tx::SceneObject* countdownNumber(tx::SceneObject& camera, const char* digit) {
  tx::SceneObject* o = camera.createChild(digit);
  o->transform().setLocalPosition({0, 0.42f, 2.0f});
  auto* label = o->addComponent<tx::TextLabel3D>();
  label->text = digit;
  label->fontSize = 42;
  label->characterSize = 0.1f;
  label->bold = true;
  label->color = {0.98f, 0.8f, 0.08f, 1};
  label->shadowColor = {0.49f, 0.18f, 0.07f, 0.95f};
  label->richText = false;
  o->setActive(false);
  return o;
}

CameraStartAni* buildGridCamera(tx::Scene& scene) {
  tx::SceneObject* grid = scene.createObject("CameraStartAni");
  auto* csa = grid->addComponent<CameraStartAni>();
  tx::SceneObject* camera = grid->createChild("Camera");
  auto* cam = camera->addComponent<tx::Camera>();
  cam->fieldOfView = 60.0f;
  cam->nearClip = 0.1f;
  cam->farClip = 2000.0f;
  csa->camera = camera;
  tx::Ref<tx::SceneObject>* slots[6] = {&csa->pos0start, &csa->pos0end,   &csa->pos1start,
                                        &csa->pos1end,   &csa->pos2start, &csa->pos2end};
  for (int i = 0; i < 6; ++i)
    *slots[i] = poseObject(*grid, kGridPoses[i].name, kGridPoses[i].at, kGridPoses[i].look);
  camera->transform().setLocalPosition(kGridPoses[0].at);
  camera->transform().setLocalRotation(csa->pos0start->transform().localRotation());
  for (const char* digit : {"3", "2", "1"}) csa->fonts.emplace_back(countdownNumber(*camera, digit));
  grid->setActive(false);
  return csa;
}

// ---- fireworks ----

// Two fountains of sparks at the road's edges by the line; the layout keeps their holder off until a
// one-lap race nears its end.
void buildFireworks(const RaceLayoutInfo& layout) {
  tx::SceneObject* holder = layout.objects.fireStartPos.get();
  if (!holder || !layout.data) return;
  const float half = layout.data->centerLine.sampleAt(layout.data->startS).width * 0.5f + 1.0f;
  for (int side = -1; side <= 1; side += 2) {
    tx::SceneObject* o = holder->createChild(side < 0 ? "FountainLeft" : "FountainRight");
    o->transform().setLocalPosition({side * half, 0.2f, 0});
    o->transform().setLocalRotation(tx::Quat::lookRotation(Vec3::up(), Vec3::back()));
    auto* ps = o->addComponent<tx::ParticleSystem>();
    ps->loop = true;
    ps->playOnAwake = true;
    ps->duration = 1.0f;
    ps->emissionRate = 70.0f;
    ps->startLifetime = 1.3f;
    ps->startSpeed = 11.0f;
    ps->startSize = 0.35f;
    ps->endSizeFactor = 0.2f;
    ps->startColor = {1.0f, 0.86f, 0.35f, 1};
    ps->endColor = {1.0f, 0.25f, 0.1f, 0};
    ps->spreadDegrees = 14.0f;
    ps->gravity = -7.0f;
    ps->additive = true;
    ps->maxParticles = 150;
  }
}

// ---- banners ----

// What a banner says: a fixed text, or an interface text (with "{0}" filled by `number`).
struct BannerWords {
  std::string fixed;
  std::optional<TextTag> tag;
  int number = -1;
  float maxWidth = 0;  // local units the words may take; 0 for no limit
  float characterSize = 0.1f;

  std::string text() const {
    if (!tag) return fixed;
    std::string t = TextLuangerManager::GetStringByTag(*tag).value_or(fixed);
    return number >= 0 ? tx::text::composite(t, {number}) : t;
  }
};

// A banner's words in the player's language, set when the banner is hung (a copy wakes), so a language
// chosen since the template was made shows. Long words get smaller letters to stay on the board.
class BannerText : public tx::Component {
  TX_COMPONENT(BannerText)
 public:
  BannerWords words;

  void apply() {
    const std::string t = words.text();
    // An upper-case letter of the default face is about 0.62 em wide; characters, not bytes, count.
    size_t glyphs = 0;
    for (unsigned char ch : t) glyphs += (ch & 0xC0) != 0x80;
    for (tx::TextLabel3D* label : object().getComponentsInChildren<tx::TextLabel3D>(true)) {
      label->text = t;
      label->characterSize = words.characterSize;
      const float width = static_cast<float>(glyphs) * 0.62f * label->emSize();
      if (words.maxWidth > 0 && width > words.maxWidth) label->characterSize *= words.maxWidth / width;
    }
  }
  void onCreate() override { apply(); }
};

struct BannerLook {
  const char* name;
  tx::Color color;
  bool board;  // a board under the gantry; otherwise a sign on the gantry's beam
};

// Banner units are a third of a metre: the holder hangs its copies at scale 3, 5 m over the line, under
// the gantry's beam (6.7 to 8.1 m). A board is 11 m wide; its words face both ways.
constexpr float kBoardWidth = 11.0f / 3, kBoardHeight = 2.6f / 3, kBoardDepth = 0.2f / 3;
constexpr float kBeamLift = 2.4f / 3, kBeamFace = 0.56f / 3;

tx::MaterialRef flat(const std::string& name, tx::Color c) {
  auto m = std::make_shared<tx::Material>(name);
  m->setColor("_Color", c);
  return m;
}

void box(tx::SceneObject& parent, const std::string& name, Vec3 size, Vec3 at, const tx::MaterialRef& m) {
  tx::SceneObject* o = parent.createChild(name);
  o->transform().setLocalPosition(at);
  auto* r = o->addComponent<tx::MeshRenderer>();
  r->mesh = tx::Mesh::box(size);
  r->setSharedMaterial(m);
  r->castShadows = false;
}

void wordsLabel(tx::SceneObject& parent, const char* name, Vec3 at, bool back, tx::Color color,
                int fontSize) {
  tx::SceneObject* o = parent.createChild(name);
  o->transform().setLocalPosition(at);
  if (back) o->transform().setLocalRotation(tx::Quat::angleAxis(180, Vec3::up()));
  auto* label = o->addComponent<tx::TextLabel3D>();
  label->fontSize = fontSize;
  label->bold = true;
  label->color = color;
  label->shadowColor = kShadow;
  label->richText = false;
}

void buildBanner(tx::SceneObject& root, const BannerLook& look, BannerWords text) {
  if (look.board) {
    auto body = flat("Banner/Board", {0.07f, 0.09f, 0.15f, 1});
    auto edge = flat("Banner/" + std::string(look.name), look.color);
    box(root, "Board", {kBoardWidth, kBoardHeight, kBoardDepth}, {}, body);
    for (float y : {1.0f, -1.0f})
      box(root, y > 0 ? "EdgeTop" : "EdgeBottom", {kBoardWidth, 0.06f, kBoardDepth * 1.2f},
          {0, y * (kBoardHeight * 0.5f - 0.03f), 0}, edge);
    for (float x : {-0.4f, 0.4f})
      box(root, x < 0 ? "RopeLeft" : "RopeRight", {0.03f, 0.2f, 0.03f},
          {x * kBoardWidth, kBoardHeight * 0.5f + 0.1f, 0}, body);
    wordsLabel(root, "Front", {0, 0, -kBoardDepth}, false, look.color, 40);
    wordsLabel(root, "Back", {0, 0, kBoardDepth}, true, look.color, 40);
    text.maxWidth = kBoardWidth * 0.9f;
    text.characterSize = 0.17f;
  } else {
    wordsLabel(root, "Front", {0, kBeamLift, -kBeamFace}, false, look.color, 40);
    wordsLabel(root, "Back", {0, kBeamLift, kBeamFace}, true, look.color, 40);
    text.maxWidth = kBoardWidth * 1.3f;
    text.characterSize = 0.115f;
  }
  auto* t = root.addComponent<BannerText>();
  t->words = std::move(text);
  t->apply();
}

BannerWords bannerWords(const char* fixed, std::optional<TextTag> tag = {}, int number = -1) {
  BannerWords w;
  w.fixed = fixed;
  w.tag = tag;
  w.number = number;
  return w;
}

void registerBannerTemplates() {
  struct Banner {
    const char* asset;
    BannerLook look;
    BannerWords words;
  };
  const Banner banners[] = {
      {"Banners/GO", {"GO", {0.3f, 0.87f, 0.45f, 1}, true}, bannerWords("GO!", TextTag::GO)},
      {"Banners/LAP2",
       {"LAP2", {0.98f, 0.8f, 0.08f, 1}, true},
       bannerWords("LAP 2", TextTag::MessageOneParameter_LAP, 2)},
      {"Banners/LAP3",
       {"LAP3", {0.98f, 0.8f, 0.08f, 1}, true},
       bannerWords("LAP 3", TextTag::MessageOneParameter_LAP, 3)},
      {"Banners/FINISH", {"FINISH", kWhite, false}, bannerWords("FINISH", TextTag::FINISH)},
  };
  tx::ResourceStore& store = tx::ResourceStore::get();
  for (const Banner& b : banners)
    if (!store.exists(b.asset))
      tx::registerTemplate(b.asset, [b](tx::SceneObject& root) { buildBanner(root, b.look, b.words); });
}

tx::SceneObject* bannerTemplate(const char* asset) {
  auto t = tx::ResourceStore::get().load<tx::ObjectTemplate>(asset);
  return t ? t->root() : nullptr;
}

}  // namespace

tx::SceneObject* buildStartPanel(tx::SceneObject& canvas, const RaceSceneInfo& info) {
  (void)info;
  tx::SceneObject* panel = canvas.createChild("UIStart");
  widgets::fill(*panel);
  auto* start = panel->addComponent<UIStart>();

  // The map card: name, description, three-star reward; each waits off the right edge.
  tx::SceneObject* rest = panel->createChild("infoPos");
  start->infoPos = widgets::rect(*rest, {kCardWidth, 10}, {kCardRestX, 0}, kLeft);

  start->img0 = card(*panel, "img0", "card", 54, 150);
  widgets::picture(start->img0->object(), "Flag", "hud/flag", {26, 26}, {-124, 0});
  start->txtName = widgets::label(start->img0->object(), "txtName", "", 24, {240, 44}, {16, 0}, kWhite,
                                  tx::TextAnchor::MiddleLeft);
  start->txtName->fontStyle = tx::FontStyle::Bold;

  start->img1 = card(*panel, "img1", "card_tall", 100, 65);
  start->txtDesc = widgets::label(start->img1->object(), "txtDesc", "", 15, {268, 86}, {6, 0}, kPale,
                                  tx::TextAnchor::MiddleLeft);

  start->img2 = card(*panel, "img2", "card", 54, -20);
  tx::SceneObject& reward = start->img2->object();
  for (int i = 0; i < 3; ++i)
    widgets::picture(reward, "Star" + std::to_string(i), "icons/star", {26, 26}, {-118.0f + 28.0f * i, 0});
  widgets::picture(reward, "Coin", "icons/coin", {26, 26}, {-16, 0});
  start->txtPrice =
      widgets::label(reward, "txtPrice", "", 24, {150, 44}, {78, 0}, kGold, tx::TextAnchor::MiddleLeft);
  start->txtPrice->fontStyle = tx::FontStyle::Bold;

  // Over everything of the panel: the fades.
  tx::Image* overlay = widgets::image(*panel, "image", {0, 0}, {}, tx::Color::clear());
  widgets::fill(overlay->object());
  overlay->raycastTarget = false;
  start->image = overlay;
  return panel;
}

void buildStartCameras(tx::Scene& scene, const RaceSceneInfo& info) {
  tx::SceneObject* look = scene.createObject("CameraLookScene");
  auto* cls = look->addComponent<CameraLookScene>();
  tx::SceneObject* lens = look->createChild("Camera");
  auto* cam = lens->addComponent<tx::Camera>();
  cam->fieldOfView = 60.0f;
  cam->nearClip = 0.1f;
  cam->farClip = 2000.0f;
  cls->cameraTran = cam;
  if (const RaceLayoutInfo* layout = info.racedLayout()) {
    cls->clsat = flyOverPaths(*look->createChild("Paths"), *layout->data);
    if (!cls->clsat.empty()) {
      lens->transform().setPosition(cls->clsat[0].startpos->transform().position());
      lens->transform().setRotation(cls->clsat[0].startpos->transform().rotation());
    }
  }

  CameraStartAni* csa = buildGridCamera(scene);
  for (const RaceLayoutInfo& layout : info.layouts) buildFireworks(layout);

  if (info.play) {
    info.play->cls = cls;
    info.play->csa = csa;
  }
}

void buildBannerTemplates(GamePlay& play) {
  // Object templates, like the cars: made once per engine in the template store, copied when hung.
  registerBannerTemplates();
  play.prefabsGo = bannerTemplate("Banners/GO");
  play.prefabsFINISH = bannerTemplate("Banners/FINISH");
  play.prefabsLAP2 = bannerTemplate("Banners/LAP2");
  play.prefabsLAP3 = bannerTemplate("Banners/LAP3");
}
