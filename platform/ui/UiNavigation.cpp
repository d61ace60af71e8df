/*
 * Decides which controls navigation can reach and which one a command picks, keeping no state
 * between calls. The candidates method narrows the engine's Selectables with isShown, then tests
 * each centre against the drawn graphics the way a pointer would. The choosing methods work on the
 * list they are given, so one list serves a whole frame's commands. Positions come from rectOf
 * throughout, which keeps visibility, cover and direction in agreement about where a control is.
 */
#include "platform/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace hv {
namespace {

Vec2 centreOf(const UiRect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

Vec2 vectorOf(MoveDirection d) {
  switch (d) {
    case MoveDirection::Up: return {0, 1};
    case MoveDirection::Down: return {0, -1};
    case MoveDirection::Left: return {-1, 0};
    case MoveDirection::Right: return {1, 0};
    case MoveDirection::None: break;
  }
  return {};
}

}  // namespace

UiRect UiNavigation::rectOf(const Selectable& s) {
  if (auto* rt = s.gameObject().getComponent<RectTransform>()) return rt->screenRect();
  if (Graphic* g = s.targetGraphic.get()) return g->screenRect();
  // An empty rectangle makes isShown reject the control for having no area.
  return {};
}

bool UiNavigation::isShown(const Selectable& s) {
  const GameObject& g = s.gameObject();
  if (s.destroyPending() || g.destroyPending() || !s.isActiveAndEnabled() || !s.isInteractable()) return false;
  if (CanvasGroup::effectiveAlpha(g) <= 0) return false;
  UiRect r = rectOf(s);
  if (r.w <= 0 || r.h <= 0) return false;
  Vec2 c = centreOf(r), screen = Canvas::screenSize();
  // Only the centre has to be on screen: a control 200 wide at x = -90 has its centre at 10 and
  // still counts.
  return c.x >= 0 && c.y >= 0 && c.x <= screen.x && c.y <= screen.y;
}

std::vector<Selectable*> UiNavigation::candidates(Engine& e) {
  std::vector<Selectable*> shown;
  for (Selectable* s : e.findObjectsOfType<Selectable>())
    if (isShown(*s)) shown.push_back(s);
  auto* ui = e.system<UiSystem>();
  // Without a UiSystem there is nothing to test cover against, so the shown controls are returned
  // as they are.
  if (shown.empty() || !ui) return shown;
  // One walk of the drawn graphics serves every control's centre.
  auto drawn = ui->graphicsInOrder();
  std::vector<Selectable*> out;
  for (Selectable* s : shown) {
    Vec2 c = centreOf(rectOf(*s));
    // Runs from the last drawn graphic, the top-most, downwards. The first one that would take the
    // ray settles the matter, hence the break; those that let it through are skipped.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
      Graphic* g = it->graphic;
      if (!g->raycastTarget || !g->hitTest(c) || !CanvasGroup::allowsRaycasts(g->gameObject())) continue;
      const GameObject& hit = g->gameObject();
      if (&hit == &s->gameObject() || hit.transform().isChildOf(s->transform())) out.push_back(s);
      break;
    }
  }
  return out;
}

Selectable* UiNavigation::findInDirection(const Selectable& from, MoveDirection d, const std::vector<Selectable*>& candidates) {
  Vec2 dir = vectorOf(d);
  if (dir.sqrLength() == 0) return nullptr;
  UiRect r = rectOf(from);
  Vec2 origin = centreOf(r) + Vec2{dir.x * r.w * 0.5f, dir.y * r.h * 0.5f};
  Selectable *bestInCone = nullptr, *bestAhead = nullptr;
  float coneScore = 0, aheadScore = 0;
  for (Selectable* s : candidates) {
    if (s == &from) continue;
    Vec2 v = centreOf(rectOf(*s)) - origin;
    float along = Vec2::dot(v, dir);
    // Drops what lies behind or exactly level, and so also keeps the squared length below from
    // being zero.
    if (along <= 0) continue;
    float across = std::fabs(v.x * dir.y - v.y * dir.x);
    // Nearness and alignment in one number: straight ahead at 100 pixels scores 100/10000 = 0.01,
    // while an offset of (40, 40) scores 40/3200 = 0.0125 and wins.
    float score = along / v.sqrLength();
    if (across <= along && score > coneScore) {
      coneScore = score;
      bestInCone = s;
    }
    if (score > aheadScore) {
      aheadScore = score;
      bestAhead = s;
    }
  }
  return bestInCone ? bestInCone : bestAhead;
}

std::vector<Selectable*> UiNavigation::inReadingOrder(std::vector<Selectable*> candidates) {
  struct Keyed {
    Selectable* s;
    float top, left;
  };
  std::vector<Keyed> keyed;
  for (Selectable* s : candidates) {
    UiRect r = rectOf(*s);
    // Whole pixels, so controls of one row a hair apart still read left to right.
    keyed.push_back({s, std::round(r.y + r.h), std::round(r.x)});
  }
  // Stable, so controls with the same rounded corner keep the order they came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.top != b.top) return a.top > b.top;
    return a.left < b.left;
  });
  std::vector<Selectable*> out;
  for (auto& k : keyed) out.push_back(k.s);
  return out;
}

Selectable* UiNavigation::first(const std::vector<Selectable*>& candidates) {
  auto ordered = inReadingOrder(candidates);
  return ordered.empty() ? nullptr : ordered.front();
}

Selectable* UiNavigation::step(const Selectable* from, int by, const std::vector<Selectable*>& candidates) {
  auto ordered = inReadingOrder(candidates);
  if (ordered.empty()) return nullptr;
  auto it = std::find(ordered.begin(), ordered.end(), from);
  if (it == ordered.end()) return ordered.front();
  int n = static_cast<int>(ordered.size());
  int i = static_cast<int>(it - ordered.begin());
  // The remainder of a negative number is negative in C++, so n is added: with 4 controls, -1 from
  // index 0 gives -1, then 3.
  return ordered[static_cast<std::size_t>(((i + by) % n + n) % n)];
}

}  // namespace hv
