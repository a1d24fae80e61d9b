/*
 * Runs one goods widget of the shop, from its data row to the granted purchase. An Init loads the
 * row, fills in the texts and pictures, registers the widget under its itemName and connects the
 * buy button. A tap then goes to Request, which sends the payment to the Android side or to the
 * scene's shop, depending on good_type. GetSomething pays out the row's contents, records the
 * purchase and refreshes the other widgets through the shop's gms list. Register and ShowPrice
 * read goodinfo unchecked, so the row must be loaded before them.
 */
#include "game/ui/GoodMono.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/GameContext.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UiSound.h"

namespace {

// These page numbers also index the parents given to Init and the shop's pictures and icons.
constexpr int kCoinsPage = 0, kDiamondsPage = 1, kNitroPage = 2, kGiftsPage = 3;
const tx::Color kCoinsText{1.0f, 0.92156863f, 0.015686275f, 1.0f};  // yellow
const tx::Color kDiamondsText{0.8f, 0.9019608f, 1.0f, 1.0f};
constexpr const char* kRemoveAds = "remove.ads";

// Keeps one shop pointer per scene, so widgets find their shop without a global.
struct GoodsShopSlot : tx::SceneExtension {
  explicit GoodsShopSlot(tx::Scene&) {}
  GoodsShop* shop = nullptr;
};

void show(const tx::Component* c, bool on) {
  if (c) c->object().setActive(on);
}

// The amount an item of a page gives; pages without one (gift packs) give none.
std::optional<int> amountOf(const GoodInfo& g) {
  switch (g.page) {
    case kCoinsPage:
      return g.coinsnum;
    case kDiamondsPage:
      return g.diamondnum;
    case kNitroPage:
      return g.nosnum;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Returns null for an object outside a scene and for a scene where no shop was set, so callers
// must test the result.
GoodsShop* GoodsShop::of(const tx::SceneObject& obj) {
  tx::Scene* scene = obj.scene();
  if (!scene) return nullptr;
  auto* slot = scene->findExtension<GoodsShopSlot>();
  return slot ? slot->shop : nullptr;
}

void GoodsShop::set(tx::Scene& scene, GoodsShop* shop) { scene.extension<GoodsShopSlot>().shop = shop; }

const std::string& GoodMono::GoodName() const {
  static const std::string none;
  return goodinfo ? goodinfo->itemName : none;
}

void GoodMono::Register() {
  // The itemName is the key, so a later widget with the same name takes the place of the earlier
  // one.
  if (GameContext::gameContext)
    GameContext::gameContext->ProDictionary[goodinfo->itemName] = this;
  else
    tx::Log::error("GoodMono: no application root to register " + goodinfo->itemName + " with");
}

void GoodMono::BindRequest() {
  if (!btnClick) {
    tx::Log::warning("GoodMono on '" + object().name + "' has no buy button");
    return;
  }
  // Remembering the bound button keeps a second Init from adding a second listener, which would
  // make one tap buy twice.
  if (boundButton.value.get() == btnClick.get()) return;
  boundButton.value = btnClick;
  tx::Ref<GoodMono> self(this);
  btnClick->onClick.addListener([self] {
    if (self) self->Request();
  });
}

void GoodMono::ShowPrice() {
  const GoodInfo& g = *goodinfo;
  if (money) {
    money->setText(g.money);
    // A real-money price carries its own currency sign: it takes the diamond icon's place.
    if (g.money.starts_with("$")) {
      if (imgdia) {
        show(imgdia.get(), false);
        // The local positions only line up if the price and the icon share a parent.
        money->transform().setLocalPosition(imgdia->transform().localPosition());
      }
    } else {
      show(imgdia.get(), true);
    }
  }
  if (txtdiscount) {
    // The text's parent is switched too, so the badge behind it disappears with an empty discount.
    tx::Transform* badge = txtdiscount->transform().parent();
    tx::SceneObject& badgeObj = badge ? badge->object() : txtdiscount->object();
    badgeObj.setActive(!g.discount.empty());
    if (!g.discount.empty()) txtdiscount->setText(g.discount);
  }
  if (txtcost) {
    show(txtcost.get(), !g.cost.empty());
    if (!g.cost.empty()) txtcost->setText(g.cost);
  }
}

// For a widget already placed in its scene: it keeps its parent and pictures, and Check hides it
// if it sells an ad removal the player already has.
void GoodMono::Init(int goodid) {
  goodinfo = GameDataGet::Instance ? GameDataGet::Instance->GetGoodInfo(goodid) : std::nullopt;
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "': no goods row " + std::to_string(goodid));
    return;
  }
  Register();
  BindRequest();
  // Gift packs have no single amount, so their text stays as it was.
  if (auto amount = amountOf(*goodinfo); amount && txtInfoGet) txtInfoGet->setText(std::to_string(*amount));
  ShowPrice();
  if (GoodsShop* shop = GoodsShop::of(object())) shop->gms.emplace_back(this);
  Check();
}

// For a widget made for the shop: it is moved under the parent of its page and dressed with that
// page's icon, picture and colour.
void GoodMono::Init(int goodid, const std::vector<tx::Ref<tx::RectTransform>>& parents) {
  goodinfo = GameDataGet::Instance ? GameDataGet::Instance->GetGoodInfo(goodid) : std::nullopt;
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "': no goods row " + std::to_string(goodid));
    return;
  }
  const GoodInfo& g = *goodinfo;
  // The page comes from the data row and is used as an index below, so it is checked first, along
  // with the parent it selects.
  if (g.page < 0 || g.page >= static_cast<int>(parents.size()) || !parents[static_cast<size_t>(g.page)]) {
    tx::Log::error("GoodMono: goods " + std::to_string(g.id) + " is on page " + std::to_string(g.page) +
                   ", which the shop does not have");
    return;
  }
  transform().setParent(&parents[static_cast<size_t>(g.page)]->transform(), false);
  transform().setLocalScale(tx::Vec3::one());
  show(txtGiftname.get(), false);

  GoodsShop* shop = GoodsShop::of(object());
  auto picture = [&](int page) -> std::shared_ptr<tx::Sprite> {
    if (!shop) return nullptr;
    const auto& list = shop->pictures[static_cast<size_t>(page)];
    if (g.picid >= 0 && g.picid < static_cast<int>(list.size())) return list[static_cast<size_t>(g.picid)];
    tx::Log::warning("GoodMono: the shop has no picture " + std::to_string(g.picid) + " on page " +
                     std::to_string(page));
    return nullptr;
  };
  auto dress = [&](int page, tx::Color amountColour) {
    if (txtInfoGet) {
      // The amount is present on the three pages that dress is called for; the gifts page, which
      // has none, takes its own branch.
      txtInfoGet->setText(std::to_string(*amountOf(g)));
      txtInfoGet->setColor(amountColour);
    }
    if (imgGetType && shop) imgGetType->setSprite(shop->icons[static_cast<size_t>(page)]);
    if (Img) Img->setSprite(picture(page));
  };
  switch (g.page) {
    case kCoinsPage:
      dress(kCoinsPage, kCoinsText);
      break;
    case kDiamondsPage:
      dress(kDiamondsPage, kDiamondsText);
      break;
    case kNitroPage:
      dress(kNitroPage, tx::Color::white());
      break;
    case kGiftsPage:
      show(txtInfoGet.get(), false);
      show(imgGetType.get(), false);
      if (txtGiftname) {
        show(txtGiftname.get(), true);
        txtGiftname->setText(g.itemName);
        txtGiftname->setColor(tx::Color::white());
      }
      if (Img) Img->setSprite(picture(kGiftsPage));
      break;
    default:
      return;
  }
  // The size is taken from the sprite, so this follows the switch that sets it.
  if (imgGetType && imgGetType->sprite()) imgGetType->setNativeSize();
  ShowPrice();

  PlayerManager* pm = PlayerManager::Instance;
  // One-time goods the player already owns are hidden before the widget is listed, registered or
  // bound.
  if (!g.rebuy && pm && pm->CheckForHave(g.id)) {
    object().setActive(false);
    return;
  }
  if (shop) shop->gms.emplace_back(this);
  Register();
  BindRequest();
}

