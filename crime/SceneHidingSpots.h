#pragma once
// The hiding spots' answers for the day's end, from the loaded scene's kidnapping box and sewer;
// a scene without them holds nobody and has no open sewer.
#include "core/GameServices.h"

class SceneHidingSpots : public HidingSpots {
 public:
  explicit SceneHidingSpots(hv::Engine& e) : engine_(e) {}
  std::string kidnappingBoxVictim() override;
  bool isSewerOpen() override;

 private:
  hv::Engine& engine_;
};
