/*
 * Turns repeated sightings into a delayed reaction. ActivateArrow raises value, update drains it,
 * and the trigger tests value alone; dynamicValue trails behind it and drives only the picture.
 * HideArrow is the common reset at the start, after a fired reaction and once the arrow has
 * drained.
 */
#include "ui/DetectionArrow.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

void DetectionArrow::awake() { HideArrow(); }

void DetectionArrow::ActivateArrow(hv::Transform* NPCTransform, hv::Transform* playerTransform, std::function<void()> ienumToExecute) {
  if (!NPCTransform || !playerTransform || !ienumToExecute || !interactable.alive()) return;
  if (value < kIdleBelow) {
    value = kRestartValue;
    dynamicValue = kRestartValue;
    RestartArrow();
  }
  // At 3 metres a sighting adds 1: an idle arrow restarts at 2, goes to 3, 4 and 5, and fires on
  // the fourth sighting at 6, leaving the drain aside. Nearer than 1 metre the first sighting
  // fires.
  const float distance = std::max(hv::Vec3::distance(NPCTransform->position(), playerTransform->position()), kMinDistance);
  value += kFillPerMetre / distance;
  if (value > kTriggerValue) {
    // Only the reaction of the crossing sighting runs; those handed in before are dropped.
    std::function<void()> reaction = std::move(ienumToExecute);
    // Reset first, so the reaction finds the arrow idle and may start it afresh.
    HideArrow();
    reactionsStarted++;
    reaction();
  }
}

void DetectionArrow::update() {
  if (value >= kIdleBelow) {
    if (interactable.alive()) {
      if (auto* pivot = arrowPivot.live()) pivot->transform().setLocalEulerAngles({0, 0, PointingAngle()});
      EvaluateDynamicValue();
      InterpolateScale();
    }
    // Runs even when the NPC is gone, so its arrow still empties and hides.
    value -= valuePerFrame * kDrainFramesPerSecond * engine().time().deltaTime;
  } else if (isActive) {
    HideArrow();
  }
}

float DetectionArrow::PointingAngle() const {
  hv::GameObject* c = cam.live();
  hv::GameObject* npc = interactable.live();
  if (!c || !npc) return 0;
  const hv::Vec3 toNpc = ConvertVector(npc->transform().position() - c->transform().position());
  return hv::Vec3::signedAngle(toNpc, ConvertVector(c->transform().forward()), hv::Vec3::up());
}

void DetectionArrow::EvaluateDynamicValue() {
  dynamicValue += (value - dynamicValue) * hv::clamp01(engine().time().deltaTime);
}

void DetectionArrow::InterpolateScale() {
  // A dynamicValue of 3.5 gives a = 0.5 and a length scale of 0.5 + 5 * 0.5 = 3, with the picture
  // already fully opaque.
  const float a = (dynamicValue - kRestartValue) / (kTriggerValue - kRestartValue);
  if (auto* arrow = arrowTransform.live())
    arrow->transform().setLocalScale(a < 0 ? kRestScale : hv::Vec3{kRestScale.x, kRestScale.y + kLengthGrowth * std::min(a, 1.0f), kRestScale.z});
  if (auto* image = arrowProperties.live()) image->color.a = hv::clamp01((dynamicValue - kRestartValue) / kAlphaRange);
}

void DetectionArrow::RestartArrow() {
  if (auto* pivot = arrowPivot.live()) {
    pivot->transform().setLocalEulerAngles({0, 0, PointingAngle()});
    pivot->setActive(true);
  }
  isActive = true;
}

void DetectionArrow::HideArrow() {
  isActive = false;
  dynamicValue = 0;
  value = 0;
  if (auto* image = arrowProperties.live()) image->color.a = 0;
  if (auto* arrow = arrowTransform.live()) arrow->transform().setLocalScale(kRestScale);
  if (auto* pivot = arrowPivot.live()) pivot->setActive(false);
}

// The colour's alpha is 0, so the picture turns clear until InterpolateScale next sets it.
void DetectionArrow::SetSenpaiArrow() {
  if (auto* image = arrowProperties.live()) image->color = kSenpaiColor;
}
