/*
 * Checks how mouse, touch and driver pointers find their target and which events that target gets.
 * Input enters in two ways: raw window pixels with y going down, written into the event system's
 * pointer input and processed by the next step, or the driver, which addresses objects by their
 * path. Small components record the events that arrive, and the tests compare them with what was
 * pressed. Canvas groups, covering windows, labels on buttons and an on-screen stick are the
 * places where a press may be let through, stopped or passed on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/Text.h"
#include "UiWorld.h"

namespace hv {
namespace {

using hvtest::UiWorld;

// Writes down every pointer event it gets, as "<kind> <pointer id>".
class EventLog : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public DragHandler {
 public:
  std::vector<std::string> events;
  // The sum of all drag deltas. The moves themselves are not written to the log; only the begin
  // and the end of a drag are.
  Vec2 dragged;
  void onPointerDown(PointerEventData& e) override { add("down", e); }
  void onPointerUp(PointerEventData& e) override { add("up", e); }
  void onPointerClick(PointerEventData& e) override { add("click", e); }
  void onPointerEnter(PointerEventData& e) override { add("enter", e); }
  void onPointerExit(PointerEventData& e) override { add("exit", e); }
  void onBeginDrag(PointerEventData& e) override { add("begin", e); }
  void onDrag(PointerEventData& e) override { dragged += e.delta; }
  void onEndDrag(PointerEventData& e) override { add("end", e); }
  int count(const std::string& kind) const {
    int n = 0;
    // A match has to start at the first character, and the space after the kind keeps it from
    // matching a longer word.
    for (auto& s : events)
      if (s.rfind(kind + " ", 0) == 0) n++;
    return n;
  }

 private:
  void add(const char* kind, const PointerEventData& e) { events.push_back(std::string(kind) + " " + std::to_string(e.pointerId)); }
};

// A pause menu's resume button under a window on a higher canvas that covers it.
struct Covered {
  // The button's listener holds a pointer to this struct, so an instance must stay where it was
  // made.
  UiWorld w;
  Button* button;
  CanvasGroup* menuGroup;
  CanvasGroup* windowGroup;
  int clicks = 0;
  Covered() : w("covered") {
    auto* canvas = w.canvas("Canvas");
    auto* menu = w.fill("PauseMenu", canvas);
    menuGroup = menu->addComponent<CanvasGroup>();
    button = w.control<Button>("ResumeButton", menu, {200, 60}, {0, 100});
    button->onClick.addListener([this] { clicks++; });
    auto* top = w.canvas("Popups", 10);
    auto* window = w.fill("TipWindow", top);
    // The image is what makes the window catch pointers. It covers the whole screen on a canvas
    // that is sorted above the menu's.
    window->addComponent<Image>()->color = {0, 0, 0, 0.5f};
    windowGroup = window->addComponent<CanvasGroup>();
  }
};

struct GroupCase {
  const char* what;
  float windowAlpha;
  bool windowBlocks;
  bool menuInteractable;
  bool buttonInteractable;
  // Whether the press lands on the button at all. It can be true with no click, since a control
  // that is not interactable still takes the hit.
  bool reaches;
  int clicks;
};

TEST(UiEventSystem, a_click_goes_through_click_through_windows_and_not_into_controls_that_are_not_interactable) {
  const GroupCase cases[] = {
      {"window in the way", 1, true, true, true, false, 0},
      {"invisible window still in the way", 0, true, true, true, false, 0},
      {"click-through window", 1, false, true, true, true, 1},
      {"menu group not interactable", 0, false, false, true, true, 0},
      {"button not interactable", 0, false, true, false, true, 0},
  };
  for (const auto& c : cases) {
    Covered s;
    s.windowGroup->alpha = c.windowAlpha;
    s.windowGroup->blocksRaycasts = c.windowBlocks;
    s.menuGroup->interactable = c.menuInteractable;
    s.button->setInteractable(c.buttonInteractable);
    // The driver's answer tells only what the pointer hit; the counter tells whether the button
    // acted on it.
    EXPECT_EQ(s.w.driver.click("Canvas/PauseMenu/ResumeButton"), c.reaches) << c.what;
    EXPECT_EQ(s.clicks, c.clicks) << c.what;
  }
}

TEST(UiEventSystem, a_group_that_ignores_its_parents_makes_its_controls_interactable_again) {
  Covered s;
  // Takes the window out of the way, so that only the menu's group could still stop the click.
  s.windowGroup->blocksRaycasts = false;
  s.menuGroup->interactable = false;
  auto* own = s.button->gameObject().addComponent<CanvasGroup>();
  // The button's own group ends the search upwards, so the menu group's flag no longer counts for
  // it.
  own->ignoreParentGroups = true;
  s.w.driver.click("Canvas/PauseMenu/ResumeButton");
  EXPECT_EQ(s.clicks, 1);
}

TEST(UiEventSystem, the_backends_mouse_in_window_pixels_clicks_what_is_drawn_under_it) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  // Near the top left, so a missed flip of the vertical axis misses the button.
  auto* go = w.make("Menu", &canvas->transform());
  auto& rt = RectTransform::of(*go);
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
  rt.sizeDelta = {100, 40};
  rt.setAnchoredPosition({10, -10});
  go->addComponent<Image>();
  int clicks = 0;
  go->addComponent<Button>()->onClick.addListener([&] { clicks++; });
  auto* log = go->addComponent<EventLog>();

  w.step();
  // A reference into the draw list, so it is read for the mouse position before the next step. The
  // list has its origin at the top left, which turns the offset of -10 into a y of 10.
  const UiDrawCmd& cmd = w.ui().drawList().cmds.at(0);
  EXPECT_NEAR(cmd.rect.x, 10, 1e-3f);
  EXPECT_NEAR(cmd.rect.y, 10, 1e-3f);

  auto& in = w.events().pointerInput();
  in.mousePresent = true;
  // The middle of the 100 x 40 button, at window pixel (60, 30).
  in.mousePosition = {cmd.rect.x + 50, cmd.rect.y + 20};
  w.step();
  // The mouse has pointer id -1.
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter -1"}));
  in.mouseLeft = true;
  // Held for three frames, which must still give a single down event.
  w.step(3);
  in.mouseLeft = false;
  w.step();
  EXPECT_EQ(clicks, 1);
  in.mousePosition = {600, 600};
  w.step();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter -1", "down -1", "up -1", "click -1", "exit -1"}));
}

TEST(UiEventSystem, a_finger_sliding_off_a_button_exits_it_and_releasing_elsewhere_is_no_click) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* run = w.rect("RunButton", canvas, {100, 100}, {300, 0});
  run->addComponent<Image>();
  auto* log = run->addComponent<EventLog>();
  auto& in = w.events().pointerInput();
  in.mousePresent = false;

  // Window pixels: the button's centre is at (940, 360).
  in.touches = {{7, {940, 360}}};
  w.step();
  // The button covers 310 to 410 in y, so the finger is now above it.
  in.touches = {{7, {940, 200}}};
  w.step();
  EXPECT_EQ(log->count("exit"), 1) << "finger still down but no longer over the button";
  in.touches.clear();
  w.step();
  EXPECT_EQ(log->count("click"), 0);
  // The release goes to the element that was pressed, wherever the finger is by then.
  EXPECT_EQ(log->count("up"), 1);
  EXPECT_EQ(log->events.front(), "enter 7");
}

TEST(UiEventSystem, two_fingers_drag_two_elements_each_with_its_own_deltas) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* left = w.rect("Stick", canvas, {200, 200}, {-400, 0});
  left->addComponent<Image>();
  auto* leftLog = left->addComponent<EventLog>();
  auto* right = w.rect("LookPad", canvas, {400, 400}, {300, 0});
  right->addComponent<Image>();
  auto* rightLog = right->addComponent<EventLog>();
  auto& in = w.events().pointerInput();
  in.mousePresent = false;

  in.touches = {{1, {240, 360}}, {2, {940, 360}}};
  w.step();
  for (int i = 1; i <= 4; ++i) {
    // Finger 1 goes 40 pixels right in four moves and finger 2 goes 80 pixels up. Window y falls
    // on the way up, so each move of -20 arrives as a delta of +20.
    in.touches = {{1, {240.0f + 10 * i, 360}}, {2, {940, 360.0f - 20 * i}}};
    w.step();
  }
  ASSERT_NE(w.events().pointer(2), nullptr);
  EXPECT_EQ(w.events().pointer(2)->delta, (Vec2{0, 20}));
  w.step();
  EXPECT_EQ(w.events().pointer(2)->delta, (Vec2{0, 0})) << "a finger that stays still has no delta";
  // Finger 1 is missing from the list, which counts as lifting it. Finger 2 stays where it was and
  // its drag goes on.
  in.touches = {{2, {940, 280}}};
  w.step();
  EXPECT_NEAR(leftLog->dragged.x, 40, 1e-3f) << "the move that starts the drag counts too";
  EXPECT_NEAR(leftLog->dragged.y, 0, 1e-3f);
  EXPECT_EQ(leftLog->count("end"), 1);
  EXPECT_NEAR(rightLog->dragged.x, 0, 1e-3f);
  EXPECT_NEAR(rightLog->dragged.y, 80, 1e-3f) << "up on the screen is up in the event";
  EXPECT_EQ(rightLog->count("end"), 0);
  EXPECT_EQ(w.events().pointer(1), nullptr);
  for (auto& e : rightLog->events) EXPECT_EQ(e.back(), '2');
}

TEST(UiEventSystem, a_label_on_a_button_passes_the_click_to_the_button_and_a_destroyed_target_is_harmless) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* button = w.control<Button>("Button", canvas, {200, 60});
  auto* label = w.fill("Label", button)->addComponent<Text>();
  // Makes the label itself take the hit, so the click has to travel up to its parent.
  label->raycastTarget = true;
  label->setText("Go");
  int clicks = 0;
  button->onClick.addListener([&] {
    clicks++;
    // Destroys the button from inside its own click, while the driver's release is still being
    // handled.
    w.engine.destroy(&button->gameObject());
  });
  ASSERT_TRUE(w.driver.press("Canvas/Button"));
  EXPECT_EQ(w.events().pointerTarget(UiEventSystem::kFirstDriverPointer), &label->gameObject());
  w.driver.release();
  EXPECT_EQ(clicks, 1);
  w.step();
  // The path no longer leads to an object, so the driver reports failure.
  EXPECT_FALSE(w.driver.click("Canvas/Button"));
  EXPECT_EQ(clicks, 1);
}

struct StickWorld {
  UiWorld w{"stick"};
  OnScreenJoystick* stick;
  StickWorld() {
    auto* canvas = w.canvas("Canvas");
    // Two screen pixels per canvas unit.
    auto* scaler = canvas->gameObject().addComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    auto* knob = w.rect("Knob", canvas, {80, 80});
    knob->addComponent<Image>();
    stick = knob->addComponent<OnScreenJoystick>();
    // Laid out after the stick was made, as a scene builder may.
    RectTransform::of(*knob).setAnchoredPosition({-200, -100});
    stick->movementRange = 50;
  }
  Vec2 knobPos() { return RectTransform::of(stick->gameObject()).anchoredPosition(); }
};

TEST(OnScreenJoystick, a_drag_gives_the_offset_over_the_range_clamped_and_release_puts_it_back) {
  StickWorld s;
  // The final false leaves the finger down. 60 pixels are 30 canvas units, and 30 over the range
  // of 50 gives 0.6; the knob goes from -200 to -170.
  s.w.driver.drag("Canvas/Knob", {60, 0}, 3, false);  // 30 canvas units right
  EXPECT_NEAR(s.stick->value().x, 0.6f, 1e-4f);
  EXPECT_NEAR(s.stick->value().y, 0.0f, 1e-4f);
  EXPECT_NEAR(s.knobPos().x, -170, 1e-3f);

  // The offset is now (30, 200) units, about 202 long. It is cut to 50 with its direction kept, so
  // y comes to about 0.99.
  s.w.driver.moveBy({0, 400});  // far up and right: clamped to the rim
  Vec2 v = s.stick->value();
  EXPECT_NEAR(v.length(), 1.0f, 1e-4f);
  EXPECT_GT(v.y, 0.9f);
  EXPECT_NEAR((s.knobPos() - Vec2{-200, -100}).length(), 50, 1e-3f);

  s.w.driver.release();
  EXPECT_EQ(s.stick->value(), Vec2{});
  EXPECT_EQ(s.knobPos(), (Vec2{-200, -100}));
}

TEST(OnScreenJoystick, a_reset_while_held_ignores_the_rest_of_that_drag_until_the_next_press) {
  StickWorld s;
  s.w.driver.drag("Canvas/Knob", {0, -60}, 3, false);
  EXPECT_NEAR(s.stick->value().y, -0.6f, 1e-4f);
  s.stick->reset();
  EXPECT_EQ(s.stick->value(), Vec2{});
  // The finger is still down, but its drag no longer belongs to the stick.
  s.w.driver.moveBy({0, -20});
  EXPECT_EQ(s.stick->value(), Vec2{});
  EXPECT_FALSE(s.stick->isHeld());
  // The finger has to lift before a new press can take hold of the stick: 40 pixels are then 20
  // units, or 0.4.
  s.w.driver.release();
  s.w.driver.drag("Canvas/Knob", {40, 0}, 2, false);
  EXPECT_NEAR(s.stick->value().x, 0.4f, 1e-4f);
}

// Counts the scaled time a finger holds it down, as hold-to-activate buttons do.
class HoldTimer : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  bool held = false;
  // Adds up over all presses; nothing sets it back to zero.
  float timer = 0;
  int releases = 0;
  void onPointerDown(PointerEventData&) override { held = true; }
  void onPointerUp(PointerEventData&) override {
    held = false;
    releases++;
  }
  void update() override {
    if (held) timer += engine().time().deltaTime;
  }
};

TEST(UiDriver, press_and_hold_keeps_the_finger_down_for_the_frames_of_that_time_then_lifts_it) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* button = w.rect("Hold", canvas, {80, 80});
  button->addComponent<Image>();
  auto* hold = button->addComponent<HoldTimer>();
  ASSERT_TRUE(w.driver.pressAndHold("Canvas/Hold", 0.5f));
  // The call returns after the finger has lifted, so the full time is already counted.
  EXPECT_NEAR(hold->timer, 0.5f, 1e-4f);
  EXPECT_FALSE(hold->held);
  EXPECT_EQ(hold->releases, 1);
  EXPECT_FALSE(w.driver.pressAndHold("Canvas/Missing", 0.5f));
}

TEST(UiEventSystem, without_a_mouse_nothing_is_hovered) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* corner = w.fill("Everything", canvas);
  corner->addComponent<Image>();
  auto* log = corner->addComponent<EventLog>();
  // The image fills the screen, so a pointer taken to be at any position on it, even at the
  // origin, would have entered it.
  w.step(3);
  EXPECT_TRUE(log->events.empty());
  EXPECT_FALSE(w.events().isPointerOverGameObject());
}

TEST(UiEventSystem, cursor_flags_are_kept_for_the_backend) {
  UiWorld w;
  auto& es = w.events();
  EXPECT_TRUE(es.cursorVisible());
  EXPECT_FALSE(es.cursorLocked());
  es.setCursorVisible(false);
  es.setCursorLocked(true);
  // The flags have to outlast a frame, not just the calls that set them.
  w.step();
  EXPECT_FALSE(es.cursorVisible());
  EXPECT_TRUE(es.cursorLocked());
}

}  // namespace
}  // namespace hv
