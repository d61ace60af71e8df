#pragma once
// The school scene's record of everything the police could find: bodies lying about and bodies
// hidden where the police still look, tools on the grounds, blood pools, the framed student,
// the sightings of the security devices and the day's security level. It only records: whoever
// creates, hides, picks up or cleans a piece of evidence tells it at that moment, and it never
// searches the scene. Scenes without one (the home, the town) keep no evidence: registrations
// there do nothing and every question answers "nothing there".
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/InvestigationSteps.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class Engine;
class GameObject;
}  // namespace hv
class GameScript;
class Incinerator;
class Interactable;
class InteractionScript;
class KidnappingBoxScript;
class ReputationBarScript;
class Sewer;
class ThirdPersonCam;
class ToolInteractable;

// What the search at class attendance found; any of the three calls the police.
// What a saved school day gives back to the registry besides its bodies and tools (which come
// back through AddCorpse and AddTool as the loader places them).
struct SavedEvidence {
  std::string framedNPC;
  bool isSpottedByCamera = false;
  bool isSpottedByMetalDetector = false;
  std::vector<HiddenCorpse> bodiesInIncinerator;
  std::vector<HiddenCorpse> bodiesInSewer;
};

// The police string table's key of one step's text and its numbered arguments.
struct InvestigationStepLine {
  std::string key;
  std::vector<std::string> arguments;
  bool operator==(const InvestigationStepLine&) const = default;
};

struct SchoolSurroundingInfo {
  bool callPolice = false;
  bool corpseFound = false;
  bool bloodyToolFound = false;
  bool bloodFound = false;
  bool ShouldCallPolice() const { return corpseFound || bloodyToolFound || bloodFound; }
};

class PoliceInvestigationScript : public hv::Component {
 public:
  using BodyState = CorpsePropertiesScript::BodyState;
  using InvestigationResults = ::InvestigationResults;
  using InvestigationStepType = ::InvestigationStepType;
  static constexpr int kMostNamedCorpses = 5;
  static inline const std::string kTableName = "PoliceInvestigation";

  // The loaded scene's registry; looked up again whenever the remembered one is gone, so after
  // a restart the new scene's registry collects the evidence. None outside the school.
  static PoliceInvestigationScript* Singleton(hv::Engine& e);

  std::vector<HiddenCorpse> hiddenCorpsesOnTerritory;
  // Spelled with a Cyrillic first letter, as the saves and the rest of the game know it.
  std::vector<HiddenCorpse> сorpsesInSewer;
  std::vector<hv::Ref<CorpsePropertiesScript>> corpsesOnTerritory;
  std::vector<hv::Ref<ToolInteractable>> toolsOnTerritory;
  std::vector<hv::Ref<hv::GameObject>> bloodPondsOnTerritory;
  std::string kidnappedPersonName;
  std::vector<std::string> witnessNames;
  std::string framedCharacterOwnerName;
  hv::Ref<ToolInteractable> foundWeapon;
  std::vector<hv::Ref<Interactable>> foundWitnesses;
  HiddenCorpse foundTranquilizedPerson;
  // 0, 1 or 2: set by the hub as the school day starts, from the deaths of earlier days.
  int securityLevel = 0;
  bool controlledPuppetCharacterEliminated = false;
  bool playerSpottedByCamera = false;
  bool playerSpottedByMetalDetector = false;

  // The hiding spots that keep their own store; none in a scene without them.
  hv::Ref<Incinerator> incineratorScript;
  hv::Ref<Sewer> sewerScript;
  hv::Ref<KidnappingBoxScript> kidnappingBox;
  hv::Ref<ThirdPersonCam> playerMovementScript;
  hv::Ref<InteractionScript> interactionScript;
  hv::Ref<ReputationBarScript> playerReputation;
  hv::Ref<GameScript> gameCore;
  std::string localizedStringTable = kTableName;
  InvestigationResults investigationResults;

  // ---- registrations ---------------------------------------------------------------------
  // A body is listed once, however many endings report it.
  void AddCorpse(CorpsePropertiesScript& body);
  // Into a limited hiding spot: its record joins the hidden list, but only for a body that was
  // lying here, so hiding one twice leaves one record.
  void RemoveCorpse(CorpsePropertiesScript& body);
  // Into a spot with its own store (incinerator, kidnapping box, sewer).
  void RemoveCorpseIncinerator(CorpsePropertiesScript& body);
  void AddTool(ToolInteractable& tool);
  void RemoveTool(ToolInteractable& tool);
  void AddBloodPond(hv::GameObject& pond);
  void RemoveBloodPond(hv::GameObject& pond);

