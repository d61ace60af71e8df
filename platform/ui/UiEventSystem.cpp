/*
 * Turns pointer, text and device input into calls on interface components. In earlyUpdate the
 * mouse and touches go through processPointer, which casts a ray and compares the new button state
 * with the stored one to choose press, release or move. Then an unusable selection is dropped,
 * typed text goes to the focused field, and the keyboard and gamepads navigate last. Receivers are
 * found by walking up the parents from the object hit. Handlers may destroy objects, so pointer
 * targets and the selection are held as Refs and read again with live() between calls. Pointers
 * and navigation share one selection.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <set>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSystem.h"

namespace hv {

HV_REGISTER_SYSTEM(UiEventSystem, 100);

namespace {

// The enabled components of one object that implement a handler.
template <class T>
std::vector<T*> handlersOn(GameObject* g) {
  std::vector<T*> out;
  // Null gives an empty list, so callers can pass the result of live() straight in. An inactive or
  // dying object handles nothing, and handlerObject climbs past it.
  if (!g || !g->activeInHierarchy() || g->destroyPending()) return out;
  for (auto& c : g->components())
    if (auto* h = dynamic_cast<T*>(c.get()); h && !c->destroyPending() && c->isActiveAndEnabled()) out.push_back(h);
  return out;
}

// The first object from `g` up that handles T.
template <class T>
GameObject* handlerObject(GameObject* g) {
  for (GameObject* o = g; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (!handlersOn<T>(o).empty()) return o;
  return nullptr;
}

template <class T, class Fn>
void send(GameObject* g, Fn fn) {
  // The list is complete before the first call, so a handler that adds a component does not
  // disturb a walk over components().
  for (T* h : handlersOn<T>(g)) fn(*h);
}

// Hover tracks the whole chain: moving from a button onto its own label enters the label without
// exiting the button.
std::vector<Ref<GameObject>> chainOf(GameObject* g) {
  std::vector<Ref<GameObject>> out;
  for (GameObject* o = g; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) out.push_back(o->ref());
  return out;
}

bool contains(const std::vector<Ref<GameObject>>& v, const Ref<GameObject>& r) {
  return std::any_of(v.begin(), v.end(), [&](const Ref<GameObject>& x) { return x.get() == r.get(); });
}

}  // namespace

void UiEventSystem::setSelectedGameObject(GameObject* g) {
  if (selecting_ || selected_.get() == g) return;
  // Cleared for every real change; selectByNavigation sets it again once this returns.
  byNavigation_ = false;
  selecting_ = true;
  GameObject* old = selected_.live();
  // Stored before anyone is told, so a control that asks during onDeselect already sees the new
  // selection.
  selected_ = g ? g->ref() : Ref<GameObject>();
  if (old)
    for (Selectable* s : handlersOn<Selectable>(old)) s->onDeselect();
  // Looked up again because onDeselect may have destroyed the new object.
  if (GameObject* now = selected_.live())
    for (Selectable* s : handlersOn<Selectable>(now)) s->onSelect();
  selecting_ = false;
}

void UiEventSystem::updateHover(PointerState& st, GameObject* target) {
  auto now = chainOf(target);
  auto old = st.hovered;
  st.hovered = now;
  st.data.pointerEnter = target;
  // All exits go out before the enters, and each group runs from the innermost object outwards.
  for (auto& r : old)
    if (!contains(now, r)) send<PointerExitHandler>(r.live(), [&](PointerExitHandler& h) { h.onPointerExit(st.data); });
  for (auto& r : now)
    if (!contains(old, r)) send<PointerEnterHandler>(r.live(), [&](PointerEnterHandler& h) { h.onPointerEnter(st.data); });
}

void UiEventSystem::press(PointerState& st, GameObject* hit) {
  PointerEventData& e = st.data;
  e.pressPosition = e.position;
  e.eligibleForClick = true;
  e.dragging = false;
  e.delta = {};
  byNavigation_ = false;

  // Pressing anywhere but the selection takes the selection away (the focused field loses it).
  GameObject* selectable = handlerObject<Selectable>(hit);
  // This only takes a selection away; the pressed control is not selected here. A press on a label
  // inside the selected control resolves to that control and keeps it.
  if (selectable != selected_.live()) setSelectedGameObject(nullptr);

  GameObject* down = handlerObject<PointerDownHandler>(hit);
  GameObject* click = handlerObject<PointerClickHandler>(hit);
  // An object that handles only clicks still becomes the press, so it is the one sent the
  // pointer-up.
  st.press = down ? down->ref() : (click ? click->ref() : Ref<GameObject>());
  st.click = click ? click->ref() : Ref<GameObject>();
  GameObject* drag = handlerObject<DragHandler>(hit);
  st.drag = drag ? drag->ref() : Ref<GameObject>();
  e.pointerPress = st.press.live();
  e.pointerDrag = st.drag.live();
  e.clickCount = 0;
  if (down) send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void UiEventSystem::release(PointerState& st, GameObject* hit) {
  PointerEventData& e = st.data;
  e.pointerPress = st.press.live();
  if (GameObject* p = st.press.live()) send<PointerUpHandler>(p, [&](PointerUpHandler& h) { h.onPointerUp(e); });
  GameObject* clickUnder = handlerObject<PointerClickHandler>(hit);
  // Both ends must resolve to the same click handler, not the same graphic: pressing a button's
  // icon and releasing over its label is still a click.
  if (e.eligibleForClick && clickUnder && st.click.live() == clickUnder) {
    e.clickCount = 1;
    send<PointerClickHandler>(clickUnder, [&](PointerClickHandler& h) { h.onPointerClick(e); });
  }
  // Comes after the click, so a click handler can still see dragging set and tell that the pointer
  // was dragged.
  if (e.dragging)
    if (GameObject* d = st.drag.live()) send<DragHandler>(d, [&](DragHandler& h) { h.onEndDrag(e); });
  e.dragging = false;
  e.eligibleForClick = false;
  st.press.reset();
  st.click.reset();
  st.drag.reset();
  e.pointerPress = nullptr;
  e.pointerDrag = nullptr;
}

void UiEventSystem::processPointer(int pointerId, Vec2 screen, bool down, bool hover) {
  PointerState& st = pointers_[pointerId];
  PointerEventData& e = st.data;
  e.pointerId = pointerId;
  e.button = PointerButton::Left;
  // A pointer seen for the first time has no earlier position, so its movement is zero, not a jump
  // from the origin.
  e.delta = st.known ? screen - st.lastPosition : Vec2{};
  e.position = screen;
  st.lastPosition = screen;
  st.known = true;

  auto* ui = engine().system<UiSystem>();
  GameObject* hit = ui && (hover || down || st.down) ? ui->raycast(screen) : nullptr;
  e.pointerCurrentRaycast = hit;
  st.target = hit ? hit->ref() : Ref<GameObject>();

  if (down && !st.down) {
    st.down = true;
    // Hover is updated first, so a touch enters an object before pressing it. After a release the
    // order is reversed, and a touch then exits everything because nothing hovers.
    updateHover(st, hit);
    press(st, hit);
    return;
  }
  if (!down && st.down) {
    st.down = false;
    release(st, hit);
    updateHover(st, hover ? hit : nullptr);
    return;
  }
  if (down) {
    GameObject* drag = st.drag.live();
    // The distance is taken from the press point, not the last frame, so slow movement adds up.
    // With the default threshold of 10, an offset of (6, 8) begins a drag and (6, 7), about 9.2,
    // does not.
    if (drag && !e.dragging && (screen - e.pressPosition).length() >= dragThreshold) {
      e.dragging = true;
      send<DragHandler>(drag, [&](DragHandler& h) { h.onBeginDrag(e); });
      // A drag taken by another object than the press ends the press: no click follows.
      if (GameObject* p = st.press.live(); p && p != drag) {
        send<PointerUpHandler>(p, [&](PointerUpHandler& h) { h.onPointerUp(e); });
        e.eligibleForClick = false;
        st.press.reset();
      }
    }
    // The call that begins a drag also sends its movement here; a pointer held still sends
    // nothing. The drag object is read again since onBeginDrag may have destroyed it.
    if (e.dragging && (e.delta.x != 0 || e.delta.y != 0))
      if (GameObject* d = st.drag.live()) send<DragHandler>(d, [&](DragHandler& h) { h.onDrag(e); });
  }
  updateHover(st, hover || down ? hit : nullptr);
}

void UiEventSystem::removePointer(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  // Ends as an ordinary release at the last position, so a finger lifted over the button it
  // pressed clicks it.
  if (it->second.down) processPointer(pointerId, it->second.lastPosition, false, false);
  else updateHover(it->second, nullptr);
  pointers_.erase(pointerId);
}

bool UiEventSystem::isPointerOverGameObject(int pointerId) const { return pointerTarget(pointerId) != nullptr; }

const PointerEventData* UiEventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

GameObject* UiEventSystem::pointerTarget(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.target.live();
}

void UiEventSystem::selectByNavigation(Selectable* s) {
  if (!s || selecting_) return;
  setSelectedGameObject(&s->gameObject());
  // Also reached when the control was already selected, say by a script: the call above returned
  // early, and the control now gains the outline.
  if (selected_.get() == &s->gameObject()) byNavigation_ = true;
}

bool UiEventSystem::interfaceHasAttention() const {
  return engine().timeScale() == 0.0f || (cursorVisible_ && !cursorLocked_);
}

Selectable* UiEventSystem::highlightedSelectable() const {
  GameObject* g = byNavigation_ ? selected_.live() : nullptr;
  if (!g) return nullptr;
  // Tested on each request, so a control hidden in mid-frame loses its outline before the next
  // frame drops the selection.
  for (Selectable* s : handlersOn<Selectable>(g))
    if (UiNavigation::isShown(*s)) return s;
  return nullptr;
}

void UiEventSystem::dropSelectionNoLongerShown() {
  if (!selected_.get()) return;
  GameObject* g = selected_.live();
  bool holds = g && g->activeInHierarchy() && !g->destroyPending();
  // An object that is no control at all (a script may select anything) only needs to be there.
  auto all = holds ? g->getComponents<Selectable>() : std::vector<Selectable*>{};
  if (holds && !all.empty())
    holds = std::any_of(all.begin(), all.end(), [](Selectable* s) {
      // Being covered or off screen does not count here, so a selection outlives a window opened
      // on top of it.
      return s->isActiveAndEnabled() && !s->destroyPending() && s->isInteractable() && CanvasGroup::effectiveAlpha(s->gameObject()) > 0;
    });
  if (holds) return;
  if (!g || g->destroyPending()) {
    // Nobody is left to tell.
    selected_.reset();
    byNavigation_ = false;
    return;
  }
  setSelectedGameObject(nullptr);
}

bool UiEventSystem::focusedFieldSelected() const {
  GameObject* sel = selected_.live();
  if (!sel) return false;
  for (InputField* f : sel->getComponents<InputField>())
    if (f->isFocused()) return true;
  return false;
}

bool UiEventSystem::navigate(const UiNavigationCommands& c) {
  if (!c.any()) return false;
  auto candidates = UiNavigation::candidates(engine());
  if (candidates.empty()) return false;
  // Stays null when the selection is covered, since it is then no candidate; a move, tab or submit
  // starts over from the first one.
  Selectable* current = nullptr;
  if (GameObject* g = selected_.live())
    for (Selectable* s : handlersOn<Selectable>(g))
      if (std::find(candidates.begin(), candidates.end(), s) != candidates.end()) {
        current = s;
        break;
      }
  if (!current) {
    // The first press only shows where the player is; it acts on nothing.
    if (c.move != MoveDirection::None || c.tab != 0 || c.submit) selectByNavigation(UiNavigation::first(candidates));
    return true;
  }
  // Each step below may run a handler that destroys the control, so it is looked up again every
  // time.
  Ref<Selectable> cur = refOf(current);
  byNavigation_ = true;
  if (c.cancel) current->onCancelPressed();
  if (c.move != MoveDirection::None)
    if (Selectable* s = cur.live(); s && !s->onMovePressed(c.move))
      if (Selectable* next = UiNavigation::findInDirection(*s, c.move, candidates)) selectByNavigation(next);
  // Tab and submit need the control to be still selected: after a move to another control in the
  // same frame, neither acts on the old one.
  if (c.tab != 0)
    if (Selectable* s = cur.live(); s && selected_.get() == &s->gameObject()) selectByNavigation(UiNavigation::step(s, c.tab, candidates));
  if (c.submit)
    if (Selectable* s = cur.live(); s && selected_.get() == &s->gameObject()) s->onSubmitPressed();
  return true;
}

void UiEventSystem::earlyUpdate() {
  if (autoCursor) {
    const bool wanted = engine().timeScale() == 0.0f || !UiNavigation::candidates(engine()).empty();
    cursorVisible_ = wanted;
    cursorLocked_ = !wanted;
  }
  float h = static_cast<float>(Camera::screenHeight());
  // The backend counts y from the top: on a screen 1080 high, 100 becomes 980.
  auto flip = [h](Vec2 p) { return Vec2{p.x, h - p.y}; };
  if (input_.mousePresent) processPointer(PointerEventData::kMousePointerId, flip(input_.mousePosition), input_.mouseLeft, true);
  std::set<int> seen;
  for (const UiTouch& t : input_.touches) {
    seen.insert(t.id);
    processPointer(t.id, flip(t.position), true, false);
  }
  // Fingers lifted since the last frame; pointers the driver holds are not the backend's.
  std::vector<int> gone;
  for (auto& [id, st] : pointers_)
    if (id >= 0 && id < kFirstDriverPointer && !seen.count(id)) gone.push_back(id);
  for (int id : gone) removePointer(id);

  // Done before the typing, so text does not reach a field that was hidden or disabled since the
  // last frame.
  dropSelectionNoLongerShown();
  bool typing = focusedFieldSelected();
  if (GameObject* sel = selected_.live())
    for (InputField* f : sel->getComponents<InputField>())
      if (f->isFocused()) f->processTextInput(text_);
  // Cleared even when no field took it, or it would turn up in a field focused later.
  text_.clear();

  // After the typing, so the Enter that submitted a field does not also press what follows,
  // and the Enter that focuses one is not taken as its submit.
  if (auto* input = engine().system<InputSystem>()) {
    bool keyboard = !typing && !focusedFieldSelected();
    UiNavigationCommands c = navInput_.read(input->devices(), engine().time().unscaledTime, keyboard);
    // A closed gate and a navigate that found no candidate end alike, in holdOff.
    if (!sendNavigationEvents || !interfaceHasAttention()) navInput_.holdOff();
    else if (c.any() && !navigate(c)) navInput_.holdOff();
  }
}

}  // namespace hv
