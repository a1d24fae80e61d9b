// The shop on the menu canvas (854 x 480 reference): the top bar with the counters, the free coins offer,
// the car gift and the leaderboard; four tabs; four pages, each a row of goods cards that scrolls sideways
// with the page's free offer above it; the card template; the car gift pop-up.
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/ShopView.h"
#include "game/ui/GoodMono.h"

namespace {

const tx::Color kBackdrop{0.05f, 0.07f, 0.12f, 1.0f};
const tx::Color kBar{0.02f, 0.03f, 0.06f, 0.9f};
const tx::Color kDim{0.02f, 0.03f, 0.06f, 0.78f};
const tx::Color kCaption{0.99f, 0.83f, 0.3f, 1.0f};
const tx::Color kOldPrice{0.62f, 0.65f, 0.72f, 1.0f};
const tx::Color kBadge{0.86f, 0.15f, 0.2f, 1.0f};
constexpr tx::Vec2 kCard{236, 350};
// The pages fill the screen's width below the tabs; the top bar and the tabs take the rest.
constexpr float kPagesHeight = 372;

// A button drawn with a button sprite, its label following the language, an icon before the label.
tx::Button* offerButton(tx::SceneObject& parent, const std::string& name, TextTag tag,
                        const std::string& english, const std::string& picture, tx::Vec2 size, tx::Vec2 pos) {
  tx::Button* b = widgets::taggedButton(parent, name, "buttons/orange", tag, english, 20, size, pos);
  if (tx::SceneObject* text = b->object().find("Text")) widgets::rect(*text, {size.x - 56, size.y}, {20, 0});
  widgets::picture(b->object(), "Icon", picture, {36, 36}, {-size.x / 2 + 28, 0});
  return b;
}

// The coins, diamonds and nitro counters with the free coins offer; back on the left, gift and ranks right.
void buildTopBar(tx::SceneObject& ui, ShopView& view) {
  tx::Image* bar = widgets::image(ui, "TopBar", {854, 56}, {0, -28}, kBar);
  tx::RectTransform* rt = bar->getComponent<tx::RectTransform>();
  rt->setAnchors({0, 1}, {1, 1});
  rt->setSizeDelta({0, 56});
  tx::SceneObject& b = bar->object();
  view.btnBack = widgets::pictureButton(b, "btnBack", "icons/arrow_left", {48, 48}, {-392, 0});
  auto counter = [&](const std::string& name, const std::string& picture, float x) {
    widgets::picture(b, name + "Icon", picture, {34, 34}, {x, 0});
    return widgets::label(b, name, "0", 24, {110, 40}, {x + 76, 0}, tx::Color::white(),
                          tx::TextAnchor::MiddleLeft);
  };
  view.txtPlayerCoins = counter("txtPlayerCoins", "icons/coin", -320);
  view.btnGetFree = widgets::pictureButton(b, "btnGetFree", "garage/video", {40, 40}, {-150, 0});
  view.txtPlayerTickets = counter("txtPlayerTickets", "icons/diamond", -96);
  view.txtPlayerNos = counter("txtPlayerNos", "icons/nitro", 110);
  view.btnShowCarGift = widgets::pictureButton(b, "btnShowCarGift", "icons/gift", {46, 46}, {330, 0});
  view.btnRank = widgets::pictureButton(b, "btnRank", "map/leaderboard", {46, 46}, {388, 0});
}

// A tab: the tab sprite, the icon of what its page sells and the page's name.
tx::Button* tab(tx::SceneObject& tabs, const std::string& name, TextTag tag, const std::string& english,
                const std::string& picture, float x) {
  tx::Button* b = widgets::taggedButton(tabs, name, "frames/tab", tag, english, 19, {150, 46}, {x, 0});
  if (tx::SceneObject* text = b->object().find("Text")) widgets::rect(*text, {104, 46}, {18, 0});
  widgets::picture(b->object(), "Icon", picture, {30, 30}, {-52, 0});
  return b;
}

void buildTabs(tx::SceneObject& ui, ShopView& view) {
  tx::SceneObject* tabs = ui.createChild("Tabs");
  widgets::rect(*tabs, {854, 46}, {0, -84}, {0.5f, 1});
  view.btnShowDiamond = tab(*tabs, "btnShowDiamond", TextTag::Diamond, "Diamonds", "icons/diamond", -330);
  view.btnShowGift = tab(*tabs, "btnShowGift", TextTag::Gift_Pack, "Gift Pack", "icons/gift", -175);
  view.btnShowCoins = tab(*tabs, "btnShowCoins", TextTag::Coin, " Coins", "icons/coin", -20);
  view.btnShowNos = tab(*tabs, "btnShowNos", TextTag::Nos, "NOS", "icons/nitro", 135);
}

// A page: the whole width under the tabs, its row of cards and, above it on the right, its free offer.
tx::SceneObject* page(tx::SceneObject& ui, const std::string& name) {
  tx::SceneObject* obj = widgets::dock(ui, name, {0, 0}, {1, 0}, {0.5f, 0}, {0, kPagesHeight}, {});
  // A clear face catches drags that start between the cards.
  obj->addComponent<tx::Image>()->setColor({0, 0, 0, 0});
  tx::SceneObject* row = widgets::dock(*obj, "GoodParent", {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                                       {ShopView::kCardWidth, ShopView::kPageHeight}, {});
  auto* content = row->getComponent<tx::RectTransform>();
  obj->addComponent<ShopCardRow>()->content = content;
  return obj;
}

tx::Button* freeOffer(tx::SceneObject& page, const std::string& name, TextTag tag, const std::string& english,
                      const std::string& picture) {
  tx::Button* b = offerButton(page, name, tag, english, picture, {176, 46}, {-100, 24});
  tx::RectTransform* rt = b->getComponent<tx::RectTransform>();
  rt->setAnchors({1, 1}, {1, 1});
  rt->setAnchoredPosition({-100, 24});
  return b;
}

void buildPages(tx::SceneObject& ui, ShopView& view) {
  tx::SceneObject* diamonds = page(ui, "imgShopDiamond");
  tx::SceneObject* gifts = page(ui, "imgShopGift");
  tx::SceneObject* coins = page(ui, "imgShopCoins");
  tx::SceneObject* nitro = page(ui, "imgShopNos");
  view.imgShopDiamond = diamonds;
  view.imgShopGift = gifts;
  view.imgShopCoins = coins;
  view.imgShopNos = nitro;
  view.btnFreeDiamond = freeOffer(*diamonds, "btnFreeDiamond", TextTag::Free, "Free", "icons/diamond");
  view.btnFreeCoins = freeOffer(*coins, "btnFreeCoins", TextTag::FreeCoin, "Free Coins", "icons/coin");
  view.btnFreeNos = freeOffer(*nitro, "btnFreeNos", TextTag::Free_nos, "Free NOS", "icons/nitro");
  // The cards' parents by the goods table's page: coins, diamonds, nitro, gift packs.
  for (tx::SceneObject* p : {coins, diamonds, nitro, gifts})
    view.GoodParent.emplace_back(p->find("GoodParent")->getComponent<tx::RectTransform>());
  view.selected = widgets::sprite("frames/tab_selected");
  view.noselect = widgets::sprite("frames/tab");
}

// The goods card every row of the goods table is made from, waiting out of sight.
void buildCardTemplate(tx::SceneObject& root, ShopView& view) {
  tx::SceneObject* store = root.createChild("Templates");
  widgets::rect(*store, {0, 0});
  store->setActive(false);
  tx::Image* face = widgets::image(*store, "item", kCard, {0, 0}, tx::Color::white(), "frames/panel");
  tx::SceneObject& card = face->object();
  auto* good = card.addComponent<GoodMono>();
  tx::Image* badge = widgets::image(card, "Discount", {72, 30}, {80, 154}, kBadge);
  good->txtdiscount = widgets::text(badge->object(), "txtdiscount", "", 18, {72, 30}, {});
  good->txtGiftname = widgets::text(card, "txtGiftname", "", 20, {220, 30}, {0, 124}, kCaption);
  good->Img = widgets::picture(card, "Img", "", {130, 130}, {0, 40});
  good->imgGetType = widgets::stretched(card, "imgGetType", "", {40, 40}, {-56, -54});
  good->txtInfoGet = widgets::text(card, "txtInfoGet", "", 30, {140, 40}, {30, -54});
  good->txtcost = widgets::text(card, "txtcost", "", 18, {200, 24}, {0, -98}, kOldPrice);
  tx::Button* buy = widgets::button(card, "btnClick", "", {190, 54}, {0, -138}, tx::Color::white());
  buy->object().getComponent<tx::Image>()->setSprite(widgets::sprite("buttons/green"));
  good->btnClick = buy;
  // The diamond ends at the middle of the button; a real-money price takes the middle itself.
  good->imgdia = widgets::stretched(buy->object(), "imgdia", "icons/diamond", {30, 30}, {});
  good->imgdia->getComponent<tx::RectTransform>()->setPivot({1, 0.5f});
  if (tx::SceneObject* text = buy->object().find("Text")) {
    good->money = text->getComponent<tx::Text>();
    widgets::rect(*text, {120, 54}, {30, 0});
    good->money->setFontSize(24);
  }
  view.item = good;
}

// The special car gift: what it holds (cars, coins, nitro), its price and old price, buy and close.
void buildCarGift(tx::SceneObject& ui, ShopView& view) {
  tx::SceneObject* pop = widgets::panel(ui, "imgCarGift", kDim);
  view.imgCarGift = pop;
  tx::SceneObject& box =
      widgets::image(*pop, "Box", {540, 340}, {0, 0}, tx::Color::white(), "frames/panel")->object();
  widgets::tagged(box, "Title", TextTag::Gift_Pack, "Gift Pack", 30, {400, 44}, {0, 134}, kCaption);
  view.btnCancel = widgets::pictureButton(box, "btnCancel", "icons/close", {48, 48}, {240, 142});
  widgets::picture(box, "Picture", "shop/gift_super", {170, 170}, {-140, 16});
  tx::Image* badge = widgets::image(box, "Discount", {80, 34}, {-210, 90}, kBadge);
  view.carGift.discount = widgets::text(badge->object(), "txtDiscount", "", 20, {80, 34}, {});
  auto line = [&](const std::string& name, const std::string& picture, float y) {
    widgets::picture(box, name + "Icon", picture, {44, 44}, {40, y});
    return widgets::label(box, name, "", 28, {150, 44}, {150, y}, tx::Color::white(),
                          tx::TextAnchor::MiddleLeft);
  };
  view.carGift.cars = line("txtCars", "sign/car", 70);
  view.carGift.coins = line("txtCoins", "icons/coin", 16);
  view.carGift.nos = line("txtNos", "icons/nitro", -38);
  view.carGift.cost = widgets::text(box, "txtCost", "", 20, {200, 28}, {-140, -92}, kOldPrice);
  tx::Button* buy = widgets::button(box, "btnBuy", "", {220, 60}, {100, -118}, tx::Color::white());
  buy->object().getComponent<tx::Image>()->setSprite(widgets::sprite("buttons/green"));
  if (tx::SceneObject* text = buy->object().find("Text")) {
    view.carGift.price = text->getComponent<tx::Text>();
    view.carGift.price->setFontSize(26);
  }
  view.btnBuy = buy;
  pop->setActive(false);
}

}  // namespace

tx::SceneObject* buildShopPanel(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("ShopView");
  widgets::fill(*root);
  auto* view = root->addComponent<ShopView>();
  tx::SceneObject* ui = widgets::panel(*root, "UI", kBackdrop);
  view->UIGameObject = ui;

  buildTopBar(*ui, *view);
  buildTabs(*ui, *view);
  buildPages(*ui, *view);
  buildCarGift(*ui, *view);
  buildCardTemplate(*root, *view);

  // The card pictures by goods page and picture id, and what each page's items give.
  auto pictures = [&](int goodsPage, const std::string& prefix, int count) {
    for (int i = 1; i <= count; ++i)
      view->pictures[static_cast<size_t>(goodsPage)].push_back(widgets::sprite(prefix + std::to_string(i)));
  };
  pictures(0, "shop/coins", 6);
  pictures(1, "shop/diamonds", 5);
  pictures(2, "shop/nitro", 7);
  for (const char* gift : {"gift_noads", "gift_super", "gift_starter", "gift_racer", "gift_cars"})
    view->pictures[3].push_back(widgets::sprite(std::string("shop/") + gift));
  view->icons = {widgets::sprite("icons/coin"), widgets::sprite("icons/diamond"),
                 widgets::sprite("icons/nitro")};

  // The showroom the shop covers: the garage's stage is built before the panels.
  if (tx::Scene* scene = canvas.scene()) view->CarPos = scene->findByName("CarPos");

  view->ShowPage(ShopView::kDiamondsPage);
  ui->setActive(false);
  return root;
}
