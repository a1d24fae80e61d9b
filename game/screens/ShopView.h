#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "game/ui/GoodMono.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace tx

// The shop: four tabbed pages of goods cards built from the goods table (diamonds, gifts, coins, nitro),
// free offers for rewarded advertisements and the special car gift pop-up. It opens over the garage or the
// level map and always closes back to the garage. It is the goods widgets' shop (GoodsShop) for its scene:
// their list (`gms`), the card pictures by goods page and picture id (`pictures`, the coins, diamonds, nitro
// and gift pictures) and the currency icons (`icons`: coin, diamond, nitro) live there.
// Escape/Backspace is Back (or closes the car gift pop-up when it is open).
class ShopView : public PanelBase<ShopView>, public GoodsShop {
  TX_COMPONENT(ShopView)
 public:
  // Shop pages as ShowShopPanel numbers them (the callers' numbers).
  static constexpr int kDiamondsPage = 0, kGiftsPage = 1, kCoinsPage = 2, kNitroPage = 3;
  // Each card takes this much of its page's width, and the page this much more; pages are this high.
  static constexpr float kCardWidth = 255, kPageHeight = 369;
  // The goods row of the special car gift the pop-up sells.
  static constexpr const char* kCarGift = "super.gift";

  tx::Ref<tx::Button> btnBack;
  tx::Ref<tx::Button> btnShowGift, btnShowDiamond, btnShowCoins, btnShowNos;
  tx::Ref<tx::SceneObject> imgShopGift, imgShopDiamond, imgShopCoins, imgShopNos;  // the pages
  std::shared_ptr<tx::Sprite> selected, noselect;                                  // tab sprites
  tx::Ref<tx::Button> btnGetFree, btnFreeCoins, btnFreeDiamond, btnFreeNos;
  tx::Ref<tx::Button> btnRank;
  tx::Ref<tx::SceneObject> imgCarGift;
  tx::Ref<tx::Button> btnBuy, btnCancel;
  // Opens the car gift pop-up; shown while the gift is on sale.
  tx::Ref<tx::Button> btnShowCarGift;
  // What the pop-up says of the gift, from its goods row.
  struct CarGiftFace {
    tx::Ref<tx::Text> coins, nos, cars, price, cost, discount;
  } carGift;
  tx::Ref<tx::Text> txtPlayerCoins, txtPlayerTickets, txtPlayerNos;
  // One content rect per goods page (coins, diamonds, nitro, gift packs: the goods table's `page`), the
  // cards' parents.
  std::vector<tx::Ref<tx::RectTransform>> GoodParent;
  tx::Ref<GoodMono> item;  // card template
  tx::Ref<tx::SceneObject> CarPos;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

  void ShowShopPanel(int i);
  void ShowShopNosPanel();
  void HidePanel();
  void UpdateTopTexts();
  void UpdateTopTextWithAni(int waitTime) override;
  void ShopDiaTranCoin(int dia, std::function<void()> action) override;
  void ShowPage(int i);
  void ShowCarGift();
  bool Shown() const override;
  int Page() const { return page; }
  // The cards are built (one frame after the screen starts).
  bool CardsBuilt() const { return cardsBuilt; }
  // The card of a goods row by its item name, or none.
  GoodMono* Card(const std::string& itemName) const;

  void OnBtnGetFreeCoinsClick();
  void OnBtnFreeDiamondClick();
  void OnBtnFreeNosClick();
  void OnBtnRankClick();

 private:
  tx::Routine BuildCards();
  // After `waitTime`, each top counter counts up from what it shows then to the balance.
  tx::Routine CountUpTopTexts(float waitTime);
  void BuildCard(int goodid);
  void ShowCarGiftFace(const GoodMono& card);
  // The page image and tab of a shop page.
  tx::Ref<tx::SceneObject> PageImage(int i) const;
  tx::Ref<tx::Button> Tab(int i) const;
  void HandleKeys();

  int page = kDiamondsPage;
  bool cardsBuilt = false;
  tx::Ref<GoodMono> carGiftCard;
  uint64_t shownFrame = 0;  // keys of the frame that opened the shop belong to the screen that opened it
};

// A page's row of goods cards, scrolled sideways by a drag or the mouse wheel. The cards stand side by side,
// one card width apart, in the order they were made; hidden cards leave no gap. A row wider than the page
// (`content`, the page's GoodParent) starts at the page's left edge and never scrolls past either end; a
// row narrower than the page is centred.
class ShopCardRow : public tx::Component, public tx::IDragHandler {
  TX_COMPONENT(ShopCardRow)
 public:
  tx::Ref<tx::RectTransform> content;
  float wheelStep = 60;  // canvas units per wheel notch

  void onLateFrame() override;
  void onDrag(tx::PointerEventData& e) override;
  // Moves the row by `dx` canvas units, kept in bounds.
  void Scroll(float dx);
  float Offset() const { return offset; }
  // Room before the first card and after the last.
  static constexpr float kRowMargin = 20;
  // How wide a row of `shown` cards stands.
  static constexpr float RowWidth(int shown) {
    return ShopView::kCardWidth * static_cast<float>(shown) + 2 * kRowMargin;
  }

 private:
  void Place();
  float offset = 0;
};
