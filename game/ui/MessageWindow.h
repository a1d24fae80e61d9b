#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/PerInstance.h"

namespace tx {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace tx

// The window shared by every screen of a scene: short notices, yes/no dialogs and the gift face.
// The component sits on the window's root object; showing the window activates that object.
class MessageWindow : public tx::Component {
  TX_COMPONENT(MessageWindow)
 public:
  static inline tx::Ref<MessageWindow> Instance;

  tx::Ref<tx::SceneObject> tanchang;       // dialog face
  tx::Ref<tx::Text> txtMessageTanKuang;    // dialog message
  tx::Ref<tx::Button> btnBuy;              // dialog confirm
  tx::Ref<tx::Button> btnCanel;            // dialog cancel
  tx::Ref<tx::SceneObject> Props;          // gift face
  tx::Ref<tx::Image> gift;                 // gift picture
  tx::Ref<tx::Text> giftnum;               // gift text
  tx::Ref<tx::Button> btnClose;            // gift close (optional)
  tx::Ref<tx::SceneObject> tusi;           // notice face
  tx::Ref<tx::Text> txtMessageTuSi;        // notice message
  float timeA = 0.3f;                      // notice grow time (s)
  float wait = 2.0f;                       // notice hold time (s)
  float timerV = 0.3f;                     // notice shrink time (s)

  // The window is ready as soon as it exists, so every scene that carries one can report through it.
  void onCreate() override { Init(); }

  // Publishes this window, hides it and binds cancel and close to Hide, each as soon as it is set.
  // Safe to call again: a button is bound once.
  void Init();
  // The notice face alone with `mes`; a notice already running starts over with the new text.
  void ShowMessageTusi(const std::string& mes);
  // The dialog face alone; confirm runs exactly `action` and then Hide.
  void ShowMessageTangKuang(const std::string& msg, std::function<void()> action);
  // The gift face with picture `sp` and text `str`.
  void ShowGiftOrAward(std::shared_ptr<tx::Sprite> sp, const std::string& str);
  // Plays "confirm" and hides the dialog and gift faces and the window.
  void Hide();

 private:
  tx::Routine ShowTusi();
  void setFace(const tx::Ref<tx::SceneObject>& face, bool on, const char* field);
  // Makes `button` run Hide, unless it is the one already bound (`bound`).
  void bindHide(const tx::Ref<tx::Button>& button, tx::Ref<tx::Button>& bound);

  PerInstance<tx::Ref<tx::Button>> boundCancel;  // the buttons Init has bound
  PerInstance<tx::Ref<tx::Button>> boundClose;
};
