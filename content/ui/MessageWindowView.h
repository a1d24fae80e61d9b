#pragma once

namespace tx {
class SceneObject;
}

// The message window's widget tree under `canvas` (a root canvas of the 854 × 480 reference), with
// its MessageWindow wired: a notice strip that lets touches through, and the dialog and gift faces
// over a dimmed screen that holds them. Build it as the canvas's last child (or on a canvas of its
// own with a high sorting order) so it lies over the scene's panels. Returns the window's root,
// which hides itself when the scene starts.
tx::SceneObject* buildMessageWindow(tx::SceneObject& canvas);
