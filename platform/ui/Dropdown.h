#pragma once
// A choice among a list of options. Clicking it opens a list of items below it (children
// named "Dropdown List/Item <i>: <text>", found by path like any element); choosing one sets the
// value and closes the list. Setting the value from code tells the listeners once when it
// changed; the value is always a valid index (0 with no options). With the keyboard or a
// gamepad, submit opens the list with the chosen option highlighted, up and down move the
// highlight, submit again picks it and cancel closes the list.
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace hv {

struct DropdownOption {
  std::string text;
  std::string image;  // sprite resource path, may be empty
};

class Dropdown : public Selectable, public PointerClickHandler {
 public:
  static constexpr int kListSortingOrder = 30000;
  UiEvent<int> onValueChanged;
  Ref<Text> captionText;    // shows the chosen option's text
  Ref<Image> captionImage;  // shows the chosen option's picture
  float itemHeight = 30;

  int value() const { return value_; }
  void setValue(int v) { set(v, true); }
  void setValueWithoutNotify(int v) { set(v, false); }

  const std::vector<DropdownOption>& options() const { return options_; }
  // Direct access, as scripts edit the list; call refreshShownValue() afterwards.
  std::vector<DropdownOption>& mutableOptions() { return options_; }
  void clearOptions();
  void addOptions(const std::vector<std::string>& texts);
  void addOptions(const std::vector<DropdownOption>& opts);
  // Removes one option; the value stays a valid index without telling the listeners.
  void removeOption(int index);
  void refreshShownValue();

  void show();
  void hide();
  bool isExpanded() const { return list_.alive() && !list_.get()->destroyPending(); }
  // An item of the open list was chosen.
  void chooseItem(int index);
  // The item the open list's highlight is on.
  int highlightedItem() const { return highlighted_; }

  void start() override { refreshShownValue(); }
  void onDisable() override;
  void onPointerClick(PointerEventData& e) override;
  void onSubmitPressed() override;
  bool onMovePressed(MoveDirection d) override;
  bool onCancelPressed() override;

 private:
  void set(int v, bool notify);
  void showHighlight();
  std::vector<DropdownOption> options_;
  int value_ = 0;
  int highlighted_ = 0;
  Ref<GameObject> list_;
};

// One item of an open dropdown list.
class DropdownItem : public Component, public PointerClickHandler {
 public:
  Ref<Dropdown> owner;
  int index = 0;
  void onPointerClick(PointerEventData& e) override;
};

}  // namespace hv
