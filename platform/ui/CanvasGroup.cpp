#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiComponentKind.h"

namespace hv {

float CanvasGroup::getProperty(std::string_view name) const {
  if (name == "alpha") return alpha;
  if (name == "interactable") return interactable ? 1.0f : 0.0f;
  if (name == "blocksRaycasts") return blocksRaycasts ? 1.0f : 0.0f;
  return 0.0f;
}

bool CanvasGroup::setProperty(std::string_view name, float value) {
  // A clip switches the flags as it fades a window in or out: at least one half counts as on.
  if (name == "alpha") alpha = clamp01(value);
  else if (name == "interactable") interactable = value >= 0.5f;
  else if (name == "blocksRaycasts") blocksRaycasts = value >= 0.5f;
  else return false;
  return true;
}

namespace {

// Walks the enabled groups from the object up, stopping after one that ignores its parents.
template <class Fn>
void forEachGroup(const GameObject& g, Fn fn) {
  for (const Transform* t = &g.transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject().components()) {
      if (!(UiComponentKind::of(*c) & UiComponentKind::kCanvasGroup) || c->destroyPending() || !c->enabled()) continue;
      auto* group = UiComponentKind::as<CanvasGroup>(c.get());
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

bool CanvasGroupChain::allowsInteraction(const GameObject& g) {
  const GameObject* root = &g;
  while (const Transform* up = root->transform().parent()) root = &up->gameObject();
  if (&g != of_ || root != root_ || root->treeChangedAt() != rootAt_) {
    of_ = &g;
    root_ = root;
    rootAt_ = root->treeChangedAt();
    found_.clear();
    int level = 0;
    for (const Transform* t = &g.transform(); t; t = t->parent(), ++level)
      for (auto& c : t->gameObject().components())
        if (UiComponentKind::of(*c) & UiComponentKind::kCanvasGroup)
          found_.push_back({UiComponentKind::as<CanvasGroup>(c.get()), level});
  }
  // The walk of forEachGroup over the kept groups: enabled ones only, stopping after the
  // level of one that ignores its parents.
  bool ok = true;
  bool stop = false;
  int level = 0;
  for (const Found& f : found_) {
    if (f.level != level) {
      if (stop) return ok;
      level = f.level;
    }
    if (f.group->destroyPending() || !f.group->enabled()) continue;
    ok = ok && f.group->interactable;
    stop = stop || f.group->ignoreParentGroups;
  }
  return ok;
}

bool CanvasGroup::allowsRaycasts(const GameObject& g) {
  bool ok = true;
  forEachGroup(g, [&](const CanvasGroup& cg) { ok = ok && cg.blocksRaycasts; });
  return ok;
}

}  // namespace hv
