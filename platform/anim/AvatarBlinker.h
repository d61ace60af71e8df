#pragma once
// Blinks an avatar's eyes: after a pause of random length the "Blink" preset closes, holds and
// opens again. Runs in scaled time, so a stopped game stops blinking too. Each blinker draws its
// pauses from its own generator (seeded from its object's name), leaving the game's random
// sequence untouched by how many faces are on screen.
#include <cstdint>
#include <random>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {

class BlendShapeProxy;

struct BlinkTiming {
  float minInterval = 1.5f;  // open seconds between blinks
  float maxInterval = 5.0f;
  float closeSeconds = 0.06f;
  float holdSeconds = 0.04f;
  float openSeconds = 0.1f;
};

class AvatarBlinker : public Component {
 public:
  enum class Phase { Open, Closing, Closed, Opening };

  // Blinking on or off; off opens the eyes at once.
  void setBlinking(bool on);
  bool blinking() const { return blinking_; }
  void setTiming(const BlinkTiming& t);
  const BlinkTiming& timing() const { return timing_; }
  void setSeed(std::uint64_t seed) { gen_.seed(seed); }
  // The face to drive; by default the first proxy on the object or below it.
  void setFace(BlendShapeProxy* face);

  Phase phase() const { return phase_; }
  int blinkCount() const { return blinks_; }  // blinks begun since creation
  float nextBlinkIn() const { return phase_ == Phase::Open ? wait_ : 0.0f; }

  void awake() override;
  void update() override;
  void onDisable() override;

 private:
  BlendShapeProxy* face();
  float drawInterval();

  // Sets the face's "Blink" weight, unless the face holds it from this blinker's last write.
  void show(BlendShapeProxy* f, float w);

  BlinkTiming timing_;
  std::mt19937_64 gen_{0x811c9dc5u};
  Ref<BlendShapeProxy> face_;
  // The face found alive, while the engine's count of destroyed components stays `liveAt_`.
  BlendShapeProxy* live_ = nullptr;
  std::uint64_t liveAt_ = 0;
  // The last write: to which face, the weight given, and the face's edit right after it.
  const BlendShapeProxy* shownOn_ = nullptr;
  float shown_ = 0;
  std::uint64_t shownEdit_ = 0;
  Phase phase_ = Phase::Open;
  float wait_ = 0;
  float phaseTime_ = 0;
  int blinks_ = 0;
  bool blinking_ = true;
};

}  // namespace hv
