/*
 * Works the controls both from code and through the driver's clicks, drags and typing, and checks
 * what their listeners hear. The same rule runs through the toggle, slider and dropdown tests: a
 * notifying setter tells listeners only when the value really changes, while the WithoutNotify
 * form changes the value and the visuals in silence. Listeners append to a list that is compared
 * whole, so an extra, missing or misplaced call fails the test. The input field tests also follow
 * the focus and the order of change, submit and end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "UiWorld.h"

namespace hv {
namespace {

using hvtest::UiWorld;

// Collects the values an event passes, in order. The listener holds a pointer to this object, so
// it must stay in place for as long as the event may fire.
template <class T>
struct Calls {
  std::vector<T> values;
  template <class E>
  void listen(E& event) {
    event.addListener([this](T v) { values.push_back(v); });
  }
};

TEST(Toggle, setting_it_from_code_tells_the_listeners_once_per_change_and_never_without_notify) {
  UiWorld w;
  auto* t = w.control<Toggle>("Shadows", w.canvas("Canvas"), {40, 40});
  Calls<bool> calls;
  calls.listen(t->onValueChanged);
  t->setIsOn(true);
  t->setIsOn(true);
  // The silent switch to off is what makes the last setIsOn(true) a change again, and so the
  // second recorded call.
  t->setIsOnWithoutNotify(false);
  t->setIsOnWithoutNotify(false);
  t->setIsOn(true);
  EXPECT_EQ(calls.values, (std::vector<bool>{true, true}));
  // A click flips the toggle, and its listeners hear it as they hear a change from code: the third
  // call.
  w.driver.click("Canvas/Shadows");
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(calls.values.size(), 3u);
}

TEST(ToggleGroup, turning_one_on_turns_the_other_off_and_the_last_one_on_stays_on) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* group = w.make("Group", &canvas->transform())->addComponent<ToggleGroup>();
  auto* a = w.control<Toggle>("A", canvas, {40, 40}, {-100, 0});
  auto* b = w.control<Toggle>("B", canvas, {40, 40}, {100, 0});
  // Switched on before it joins the group and before anyone listens, so the lists below start
  // empty.
  a->setIsOnWithoutNotify(true);
  a->setGroup(group);
  b->setGroup(group);
  Calls<bool> ca, cb;
  ca.listen(a->onValueChanged);
  cb.listen(b->onValueChanged);

  b->setIsOn(true);
  // The toggle that the group switches off tells its own listeners as well.
  EXPECT_EQ(ca.values, (std::vector<bool>{false}));
  EXPECT_EQ(cb.values, (std::vector<bool>{true}));
  EXPECT_EQ(group->activeToggles(), (std::vector<Toggle*>{b}));

  // B is the only one on and the group does not yet allow none, so the click is refused and nobody
  // is told.
  w.driver.click("Canvas/B");
  EXPECT_TRUE(b->isOn());
  EXPECT_EQ(cb.values.size(), 1u) << "a toggle that could not switch off did not change";

  group->allowSwitchOff = true;
  w.driver.click("Canvas/B");
  EXPECT_FALSE(group->anyTogglesOn());
  EXPECT_EQ(cb.values, (std::vector<bool>{true, false}));
}

TEST(Toggle, its_check_mark_shows_exactly_while_it_is_on) {
  UiWorld w;
  auto* t = w.control<Toggle>("Fps", w.canvas("Canvas"), {40, 40});
  auto* mark = w.fill("Checkmark", t)->addComponent<Image>();
  t->graphic = Ref<Graphic>(mark);
  t->setIsOn(true);
  EXPECT_TRUE(mark->enabled());
  // The mark must follow the silent setter too: without notify means without listeners, not
  // without a visual update.
  t->setIsOnWithoutNotify(false);
  EXPECT_FALSE(mark->enabled());
}

TEST(Slider, values_from_code_are_clamped_and_rounded_and_told_once_when_they_change) {
  UiWorld w;
  auto* s = w.control<Slider>("Music", w.canvas("Canvas"), {400, 20});
  auto* fill = w.fill("Fill", s);
  s->fillRect = Ref<RectTransform>(&RectTransform::of(*fill));
  Calls<float> calls;
  calls.listen(s->onValueChanged);

  s->setValue(0.25f);
  s->setValue(0.25f);
  s->setValue(7);  // clamped to the maximum 1
  s->setValueWithoutNotify(0.5f);
  EXPECT_EQ(calls.values, (std::vector<float>{0.25f, 1.0f}));
  // The fill's right anchor follows the value's share of the range, here 0.5 of 0 to 1, after a
  // silent change as well.
  EXPECT_FLOAT_EQ(RectTransform::of(*fill).anchorMax.x, 0.5f);

  // 0.5 still fits in 0 to 10, so raising the maximum tells nobody.
  s->setMaxValue(10);
  s->setWholeNumbers(true);  // 0.5 rounds to the even 0
  s->setValue(3.4f);
  s->setValue(3.2f);  // still 3
  s->setMaxValue(2);  // 3 no longer fits
  // The last three calls come from the rounding, from 3.4 rounded to 3, and from the new maximum
  // pulling 3 down to 2. The silent 0.5 and the 3.2, which rounds to the same 3, leave no entry.
  EXPECT_EQ(calls.values, (std::vector<float>{0.25f, 1.0f, 0.0f, 3.0f, 2.0f}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
}

TEST(Slider, a_press_and_a_drag_set_the_value_from_where_the_pointer_is) {
  UiWorld w;
  auto* s = w.control<Slider>("Sensitivity", w.canvas("Canvas"), {400, 20});
  s->setMaxValue(100);
  Calls<float> calls;
  calls.listen(s->onValueChanged);
  // On a slider 400 wide with a range of 0 to 100, the middle is 200 / 400 = 50, and 100 further
  // right is 300 / 400 = 75.
  w.driver.drag("Canvas/Sensitivity", {100, 0}, 4);  // from the middle to three quarters
  EXPECT_NEAR(s->value(), 75, 1e-3f);
  ASSERT_EQ(calls.values.size(), 5u) << "the press and each move";
  EXPECT_NEAR(calls.values.front(), 50, 1e-3f);
}

TEST(Dropdown, value_changes_from_code_are_told_once_and_removing_options_keeps_a_valid_index_silently) {
  UiWorld w;
  auto* d = w.control<Dropdown>("FrameCap", w.canvas("Canvas"), {200, 30});
  auto* caption = w.fill("Label", d)->addComponent<Text>();
  d->captionText = Ref<Text>(caption);
  d->addOptions({"None", "15", "24", "30", "60", "90", "120", "144"});
  Calls<int> calls;
  calls.listen(d->onValueChanged);

  d->setValue(6);
  d->setValue(6);
  d->setValueWithoutNotify(7);
  EXPECT_EQ(calls.values, (std::vector<int>{6}));
  // Index 7, the last of the eight options. The caption follows a silent change as well.
  EXPECT_EQ(caption->text(), "144");

  // A 60 Hz screen loses the faster caps.
  d->removeOption(7);
  // Each removal takes away the option that is selected at that moment, so the index steps back
  // from 7 to 6, 5 and then 4, which is "60".
  d->removeOption(6);
  d->removeOption(5);
  EXPECT_EQ(d->value(), 4);
  EXPECT_EQ(caption->text(), "60");
  d->setValue(9);  // clamps to 4, no change
  // An index outside the list is ignored.
  d->removeOption(99);
  EXPECT_EQ(calls.values, (std::vector<int>{6}));
  EXPECT_EQ(d->options().size(), 5u);

  d->clearOptions();
  EXPECT_EQ(d->value(), 0);
  // With no options left there is nothing to select, so the value stays 0 and no listener is told.
  d->setValue(3);
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(caption->text(), "");
  EXPECT_EQ(calls.values.size(), 1u);
}

TEST(Dropdown, choosing_an_item_of_the_open_list_sets_the_value_and_closes_the_list) {
  UiWorld w;
  auto* d = w.control<Dropdown>("Language", w.canvas("Canvas"), {200, 30}, {0, 200});
  d->addOptions({"English", "German", "Thai"});
  Calls<int> calls;
  calls.listen(d->onValueChanged);
  ASSERT_TRUE(w.driver.chooseOption("Canvas/Language", 2));
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(calls.values, (std::vector<int>{2}));
  EXPECT_FALSE(d->isExpanded());
  // The list counts as closed at once, but its object is looked for only after a step.
  w.step();
  EXPECT_EQ(w.driver.find("Canvas/Language/Dropdown List"), nullptr);

  d->setInteractable(false);
  // A dropdown that cannot be used refuses the choice, and the value stays as it was.
  EXPECT_FALSE(w.driver.chooseOption("Canvas/Language", 0));
  EXPECT_EQ(d->value(), 2);
}

TEST(Dropdown, its_open_list_lies_over_the_controls_that_follow_it_on_a_higher_canvas) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* d = w.control<Dropdown>("Quality", canvas, {200, 30}, {0, 0});
  d->addOptions({"Low", "Medium", "High"});
  // Right under the dropdown, where its list opens, and later in the hierarchy.
  auto* apply = w.control<Button>("Apply", canvas, {200, 200}, {0, -116});
  // Counts clicks that fall through the open list to the button beneath it.
  int applied = 0;
  apply->onClick.addListener([&] { applied++; });
  auto* popups = w.canvas("Popups", 5);
  // The veil lies on a canvas with a higher order but takes no pointer hits, so it tests the
  // drawing order without blocking the click on the list.
  w.fill("Veil", popups)->addComponent<Image>()->raycastTarget = false;

  ASSERT_TRUE(w.driver.chooseOption("Canvas/Quality", 1));
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(applied, 0);
  // The choice above closed the list, so it is opened again; the step then builds the draw list
  // with it.
  w.driver.click("Canvas/Quality");
  w.step();
  const auto& cmds = w.ui().drawList().cmds;
  ASSERT_GE(cmds.size(), 5u);
  EXPECT_EQ(cmds.back().text, "High") << "the list is drawn last, over the later canvas too";
}

// An input field whose three events write into one log, so their order can be checked, with a
// button beside it to click away to. The log is declared before the world and is therefore
// destroyed after it. The listeners hold this object's address, so it must not be copied or moved.
struct Console {
  std::vector<std::string> log;
  UiWorld w{"console"};
  InputField* field;
  Button* other;
  Text* label;
  Console() {
    auto* canvas = w.canvas("Canvas");
    field = w.control<InputField>("CommandLine", canvas, {600, 40});
    label = w.fill("Text", field)->addComponent<Text>();
    field->textComponent = Ref<Text>(label);
    field->onValueChanged.addListener([this](const std::string& s) { log.push_back("changed " + s); });
    field->onSubmit.addListener([this](const std::string& s) { log.push_back("submit " + s); });
    field->onEndEdit.addListener([this](const std::string& s) { log.push_back("end " + s); });
    other = w.control<Button>("Close", canvas, {100, 40}, {0, -200});
  }
};

TEST(InputField, typing_and_enter_submit_once_then_end_the_edit_and_give_up_the_focus) {
  Console c;
  ASSERT_TRUE(c.w.driver.typeText("Canvas/CommandLine", "help", true));
  // The driver's text arrives as one change, not one per letter. Enter then submits before the
  // edit ends.
  EXPECT_EQ(c.log, (std::vector<std::string>{"changed help", "submit help", "end help"}));
  EXPECT_FALSE(c.field->isFocused());
  EXPECT_EQ(c.w.events().selectedGameObject(), nullptr);
  EXPECT_EQ(c.label->text(), "help");
}

TEST(InputField, the_backends_typing_reaches_only_the_focused_field_and_clicking_elsewhere_ends_the_edit) {
  Console c;
  auto& typing = c.w.events().textInput();
  // No field has the focus, so this text is dropped; it must not turn up once the field is
  // activated below.
  typing.typed = "lost";
  c.w.step();
  EXPECT_TRUE(c.log.empty());

  c.field->activateInputField();
  typing.typed = "kil";
  c.w.step();
  typing.typed = "l";
  c.w.step();
  EXPECT_EQ(c.field->text(), "kill");
  c.w.driver.click("Canvas/Close");
  // Each piece typed is taken once, and clicking the button ends the edit without a submit.
  EXPECT_EQ(c.log, (std::vector<std::string>{"changed kil", "changed kill", "end kill"}));
  EXPECT_FALSE(c.field->isFocused());
}

TEST(InputField, the_character_limit_counts_characters_not_bytes_and_backspace_removes_whole_characters) {
  Console c;
  c.field->setCharacterLimit(5);
  c.field->setText("h\xC3\xA9llo world");
  // The accented letter takes two bytes, so these five characters are six bytes. A limit on bytes
  // would have lost the "o".
  EXPECT_EQ(c.field->text(), "h\xC3\xA9llo");
  c.field->activateInputField();
  UiTextInput in;
  // Backspaces are applied before the new text: four of them remove "o", "l", "l" and the two-byte
  // letter, leaving "h", and then "x" is added.
  in.backspaces = 4;
  in.typed = "\x01x";  // a control character never gets in
  c.field->processTextInput(in);
  EXPECT_EQ(c.field->text(), "hx");
  EXPECT_TRUE(c.field->isFocused());
  c.field->setTextWithoutNotify("");
  // The whole input counts as one change, and the silent clearing adds no entry.
  EXPECT_EQ(c.log, (std::vector<std::string>{"changed h\xC3\xA9llo", "changed hx"}));
}

TEST(InputField, a_submit_listener_that_empties_the_field_leaves_later_listeners_the_submitted_line) {
  Console c;
  std::string ran;
  // Removes the console's own logging listener, so the one that empties the field runs first.
  c.field->onSubmit.removeAllListeners();
  c.field->onSubmit.addListener([&](const std::string&) { c.field->setText(""); });
  c.field->onSubmit.addListener([&](const std::string& line) { ran = line; });
  c.w.driver.typeText("Canvas/CommandLine", "killallnpcs", true);
  // The line must outlive the change made by the first listener; handing out a reference to the
  // field's live text would give an empty string here.
  EXPECT_EQ(ran, "killallnpcs");
  EXPECT_EQ(c.field->text(), "");
}

TEST(InputField, hiding_the_focused_field_drops_the_focus_without_ending_an_edit) {
  Console c;
  c.field->activateInputField();
  c.field->setText("tp 1 2 3");
  c.field->gameObject().setActive(false);
  EXPECT_FALSE(c.field->isFocused());
  EXPECT_EQ(c.w.events().selectedGameObject(), nullptr);
  // The only entry is from setText; there is no "end", so listeners that act on a finished edit do
  // not run.
  EXPECT_EQ(c.log, (std::vector<std::string>{"changed tp 1 2 3"}));
}

}  // namespace
}  // namespace hv
