#pragma once
// The school's incinerator. Bodies put in wait inside (the police still find them, a save keeps
// them) until its switch turns it on: then they burn, their victims join the dead list, and it
// stays lit, taking no more bodies, for the rest of the day.
#include <vector>

#include "crime/BodyHidingSpotScript.h"
#include "crime/CorpsePropertiesScript.h"
#include "platform/core/Object.h"

namespace hv {
class GameObject;
}
class GameScript;

class Incinerator : public BodyHidingSpotScript {
 public:
  std::vector<HiddenCorpse> hiddenCorpses;
  hv::Ref<GameScript> gameCore;
  // Shown while it burns.
  hv::Ref<hv::GameObject> onActiveObjects;
  bool isActive = false;

  bool TryToHideBody() override;
  bool CanHideABody() override { return !isActive; }
  // The switch: burns what is inside; nothing when already burning.
  void Activate();

  const std::vector<HiddenCorpse>& GetListOfBodiesInside() const { return hiddenCorpses; }
  // A loaded day's store joins whatever the incinerator holds.
  void SetListOfBodiesFromSave(const std::vector<HiddenCorpse>& list) {
    hiddenCorpses.insert(hiddenCorpses.end(), list.begin(), list.end());
  }
};
