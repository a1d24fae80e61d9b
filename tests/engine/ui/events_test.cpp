/*
 * Drives the event system with scripted pointer input on small canvases and checks who is hit, who
 * hears which event and what state the widgets end in. Pointer calls such as es().pointerDown wait
 * in a queue until step() runs a frame, so expectations about their effects come after a step. A
 * ray picks the topmost graphic under the point, and the event then goes to the nearest object up
 * the parents that handles it. Presses, drags and selection build on that choice. The Recorder log
 * g_events is global and outlives a test, so tests that use it clear it before sending input.
 */
#include "UiFixture.h"

namespace tx::test {
namespace {

// Keeps the order of the hits, so a single comparison checks both which graphics were hit and
// which one lies on top.
std::vector<std::string> names(const std::vector<Graphic*>& gs) {
  std::vector<std::string> out;
  for (Graphic* g : gs) out.push_back(g->object().name);
  return out;
}

using Names = std::vector<std::string>;

// A child's rectangle is measured from its parent's corner, so AChild covers 160 to 210 on both
// axes, A 100 to 300 and B 150 to 350. The point (170, 170) is therefore in all of them.
TEST_F(UiTest, RaycastFindsTopmostFirstAndSkipsWhatCannotBeHit) {
  Canvas* canvas = makeCanvas();
  SceneObject& root = canvas->object();
  Image* a = image(root, "A", {100, 100, 200, 200});
  image(a->object(), "AChild", {60, 60, 50, 50});
  Image* b = image(root, "B", {150, 150, 200, 200});
  Vec2 p{170, 170};  // inside all three

  // Later siblings draw on top of earlier ones and of their children.
  EXPECT_EQ(names(es().raycastAll(p)), (Names{"B", "AChild", "A"}));
  EXPECT_EQ(es().raycast(p), &b->object());

  // B is taken out of the hits in three separate ways: by the flag, by its object and by its
  // component. The first two are undone before the next is tried, so each is tested alone. The
  // last stays in force, which is why hiding A afterwards leaves nothing to hit.
  b->raycastTarget = false;
  EXPECT_EQ(names(es().raycastAll(p)), (Names{"AChild", "A"}));
  b->raycastTarget = true;
  b->object().setActive(false);
  EXPECT_EQ(names(es().raycastAll(p)), (Names{"AChild", "A"}));
  b->object().setActive(true);
  b->setEnabled(false);
  EXPECT_EQ(names(es().raycastAll(p)), (Names{"AChild", "A"}));
  a->object().setActive(false);  // takes its child along
  EXPECT_TRUE(es().raycastAll(p).empty());
  EXPECT_EQ(es().raycast({5, 5}), nullptr);
}

// Dialog is created before Hud, so the result has to come from sortingOrder and not from creation
// order.
TEST_F(UiTest, HigherSortingOrderCanvasIsHitFirst) {
  Canvas* top = makeCanvas("Dialog", 10);
  Canvas* bottom = makeCanvas("Hud", 0);
  image(bottom->object(), "HudButton", {0, 0, 300, 300});
  image(top->object(), "Shade", {0, 0, 854, 480});
  EXPECT_EQ(names(es().raycastAll({50, 50})), (Names{"Shade", "HudButton"}));
  // Only the Canvas component is switched off. Its object and the Shade image stay active, yet the
  // image can no longer be hit.
  top->setEnabled(false);
  EXPECT_EQ(names(es().raycastAll({50, 50})), (Names{"HudButton"}));
}

TEST_F(UiTest, ClickListenersAccumulateAndRunInRegistrationOrder) {
  Canvas* canvas = makeCanvas();
  Button* btn = button(canvas->object(), "Play", {100, 100, 100, 50});
  std::vector<int> calls;
  btn->onClick.addListener([&] { calls.push_back(1); });
  btn->onClick.addListener([&] { calls.push_back(2); });
  // The button covers x 100 to 200 and y 100 to 150, so its centre is (150, 125), the point the
  // next tap spells out.
  tap(screenCenter(*btn->getComponent<RectTransform>()));
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  tap({150, 125});
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
  tap({50, 50});  // beside it
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(UiTest, ClickNeedsTheReleaseOnThePressedObject) {
  Canvas* canvas = makeCanvas();
  Button* a = button(canvas->object(), "A", {100, 100, 100, 50});
  Button* b = button(canvas->object(), "B", {300, 100, 100, 50});
  int ca = 0, cb = 0;
  a->onClick.addListener([&] { ++ca; });
  b->onClick.addListener([&] { ++cb; });

  // Press on A (x 100 to 200), release on B (x 300 to 400), all within one frame. Neither may
  // click: A is not under the release and B was not pressed.
  es().pointerDown(0, {150, 125});
  es().pointerMove(0, {350, 125});
  es().pointerUp(0, {350, 125});
  step();
  // The counters only go up, so a zero sum proves both are zero.
  EXPECT_EQ(ca + cb, 0);

  // Sliding off and back before releasing still clicks.
  es().pointerDown(0, {150, 125});
  // A step after each event spreads the gesture over several frames, so the pressed object has to
  // be remembered between them.
  step();
  es().pointerMove(0, {350, 125});
  step();
  es().pointerMove(0, {160, 125});
  step();
  // Without a position the release happens where the pointer last was, here (160, 125), which is
  // back on A.
  es().pointerUp(0);
  step();
  EXPECT_EQ(ca, 1);
  EXPECT_EQ(cb, 0);

  // The pressed button hidden before the release: nothing is clicked.
  es().pointerDown(0, {150, 125});
  step();
  // A stays hidden from here on, so the last case uses B.
  a->object().setActive(false);
  es().pointerUp(0);
  step();
  EXPECT_EQ(ca, 1);

  // Destroyed while held: the release finds nothing and nothing breaks.
  es().pointerDown(0, {350, 125});
  step();
  // The step after destroy runs a whole frame with the pointer still held on an object that is
  // gone. Only then does the release arrive.
  engine().destroy(&b->object());
  step();
  es().pointerUp(0);
  step();
  EXPECT_EQ(cb, 0);
}

TEST_F(UiTest, NonInteractableButtonTakesThePointerButDoesNotClick) {
  Canvas* canvas = makeCanvas();
  SceneObject& root = canvas->object();
  Button* behind = button(root, "Behind", {100, 100, 200, 200});
  Image* panel = image(root, "Panel", {100, 100, 200, 200});
  // The recorder sits on the parent of the disabled button, so it would hear a press that bubbled
  // past Nitro.
  panel->object().addComponent<Recorder>();
  Button* nitro = button(panel->object(), "Nitro", {50, 50, 100, 50});
  int behindClicks = 0, nitroClicks = 0;
  behind->onClick.addListener([&] { ++behindClicks; });
  nitro->onClick.addListener([&] { ++nitroClicks; });
  nitro->setInteractable(false);
  g_events.clear();

  // Nitro covers x 150 to 250 and y 150 to 200 on screen, so (200, 175) is its centre, with Panel
  // and Behind underneath.
  es().pointerDown(0, {200, 175});
  step();
  // Read while the finger is down, because a finger's pointer data is gone once it is lifted. The
  // disabled button still owns the press, and that is what keeps it from Panel.
  EXPECT_EQ(es().pointer(0)->pointerPress.get(), &nitro->object());
  EXPECT_EQ(nitro->state(), Selectable::State::Disabled);
  es().pointerUp(0);
  step();
  EXPECT_EQ(nitroClicks, 0);
  EXPECT_EQ(behindClicks, 0);
  // The panel hears the finger arrive and leave, never the press.
  EXPECT_EQ(g_events, (Names{"Panel:enter", "Panel:exit"}));
  // The disabled look is a tint the button puts on its own Image.
  EXPECT_NE(nitro->getComponent<Image>()->tint(), Color::white());

  nitro->setInteractable(true);
  tap({200, 175});
  EXPECT_EQ(nitroClicks, 1);
  // The press also selected the button, and the selection outlives the release, so the state does
  // not go back to normal.
  EXPECT_EQ(nitro->state(), Selectable::State::Selected);
}

TEST_F(UiTest, EventsBubbleToTheNearestHandlingParent) {
  Canvas* canvas = makeCanvas();
  Button* btn = button(canvas->object(), "Buy", {100, 100, 200, 60});
  // The label fills the whole button, so a ray into the button meets the text first. The text
  // handles no click, and the search goes on to its parent.
  SceneObject* label = &place(btn->object(), "Label", {0, 0, 200, 60})->object();
  label->addComponent<Text>()->setText("Buy");
  int clicks = 0;
  btn->onClick.addListener([&] { ++clicks; });
  EXPECT_EQ(es().raycast({150, 130}), label);  // the text is hit...
  tap({150, 130});
  EXPECT_EQ(clicks, 1);  // ...and the button answers
}

// The first delta is 115 - 103 = 12. It counts from the previous move and not from the press at
// 100, so the 3 px moved below the threshold are not made up for.
TEST_F(UiTest, DragBeginsPastTheThresholdAndCarriesDeltas) {
  Canvas* canvas = makeCanvas();
  Image* pad = image(canvas->object(), "Pad", {0, 0, 400, 400});
  auto* rec = pad->object().addComponent<DragRecorder>();

  es().pointerDown(0, {100, 100});
  step();
  es().pointerMove(0, {103, 100});  // under 10 px: not a drag yet
  step();
  EXPECT_EQ(rec->begins, 0);
  es().pointerMove(0, {115, 100});
  step();
  es().pointerMove(0, {115, 120});
  es().pointerMove(0, {115, 120});  // no movement, no drag event
  step();
  EXPECT_EQ(es().pointer(0)->pointerDrag.get(), &pad->object());
  // The release point differs from the last move, so the drag gets one more delta, (110 - 115, 125
  // - 120) = (-5, 5).
  es().pointerUp(0, {110, 125});
  step();
  EXPECT_EQ(rec->begins, 1);
  EXPECT_EQ(rec->ends, 1);
  EXPECT_EQ(rec->deltas, (std::vector<Vec2>{{12, 0}, {0, 20}, {-5, 5}}));
  EXPECT_EQ(rec->pressPosition, (Vec2{100, 100}));
  EXPECT_FALSE(es().isPointerDown(0));
}

TEST_F(UiTest, DragTakenByAParentCancelsTheButtonClick) {
  Canvas* canvas = makeCanvas();
  Image* list = image(canvas->object(), "List", {0, 0, 400, 400});
  auto* rec = list->object().addComponent<DragRecorder>();
  Button* card = button(list->object(), "Card", {50, 50, 100, 100});
  int clicks = 0;
  card->onClick.addListener([&] { ++clicks; });

  // The card has no drag handler, so the drag goes to its parent, the list. The finger moves 30 px
  // and is lifted at (100, 130), still on the card (50 to 150), so only the drag can have stopped
  // the click.
  es().pointerDown(0, {100, 100});
  es().pointerMove(0, {100, 130});
  es().pointerUp(0, {100, 130});
  step();
  EXPECT_EQ(rec->begins, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(card->state(), Selectable::State::Selected);  // it was pressed, then let go by the drag
}

TEST_F(UiTest, EnterAndExitFollowThePointerThroughTheHierarchy) {
  Canvas* canvas = makeCanvas();
  Image* bar = image(canvas->object(), "Bar", {0, 0, 400, 100});
  bar->object().addComponent<Recorder>();
  image(bar->object(), "Left", {0, 0, 100, 100})->object().addComponent<Recorder>();
  image(bar->object(), "Right", {200, 0, 100, 100})->object().addComponent<Recorder>();
  const int mouse = EventSystem::kMousePointer;
  g_events.clear();

  es().pointerMove(mouse, {50, 50});
  step();
  // Entering runs from the hit object up through its parents.
  EXPECT_EQ(g_events, (Names{"Left:enter", "Bar:enter"}));
  g_events.clear();
  es().pointerMove(mouse, {150, 50});  // the bar itself, between the two
  es().pointerMove(mouse, {250, 50});
  step();
  // The bar is absent because it is under the pointer or a parent of what is under it the whole
  // time. Moves in one frame are handled one by one, not merged.
  EXPECT_EQ(g_events, (Names{"Left:exit", "Right:enter"}));
  g_events.clear();
  es().pointerMove(mouse, {600, 300});
  step();
  // Exits come in the order the objects were entered: the bar has been hovered since the first
  // move, Right only since the last one.
  EXPECT_EQ(g_events, (Names{"Bar:exit", "Right:exit"}));

  // A finger enters where it lands and leaves everything when lifted; a lifted finger hovers nothing.
  g_events.clear();
  es().pointerDown(3, {50, 50});
  es().pointerUp(3);
  // This move comes after the lift, so it must not make Right enter. The click is delivered before
  // the exits.
  es().pointerMove(3, {250, 50});
  step();
  EXPECT_EQ(g_events, (Names{"Left:enter", "Bar:enter", "Left:down", "Left:up", "Left:click", "Left:exit",
                             "Bar:exit"}));
  EXPECT_EQ(es().pointer(3), nullptr);
}

TEST_F(UiTest, WidgetAppearingUnderAHeldFingerGetsTheEnter) {
  Canvas* canvas = makeCanvas();
  Image* pop = image(canvas->object(), "Pop", {0, 0, 100, 100});
  pop->object().addComponent<Recorder>();
  pop->object().setActive(false);
  g_events.clear();
  // Nothing is under the finger when it lands, and no pointer call follows. The enter can only
  // come from the frame working out the hover anew, and the press itself is not delivered late.
  es().pointerDown(0, {50, 50});
  step();
  pop->object().setActive(true);
  step();
  EXPECT_EQ(g_events, (Names{"Pop:enter"}));
}

TEST_F(UiTest, PressSelectsAndPressElsewhereDeselects) {
  Canvas* canvas = makeCanvas();
  Button* btn = button(canvas->object(), "Btn", {0, 0, 100, 100});
  // Floor can be hit but not selected, and pressing it is enough to clear the selection.
  image(canvas->object(), "Floor", {200, 0, 100, 100});
  auto* trigger = btn->object().addComponent<EventTrigger>();
  int selects = 0, deselects = 0, updates = 0;
  trigger->entry(EventTriggerType::Select).addListener([&](BaseEventData&) { ++selects; });
  trigger->entry(EventTriggerType::Deselect).addListener([&](BaseEventData&) { ++deselects; });
  trigger->entry(EventTriggerType::UpdateSelected).addListener([&](BaseEventData&) { ++updates; });

  tap({50, 50});
  EXPECT_EQ(es().selected(), &btn->object());
  step();
  step();
  tap({250, 50});
  EXPECT_EQ(es().selected(), nullptr);
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(deselects, 1);
  // Input is handled before the selected object gets its update. So the first tap's frame already
  // counts, and the second tap's frame, which deselects, does not.
  EXPECT_EQ(updates, 3);  // the frame of the tap and the two after it
}

TEST_F(UiTest, ButtonsWorkWhileTheGameIsPaused) {
  Canvas* canvas = makeCanvas();
  Button* resume = button(canvas->object(), "Resume", {0, 0, 100, 100});
  int clicks = 0;
  resume->onClick.addListener([&] { ++clicks; });
  // Frames still run at time scale 0, and input must not depend on scaled time.
  clock().timeScale = 0.0f;
  tap({50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PointerHeldAcrossASceneLoadIsReleasedQuietly) {
  Canvas* canvas = makeCanvas();
  Button* play = button(canvas->object(), "Play", {0, 0, 100, 100});
  int clicks = 0;
  play->onClick.addListener([&] { ++clicks; });
  es().pointerDown(0, {50, 50});
  step();
  engine().loadScene("ui");
  step();
  // Capturing starts after the load, so only messages about the release count. The press is still
  // known then, so the release must not be reported as one without a press.
  LogCapture log;
  es().pointerUp(0);
  step();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log.count(LogLevel::Warning), 0);
  EXPECT_FALSE(es().isPointerDown(0));
}

TEST_F(UiTest, InputIsHandledAtTheNextFrameAndOddSequencesAreLogged) {
  Canvas* canvas = makeCanvas();
  Button* btn = button(canvas->object(), "Btn", {0, 0, 100, 100});
  int clicks = 0;
  btn->onClick.addListener([&] { ++clicks; });
  es().pointerDown(0, {50, 50});
  es().pointerUp(0, {50, 50});
  EXPECT_EQ(clicks, 0);
  step();
  EXPECT_EQ(clicks, 1);

  LogCapture log;
  // Pointer 5 was not pressed in this test, so its release earns a warning and no click.
  es().pointerUp(5, {50, 50});
  es().pointerDown(0, {50, 50});
  es().pointerDown(0, {50, 50});  // the first press is released before the second
  es().pointerUp(0, {50, 50});
  step();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "pointer 5 released without a press"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "pointer 0 pressed again"));
  // One click comes from the first tap, one from the release forced by the repeated press and one
  // from the final release.
  EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace tx::test
