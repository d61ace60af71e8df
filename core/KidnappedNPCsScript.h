#pragma once
// The prisoner's place in the basement: a kidnapped student sits chained here, and using the
// place opens the prisoner panel, where the curse book raises the curse level (each use passes
// half a day) and, at level 3, the prisoner is taken over or sent to school as a puppet.
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "player/InteractableObject.h"
#include "player/ItemScript.h"

class GameScript;
struct NPCScript;
namespace hv {
class Collider;
class GameObject;
class Selectable;
class Slider;
class Text;
}  // namespace hv

class KidnappedNPCsScript : public InteractableObject {
 public:
  static constexpr int kMaxCurseLevel = 3;
  // Two students the curse does not take, whatever their gender.
  static constexpr int kUncursableNpcA = 36;
  static constexpr int kUncursableNpcB = 40;
  static inline const char* const kOnUseBookState = "OnUseBook";

  bool hasInstantiatedVictim = false;
  hv::Ref<hv::Collider> objectCol;
  int curseLevelInt = 0;
  std::shared_ptr<const NPCScript> currentPrisonerInfo;
  ItemRef maindokontororuItemScript;
  hv::Ref<GameScript> gameCore;
  hv::Ref<hv::GameObject> prisonerModel;

  hv::Ref<hv::GameObject> controlPrisonerPanel;
  hv::Ref<hv::Selectable> useBookButton;
  hv::Ref<hv::Selectable> saveGameButton;
  hv::Ref<hv::GameObject> useBookButtonObject;
  hv::Ref<hv::GameObject> uncontrollableSignObject;
  hv::Ref<hv::GameObject> controlButtonObject;
  hv::Ref<hv::GameObject> puppetButtonObject;
  hv::Ref<hv::GameObject> maindokontororuObject;
  hv::Ref<hv::Slider> curseLevelSlider;
  hv::Ref<hv::Text> curseLevelText;

  static bool IsCursable(const NPCScript& info);

  // Seats the prisoner: its figure is made as a child of the place and the place becomes usable.
  void AddKidnappedNPC(std::shared_ptr<const NPCScript> kidnappedNPCInfo);
  void OnInteraction() override;
  void UseMaindokontororu();
  void ControlVictim();
  void TurnVictimIntoAPuppet();
  void ClosePrisonerPanel();
  void OnCurseLevelChanged(int level);
  bool IsPanelShown() const;
  // The panel's buttons call the methods above.
  void Connect();

 private:
  GameScript* hub();
  bool playerHoldsBook();
};
