// The pause panel on the race canvas (854 x 480 reference): the pause page, the settings page, the
// nitro page with its three offers, the resume countdown and the loading overlay of a restart.
#include <string>

#include "content/race/RaceLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/PauseView.h"
#include "game/ui/GoodMono.h"

namespace {

const tx::Color kDim{0.02f, 0.03f, 0.06f, 0.72f};
const tx::Color kCaption{0.99f, 0.83f, 0.3f, 1.0f};
const tx::Color kCard{0.09f, 0.12f, 0.2f, 0.95f};
constexpr tx::Vec2 kPage{560, 380};

// A page: the panel picture with its title.
tx::SceneObject* page(tx::SceneObject& parent, const std::string& name, TextTag title,
                      const std::string& english) {
  tx::Image* body = widgets::image(parent, name, kPage, {0, 0}, tx::Color::white(), "frames/panel");
  widgets::tagged(body->object(), "Title", title, english, 30, {400, 44}, {0, 154}, kCaption);
  return &body->object();
}

// A button that pays with a rewarded advertisement: the icon of what it gives beside the label.
tx::Button* adButton(tx::SceneObject& parent, const std::string& name, TextTag tag,
                     const std::string& english, const std::string& icon, tx::Vec2 pos) {
  tx::Button* b = widgets::taggedButton(parent, name, "buttons/orange", tag, english, 22, {210, 58}, pos);
  if (tx::SceneObject* text = b->object().find("Text")) widgets::rect(*text, {150, 58}, {22, 0});
  widgets::stretched(b->object(), "Icon", icon, {40, 40}, {-74, 2});
  return b;
}

// One nitro offer: the picture, the charges it gives, the discount badge and the price button.
GoodMono* nitroOffer(tx::SceneObject& parent, const std::string& name, float x, float picture) {
  tx::Image* card = widgets::image(parent, name, {156, 214}, {x, 0}, kCard);
  auto* good = card->object().addComponent<GoodMono>();
  good->Img = widgets::stretched(card->object(), "Img", "icons/nitro", {picture, picture}, {0, 40});
  good->imgGetType =
      widgets::image(card->object(), "imgGetType", {26, 26}, {-22, -30}, tx::Color::white(), "icons/nitro");
  good->txtInfoGet = widgets::text(card->object(), "txtInfoGet", "", 26, {70, 32}, {14, -30});
  tx::Image* badge = widgets::image(card->object(), "Discount", {64, 30}, {48, 92}, {0.86f, 0.15f, 0.2f, 1});
  good->txtdiscount = widgets::text(badge->object(), "txtdiscount", "", 16, {64, 30}, {});
  good->txtcost =
      widgets::text(card->object(), "txtcost", "", 15, {120, 20}, {0, -56}, {0.7f, 0.72f, 0.78f, 1});
  tx::Button* buy = widgets::button(card->object(), "btnClick", "", {132, 46}, {0, -84}, tx::Color::white());
  buy->object().getComponent<tx::Image>()->setSprite(widgets::sprite("buttons/green"));
  good->btnClick = buy;
  // Both sit on the button, so a real-money price can take the diamond's place.
  good->imgdia = widgets::stretched(buy->object(), "imgdia", "icons/diamond", {24, 24}, {});
  if (tx::SceneObject* text = buy->object().find("Text")) {
    good->money = text->getComponent<tx::Text>();
    widgets::rect(*text, {96, 46}, {22, 0});
  }
  return good;
}

void buildPausePage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgPause", TextTag::pause, "Paused");
  view.imgPause = p;
  view.btnResume = widgets::taggedButton(*p, "btnResume", "buttons/green", TextTag::Resume, "Resume", 22,
                                         {250, 62}, {0, 86});
  view.btnRestart = widgets::taggedButton(*p, "btnRestart", "buttons/blue", TextTag::Restart, "Restart", 22,
                                          {250, 62}, {0, 16});
  view.btnMenu =
      widgets::taggedButton(*p, "btnMenu", "buttons/red", TextTag::MENU, "MENU", 22, {250, 62}, {0, -54});
  view.btnShowSet = widgets::pictureButton(*p, "btnShowSet", "icons/settings", {58, 58}, {226, 150});
  view.btnGetFreeNosP =
      adButton(*p, "btnGetFreeNosP", TextTag::Free_nos, "Free NOS", "icons/nitro", {-122, -134});
  view.btnGetFreeCoins =
      adButton(*p, "btnGetFreeCoins", TextTag::FreeCoin, "Free Coins", "icons/coin", {122, -134});
}