  // ---- questions -------------------------------------------------------------------------
  bool IsThereBodiesOnTerritory() const { return !corpsesOnTerritory.empty(); }
  bool IsThereBloodPondsOnTerritory() const { return !bloodPondsOnTerritory.empty(); }
  bool CanPlayerReportCrime() const { return IsThereBodiesOnTerritory() || IsThereBloodPondsOnTerritory(); }
  // A raised security level or anyone on the hub's dead list.
  bool IsCautionPresent() const;
  // The first bloody tool on the grounds becomes `foundWeapon`.
  bool IsThereABloodyToolOnTerritory();
  // The first visible body, else the first hidden record; an empty name and None without either.
  std::string GetSingleVictimName() const { return GetSingleFoundCorpseProperties().victimName; }
  HiddenCorpse GetSingleFoundCorpseProperties() const;
  // Every body the police would find: lying here, in a locker, in a limited spot and waiting in
  // the incinerator. The sewer's never count.
  int BodiesThePoliceWouldFind() const;
  // The search at class attendance: a body, a bloody tool (which also becomes `foundWeapon`),
  // blood.
  SchoolSurroundingInfo SearchForDanger();

  // ---- the investigation (PoliceInvestigation.cpp) ---------------------------------------
  // Weighs everything found and the player's own state, decides the arrest and hands the steps
  // to the investigation screen. Runs once per scene, never after the player left school.
  void Investigate();
  bool HasInvestigated() const { return investigated_; }
  // The screen's end: the arrest's game over, or the day closed and the evening at home.
  void InvestigationEnd();
  InvestigationSteps GetInvestigationSteps() const;
  bool IsArrested() const;
  bool IsFramedCharacterArrested() const { return !IsArrested() && investigationResults.framedCharacterWeaponFound; }
  bool UnableToLinkToCrimes() const;
  // The key and arguments of a step's text, and the text itself; "Error." for a step outside
  // the table.
  InvestigationStepLine GetInvestigationStepLine(InvestigationStepType step) const;
  std::string GetInvestigationStepText(InvestigationStepType step) const;
  InvestigationStepLine GetStringCorpseInvestigationLine() const;
  std::string GetStringCorpseInvestigation() const;
  std::string GetLocalizedString(const std::string& key) const;
  std::string GetLocalizedString(const std::string& key, const std::vector<std::string>& arguments) const;
  hv::GameObject* GetBloodyTool() const;
  hv::GameObject* GetWitnessObjectByArrayIndex(int i) const;

  // ---- the end of the day and a loaded day ------------------------------------------------
  // The sewer's victims, unconscious ones included, join the hub's dead list, each once.
  void AddMissingTranquilizedHiddenCharactersToDeadList();
  // The loader's part for the registry: the framed student, the sightings and the stores of the
  // incinerator and the sewer.
  void RestoreFromSave(const SavedEvidence& saved);

  // The same questions of whatever scene is loaded: "nothing there" without a registry.
  static SchoolSurroundingInfo SearchForDangerInScene(hv::Engine& e);
  static bool CanPlayerReportCrimeInScene(hv::Engine& e);
  static bool IsCautionPresentInScene(hv::Engine& e);

 private:
  void PrepareToInvestigate();
  bool AreCorpsesFound() const;
  bool LookInKidnappingBox();
  bool IsSomeoneFoundUnconscious();
  bool LookForAWeapon();
  int GetWitnesses();
  std::string PlayerName() const;
  bool investigated_ = false;
};

// The game's evidence port, served by the loaded scene's registry; where the scene keeps none
// (the home, the town) a tool put down or picked up is no evidence and nothing calls for caution.
class SceneEvidence : public Evidence {
 public:
  explicit SceneEvidence(hv::Engine& e) : engine_(e) {}
  void addToolEvidence(ToolInteractable& tool) override;
  void removeToolEvidence(ToolInteractable& tool) override;
  void setSecurityLevel(int level) override;
  bool cautionPresent() override;

 private:
  hv::Engine& engine_;
};