void GoodMono::Request() {
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "' has no goods row to buy");
    return;
  }
  const GoodInfo& g = *goodinfo;
  // The callback holds the product name and not the widget, so a confirmation still works after
  // the shop screen is gone.
  if (g.good_type == 2) {
    // The Android side takes the payment; its confirmation grants through the product map.
    std::string product = g.itemName;
    SendMsgAndroidUtil::Instance()->ClickWatchAdBtn("DiamondBuy", [product] {
      if (GameContext::gameContext)
        GameContext::gameContext->GetDiaEvent(product);
      else
        tx::Log::error("purchase of " + product + " confirmed, but there is no application root");
    });
    return;
  }
  if (g.good_type == 1) {
    GoodsShop* shop = GoodsShop::of(object());
    if (!shop) {
      tx::Log::info("GoodMono: " + g.itemName +
                    " is paid with diamonds through the shop, and this scene has none");
      return;
    }
    tx::Ref<GoodMono> self(this);
    // The shop gets the price and decides when to call back; nothing is granted here before that.
    shop->ShopDiaTranCoin(g.price, [self] {
      if (self) self->GetSomething();
    });
    tx::Log::error("购买金币");
    return;
  }
  tx::Log::info("GoodMono: " + g.itemName + " has payment type " + std::to_string(g.good_type) +
                ", which nothing sells");
}

