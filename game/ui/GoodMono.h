#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "game/data/GameDataGet.h"
#include "game/shell/ProductItem.h"

// One buyable item: shows its goods row and grants the goods once paid for.
// The shop screen adds the widget side (pictures, price texts, page placement).
class GoodMono : public ProductItem {
  TX_COMPONENT(GoodMono)
 public:
  bool tusi = true;  // report the purchase as a short notice (else in the gift panel)

  const std::string& GoodName() const;
  // A fixed widget (the pause screen's nitro offers): registers itself for its product.
  void Init(int goodid);
  // Grants the goods of the row.
  void GetSomething() override;
  const std::optional<GoodInfo>& Info() const { return goodinfo; }

 private:
  std::optional<GoodInfo> goodinfo;
};
