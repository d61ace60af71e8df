#pragma once
// A corner that holds a few bodies out of sight (a cupboard, a hole behind the gym). The body
// object goes, but the police still find it: its record joins the registry's hidden list.
#include "crime/BodyHidingSpotScript.h"

class LimitedHidingSpot : public CountingHidingSpot {
 public:
  bool TryToHideBody() override;
};
