#pragma once
// Settings shared by a whole branch of the tree: its alpha multiplies down the branch, and a
// branch that is not interactable or does not block raycasts makes every control in it so.
#include <cstdint>
#include <string_view>
#include <vector>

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

// allowsInteraction for one object asked every frame: the groups on it and above it are
// gathered once and kept while the tree it hangs in stays the same. Any component, child or
// parent change anywhere in a tree stamps the tree's root, so the kept list is the one a walk
// would find while the root and its stamp are the same; the groups' switches are read afresh.
class CanvasGroupChain {
 public:
  bool allowsInteraction(const GameObject& g);

 private:
  struct Found {
    const CanvasGroup* group;
    int level;  // 0 on the object, 1 on its parent, ...
  };
  const GameObject* of_ = nullptr;
  const GameObject* root_ = nullptr;
  std::uint64_t rootAt_ = 0;
  std::vector<Found> found_;
};

}  // namespace hv
