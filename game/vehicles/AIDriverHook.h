#pragma once

namespace tx {
class SceneObject;
}

// Gives a car template its driver component, Zelk_AICarController, and whatever the driver needs on the
// car. Every car carries one, the player's too (the race reads its progress from it; the garage disables
// it). The car catalogues call this once for each template root they build, after the vehicle controller
// and the car's children exist (an opponent's root also has its label child "Info" with "Info/Rank" and
// "Info/Name", each carrying a tx::TextLabel3D). Implemented with the driver, in game/vehicles.
void attachAIDriver(tx::SceneObject& car);
