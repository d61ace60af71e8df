#pragma once
// One place to sit: a place on a bench of the school grounds. An NPC whose schedule sends it to
// a public seat takes one free place of that seat for the whole entry, sits there whenever it is
// not taken over, and leaves the place when the entry ends (the reset), when it is frozen or
// when it leaves the world. A place holds one sitter at a time.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Interactable;

class PlaceToSit : public hv::Component {
 public:
  struct PlaceToSitVectors {
    hv::Vec3 customPosition{};
    hv::Vec3 customRotationEulerAngles{};
  };

  // Whether NPCs may sit here (a place kept for the player is not).
  bool isForNpcs = true;
  // The object's own position and heading; else the custom vectors.
  bool useTransformPosition = true;
  PlaceToSitVectors customVectors;

  // Where a sitter's hips go.
  hv::Vec3 SitPosition() const;
  // The heading a sitter faces, in degrees about the vertical.
  float SitYaw() const;

  // Who holds the place; none when it is free. A sitter whose object left the world holds
  // nothing any more.
  Interactable* Sitter() const;
  bool IsFreeFor(const Interactable& npc) const;
  // Takes the place for `npc`; false (and nothing changes) when another sitter holds it.
  bool Take(Interactable& npc);
  // Frees the place when `npc` holds it.
  void Leave(const Interactable& npc);

 private:
  hv::Ref<Interactable> sitter_;
};
