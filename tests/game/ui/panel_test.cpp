// The panel framework: one live instance per panel class, showing and hiding, the button bindings
// and the small input helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/MyButton.h"
#include "game/ui/PanelBase.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using uitest::UiGameTest;

// A panel that counts frames in a routine of its own, to show it keeps running while hidden.
class ProbePanel : public PanelBase<ProbePanel> {
  TX_COMPONENT(ProbePanel)
 public:
  int ticks = 0;
  bool derivedCreated = false;
  // Once the base call returns, Instance must already point at this panel, so a derived panel can
  // rely on it in the rest of its own onCreate. The flag records that for the test to read.
  void onCreate() override {
    PanelBase<ProbePanel>::onCreate();
    derivedCreated = Instance.get() == this;  // the base ran first
  }
  // Counts after each awaited frame, so three frames after the start give three ticks. The loop
  // has no exit of its own.
  tx::Routine Count() {
    for (;;) {
      co_await tx::nextFrame();
      ++ticks;
    }
  }
};

// A second class with its own PanelBase instantiation, and therefore its own Instance. It is never
// given a UIGameObject here, which also makes it the panel for the case without a widget root.
class OtherPanel : public PanelBase<OtherPanel> {
  TX_COMPONENT(OtherPanel)
};

// The panel component sits on the holder and its widgets on a child. Hiding switches off just the
// child, so the holder stays active and the panel's routines go on.
void buildPanelScene(tx::Scene& s) {
  tx::SceneObject* holder = s.createObject("Probe");
  auto* panel = holder->addComponent<ProbePanel>();
  panel->UIGameObject = holder->createChild("UI");
  s.createObject("Other")->addComponent<OtherPanel>();
}

class PanelTest : public UiGameTest {};

TEST_F(PanelTest, InstanceIsTheLivePanelWhileShownOrHiddenAndGoesWithItsScene) {
  tx::engine().registerScene("Panels", buildPanelScene);
  tx::engine().registerScene("Empty", [](tx::Scene&) {});
  tx::engine().loadScene("Panels");
  step();
  ProbePanel* panel = tx::engine().findByName("Probe")->getComponent<ProbePanel>();
  ASSERT_EQ(ProbePanel::Instance.get(), panel);
  EXPECT_TRUE(panel->derivedCreated);
  EXPECT_TRUE(OtherPanel::Instance);  // one instance per class, side by side
  // The two panel classes are unrelated types, so their pointers are compared as plain addresses.
  EXPECT_NE(static_cast<void*>(OtherPanel::Instance.get()), static_cast<void*>(panel));

  panel->startRoutine(panel->Count());
  panel->Hide();
  EXPECT_FALSE(panel->UIGameObject->activeSelf());
  EXPECT_TRUE(panel->object().activeSelf());
  // The routine was started before Hide, so three ticks in these three frames show that hiding did
  // not stop it.
  step(3);
  EXPECT_EQ(panel->ticks, 3);
  EXPECT_EQ(ProbePanel::Instance.get(), panel);
  panel->Show();
  EXPECT_TRUE(panel->UIGameObject->activeSelf());

  tx::engine().loadScene("Empty");
  step();
  // Nothing clears Instance by hand here: it must become empty when the scene that held the panel
  // is replaced, or later code would reach a dead panel.
  EXPECT_FALSE(ProbePanel::Instance);
  EXPECT_FALSE(OtherPanel::Instance);
}

TEST_F(PanelTest, ShowAndHideWithoutAWidgetRootAreLoggedAndSkipped) {
  auto* panel = scene().createObject("Bare")->addComponent<OtherPanel>();
  // Capture starts after the component is added, so the count of two covers just the calls to Show
  // and Hide, one warning each.
  tx::LogCapture log;
  panel->Show();
  panel->Hide();
  EXPECT_EQ(log.count(tx::LogLevel::Warning), 2);
  EXPECT_TRUE(panel->object().activeSelf());
}

