/*
 * Swaps the intact visual of a hand model for its pieces or cloud, which leave the hand and carry
 * a Lifetime that removes them and brings the visual back.
 */
#include "player/DestroyableToolScript.h"

#include "platform/core/Engine.h"

void DestroyableToolScript::Lifetime::start() { startRoutine(Run()); }

hv::Routine DestroyableToolScript::Lifetime::Run() {
  co_await hv::WaitSeconds(seconds);
  // Runs before the destroy, because the callback is stored in the component that goes with this
  // object.
  if (onEnd) onEnd();
  engine().destroy(&gameObject());
}

void DestroyableToolScript::DestroyTool() {
  const bool shatter = objectDestructionType == DestructionType::Shatter;
  hv::GameObject* effect = shatter ? destroyedObject.live() : particles.live();
  hv::Ref<hv::GameObject> restore = shatter ? intactObject : objectRenderer;
  if (auto* shown = restore.live()) shown->setActive(false);
  if (!effect) return;
  // Detached first, because DestroyDestroyableTool empties the slot right after and the effect
  // must outlast the model in the hand.
  effect->transform().setParent(nullptr, true);
  effect->setActive(true);
  auto* life = effect->addComponent<Lifetime>();
  life->seconds = shatter ? kPiecesLifetime : kCloudLifetime;
  // Ready for the next tool of this kind; the emptied slot keeps the model hidden meanwhile.
  life->onEnd = [restore] {
    if (auto* g = restore.get(); g && !g->destroyPending()) g->setActive(true);
  };
}
