// The daily sign-in on the menu canvas (854 x 480 reference): seven day slots in a row, each with its day
// number, the gift's picture and amount, the taken tick and the lock; the sign and close buttons.
#include <string>
#include <utility>

#include "content/menu/MenuLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/Sign.h"

namespace {

const tx::Color kDim{0.02f, 0.03f, 0.06f, 0.78f};
const tx::Color kBacking{0.07f, 0.09f, 0.14f, 1.0f};
const tx::Color kCaption{0.99f, 0.83f, 0.3f, 1.0f};
const tx::Color kSlot{0.16f, 0.2f, 0.3f, 1.0f};
const tx::Color kLastSlot{0.45f, 0.3f, 0.08f, 1.0f};  // the car day stands out
constexpr float kSlotStep = 96;

const char* pictureOf(SignGift::Kind kind) {
  switch (kind) {
    case SignGift::Kind::Nos:
      return "icons/nitro";
    case SignGift::Kind::Coins:
      return "icons/coin";
    case SignGift::Kind::Diamonds:
      return "icons/diamond";
    case SignGift::Kind::Car:
      return "sign/car";
  }
  return "";
}

// Day `day` (from 0): its number, the gift, and the taken and locked marks over it.
void buildSlot(tx::SceneObject& box, Sign& sign, int day) {
  const SignGift& gift = Sign::kGifts[static_cast<size_t>(day)];
  const bool car = gift.kind == SignGift::Kind::Car;
  const float x = kSlotStep * (static_cast<float>(day) - (Sign::kGiftCount - 1) / 2.0f);
  tx::Image* face = widgets::image(box, "Day" + std::to_string(day + 1), {88, 156}, {x, 18},
                                   car ? kLastSlot : kSlot, "frames/panel");
  tx::SceneObject& slot = face->object();
  widgets::text(slot, "txtDay", std::to_string(day + 1), 26, {80, 32}, {0, 56}, kCaption);
  widgets::picture(slot, "imgGift", pictureOf(gift.kind), car ? tx::Vec2{76, 76} : tx::Vec2{58, 58}, {0, 4});
  if (!car) widgets::text(slot, "txtAmount", std::to_string(gift.amount), 20, {84, 28}, {0, -48});
  tx::Image* taken = widgets::picture(slot, "imgGeted", "icons/check", {50, 50}, {22, -22});
  tx::Image* locked = widgets::picture(slot, "imgLocked", "icons/lock", {44, 44}, {-24, -22});
  taken->object().setActive(false);
  sign.Geteds.emplace_back(taken);
  sign.Locked.emplace_back(locked);
}

// The frame sprite is see-through inside: an opaque cross of two rects fills its outline short of the
// rounded corners, so the garage does not show behind the gifts.
void buildBacking(tx::SceneObject& ui, tx::Vec2 size) {
  constexpr float kEdge = 10, kCorner = 34;
  tx::SceneObject* backing = ui.createChild("Backing");
  widgets::rect(*backing, size, {0, 0});
  const tx::Vec2 across{size.x - 2 * kEdge, size.y - 2 * kCorner},
      down{size.x - 2 * kCorner, size.y - 2 * kEdge};
  for (auto [name, part] : {std::pair{"Across", across}, std::pair{"Down", down}})
    widgets::stretched(*backing, name, "", part, {0, 0}, kBacking);
}

}  // namespace

tx::SceneObject* buildSignPanel(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("Sign");
  widgets::fill(*root);
  auto* sign = root->addComponent<Sign>();
  tx::SceneObject* ui = widgets::panel(*root, "UI", kDim);
  sign->panel = ui;

  buildBacking(*ui, {730, 380});
  tx::SceneObject& box =
      widgets::image(*ui, "Box", {730, 380}, {0, 0}, tx::Color::white(), "frames/panel")->object();
  widgets::tagged(box, "Title", TextTag::_7Days_gifts, "7-Day Gifts", 32, {500, 48}, {0, 150}, kCaption);
  for (int day = 0; day < Sign::kGiftCount; ++day) buildSlot(box, *sign, day);

  sign->btnSign = widgets::taggedButton(box, "btnSign", "buttons/green", TextTag::Get_the_Prize,
                                        "Claim Prize", 22, {230, 60}, {0, -130});
  sign->btnClose = widgets::pictureButton(box, "btnClose", "icons/close", {50, 50}, {338, 162});

  ui->setActive(false);
  return root;
}
