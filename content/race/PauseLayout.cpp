// The pause panel on the race canvas (854 x 480 reference): the pause page, the settings page, the
// nitro page with its three offers, the resume countdown and the loading overlay of a restart.
#include <string>

#include "content/race/RaceLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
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

std::shared_ptr<tx::Sprite> sprite(const std::string& name) {
  return tx::ResourceStore::get().load<tx::Sprite>("sprites/" + name);
}

// A text that follows the chosen language; `english` shows until the texts are there.
tx::Text* label(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                int fontSize, tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white()) {
  tx::Text* t = widgets::text(parent, name, english, fontSize, size, pos, color);
  t->object().addComponent<UIWjTextTag>()->textTag = tag;
  return t;
}

// A button drawn with one of the button sprites, its label following the language.
tx::Button* button(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                   const char* colour, tx::Vec2 size, tx::Vec2 pos) {
  tx::Button* b = widgets::button(parent, name, english, size, pos, tx::Color::white());
  b->object().getComponent<tx::Image>()->setSprite(sprite(std::string("buttons/") + colour));
  if (tx::SceneObject* text = b->object().find("Text")) text->addComponent<UIWjTextTag>()->textTag = tag;
  return b;
}

// A round icon button with no label.
tx::Button* iconButton(tx::SceneObject& parent, const std::string& name, const std::string& icon,
                       tx::Vec2 size, tx::Vec2 pos) {
  tx::SceneObject* obj = parent.createChild(name);
  widgets::rect(*obj, size, pos);
  auto* img = obj->addComponent<tx::Image>();
  img->setSprite(sprite(icon));
  img->preserveAspect = true;
  return obj->addComponent<tx::Button>();
}

// A page: the panel picture with its title.
tx::SceneObject* page(tx::SceneObject& parent, const std::string& name, TextTag title,
                      const std::string& english) {
  tx::Image* body = widgets::image(parent, name, kPage, {0, 0}, tx::Color::white(), "sprites/frames/panel");
  label(body->object(), "Title", title, english, 30, {400, 44}, {0, 154}, kCaption);
  return &body->object();
}

// A button that pays with a rewarded advertisement: the icon of what it gives beside the label.
tx::Button* adButton(tx::SceneObject& parent, const std::string& name, TextTag tag,
                     const std::string& english, const std::string& icon, tx::Vec2 pos) {
  tx::Button* b = button(parent, name, tag, english, "orange", {210, 58}, pos);
  if (tx::SceneObject* text = b->object().find("Text")) widgets::rect(*text, {150, 58}, {22, 0});
  widgets::image(b->object(), "Icon", {40, 40}, {-74, 2}, tx::Color::white(), "sprites/" + icon)
      ->raycastTarget = false;
  return b;
}

// One nitro offer: the picture, the charges it gives, the discount badge and the price button.
GoodMono* nitroOffer(tx::SceneObject& parent, const std::string& name, float x, float picture) {
  tx::Image* card = widgets::image(parent, name, {156, 214}, {x, 0}, kCard);
  auto* good = card->object().addComponent<GoodMono>();
  good->Img = widgets::image(card->object(), "Img", {picture, picture}, {0, 40}, tx::Color::white(),
                             "sprites/icons/nitro");
  good->Img->raycastTarget = false;
  good->imgGetType = widgets::image(card->object(), "imgGetType", {26, 26}, {-22, -30}, tx::Color::white(),
                                    "sprites/icons/nitro");
  good->txtInfoGet = widgets::text(card->object(), "txtInfoGet", "", 26, {70, 32}, {14, -30});
  tx::Image* badge = widgets::image(card->object(), "Discount", {64, 30}, {48, 92}, {0.86f, 0.15f, 0.2f, 1});
  good->txtdiscount = widgets::text(badge->object(), "txtdiscount", "", 16, {64, 30}, {});
  good->txtcost =
      widgets::text(card->object(), "txtcost", "", 15, {120, 20}, {0, -56}, {0.7f, 0.72f, 0.78f, 1});
  tx::Button* buy = widgets::button(card->object(), "btnClick", "", {132, 46}, {0, -84}, tx::Color::white());
  buy->object().getComponent<tx::Image>()->setSprite(sprite("buttons/green"));
  good->btnClick = buy;
  // Both sit on the button, so a real-money price can take the diamond's place.
  good->imgdia =
      widgets::image(buy->object(), "imgdia", {24, 24}, {0, 0}, tx::Color::white(), "sprites/icons/diamond");
  good->imgdia->raycastTarget = false;
  if (tx::SceneObject* text = buy->object().find("Text")) {
    good->money = text->getComponent<tx::Text>();
    widgets::rect(*text, {96, 46}, {22, 0});
  }
  return good;
}

