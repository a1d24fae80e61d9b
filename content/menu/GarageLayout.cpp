// The garage's showroom stage and its widget tree (854 x 480 reference), the lottery strip and the rating
// prompt template. Layout only: the behaviour lives in game/screens/CarsView and game/vehicles.
#include <string>
#include <vector>

#include "content/menu/MenuLayouts.h"
#include "content/menu/TopBarCounter.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/data/Car.h"
#include "game/data/ConfigSheets.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/SidePanels.h"
#include "game/vehicles/ShowroomCameras.h"

namespace {

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
const tx::Color kGrey{0.72f, 0.76f, 0.82f, 1.0f};
const tx::Color kClear{1, 1, 1, 0};
constexpr const char* kReflectionMap = "sprites/garage/cheku";
constexpr const char* kRateTemplate = "RatePanel";

// The ten paint colours offered in the paint panel.
const tx::Color kSwatches[Car::ColorCount] = {
    {0.93f, 0.93f, 0.95f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.85f, 0.12f, 0.12f, 1}, {1.0f, 0.55f, 0.08f, 1},
    {0.98f, 0.82f, 0.1f, 1},  {0.3f, 0.8f, 0.22f, 1},   {0.08f, 0.6f, 0.62f, 1},  {0.15f, 0.38f, 0.9f, 1},
    {0.52f, 0.24f, 0.85f, 1}, {0.95f, 0.4f, 0.68f, 1},
};

tx::MaterialRef paint(const char* name, tx::Color c) {
  auto m = std::make_shared<tx::Material>(name);
  m->setColor("_DiffuseColor", c);
  return m;
}

// A highlight ring behind a button, shown while its panel is open.
tx::SceneObject* highlight(tx::SceneObject& button, const std::string& name, tx::Vec2 size) {
  // The ring sticks out 8 units on each side: a 62 x 56 button gets one of 78 x 72. It is moved to
  // first sibling because the button may already have an icon or label, which the ring would
  // otherwise cover. It starts switched off, and the caller keeps the returned object in the view.
  tx::Image* glow = widgets::stretched(button, name, "garage/highlight", size + tx::Vec2{16, 16}, {}, kGold);
  glow->object().transform().setSiblingIndex(0);
  glow->object().setActive(false);
  return &glow->object();
}

// A performance bar: its back and the fill image the garage sets (0..1).
tx::Image* bar(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
               tx::Color fillColour) {
  // The fill is a child of the back and 4 units smaller both ways, so a 200 x 12 bar leaves a
  // 2-unit rim round a 196 x 8 fill. Being filled from the left, it shortens from the right as the
  // amount drops, without the widget being resized.
  tx::Image* back = widgets::stretched(parent, name + "Back", "hud/bar_back", size, pos);
  tx::Image* fillImg =
      widgets::stretched(back->object(), name, "garage/bar_fill", size - tx::Vec2{4, 4}, {}, fillColour);
  fillImg->type = tx::Image::Type::Filled;
  fillImg->fillMethod = tx::Image::FillMethod::Horizontal;
  fillImg->fillOrigin = tx::Image::Left;
  return fillImg;
}

tx::Image* panelBack(tx::SceneObject& obj) {
  auto* img = obj.addComponent<tx::Image>();
  img->setSprite(widgets::sprite("frames/panel"));
  return img;
}

const tx::Color kSpeedBar{0.98f, 0.45f, 0.2f, 1}, kBrakeBar{0.93f, 0.26f, 0.3f, 1},
    kNosBar{0.2f, 0.75f, 0.98f, 1}, kAccBar{0.55f, 0.85f, 0.25f, 1};

// --- top bar ----------------------------------------------------------------------------------------

void buildTopBar(tx::SceneObject& ui, CarsView& view) {
  tx::SceneObject* top = topBar(ui, view);
  view.btnSet =
      widgets::iconButton(*top, "btnSet", "buttons/grey", "icons/settings", {52, 44}, {-36, 0}, {1, 0.5f});
  view.imgSetGL = highlight(view.btnSet->object(), "imgSetGL", {52, 44});
}

// --- car name, class, arrows, lock ------------------------------------------------------------------

void buildCarHeader(tx::SceneObject& ui, CarsView& view) {
  // The dock pins a place on the screen's top edge and the group inside carries the widgets.
  // buildGaragePanel later looks the group up as CarNameDock/CarnameAndrate, so renaming either
  // one leaves the view without it.
  tx::SceneObject* holder =
      widgets::dock(ui, "CarNameDock", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {440, 64}, {0, -96});
  tx::SceneObject* nameAndRate = widgets::group(*holder, "CarnameAndrate", {440, 64});
  view.imgLevel = widgets::picture(*nameAndRate, "imgLevel", "badges/C", {56, 56}, {-180, 0});
  view.txtCarName = widgets::label(*nameAndRate, "txtCarName", "", 30, {330, 50}, {30, 0});
  view.txtCarName->fontStyle = tx::FontStyle::Bold;
  // The position in this list is the grade: 0 gives the C badge, 3 the S and 5 the SSS. Reordering
  // would change which badge an index shows.
  for (const char* grade : {"C", "B", "A", "S", "SS", "SSS"})
    view.carLevel.push_back(widgets::sprite(std::string("badges/") + grade));

  view.btnPreCar = widgets::faceButton(ui, "btnPreCar", "icons/arrow_left", {56, 56}, {-262, -96}, {0.5f, 1});
  view.btnNextCar =
      widgets::faceButton(ui, "btnNextCar", "icons/arrow_right", {56, 56}, {262, -96}, {0.5f, 1});

  view.btnShowSign = widgets::iconButton(ui, "btnShowSign", "buttons/orange", "garage/calendar", {64, 64},
                                         {44, -104}, {0, 1});
  widgets::tagged(view.btnShowSign->object(), "Label", TextTag::_7Days_gifts, "7 Days gifts", 12, {96, 18},
                  {0, -42});

  tx::SceneObject* lockDock =
      widgets::dock(ui, "LockDock", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {300, 110}, {0, 150});
  tx::SceneObject* lock = widgets::group(*lockDock, "objLock", {300, 110});
  view.objLock = lock;
  widgets::picture(*lock, "Lock", "icons/lock", {44, 44}, {0, 32});
  view.btnBuyCar = widgets::faceButton(*lock, "btnBuyCar", "buttons/orange", {230, 54}, {0, -18});
  tx::SceneObject& buy = view.btnBuyCar->object();
  widgets::tagged(buy, "Label", TextTag::Unlock, "Unlock", 20, {100, 40}, {-56, 0});
  view.ConisOrDia.push_back(widgets::picture(buy, "imgPrice", "icons/coin", {30, 30}, {18, 0}));
  view.txtCarCoin =
      widgets::label(buy, "txtCarCoin", "", 20, {80, 40}, {72, 0}, kWhite, tx::TextAnchor::MiddleLeft);
}

// --- info panel -------------------------------------------------------------------------------------

struct Stat {
  const char* name;
  TextTag tag;
  const char* english;
  tx::Color colour;
};
// Both panels index this table by row, so its order must match the pointer arrays in
// buildInfoPanel and the rows in buildUpgradePanel. Row 2, Nos, is paired there with fields named
// after fuel, such as imgFuel, txtMaxFuel and txtCurrentFuel.
const Stat kStats[4] = {{"Speed", TextTag::Speed, "Speed", kSpeedBar},
                        {"Brake", TextTag::Brake, "Brake", kBrakeBar},
                        {"Nos", TextTag::Nos, "Nos", kNosBar},
                        {"Acc", TextTag::Acc, "Acc", kAccBar}};

void buildInfoPanel(tx::SceneObject& ui, CarsView& view) {
  tx::SceneObject* holder =
      widgets::dock(ui, "InfoDock", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {228, 196}, {126, -44});
  tx::SceneObject* info = widgets::group(*holder, "imgCarInfo", {228, 196});
  panelBack(*info);
  view.imgCarInfo = info;
  // Hangs on the dock, not on the panel, so it stays put as a reference point if the panel moves.
  // It lies 26 above the centre where the panel is built.
  view.imgCarInfoToPos = widgets::group(*holder, "imgCarInfoToPos", {1, 1}, {0, 26});
  // Addresses of the view's own fields, so the loop can fill them in place. The arrays run in
  // step, entry i of each belonging to row i of kStats.
  tx::Ref<tx::Image>* bars[4] = {&view.imgSpeed, &view.imgBrake, &view.imgFuel, &view.imgAcc};
  tx::Ref<tx::Text>* values[4] = {&view.txtMaxSpeed, &view.txtBrake, &view.txtMaxFuel, &view.txtAcc};
  const char* valueNames[4] = {"txtMaxSpeed", "txtBrake", "txtMaxFuel", "txtAcc"};
  const char* barNames[4] = {"imgSpeed", "imgBrake", "imgFuel", "imgAcc"};
  for (int i = 0; i < 4; ++i) {
    const float y = 66.0f - 44.0f * static_cast<float>(i);
    tx::SceneObject* row = widgets::group(*info, kStats[i].name, {208, 40}, {0, y});
    widgets::tagged(*row, "Label", kStats[i].tag, kStats[i].english, 15, {100, 18}, {-54, 10}, kGrey,
                    tx::TextAnchor::MiddleLeft);
    *values[i] =
        widgets::label(*row, valueNames[i], "", 15, {90, 18}, {56, 10}, kWhite, tx::TextAnchor::MiddleRight);
    *bars[i] = bar(*row, barNames[i], {200, 12}, {0, -9}, kStats[i].colour);
  }
}

// --- upgrade panel ----------------------------------------------------------------------------------

void buildUpgradePanel(tx::SceneObject& ui, CarsView& view) {
  // The lower edge lies at 192 - 110 = 82, just clear of the 78-high bottom bar, and the right
  // edge stays 11 from the screen's side.
  tx::SceneObject* holder =
      widgets::dock(ui, "UpgradeDock", {1, 0}, {1, 0}, {0.5f, 0.5f}, {390, 220}, {-206, 192});
  tx::SceneObject* up = widgets::group(*holder, "imgUp", {390, 220});
  panelBack(*up);
  view.imgUp = up;
  widgets::tagged(*up, "Title", TextTag::Upgrade, "Upgrade", 18, {200, 22}, {0, 94}, kGold);
  // One upgrade line: where in the view its widgets go and what the objects are called. The names
  // follow the order of the pointers: bar, current value, next value, price, icon, button. The
  // loop reads them by fixed index, so both orders have to change together.
  struct Row {
    tx::Ref<tx::Image>* bar;
    tx::Ref<tx::Text>*current, *next, *price;
    tx::Ref<tx::Image>* icon;
    tx::Ref<tx::Button>* button;
    const char* names[6];
  };
  const Row rows[4] = {
      {&view.imgUpSpeed,
       &view.txtCurrentSpeed,
       &view.txtNextSpeed,
       &view.txtSpeedUpCoins,
       &view.imgSpeedUpPrice,
       &view.btnUpSpeed,
       {"imgUpSpeed", "txtCurrentSpeed", "txtNextSpeed", "txtSpeedUpCoins", "imgSpeedUpPrice", "btnUpSpeed"}},
      {&view.imgUpBrake,
       &view.txtCurrentBrake,
       &view.txtNextBrake,
       &view.txtBrakeUpCoins,
       &view.imgBrakeUpPrice,
       &view.btnUpBrake,
       {"imgUpBrake", "txtCurrentBrake", "txtNextBrake", "txtBrakeUpCoins", "imgBrakeUpPrice", "btnUpBrake"}},
      {&view.imgUpNos,
       &view.txtCurrentFuel,
       &view.txtNextFuel,
       &view.txtFuelUpCoins,
       &view.imgFuelUpPrice,
       &view.btnUpFuel,
       {"imgUpNos", "txtCurrentFuel", "txtNextFuel", "txtFuelUpCoins", "imgFuelUpPrice", "btnUpFuel"}},
      {&view.imgUpAcc,
       &view.txtCurrentAcc,
       &view.txtNextAcc,
       &view.txtAccUpCoins,
       &view.imgAccUpPrice,
       &view.btnUpAcc,
       {"imgUpAcc", "txtCurrentAcc", "txtNextAcc", "txtAccUpCoins", "imgAccUpPrice", "btnUpAcc"}},
  };
  for (int i = 0; i < 4; ++i) {
    const Row& r = rows[i];
    // Row centres are 56, 12, -32 and -76, ten lower than in the info panel to leave room for the
    // title: the first row ends at 76 and the title begins at 83.
    const float y = 56.0f - 44.0f * static_cast<float>(i);
    tx::SceneObject* row = widgets::group(*up, kStats[i].name, {370, 40}, {0, y});
    widgets::tagged(*row, "Label", kStats[i].tag, kStats[i].english, 14, {70, 18}, {-146, 9}, kGrey,
                    tx::TextAnchor::MiddleLeft);
    *r.bar = bar(*row, r.names[0], {120, 10}, {-118, -10}, kStats[i].colour);
    *r.current =
        widgets::label(*row, r.names[1], "", 14, {62, 18}, {-26, 9}, kWhite, tx::TextAnchor::MiddleRight);
    widgets::picture(*row, "Arrow", "icons/arrow_right", {14, 14}, {12, 9}, kGold);
    *r.next = widgets::label(*row, r.names[2], "", 14, {62, 18}, {50, 9}, kGold, tx::TextAnchor::MiddleLeft);
    *r.button = widgets::faceButton(*row, r.names[5], "buttons/green", {104, 36}, {128, 0});
    tx::SceneObject& b = (*r.button)->object();
    // The currency icon takes its sprite's size; the holder scales it to the row.
    tx::SceneObject* iconHolder = widgets::group(b, "Price", {64, 64}, {-32, 0});
    iconHolder->transform().setLocalScale({0.42f, 0.42f, 1});
    *r.icon = widgets::picture(*iconHolder, r.names[4], "icons/coin", {64, 64}, {});
    *r.price = widgets::label(b, r.names[3], "", 15, {62, 30}, {20, 0}, kWhite, tx::TextAnchor::MiddleLeft);
  }
  up->setActive(false);
}

// --- paint panel --------------------------------------------------------------------------------------

void buildPaintPanel(tx::SceneObject& ui, CarsView& view) {
  // Shares its left edge with the info panel: 150 - 138 and 126 - 114 both give 12. The two
  // overlap, and being built later this one is drawn on top.
  tx::SceneObject* holder =
      widgets::dock(ui, "PaintDock", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {276, 226}, {150, -36});
  tx::SceneObject* panel = widgets::group(*holder, "imgColor", {276, 226});
  panelBack(*panel);
  view.imgColor = panel;
  widgets::tagged(*panel, "Title", TextTag::Paint, "Paint", 18, {200, 22}, {0, 92}, kGold);
  for (int i = 0; i < Car::ColorCount; ++i) {
    // Five to a row: colour 7 has column 2 and row 1, so it lands at x = 0, y = -12. The step of
    // 52 leaves 8 between swatches 44 wide.
    const float x = -104.0f + 52.0f * static_cast<float>(i % 5),
                y = 46.0f - 58.0f * static_cast<float>(i / 5);
    tx::Button* swatch =
        widgets::faceButton(*panel, "btnColor" + std::to_string(i), "garage/swatch", {44, 44}, {x, y});
    swatch->object().getComponent<tx::Image>()->setColor(kSwatches[i]);
    swatch->tintTransition = false;  // the swatch's colour is the paint it offers
    // btnColors and imgColorlocked grow in the same pass, so index i means the same paint in both
    // and in kSwatches. Skipping a swatch here would shift the ones after it.
    view.btnColors.push_back(swatch);
    // Shown on the colours that are unlocked: a tick, "free to use".
    tx::Image* tick =
        widgets::picture(swatch->object(), "imgColorlocked", "icons/check", {22, 22}, {15, -15});
    view.imgColorlocked.push_back(tick);
  }
  view.btnApplyColor = widgets::faceButton(*panel, "btnApplyColor", "buttons/green", {180, 48}, {0, -78});
  tx::SceneObject& apply = view.btnApplyColor->object();
  widgets::tagged(apply, "Label", TextTag::Use_it, "Use it", 18, {80, 36}, {-42, 0});
  widgets::picture(apply, "Coin", "icons/coin", {26, 26}, {14, 0});
  widgets::label(apply, "Price", std::to_string(CarsView::kColorPrice), 18, {60, 36}, {56, 0}, kWhite);
  panel->setActive(false);
}

// --- bottom bar ---------------------------------------------------------------------------------------

constexpr float kDockLabelY = -33;  // under its button, from the button's centre

void buildBottomBar(tx::SceneObject& ui, CarsView& view) {
  // Anchored to both bottom corners, so the width of 0 adds nothing to the screen's own and the
  // bar stretches with the window, while the height of 78 is fixed. buildGaragePanel finds the
  // inner object by the path BottomDock/Bottom.
  tx::SceneObject* holder = widgets::dock(ui, "BottomDock", {0, 0}, {1, 0}, {0.5f, 0}, {0, 78}, {});
  tx::SceneObject* bottom = widgets::dock(*holder, "Bottom", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  auto* strip = bottom->addComponent<tx::Image>();
  strip->setColor({0.03f, 0.04f, 0.07f, 0.5f});
  // Lets drags that start between the buttons through to the drag surface behind; the buttons take
  // their own touches.
  strip->raycastTarget = false;

  // The buttons sit high in the strip so their labels keep clear of the window's bottom edge.
  view.btnUp =
      widgets::iconButton(*bottom, "btnUp", "buttons/blue", "garage/wrench", {62, 56}, {46, 10}, {0, 0.5f});
  // The button's centre is 39 + 10 = 49 above the window's edge and the label hangs 33 below that.
  // Half the label's height of 16 more puts its lower edge at 8.
  widgets::tagged(view.btnUp->object(), "Label", TextTag::Upgrade, "Upgrade", 12, {90, 16}, {0, kDockLabelY});
  view.imgUpGL = highlight(view.btnUp->object(), "imgUpGL", {62, 56});
  view.btnColor = widgets::iconButton(*bottom, "btnColor", "buttons/blue", "garage/paint", {62, 56},
                                      {122, 10}, {0, 0.5f});
  widgets::tagged(view.btnColor->object(), "Label", TextTag::Paint, "Paint", 12, {90, 16}, {0, kDockLabelY});
  view.imgColorGL = highlight(view.btnColor->object(), "imgColorGL", {62, 56});

  view.btnGetFree =
      widgets::iconButton(*bottom, "btnGetFree", "buttons/orange", "garage/video", {62, 56}, {-84, 10});
  widgets::tagged(view.btnGetFree->object(), "Label", TextTag::FreeCoin, "Free Coin", 12, {90, 16},
                  {0, kDockLabelY});
  view.btnBonus =
      widgets::iconButton(*bottom, "btnBonus", "buttons/orange", "garage/wheel", {62, 56}, {-8, 10});
  widgets::tagged(view.btnBonus->object(), "Label", TextTag::Lucky_Draw, "Lucky Draw", 12, {90, 16},
                  {0, kDockLabelY});
  view.btnLevel =
      widgets::iconButton(*bottom, "btnLevel", "buttons/grey", "garage/trophy", {62, 56}, {68, 10});

  view.btnNext = widgets::faceButton(*bottom, "btnNext", "buttons/green", {170, 62}, {-100, 2}, {1, 0.5f});
  widgets::tagged(view.btnNext->object(), "Label", TextTag::PLAY, "PLAY", 28, {150, 50}, {})->fontStyle =
      tx::FontStyle::Bold;
}

// --- lottery strip ------------------------------------------------------------------------------------

struct PrizeLook {
  const char* icon;
  const char* text;
};
// Pictures and captions in slot order: entry i dresses imgBonus i. The amounts are display text
// and grant nothing themselves, so they have to be kept in line with what Bonus pays for that
// index.
const PrizeLook kPrizes[8] = {{"icons/coin", "X1500"},  {"icons/coin", "X3000"},  {"icons/coin", "X6000"},
                              {"icons/diamond", "X20"}, {"icons/diamond", "X50"}, {"icons/nitro", "X3"},
                              {"icons/nitro", "X8"},    {"icons/diamond", "X5"}};
constexpr float kPrizeWidth = 185;  // the strip's spacing: eight of them span the ring round the marker

void buildLottery(tx::SceneObject& root, tx::SceneObject& ui, CarsView& view) {
  // Bonus sits on its own object beside the UI, not on the panel it controls. Switching the panel
  // or the UI off therefore leaves the component's object active.
  tx::SceneObject* runner = root.createChild("Lottery");
  auto* bonus = runner->addComponent<Bonus>();
  // Below the top bar, which stays usable (its buttons are what a run disables).
  tx::SceneObject* panel = widgets::dock(ui, "Bonus", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -56}, {0, -28});
  auto* dim = panel->addComponent<tx::Image>();
  dim->setColor({0, 0, 0, 0.72f});
  bonus->UiGameObject = panel;
  widgets::tagged(*panel, "Title", TextTag::Lucky_Draw, "Lucky Draw", 28, {400, 40}, {0, 150}, kGold)
      ->fontStyle = tx::FontStyle::Bold;
  tx::SceneObject* strip = widgets::group(*panel, "Strip", {854, 160}, {0, 20});
  // Slot 3 starts under the marker at x = 0, slot 0 at -555 and slot 7 at 740. The strip is 854
  // wide, so the outer ones begin beyond its ends.
  for (int i = 0; i < 8; ++i) {
    tx::Image* slot = widgets::stretched(*strip, "imgBonus" + std::to_string(i), "", {kPrizeWidth, 150},
                                         {(static_cast<float>(i) - 3.0f) * kPrizeWidth, 0}, kClear);
    widgets::stretched(slot->object(), "Card", "frames/panel", {170, 150}, {});
    widgets::picture(slot->object(), "Image", kPrizes[i].icon, {76, 76}, {0, 14});
    widgets::label(slot->object(), "Text", kPrizes[i].text, 24, {160, 30}, {0, -48}, kGold);
    bonus->imgBonus.push_back(slot);
  }
  // Left out of imgBonus, so it stays in the middle when the slots move. It is 8 larger than a
  // card both ways and built after the slots, so it is drawn round the one in the centre.
  widgets::stretched(*strip, "Frame", "frames/frame", {178, 158}, {}, kGold);
  bonus->check = widgets::picture(*panel, "check", "icons/arrow_down", {40, 40}, {0, 118}, kGold);
  bonus->btnStart = widgets::faceButton(*panel, "btnStart", "buttons/green", {210, 56}, {0, -112});
  tx::SceneObject& start = bonus->btnStart->object();
  widgets::tagged(start, "Label", TextTag::START, "START", 22, {100, 40}, {-40, 0})->fontStyle =
      tx::FontStyle::Bold;
  widgets::picture(start, "Diamond", "icons/diamond", {28, 28}, {36, 0});
  widgets::label(start, "Price", std::to_string(Bonus::kPrice), 20, {40, 36}, {70, 0});
  // Taken from the view as it stands now: Bottom and the top bar's buttons must be set before this
  // call, or the lottery would keep empty references.
  bonus->carviewBottom = view.Bottom;
  bonus->btnActives = {view.btnBack, view.btnGetCoins, view.btnGetDiamond, view.btnGetNos, view.btnSet};
  panel->setActive(false);
}

// --- rating prompt template ---------------------------------------------------------------------------

tx::SceneObject* rateTemplate() {
  // The prompt is built once and lives in the template scene. When the garage is built again, the
  // name lookup finds the first one, which avoids a second object of the same name.
  tx::Scene& store = tx::engine().templateScene();
  if (tx::SceneObject* made = store.find(kRateTemplate)) return made;
  tx::SceneObject* root = store.createObject(kRateTemplate);
  widgets::fill(*root);
  root->addComponent<tx::Image>()->setColor({0, 0, 0, 0.6f});
  auto* rate = root->addComponent<RatePanel>();
  tx::SceneObject* box = widgets::group(*root, "Box", {440, 230});
  panelBack(*box);
  widgets::picture(*box, "Stars", "icons/star", {40, 40}, {0, 72});
  widgets::tagged(*box, "Text", TextTag::Rate_us_5_stars_if_you_like_this_game,
                  "Rate us 5 stars if you like this game!", 22, {400, 70}, {0, 16});
  rate->btnRate = widgets::faceButton(*box, "btnRate", "buttons/green", {170, 52}, {-96, -70});
  widgets::tagged(rate->btnRate->object(), "Label", TextTag::OK, "OK", 22, {150, 40}, {});
  rate->btnCanel = widgets::faceButton(*box, "btnCanel", "buttons/red", {170, 52}, {96, -70});
  widgets::tagged(rate->btnCanel->object(), "Label", TextTag::Cancel, "Cancel", 22, {150, 40}, {});
  return root;
}

// --- showroom stage -------------------------------------------------------------------------------

struct Shot {
  // The camera travels between from and to, and lookFrom and lookTo are the points it faces at the
  // two ends. In the first shot both are equal, so the aim holds still; in the wheel close-up the
  // aim slides along the car with the camera.
  tx::Vec3 from, to, lookFrom, lookTo;
  // A rate, not a length: 0.5 gives 4 seconds, 0.45 about 4.9 and 0.55 about 3.3.
  float t;
};
// Round the car (it stands at the origin, nose towards +z): a low sweep past the nose, a high pass over the
// side, the tail, a wheel close-up and a rising reveal from behind. Each lasts 1/t² seconds.
const Shot kShots[] = {
    {{3.4f, 0.55f, 4.4f}, {-3.4f, 0.55f, 4.4f}, {0, 0.5f, 0}, {0, 0.5f, 0}, 0.45f},
    {{-4.8f, 2.7f, 1.8f}, {-2.2f, 2.9f, -4.4f}, {0, 0.4f, 0}, {0, 0.4f, 0}, 0.5f},
    {{1.8f, 0.85f, -3.6f}, {-1.8f, 0.75f, -3.8f}, {0, 0.6f, 0}, {0, 0.6f, 0}, 0.55f},
    {{2.7f, 0.38f, 1.9f}, {2.5f, 0.42f, -1.3f}, {0.9f, 0.35f, 1.2f}, {0.9f, 0.35f, -1.2f}, 0.5f},
    {{0.2f, 5.6f, -2.6f}, {0.0f, 2.4f, 5.6f}, {0, 0.3f, 0}, {0, 0.5f, 0}, 0.45f},
};

// Stores a camera pose as a scene node. The position goes first because lookAt works out the
// rotation from where the node stands.
tx::SceneObject* shotNode(tx::SceneObject& parent, const std::string& name, tx::Vec3 at, tx::Vec3 look) {
  tx::SceneObject* node = parent.createChild(name);
  node->transform().setPosition(at);
  node->transform().lookAt(look);
  return node;
}

}  // namespace

