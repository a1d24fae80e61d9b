#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MessageWindow;

// Tells the player, once per run, that progress cannot be saved: the preference store could not
// open its file for writing, or a write failed (a full disk, an I/O error). It sits beside the
// scene's message window and watches the store every frame, so a failure in the middle of play is
// told when it happens. A scene without a window leaves the notice to the next one.
class SaveWarning : public tx::Component {
  TX_COMPONENT(SaveWarning)
 public:
  tx::Ref<MessageWindow> window;

  void onFrame() override;
};
