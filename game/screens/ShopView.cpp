#include "game/screens/ShopView.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UiSound.h"

namespace {

constexpr float kCountTime = 1.0f;  // the top counters count up over this long

void setActive(const tx::Ref<tx::SceneObject>& obj, bool on) {
  if (obj) obj->setActive(on);
}

bool shown(const tx::Ref<tx::SceneObject>& obj) { return obj && obj->activeInHierarchy(); }

void write(const tx::Ref<tx::Text>& txt, int value) {
  if (txt) txt->setText(std::to_string(value));
}

// The counter's text as a whole number; 0 when it is none.
int displayed(const tx::Ref<tx::Text>& txt) {
  if (!txt) return 0;
  const std::string s = txt->plainText();
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

void countUp(const tx::Ref<tx::Text>& txt, int value) {
  if (!txt) return;
  if (UIAnimation::Instance)
    UIAnimation::Instance->TransFontNum(txt, static_cast<float>(displayed(txt)), static_cast<float>(value),
                                        kCountTime, 0);
  else
    write(txt, value);
}

bool pressIfShown(const tx::Ref<tx::Button>& btn) {
  if (!btn || !btn->object().activeInHierarchy() || !btn->interactable()) return false;
  btn->onClick.invoke();
  return true;
}

}  // namespace

// --- the screen ---------------------------------------------------------------------------------------

void ShopView::onCreate() {
  PanelBase<ShopView>::onCreate();
  if (tx::Scene* scene = object().scene()) GoodsShop::set(*scene, this);

  tx::Ref<ShopView> self(this);
  auto bind = [&](const tx::Ref<tx::Button>& button, void (ShopView::*handler)()) {
    RegisterBtn(button, RegisterNull([self, handler] {
                  if (self) (self.get()->*handler)();
                }));
  };
  auto tab = [&](const tx::Ref<tx::Button>& button, int shopPage) {
    RegisterBtn(button, RegisterNum([self](int i) {
                  if (!self) return;
                  PlayUiSound(MusicName::click);
                  self->ShowPage(i);
                }),
                shopPage);
  };
  bind(btnBack, &ShopView::HidePanel);
  tab(btnShowDiamond, kDiamondsPage);
  tab(btnShowGift, kGiftsPage);
  tab(btnShowCoins, kCoinsPage);
  tab(btnShowNos, kNitroPage);
  bind(btnGetFree, &ShopView::OnBtnGetFreeCoinsClick);
  bind(btnFreeCoins, &ShopView::OnBtnGetFreeCoinsClick);
  bind(btnFreeDiamond, &ShopView::OnBtnFreeDiamondClick);
  bind(btnFreeNos, &ShopView::OnBtnFreeNosClick);
  bind(btnRank, &ShopView::OnBtnRankClick);
  bind(btnShowCarGift, &ShopView::ShowCarGift);
  if (btnCancel)
    btnCancel->onClick.addListener([self] {
      if (!self) return;
      setActive(self->imgCarGift, false);
      PlayUiSound(MusicName::confirm);
    });
}

void ShopView::onStart() { startRoutine(BuildCards(), "BuildCards"); }

void ShopView::onDestroy() {
  tx::Scene* scene = object().scene();
  if (scene && GoodsShop::of(object()) == this) GoodsShop::set(*scene, nullptr);
}

bool ShopView::Shown() const { return shown(UIGameObject); }

tx::Routine ShopView::BuildCards() {
  co_await tx::nextFrame();
  const int count = GameDataGet::Instance ? GameDataGet::Instance->GoodNum() : 0;
  if (!item) tx::Log::error("ShopView: no card template (item) to build the cards from");
  for (int id = 0; item && id < count; ++id) BuildCard(id);
  // Every card under a page counts, hidden ones too.
  for (const auto& rect : GoodParent)
    if (rect)
      rect->setSizeDelta(
          {kCardWidth * static_cast<float>(rect->transform().childCount()) + kCardWidth, kPageHeight});
  if (carGiftCard)
    ShowCarGiftFace(*carGiftCard);
  else if (btnShowCarGift)
    btnShowCarGift->object().setActive(false);
  cardsBuilt = true;
}

void ShopView::BuildCard(int goodid) {
  // The copy waits beside the template, out of sight, until it has found its page.
  tx::Transform* holder = item->transform().parent();
  tx::SceneObject* copy = tx::engine().instantiate(item->object(), holder);
  copy->name = "item" + std::to_string(goodid);
  GoodMono* card = copy->getComponent<GoodMono>();
  card->Init(goodid, GoodParent);
  if (copy->transform().parent() == holder) {
    // No row, or a page the shop does not have (the card logged which): no stray card.
    tx::engine().destroy(copy);
    return;
  }
  // Advertisements may be gone by another purchase (a gift pack): their own item is then off sale.
  card->Check();
  if (card->GoodName() != kCarGift) return;
  carGiftCard = card;
  if (!btnBuy) return;
  tx::Ref<ShopView> self(this);
  tx::Ref<GoodMono> gift(card);
  btnBuy->onClick.addListener([self, gift] {
    if (gift) gift->Request();
    if (self) setActive(self->imgCarGift, false);
  });
}

void ShopView::ShowCarGiftFace(const GoodMono& card) {
  const GoodInfo& g = *card.Info();
  if (carGift.coins) carGift.coins->setText(std::to_string(g.coinsnum));
  if (carGift.nos) carGift.nos->setText(std::to_string(g.nosnum));
  if (carGift.cars) {
    const bool all = !g.carids.empty() && g.carids[0] == -1;
    const size_t cars = all && CarManager::Instance ? CarManager::Instance->cars.size() : g.carids.size();
    carGift.cars->setText(std::to_string(cars));
  }
  if (carGift.price) carGift.price->setText(g.money);
  if (carGift.cost) {
    carGift.cost->object().setActive(!g.cost.empty());
    carGift.cost->setText(g.cost);
  }
  if (carGift.discount) {
    tx::Transform* badge = carGift.discount->transform().parent();
    (badge ? badge->object() : carGift.discount->object()).setActive(!g.discount.empty());
    carGift.discount->setText(g.discount);
  }
}

GoodMono* ShopView::Card(const std::string& itemName) const {
  for (const auto& card : gms)
    if (card && card->GoodName() == itemName) return card.get();
  return nullptr;
}

tx::Ref<tx::SceneObject> ShopView::PageImage(int i) const {
  switch (i) {
    case kDiamondsPage:
      return imgShopDiamond;
    case kGiftsPage:
      return imgShopGift;
    case kCoinsPage:
      return imgShopCoins;
    case kNitroPage:
      return imgShopNos;
    default:
      return nullptr;
  }
}

tx::Ref<tx::Button> ShopView::Tab(int i) const {
  switch (i) {
    case kDiamondsPage:
      return btnShowDiamond;
    case kGiftsPage:
      return btnShowGift;
    case kCoinsPage:
      return btnShowCoins;
    case kNitroPage:
      return btnShowNos;
    default:
      return nullptr;
  }
}

void ShopView::ShowPage(int i) {
  if (i < kDiamondsPage || i > kNitroPage) return;
  page = i;
  for (int p = kDiamondsPage; p <= kNitroPage; ++p) {
    setActive(PageImage(p), p == i);
    if (tx::Ref<tx::Button> tab = Tab(p))
      if (auto* img = tab->object().getComponent<tx::Image>()) img->setSprite(p == i ? selected : noselect);
  }
}

void ShopView::ShowShopPanel(int i) {
  setActive(UIGameObject, true);
  shownFrame = tx::engine().clock().frameCount;
  setActive(imgCarGift, false);
  UpdateTopTexts();
  setActive(CarPos, false);
  if (MapView::Instance) MapView::Instance->HidePanel();
  if (CarsView::Instance) CarsView::Instance->HidePanel();
  // Any other number opens the shop on the page it showed last.
  ShowPage(i);
  SendMsgAndroidUtil::Instance()->ClickOpenUIBtn("ShowShopPanel", true);
}

void ShopView::ShowShopNosPanel() {
  setActive(UIGameObject, true);
  shownFrame = tx::engine().clock().frameCount;
  UpdateTopTexts();
  setActive(imgShopNos, true);
  setActive(CarPos, false);
  if (MapView::Instance) MapView::Instance->HidePanel();
  if (CarsView::Instance) CarsView::Instance->HidePanel();
}

void ShopView::HidePanel() {
  PlayUiSound(MusicName::click);
  setActive(UIGameObject, false);
  setActive(CarPos, true);
  // Also when the shop was opened from the level map.
  if (CarsView::Instance)
    CarsView::Instance->ShowPanel();
  else
    tx::Log::warning("ShopView: there is no garage to go back to");
}

void ShopView::ShowCarGift() {
  PlayUiSound(MusicName::click);
  if (!carGiftCard || !carGiftCard->object().activeSelf()) {
    // Bought already: the gift is not for sale any more.
    if (btnShowCarGift) btnShowCarGift->object().setActive(false);
    return;
  }
  setActive(imgCarGift, true);
}

void ShopView::UpdateTopTexts() {
  const PlayerManager* pm = PlayerManager::Instance;
  if (!pm) return;
  write(txtPlayerCoins, pm->Coins());
  write(txtPlayerTickets, pm->Tickets());
  write(txtPlayerNos, pm->Nos());
}

void ShopView::UpdateTopTextWithAni(int waitTime) {
  startRoutine(CountUpTopTexts(static_cast<float>(waitTime)), "CountUpTopTexts");
}

tx::Routine ShopView::CountUpTopTexts(float waitTime) {
  if (waitTime > 0) co_await tx::seconds(waitTime);
  const PlayerManager* pm = PlayerManager::Instance;
  if (!pm) co_return;
  // From what each counter shows now: a purchase writes the diamonds and nitro at once, and those
  // must not count up again from their old values. A counter whose value fell stays as it is shown.
  countUp(txtPlayerCoins, pm->Coins());
  countUp(txtPlayerTickets, pm->Tickets());
  countUp(txtPlayerNos, pm->Nos());
}

void ShopView::ShopDiaTranCoin(int dia, std::function<void()> action) {
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm || !pm->GetTickets(dia)) {
    const std::string text = TextLuangerManager::TextOrEmpty(TextTag::NOT_Enough_Diamond);
    tx::Log::info("notice: " + text);
    if (MessageWindow::Instance) MessageWindow::Instance->ShowMessageTusi(text);
    PlayUiSound(MusicName::wrong);
    return;
  }
  if (action) action();
  write(txtPlayerNos, pm->Nos());
  write(txtPlayerTickets, pm->Tickets());
}