void buildSettingsPage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgSet", TextTag::Setting, "Settings");
  view.imgSet = p;
  const float left = -200;
  widgets::tagged(*p, "Music", TextTag::Music, "Music", 22, {140, 36}, {left, 96});
  view.musicSlider = widgets::volumeSlider(*p, "musicSlider", {70, 96});
  widgets::tagged(*p, "Sound", TextTag::Sound, "Sound", 22, {140, 36}, {left, 44});
  view.soundSlider = widgets::volumeSlider(*p, "soundSlider", {70, 44});

  // Steering: tilting the device or the on-screen arrows; the chosen one is white, the other grey.
  widgets::stretched(*p, "Control", "hud/controls", {46, 46}, {left, -18});
  view.btnGray = widgets::pictureButton(*p, "btnGray", "pause/tilt", {72, 72}, {0, -18});
  view.btnArrow = widgets::pictureButton(*p, "btnArrow", "pause/arrows", {72, 72}, {140, -18});

  widgets::tagged(*p, "Camera", TextTag::Camera, "Camera", 22, {140, 36}, {left, -90});
  view.btnLastCamera = widgets::pictureButton(*p, "btnLastCamera", "icons/arrow_left", {48, 48}, {-30, -90});
  view.txtCamera = widgets::text(*p, "txtCamera", PauseView::kCameraViewNames[0], 24, {150, 40}, {70, -90});
  view.btnNextCamera = widgets::pictureButton(*p, "btnNextCamera", "icons/arrow_right", {48, 48}, {170, -90});

  view.btnCloseSet =
      widgets::taggedButton(*p, "btnCloseSet", "buttons/green", TextTag::OK, "OK", 22, {180, 54}, {0, -150});
}

void buildNitroPage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgNos", TextTag::Nos, "NOS");
  view.imgNos = p;
  view.btnNos1 = nitroOffer(*p, "btnNos1", -172, 60);
  view.btnNos2 = nitroOffer(*p, "btnNos2", 0, 72);
  view.btnNos3 = nitroOffer(*p, "btnNos3", 172, 84);
  view.btnGetFreeNos =
      adButton(*p, "btnGetFreeNos", TextTag::Free_nos, "Free NOS", "icons/nitro", {-122, -142});
  view.btnNosResume = widgets::taggedButton(*p, "btnNosResume", "buttons/green", TextTag::Resume, "Resume",
                                            22, {210, 58}, {122, -142});
}

// The 3-2-1 of the resume, over the middle of the screen.
void buildCountdown(tx::SceneObject& ui, PauseView& view) {
  tx::Image* img = widgets::stretched(ui, "PauseAni", "countdown/3", {150, 150}, {0, 20});
  auto* ani = img->object().addComponent<PauseAni>();
  ani->img = img;
  for (const char* n : {"1", "2", "3"}) ani->daosu.push_back(widgets::sprite(std::string("countdown/") + n));
  img->object().setActive(false);
  view.pauseAni = ani;
}

// What the screen shows between a restart and the race scene coming back.
void buildLoadOverlay(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* load = widgets::panel(ui, "Load", {0.01f, 0.02f, 0.04f, 1});
  widgets::tagged(*load, "Loading", TextTag::Loading, "Loading...", 30, {400, 50}, {0, 0}, kCaption);
  load->setActive(false);
  view.Load = load;
}

}  // namespace

tx::SceneObject* buildPausePanel(tx::SceneObject& canvas) {
  tx::SceneObject* panel = canvas.createChild("PauseView");
  widgets::fill(*panel);
  auto* view = panel->addComponent<PauseView>();
  tx::SceneObject* ui = panel->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;
  // The race stands still behind the pages and takes no touch.
  ui->addComponent<tx::Image>()->setColor(kDim);

  buildPausePage(*ui, *view);
  buildSettingsPage(*ui, *view);
  buildNitroPage(*ui, *view);
  buildCountdown(*ui, *view);
  buildLoadOverlay(*ui, *view);
  view->imgSet->setActive(false);
  view->imgNos->setActive(false);

  ui->setActive(false);
  PauseView::Instance = view;  // until the panel publishes itself
  return panel;
}
