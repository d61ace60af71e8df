#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiNavigation.h"

namespace hv {

// Late in each phase, so the renderer (after it) reads this frame's list.
HV_REGISTER_SYSTEM(UiSystem, 800);

namespace {

// Sibling indices from the scene root down; the persistent scene draws over the active one.
std::vector<int> hierarchyKey(const GameObject& g) {
  std::vector<int> key;
  for (const Transform* t = &g.transform(); t; t = t->parent()) key.push_back(t->siblingIndex());
  key.push_back(g.scene() && g.scene()->isPersistent() ? 1 : 0);
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

std::vector<Canvas*> UiSystem::rootCanvasesInOrder() const {
  std::vector<std::pair<Canvas*, std::vector<int>>> list;
  for (Canvas* c : engine().findObjectsOfType<Canvas>())
    if (c->drawnOnItsOwn()) list.push_back({c, hierarchyKey(c->gameObject())});
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
    return a.second < b.second;
  });
  std::vector<Canvas*> out;
  for (auto& [c, k] : list) out.push_back(c);
  return out;
}

std::vector<UiSystem::DrawnGraphic> UiSystem::graphicsInOrder() const {
  std::vector<DrawnGraphic> out;
  for (Canvas* canvas : rootCanvasesInOrder()) {
    canvas->gameObject().visit(
        [&](GameObject& g) {
          if (!g.activeInHierarchy() || g.destroyPending()) return false;
          if (&g != &canvas->gameObject())
            if (auto* nested = g.getComponent<Canvas>(); nested && nested->overrideSorting) return false;
          float alpha = -1;
          for (Graphic* gr : g.getComponents<Graphic>()) {
            if (!gr->enabled()) continue;
            if (alpha < 0) alpha = CanvasGroup::effectiveAlpha(g);
            out.push_back({gr, alpha});
          }
          return true;
        },
        false);
  }
  return out;
}

GameObject* UiSystem::raycast(Vec2 screen) const {
  auto list = graphicsInOrder();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget || !g->hitTest(screen)) continue;
    if (!CanvasGroup::allowsRaycasts(g->gameObject())) continue;
    return &g->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> UiSystem::raycastAll(Vec2 screen) const {
  std::vector<GameObject*> out;
  auto list = graphicsInOrder();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Graphic* g = it->graphic;
    if (g->raycastTarget && g->hitTest(screen) && CanvasGroup::allowsRaycasts(g->gameObject())) out.push_back(&g->gameObject());
  }
  return out;
}

void UiSystem::rebuild() {
  for (Selectable* s : engine().findObjectsOfType<Selectable>()) s->applyTransition();
  drawList_.clear();
  float screenH = Canvas::screenSize().y;
  for (auto& d : graphicsInOrder()) {
    if (d.alpha <= 0) continue;
    UiRect r = d.graphic->screenRect();
    if (r.w <= 0 || r.h <= 0) continue;
    d.graphic->emit(drawList_, d.alpha, screenH);
  }
  auto* events = engine().system<UiEventSystem>();
  Selectable* sel = events ? events->highlightedSelectable() : nullptr;
  UiRect r = sel ? UiNavigation::rectOf(*sel) : UiRect{};
  if (r.w > 0 && r.h > 0) {
    float t = selectionOutlineWidth;
    // Top left origin, grown by the bar width on every side so the control itself stays clear.
    UiRect o{r.x - t, screenH - (r.y + r.h) - t, r.w + 2 * t, r.h + 2 * t};
    for (UiRect bar : {UiRect{o.x, o.y, o.w, t}, UiRect{o.x, o.y + o.h - t, o.w, t}, UiRect{o.x, o.y + t, t, o.h - 2 * t},
                       UiRect{o.x + o.w - t, o.y + t, t, o.h - 2 * t}}) {
      UiDrawCmd cmd;
      cmd.kind = UiDrawKind::Rect;
      cmd.rect = bar;
      cmd.color = selectionOutlineColor;
      drawList_.cmds.push_back(cmd);
    }
  }
}

}  // namespace hv
