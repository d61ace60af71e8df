#pragma once
// Presses the interface the way a finger would, for tests and scripted runs: elements are found
// by object path ("Canvas/PauseMenu/ResumeButton") and pressed at the centre of their rectangle,
// and the press goes through the same raycast and routing as a real pointer, so an element
// covered by a window that blocks raycasts is not reached.
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/UiEventSystem.h"

namespace hv {

class Engine;
class GameObject;

class UiDriver {
 public:
  explicit UiDriver(Engine& e, int pointerId = UiEventSystem::kFirstDriverPointer) : engine_(e), pointerId_(pointerId) {}

  double frameTime = 1.0 / 60.0;  // of the frames pressAndHold and drag step

  // Active objects only, as Engine::find: "/Root/Child" from a root, "A/B" below any A.
  GameObject* find(std::string_view path) const;
  template <class T>
  T* findComponent(std::string_view path) const {
    GameObject* g = find(path);
    return g ? g->getComponent<T>() : nullptr;
  }
  // The centre of an element's rectangle on screen (bottom left origin); false when it is not
  // found or has no area.
  bool centreOf(std::string_view path, Vec2& out) const;
  // True when a press at the element's centre lands on it or one of its children.
  bool reaches(std::string_view path) const;

  // Press and release at once; true when the pointer landed on the element (whether the
  // element then acts on it, e.g. when not interactable, is the element's business).
  bool click(std::string_view path);
  // Press, run the frames of `seconds`, release.
  bool pressAndHold(std::string_view path, float seconds);
  // Press at the centre, move by `delta` pixels over `frames` frames, release unless told not to.
  bool drag(std::string_view path, Vec2 delta, int frames = 5, bool release = true);

  // The pieces, for finer scripts.
  bool pressAt(Vec2 screen);
  bool press(std::string_view path);
  void moveTo(Vec2 screen);
  void moveBy(Vec2 delta);
  void release();
  bool isPressed() const { return down_; }

  // Types into an input field as the player would: focus, text, optional Enter.
  bool typeText(std::string_view path, const std::string& text, bool submit = false);
  // Sets an input field's text directly (tells its listeners).
  bool setText(std::string_view path, const std::string& text);
  // Opens a dropdown and clicks its option.
  bool chooseOption(std::string_view path, int index);

 private:
  bool landed(std::string_view path) const;
  UiEventSystem* events() const;
  Engine& engine_;
  int pointerId_;
  bool down_ = false;
  Vec2 position_;
};

}  // namespace hv
