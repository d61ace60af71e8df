#pragma once
// The school's sewer, as far as the evidence needs it: the bodies dropped in, which the police
// never find and which join the dead list at the end of the day. Opening the cover and dropping
// bodies in is the hiding spots' work.
#include <vector>

#include "crime/CorpsePropertiesScript.h"
#include "platform/core/Component.h"

class Sewer : public hv::Component {
 public:
  std::vector<HiddenCorpse> hiddenBodies;

  const std::vector<HiddenCorpse>& GetListOfBodiesInside() const { return hiddenBodies; }
  // A loaded day's store joins whatever the sewer holds.
  void SetListOfBodiesFromSave(const std::vector<HiddenCorpse>& list) {
    hiddenBodies.insert(hiddenBodies.end(), list.begin(), list.end());
  }
};
