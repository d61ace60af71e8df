#pragma once
// The teacher's tests on her table, out on the second day only: stolen for Rudvik, rewritten by
// him and put back. A teacher standing close when the stack is touched reacts as if she saw the
// player armed.
#include <string>

#include "platform/core/Object.h"
#include "player/InteractableObject.h"
#include "player/ItemScript.h"

namespace hv {
class GameObject;
}
class Interactable;
class PlayerInventory;

class Tests : public InteractableObject {
 public:
  static inline const std::string kTeacherName = "Balstrom Olvenka";
  static constexpr float kTeacherNoticeDistance = 4.0f;
  static inline const std::string kUntaggedTag = "Untagged";

  hv::Ref<hv::GameObject> model;
  hv::Ref<PlayerInventory> playerInv;
  ItemRef initialTests;
  ItemRef rewrittenTest;
  hv::Ref<hv::GameObject> teacherGO;
  hv::Ref<Interactable> teacher;
  bool areRewrittenTestsOnTheTable = false;

  void OnInteraction() override;
  void PutTestsBack();
  void StealTests();
  // True when the teacher was close enough to react.
  bool CheckIfTeacherIsNearby();

 private:
  PlayerInventory* inventory();
  bool teacherLookedUp_ = false;
};
