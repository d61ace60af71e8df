#pragma once
// On the hand model of a tool that breaks on the victim (a vase, a pack of flour): it shatters
// into pieces or bursts into a cloud, and the tool is gone from the slot. The hand model itself
// stays (the emptied slot hides it) so the next tool of the same kind still shows in the hand.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class DestroyableToolScript : public hv::Component {
 public:
  enum class DestructionType { Shatter = 0, ParticleEmission = 1 };
  static constexpr float kPiecesLifetime = 5.0f;
  static constexpr float kCloudLifetime = 3.0f;

  DestructionType objectDestructionType = DestructionType::Shatter;
  hv::Ref<hv::GameObject> intactObject;
  hv::Ref<hv::GameObject> destroyedObject;  // the pieces
  hv::Ref<hv::GameObject> objectRenderer;   // what shows the intact model
  hv::Ref<hv::GameObject> particles;        // the cloud

  void DestroyTool();

  // Put on the detached pieces or cloud: removes them after their time, then runs `onEnd`.
  class Lifetime : public hv::Component {
   public:
    float seconds = 0;
    std::function<void()> onEnd;
    void start() override;

   private:
    hv::Routine Run();
  };
};
