#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace tx {

// An on/off switch flipped by a click. Its graphic (the check mark) is shown only while on.
class Toggle : public Selectable, public IPointerClickHandler {
  TX_COMPONENT(Toggle)
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Tells the listeners when the value changes.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void onEnable() override;
  void onPointerClick(PointerEventData& e) override;
  void describe(nlohmann::json& out) const override;

 private:
  void showGraphic();
  bool isOn_ = true;
};

}  // namespace tx
