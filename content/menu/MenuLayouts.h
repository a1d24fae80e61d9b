#pragma once

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

// The widget trees of the menu scene ("Garage"), one entry point per screen, each in its own layout
// file. The menu scene builder (content/scenes/Scenes.cpp, buildGarageScene) builds the showroom stage
// first, then a canvas "MenuCanvas", then calls these in this order. Every entry point builds its
// objects, puts the screen's component on them and wires the component's fields; none holds screen
// logic. A screen finds the others through their static Instance at run time.

// The garage's showroom stage: floor, turntable, "CarPos", the orbit camera (CameraRotate), the attract
// mode's camera (CameraMove) with its scripted shots and the reflection map. GarageLayout.cpp.
void buildShowroomStage(tx::Scene& scene);
// The title screen (MenuView). TitleLayout.cpp.
tx::SceneObject* buildTitlePanel(tx::SceneObject& canvas);
// The garage (CarsView) with its upgrade and paint panels, the full-screen drag surface (DragCamera),
// the lottery strip (Bonus) and the rating prompt template (RatePanel). GarageLayout.cpp.
tx::SceneObject* buildGaragePanel(tx::SceneObject& canvas, tx::Scene& scene);
// The level map (MapView) with its pages, cards, touch area and map camera. MapLayout.cpp.
tx::SceneObject* buildMapPanel(tx::SceneObject& canvas, tx::Scene& scene);
// The shop (ShopView) with its pages and the goods card template. ShopLayout.cpp.
tx::SceneObject* buildShopPanel(tx::SceneObject& canvas);
// The daily sign-in (Sign). SignLayout.cpp.
tx::SceneObject* buildSignPanel(tx::SceneObject& canvas);
// The settings (SetView). SettingsLayout.cpp.
tx::SceneObject* buildSettingsPanel(tx::SceneObject& canvas);
// The quit / more-games panel (ShareView) and the cross-promotion panel (PopularizeView). TitleLayout.cpp.
void buildSidePanels(tx::SceneObject& canvas);
