/*
 * Serves other components with small independent helpers that keep nothing between calls. Searcher
 * is a parent-first hierarchy walk; AllChildren runs it over each child of a root, and the bone
 * merge uses both to pair an accessory's bones with a character's by name. The typewriter routine
 * cuts its text at the byte offsets CodePointEnds returns, so a multi-byte character is not shown
 * half.
 */
#include "core/StaticFunctions.h"

#include "core/GameServices.h"
#include "platform/ui/Text.h"
#include "npc/ListOfNPCs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/timeline/PlayableDirector.h"

// The engine's input follows every touch from its start, so there is nothing to switch on.
void StaticFunctions::EnableEnhancedTouch() {}

bool StaticFunctions::IsInputTouchCountMoreThanOne(hv::Engine& e) {
  if (e.environment().deviceClass != hv::DeviceClass::Handheld) return false;
  auto* input = e.system<hv::InputSystem>();
  return input && input->devices().touchCount() > 1;
}

// Two ranges joined by "or", since the season wraps over the year's end: from 2 December, or 1
// December in a leap year, through 30 January.
bool StaticFunctions::IsNewYear(const hv::DateTime& date) { return date.dayOfYear <= 30 || date.dayOfYear >= 336; }

bool StaticFunctions::IsCurrentDateTimeNewYear(hv::Engine& e) { return IsNewYear(e.environment().local()); }

void StaticFunctions::SetLayerRecursively(hv::GameObject* obj, int layer) {
  if (!obj) return;
  obj->visit([layer](hv::GameObject& g) {
    g.setLayer(layer);
    return true;
  });
}

void StaticFunctions::RemoveInteractableFromDoorColList(const hv::Vec3& pos, hv::GameObject* interactableCol) {
  if (interactableCol) GameServices::of(interactableCol->engine()).doors->removeFromDoorColliders(pos, interactableCol);
}

std::shared_ptr<const NPCScript> StaticFunctions::GetNPCFromListOfNPCS(hv::Engine& e, const std::string& nameToLookFor) {
  auto roster = ListOfNPCs::Load(e);
  if (!roster) return nullptr;
  return roster->Find(nameToLookFor);
}

void StaticFunctions::Searcher(std::vector<hv::Transform*>& list, hv::Transform* root) {
  list.push_back(root);
  for (int i = 0; i < root->childCount(); ++i) Searcher(list, root->child(i));
}

std::vector<hv::Transform*> StaticFunctions::AllChildren(hv::Transform* root) {
  std::vector<hv::Transform*> list;
  if (!root) return list;
  for (int i = 0; i < root->childCount(); ++i) Searcher(list, root->child(i));
  return list;
}

void StaticFunctions::InstantiateGlovesForCharacterIngame(hv::GameObject* characterObject, hv::GameObject* accessory, bool id) {
  if (!characterObject || !accessory) return;
  std::vector<hv::Transform*> characterBones = AllChildren(&characterObject->transform());
  std::vector<hv::Transform*> accessoryBones;
  // Both lists are complete before the first move, so reparenting cannot disturb the loops. The
  // accessory's root is in its list and can be matched too.
  Searcher(accessoryBones, &accessory->transform());
  // From the deepest bones up, so a child is moved before the parent it hangs from.
  for (auto it = accessoryBones.rbegin(); it != accessoryBones.rend(); ++it) {
    hv::Transform* bone = *it;
    // The first bone of that name in parent-first order wins. A bone without a match keeps its
    // accessory parent and moves along with it.
    for (hv::Transform* target : characterBones) {
      if (target->gameObject().name() != bone->gameObject().name()) continue;
      bone->setParent(target, true);
      bone->setLocalPosition(hv::Vec3::zero());
      // The suffix keeps a later merge from matching the moved bone again.
      bone->gameObject().setName(bone->gameObject().name() + (id ? addStringToSkirt : addStringToGloves));
      break;
    }
  }
}

void StaticFunctions::SetTime(hv::PlayableDirector* director, int frameStep) {
  if (!director) return;
  director->pause();
  // Frame 90 becomes 1.5 seconds.
  director->setTime(static_cast<double>(frameStep) / 60.0);
}

std::vector<std::size_t> StaticFunctions::CodePointEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. The
    // bytes 61 C3 A9 therefore yield the ends 1 and 3.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A truncated or stray byte counts as one character rather than running past the end.
    std::size_t next = i + 1;
    while (next < i + len && next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    i = next;
    ends.push_back(i);
  }
  return ends;
}

hv::Routine StaticFunctions::TypeDialogueText(hv::Ref<hv::Text> textToChange, std::string usedText) {
  if (auto* label = textToChange.live()) label->setText("");
  std::vector<std::size_t> ends = CodePointEnds(usedText);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    // The label can be destroyed during the wait, so it is looked up afresh on each pass.
    auto* label = textToChange.live();
    if (!label) co_return;
    // The first pass shows nothing: "abc" appears as "", "a", "ab", each held for one wait, and
    // the full text follows after the loop.
    label->setText(usedText.substr(0, k == 0 ? 0 : ends[k - 1]));
    co_await hv::WaitRealSeconds(waitAfterTextElapsion);
  }
  if (auto* label = textToChange.live()) label->setText(usedText);
}
