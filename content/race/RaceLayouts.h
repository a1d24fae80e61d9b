#pragma once
#include <memory>
#include <vector>

#include "content/tracks/TrackLayoutData.h"
#include "content/tracks/TrackScene.h"

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx
class GamePlay;

// The widget trees and camera objects of a race scene, one entry point per panel, each in its own
// layout file. The race scene builder (RaceScene.cpp) calls them in this order while it builds the
// scene: camera rig, start cameras, banner templates, then the panels on the race canvas. Every entry
// point builds its objects, puts the panel's component on them and wires the component's fields; none
// holds race logic.

// One layout of the race scene's track as the layout files see it.
struct RaceLayoutInfo {
  std::shared_ptr<const TrackLayoutData> data;  // centre line, grid, start line, banner holder, length
  TrackLayoutObjects objects;                   // its objects; root "Level<index>", inactive until raced
};

// What a layout file knows of the race scene it builds into.
struct RaceSceneInfo {
  int sceneId = 0;                      // the scene's number (its name; the minimap's picture index)
  std::vector<RaceLayoutInfo> layouts;  // every layout of the track, indexed by the maps' levelindex
  GamePlay* play = nullptr;             // the race root; made before any layout entry point runs

  // The layout this race will drive, as the race root chooses it: the current map's when it names this
  // scene, the first otherwise (and always in the tutorial); none without built layout data.
  const RaceLayoutInfo* racedLayout() const;
};

// The start panel (UIStart) under `canvas`; its component calls GamePlay::StartGame before its first
// frame and runs the opening up to the green light. StartPanelLayout.cpp.
tx::SceneObject* buildStartPanel(tx::SceneObject& canvas, const RaceSceneInfo& info);
// The fly-over camera (CameraLookScene with its paths), the grid camera template (CameraStartAni, left
// inactive; GamePlay::StartGame copies it), wired to info.play->cls and ->csa, and the fireworks under
// each layout's FireStartPos. StartPanelLayout.cpp.
void buildStartCameras(tx::Scene& scene, const RaceSceneInfo& info);
// The banner templates prefabsGo, prefabsFINISH, prefabsLAP2 and prefabsLAP3 of the race root.
// StartPanelLayout.cpp.
void buildBannerTemplates(GamePlay& play);

// The HUD (GameView) with both control groups; wires the groups to the scene's InputSystem, which the
// race scene builds first as the root object "InputSystem". HudLayout.cpp.
tx::SceneObject* buildGameViewPanel(tx::SceneObject& canvas);
// The info overlay (GameInfoView) with the minimap (MiniMap) of the track. HudLayout.cpp.
tx::SceneObject* buildGameInfoPanel(tx::SceneObject& canvas, const RaceSceneInfo& info);

// The pause panel (PauseView, with its nitro and settings pages and PauseAni). PauseLayout.cpp.
tx::SceneObject* buildPausePanel(tx::SceneObject& canvas);
// The results panel (OverView with its row templates and banner animations). ResultsLayout.cpp.
tx::SceneObject* buildResultsPanel(tx::SceneObject& canvas);

// The race camera rig: Zelk_Camera on the root, its pivot and camera (with RadialBlurEffect2, off), and
// the roadside camera (Zelk_FixedCamera, disabled). Returns the rig's root. RaceCameraRig.cpp.
tx::SceneObject* buildRaceCameraRig(tx::Scene& scene);
