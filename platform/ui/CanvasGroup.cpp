#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace hv {

float CanvasGroup::getProperty(std::string_view name) const { return name == "alpha" ? alpha : 0.0f; }

bool CanvasGroup::setProperty(std::string_view name, float value) {
  if (name != "alpha") return false;
  alpha = clamp01(value);
  return true;
}

namespace {

// Walks the enabled groups from the object up, stopping after one that ignores its parents.
template <class Fn>
void forEachGroup(const GameObject& g, Fn fn) {
  for (const Transform* t = &g.transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto* group : t->gameObject().getComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      fn(*group);
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::effectiveAlpha(const GameObject& g) {
  float a = 1.0f;
  forEachGroup(g, [&](const CanvasGroup& cg) { a *= clamp01(cg.alpha); });
  return a;
}

bool CanvasGroup::allowsInteraction(const GameObject& g) {
  bool ok = true;
  forEachGroup(g, [&](const CanvasGroup& cg) { ok = ok && cg.interactable; });
  return ok;
}

bool CanvasGroup::allowsRaycasts(const GameObject& g) {
  bool ok = true;
  forEachGroup(g, [&](const CanvasGroup& cg) { ok = ok && cg.blocksRaycasts; });
  return ok;
}

}  // namespace hv
