#include "platform/anim/AvatarBlinker.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "platform/anim/BlendShapeProxy.h"
#include "platform/core/Engine.h"

namespace hv {

void AvatarBlinker::awake() {
  gen_.seed(std::hash<std::string>{}(gameObject().name()));
  wait_ = drawInterval();
}

float AvatarBlinker::drawInterval() {
  float lo = std::max(0.0f, timing_.minInterval), hi = std::max(lo, timing_.maxInterval);
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(gen_);
}

void AvatarBlinker::setTiming(const BlinkTiming& t) {
  timing_ = t;
  if (phase_ == Phase::Open) wait_ = std::min(wait_, drawInterval());
}

void AvatarBlinker::setFace(BlendShapeProxy* face) {
  face_ = face ? face->self<BlendShapeProxy>() : Ref<BlendShapeProxy>();
  live_ = nullptr;
}

BlendShapeProxy* AvatarBlinker::face() {
  // A face found alive stays so until some component is destroyed (a face goes with its
  // object's components, or alone), and a school day destroys hardly any: while the engine's
  // count has not moved, the handle need not be asked again.
  const std::uint64_t destroyed = engine().destroyedComponentCount();
  if (live_ && liveAt_ == destroyed) return live_;
  BlendShapeProxy* f = face_.live();
  if (!f) {
    f = gameObject().getComponentInChildren<BlendShapeProxy>(true);
    if (f) face_ = f->self<BlendShapeProxy>();
  }
  live_ = f;
  liveAt_ = destroyed;
  return f;
}

void AvatarBlinker::show(BlendShapeProxy* f, float w) {
  // Writing the weight this blinker last wrote, to a face nobody wrote to since, would leave
  // every weight as it is: the frames the eyes stay open (most of them) skip the search.
  if (f == shownOn_ && f->edit() == shownEdit_ && std::bit_cast<std::uint32_t>(w) == std::bit_cast<std::uint32_t>(shown_)) return;
  f->setValue(BlendShapeProxy::kBlink, w);
  shownOn_ = f;
  shown_ = w;
  shownEdit_ = f->edit();
}

void AvatarBlinker::setBlinking(bool on) {
  if (blinking_ == on) return;
  blinking_ = on;
  phase_ = Phase::Open;
  phaseTime_ = 0;
  wait_ = drawInterval();
  if (!on)
    if (BlendShapeProxy* f = face()) f->setValue(BlendShapeProxy::kBlink, 0);
}

void AvatarBlinker::update() {
  if (!blinking_) return;
  float dt = engine().time().deltaTime;
  if (dt <= 0) return;
  // A long frame may run through several phases; each phase takes what is left of it.
  while (dt > 0) {
    if (phase_ == Phase::Open) {
      if (dt < wait_) {
        wait_ -= dt;
        dt = 0;
        break;
      }
      dt -= wait_;
      phase_ = Phase::Closing;
      phaseTime_ = 0;
      blinks_++;
      continue;
    }
    float span = phase_ == Phase::Closing ? timing_.closeSeconds : phase_ == Phase::Closed ? timing_.holdSeconds : timing_.openSeconds;
    float left = span - phaseTime_;
    if (dt < left) {
      phaseTime_ += dt;
      dt = 0;
      break;
    }
    dt -= std::max(0.0f, left);
    phaseTime_ = 0;
    if (phase_ == Phase::Closing) phase_ = Phase::Closed;
    else if (phase_ == Phase::Closed) phase_ = Phase::Opening;
    else {
      phase_ = Phase::Open;
      wait_ = drawInterval();
      if (wait_ <= 0) wait_ = 1e-3f;  // at least one open instant between blinks
    }
  }
  float w = 0;
  if (phase_ == Phase::Closing) w = timing_.closeSeconds > 0 ? phaseTime_ / timing_.closeSeconds : 1;
  else if (phase_ == Phase::Closed) w = 1;
  else if (phase_ == Phase::Opening) w = timing_.openSeconds > 0 ? 1 - phaseTime_ / timing_.openSeconds : 0;
  if (BlendShapeProxy* f = face()) show(f, w);
}

void AvatarBlinker::onDisable() {
  if (BlendShapeProxy* f = face_.live()) f->setValue(BlendShapeProxy::kBlink, 0);
  phase_ = Phase::Open;
  phaseTime_ = 0;
}

}  // namespace hv
