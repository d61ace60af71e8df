/*
 * Builds the default profile with one of each effect; depth of field starts inactive, and the flat
 * 0.5 curve leaves saturation as it is.
 */
#include "platform/render/PostProcessProfile.h"

namespace hv {

std::shared_ptr<PostProcessProfile> PostProcessProfile::makeDefault() {
  auto p = std::make_shared<PostProcessProfile>();
  p->add<Bloom>();
  auto& dof = p->add<DepthOfField>();
  dof.active = false;
  p->add<ColorAdjustments>();
  p->add<LiftGammaGain>();
  p->add<WhiteBalance>();
  auto& curves = p->add<ColorCurves>();
  curves.hueVsSat = TextureCurve({{0.0f, 0.5f}, {0.25f, 0.5f}, {0.6f, 0.5f}, {0.9f, 0.5f}}, 0.5f, true);
  return p;
}

}  // namespace hv