// Sets up light, floor, turntable, orbit camera and attract camera. It has to run before
// buildGaragePanel, which finds ShowroomCamera, AttractCamera and Turntable/CarPos by name; the
// level map looks up Turntable too.
void buildShowroomStage(tx::Scene& scene) {
  tx::SceneObject* sun = scene.createObject("Sun");
  sun->transform().setRotation(tx::Quat::euler(50, -30, 0));
  auto* light = sun->addComponent<tx::Light>();
  light->fog = false;

  tx::SceneObject* floor = scene.createObject("Floor");
  floor->transform().setPosition({0, -0.05f, 0});
  auto* fr = floor->addComponent<tx::MeshRenderer>();
  fr->mesh = tx::Mesh::box({40, 0.1f, 40});
  fr->setSharedMaterial(paint("showroom floor", {0.2f, 0.21f, 0.24f}));
  floor->addComponent<tx::BoxCollider>()->setSize({40, 0.1f, 40});

  tx::SceneObject* table = scene.createObject("Turntable");
  // The disc is 0.08 thick and rests on the floor, whose upper face is at y = 0. CarPos, 0.04
  // above the disc's centre, lands on its top at 0.08 and turns with the table as its child.
  table->transform().setPosition({0, 0.04f, 0});
  auto* tr = table->addComponent<tx::MeshRenderer>();
  tr->mesh = tx::Mesh::cylinder(3.4f, 0.08f, 48);
  tr->setSharedMaterial(paint("turntable", {0.32f, 0.34f, 0.38f}));
  // The largest square that fits in the disc: 3.4 times the root of 2 is about 4.8, so the
  // collider's corners don't jut past the round edge.
  table->addComponent<tx::BoxCollider>()->setSize({4.8f, 0.08f, 4.8f});
  tx::SceneObject* carPos = table->createChild("CarPos");
  carPos->transform().setLocalPosition({0, 0.04f, 0});

  tx::SceneObject* target = scene.createObject("CamTarget");
  target->transform().setPosition({0, 0.55f, 0});
  tx::SceneObject* cam = scene.createObject("ShowroomCamera");
  cam->tag = "MainCamera";
  // Yaw and pitch both positive: the orbit reads its starting angles back unsigned.
  cam->transform().setRotation(tx::Quat::euler(12, 145, 0));
  auto* camera = cam->addComponent<tx::Camera>();
  camera->fieldOfView = 42;
  camera->clearColor = {0.09f, 0.1f, 0.13f, 1};
  auto* orbit = cam->addComponent<CameraRotate>();
  orbit->targetObject = target;
  orbit->minDistance = 8.4f;
  orbit->zoomNear = 5.2f;
  orbit->maxDistance = 12.0f;
  // Degrees of pitch; the starting 12 lies within them. The lower limit keeps the camera above its
  // target: at a distance of 8.4, 2 degrees puts it about 0.3 higher.
  orbit->yMinLimit = 2;
  orbit->yMaxLimit = 60;

  // Attract mode: a second camera along the scripted shots, with the black overlay on its own canvas.
  tx::SceneObject* attract = scene.createObject("AttractCamera");
  auto* attractCam = attract->addComponent<tx::Camera>();
  attractCam->fieldOfView = 40;
  attractCam->clearColor = camera->clearColor;
  auto* move = attract->addComponent<CameraMove>();
  move->currentCamera = attract;
  // The shot nodes get a parent of their own. Under the attract camera they would move along with
  // it, and the path would shift as it flew.
  tx::SceneObject* shots = scene.createObject("AttractShots");
  int n = 0;
  for (const Shot& s : kShots) {
    ++n;
    CameraMovePosition p;
    p.startPos = shotNode(*shots, "Shot" + std::to_string(n) + "Start", s.from, s.lookFrom);
    p.endPos = shotNode(*shots, "Shot" + std::to_string(n) + "End", s.to, s.lookTo);
    p.t = s.t;
    move->points.push_back(p);
  }
  tx::SceneObject* fade = widgets::canvas(scene, "FadeCanvas", 5);
  // Hung under the attract camera so that switching that object off takes the black overlay with
  // it.
  fade->transform().setParent(&attract->transform(), false);
  tx::SceneObject* overlay = widgets::panel(*fade, "Overlay", tx::Color::black());
  overlay->getComponent<tx::Image>()->raycastTarget = false;
  move->mat = overlay->getComponent<tx::Image>();
  attract->setActive(false);
}

