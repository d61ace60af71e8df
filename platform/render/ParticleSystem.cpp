/*
 * Simulates particles on the CPU in world space. Each update() passes the frame time to
 * simulate(), which emits bursts and rate-driven particles while playing, then ages, moves and
 * recolours the live ones and drops the expired. Emission comes first, so a new particle already
 * moves by dt in the step that spawned it. A plain stop() only ends emission, and the remaining
 * particles keep moving until they expire.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace hv {

void ParticleSystem::awake() {
  if (playOnAwake) play();
}

void ParticleSystem::update() { simulate(engine().time().deltaTime); }

void ParticleSystem::play() {
  // Calling play() while already playing leaves the clock, the bursts and the carry as they are.
  if (!playing_) {
    time_ = 0;
    nextBurst_ = 0;
    emitCarry_ = 0;
  }
  playing_ = true;
  stoppedWithParticles_ = false;
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  stoppedWithParticles_ = true;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) spawnOne();
}

float ParticleSystem::rnd() {
  // Own generator: effects must not shift the game's random sequence.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticleSystem::spawnOne() {
  // At the cap a spawn is dropped, not queued for later.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  Vec3 dir;
  switch (shape) {
    case ParticleShape::Point:
      dir = Vec3{rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f}.normalized();
      p.position = Vec3{};
      break;
    case ParticleShape::Sphere:
      dir = Vec3{rnd() * 2 - 1, rnd() * 2 - 1, rnd() * 2 - 1}.normalized();
      if (dir.sqrLength() < kEpsilon) dir = Vec3::up();
      p.position = dir * (shapeRadius * rnd());
      break;
    case ParticleShape::Cone: {
      // The square root spreads directions evenly over the cone's cross-section; without it they
      // would crowd the axis.
      float a = rnd() * 2 * kPi, spread = std::tan(shapeAngle * kDeg2Rad) * std::sqrt(rnd());
      dir = Vec3{std::cos(a) * spread, std::sin(a) * spread, 1}.normalized();
      p.position = Vec3{std::cos(a), std::sin(a), 0} * (shapeRadius * rnd());
      break;
    }
  }
  const Transform& t = transform();
  p.position = t.transformPoint(p.position);
  p.velocity = t.transformDirection(dir) * startSpeed;
  p.color = startColor;
  p.size = startSize;
  // The floor keeps the division by lifetime in simulate() away from zero.
  p.lifetime = std::max(0.01f, startLifetime);
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  if (playing_) {
    float before = time_;
    time_ += dt;
    // The loop stops at the first burst still to come, so bursts must be listed in ascending time.
    for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_; ++nextBurst_)
      if (bursts[nextBurst_].time >= before || before == 0) emit(bursts[nextBurst_].count);
    emitCarry_ += rateOverTime * dt;
    int n = static_cast<int>(emitCarry_);
    // The fraction carries over: at rate 10 and dt 0.016 each step adds 0.16, so the seventh
    // reaches 1.12, emits one and keeps 0.12.
    emitCarry_ -= static_cast<float>(n);
    emit(n);
    if (time_ >= duration) {
      if (looping) {
        // The floor on duration avoids a remainder by zero, which would turn time_ into NaN.
        time_ = std::fmod(time_, std::max(duration, 1e-3f));
        nextBurst_ = 0;
      } else {
        playing_ = false;
        stoppedWithParticles_ = true;
      }
    }
  }
  Vec3 g = Vec3{0, -9.81f, 0} * gravityModifier;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    float u = clamp01(p.age / p.lifetime);
    Color c = startColor;
    if (colorOverLifetimeEnabled) {
      Color k = colorOverLifetime.evaluate(u);
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    p.color = c;
    p.size = startSize * lerpUnclamped(1.0f, endSizeScale, u);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!playing_ && particles_.empty()) stoppedWithParticles_ = false;
}

}  // namespace hv
