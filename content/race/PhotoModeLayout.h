#pragma once

namespace tx {
class SceneObject;
}

// The photo mode's panel template (JieTu): its own canvas with the continue button, the joystick that
// flies the free camera, the drag area that turns it, the wheel that rolls it, and the free camera rig.
// Kept in the engine's template store (made once per engine); the race HUD's photo button makes the
// panel from it, so the race scene builder puts it in GameView::JieTu.
tx::SceneObject* photoModeTemplate();
