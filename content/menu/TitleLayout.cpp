// The title screen (MenuView, with its tutorial offer) and the side panels (ShareView, PopularizeView)
// at the 854 x 480 reference. Layout only: the behaviour lives in game/screens/MenuView and
// game/screens/SidePanels.
#include <memory>
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/MenuView.h"
#include "game/screens/SidePanels.h"

namespace {

const tx::Color kWhite = tx::Color::white();
const tx::Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
const tx::Color kMuted{0.78f, 0.82f, 0.88f, 1.0f};
const tx::Color kLink{0.6f, 0.8f, 1.0f, 1.0f};
const tx::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};

// The sibling games in SiblingGames order: icon, promotion picture, name (a brand, the same in
// every language).
struct Sibling {
  const char* icon;
  const char* promo;
  const char* name;
};
constexpr Sibling kSiblings[SiblingGameCount] = {
    {"title/game_marlix", "title/promo_marlix", "Marlix"},
    {"title/game_quenta", "title/promo_quenta", "Quenta"},
    {"title/game_dovrel", "title/promo_dovrel", "Dovrel"},
};

// The title's buttons carry bold labels.
tx::Button* labelled(tx::SceneObject& parent, const std::string& name, const std::string& face, TextTag tag,
                     const std::string& english, int fontSize, tx::Vec2 size, tx::Vec2 pos) {
  tx::Button* b = widgets::taggedButton(parent, name, face, tag, english, fontSize, size, pos);
  if (tx::SceneObject* label = b->object().find("Text"))
    label->getComponent<tx::Text>()->fontStyle = tx::FontStyle::Bold;
  return b;
}

// A panel's root: the component's object fills the canvas, its widget tree (UIGameObject) starts hidden.
template <class Panel>
Panel* panelRoot(tx::SceneObject& canvas, const std::string& name, tx::SceneObject*& ui) {
  tx::SceneObject* root = canvas.createChild(name);
  widgets::fill(*root);
  auto* panel = root->addComponent<Panel>();
  ui = root->createChild("UI");
  widgets::fill(*ui);
  ui->setActive(false);
  panel->UIGameObject = ui;
  return panel;
}

}  // namespace

tx::SceneObject* buildTitlePanel(tx::SceneObject& canvas) {
  tx::SceneObject* ui = nullptr;
  auto* view = panelRoot<MenuView>(canvas, "MenuView", ui);

  // The showroom stage shows dimly through.
  widgets::panel(*ui, "Backdrop", {0.02f, 0.04f, 0.09f, 0.5f});

  widgets::picture(*ui, "Logo", "title/logo", {512, 144}, {0, 138});
  view->txtTapToPlay = widgets::tagged(*ui, "txtTapToPlay", TextTag::Title_tagline, "Race, upgrade, win!", 24,
                                       {520, 36}, {0, 52}, kGold);

  view->btnPlay = labelled(*ui, "btnPlay", "buttons/green", TextTag::PLAY, "PLAY", 40, {270, 92}, {0, -38});
  view->btnMore =
      labelled(*ui, "btnMore", "buttons/blue", TextTag::More_Ads, "More Games", 22, {210, 66}, {-118, -138});
  view->btnExit = labelled(*ui, "btnExit", "buttons/red", TextTag::Exit, "Exit", 22, {210, 66}, {118, -138});

  // The privacy link in the lower left corner: a shield and the words, one tap target.
  tx::SceneObject* web = ui->createChild("btnOpenWeb");
  widgets::rect(*web, {236, 40}, {132, 28}, {0, 0});
  web->addComponent<tx::Image>()->setColor({1, 1, 1, 0});  // takes the tap, draws nothing
  view->btnOpenWeb = web->addComponent<tx::Button>();
  widgets::picture(*web, "Shield", "title/shield", {28, 28}, {-100, 0});
  widgets::tagged(*web, "Text", TextTag::Privacy_Policy, "Privacy Policy", 17, {200, 32}, {14, 0}, kLink,
                  tx::TextAnchor::MiddleLeft);

  // The two sibling games along the right edge.
  tx::SceneObject* promo = ui->createChild("Promotion");
  widgets::rect(*promo, {150, 260}, {-84, -20}, {1, 0.5f});
  widgets::tagged(*promo, "txtAlsoLike", TextTag::Message_You_may_also_like, "You may also like", 16,
                  {150, 40}, {0, 112}, kMuted);
  view->btnGame1 = widgets::pictureButton(*promo, "btnGame1", kSiblings[0].icon, {92, 92}, {0, 40});
  view->btnGame2 = widgets::pictureButton(*promo, "btnGame2", kSiblings[1].icon, {92, 92}, {0, -68});

  // The tutorial offer: Play shows it over the title until the tutorial has been driven.
  tx::SceneObject* offer = widgets::panel(*ui, "GuideOffer", kDim);
  view->guideOffer = offer;
  tx::SceneObject& box = widgets::image(*offer, "Box", {520, 260}, {0, 0}, kWhite, "frames/panel")->object();
  view->txtGuideOffer = widgets::tagged(box, "txtGuideOffer", TextTag::Message_Play_the_tutorial,
                                        "New here? Drive the tutorial first?", 26, {460, 90}, {0, 46});
  view->btnGuideYes =
      labelled(box, "btnGuideYes", "buttons/green", TextTag::Yes, "Yes", 24, {190, 64}, {-106, -70});
  view->btnGuideNo =
      labelled(box, "btnGuideNo", "buttons/blue", TextTag::No, "No", 24, {190, 64}, {106, -70});
  offer->setActive(false);
  return &view->object();
}

