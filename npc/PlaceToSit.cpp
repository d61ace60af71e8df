/*
 * Gives a seat's pose and keeps its single holder, which Take sets and Leave clears.
 */
#include "npc/PlaceToSit.h"

#include "npc/Interactable.h"
#include "platform/core/GameObject.h"

hv::Vec3 PlaceToSit::SitPosition() const { return useTransformPosition ? transform().position() : customVectors.customPosition; }

float PlaceToSit::SitYaw() const { return useTransformPosition ? transform().eulerAngles().y : customVectors.customRotationEulerAngles.y; }

Interactable* PlaceToSit::Sitter() const { return sitter_.live(); }

bool PlaceToSit::IsFreeFor(const Interactable& npc) const {
  Interactable* holder = Sitter();
  // The holder itself counts as free to sit, so taking the same place twice succeeds.
  return !holder || holder == &npc;
}

bool PlaceToSit::Take(Interactable& npc) {
  if (!IsFreeFor(npc)) return false;
  sitter_ = npc.self<Interactable>();
  return true;
}

void PlaceToSit::Leave(const Interactable& npc) {
  // Compares the holder first, so another NPC's call cannot free the place.
  if (sitter_.get() == &npc) sitter_.reset();
}