tx::SceneObject* buildGaragePanel(tx::SceneObject& canvas, tx::Scene& scene) {
  // CarsView goes on the root and the widgets under UI. Hiding UI, as the end of this function
  // does, thus leaves the component's object active, so the view can show the screen later.
  tx::SceneObject* root = canvas.createChild("CarsView");
  widgets::fill(*root);
  auto* view = root->addComponent<CarsView>();
  tx::SceneObject* ui = root->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;

  // Under every widget: the drag surface that turns the showroom camera.
  tx::SceneObject* surface = widgets::panel(*ui, "DragSurface", {0, 0, 0, 0});
  auto* drag = surface->addComponent<DragCamera>();
  // The stage is looked up by name. If a camera isn't found, the drag surface and the view get a
  // null reference here instead of the build failing.
  tx::SceneObject* cam = scene.find("ShowroomCamera");
  tx::SceneObject* attract = scene.find("AttractCamera");
  drag->cr = cam ? cam->getComponent<CameraRotate>() : nullptr;
  drag->cm = attract ? attract->getComponent<CameraMove>() : nullptr;
  view->ccr = drag->cr;
  view->dragCamera = drag;
  view->CarPos = scene.find("Turntable/CarPos");
  view->cheku = kReflectionMap;
  view->coin = widgets::sprite("icons/coin");
  view->dia = widgets::sprite("icons/diamond");

  // Building order is drawing order: the paint panel covers the info panel behind it, and the
  // lottery, built last, covers them both.
  buildTopBar(*ui, *view);
  buildCarHeader(*ui, *view);
  buildInfoPanel(*ui, *view);
  buildPaintPanel(*ui, *view);
  buildUpgradePanel(*ui, *view);
  buildBottomBar(*ui, *view);
  // These lookups need the docks built above, and the lottery needs Bottom, so they belong between
  // the two. The paths are made of the names given to the docks and groups.
  view->Bottom = ui->find("BottomDock/Bottom");
  view->CarnameAndrate = ui->find("CarNameDock/CarnameAndrate");
  buildLottery(*root, *ui, *view);
  view->Rate = rateTemplate();
  ui->setActive(false);
  return root;
}
