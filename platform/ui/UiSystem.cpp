#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiComponentKind.h"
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

namespace {

// The walk of one canvas's tree, in the order GameObject::visit takes (an object, then its
// children in sibling order), skipping what the draw order skips: inactive or dying objects
// and the branches of nested canvases drawn on their own.
class CanvasWalk {
 public:
  explicit CanvasWalk(std::vector<UiSystem::Placed>& out) : out_(out) {}

  void walk(Canvas& canvas) {
    GameObject& root = canvas.gameObject();
    if (!root.activeInHierarchy() || root.destroyPending()) return;
    groupAlpha_.clear();
    levels_.clear();
    // Groups above the canvas count too: from the scene root down to the canvas's parent.
    above_.clear();
    for (const Transform* t = root.transform().parent(); t; t = t->parent()) above_.push_back(&t->gameObject());
    for (auto it = above_.rbegin(); it != above_.rend(); ++it) {
      bool stop = false;
      for (auto& c : (*it)->components()) pushGroup(*c, stop);
      levels_.push_back({groupAlpha_.size(), stop});
    }
    node(root, RectTransform::frameOf(root), true);
  }

 private:
  struct Level {
    std::size_t end;  // its groups are groupAlpha_[previous level's end, end)
    bool stop;        // a group here ignores its parents
  };

  void pushGroup(const Component& c, bool& stop) {
    if (!(UiComponentKind::of(c) & UiComponentKind::kCanvasGroup) || c.destroyPending() || !c.enabled()) return;
    const auto* group = UiComponentKind::as<CanvasGroup>(&c);
    groupAlpha_.push_back(clamp01(group->alpha));
    stop = stop || group->ignoreParentGroups;
  }

  // CanvasGroup::effectiveAlpha of the object at the top of the stack: the same products in
  // the same order, from the object's own groups up.
  float alphaHere() const {
    float a = 1.0f;
    for (std::size_t l = levels_.size(); l-- > 0;) {
      for (std::size_t i = l ? levels_[l - 1].end : 0; i < levels_[l].end; ++i) a *= groupAlpha_[i];
      if (levels_[l].stop) break;
    }
    return a;
  }

  void node(GameObject& g, const UiFrame& parentFrame, bool isRoot) {
    Canvas* canvas = nullptr;
    RectTransform* rt = nullptr;
    std::size_t groupsFrom = groupAlpha_.size();
    bool stop = false;
    graphics_.clear();
    for (auto& c : g.components()) {
      std::uint8_t kind = UiComponentKind::of(*c);
      if (!kind || c->destroyPending()) continue;
      if ((kind & UiComponentKind::kCanvas) && !canvas) canvas = UiComponentKind::as<Canvas>(c.get());
      if ((kind & UiComponentKind::kRectTransform) && !rt) rt = UiComponentKind::as<RectTransform>(c.get());
      if ((kind & UiComponentKind::kGraphic) && c->enabled()) graphics_.push_back(UiComponentKind::as<Graphic>(c.get()));
      pushGroup(*c, stop);
    }
    if (!isRoot && canvas && canvas->overrideSorting) {
      groupAlpha_.resize(groupsFrom);
      return;
    }
    // Below a canvas every object is placed in its parent, as frameOf places it.
    UiFrame frame = isRoot || !parentFrame.valid() ? parentFrame : RectTransform::placedIn(parentFrame, g, rt);
    levels_.push_back({groupAlpha_.size(), stop});
    if (!graphics_.empty()) {
      float alpha = alphaHere();
      for (Graphic* gr : graphics_) out_.push_back({gr, alpha, frame});
    }
    const Transform& t = g.transform();
    for (int i = 0, n = t.childCount(); i < n; ++i) {
      GameObject& child = t.child(i)->gameObject();
      if (child.activeInHierarchy() && !child.destroyPending()) node(child, frame, false);
    }
    levels_.pop_back();
    groupAlpha_.resize(groupsFrom);
  }

  std::vector<UiSystem::Placed>& out_;
  std::vector<float> groupAlpha_;
  std::vector<Level> levels_;
  std::vector<const GameObject*> above_;
  std::vector<Graphic*> graphics_;
};

}  // namespace

void UiSystem::collect(std::vector<Placed>& out) const {
  out.clear();
  CanvasWalk walk(out);
  for (Canvas* canvas : rootCanvasesInOrder()) walk.walk(*canvas);
}

std::vector<UiSystem::DrawnGraphic> UiSystem::graphicsInOrder() const {
  std::vector<Placed> placed;
  collect(placed);
  std::vector<DrawnGraphic> out;
  out.reserve(placed.size());
  for (const Placed& p : placed) out.push_back({p.graphic, p.alpha});
  return out;
}

GameObject* UiSystem::raycast(Vec2 screen) const {
  std::vector<Placed> list;
  collect(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget) continue;
    RectTransform::KnownFrame known(g->gameObject(), it->frame);
    if (!g->hitTest(screen)) continue;
    if (!CanvasGroup::allowsRaycasts(g->gameObject())) continue;
    return &g->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> UiSystem::raycastAll(Vec2 screen) const {
  std::vector<GameObject*> out;
  std::vector<Placed> list;
  collect(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget) continue;
    RectTransform::KnownFrame known(g->gameObject(), it->frame);
    if (g->hitTest(screen) && CanvasGroup::allowsRaycasts(g->gameObject())) out.push_back(&g->gameObject());
  }
  return out;
}

const UiDrawList& UiSystem::drawList() const {
  drawListAsked_ = true;
  // Building it late changes no state the list is made of, only the list itself.
  if (drawListBehind_) const_cast<UiSystem*>(this)->buildDrawList();
  return drawList_;
}

void UiSystem::postLateUpdate() {
  // The colours are state (a script reads them, the next frame starts from them): kept up to
  // date every frame whether or not the list is built.
  applyTransitions();
  if (drawListAsked_) buildDrawList();
  else drawListBehind_ = true;
}

void UiSystem::rebuild() {
  applyTransitions();
  buildDrawList();
}

void UiSystem::applyTransitions() {
  for (Selectable* s : engine().findObjectsOfType<Selectable>()) s->applyTransition();
}

void UiSystem::buildDrawList() {
  drawListBehind_ = false;
  drawList_.clear();
  float screenH = Canvas::screenSize().y;
  collect(placed_);
  for (const Placed& d : placed_) {
    if (d.alpha <= 0) continue;
    RectTransform::KnownFrame known(d.graphic->gameObject(), d.frame);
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
