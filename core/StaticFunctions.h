#pragma once
// Stateless helpers many components share: input and date queries, hierarchy walks, the roster
// lookup by name, the rig merge that dresses a character, and the typewriter text effect.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Environment.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace hv {
class Engine;
class PlayableDirector;
class GameObject;
class Transform;
}  // namespace hv

namespace hv {
class Text;
}
struct NPCScript;

class StaticFunctions {
 public:
  // One thirtieth of a second of real time per typed character.
  static constexpr double waitAfterTextElapsion = 1.0 / 30.0;
  static inline const std::string addStringToGloves = "_Gloves";
  static inline const std::string addStringToSkirt = "_Skirt";

  static void EnableEnhancedTouch();
  static bool IsInputTouchCountMoreThanOne(hv::Engine& e);

  // The New Year season: day of the year 30 or less, or 336 or more.
  static bool IsCurrentDateTimeNewYear(hv::Engine& e);
  static bool IsNewYear(const hv::DateTime& date);

  static void SetLayerRecursively(hv::GameObject* obj, int layer);
  static void RemoveInteractableFromDoorColList(const hv::Vec3& pos, hv::GameObject* interactableCol);

  // The first roster definition with that name, or none. The definition keeps its roster's
  // data alive for as long as it is held.
  static std::shared_ptr<const NPCScript> GetNPCFromListOfNPCS(hv::Engine& e, const std::string& nameToLookFor);

  // Moves every bone of `accessory` under the character bone of the same name.
  static void InstantiateGlovesForCharacterIngame(hv::GameObject* characterObject, hv::GameObject* accessory, bool id);
  static std::vector<hv::Transform*> AllChildren(hv::Transform* root);
  static void Searcher(std::vector<hv::Transform*>& list, hv::Transform* root);

  // Pauses the timeline and puts it at a frame of a 60-frames-a-second count.
  static void SetTime(hv::PlayableDirector* director, int frameStep);

  static std::string LoadResourceSprite(const std::string& assetAddress) { return assetAddress; }

  // The typewriter: one more code point every thirtieth of a real second.
  static hv::Routine TypeDialogueText(hv::Ref<hv::Text> textToChange, std::string usedText);
  // Byte offsets at which each UTF-8 code point of `text` ends.
  static std::vector<std::size_t> CodePointEnds(const std::string& text);
};
