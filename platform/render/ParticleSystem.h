#pragma once
// Simple CPU particles for blood, fire, gasoline, sleep and question-mark effects: emission by
// rate and bursts from a point, sphere or cone, gravity, colour and size over the lifetime.
// Simulated in update() with the scaled frame time; the window draws them as camera-facing
// quads with the material's texture (a soft dot when it has none).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"

namespace hv {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;
  Color color;
  float size = 0.1f;
  float age = 0;
  float lifetime = 1;
};

struct ParticleBurst {
  float time = 0;
  int count = 10;
};

enum class ParticleShape { Point, Sphere, Cone };

class ParticleSystem : public Component {
 public:
  // Main module.
  float duration = 1.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.1f;
  Color startColor = Color::white();
  float gravityModifier = 0;
  int maxParticles = 500;
  // Emission.
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  // Shape: the cone opens around the object's +Z, the sphere emits outwards.
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;
  float shapeRadius = 0.1f;
  // Over the lifetime: colour multiplied by the gradient, size from startSize to startSize * endSizeScale.
  bool colorOverLifetimeEnabled = false;
  Gradient colorOverLifetime;
  float endSizeScale = 1.0f;
  std::shared_ptr<Material> material = Material::create("Particle", Color::white(), "Particle");

  void awake() override;
  void update() override;

  void play();
  // Stops emitting; existing particles live out their lifetime unless `clear`.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  void emit(int count);
  // Playing while emitting or while particles are still alive.
  bool isPlaying() const { return playing_ || (!particles_.empty() && stoppedWithParticles_); }
  bool isEmitting() const { return playing_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }
  // Advances the simulation by dt seconds (update() calls it with the scaled frame time).
  void simulate(float dt);

 private:
  float rnd();
  void spawnOne();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool stoppedWithParticles_ = false;
  float time_ = 0;
  float emitCarry_ = 0;
  std::size_t nextBurst_ = 0;
  std::uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace hv