void buildSidePanels(tx::SceneObject& canvas) {
  // Quit / more games: a framed box over a dimmed screen.
  {
    tx::SceneObject* ui = nullptr;
    auto* share = panelRoot<ShareView>(canvas, "ShareView", ui);
    widgets::panel(*ui, "Dim", kDim);
    tx::Image* box = widgets::image(*ui, "Box", {540, 350}, {0, 0}, kWhite, "frames/panel");
    tx::SceneObject& b = box->object();
    share->txtTitle = widgets::text(b, "txtTitle", ShareView::QuitTitle, 34, {400, 48}, {0, 136}, kGold);
    share->txtTitle->fontStyle = tx::FontStyle::Bold;
    share->btnClose = widgets::pictureButton(b, "btnClose", "icons/close", {54, 54}, {246, 152});
    share->txtQuestion = widgets::tagged(b, "txtQuestion", TextTag::Message_Quit_the_game,
                                         "Do you want to quit the game?", 24, {480, 40}, {0, 88});
    widgets::tagged(b, "txtAlsoLike", TextTag::Message_You_may_also_like, "You may also like", 17, {400, 30},
                    {0, 46}, kMuted);
    share->btnGame1 = widgets::pictureButton(b, "btnGame1", kSiblings[0].icon, {96, 96}, {-70, -18});
    share->btnGame2 = widgets::pictureButton(b, "btnGame2", kSiblings[1].icon, {96, 96}, {70, -18});
    share->btnYes = labelled(b, "btnYes", "buttons/red", TextTag::Exit, "Exit", 22, {200, 64}, {-112, -122});
    share->btnNo = labelled(b, "btnNo", "buttons/green", TextTag::Keep_playing, "Keep Playing", 22, {200, 64},
                            {112, -122});
  }

  // Cross-promotion of one sibling game. Never shown by the game itself (the garage only reports its
  // opening to the Android side), but whole, so a build that shows it has a working panel.
  {
    tx::SceneObject* ui = nullptr;
    auto* pop = panelRoot<PopularizeView>(canvas, "PopularizeView", ui);
    widgets::panel(*ui, "Dim", kDim);
    tx::Image* box = widgets::image(*ui, "Box", {460, 320}, {0, 0}, kWhite, "frames/panel");
    tx::SceneObject& b = box->object();
    pop->index = 0;
    for (const Sibling& s : kSiblings) {
      pop->icons.push_back(widgets::sprite(s.icon));
      pop->xcs.push_back(widgets::sprite(s.promo));
      pop->tgNane.emplace_back(s.name);
    }
    pop->TGIcon = widgets::picture(b, "TGIcon", kSiblings[0].icon, {60, 60}, {-150, 116});
    pop->txtTgName = widgets::text(b, "txtTgName", kSiblings[0].name, 30, {240, 48}, {0, 116}, kGold);
    pop->TGXc = widgets::picture(b, "TGXc", kSiblings[0].promo, {256, 128}, {0, 14});
    pop->btnGame3 = labelled(b, "btnGame3", "buttons/green", TextTag::Download_for_free, "Download for Free",
                             22, {250, 64}, {0, -110});
    pop->btnClose = widgets::pictureButton(b, "btnClose", "icons/close", {54, 54}, {206, 136});
  }
}
