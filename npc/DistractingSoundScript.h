#pragma once
// The school's noise service: a noise of a kind, with an origin and a radius chosen by whoever
// makes it, spreads from that point to the NPCs around it. One per school scene. Until NPCs
// hear, a noise reaches nobody; it is still made and counted here, where hearing will start.
#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "core/GameServices.h"
#include "platform/core/Math.h"
#include "ui/AlertWindow.h"

class DistractingSoundScript : public hv::Component {
 public:
  using HeardSound = AlertWindow::HeardSound;
  static inline const char* kObjectName = "DistractingSound";

  struct Noise {
    float radius = 0;
    HeardSound kind = HeardSound::StrangeSound;
    hv::Vec3 origin;
  };

  // The kind a maker names ("ThrownItem"); none for a name that is no kind.
  static std::optional<HeardSound> KindOf(std::string_view name);

  void ProduceSound(float radius, HeardSound kind, const hv::Vec3& origin);

  int soundsProduced() const { return soundsProduced_; }
  const std::optional<Noise>& lastSound() const { return last_; }

 private:
  int soundsProduced_ = 0;
  std::optional<Noise> last_;
};

// The game's noises reach the noise service of the loaded scene; a scene without one hears
// nothing.
class SceneNoise : public Noise {
 public:
  explicit SceneNoise(hv::Engine& e) : engine_(e) {}
  void make(const std::string& type, float radius, const hv::Vec3& at) override;

 private:
  hv::Engine& engine_;
};
