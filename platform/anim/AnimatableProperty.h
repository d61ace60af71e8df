#pragma once
// Float properties a component lets clips animate by name ("alpha", "fillAmount", "color.a").
// A component inherits AnimatableProperties next to Component and exposes its properties once,
// usually in its constructor:
//
//   class CanvasGroup : public Component, public AnimatableProperties {
//     CanvasGroup() { exposeProperty("alpha", [this] { return alpha_; }, [this](float v) { setAlpha(v); }); }
//   };
//
// A clip curve then names the property and the child path of the object that carries it.
// A component that computes its properties instead overrides the three virtual calls.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

class Component;
class GameObject;

struct AnimatableProperty {
  std::function<float()> get;
  std::function<void(float)> set;
};

class AnimatableProperties {
 public:
  virtual ~AnimatableProperties() = default;
  // A second exposure of the same name replaces the first.
  void exposeProperty(std::string name, std::function<float()> get, std::function<void(float)> set);
  const AnimatableProperty* animatableProperty(std::string_view name) const;
  std::vector<std::string> animatablePropertyNames() const;

  virtual bool hasAnimatableProperty(std::string_view name) const { return animatableProperty(name) != nullptr; }
  // 0 for an unknown name.
  virtual float animatablePropertyValue(std::string_view name) const;
  // False, changing nothing, for an unknown name.
  virtual bool setAnimatableProperty(std::string_view name, float value);

 private:
  std::vector<std::pair<std::string, AnimatableProperty>> props_;
};

// The first live component of `obj` that exposes `name`, or null. The interface toolkit's
// components (UiAnimatable: canvas group "alpha", image "fillAmount", "color.r/g/b/a") count too.
Component* findAnimatableComponent(const GameObject& obj, std::string_view name);
// Writes the property on a component found above; false when it has no such property.
bool setAnimatableValue(Component& c, std::string_view name, float value);

}  // namespace hv
