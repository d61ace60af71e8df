/*
 * Turns contacts with tagged zones into the ambience script's isOutside flag, which that script's
 * update() then fades towards.
 */
#include "core/AmbientZoneTrackingScript.h"

#include "core/AmbienceSoundScript.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void AmbientZoneTrackingScript::onTriggerEnter(hv::Collider& other) {
  if (!other.gameObject().compareTag(zoneTag)) return;
  if (activeColliderCount == 0) Indoors();
  ++activeColliderCount;
}

void AmbientZoneTrackingScript::onTriggerExit(hv::Collider& other) {
  if (!other.gameObject().compareTag(zoneTag)) return;
  // Climbing the stairs counts 1, 2, 1, so neither switch fires. An exit without a counted entry
  // ends at 0, not below.
  if (activeColliderCount <= 1) {
    activeColliderCount = 0;
    Outside();
  } else {
    --activeColliderCount;
  }
}

void AmbientZoneTrackingScript::Indoors() {
  if (AmbienceSoundScript* a = ambienceSoundScript.live()) a->isOutside = false;
}

void AmbientZoneTrackingScript::Outside() {
  if (AmbienceSoundScript* a = ambienceSoundScript.live()) a->isOutside = true;
}
