#pragma once

// The object layers the game's cars and tracks live on. They are named once, at boot (and by test
// fixtures that build cars or tracks without booting): "Car" 8, "Road" 9, "Wheel" 10, "Scene" 11,
// "CloseCall" 12, which collides only with "Car" and "Scene" (the cars and the walls), and "Ground" 13,
// the land around the road.
namespace game_layers {
// Names the six layers (a name already registered keeps its layer) and sets what "CloseCall" meets.
void registerAll();
// The registered layer of each name; 0 ("Default") with an error logged once when it was never named.
int car();
int road();
int wheel();
int scene();
int closeCall();
int ground();
}  // namespace game_layers
