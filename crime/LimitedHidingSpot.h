#pragma once
// A corner that holds a few bodies out of sight (a cupboard, a hole behind the gym). The body
// object goes, but the police still find it: its record joins the registry's hidden list.
#include <vector>

#include "crime/BodyHidingSpotScript.h"
#include "crime/CorpsePropertiesScript.h"

class LimitedHidingSpot : public CountingHidingSpot {
 public:
  // Who is inside, in the order they went in; a saved day writes them and puts them back.
  std::vector<HiddenCorpse> bodiesInside;

  bool TryToHideBody() override;
  // A saved body back inside as the day is loaded, hidden from sight and known to the registry
  // as before; false, changing nothing, when the spot is full.
  bool SetBodyFromSave(const HiddenCorpse& body);
};