void GoodMono::GetSomething() {
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "' has no goods row");
    return;
  }
  if (!PlayerManager::Instance) {
    tx::Log::error("GoodMono: no player profile to grant to");
    return;
  }
  const GoodInfo& g = *goodinfo;
  PlayerManager& pm = *PlayerManager::Instance;
  pm.AddCoins(g.coinsnum);
  pm.AddTickets(g.diamondnum);
  pm.AddNos(g.nosnum);
  // Set after AddNos, so it shows the new total.
  if (txtRaceNos) txtRaceNos->setText("X" + std::to_string(pm.Nos()));
  // A purchase never turns advertisements back on.
  if (!pm.RemoveAds()) pm.SetRemoveAds(g.removeads);
  if (!g.carids.empty() && CarManager::Instance) {
    // A first id of -1 stands for every car; otherwise a list such as 3, 5 unlocks just those two.
    if (g.carids[0] == -1)
      CarManager::Instance->UnLockedAllCar();
    else
      for (int id : g.carids) CarManager::Instance->UnLockedOneCar(id);
  }
  std::string message = TextLuangerManager::GetStringById(g.des).value_or("");
  if (MessageWindow::Instance) {
    if (tusi)
      MessageWindow::Instance->ShowMessageTusi(message);
    else
      MessageWindow::Instance->ShowGiftOrAward(Img ? Img->sprite() : nullptr, message);
  }
  // Recorded for every purchase, though Init asks CheckForHave only about goods that cannot be
  // bought again.
  pm.SetGoodHave(g.id);

  GoodsShop* shop = GoodsShop::of(object());
  if (shop && shop->Shown()) shop->UpdateTopTextWithAni(1);
  Haved();
  // A pack can switch advertisements off as part of its contents, so every listed widget is
  // checked again and a separate ad-removal item disappears at once. This must come after
  // SetRemoveAds.
  if (shop)
    for (auto& widget : shop->gms)
      if (widget) widget->Check();
  PlayUiSound("reward");
}

void GoodMono::Check() {
  if (goodinfo && goodinfo->itemName == kRemoveAds && PlayerManager::Instance &&
      PlayerManager::Instance->RemoveAds())
    object().setActive(false);
}

void GoodMono::Haved() {
  // Goods with rebuy set stay on show after a purchase.
  if (goodinfo && !goodinfo->rebuy) object().setActive(false);
}