void ShopView::OnBtnGetFreeCoinsClick() {
  GameMgr::gt = AdGetType::FreeCoins;
  GameManager::GetFreeCoint();
}

void ShopView::OnBtnFreeDiamondClick() {
  GameMgr::gt = AdGetType::FreeDiamond;
  GameManager::GetFreeCoint();
}

void ShopView::OnBtnFreeNosClick() {
  GameMgr::gt = AdGetType::FreeNos;
  GameManager::GetFreeCoint();
}

void ShopView::OnBtnRankClick() {
  GameManager::ShowLeaderboardsRequested(MapManager::Instance ? MapManager::Instance->PassMaxLevel() : 0, 1);
}

void ShopView::onFrame() {
  if (Shown()) HandleKeys();
}

void ShopView::HandleKeys() {
  const tx::Input& in = tx::Input::get();
  if (!in.keyDown(tx::keys::Back) && !in.keyDown(tx::keys::Pause)) return;
  // The key that opened the shop was meant for the screen that opened it.
  if (tx::engine().clock().frameCount == shownFrame) return;
  if (MessageWindow::Instance && shown(MessageWindow::Instance->tanchang)) return;
  if (shown(imgCarGift))
    pressIfShown(btnCancel);
  else
    pressIfShown(btnBack);
}

