// The detection arrow as a template: a pivot at the screen centre that turns toward the NPC, and
// under it the arrow picture, whose tail sits at the pivot. Each NPC's sight makes one under the
// school's arrow parent.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/DetectionArrow.h"

namespace {

// Warm white reads against the sky and the walls alike; the senpai's arrow is red.
constexpr hv::Color kNormalColor{1.0f, 0.82f, 0.3f, 0};
// The picture's own size before the arrow's scale: three times as wide, and from half to five
// and a half times as long as it fills.
constexpr hv::Vec2 kArrowSize{20, 56};
// Drain per frame at time scale 1 (at 60 frames a second): a fill of 2 empties in under a second.
constexpr float kValuePerFrame = 0.02f;

void buildDetectionArrow(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  hv::GameObject* pivot = e.createObject("ArrowPivot", &root.transform());
  hv::RectTransform::of(*pivot).anchorAt({0.5f, 0.5f}, {0, 0});
  hv::GameObject* arrow = e.createObject("Arrow", &pivot->transform());
  hv::RectTransform::of(*arrow).anchorAt({0.5f, 0.5f}, kArrowSize);
  auto* image = arrow->addComponent<hv::Image>();
  image->sprite = "UI/DetectionArrow";
  image->color = kNormalColor;
  image->raycastTarget = false;

  auto* da = root.addComponent<DetectionArrow>();
  da->arrowPivot = pivot->ref();
  da->arrowTransform = arrow->ref();
  da->arrowProperties = hv::Ref<hv::Image>(image);
  da->valuePerFrame = kValuePerFrame;
  da->HideArrow();
}

}  // namespace

HV_REGISTER_TEMPLATE(DetectionArrow::kTemplatePath, buildDetectionArrow);
