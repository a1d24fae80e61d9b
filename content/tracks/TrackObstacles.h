#pragma once
#include <cstddef>
#include <functional>

#include "content/tracks/TrackLayoutData.h"

namespace tx {
class MeshRenderer;
class SceneObject;
}  // namespace tx

// The breakable roadside obstacles of a layout, by kind:
// - "Tie" (iron drums): one piece, a kinematic trigger with TriggerZhangAi; a racing car knocks it over.
// - "Mutou" (stacked crates): a placeholder trigger with swapToExploder; anything entering swaps it for
//   the template "Obstacles/MutouPieces", whose boards burst apart (exploder).
// - "LuZhang" (striped road barrier): an exploder standing on the road, its panels and legs the pieces.
// Every piece carries the obstacle's tag, so a car that hits one sounds as it does against the obstacle.

// Looks the layout's mesh data the way the layout does (its shared materials).
using ObstacleLook = std::function<tx::MeshRenderer*(tx::SceneObject&, const TrackMeshData&)>;

// Builds obstacle `index` under `items`, named "Obstacle<index>", tagged with its kind.
tx::SceneObject* buildTrackObstacle(tx::SceneObject& items, const ObstacleData& data, size_t index,
                                    const ObstacleLook& look);

// The exploder template of the crates ("Obstacles/MutouPieces"), registered on first use.
tx::SceneObject* mutouPiecesTemplate();
