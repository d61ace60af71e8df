/*
 * Drives the interface by object path: a path is looked up, the centre of its rectangle computed,
 * and that point handed to UiEventSystem::processPointer under one pointer id. The members down_
 * and position_ mirror that pointer, so a move or release does nothing until a press has set them,
 * and a release happens where the last move ended. A press reports what the event system recorded
 * under the pointer, not whether a handler ran. Stepping the engine is left to pressAndHold and
 * drag; the other calls deliver their events at once.
 */
#include "platform/ui/UiDriver.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

namespace hv {

UiEventSystem* UiDriver::events() const {
  auto* es = engine_.system<UiEventSystem>();
  if (!es) Log::error("UiDriver: the engine has no interface event system");
  return es;
}

GameObject* UiDriver::find(std::string_view path) const { return engine_.find(path); }

bool UiDriver::centreOf(std::string_view path, Vec2& out) const {
  GameObject* g = find(path);
  if (!g) return false;
  UiRect r;
  if (auto* gr = g->getComponent<Graphic>()) r = gr->screenRect();
  else if (auto* rt = g->getComponent<RectTransform>()) r = rt->screenRect();
  if (r.w <= 0 || r.h <= 0) return false;
  out = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  return true;
}

bool UiDriver::reaches(std::string_view path) const {
  Vec2 c;
  GameObject* g = find(path);
  auto* ui = engine_.system<UiSystem>();
  if (!g || !ui || !centreOf(path, c)) return false;
  GameObject* hit = ui->raycast(c);
  return hit && (hit == g || hit->transform().isChildOf(g->transform()));
}

bool UiDriver::landed(std::string_view path) const {
  auto* es = engine_.system<UiEventSystem>();
  GameObject* g = find(path);
  // Reads the target stored by the last processPointer instead of casting again, so handlers that
  // moved or covered things during the press do not change the answer.
  GameObject* hit = es ? es->pointerTarget(pointerId_) : nullptr;
  return g && hit && (hit == g || hit->transform().isChildOf(g->transform()));
}

bool UiDriver::pressAt(Vec2 screen) {
  auto* es = events();
  if (!es) return false;
  // Without this the event system would take the new point as a move of the held pointer and send
  // no press.
  if (down_) release();
  position_ = screen;
  down_ = true;
  es->processPointer(pointerId_, screen, true, false);
  return es->pointerTarget(pointerId_) != nullptr;
}

bool UiDriver::press(std::string_view path) {
  Vec2 c;
  if (!centreOf(path, c)) {
    Log::warning("UiDriver: no element with an area at '{}'", path);
    return false;
  }
  pressAt(c);
  return landed(path);
}

void UiDriver::moveTo(Vec2 screen) {
  auto* es = events();
  if (!es || !down_) return;
  position_ = screen;
  es->processPointer(pointerId_, screen, true, false);
}

void UiDriver::moveBy(Vec2 delta) { moveTo(position_ + delta); }

void UiDriver::release() {
  auto* es = events();
  if (!es || !down_) return;
  down_ = false;
  es->processPointer(pointerId_, position_, false, false);
}

bool UiDriver::click(std::string_view path) {
  bool ok = press(path);
  // A press caught by a covering element returns false but still holds the pointer, so down_
  // decides here, not ok.
  if (down_) release();
  return ok;
}

bool UiDriver::pressAndHold(std::string_view path, float seconds) {
  bool ok = press(path);
  // The small subtraction absorbs rounding: 0.1f seconds at 1/60 gives about 6.00000009, which
  // ceil alone would turn into 7 frames instead of 6.
  int frames = static_cast<int>(std::ceil(seconds / frameTime - 1e-6));
  engine_.stepFrames(frames, frameTime);
  if (down_) release();
  return ok;
}

bool UiDriver::drag(std::string_view path, Vec2 delta, int frames, bool releaseAtEnd) {
  bool ok = press(path);
  if (!down_) return ok;
  if (frames < 1) frames = 1;
  Vec2 start = position_;
  for (int i = 1; i <= frames; ++i) {
    // Measured from the start, so rounding does not add up: 100 pixels over 5 frames visits 20,
    // 40, 60, 80 and 100.
    moveTo(start + delta * (static_cast<float>(i) / static_cast<float>(frames)));
    engine_.step(frameTime);
  }
  if (releaseAtEnd) release();
  return ok;
}

bool UiDriver::typeText(std::string_view path, const std::string& text, bool submit) {
  auto* field = findComponent<InputField>(path);
  auto* es = events();
  if (!field || !es) return false;
  if (!click(path) || !field->isFocused()) return false;
  UiTextInput in;
  in.typed = text;
  in.submit = submit;
  field->processTextInput(in);
  return true;
}

bool UiDriver::setText(std::string_view path, const std::string& text) {
  auto* field = findComponent<InputField>(path);
  if (!field) return false;
  field->setText(text);
  return true;
}

bool UiDriver::chooseOption(std::string_view path, int index) {
  auto* dd = findComponent<Dropdown>(path);
  if (!dd || index < 0 || index >= static_cast<int>(dd->options().size())) return false;
  if (!dd->isExpanded() && !click(path)) return false;
  if (!dd->isExpanded()) return false;
  // Must match the list item's object name exactly: option 2 with the text High gives "Item 2:
  // High".
  std::string item = std::string(path) + "/Dropdown List/Item " + std::to_string(index) + ": " + dd->options()[index].text;
  return click(item);
}

}  // namespace hv
