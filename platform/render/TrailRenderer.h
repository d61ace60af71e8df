#pragma once
// A ribbon left behind a moving object: points are dropped as it moves and fade out over `time`
// seconds; width and colour run from the newest point (0) to the oldest (1).
#include <deque>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"

namespace hv {

struct TrailPoint {
  Vec3 position;
  double bornAt = 0;
};

class TrailRenderer : public Component {
 public:
  float time = 1.0f;
  float startWidth = 0.1f;
  float endWidth = 0.0f;
  float minVertexDistance = 0.05f;
  bool emitting = true;
  Gradient colorGradient;
  std::shared_ptr<Material> material = Material::create("Particle", Color::white(), "Trail");

  void lateUpdate() override;
  void clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  const std::deque<TrailPoint>& points() const { return points_; }
  // The trail's clock (scaled time of the engine).
  double now() const;

 private:
  std::deque<TrailPoint> points_;
};

}  // namespace hv
