#pragma once
#include <string>

// Plays an interface sound through the sound service; logged and skipped when the scene has none.
void PlayUiSound(const std::string& name);
