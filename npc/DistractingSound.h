#pragma once
// On the sound-effect objects the player's actions leave in the world (a blunt weapon's smash, a
// giggle, a thrown item): the noise they stand for, read by whoever spreads it. The object goes
// by itself after 10 s.
#include "platform/core/Component.h"
#include "ui/HeardSound.h"

class DistractingSound : public hv::Component {
 public:
  static constexpr double kLifetime = 10.0;
  // The templates, one per kind of sound the player's actions leave.
  static inline const char* kBluntWeaponTemplate = "Sounds/BluntWeaponSound";
  static inline const char* kGiggleTemplate = "Sounds/GiggleSound";
  static inline const char* kThrownItemTemplate = "Sounds/ThrownItemSound";

  // ---- scene data --------------------------------------------------------------------------
  float soundRadius = 0;
  HeardSound soundType = HeardSound::StrangeSound;

  void start() override;

 private:
  hv::Routine SelfDestroy();
};
