// The results panel on the race canvas (854 x 480 reference): the win or lose banner stage, then the
// results stage with the stars, the ranking table (left), the player's laps and time against the best
// (right), the award panels, the bottom bar and the template of the double-reward offer.
#include <optional>
#include <string>

#include "content/race/RaceLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/OverView.h"
#include "game/ui/RewardPanel.h"

namespace {

const tx::Color kWhite = tx::Color::white();
const tx::Color kDim{0.02f, 0.03f, 0.06f, 0.78f};
const tx::Color kCaption{0.99f, 0.83f, 0.3f, 1.0f};
const tx::Color kRow{1.0f, 1.0f, 1.0f, 0.08f};
const tx::Color kAward{0.09f, 0.12f, 0.2f, 0.95f};
const tx::Color kSoft{0.75f, 0.78f, 0.85f, 1.0f};
// The table backing, the row parent and the row template take their heights from this, so a new
// value resizes them together. The table's top edge and the column offsets are fixed numbers and
// do not follow.
constexpr float kRowHeight = 30;
constexpr float kLapHeight = 22;
// Caption of the map's previous best time, until the interface texts carry one.

// A rectangle whose top edge sits at `top`: rows hang below it, each its height lower.
tx::RectTransform* rowParent(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 top) {
  tx::SceneObject* obj = parent.createChild(name);
  tx::RectTransform* rt = widgets::rect(*obj, size, top);
  // With the pivot at the top middle, the position set above places the top edge instead of the
  // centre, so a change of height grows the rectangle downwards only.
  rt->setPivot({0.5f, 1.0f});
  return rt;
}

// A row template under its parent, its top on the parent's top; left inactive, the panel copies it.
tx::SceneObject* rowTemplate(tx::RectTransform& parent, const std::string& name, tx::Vec2 size) {
  tx::SceneObject* row = parent.object().createChild(name);
  tx::RectTransform* rt = widgets::rect(*row, size);
  // Anchor and pivot both at the top middle make a copy's y a plain distance from the parent's
  // top: 0 is the first row, and -30 is exactly one ranking row lower.
  rt->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rt->setPivot({0.5f, 1.0f});
  rt->setAnchoredPosition({0, 0});
  row->setActive(false);
  return row;
}

void buildBannerStage(tx::SceneObject& ui, OverView& view) {
  // The zero size is only a placeholder; the fill that follows stretches the image over its
  // parent.
  tx::Image* stage = widgets::image(ui, "imgWinOrLose", {0, 0}, {}, {0, 0, 0, 0.35f});
  widgets::fill(stage->object());
  view.imgWinOrLose = stage;

  // 1000 wide on the 854 reference, so at rest the strip runs 73 past each side and its ends stay
  // out of sight.
  tx::Image* strip = widgets::stretched(stage->object(), "Strip", "results/strip_win", {1000, 120}, {});
  auto* move = strip->object().addComponent<MoveAni>();
  move->img = strip;
  move->waitTime = 0.1f;
  move->aniTime = 0.35f;
  // The curve runs from -1 at its start to 0 at its end, easing at both, so it finishes on a zero
  // value.
  move->positionAc = tx::AnimationCurve::easeInOut(0, -1, 1, 0);
  view.moveAni = move;

  tx::Image* banner = widgets::stretched(stage->object(), "Banner", "results/banner_win", {384, 192}, {});
  auto* settle = banner->object().addComponent<SettleAni>();
  settle->img = banner;
  settle->aniTime = 1.0f;
  // The banner starts at 2.4 times its size, shrinks past its target to 0.9 at 0.3, and is back at
  // 1.0 by 0.42, where it holds. The alpha below is full at 0.25, so the small rebound is seen
  // fully opaque.
  settle->scaleAc = tx::AnimationCurve{{0.0f, 2.4f}, {0.3f, 0.9f}, {0.42f, 1.0f}, {1.0f, 1.0f}};
  settle->alphaAc = tx::AnimationCurve{{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}};
  // Left disabled, unlike the strip's MoveAni, so the banner does not start settling just because
  // its stage becomes active.
  settle->setEnabled(false);
  view.settleAni = settle;

  // Only the position in the list tells these sprites apart: 0 and 1 are the win and lose banners,
  // 2 and 3 the win and lose strips. Keep this order when changing pictures.
  for (const char* name :
       {"results/banner_win", "results/banner_lose", "results/strip_win", "results/strip_lose"})
    view.successorfail.push_back(widgets::sprite(name));
}

void buildStars(tx::SceneObject& stage, OverView& view) {
  for (int i = 0; i < 3; ++i) {
    // Centres fall at x -62, 0 and 62; with pictures 54 wide that leaves a gap of 8 between stars.
    const tx::Vec2 at{static_cast<float>(i - 1) * 62.0f, 176};
    // The dark slot is made before the star at the same spot, so it lies underneath and shows
    // through when the star is hidden.
    widgets::stretched(stage, "StarSlot" + std::to_string(i), "icons/star_dark", {54, 54}, at);
    tx::Image* star = widgets::stretched(stage, "Star" + std::to_string(i), "icons/star", {54, 54}, at);
    view.stars.emplace_back(star);
  }
}

// The table: one row per car, by rank, the player's in yellow.
void buildRanking(tx::SceneObject& stage, OverView& view) {
  // A whole row's size, not just its width; the row parent and the template share it so that their
  // edges line up.
  const tx::Vec2 width{404, kRowHeight};
  // Sized for eight rows: 8 x 30 + 12 = 252 high, centred at y 2, so it spans 128 down to -124.
  // The rows start at 122 and the eighth ends at -118, which leaves a margin of 6 above and below.
  widgets::stretched(stage, "TableBack", "", {416, 8 * kRowHeight + 12}, {-212, 122 - 4 * kRowHeight},
                     {0, 0, 0, 0.35f});
  tx::RectTransform* pos = rowParent(stage, "CarsInfoOverPos", width, {-212, 122});
  view.CarsInfoOverPos = pos;

  tx::SceneObject* row = rowTemplate(*pos, "CarsInfoOver", width);
  auto* info = row->addComponent<OverRankInfo>();
  info->img = row->addComponent<tx::Image>();
  info->img->setColor(kRow);
  // The row is for display only; its background must not catch touches.
  info->img->raycastTarget = false;
  // The columns are placed by centre and fill the 404-wide row without overlapping: rank -199 to
  // -165, badge -160 to -136, player -131 to -13, car -7 to 111, time 113 to 199. Widening one
  // means moving its neighbours.
  info->rank = widgets::text(*row, "rank", "", 18, {34, kRowHeight}, {-182, 0});
  info->carrate = widgets::stretched(*row, "carrate", "", {24, 24}, {-148, 0});
  info->playername = widgets::label(*row, "playername", "", 16, {118, kRowHeight}, {-72, 0}, kWhite,
                                    tx::TextAnchor::MiddleLeft);
  info->carname =
      widgets::label(*row, "carname", "", 14, {118, kRowHeight}, {52, 0}, kSoft, tx::TextAnchor::MiddleLeft);
  info->time = widgets::text(*row, "time", "", 16, {86, kRowHeight}, {156, 0});
  // Pushed from the lowest grade to the highest, so index 0 is C and index 5 is SSS; inserting a
  // grade in between shifts the indices after it.
  for (const char* grade : {"C", "B", "A", "S", "SS", "SSS"})
    info->sp.push_back(widgets::sprite(std::string("badges/") + grade));
  view.CarsInfoOver = info;
}

// The player's rank and time, the laps with their total, and the time against the best.
void buildPlayerColumn(tx::SceneObject& stage, OverView& view) {
  // Centre of the right column. The lap rows, 390 wide, span 19 to 409, clear of the table
  // backing, which ends at -4.
  const float x = 214;
  widgets::stretched(stage, "RankBack", "results/rank", {64, 64}, {x - 150, 112});
  view.txtRank = widgets::text(stage, "txtRank", "", 30, {64, 64}, {x - 150, 112}, kCaption);
  view.txtTime = widgets::text(stage, "txtTime", "", 30, {170, 44}, {x - 20, 122});
  view.txtFirstPass = widgets::tagged(stage, "txtFirstPass", TextTag::First_Pass, "First Clear", 22,
                                      {170, 30}, {x - 20, 90}, kCaption);

  // There is room for three laps and the total: rows 22 high from y 70 end at 4, and the total, 26
  // high, ends at -22, above the best-time line whose top is at -38. A fourth lap would push the
  // total into that line.
  tx::RectTransform* laps = rowParent(stage, "overLapInfoPos", {390, kLapHeight}, {x, 70});
  view.overLapInfoPos = laps;
  tx::SceneObject* row = rowTemplate(*laps, "overLapInfo", {390, kLapHeight});
  auto* lap = row->addComponent<OverLapInfo>();
  lap->lap =
      widgets::label(*row, "lap", "", 16, {70, kLapHeight}, {-158, 0}, kWhite, tx::TextAnchor::MiddleLeft);
  lap->time = widgets::text(*row, "time", "", 16, {96, kLapHeight}, {-66, 0});
  lap->useNosAndCrash = widgets::label(*row, "useNosAndCrash", "", 14, {200, kLapHeight}, {90, 0}, kSoft,
                                       tx::TextAnchor::MiddleLeft);
  view.overLapInfo = lap;
  // Under the last lap row; the panel puts it there.
  tx::Text* total = widgets::label(laps->object(), "txtToatl", "", 18, {390, kLapHeight + 4}, {0, 0},
                                   kCaption, tx::TextAnchor::MiddleLeft);
  // Anchored like a row template, so the same offsets apply: below three laps its y is -66. It is
  // the line itself and not a template, so it stays active.
  tx::RectTransform* totalRt = total->getComponent<tx::RectTransform>();
  totalRt->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  totalRt->setPivot({0.5f, 1.0f});
  view.txtToatl = total;

  view.txtRecord =
      widgets::tagged(stage, "txtRecord", TextTag::Best_Time, "", 18, {80, 28}, {x - 150, -52}, kSoft);
  view.txtBestTime = widgets::text(stage, "txtBestTime", "", 20, {120, 28}, {x - 40, -52});
  // Not the same field as txtTime at the top of the column; the two names differ only in the case
  // of one letter.
  view.txttime = widgets::text(stage, "txttime", "", 20, {130, 28}, {x + 100, -52});
}

// One award: caption, coin and amount in a panel of its own (the amount's parent), so it can slide.
struct Award {
  tx::Text* amount;
  tx::Text* caption;  // none on the total
};

// With a tag the caption is a tagged text and `english` is its wording; without one it is a plain
// text that the caller may rewrite. When `withCaption` is false, both are ignored, the returned
// caption is null, and coin and amount move up to the middle.
Award awardPanel(tx::SceneObject& prize, const std::string& name, std::optional<TextTag> tag,
                 const std::string& english, tx::Vec2 size, tx::Vec2 pos, int amountSize,
                 bool withCaption = true) {
  tx::Image* panel = widgets::stretched(prize, name, "", size, pos, kAward);
  tx::Text* caption = nullptr;
  if (withCaption) {
    // For a 126 x 46 slot the caption is centred at y 12 in a box of 118 x 18, which leaves 2
    // units to the panel's top edge.
    const tx::Vec2 at{0, size.y / 2 - 11}, box{size.x - 8, 18};
    caption = tag ? widgets::tagged(panel->object(), "Caption", *tag, english, 13, box, at, kSoft)
                  : widgets::text(panel->object(), "Caption", english, 13, box, at, kSoft);
  }
  const float y = withCaption ? -7.0f : 0.0f;
  // Placed from the left edge: in a 126-wide slot the coin spans -54 to -32 and the amount's box
  // begins at -31, so the two stay side by side at any panel width.
  widgets::stretched(panel->object(), "Coin", "icons/coin", {22, 22}, {-size.x / 2 + 20, y});
  return {widgets::text(panel->object(), "Amount", "", amountSize, {size.x - 40, 24}, {12, y}, kCaption),
          caption};
}

void buildAwards(tx::SceneObject& stage, OverView& view) {
  // One parent for all four awards, so they can be shown or hidden together. It is stretched over
  // the stage, which keeps their positions in the stage's own centre-based coordinates.
  tx::SceneObject* prize = stage.createChild("Prize");
  widgets::fill(*prize);
  view.Prize = prize;
  const tx::Vec2 slot{126, 46};
  // The slots sit 132 apart and are 126 wide, leaving gaps of 6 across 19 to 409, the same span as
  // the lap rows. The total below them reaches down to -160, above the bottom bar's top edge at
  // -174.
  const float x = 214, y = -96;
  view.txtFirstPassPrize =
      awardPanel(*prize, "FirstPassPrize", TextTag::First_Pass, "First Clear", slot, {x - 132, y}, 18).amount;
  // The panel writes the star count into this caption.
  Award star = awardPanel(*prize, "StarPrize", std::nullopt, "", slot, {x, y}, 18);
  view.txtStarPrize = star.amount;
  // The one caption that is kept; the other awards use only the amount.
  view.txtForStar = star.caption;
  view.txtRecondPrize =
      awardPanel(*prize, "RecondPrize", TextTag::New_Recond, "New Record!", slot, {x + 132, y}, 18).amount;
  view.txtAllRecond =
      awardPanel(*prize, "AllRecond", std::nullopt, "", {210, 36}, {x, y - 46}, 24, false).amount;
}

void buildBottomBar(tx::SceneObject& stage, OverView& view) {
  // Button positions below are relative to this bar, so their y of 0 means -206 on the stage.
  tx::Image* bar = widgets::image(stage, "bottom", {854, 64}, {0, -206}, {0, 0, 0, 0.45f});
  view.bottom = bar->getComponent<tx::RectTransform>();
  view.btnRunAgain = widgets::taggedButton(bar->object(), "btnRunAgain", "buttons/blue", TextTag::Run_Again,
                                           "Race Again", 22, {200, 52}, {-270, 0});
  tx::Button* free =
      widgets::button(bar->object(), "btnGetFreeCoins", "", {220, 52}, {0, 0}, tx::Color::white());
  free->object().getComponent<tx::Image>()->setSprite(widgets::sprite("buttons/orange"));
  // From here on the label is found only as "txt", so the next line has to look it up by the new
  // name.
  free->object().find("Text")->name = "txt";
  // Narrowed and shifted to make room for the icon: the label starts at -58, and the icon ends at
  // -60.
  widgets::rect(*free->object().find("txt"), {160, 52}, {22, 0});
  widgets::stretched(free->object(), "Icon", "icons/gift", {36, 36}, {-78, 2});
  view.btnGetFreeCoins = free;
  view.btnContinue = widgets::taggedButton(bar->object(), "btnContinue", "buttons/green", TextTag::Continue,
                                           "Continue", 22, {200, 52}, {270, 0});
}

// The double-reward offer: a see-through cover that darkens after a while and shows the offer box.
tx::SceneObject* buildRewardTemplate(tx::SceneObject& holder) {
  tx::SceneObject* root = holder.createChild("Reward");
  widgets::fill(*root);
  auto* offer = root->addComponent<RewardPanel>();
  offer->img = root->addComponent<tx::Image>();
  // Alpha 0 at the start; RewardPanel holds this image as the cover to darken.
  offer->img->setColor({0, 0, 0, 0});
  tx::Image* box = widgets::image(*root, "TanKuang", {420, 250}, {0, 10}, tx::Color::white(), "frames/panel");
  offer->TanKuang = &box->object();
  widgets::tagged(box->object(), "Title", TextTag::Double_Rewards, "Double Rewards", 30, {380, 44}, {0, 86},
                  kCaption);
  widgets::tagged(box->object(), "Info", TextTag::Double_the_rewards_you_get_in_the_game,
                  "Double the rewards you earn in races", 18, {360, 60}, {0, 30});
  widgets::stretched(box->object(), "Coins", "icons/coin", {56, 56}, {0, -26});
  offer->btnGet = widgets::taggedButton(box->object(), "btnGet", "buttons/orange", TextTag::Get_the_Prize,
                                        "Claim Prize", 22, {180, 54}, {0, -86});
  offer->btnCanel = widgets::faceButton(box->object(), "btnCanel", "icons/close", {46, 46}, {188, 104});
  // Switched off itself, besides hanging under the inactive Templates, so an active parent alone
  // would not show it.
  root->setActive(false);
  return root;
}

}  // namespace

