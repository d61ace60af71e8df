/*
 * Finds the engine's render pipeline system, adding it on the first request.
 */
#include "platform/render/RenderPipeline.h"

#include "platform/core/Engine.h"

namespace hv {

RenderPipeline& RenderPipeline::of(Engine& e) {
  if (auto* s = e.system<RenderPipeline>()) return *s;
  return *e.addSystem<RenderPipeline>(902);
}

}  // namespace hv