// Each of the nine bindings, clicked once: what the handler was given.
TEST_F(PanelTest, EveryBindingPassesItsBoundArguments) {
  tx::SceneObject* root = canvas();
  std::vector<std::string> heard;
  auto say = [&heard](std::string s) { heard.push_back(std::move(s)); };
  tx::SceneObject* target = root->createChild("Target");

  // One row per form of RegisterBtn: the button's name, a function that binds a handler to it, and
  // the text that handler must report. The name matters, because rows b2, b5 and b6 expect to read
  // it back from the button.
  struct Case {
    const char* name;
    std::function<void(tx::Button*)> bind;
    std::string expect;
  };
  // The form of RegisterBtn is picked by the handler's parameters together with the extra
  // arguments bound after it. In b0 the handler gets the bound target and not the button, hence
  // "go:Target"; in b3 the bound 7 comes back as "num:7".
  const std::vector<Case> cases = {
      {"b0", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&](tx::SceneObject* go) { say("go:" + go->name); }, target); },
       "go:Target"},
      {"b1", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&] { say("null"); }); }, "null"},
      {"b2", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&](const std::string& n) { say("name:" + n); }); },
       "name:b2"},
      {"b3", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&](int n) { say("num:" + std::to_string(n)); }, 7); },
       "num:7"},
      {"b4", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&](bool v) { say(v ? "bool:true" : "bool:false"); }, false); },
       "bool:false"},
      {"b5", [&](tx::Button* b) { PanelCore::RegisterBtn(b, [&](tx::Button* btn) { say("button:" + btn->object().name); }); },
       "button:b5"},
      {"b6",
       [&](tx::Button* b) {
         // This handler gets both the clicked button and the bound number, so b6 with 3 reads
         // "buttonint:b6:3".
         PanelCore::RegisterBtn(
             b, [&](tx::Button* btn, int i) { say("buttonint:" + btn->object().name + ":" + std::to_string(i)); }, 3);
       },
       "buttonint:b6:3"},
      {"b7",
       [&](tx::Button* b) {
         // The two flags differ on purpose: true, false reads "10", while swapped arguments would
         // read "01".
         PanelCore::RegisterBtn(
             b, [&](bool x, bool y) { say(std::string("two:") + (x ? "1" : "0") + (y ? "1" : "0")); }, true, false);
       },
       "two:10"},
      {"b8",
       [&](tx::Button* b) {
         PanelCore::RegisterBtn(
             b, [&](LanguageType lt) { say("lang:" + std::to_string(static_cast<int>(lt))); }, LanguageType::Chinese);
       },
       "lang:1"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Buttons stand 90 apart, from x = 60 for the first to x = 780 for the ninth, so they do not
    // share a centre.
    tx::Button* b = button(*root, cases[i].name, {60.0f + 90.0f * static_cast<float>(i), 100});
    cases[i].bind(b);
    // Emptied before each click, so the comparison with a one-element list also fails if a handler
    // runs twice or an earlier button's handler runs again.
    heard.clear();
    // The click event is raised directly, without a pointer, so this test covers the binding
    // alone; the next one goes through a real tap.
    b->onClick.invoke();
    EXPECT_EQ(heard, std::vector<std::string>{cases[i].expect}) << cases[i].name;
  }
}

TEST_F(PanelTest, BindingsAccumulateInOrderAndNameIsReadAtTheClick) {
  tx::SceneObject* root = canvas();
  tx::Button* b = button(*root, "btnNext", {200, 200});
  std::vector<std::string> heard;
  PanelCore::RegisterBtn(b, [&] { heard.push_back("first"); });
  PanelCore::RegisterBtn(b, [&](const std::string& n) { heard.push_back(n); });
  step();
  tap(*b);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "btnNext"}));
  // The binding was made under the old name. Hearing the new one after this shows that the name is
  // looked up at each click and not stored when the handler is bound.
  b->object().name = "btnRenamed";
  tap(*b);
  // The list is not cleared between the taps, so it holds both rounds, each in the order of
  // binding.
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "btnNext", "first", "btnRenamed"}));
}

TEST_F(PanelTest, BindingAMissingButtonOrHandlerIsLoggedAndSkipped) {
  tx::LogCapture log;
  // Two separate refusals, one error each: first an empty button reference with a working handler,
  // then a real button with an empty handler. Neither may leave a listener behind.
  PanelCore::RegisterBtn(tx::Ref<tx::Button>(), [] {});
  tx::Button* b = button(*canvas(), "btn", {100, 100});
  PanelCore::RegisterBtn(b, RegisterNull());
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
  EXPECT_EQ(b->onClick.listenerCount(), 0);
}

