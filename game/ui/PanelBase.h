#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/ConfigSheets.h"

namespace tx {
class Button;
}

// Callback types that bind a button's click to a handler; each holds one target.
using RegisterNull = std::function<void()>;
using RegisterBool = std::function<void(bool b)>;
using RegisterNum = std::function<void(int num)>;
using RegisterButton = std::function<void(tx::Button* btn)>;
using RegisterButtonInt = std::function<void(tx::Button* btn, int i)>;
using RegisterButtonLanguage = std::function<void(LanguageType lt)>;
using RegisterGameObj = std::function<void(tx::SceneObject* go)>;
using RegisterName = std::function<void(const std::string& btnName)>;
using RegisterTwoBool = std::function<void(bool b, bool b2)>;
// Pointer callbacks of EventTriggerListener; receives the listener's own object.
using VoidDelegate = std::function<void(tx::SceneObject* go)>;

// The part of every panel that does not depend on the panel's class: its widget root and the
// button bindings. Panels derive from PanelBase<T>, not from this.
class PanelCore : public tx::Component {
 public:
  // Root of the panel's widget tree. Showing and hiding switch this object, never the one that
  // carries the panel, so the panel and its routines stay alive while hidden.
  tx::Ref<tx::SceneObject> UIGameObject;

  virtual void Show();
  virtual void Hide();

  // Each appends one click listener to the button; listeners accumulate and are never removed.
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterGameObj registerFn, tx::SceneObject* go);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterNull registerFn);
  // The handler gets the button object's name as it is at the moment of the click.
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterName registerFn);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterNum registerFn, int num);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterBool registerFn, bool b);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButton registerFn);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButtonInt registerFn, int i);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterTwoBool reg, bool b1, bool b2);
  static void RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButtonLanguage reg, LanguageType lt);

 private:
  static bool checkBinding(const tx::Ref<tx::Button>& btn, bool hasHandler);
};

// Base of every full-screen panel, parameterised by the panel's own class. Derived panels override
// onCreate (the creation hook), call PanelBase<T>::onCreate() first and then bind their buttons.
template <class T>
class PanelBase : public PanelCore {
 public:
  // The live panel of class T; tests false once its scene is gone.
  static inline tx::Ref<T> Instance;

  void onCreate() override {
    T* self = getComponent<T>();
    Instance = self ? self : dynamic_cast<T*>(this);
  }
};
