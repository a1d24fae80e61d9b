// The level map's widget tree (854 x 480 reference): the top bar, one page per episode on the ring
// carousel with its map cards, lock and exam block, the page dots, the touch area with the paging arrows,
// the map camera, Play and Back, and the nitro offer. Layout only: the behaviour lives in
// game/screens/MapView.
#include <algorithm>
#include <memory>
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/menu/TopBarCounter.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/data/ConfigSheets.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/MapView.h"

namespace {

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
const tx::Color kSoft{0.72f, 0.76f, 0.84f, 1.0f};
const tx::Color kBackdrop{0.07f, 0.09f, 0.14f, 1.0f};
const tx::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
const tx::Color kClear{0, 0, 0, 0};

// The map's widgets lie this far in front of the showroom stage (world units along z; the interface
// ignores it), so the cards' colliders never meet the cars on the turntable.
constexpr float kMapPlaneZ = 1000;
// Pages sit this far apart on the ring: wider than any screen shows, so only the centre page is in view.
constexpr float kPageWidth = 1000;
constexpr float kPageHeight = 330;
constexpr float kCarouselY = 5;
// Map cards, three to a row, left of the exam block.
const tx::Vec2 kCard{150, 140};
constexpr int kCardsPerRow = 3;
constexpr float kCardStepX = 160, kCardStepY = 150;
const tx::Vec2 kFirstCard{-290, 62};
const tx::Vec2 kGrid{470, 290};
const tx::Vec2 kGridCentre{-130, -13};
const tx::Vec2 kExam{260, 290};
const tx::Vec2 kExamCentre{240, -13};
constexpr int kStars = 3;
constexpr int kExamLines = 3;

// The map's buttons carry their label inset from the face, a little high.
tx::Button* textButton(tx::SceneObject& parent, const std::string& name, const std::string& faceSprite,
                       TextTag tag, const std::string& english, int fontSize, tx::Vec2 size, tx::Vec2 pos,
                       tx::Vec2 anchor = {0.5f, 0.5f}) {
  tx::Button* b = widgets::faceButton(parent, name, faceSprite, size, pos, anchor);
  widgets::tagged(b->object(), "Label", tag, english, fontSize, size - tx::Vec2{16, 8}, {0, 2});
  return b;
}

// --- what the table asks for -------------------------------------------------------------------------

struct Career {
  int episodes = 0;
  int longestEpisode = 0;  // maps in the longest episode, the exam included
  int lastScene = 0;
};

Career readCareer() {
  Career c;
  std::string error;
  auto table = LoadConfigTable<MapInfoConfigSheetSerializableSet>(tx::ResourceStore::get(), &error);
  if (!table) {
    tx::Log::error("level map: no map table to lay the pages out from: " + error);
    return c;
  }
  std::vector<int> perEpisode;
  for (const MapInfoConfigSheet& row : table->rows()) {
    if (row.episodeid < 0) continue;
    if (row.episodeid >= static_cast<int>(perEpisode.size()))
      perEpisode.resize(static_cast<size_t>(row.episodeid) + 1);
    ++perEpisode[static_cast<size_t>(row.episodeid)];
    c.lastScene = std::max(c.lastScene, row.sceneid);
  }
  c.episodes = static_cast<int>(perEpisode.size());
  for (int n : perEpisode) c.longestEpisode = std::max(c.longestEpisode, n);
  return c;
}

// --- top bar, bottom buttons ---------------------------------------------------------------------------

void buildTopBar(tx::SceneObject& ui, MapView& view) {
  tx::SceneObject* top = topBar(ui, view);
  view.btnLevel =
      widgets::iconButton(*top, "btnLevel", "buttons/grey", "garage/trophy", {52, 44}, {-36, 0}, {1, 0.5f});
  view.btnRank =
      widgets::iconButton(*top, "btnRank", "buttons/grey", "map/leaderboard", {52, 44}, {-96, 0}, {1, 0.5f});
}

void buildBottom(tx::SceneObject& ui, MapView& view) {
  view.btnGetFree = widgets::faceButton(ui, "btnGetFree", "buttons/orange", {176, 52}, {100, 34}, {0, 0});
  tx::SceneObject& free = view.btnGetFree->object();
  widgets::picture(free, "Icon", "garage/video", {34, 34}, {-60, 2});
  widgets::tagged(free, "Label", TextTag::FreeCoin, "Free Coins", 17, {110, 40}, {18, 2});
  view.btnPlay =
      textButton(ui, "btnPlay", "buttons/green", TextTag::PLAY, "PLAY", 26, {200, 58}, {-112, 36}, {1, 0});
}

// --- pages -------------------------------------------------------------------------------------------

MapSelelct* buildCard(tx::SceneObject& grid, const std::string& name, tx::Vec2 pos,
                      const std::shared_ptr<tx::Sprite>& bright, const std::shared_ptr<tx::Sprite>& dark) {
  tx::SceneObject* obj = widgets::group(grid, name, kCard, pos);
  auto* back = obj->addComponent<tx::Image>();
  back->setSprite(widgets::sprite("frames/panel"));
  back->raycastTarget = false;
  auto* card = obj->addComponent<MapSelelct>();
  obj->addComponent<tx::BoxCollider>();  // sized to the card when it is filled
  card->brightStar = bright;
  card->darkStar = dark;
  card->mapSprite = widgets::picture(*obj, "mapSprite", "", {136, 64}, {0, 31});
  card->mapName = widgets::label(*obj, "mapName", "", 16, {140, 20}, {0, -14});
  card->mapName->fontStyle = tx::FontStyle::Bold;
  card->modeName = widgets::label(*obj, "modeName", "", 12, {140, 16}, {0, -31}, kSoft);

  tx::SceneObject* open = widgets::group(*obj, "UnLocked", kCard);
  for (int i = 0; i < kStars; ++i)
    card->stars.push_back(widgets::picture(*open, "Star" + std::to_string(i), "icons/star_dark", {16, 16},
                                           {-57.0f + 17.0f * static_cast<float>(i), -52}));
  card->txtBestTime =
      widgets::label(*open, "txtBestTime", "", 12, {70, 16}, {34, -52}, kGold, tx::TextAnchor::MiddleRight);
  widgets::picture(card->txtBestTime->object(), "Clock", "hud/clock", {14, 14}, {-44, 0});
  card->UnLocked = open;

  tx::Image* shut = widgets::stretched(*obj, "Locked", "", kCard - tx::Vec2{8, 8}, {}, kDim);
  widgets::picture(shut->object(), "Lock", "icons/lock", {40, 40}, {0, 31});
  card->Locked = &shut->object();
  return card;
}

void buildExamBlock(tx::SceneObject& page, EpisodeSelect& es) {
  tx::SceneObject* block = &widgets::stretched(page, "Exam", "frames/panel", kExam, kExamCentre)->object();
  es.examlevelname = widgets::label(*block, "examlevelname", "", 18, {236, 24}, {0, 124}, kGold);
  es.examlevelname->fontStyle = tx::FontStyle::Bold;
  es.examscene = widgets::picture(*block, "examscene", "", {236, 112}, {0, 54});
  es.examscenename = widgets::label(*block, "examscenename", "", 13, {236, 18}, {0, -12}, kSoft);
  for (int i = 0; i < kExamLines; ++i) {
    tx::Text* line =
        widgets::label(*block, "txtdes" + std::to_string(i), "", 12, {236, 32},
                       {0, -38.0f - 30.0f * static_cast<float>(i)}, kWhite, tx::TextAnchor::MiddleLeft);
    es.txtdess.push_back(line);
  }
  tx::SceneObject* fee = widgets::group(*block, "Fee", {236, 30}, {0, -127});
  widgets::tagged(*fee, "Label", TextTag::Cost, "Cost", 15, {80, 26}, {-70, 0}, kSoft);
  es.txtexamprice =
      widgets::label(*fee, "txtexamprice", "", 18, {90, 26}, {10, 0}, kGold, tx::TextAnchor::MiddleRight);
  es.imgexamprice = widgets::picture(*fee, "imgexamprice", "icons/coin", {26, 26}, {74, 0});
}

void buildLockedEpisode(tx::SceneObject& page, EpisodeSelect& es) {
  tx::SceneObject* shut = &widgets::stretched(page, "Locked", "frames/panel", kGrid, kGridCentre)->object();
  widgets::picture(*shut, "Lock", "icons/lock", {96, 96}, {0, 46});
  widgets::tagged(*shut, "Title", TextTag::Locked, "Locked", 30, {400, 40}, {0, -24});
  widgets::tagged(*shut, "Hint", TextTag::Unlock_Episode, "Unlock Episode", 18, {300, 26}, {0, -70}, kSoft);
  widgets::picture(*shut, "Arrow", "icons/arrow_right", {34, 34}, {200, -70}, kGold);
  es.Locked = shut;
}

void buildPage(tx::SceneObject& rest, int pageIndex, int episode, int cards, MapView& view) {
  tx::SceneObject* page = widgets::group(rest, "Episode" + std::to_string(episode), {kPageWidth, kPageHeight},
                                         {kPageWidth * static_cast<float>(pageIndex - 1), 0});
  auto* es = page->addComponent<EpisodeSelect>();
  es->index = episode;
  es->episodeName = widgets::label(*page, "episodeName", "", 24, {600, 30}, {0, 150});
  es->episodeName->fontStyle = tx::FontStyle::Bold;

  tx::SceneObject* grid = widgets::group(*page, "UnLocked", kGrid, kGridCentre);
  es->UnLocked = grid;
  auto bright = widgets::sprite("icons/star"), dark = widgets::sprite("icons/star_dark");
  for (int i = 0; i < cards; ++i) {
    const tx::Vec2 at{kFirstCard.x + kCardStepX * static_cast<float>(i % kCardsPerRow),
                      kFirstCard.y - kCardStepY * static_cast<float>(i / kCardsPerRow)};
    // Positions are in the grid's own frame: the grid is centred on kGridCentre.
    es->maps.push_back(buildCard(*grid, "Episode" + std::to_string(episode) + "Map" + std::to_string(i),
                                 at - kGridCentre, bright, dark));
  }
  tx::Image* frame = widgets::stretched(*grid, "currentSelect", "frames/frame", kCard + tx::Vec2{12, 12}, {});
  es->currentSelect = frame->rectTransform();

  buildLockedEpisode(*page, *es);
  buildExamBlock(*page, *es);
  view.eps.push_back(page->getComponent<tx::RectTransform>());
  view.ess.push_back(es);
}

void buildCarousel(tx::SceneObject& ui, MapView& view, const Career& career) {
  tx::SceneObject* rest = widgets::group(ui, "dontMove", {kPageWidth, kPageHeight}, {0, kCarouselY});
  view.dontMove = rest;
  view.moveGo = widgets::group(*rest, "moveGo", {0, 0});
  // Page k holds episode k - 1 and page 0 the last episode: the current episode's page is its index + 1.
  for (int k = 0; k < career.episodes; ++k)
    buildPage(*rest, k, (k - 1 + career.episodes) % career.episodes, career.longestEpisode, view);
}

// The touch area over the carousel, with the paging arrows the map camera's ray picks.
void buildTouchArea(tx::SceneObject& root, tx::SceneObject& ui, MapView& view) {
  tx::SceneObject* area = widgets::group(ui, "TouchMap", {0, kPageHeight});
  auto* rt = area->getComponent<tx::RectTransform>();
  rt->setAnchors({0, 0.5f}, {1, 0.5f});
  rt->setAnchoredPosition({0, kCarouselY});
  area->addComponent<tx::Image>()->setColor(kClear);
  auto* touch = area->addComponent<TouchMap>();

  auto arrow = [&](const std::string& name, const std::string& art, float x, float anchorX) {
    tx::Image* img = widgets::picture(*area, name, art, {60, 60}, {x, -13}, kWhite, {anchorX, 0.5f});
    img->object().addComponent<tx::BoxCollider>()->setSize({60, 60, 1});
    return img->object().addComponent<MyButton>();
  };
  view.btnLast = arrow("btnLast", "map/arrow_left", 36, 0);
  view.btnNext = arrow("btnNext", "map/arrow_right", -36, 1);

  // Casts the taps' rays only; the interface draws the map, so it never renders.
  tx::SceneObject* cam = root.createChild("MapCamera");
  auto* camera = cam->addComponent<tx::Camera>();
  camera->fieldOfView = 60;
  camera->setEnabled(false);
  touch->MainCamera = camera;
}

// One dot per page, listed in ring order, and the marker that sits on the current page's dot. The dots
// stand in episode order: page k holds episode k - 1, so its dot is the k - 1th from the left.
void buildDots(tx::SceneObject& ui, MapView& view, int pages) {
  const float step = 24;
  tx::SceneObject* dots =
      widgets::group(ui, "Dots", {step * static_cast<float>(pages), 20}, {0, 62}, {0.5f, 0});
  for (int k = 0; k < pages; ++k) {
    const int slot = (k - 1 + pages) % pages;
    const float x = step * (static_cast<float>(slot) - static_cast<float>(pages - 1) / 2);
    view.imgEps.push_back(
        widgets::picture(*dots, "Dot" + std::to_string(k), "map/dot", {18, 18}, {x, 0})->rectTransform());
  }
  view.imgCurrentEp =
      widgets::picture(*dots, "imgCurrentEp", "map/dot_current", {20, 20}, {})->rectTransform();
}

void buildNitroOffer(tx::SceneObject& ui, MapView& view) {
  tx::SceneObject* offer = widgets::panel(ui, "imgShowAdGetNos", kDim);
  view.imgShowAdGetNos = offer;
  // A solid body under the panel's translucent face keeps the pages from showing through.
  widgets::stretched(*offer, "Body", "", {400, 230}, {}, kBackdrop);
  tx::SceneObject* box = &widgets::stretched(*offer, "Box", "frames/panel", {440, 270}, {})->object();
  widgets::tagged(*box, "Title", TextTag::Free_nos, "Free NOS", 26, {360, 36}, {0, 100}, kGold);
  widgets::picture(*box, "Nitro", "icons/nitro", {84, 84}, {0, 36});
  widgets::tagged(*box, "Message", TextTag::Watch_Ad_to_get_rewards, "Watch an ad to get rewards", 18,
                  {380, 28}, {0, -26});
  view.btnOk = textButton(*box, "btnOk", "buttons/green", TextTag::OK, "OK", 22, {170, 54}, {-96, -92});
  view.btnCancel =
      textButton(*box, "btnCancel", "buttons/grey", TextTag::Cancel, "Cancel", 22, {170, 54}, {96, -92});
  view.btnClose = widgets::faceButton(*box, "btnClose", "icons/close", {44, 44}, {204, 118});
  offer->setActive(false);
}

}  // namespace

