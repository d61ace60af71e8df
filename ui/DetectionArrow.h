#pragma once
// One NPC's on-screen arrow: the NPC's sight hands it a milder reaction (an armed, bloody,
// strange or trespassing player) on every pass that sees the condition, and the arrow fills by
// more the closer the player stands. Past the threshold it starts the reaction it was handed last
// and resets; without sightings it drains and hides. While it shows it points from the screen
// centre toward the NPC and grows longer and more opaque as it fills.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {
class GameObject;
class Image;
class Transform;
}  // namespace hv

class DetectionArrow : public hv::Component {
 public:
  static inline const char* const kTemplatePath = "UI/DetectionArrow";
  // A sighting restarts an idle arrow at kRestartValue; one above kTriggerValue starts the
  // reaction. Each sighting adds kFillPerMetre divided by the distance to the player.
  static constexpr float kIdleBelow = 1.0f;
  static constexpr float kRestartValue = 2.0f;
  static constexpr float kTriggerValue = 5.0f;
  static constexpr float kFillPerMetre = 3.0f;
  // A player standing inside the NPC still gives a finite fill.
  static constexpr float kMinDistance = 0.1f;
  // The drain is written per frame at 60 frames a second; it is applied per scaled second.
  static constexpr float kDrainFramesPerSecond = 60.0f;
  static inline const hv::Vec3 kRestScale{3, 0.5f, 1};
  static constexpr float kLengthGrowth = 5.0f;
  static constexpr float kAlphaRange = 1.5f;
  static inline const hv::Color kSenpaiColor{1, 0, 0, 0};

  hv::Ref<hv::GameObject> cam;
  hv::Ref<hv::GameObject> arrowPivot;
  hv::Ref<hv::GameObject> arrowTransform;
  hv::Ref<hv::Image> arrowProperties;
  hv::Ref<hv::GameObject> interactable;
  float value = 0;
  float valuePerFrame = 0.02f;
  float dynamicValue = 0;
  bool isActive = false;
  // How many reactions this arrow has started, for the developer overlays and scenarios.
  int reactionsStarted = 0;

  void awake() override;
  void update() override;

  // One sighting of the player by the NPC; `ienumToExecute` starts the reaction.
  void ActivateArrow(hv::Transform* NPCTransform, hv::Transform* playerTransform, std::function<void()> ienumToExecute);
  void RestartArrow();
  void HideArrow();
  void SetSenpaiArrow();
  static hv::Vec3 ConvertVector(const hv::Vec3& v) { return {v.x, 0, v.z}; }
  // The pivot's turn about the screen's normal, in degrees: negative turns the arrow clockwise,
  // toward an NPC on the camera's right.
  float PointingAngle() const;
  void InterpolateScale();
  void EvaluateDynamicValue();
};
