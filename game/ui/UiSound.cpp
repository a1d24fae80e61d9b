/*
 * Hands a sound name to the SoundManager current at the call, or logs a warning.
 */
#include "game/ui/UiSound.h"

#include "engine/core/Log.h"
#include "game/shell/SoundManager.h"

void PlayUiSound(const std::string& name) {
  if (SoundManager::Instance)
    SoundManager::Instance->PlayAudio(name);
  else
    tx::Log::warning("no sound service for '" + name + "'");
}
