#pragma once
// A blood pool on the floor. It is evidence from the moment it is laid until its cleaning
// starts: drops landing on it make it grow, up to a size, and the mop shrinks it away.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace hv {
class GameObject;
}

class BloodScript : public hv::Component {
 public:
  static constexpr int kLayer = 16;
  static inline const char* const kTag = "Blood";
  // The greybox templates of a pool and of a falling drop.
  static inline const char* const kPondTemplate = "Props/BloodPond";
  static inline const char* const kDropTemplate = "Props/BloodDrop";
  // A pool this wide grows no more.
  static constexpr float kLargestScale = 1.3f;
  static constexpr float kGrowthStep = 0.2f;
  static constexpr float kChangeSeconds = 1.0f;
  static constexpr float kDiscThickness = 0.001f;
  // How far up and down from the disc the pool's collider reaches, so drops and rays find it.
  static constexpr float kColliderHeight = 0.06f;

  // The visible disc: its local x scale is the pool's size, y follows x, z stays flat.
  hv::Ref<hv::GameObject> bloodPondObject;

  void awake() override;

  void ApplyChangesToBloodPond(bool positive);
  void ScaleBloodPond();
  // Starts the cleaning once; a mop that keeps touching the pool changes nothing more.
  void CleanBlood();
  float BloodPondScale() const;
  bool IsBeingCleaned() const { return cleaning_; }

 private:
  hv::Routine AnimateBloodPondScaleChange();
  hv::Routine AnimateBloodCleanScale();
  void SetScale(float scale);
  bool cleaning_ = false;
};