// --- a page's row of cards ----------------------------------------------------------------------------

void ShopCardRow::Place() {
  auto* viewport = getComponent<tx::RectTransform>();
  if (!content || !viewport) return;
  int k = 0;
  tx::Transform& row = content->transform();
  for (int i = 0; i < row.childCount(); ++i) {
    tx::Transform* card = row.child(i);
    if (!card->object().activeSelf()) continue;
    card->setLocalPosition({kRowMargin + ShopView::kCardWidth * (static_cast<float>(++k) - 0.5f), 0, 0});
  }
  // The shown cards set the row's extent: the rect also counts the hidden ones.
  const float viewWidth = viewport->rect().width;
  const float rowWidth = RowWidth(k);
  const float least = std::min(0.0f, viewWidth - rowWidth);
  offset = std::clamp(offset, least, 0.0f);
  const float x = rowWidth <= viewWidth ? (viewWidth - rowWidth) / 2 : offset;
  content->setAnchoredPosition({x, content->anchoredPosition().y});
}

void ShopCardRow::Scroll(float dx) {
  offset += dx;
  Place();
}

void ShopCardRow::onDrag(tx::PointerEventData& e) {
  auto* viewport = getComponent<tx::RectTransform>();
  tx::Vec2 now, before;
  if (!viewport || !viewport->screenToLocal(e.position, now) ||
      !viewport->screenToLocal(e.position - e.delta, before))
    return;
  Scroll(now.x - before.x);
}

void ShopCardRow::onLateFrame() {
  const float wheel = tx::Input::get().scrollDelta;
  if (wheel != 0) offset += wheel * wheelStep;
  Place();
}