// OverView sits on the panel object, which stays active, while everything drawn hangs under UI,
// which is switched off once it is built. The helpers create the widgets and store them in the
// view's fields, so a widget added here reaches the panel's code only when its field is set too.
tx::SceneObject* buildResultsPanel(tx::SceneObject& canvas) {
  tx::SceneObject* panel = canvas.createChild("OverView");
  widgets::fill(*panel);
  auto* view = panel->addComponent<OverView>();
  tx::SceneObject* ui = panel->createChild("UI");
  widgets::fill(*ui);
  view->UIGameObject = ui;

  buildBannerStage(*ui, *view);
  // Made after the banner stage, so it is drawn over it when both are active.
  tx::Image* stage = widgets::image(*ui, "imgSettlement", {0, 0}, {}, kDim);
  widgets::fill(stage->object());
  view->imgSettlement = stage;
  widgets::tagged(stage->object(), "Title", TextTag::Result, "Results", 30, {300, 40}, {0, 216}, kCaption);
  buildStars(stage->object(), *view);
  buildRanking(stage->object(), *view);
  buildPlayerColumn(stage->object(), *view);
  buildAwards(stage->object(), *view);
  buildBottomBar(stage->object(), *view);
  // Only the results stage is switched off; the banner stage stays active, so it is what appears
  // first when UI is switched on.
  stage->object().setActive(false);

  // Templates the panel copies; outside the widget tree, never shown themselves.
  tx::SceneObject* templates = panel->createChild("Templates");
  widgets::fill(*templates);
  templates->setActive(false);
  view->Reward = buildRewardTemplate(*templates);

  ui->setActive(false);
  OverView::Instance = view;  // until the panel publishes itself
  return panel;
}
