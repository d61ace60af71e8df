#include "npc/DistractingSoundScript.h"

#include <array>
#include <utility>

std::optional<DistractingSoundScript::HeardSound> DistractingSoundScript::KindOf(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, HeardSound>, 6> kKinds{{
      {"StrangeSound", HeardSound::StrangeSound},
      {"Giggle", HeardSound::Giggle},
      {"Laugh", HeardSound::Laugh},
      {"Scream", HeardSound::Scream},
      {"MetalDetector", HeardSound::MetalDetector},
      {"ThrownItem", HeardSound::ThrownItem},
  }};
  for (const auto& [n, k] : kKinds)
    if (n == name) return k;
  return std::nullopt;
}

void DistractingSoundScript::ProduceSound(float radius, HeardSound kind, const hv::Vec3& origin) {
  soundsProduced_++;
  last_ = Noise{radius, kind, origin};
}
