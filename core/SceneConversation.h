#pragma once
// What the conversations keep of the loaded scene until their own module stands: whether a
// teacher the player led to a crime saw the body there (the report was believed). The record
// lasts as long as the scene it was made in, so the police of a later day never read it.
#include <cstdint>

#include "core/GameServices.h"

namespace hv {
class Engine;
}

class SceneConversation : public Conversation {
 public:
  explicit SceneConversation(hv::Engine& e) : engine_(e) {}
  void reportedACrimeSuccessfully() override;
  bool hasReportedACrimeSuccessfully() override;

 private:
  hv::Engine& engine_;
  bool reported_ = false;
  std::uint64_t reportedInScene_ = 0;
};
