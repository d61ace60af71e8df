/*
 * Keeps a chosen index into a list of options and builds the open list as scene objects under the
 * dropdown. Clicks and submit both go through show and chooseItem, and chooseItem ends in set,
 * which clamps the index, updates the caption and then tells the listeners. The open list is held
 * by a Ref that doubles as the expanded state, so hiding, disabling and choosing all end by
 * dropping it.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"

namespace hv {

void Dropdown::set(int v, bool notify) {
  // Out of range values are pulled in: with three options 9 becomes 2 and -1 becomes 0. With none
  // the clamp is skipped, as its upper bound would be -1.
  int nv = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  if (nv == value_) return;
  // Value and caption are updated before the event, so a listener reading them back sees the new
  // choice.
  value_ = nv;
  refreshShownValue();
  if (notify) onValueChanged.invoke(value_);
}

void Dropdown::clearOptions() {
  options_.clear();
  value_ = 0;
  refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
  for (auto& t : texts) options_.push_back({t, {}});
  refreshShownValue();
}

void Dropdown::addOptions(const std::vector<DropdownOption>& opts) {
  options_.insert(options_.end(), opts.begin(), opts.end());
  refreshShownValue();
}

void Dropdown::removeOption(int index) {
  if (index < 0 || index >= static_cast<int>(options_.size())) return;
  options_.erase(options_.begin() + index);
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  // The options may have shrunk since the value was set, so it is clamped before it indexes them
  // below. Listeners are not told of this change.
  if (!options_.empty()) value_ = std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
  else value_ = 0;
  const DropdownOption* o = options_.empty() ? nullptr : &options_[value_];
  if (Text* t = captionText.live()) t->setText(o ? o->text : std::string());
  if (Image* i = captionImage.live()) {
    i->sprite = o ? o->image : std::string();
    i->setEnabled(o && !o->image.empty());
  }
}

void Dropdown::show() {
  if (isExpanded() || !isActiveAndEnabled() || !isInteractable()) return;
  Engine& e = engine();
  GameObject* list = e.createObject("Dropdown List", &transform());
  auto& lrt = RectTransform::of(*list);
  float h = itemHeight * static_cast<float>(options_.size());
  // Both anchors lie on the dropdown's bottom edge and the pivot on the list's top, so the list
  // hangs below it at the same width.
  lrt.anchorMin = {0, 0};
  lrt.anchorMax = {1, 0};
  lrt.pivot = {0.5f, 1};
  lrt.sizeDelta = {0, h};
  lrt.setAnchoredPosition({0, 0});
  // Over everything else on screen, as an open list must be.
  auto* listCanvas = list->addComponent<Canvas>();
  listCanvas->overrideSorting = true;
  listCanvas->sortingOrder = kListSortingOrder;
  list->addComponent<Image>()->color = {1, 1, 1, 1};
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    GameObject* item = e.createObject("Item " + std::to_string(i) + ": " + options_[i].text, &list->transform());
    auto& irt = RectTransform::of(*item);
    irt.anchorMin = {0, 1};
    irt.anchorMax = {1, 1};
    irt.pivot = {0.5f, 1};
    irt.sizeDelta = {0, itemHeight};
    // Items stack down from the top of the list: at a height of 30, item 2 starts at -60 and ends
    // at -90.
    irt.setAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
    item->addComponent<Image>();
    auto* di = item->addComponent<DropdownItem>();
    di->owner = self<Dropdown>();
    di->index = i;
    GameObject* label = e.createObject("Item Label", &item->transform());
    RectTransform::of(*label).stretchToParent();
    auto* t = label->addComponent<Text>();
    t->setText(options_[i].text);
    t->color = Color::black();
  }
  list_ = list->ref();
  highlighted_ = value_;
  showHighlight();
}

void Dropdown::showHighlight() {
  GameObject* list = list_.live();
  if (!list) return;
  for (int i = 0; i < list->transform().childCount(); ++i) {
    GameObject& g = list->transform().child(i)->gameObject();
    // Every item is recoloured, so the one that loses the highlight goes back to white.
    if (auto* item = g.getComponent<DropdownItem>())
      if (auto* bg = g.getComponent<Image>()) bg->color = item->index == highlighted_ ? Color{0.85f, 0.85f, 0.85f, 1} : Color::white();
  }
}

void Dropdown::hide() {
  if (GameObject* l = list_.live()) engine().destroy(l);
  // Dropping the reference makes isExpanded false at once, whenever the list object itself goes
  // away.
  list_.reset();
}

void Dropdown::chooseItem(int index) {
  // The list closes before the value is set, so listeners run with the dropdown already closed and
  // may open it again.
  hide();
  setValue(index);
}

void Dropdown::onDisable() {
  Selectable::onDisable();
  hide();
}

void Dropdown::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !isInteractable()) return;
  if (isExpanded()) hide();
  else show();
}

void Dropdown::onSubmitPressed() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  if (isExpanded()) chooseItem(highlighted_);
  else show();
}

bool Dropdown::onMovePressed(MoveDirection d) {
  if (!isExpanded()) return false;
  // An open list keeps every move to itself; only up and down walk it.
  int by = d == MoveDirection::Up ? -1 : d == MoveDirection::Down ? 1 : 0;
  if (by != 0 && !options_.empty()) {
    // The highlight stops at both ends instead of wrapping round, and the value stays as it was
    // until an item is chosen.
    highlighted_ = std::clamp(highlighted_ + by, 0, static_cast<int>(options_.size()) - 1);
    showHighlight();
  }
  return true;
}

bool Dropdown::onCancelPressed() {
  if (!isExpanded()) return false;
  hide();
  return true;
}

void DropdownItem::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (Dropdown* d = owner.live()) d->chooseItem(index);
}

}  // namespace hv