void buildPausePage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgPause", TextTag::pause, "Paused");
  view.imgPause = p;
  view.btnResume = button(*p, "btnResume", TextTag::Resume, "Resume", "green", {250, 62}, {0, 86});
  view.btnRestart = button(*p, "btnRestart", TextTag::Restart, "Restart", "blue", {250, 62}, {0, 16});
  view.btnMenu = button(*p, "btnMenu", TextTag::MENU, "MENU", "red", {250, 62}, {0, -54});
  view.btnShowSet = iconButton(*p, "btnShowSet", "icons/settings", {58, 58}, {226, 150});
  view.btnGetFreeNosP =
      adButton(*p, "btnGetFreeNosP", TextTag::Free_nos, "Free NOS", "icons/nitro", {-122, -134});
  view.btnGetFreeCoins =
      adButton(*p, "btnGetFreeCoins", TextTag::FreeCoin, "Free Coins", "icons/coin", {122, -134});
}

void buildSettingsPage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgSet", TextTag::Setting, "Settings");
  view.imgSet = p;
  const float left = -200;
  label(*p, "Music", TextTag::Music, "Music", 22, {140, 36}, {left, 96});
  view.musicSlider = widgets::volumeSlider(*p, "musicSlider", {70, 96});
  label(*p, "Sound", TextTag::Sound, "Sound", 22, {140, 36}, {left, 44});
  view.soundSlider = widgets::volumeSlider(*p, "soundSlider", {70, 44});

  // Steering: tilting the device or the on-screen arrows; the chosen one is white, the other grey.
  widgets::image(*p, "Control", {46, 46}, {left, -18}, tx::Color::white(), "sprites/hud/controls")
      ->raycastTarget = false;
  view.btnGray = iconButton(*p, "btnGray", "pause/tilt", {72, 72}, {0, -18});
  view.btnArrow = iconButton(*p, "btnArrow", "pause/arrows", {72, 72}, {140, -18});

  label(*p, "Camera", TextTag::Camera, "Camera", 22, {140, 36}, {left, -90});
  view.btnLastCamera = iconButton(*p, "btnLastCamera", "icons/arrow_left", {48, 48}, {-30, -90});
  view.txtCamera = widgets::text(*p, "txtCamera", PauseView::kCameraViewNames[0], 24, {150, 40}, {70, -90});
  view.btnNextCamera = iconButton(*p, "btnNextCamera", "icons/arrow_right", {48, 48}, {170, -90});

  view.btnCloseSet = button(*p, "btnCloseSet", TextTag::OK, "OK", "green", {180, 54}, {0, -150});
}

void buildNitroPage(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* p = page(ui, "imgNos", TextTag::Nos, "NOS");
  view.imgNos = p;
  view.btnNos1 = nitroOffer(*p, "btnNos1", -172, 60);
  view.btnNos2 = nitroOffer(*p, "btnNos2", 0, 72);
  view.btnNos3 = nitroOffer(*p, "btnNos3", 172, 84);
  view.btnGetFreeNos =
      adButton(*p, "btnGetFreeNos", TextTag::Free_nos, "Free NOS", "icons/nitro", {-122, -142});
  view.btnNosResume = button(*p, "btnNosResume", TextTag::Resume, "Resume", "green", {210, 58}, {122, -142});
}

// The 3-2-1 of the resume, over the middle of the screen.
void buildCountdown(tx::SceneObject& ui, PauseView& view) {
  tx::Image* img =
      widgets::image(ui, "PauseAni", {150, 150}, {0, 20}, tx::Color::white(), "sprites/countdown/3");
  img->raycastTarget = false;
  auto* ani = img->object().addComponent<PauseAni>();
  ani->img = img;
  for (const char* n : {"1", "2", "3"}) ani->daosu.push_back(sprite(std::string("countdown/") + n));
  img->object().setActive(false);
  view.pauseAni = ani;
}

// What the screen shows between a restart and the race scene coming back.
void buildLoadOverlay(tx::SceneObject& ui, PauseView& view) {
  tx::SceneObject* load = widgets::panel(ui, "Load", {0.01f, 0.02f, 0.04f, 1});
  label(*load, "Loading", TextTag::Loading, "Loading...", 30, {400, 50}, {0, 0}, kCaption);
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
