#pragma once
// Advances every enabled animator and clip player once a frame, after the updates and routines
// and before the late updates, so late-update code (look-at, spring bones, camera rigs) sees
// the animated pose of this frame and can override it. Animation events are sent from here.
#include <vector>

#include "platform/core/System.h"

namespace hv {

class Animator;
class ClipPlayer;

class AnimationSystem : public System {
 public:
  static constexpr int kPriority = 320;  // after the navigation agents moved
  explicit AnimationSystem(Engine& e) : System(e) {}

  // The engine's animation system; made on demand in an engine built without systems.
  static AnimationSystem* of(Engine& e);

  void add(Animator* a);
  void remove(Animator* a);
  void add(ClipPlayer* p);
  void remove(ClipPlayer* p);
  std::size_t animatorCount() const;
  std::size_t clipPlayerCount() const;

  void postUpdate() override;

 private:
  std::vector<Animator*> animators_;
  std::vector<ClipPlayer*> players_;
  bool ticking_ = false;
};

}  // namespace hv
