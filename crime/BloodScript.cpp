/*
 * Eases the visible disc towards a new size over about a second and keeps the box collider as wide
 * as the disc. Growth and cleaning run as separate routines that share no stored size: each reads
 * the disc's current x scale every frame and writes it back. Cleaning takes the pool off the
 * police registry before it shrinks anything and destroys the object at the end.
 */
#include "crime/BloodScript.h"

#include <algorithm>

#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"

void BloodScript::awake() {
  if (hv::GameObject* disc = bloodPondObject.live()) disc->setActive(true);
  ScaleBloodPond();
}

void BloodScript::ApplyChangesToBloodPond(bool positive) {
  if (positive) ScaleBloodPond();
  else CleanBlood();
}

void BloodScript::ScaleBloodPond() { startRoutine(AnimateBloodPondScaleChange()); }

void BloodScript::CleanBlood() {
  if (cleaning_) return;
  cleaning_ = true;
  startRoutine(AnimateBloodCleanScale());
}

float BloodScript::BloodPondScale() const {
  hv::GameObject* disc = bloodPondObject.live();
  return disc ? disc->transform().localScale().x : 0.0f;
}

void BloodScript::SetScale(float scale) {
  hv::GameObject* disc = bloodPondObject.live();
  if (!disc) return;
  disc->transform().setLocalScale({scale, scale, kDiscThickness});
  // The pool is found by drops and rays as wide as it shows.
  if (auto* box = getComponent<hv::BoxCollider>()) box->size = {scale, kColliderHeight, scale};
}

hv::Routine BloodScript::AnimateBloodPondScaleChange() {
  const float start = BloodPondScale();
  if (start >= kLargestScale) co_return;
  // The limit is tested once, before the growth, so a pool at 1.2 still heads for 1.4.
  const float target = start + kGrowthStep;
  // Each frame closes a growing share of what is left, reading the size as it finds it, so
  // growths running side by side add up.
  for (float elapsed = 0; elapsed < kChangeSeconds;) {
    const float current = BloodPondScale();
    SetScale(current + (target - current) * std::clamp(elapsed * 0.5f, 0.0f, 1.0f));
    elapsed += engine().time().deltaTime;
    co_await hv::NextFrame{};
  }
}

hv::Routine BloodScript::AnimateBloodCleanScale() {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->RemoveBloodPond(gameObject());
  for (float elapsed = 0;;) {
    const float current = BloodPondScale();
    // The same easing with zero as its target: half a second in, a frame takes a quarter of the
    // remaining width.
    SetScale(current - current * std::clamp(elapsed * 0.5f, 0.0f, 1.0f));
    elapsed += engine().time().deltaTime;
    if (elapsed >= kChangeSeconds) break;
    co_await hv::NextFrame{};
  }
  // The easing only approaches zero, so destroying the object removes the last of the pool.
  engine().destroy(&gameObject());
}
