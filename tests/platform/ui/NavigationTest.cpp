// Keyboard and gamepad navigation: which control a press selects, what submit and the
// directions do to it, when the devices are left to the game, and the outline that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "UiWorld.h"

namespace hv {
namespace {

// A UiWorld with a keyboard and a gamepad. Presses go in through the engine's input devices and
// take effect in the steps that follow. A test that calls neither play() nor modal() keeps the
// cursor shown and free, which already lets the devices reach the interface.
struct NavWorld : hvtest::UiWorld {
  explicit NavWorld(const std::string& name = "nav") : UiWorld(name) {}

  InputDevices& dev() { return engine.system<InputSystem>()->devices(); }
  // Down for one frame and up for the next, so two calls in a row are two separate presses and not
  // one long hold.
  void pad(GamepadButton b) {
    dev().setGamepadButton(0, b, true);
    step();
    dev().setGamepadButton(0, b, false);
    step();
  }
  void key(Key k) {
    dev().setKey(k, true);
    step();
    dev().setKey(k, false);
    step();
  }
  GameObject* selected() { return events().selectedGameObject(); }
  // Play: time running, the cursor hidden and held.
  void play() {
    engine.setTimeScale(1);
    events().setCursorVisible(false);
    events().setCursorLocked(true);
  }
  // A window: time stopped, the cursor still hidden (a gamepad player never showed it).
  void modal() {
    // Takes the cursor state of play over unchanged, so that stopped time is the only thing that
    // opens the interface to the devices.
    play();
    engine.setTimeScale(0);
  }
  // The draw list's outline bars, as one bounding box (top left origin); w = 0 when none.
  UiRect outline() {
    // The bounds start inside out, so the first bar found sets all four of them.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int bars = 0;
    for (const UiDrawCmd& c : ui().drawList().cmds) {
      const Color& o = ui().selectionOutlineColor;
      // Bars are known only by kind and colour, with alpha left out of the comparison. A scene
      // that draws other rectangles in the outline's colour would upset the count.
      if (c.kind != UiDrawKind::Rect || c.color.r != o.r || c.color.g != o.g || c.color.b != o.b) continue;
      bars++;
      x0 = std::min(x0, c.rect.x);
      y0 = std::min(y0, c.rect.y);
      x1 = std::max(x1, c.rect.x + c.rect.w);
      y1 = std::max(y1, c.rect.y + c.rect.h);
    }
    // An outline is exactly four bars, one for each side. Any other number gives the empty
    // rectangle too, so a width of 0 can also mean an incomplete outline.
    return bars == 4 ? UiRect{x0, y0, x1 - x0, y1 - y0} : UiRect{};
  }
};

// Hands the button back so that it can wrap the call that makes it. The listener keeps a reference
// to the counter, which therefore has to outlive every click.
Button* counted(Button* b, int& clicks) {
  b->onClick.addListener([&clicks] { clicks++; });
  return b;
}

TEST(Navigation, the_first_dpad_press_selects_a_windows_only_button_and_a_presses_it) {
  NavWorld w;
  auto* window = w.canvas("Window", 40);
  w.fill("Veil", window)->addComponent<Image>();
  int clicks = 0;
  Button* ok = counted(w.control<Button>("Ok", window, {240, 56}, {0, -100}), clicks);
  w.modal();
  w.step();

  w.pad(GamepadButton::DpadDown);
  EXPECT_EQ(w.selected(), &ok->gameObject());
  EXPECT_EQ(clicks, 0) << "the press that only selected clicked";
  w.pad(GamepadButton::South);
  EXPECT_EQ(clicks, 1);

  // The same from nothing selected with A: the first press selects, the second clicks.
  w.events().setSelectedGameObject(nullptr);
  w.pad(GamepadButton::South);
  EXPECT_EQ(w.selected(), &ok->gameObject());
  EXPECT_EQ(clicks, 1);
  w.key(Key::Enter);
  w.key(Key::Space);
  // One click from the gamepad, then one each from Enter and Space, which both submit the selected
  // button.
  EXPECT_EQ(clicks, 3);
}

TEST(Navigation, arrows_move_across_a_grid_by_direction_and_stop_at_its_edges) {
  NavWorld w;
  auto* canvas = w.canvas("Canvas");
  std::map<std::string, Button*> grid;
  // The first entry spells out the pair type, and the braces after it are converted to that type.
  // Positions have y going up, so the top row is at +50.
  for (auto [name, pos] : {std::pair{"TL", Vec2{-100, 50}}, {"TR", Vec2{100, 50}}, {"BL", Vec2{-100, -50}}, {"BR", Vec2{100, -50}}})
    grid[name] = w.control<Button>(name, canvas, {120, 40}, pos);
  w.step();

  // Each press from where the last one left the selection; the first only selects.
  const std::pair<Key, const char*> presses[] = {
      {Key::DownArrow, "TL"}, {Key::RightArrow, "TR"}, {Key::RightArrow, "TR"}, {Key::UpArrow, "TR"},  {Key::DownArrow, "BR"},
      {Key::LeftArrow, "BL"}, {Key::DownArrow, "BL"},  {Key::UpArrow, "TL"},    {Key::LeftArrow, "TL"}, {Key::Tab, "TR"},
      {Key::Tab, "BL"},       {Key::Tab, "BR"},        {Key::Tab, "TL"},
  };
  // The arrows stop at an edge: from TR, both Right and Up stay on TR. Tab goes in reading order
  // instead, TL, TR, BL, BR, and wraps from the last to the first.
  int i = 0;
  for (auto& [k, expected] : presses) {
    w.key(k);
    EXPECT_EQ(w.selected(), &grid[expected]->gameObject()) << "press " << i << " should land on " << expected;
    i++;
  }
  // Shift is held across both frames of the Tab press and let go afterwards. The selection is on
  // TL at this point, so one step back has to wrap to BR.
  w.dev().setKey(Key::LeftShift, true);
  w.key(Key::Tab);
  w.dev().setKey(Key::LeftShift, false);
  EXPECT_EQ(w.selected(), &grid["BR"]->gameObject()) << "shift+tab goes back, wrapping";
}

TEST(Navigation, moving_prefers_the_control_in_line_over_a_nearer_one_off_to_the_side) {
  NavWorld w;
  auto* canvas = w.canvas("Canvas");
  Button* from = w.control<Button>("From", canvas, {100, 40}, {-300, 0});
  // Aside is about 212 units from From and InLine about 500, so choosing by distance alone would
  // pick Aside. It lies 45 degrees off the pressed direction, though, while InLine is only 10
  // units off the line.
  w.control<Button>("Aside", canvas, {100, 40}, {-150, 150});
  Button* inLine = w.control<Button>("InLine", canvas, {100, 40}, {200, 10});
  w.step();
  // Selected directly, because with nothing selected the first press would only select and not
  // move.
  w.events().setSelectedGameObject(&from->gameObject());
  w.key(Key::RightArrow);
  EXPECT_EQ(w.selected(), &inLine->gameObject());
}

// A row A ... E with every way of being out of reach in between.
struct Row {
  // Members are initialised in the order they are declared, so the world has to stay first, then
  // the canvas, then the buttons made on it. The constructor's body runs after all of them.
  NavWorld w{"row"};
  Canvas* canvas = w.canvas("Canvas");
  Button* a = w.control<Button>("A", canvas, {80, 40}, {-400, 0});
  Button* disabled = w.control<Button>("Disabled", canvas, {80, 40}, {-250, 0});
  Button* inactive = w.control<Button>("Inactive", canvas, {80, 40}, {-100, 0});
  Button* faded = w.control<Button>("Faded", canvas, {80, 40}, {50, 0});
  Button* covered = w.control<Button>("Covered", canvas, {80, 40}, {200, 0});
  Button* e = w.control<Button>("E", canvas, {80, 40}, {350, 0});
  Row() {
    // Each of the four middle buttons is out of reach for a different reason: its own flag, its
    // object being inactive, a group with no opacity, and an image on top of it.
    disabled->setInteractable(false);
    inactive->gameObject().setActive(false);
    faded->gameObject().addComponent<CanvasGroup>()->alpha = 0;
    auto* over = w.canvas("Over", 10);
    // The blocker spans 150 to 250 in x and hides Covered, which spans 160 to 240. It stops short
    // of E, which starts at 310.
    w.rect("Blocker", over, {100, 60}, {200, 0})->addComponent<Image>();
    w.step();
  }
};

TEST(Navigation, disabled_hidden_faded_and_covered_controls_are_passed_over) {
  Row r;
  r.w.events().setSelectedGameObject(&r.a->gameObject());
  // One press has to pass all four unreachable buttons, from x = -400 to x = 350, and the press to
  // the left has to do the same on the way back.
  r.w.key(Key::RightArrow);
  EXPECT_EQ(r.w.selected(), &r.e->gameObject());
  r.w.key(Key::LeftArrow);
  EXPECT_EQ(r.w.selected(), &r.a->gameObject());
}

TEST(Navigation, a_selection_that_is_disabled_hidden_faded_or_destroyed_is_dropped) {
  // Each entry takes E out of reach while it is the selection.
  const std::pair<const char*, std::function<void(Row&)>> ways[] = {
      {"not interactable", [](Row& r) { r.e->setInteractable(false); }},
      {"inactive", [](Row& r) { r.e->gameObject().setActive(false); }},
      {"faded out", [](Row& r) { r.e->gameObject().addComponent<CanvasGroup>()->setVisible(false); }},
      {"destroyed", [](Row& r) { r.w.engine.destroy(&r.e->gameObject()); }},
  };
  for (auto& [what, hide] : ways) {
    // A new row for each way, since what one of them does to E is not undone.
    Row r;
    r.w.events().setSelectedGameObject(&r.e->gameObject());
    // Going to A and back makes E a selection reached by navigation, the kind that is outlined.
    // Without this trip the check that the outline is gone could pass for the wrong reason.
    r.w.key(Key::LeftArrow);
    ASSERT_EQ(r.w.selected(), &r.a->gameObject()) << what;
    r.w.key(Key::RightArrow);
    ASSERT_EQ(r.w.selected(), &r.e->gameObject()) << what;
    hide(r);
    // The selection is checked after a frame has run, not straight after the change. For the
    // destroyed button it must then read as null and not point at the old object.
    r.w.step();
    EXPECT_EQ(r.w.selected(), nullptr) << what;
    EXPECT_EQ(r.w.outline().w, 0.0f) << what;
    // The next press starts over from the top left.
    r.w.key(Key::RightArrow);
    EXPECT_EQ(r.w.selected(), &r.a->gameObject()) << what;
  }
}

// A selected slider keeps left and right for itself, even at its end, and lets up and down move
// the selection.
TEST(Navigation, left_and_right_move_a_selected_slider_by_its_step_and_up_leaves_it) {
  NavWorld w;
  auto* canvas = w.canvas("Canvas");
  Button* above = w.control<Button>("Above", canvas, {200, 40}, {0, 100});
  Slider* volume = w.control<Slider>("Volume", canvas, {300, 30});
  Slider* count = w.control<Slider>("Count", canvas, {300, 30}, {0, -100});
  volume->setValue(0.5f);
  // The range is widened before the value is set, so that 10 lies inside it.
  count->setMaxValue(10);
  count->setWholeNumbers(true);
  count->setValue(10);
  std::vector<float> heard;
  // Added after the starting value is set, so only the presses are heard.
  volume->onValueChanged.addListener([&](float v) { heard.push_back(v); });
  w.step();
  w.events().setSelectedGameObject(&volume->gameObject());

  w.pad(GamepadButton::DpadRight);
  EXPECT_NEAR(volume->value(), 0.6f, 1e-5f);
  // One step is 0.1 here: 0.5 goes up to 0.6, then down to 0.5 and 0.4, which makes three changes
  // for the listener.
  w.key(Key::LeftArrow);
  w.key(Key::LeftArrow);
  EXPECT_NEAR(volume->value(), 0.4f, 1e-5f);
  EXPECT_EQ(heard.size(), 3u) << "each step tells the listeners";
  EXPECT_EQ(w.selected(), &volume->gameObject());

  w.key(Key::DownArrow);
  ASSERT_EQ(w.selected(), &count->gameObject());
  w.key(Key::RightArrow);
  EXPECT_EQ(count->value(), 10.0f) << "held at the end";
  EXPECT_EQ(w.selected(), &count->gameObject()) << "the end of a slider is no way out of it";
  w.key(Key::LeftArrow);
  // With whole numbers a step is 1.
  EXPECT_EQ(count->value(), 9.0f);

  // The first press goes from Count to Volume, the second from Volume to Above.
  w.key(Key::UpArrow);
  w.key(Key::UpArrow);
  EXPECT_EQ(w.selected(), &above->gameObject());
}

// Walks down one column of controls and submits on each, so every part starts from the selection
// and state the part before it left behind.
TEST(Navigation, submit_flips_a_toggle_opens_and_picks_in_a_dropdown_and_focuses_a_field) {
  NavWorld w;
  auto* canvas = w.canvas("Canvas");
  Toggle* shadows = w.control<Toggle>("Shadows", canvas, {40, 40}, {0, 150});
  Dropdown* quality = w.control<Dropdown>("Quality", canvas, {200, 30}, {0, 50});
  quality->addOptions(std::vector<std::string>{"Low", "Medium", "High"});
  InputField* name = w.control<InputField>("Name", canvas, {300, 40}, {0, -150});
  Button* below = w.control<Button>("Below", canvas, {100, 40}, {0, -250});
  w.step();

  w.pad(GamepadButton::South);  // selects only
  ASSERT_EQ(w.selected(), &shadows->gameObject());
  EXPECT_FALSE(shadows->isOn());
  w.pad(GamepadButton::South);
  EXPECT_TRUE(shadows->isOn());
  w.key(Key::Space);
  EXPECT_FALSE(shadows->isOn());

  w.pad(GamepadButton::DpadDown);
  ASSERT_EQ(w.selected(), &quality->gameObject());
  w.pad(GamepadButton::South);
  ASSERT_TRUE(quality->isExpanded());
  // The list opens with the current value highlighted, here the first option.
  EXPECT_EQ(quality->highlightedItem(), 0);
  // Down goes 0, 1, 2 and then stays at 2. Right neither moves the highlight nor leaves the
  // dropdown.
  w.pad(GamepadButton::DpadDown);
  w.pad(GamepadButton::DpadDown);
  w.pad(GamepadButton::DpadDown);
  w.pad(GamepadButton::DpadRight);
  EXPECT_EQ(quality->highlightedItem(), 2) << "held at the last option";
  EXPECT_EQ(w.selected(), &quality->gameObject()) << "an open list keeps the moves";
  // Up moves the highlight from 2 to 1, and submitting takes that option and closes the list.
  w.pad(GamepadButton::DpadUp);
  w.pad(GamepadButton::South);
  EXPECT_FALSE(quality->isExpanded());
  EXPECT_EQ(quality->value(), 1);
  // Opens the list again and cancels it, which must leave the value picked before.
  w.pad(GamepadButton::South);
  w.pad(GamepadButton::East);
  EXPECT_FALSE(quality->isExpanded()) << "cancel closes the list";
  EXPECT_EQ(quality->value(), 1);

  w.key(Key::DownArrow);
  ASSERT_EQ(w.selected(), &name->gameObject());
  // The window reports Enter both as a key and as the typing's submit.
  w.dev().setKey(Key::Enter, true);
  // Both reports arrive in the same frame. The one Enter may focus the field, but must not also
  // count as the end of typing in it.
  w.events().textInput().submit = true;
  w.step();
  w.dev().setKey(Key::Enter, false);
  w.step();
  ASSERT_TRUE(name->isFocused()) << "the Enter that focused the field did not submit it too";
  // Typing: the keys are the field's, so arrows and Space move nothing.
  w.key(Key::DownArrow);
  w.key(Key::Space);
  EXPECT_TRUE(name->isFocused());
  EXPECT_EQ(w.selected(), &name->gameObject());
  // A gamepad still moves on, which ends the edit.
  std::vector<std::string> ended;
  name->onEndEdit.addListener([&](const std::string& s) { ended.push_back(s); });
  // Gamepad buttons type nothing, so they still navigate while the field has the focus. Leaving
  // the field this way reports the end of the edit exactly once.
  w.pad(GamepadButton::DpadDown);
  EXPECT_EQ(w.selected(), &below->gameObject());
  EXPECT_FALSE(name->isFocused());
  EXPECT_EQ(ended.size(), 1u);
}

TEST(Navigation, the_devices_reach_the_interface_only_while_time_stops_or_the_cursor_is_free) {
  struct Case {
    float timeScale;
    // live says whether presses should get through: when time is stopped, or when the cursor is
    // both visible and unlocked.
    bool cursorVisible, cursorLocked, live;
  };
  const Case cases[] = {
      {1, false, true, false},  // play
      {1, true, true, false},   // a visible but held cursor is still play
      {1, true, false, true},   // a menu
      {0, false, true, true},   // a window that stopped time
  };
  for (const Case& c : cases) {
    NavWorld w;
    int clicks = 0;
    Button* b = counted(w.control<Button>("Pause", w.canvas("Hud"), {80, 80}), clicks);
    w.engine.setTimeScale(c.timeScale);
    w.events().setCursorVisible(c.cursorVisible);
    w.events().setCursorLocked(c.cursorLocked);
    w.step();
    // When live, Up only selects, and the two South presses and Enter then click three times.
    // Otherwise the same presses must leave no selection, no click and no outline.
    for (GamepadButton p : {GamepadButton::DpadUp, GamepadButton::South, GamepadButton::South}) w.pad(p);
    w.key(Key::Enter);
    std::string what = "time scale " + std::to_string(c.timeScale) + (c.cursorVisible ? ", cursor shown" : ", cursor hidden") +
                       (c.cursorLocked ? " and locked" : " and free");
    EXPECT_EQ(w.selected() == &b->gameObject(), c.live) << what;
    EXPECT_EQ(clicks, c.live ? 3 : 0) << what;
    EXPECT_EQ(w.outline().w > 0, c.live) << what;
  }
}

TEST(Navigation, a_held_stick_repeats_after_the_delay_at_the_rate_in_real_time_but_not_when_held_for_play) {
  NavWorld w;
  Slider* s = w.control<Slider>("Count", w.canvas("Canvas"), {300, 30});
  s->setMaxValue(100);
  s->setWholeNumbers(true);
  // Game time stands still from here on, so the repeats can only be counted in real time.
  w.modal();
  w.step();
  w.pad(GamepadButton::DpadRight);  // selects
  ASSERT_EQ(w.selected(), &s->gameObject());

  // A push of 0.4 is too weak to count as a direction, however long it is held.
  w.dev().setGamepadStick(0, GamepadStick::Left, {0.4f, 0.1f});
  w.step(30);
  EXPECT_EQ(s->value(), 0.0f) << "below the threshold";
  // Slightly diagonal, but the stronger axis is to the right, so the slider moves.
  w.dev().setGamepadStick(0, GamepadStick::Left, {0.8f, 0.3f});
  // The times fit frames of 1/60 s counted from the one that first sees the push: 19/60 = 0.32 s,
  // 26/60 = 0.43 s and 44/60 = 0.73 s. The push moves one step at once, the repeat at 0.4 s makes
  // it 2, and those at 0.5, 0.6 and 0.7 s make it 5.
  w.step(20);  // 0.32 s after the push
  EXPECT_EQ(s->value(), 1.0f);
  w.step(7);  // 0.43 s
  EXPECT_EQ(s->value(), 2.0f);
  w.step(18);  // 0.73 s: repeats at 0.4, 0.5, 0.6 and 0.7
  EXPECT_EQ(s->value(), 5.0f);
  w.dev().setGamepadStick(0, GamepadStick::Left, {});
  w.step(30);
  EXPECT_EQ(s->value(), 5.0f);

  // Run with the stick while playing, then a window stops time: the run goes on being held,
  // but the window is not scrolled by it until the stick is pushed again.
  w.play();
  w.dev().setGamepadStick(0, GamepadStick::Left, {1, 0});
  // A second of holding would be several repeats if the stick reached the slider, so an unchanged
  // 5 shows that it does not.
  w.step(60);
  EXPECT_EQ(s->value(), 5.0f);
  w.modal();
  w.step(60);
  EXPECT_EQ(s->value(), 5.0f);
  w.dev().setGamepadStick(0, GamepadStick::Left, {});
  // One frame with the stick centred ends the old hold. The push after it is new and moves one
  // step at once, from 5 to 6.
  w.step();
  w.dev().setGamepadStick(0, GamepadStick::Left, {1, 0});
  w.step();
  EXPECT_EQ(s->value(), 6.0f);
}

TEST(Navigation, a_navigated_selection_is_outlined_and_a_clicked_one_is_not) {
  NavWorld w;
  auto* canvas = w.canvas("Canvas");
  Button* left = w.control<Button>("Left", canvas, {120, 40}, {-100, 0});
  Button* right = w.control<Button>("Right", canvas, {120, 40}, {100, 0});
  w.step();

  w.driver.click("Canvas/Left");
  w.step();
  EXPECT_EQ(w.selected(), &left->gameObject()) << "a click makes the control the selection";
  EXPECT_EQ(w.outline().w, 0.0f);

  // Moves from Left to Right, and also turns the selection from a clicked one into a navigated
  // one, which brings up the outline.
  w.pad(GamepadButton::DpadRight);
  EXPECT_EQ(w.selected(), &right->gameObject()) << "navigation goes on from the clicked control";
  // Right's rect: 120 x 40 centred 100 px right of the middle of 1280 x 720; the bars lie outside it.
  float t = w.ui().selectionOutlineWidth;
  hvtest::expectRect(w.outline(), 640 + 40 - t, 360 - 20 - t, 120 + 2 * t, 40 + 2 * t);

  w.driver.click("Canvas/Right");
  w.step();
  // The click lands on the control that was already selected, so only the outline goes and the
  // selection stays.
  EXPECT_EQ(w.selected(), &right->gameObject());
  EXPECT_EQ(w.outline().w, 0.0f) << "a press of the mouse takes the outline away";
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// The desktop's cursor during play: hidden and held for looking around, shown and free while a
// control can be pressed or a window has stopped time.
TEST(Navigation, the_automatic_cursor_shows_only_while_the_interface_asks_for_it) {
  NavWorld w;
  w.events().autoCursor = true;
  // With time running, only the button can ask for the cursor.
  w.engine.setTimeScale(1);
  auto* window = w.canvas("Window", 40);
  w.fill("Veil", window)->addComponent<Image>();
  w.control<Button>("Ok", window, {240, 56}, {0, -100});
  w.step();
  EXPECT_TRUE(w.events().cursorVisible());
  EXPECT_FALSE(w.events().cursorLocked());

  // Nothing is left to press, so the cursor goes back to being hidden and held.
  window->gameObject().setActive(false);
  w.step();
  EXPECT_FALSE(w.events().cursorVisible());
  EXPECT_TRUE(w.events().cursorLocked());

  // Stopped time is enough to show the cursor, even with the only window inactive.
  w.engine.setTimeScale(0);
  w.step();
  EXPECT_TRUE(w.events().cursorVisible());
  EXPECT_FALSE(w.events().cursorLocked());

  // Off, the flags are the scripts' own again.
  w.events().autoCursor = false;
  w.engine.setTimeScale(1);
  // Visible is still set from the frame before. Shown and locked together is a mix that automatic
  // mode would not leave alone, and here it has to survive a step.
  w.events().setCursorLocked(true);
  w.step();
  EXPECT_TRUE(w.events().cursorVisible());
  EXPECT_TRUE(w.events().cursorLocked());
}

}  // namespace
}  // namespace hv
