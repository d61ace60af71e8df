#pragma once
// Settings shared by a whole branch of the tree: its alpha multiplies down the branch, and a
// branch that is not interactable or does not block raycasts makes every control in it so.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/UiAnimatable.h"

namespace hv {

class CanvasGroup : public Component, public UiAnimatable {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Shown and clickable, or hidden and click-through: the pattern of every window of the game.
  void setVisible(bool visible) {
    alpha = visible ? 1.0f : 0.0f;
    interactable = visible;
    blocksRaycasts = visible;
  }

  float getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, float value) override;

  // The combined effect of every enabled group on the object and above it.
  static float effectiveAlpha(const GameObject& g);
  static bool allowsInteraction(const GameObject& g);
  static bool allowsRaycasts(const GameObject& g);
};

}  // namespace hv
