/*
 * Counts the player's colliders in the camera's trigger and, on each update with one inside, asks
 * whether the player is suspicious. The first yes marks the police registry and shows a hint,
 * after which this camera reports nothing more.
 */
#include "crime/SurveillanceCameraScript.h"

#include <algorithm>

#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "player/InteractionScript.h"

bool SurveillanceCameraScript::IsPlayerCollider(const hv::Collider& other) { return other.gameObject().tag() == "Player"; }

void SurveillanceCameraScript::onTriggerEnter(hv::Collider& other) {
  if (!IsPlayerCollider(other)) return;
  playerCollidersInside_++;
  isPlayerInSight = true;
}

void SurveillanceCameraScript::onTriggerExit(hv::Collider& other) {
  if (!IsPlayerCollider(other)) return;
  // With two player colliders inside, one leaving takes the count from 2 to 1 and sight holds; the
  // floor at 0 absorbs an exit that had no counted entry.
  playerCollidersInside_ = std::max(0, playerCollidersInside_ - 1);
  isPlayerInSight = playerCollidersInside_ > 0;
}

void SurveillanceCameraScript::update() {
  if (!isPlayerInSight || hasReportedCrime) return;
  InteractionScript* hands = InteractionScript::Singleton(engine());
  if (!hands || !hands->IsSuspicious()) return;
  hasReportedCrime = true;
  if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine())) registry->playerSpottedByCamera = true;
  GameServices::of(engine()).hint(HintText::CrimeActivityDetected);
}
