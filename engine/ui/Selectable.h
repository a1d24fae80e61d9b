#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace tx {

// Tints of a selectable's target graphic per state.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

// Base of the widgets a player operates (buttons, sliders, toggles). It takes pointer down, up,
// enter and exit even when not interactable, so the events stop here instead of passing through
// to whatever lies behind; a non-interactable widget just does nothing with them.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  // The graphic tinted by the state; the object's own graphic when left empty at creation.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;
  bool tintTransition = true;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable, enabled and active.
  bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }
  State state() const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;
  void onSelect(BaseEventData& e) override;
  void onDeselect(BaseEventData& e) override;

  void describe(nlohmann::json& out) const override;

 protected:
  void applyState();

 private:
  bool interactable_ = true;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool hasSelection_ = false;
};

}  // namespace tx
