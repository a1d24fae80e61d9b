#pragma once

// The object layers the game's cars and tracks live on. They are named once, at boot (and by test
// fixtures that build cars or tracks without booting): "Car" 8, "Road" 9, "Wheel" 10, "Scene" 11.
namespace game_layers {
// Names the four layers; a name already registered keeps its layer.
void registerAll();
// The registered layer of each name; 0 ("Default") with an error logged once when it was never named.
int car();
int road();
int wheel();
int scene();
}  // namespace game_layers
