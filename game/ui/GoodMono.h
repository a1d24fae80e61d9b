#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/GameDataGet.h"
#include "game/shell/ProductItem.h"
#include "game/ui/PerInstance.h"

namespace tx {
class Button;
class Image;
class RectTransform;
class Scene;
class SceneObject;
class Sprite;
class Text;
}  // namespace tx
class GoodMono;

// The shop screen as its goods widgets see it. The shop implements it and sets it on its scene for as
// long as it lives; a scene without a shop (the race) has none, and the widgets skip every shop step.
class GoodsShop {
 public:
  virtual ~GoodsShop() = default;

  // Every goods widget the shop lists.
  std::vector<tx::Ref<GoodMono>> gms;
  // Item pictures by page (coins, diamonds, nitro, gift packs), indexed by the row's picid.
  std::array<std::vector<std::shared_ptr<tx::Sprite>>, 4> pictures;
  // What an item gives, by page (coins, diamonds, nitro).
  std::array<std::shared_ptr<tx::Sprite>, 3> icons;

  virtual bool Shown() const = 0;
  // Takes `price` diamonds and then runs `paid`, or shows the missing-diamonds notice.
  virtual void ShopDiaTranCoin(int price, std::function<void()> paid) = 0;
  // The coin, diamond and nitro counters, counted up to the new balances.
  virtual void UpdateTopTextWithAni(int i) = 0;

  // The shop of the scene `obj` lives in, or none.
  static GoodsShop* of(const tx::SceneObject& obj);
  // Sets (or with nullptr clears) the shop of a scene; the shop clears it before it dies.
  static void set(tx::Scene& scene, GoodsShop* shop);
};

// One buyable item: shows its goods row, asks for payment when tapped and grants the goods once paid.
// The shop builds one per row on its pages; the pause screen has three fixed nitro offers.
class GoodMono : public ProductItem {
  TX_COMPONENT(GoodMono)
 public:
  tx::Ref<tx::Image> Img;         // the item's picture
  tx::Ref<tx::Image> imgGetType;  // what the item gives: coin, diamond or nitro
  tx::Ref<tx::Text> txtcost;      // old price
  tx::Ref<tx::Text> money;        // price
  tx::Ref<tx::Text> txtdiscount;  // discount; its parent is the badge
  tx::Ref<tx::Text> txtGiftname;  // gift packs only
  tx::Ref<tx::Text> txtInfoGet;   // amount given
  tx::Ref<tx::Image> imgdia;      // diamond icon beside the price
  tx::Ref<tx::Button> btnClick;   // buy
  bool tusi = true;               // report the purchase as a short notice (else in the gift panel)
  // The race info panel's nitro counter, when the widget sits in a race scene: a grant shows the new count.
  tx::Ref<tx::Text> txtRaceNos;

  const std::string& GoodName() const;
  // A fixed widget (the pause screen's nitro offers): registers itself for its product and fills the
  // amount and price texts its layout wired.
  void Init(int goodid);
  // A shop widget: placed under parents[page] and dressed for its page.
  void Init(int goodid, const std::vector<tx::Ref<tx::RectTransform>>& parents);
  // The buy button's action: a real-money product asks the Android side, a diamond item asks the shop.
  void Request();
  // Grants the goods of the row.
  void GetSomething() override;
  // Hides the advertisement-removal item once advertisements are removed.
  void Check();
  // Hides the widget unless its item can be bought again.
  void Haved();
  const std::optional<GoodInfo>& Info() const { return goodinfo; }

 private:
  // Registers in the product map under the item's name (the last widget registered wins).
  void Register();
  void BindRequest();
  // Price, discount badge and old price from the row.
  void ShowPrice();

  std::optional<GoodInfo> goodinfo;
  PerInstance<tx::Ref<tx::Button>> boundButton;  // the button Request is on already
};
