// The sound-effect objects the player's actions leave where they happen: each carries the noise
// it stands for, with the radius NPCs hear it within.
#include "npc/DistractingSound.h"
#include "platform/data/Resources.h"

namespace {

void withNoise(hv::GameObject& root, float radius, HeardSound kind) {
  auto* sound = root.addComponent<DistractingSound>();
  sound->soundRadius = radius;
  sound->soundType = kind;
}

void buildBluntWeaponSound(hv::Engine&, hv::GameObject& root) { withNoise(root, 10.0f, HeardSound::StrangeSound); }
void buildGiggleSound(hv::Engine&, hv::GameObject& root) { withNoise(root, 8.0f, HeardSound::Giggle); }
void buildThrownItemSound(hv::Engine&, hv::GameObject& root) { withNoise(root, 9.0f, HeardSound::ThrownItem); }

}  // namespace

HV_REGISTER_TEMPLATE(DistractingSound::kBluntWeaponTemplate, buildBluntWeaponSound);
HV_REGISTER_TEMPLATE(DistractingSound::kGiggleTemplate, buildGiggleSound);
HV_REGISTER_TEMPLATE(DistractingSound::kThrownItemTemplate, buildThrownItemSound);