TEST_F(PanelTest, MyButtonRunsOnlyItsLatestAction) {
  auto* my = scene().createObject("Marker")->addComponent<MyButton>();
  // Clicked through the interface, as a caller that knows nothing of MyButton would do it.
  IClick& click = *my;
  click.OnClick();  // nothing registered: nothing happens
  int first = 0, second = 0;
  my->RegisterClick([&] { ++first; });
  // A second registration replaces the first, unlike RegisterBtn, where handlers pile up.
  my->RegisterClick([&] { ++second; });
  click.OnClick();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(PanelTest, EventTriggerListenerIsOnePerObjectAndRelaysPointerEventsWithItsObject) {
  tx::SceneObject* root = canvas();
  tx::RectTransform* w = widget(*root, "btnBrakeG", {300, 200});
  w->object().addComponent<tx::Image>();
  // Get adds the component on the first call and finds it on the next. A second copy on the same
  // object would report each event twice.
  EventTriggerListener* l = EventTriggerListener::Get(&w->object());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(EventTriggerListener::Get(&w->object()), l);
  EXPECT_EQ(w->object().getComponents<EventTriggerListener>().size(), 1u);

  std::vector<std::string> heard;
  // Makes a handler that notes its label and the object it was given. The label is captured by
  // value, since the parameter is gone by the time the handler runs; the list is captured by
  // reference.
  auto rec = [&heard](const char* what) {
    return [&heard, what](tx::SceneObject* go) { heard.push_back(std::string(what) + ":" + go->name); };
  };
  l->onDown = rec("down");
  l->onUp = rec("up");
  l->onClick = rec("click");
  l->onEnter = rec("enter");
  l->onExit = rec("exit");
  l->onDown = rec("down2");  // assignment replaces
  bool entryRan = false;
  // This entry is for the same event as onDown, yet it is not expected to run: pointer events
  // reach the callbacks and not the entries.
  l->entry(tx::EventTriggerType::PointerDown).addListener([&](tx::BaseEventData&) { entryRan = true; });
  step();

  tx::Vec2 p = tx::screenCenter(*w);
  auto& es = tx::EventSystem::get();
  es.pointerMove(tx::EventSystem::kMousePointer, p);
  es.pointerDown(tx::EventSystem::kMousePointer, p);
  step();
  es.pointerUp(tx::EventSystem::kMousePointer, p);
  step();
  // The point {10, 10} lies well off the widget at {300, 200}, so this move produces the exit
  // event.
  es.pointerMove(tx::EventSystem::kMousePointer, {10, 10});
  step();
  // Releasing over the same widget gives up first and click after it. The label "down2" shows that
  // the later assignment took the place of "down".
  EXPECT_EQ(heard, (std::vector<std::string>{"enter:btnBrakeG", "down2:btnBrakeG", "up:btnBrakeG",
                                             "click:btnBrakeG", "exit:btnBrakeG"}));
  EXPECT_FALSE(entryRan);
}

// Handlers belong to the object they were set on. If a copy kept them, pressing it would act
// through captures made for the template.
TEST_F(PanelTest, CopiesOfInputHelpersStartWithoutHandlers) {
  tx::SceneObject* tmpl = tx::engine().templateScene().createObject("Template");
  auto* l = tmpl->addComponent<EventTriggerListener>();
  auto* my = tmpl->addComponent<MyButton>();
  int calls = 0;
  l->onDown = [&](tx::SceneObject*) { ++calls; };
  my->RegisterClick([&] { ++calls; });
  tx::SceneObject* copy = tx::engine().instantiate(*tmpl);
  EXPECT_FALSE(copy->getComponent<EventTriggerListener>()->onDown);
  // A copied button behaves like a new one: with nothing registered, a click does nothing, and the
  // shared counter stays at 0.
  copy->getComponent<MyButton>()->OnClick();
  EXPECT_EQ(calls, 0);
}

}  // namespace
