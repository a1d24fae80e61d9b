/*
 * Polls the preference store each frame and passes its save-problem notice to the message window.
 */
#include "game/ui/SaveWarning.h"

#include "engine/prefs/PrefStore.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/MessageWindow.h"

void SaveWarning::onFrame() {
  // The window is tested first, so without one the notice is not taken.
  if (!window || !tx::PrefStore::get().takeSaveProblemNotice()) return;
  window->ShowMessageTusi(TextLuangerManager::TextOrEmpty(TextTag::Message_Progress_cannot_be_saved));
}
