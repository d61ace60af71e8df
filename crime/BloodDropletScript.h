#pragma once
// A bleeding source (part of the blood effects a wound leaves): every two seconds it lets a drop
// fall straight down; on the floor the drop lays a new pool, on a pool it makes that pool grow.
// After fifteen drops it stays idle.
#include <string>

#include "crime/BloodScript.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Layers.h"

inline constexpr hv::LayerMask kBloodLandsOn =
    hv::LayerMask::ofLayers({hv::Layers::kGround, hv::Layers::kStructure, BloodScript::kLayer});

class BloodDropletScript : public hv::Component {
 public:
  static constexpr int kDroplets = 15;
  static constexpr float kDripSeconds = 2.0f;
  static constexpr float kRayLength = 2.0f;

  // The pool template.
  std::string bloodPondObject = BloodScript::kPondTemplate;
  int dropletsNumber = kDroplets;
  // The floors and the pools: what a drop can land on.
  hv::LayerMask layers = kBloodLandsOn;
  hv::Vec3 slightUp{0, 0.03f, 0};

  void awake() override;

  // One drop from where the source is now.
  void Drip();

 private:
  hv::Routine Bleed();
};

// Lays a new pool from the template at `where` and registers it as evidence; none when the
// template does not load.
hv::GameObject* LayBloodPond(hv::Engine& engine, const std::string& pondTemplate, const hv::Vec3& where);

// What blood does where a drop meets something: a pool grows, a floor (ground or structure) gets
// a new pool `lift` above the hit, anything else (a non-pool on the pools' layer) keeps it.
void LandBloodDrop(hv::Engine& engine, const std::string& pondTemplate, const hv::RaycastHit& hit, const hv::Vec3& lift);
