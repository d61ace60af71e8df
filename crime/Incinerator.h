#pragma once
// The school's incinerator, as far as the evidence needs it: the bodies put in and not yet
// burned, which the police still find and a save keeps. Putting bodies in and burning them is
// the hiding spots' work.
#include <vector>

#include "crime/CorpsePropertiesScript.h"
#include "platform/core/Component.h"

class Incinerator : public hv::Component {
 public:
  std::vector<HiddenCorpse> hiddenCorpses;

  const std::vector<HiddenCorpse>& GetListOfBodiesInside() const { return hiddenCorpses; }
  // A loaded day's store joins whatever the incinerator holds.
  void SetListOfBodiesFromSave(const std::vector<HiddenCorpse>& list) {
    hiddenCorpses.insert(hiddenCorpses.end(), list.begin(), list.end());
  }
};
