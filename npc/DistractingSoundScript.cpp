#include "npc/DistractingSoundScript.h"

#include <array>
#include <utility>

#include "core/SceneSingleton.h"
#include "platform/core/Log.h"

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

void SceneNoise::make(const std::string& type, float radius, const hv::Vec3& at) {
  DistractingSoundScript* service = SceneSingletons::of<DistractingSoundScript>(engine_, true);
  if (!service) return;
  auto kind = DistractingSoundScript::KindOf(type);
  if (!kind) {
    hv::Log::warning("a noise of the unknown kind '{}' was made", type);
    return;
  }
  service->ProduceSound(radius, *kind, at);
}
