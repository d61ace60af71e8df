#pragma once
// The loaded scene's limited spots and lockers, as a saved school day writes and restores them.
// A limited spot is named by its place among the scene's limited spots, in the order the scene
// built them, so the same school gives the same index.
#include "core/GameServices.h"

class SceneSavedHidingSpots : public SavedHidingSpots {
 public:
  explicit SceneSavedHidingSpots(hv::Engine& e) : engine_(e) {}
  std::vector<LimitedSpotBody> limitedSpotBodies() override;
  void restoreLimitedSpotBodies(const std::vector<LimitedSpotBody>& bodies) override;
  bool putBodyInLocker(int lockerID, CorpsePropertiesScript& body) override;

 private:
  hv::Engine& engine_;
};
