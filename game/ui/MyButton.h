#pragma once
#include <functional>

#include "engine/core/Component.h"

// Something the player can tap that the screen resolves itself (the level map's markers).
class IClick {
 public:
  virtual ~IClick() = default;
  virtual void OnClick() = 0;
};

// A tappable scene object with one replaceable action.
class MyButton : public tx::Component, public IClick {
  TX_COMPONENT(MyButton)
 public:
  std::function<void()> Click;

  MyButton() = default;
  // A copy (an instantiated template) starts without an action: the closure points into the original.
  MyButton(const MyButton& other) : tx::Component(other), IClick(other) {}

  // Replaces the action; a second registration does not add to the first.
  void RegisterClick(std::function<void()> action) { Click = std::move(action); }
  void OnClick() override {
    if (Click) Click();
  }
};
