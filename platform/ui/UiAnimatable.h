#pragma once
// Float properties of an interface component that a clip can animate by name ("alpha",
// "fillAmount", "color.a"). Unknown names read 0 and are refused on write.
#include <string_view>

namespace hv {

class UiAnimatable {
 public:
  virtual ~UiAnimatable() = default;
  virtual float getProperty(std::string_view name) const { return 0.0f; }
  // False when the component has no property of that name.
  virtual bool setProperty(std::string_view name, float value) { return false; }
};

}  // namespace hv
