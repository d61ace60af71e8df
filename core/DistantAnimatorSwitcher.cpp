/*
 * Acts only when the contact count leaves or returns to 0: two player colliders count 1, 2, 1, 0,
 * and the animator switches at the first and last.
 */
#include "core/DistantAnimatorSwitcher.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void DistantAnimatorSwitcher::onTriggerEnter(hv::Collider& other) {
  if (!other.gameObject().compareTag(kPlayerTag)) return;
  if (playerContacts++ == 0)
    if (auto* a = thisNPCAnimator.live()) a->setEnabled(true);
}

void DistantAnimatorSwitcher::onTriggerExit(hv::Collider& other) {
  if (!other.gameObject().compareTag(kPlayerTag) || playerContacts == 0) return;
  if (--playerContacts == 0)
    if (auto* a = thisNPCAnimator.live()) a->setEnabled(false);
}
