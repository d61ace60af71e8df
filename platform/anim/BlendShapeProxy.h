#pragma once
// The face of an avatar model: expression presets ("Fun", "Blink", the vowels...) with weights
// from 0 to 1. The renderer reads the weights and maps each preset onto the model's blend
// shapes; the game and the blinker only set them.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace hv {

class BlendShapeProxy : public Component {
 public:
  static constexpr const char* kNeutral = "Neutral";
  static constexpr const char* kFun = "Fun";
  static constexpr const char* kJoy = "Joy";
  static constexpr const char* kAngry = "Angry";
  static constexpr const char* kSorrow = "Sorrow";
  static constexpr const char* kBlink = "Blink";
  static constexpr const char* kBlinkLeft = "Blink_L";
  static constexpr const char* kBlinkRight = "Blink_R";

  // Applied at once (clamped to 0..1); a weight of 0 removes the preset.
  void setValue(std::string_view preset, float weight);
  float value(std::string_view preset) const;
  const std::map<std::string, float, std::less<>>& values() const { return values_; }
  void clear() { values_.clear(); }

 private:
  std::map<std::string, float, std::less<>> values_;
};

}  // namespace hv
