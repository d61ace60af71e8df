#pragma once
// The school's noise service: a noise of a kind, with an origin and a radius chosen by whoever
// makes it, spreads from that point to the NPCs around it that are free to hear it, and each of
// them reacts. It also spreads two alarms from an NPC to its neighbours. One per school scene.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "core/GameServices.h"
#include "platform/core/Math.h"
#include "ui/AlertWindow.h"

class DistractingSoundScript : public hv::Component {
 public:
  using HeardSound = AlertWindow::HeardSound;
  static inline const char* kObjectName = "DistractingSound";

  // A giggle reaches only the nearest one within this squared distance (about 5.48 m).
  static constexpr float kGiggleReachSqr = 30.0f;
  // A noise on another floor is not heard.
  static constexpr float kHeightTolerance = 2.0f;
  // How far an NPC's alarm reaches its neighbours.
  static constexpr float kAlarmRadius = 6.0f;

  struct Noise {
    float radius = 0;
    HeardSound kind = HeardSound::StrangeSound;
    hv::Vec3 origin;
  };

  // The kind a maker names ("ThrownItem"); none for a name that is no kind.
  static std::optional<HeardSound> KindOf(std::string_view name);
  // Not distracted, not being killed and not spooked.
  static bool IsFree(const Interactable& npc);

  void ProduceSound(float radius, HeardSound kind, const hv::Vec3& origin);
  void ScareNPCSAround(Interactable& source);
  void AlertNPCSAroundOfCrime(Interactable& source);

  int soundsProduced() const { return soundsProduced_; }
  const std::optional<Noise>& lastSound() const { return last_; }
  // How many NPCs have reacted to a noise or an alarm so far.
  int reactions() const { return reactions_; }

 private:
  // The free NPCs with a collider on the NPC layer within `radius` of `origin`, each once, whose
  // model stands within the height tolerance of `height` and, unless the noise goes through
  // walls, with a clear line from above the origin to one of its colliders.
  std::vector<Interactable*> Hearers(const hv::Vec3& origin, float height, float radius, bool throughWalls,
                                     const Interactable* except);
  int soundsProduced_ = 0;
  int reactions_ = 0;
  std::optional<Noise> last_;
};

// The game's noises reach the noise service of the loaded scene; a scene without one hears
// nothing.
class SceneNoise : public ::Noise {
 public:
  explicit SceneNoise(hv::Engine& e) : engine_(e) {}
  void make(const std::string& type, float radius, const hv::Vec3& at) override;
  void make(HeardSound kind, float radius, const hv::Vec3& at) override;
  void scareAround(Interactable& source) override;
  void alertNPCsAroundOfCrime(Interactable& source) override;

 private:
  hv::Engine& engine_;
};
