#pragma once
// The face of an avatar model: expression presets ("Fun", "Blink", the vowels...) with weights
// from 0 to 1. The renderer reads the weights and maps each preset onto the model's blend
// shapes; the game and the blinker only set them.
#include <atomic>
#include <cstdint>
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
  void clear() {
    values_.clear();
    edit_ = nextEdit();
  }
  // Taken anew by every setValue and clear, from one count shared by all faces: while it stays
  // what a writer saw after its own write, nothing changed the weights since, on this face.
  std::uint64_t edit() const { return edit_; }

 private:
  static std::uint64_t nextEdit() {
    static std::atomic<std::uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  std::map<std::string, float, std::less<>> values_;
  std::uint64_t edit_ = nextEdit();
};

}  // namespace hv
