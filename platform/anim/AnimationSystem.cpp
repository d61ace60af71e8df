#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {

HV_REGISTER_SYSTEM(AnimationSystem, AnimationSystem::kPriority);

AnimationSystem* AnimationSystem::of(Engine& e) {
  if (auto* s = e.system<AnimationSystem>()) return s;
  if (e.inFrame()) {
    // Adding a system while the frame loop walks the system list would invalidate it.
    Log::warning("animation system missing; animators enabled inside a frame stay still");
    return nullptr;
  }
  return e.addSystem<AnimationSystem>(AnimationSystem::kPriority);
}

namespace {
template <class T>
void addTo(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
// While ticking, removal leaves a hole so the walk's indices stay valid.
template <class T>
void removeFrom(std::vector<T*>& v, T* x, bool ticking) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return;
  if (ticking) *it = nullptr;
  else v.erase(it);
}
template <class T>
std::size_t live(const std::vector<T*>& v) {
  return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](T* x) { return x != nullptr; }));
}
}  // namespace

void AnimationSystem::add(Animator* a) { addTo(animators_, a); }
void AnimationSystem::remove(Animator* a) { removeFrom(animators_, a, ticking_); }
void AnimationSystem::add(ClipPlayer* p) { addTo(players_, p); }
void AnimationSystem::remove(ClipPlayer* p) { removeFrom(players_, p, ticking_); }
std::size_t AnimationSystem::animatorCount() const { return live(animators_); }
std::size_t AnimationSystem::clipPlayerCount() const { return live(players_); }

void AnimationSystem::postUpdate() {
  const Time& t = engine().time();
  ticking_ = true;
  // Those added during the walk (an event enabling another object) start next frame.
  for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
    // Hints only: each reads nothing the one before did not ask for, and changes nothing.
    if (i + 3 < n && animators_[i + 3]) animators_[i + 3]->prefetchPlan();
    if (i + 2 < n && animators_[i + 2]) animators_[i + 2]->prefetchPlanList();
    if (i + 1 < n && animators_[i + 1]) animators_[i + 1]->prefetchPose();
    if (Animator* a = animators_[i]) a->advance(t.deltaTime, t.unscaledDeltaTime);
  }
  for (std::size_t i = 0, n = players_.size(); i < n; ++i)
    if (ClipPlayer* p = players_[i]) p->advance(t.deltaTime, t.unscaledDeltaTime);
  ticking_ = false;
  std::erase(animators_, nullptr);
  std::erase(players_, nullptr);
}

}  // namespace hv
