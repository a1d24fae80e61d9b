#pragma once

// Object layers of the game's cars and tracks, named in the engine's layer table on first use:
// "Car" 8, "Road" 9, "Wheel" 10, "Scene" 11. A name someone registered already keeps its layer.
namespace vehicle_layers {
int car();
int road();
int wheel();
int scene();
// Names all four at once.
void registerAll();
}  // namespace vehicle_layers
