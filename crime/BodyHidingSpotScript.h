#pragma once
// A place in the school that takes the body the player is pulling. Each kind decides what the
// body becomes (still evidence, a record of its own, gone), which is the point of hiding it
// there rather than elsewhere. A spot commits its count, the registry and its own store only
// once the body has left the player's hand, so a hide that cannot complete changes nothing.
#include "platform/core/Component.h"

class InteractionScript;

class BodyHidingSpotScript : public hv::Component {
 public:
  // Takes the pulled body; false when the spot cannot take it (nothing changed then).
  virtual bool TryToHideBody() = 0;
  virtual bool CanHideABody() = 0;

 protected:
  // The scene's hands, pulling a body; null when nothing is pulled.
  InteractionScript* PullingHands() const;
};

// A spot with a capacity: a body goes in while fewer than `maxCorpseCount` are inside.
class CountingHidingSpot : public BodyHidingSpotScript {
 public:
  int corpseCount = 0;
  int maxCorpseCount = 1;
  bool CanHideABody() override { return corpseCount < maxCorpseCount; }
};
