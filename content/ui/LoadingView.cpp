/*
 * Builds the race-loading widget tree and hands its map sprites, texts and bar fill to the LoadImg
 * component on the root. The sprites are loaded up front and the map's texts start empty, so this
 * code does the layout and wiring but shows no particular map yet. The card hangs from the
 * top-left corner at a fixed size, while the bottom strip and its rows stretch with the canvas
 * width.
 */
#include "content/ui/LoadingView.h"

#include <string>

#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/LoadImg.h"

namespace {

// Race scenes are numbered from 1; index 0 stays empty so the list is indexed by scene number.
constexpr int kLastRaceScene = 6;

const tx::Color kBackdrop{0.09f, 0.11f, 0.16f, 1.0f};
const tx::Color kStrip{0.0f, 0.0f, 0.0f, 0.55f};
const tx::Color kGold{1.0f, 0.84f, 0.25f, 1.0f};

}  // namespace

tx::SceneObject* buildLoadingScreen(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("LoadImg");
  widgets::fill(*root);
  auto* picture = root->addComponent<tx::Image>();
  auto* load = root->addComponent<LoadImg>();

  auto& store = tx::ResourceStore::get();
  load->mapSprite.resize(kLastRaceScene + 1);
  bool anyPicture = false;
  for (int id = 1; id <= kLastRaceScene; ++id) {
    std::string name = "sprites/loading/" + std::to_string(id);
    // load() logs a warning for a name it can't find, so a scene without a picture is skipped here
    // and its slot stays empty.
    if (!store.exists(name)) continue;
    load->mapSprite[id] = store.load<tx::Sprite>(name);
    anyPicture = anyPicture || load->mapSprite[id];
  }
  // A picture is drawn untinted; without pictures the screen is a plain dark backdrop.
  picture->setColor(anyPicture ? tx::Color::white() : kBackdrop);

  // Map card in the top-left corner.
  tx::SceneObject* card = widgets::panel(*root, "Card", kStrip);
  tx::RectTransform* cardRect = widgets::rect(*card, {400, 150}, {14, -14}, {0, 1});
  // The pivot moves to the corner too, so the 14-unit offsets are the gaps between the card's
  // edges and the screen's.
  cardRect->setPivot({0, 1});
  load->txtName = widgets::text(*card, "txtName", "", 34, {370, 46}, {0, 40}, tx::Color::white());
  load->txtName->alignment = tx::TextAnchor::MiddleLeft;
  load->txtDesc = widgets::text(*card, "txtDesc", "", 18, {370, 60}, {0, -10}, {0.85f, 0.88f, 0.94f, 1.0f});
  load->txtDesc->alignment = tx::TextAnchor::UpperLeft;
  // 120 wide and centred at -125, it spans -185 to -65, so its left edge lines up with the
  // 370-wide texts above.
  tx::Text* rewardLabel = widgets::text(*card, "Reward", "★★★", 20, {120, 30}, {-125, -55}, kGold);
  rewardLabel->alignment = tx::TextAnchor::MiddleLeft;
  load->txtPrice = widgets::text(*card, "txtPrice", "", 22, {200, 30}, {40, -55}, kGold);
  load->txtPrice->alignment = tx::TextAnchor::MiddleLeft;

  // Tip and bar in a strip along the whole bottom edge.
  tx::SceneObject* bottom = widgets::panel(*root, "Bottom", kStrip);
  tx::RectTransform* bottomRect = bottom->getComponent<tx::RectTransform>();
  bottomRect->setAnchors({0, 0}, {1, 0});
  bottomRect->setPivot({0.5f, 0});
  bottomRect->setSizeDelta({0, 110});
  bottomRect->setAnchoredPosition({0, 0});
  // A width of -80 against full-width anchors leaves 40 units free at each side. This replaces the
  // anchors, size and position given at creation, so it has to run after the widget is made.
  auto acrossBottom = [](tx::SceneObject& o, float height, float y) {
    auto* rt = o.getComponent<tx::RectTransform>();
    rt->setAnchors({0, 0.5f}, {1, 0.5f});
    rt->setSizeDelta({-80, height});
    rt->setAnchoredPosition({0, y});
  };
  load->txtTs = widgets::text(*bottom, "txtTs", "", 20, {0, 50}, {}, tx::Color::white());
  acrossBottom(load->txtTs->object(), 40, 25);
  tx::Text* loadingLabel = widgets::text(*bottom, "Loading", "Loading", 18, {200, 26}, {}, kGold);
  acrossBottom(loadingLabel->object(), 24, -12);
  loadingLabel->alignment = tx::TextAnchor::MiddleLeft;
  loadingLabel->object().addComponent<UIWjTextTag>()->textTag = TextTag::Loading;
  tx::Image* track = widgets::image(*bottom, "Bar", {0, 16}, {}, {0.25f, 0.27f, 0.32f, 1.0f});
  acrossBottom(track->object(), 14, -38);
  load->imgload = widgets::image(track->object(), "imgload", {0, 0}, {}, kGold);
  widgets::fill(load->imgload->object());
  // Filled from the left, the bar grows by its fill amount alone, with no change to its rectangle.
  load->imgload->type = tx::Image::Type::Filled;
  load->imgload->fillMethod = tx::Image::FillMethod::Horizontal;
  load->imgload->fillOrigin = tx::Image::Left;
  load->imgload->setFillAmount(0);
  return root;
}
