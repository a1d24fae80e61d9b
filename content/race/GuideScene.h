#pragma once

struct ContentOptions;
namespace tx {
class Scene;
class SceneObject;
}  // namespace tx
class GuideView;

// The tutorial race scene "Guide": the race scene of track 1 with only its tutorial layout ("Harbor
// Tutorial", the scene's first and only layout, so the race root's guideScene picks it), the brake and
// drift markers of that layout and a third marker for the nitro lesson after them, the race camera
// rig, the start sequence, the HUD with its tutorial handlers (GuideHud), the info overlay, the pause
// panel (its button stays unbound) and the tutorial panel (GuideView) over them.
inline constexpr const char* kGuideSceneName = "Guide";
// The track and layout the tutorial drives, and where its nitro marker lies (metres after the line).
inline constexpr int kGuideTrack = 1;
inline constexpr int kGuideLayout = 2;
inline constexpr float kGuideNitroAt = 1000.0f;

void registerGuideScene(const ContentOptions& options);
void buildGuideScene(tx::Scene& scene, const ContentOptions& options);
// The tutorial panel under `canvas`, drawn over the HUD: the scheme choice page, the instruction box
// and the two hands.
GuideView* buildGuidePanel(tx::SceneObject& canvas);