tx::SceneObject* buildMapPanel(tx::SceneObject& canvas, tx::Scene& scene) {
  tx::SceneObject* root = canvas.createChild("MapView");
  widgets::fill(*root);
  auto* view = root->addComponent<MapView>();
  tx::SceneObject* ui = root->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;
  ui->transform().setLocalPosition({0, 0, kMapPlaneZ});
  view->carContatiner = scene.find("Turntable");

  const Career career = readCareer();
  auto& store = tx::ResourceStore::get();
  view->mapSprites.resize(static_cast<size_t>(career.lastScene) + 1);
  for (int id = 1; id <= career.lastScene; ++id) {
    const std::string name = "sprites/map/" + std::to_string(id);
    if (store.exists(name))
      view->mapSprites[static_cast<size_t>(id)] = store.load<tx::Sprite>(name);
    else
      tx::Log::warning("level map: no picture for race scene " + std::to_string(id) + " (" + name + ")");
  }
  view->coinAndDiamond = {widgets::sprite("icons/coin"), widgets::sprite("icons/diamond")};

  // Drawn in this order: backdrop, pages, touch area and arrows, dots, bars and buttons, the offer on top.
  widgets::fill(widgets::image(*ui, "Backdrop", {}, {}, kBackdrop)->object());
  buildCarousel(*ui, *view, career);
  buildTouchArea(*root, *ui, *view);
  buildDots(*ui, *view, career.episodes);
  buildTopBar(*ui, *view);
  buildBottom(*ui, *view);
  buildNitroOffer(*ui, *view);
  // The race-loading screen comes after the menu's panels; the map finds it by name when it starts.
  ui->setActive(false);
  return root;
}
