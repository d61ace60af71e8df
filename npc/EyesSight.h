#pragma once
// The NPCs' answers to the other senses: the NPC's sight component answers once it has built
// its vision volume; before that (its first frame) the same tests are made from the eyes object
// (1.5 m up when it has none) and the volume's sphere of 7.65 m whose centre lies 7.5 m ahead.
#include "core/GameServices.h"

class EyesSight : public NpcSight {
 public:
  static constexpr float kEyesHeight = 1.5f;
  static constexpr float kVolumeAhead = 7.5f;
  static constexpr float kDetectRadius = 7.65f;
  static inline const char* kPlayerTag = "Player";

  explicit EyesSight(hv::Engine& e) : engine_(e) {}
  bool seesPoint(Interactable& npc, const hv::Vec3& point) override;
  bool seesPlayer(Interactable& npc) override;

  static hv::Vec3 EyesOf(Interactable& npc);

 private:
  hv::Engine& engine_;
};
