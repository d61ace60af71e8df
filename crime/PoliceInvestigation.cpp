// The police's visit: what they find, whom they take and the steps the investigation screen
// plays, each with its text from the police string table.
#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/RunRecords.h"
#include "crime/Incinerator.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInteractable.h"

namespace {

using Step = InvestigationStepType;
using BodyState = CorpsePropertiesScript::BodyState;

// Matches the whole name exactly, including case, and gives false for an empty list. Investigate
// uses it to look up the framed student among the dead.
bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// ---- the evaluation ---------------------------------------------------------------------------

void PoliceInvestigationScript::Investigate() {
  // One visit per scene: class attendance raises the hub's flag before it calls, so the
  // investigation keeps its own; and once the player got away nobody is left to investigate.
  if (investigated_) return;
  GameScript* hub = gameCore.get();
  if (hub && hub->LeftSchool()) return;
  // Set only after the LeftSchool check, so a call turned away there does not use up the one
  // visit.
  investigated_ = true;
  if (hub) hub->SetPoliceInvestigating(true);
  // Runs before anything is counted, so a body still being dragged is let go and the phone is out
  // of the way when the findings are taken.
  PrepareToInvestigate();

  if (const Incinerator* incinerator = incineratorScript.get()) {
    // Burnt or hidden bodies must join the list before the findings below are taken:
    // AreCorpsesFound, IsSomeoneFoundUnconscious and the corpse text all read
    // hiddenCorpsesOnTerritory.
    const auto& inside = incinerator->GetListOfBodiesInside();
    hiddenCorpsesOnTerritory.insert(hiddenCorpsesOnTerritory.end(), inside.begin(), inside.end());
  }
  // An open cover lets the police look down the sewer, but nothing down there is ever evidence:
  // the copy only serves the dead list at the end of the day.
  if (const Sewer* sewer = sewerScript.get(); sewer && sewer->isSewerOpen) {
    const auto& inside = sewer->GetListOfBodiesInside();
    сorpsesInSewer.insert(сorpsesInSewer.end(), inside.begin(), inside.end());
  }

  // A reference, not a copy. GetWitnesses and IsArrested work on investigationResults directly, so
  // they see what is written through r, and the accusedByAPerson that GetWitnesses sets lands in
  // the same record.
  InvestigationResults& r = investigationResults;
  r = InvestigationResults{};
  witnessNames.clear();
  foundWitnesses.clear();
  foundTranquilizedPerson = {};
  r.corpseFound = AreCorpsesFound();
  r.kidnappedPersonFoundInBox = LookInKidnappingBox();
  r.tranquilizedPersonFound = IsSomeoneFoundUnconscious();
  r.framedCharacterWeaponFound = !framedCharacterOwnerName.empty();
  // Has to come before the fingerprint test, which reads foundWeapon: this call clears it and
  // points it at the tool taken from the player's hands, if there is one.
  r.weaponFound = LookForAWeapon();
  const InteractionScript* hands = interactionScript.get();
  const ToolInteractable* weapon = foundWeapon.get();
  // Prints count from either source, the bloody weapons the player has or the tool the police
  // found, so a tool left behind can still convict.
  r.weaponContainsPlayersFingerprints =
      (hands && hands->DoesHaveBloodyWeaponsWithFingerprints()) || (weapon && weapon->hasPlayersFingerprints);
  const ThirdPersonCam* controller = playerMovementScript.get();
  r.playerClothingBloody = controller && controller->bloodSplatterlevel != ThirdPersonCam::BloodSplatterlevel::Zero;
  r.playerSpottedOnCamera = playerSpottedByCamera;
  r.playerSpottedOnMetalDetector = playerSpottedByMetalDetector;
  r.playerInsane = controller && controller->IsInsane();
  // Fills witnessNames and foundWitnesses as well as giving the count, which is why both lists are
  // cleared above.
  r.numberOfWitnesses = GetWitnesses();
  r.accusedByMultiplePeople = r.numberOfWitnesses > 1;
  // The fields IsArrested reads are all set by now. Calling it earlier would judge the player on
  // blank findings; the two later calls give the same answer, as nothing it reads changes in
  // between.
  r.enoughEvidenceToArrestPlayer = IsArrested();
  r.isControlledPuppetDeadAfterEliminating = controlledPuppetCharacterEliminated;
  if (r.framedCharacterWeaponFound) {
    // The framed student counts as alive unless a list of the dead has the name, so with no hub
    // the answer is true.
    r.isFramedNPCAlive = !(hub && (listed(hub->listOfStudentsWhoDiedThisDay, framedCharacterOwnerName) ||
                                   listed(hub->deadStudents, framedCharacterOwnerName)));
    // The case against the framed student is the reverse of the player's: once the player can be
    // arrested, the framed student cannot be, and the other way round.
    r.enoughEvidenceToArrestFramedCharacter = !IsArrested();
  }
  r.playerArrested = IsArrested();
  // Comes last because the steps are worked out from the finished results, and the screen may take
  // its own copy of them.
  GameServices::of(engine()).investigationScreen->init(GetInvestigationSteps());
}

void PoliceInvestigationScript::PrepareToInvestigate() {
  GameServices& s = GameServices::of(engine());
  if (const InteractionScript* hands = interactionScript.get(); hands && hands->isPullingACorpse) s.actions->dropPulledBody();
  if (s.phone->isOut()) s.phone->putAway();
}

// One body that is not merely tranquilized is enough, lying about or hidden. Entries on the
// territory are references that may have expired, hence the null test; hidden ones are plain
// records.
bool PoliceInvestigationScript::AreCorpsesFound() const {
  for (const auto& entry : corpsesOnTerritory)
    if (const CorpsePropertiesScript* body = entry.get(); body && body->bodyState != BodyState::Tranquilized) return true;
  for (const HiddenCorpse& body : hiddenCorpsesOnTerritory)
    if (body.bodyState != BodyState::Tranquilized) return true;
  return false;
}

// Changes what it inspects: the box is emptied and the victim leaves the hub's dead list, so a
// second call would find nothing. The finding survives only in the results and
// kidnappedPersonName.
bool PoliceInvestigationScript::LookInKidnappingBox() {
  KidnappingBoxScript* box = kidnappingBox.get();
  if (!box || box->GetVictim().empty()) return false;
  // The name is saved before ClearBox, because the text of the kidnapping step and the removal
  // from the dead list both need it afterwards.
  kidnappedPersonName = box->GetVictim();
  box->ClearBox();
  if (GameScript* hub = gameCore.get()) hub->RemoveNPCFromDeadStudentsList(kidnappedPersonName);
  return true;
}

// Stops at the first match and looks at those lying about before the hidden ones. With several
// unconscious students the step therefore names just one.
bool PoliceInvestigationScript::IsSomeoneFoundUnconscious() {
  for (const auto& entry : corpsesOnTerritory)
    if (const CorpsePropertiesScript* body = entry.get(); body && body->bodyState == BodyState::Tranquilized) {
      foundTranquilizedPerson = {body->victimName, BodyState::Tranquilized};
      return true;
    }
  for (const HiddenCorpse& body : hiddenCorpsesOnTerritory)
    if (body.bodyState == BodyState::Tranquilized) {
      foundTranquilizedPerson = body;
      return true;
    }
  return false;
}

bool PoliceInvestigationScript::LookForAWeapon() {
  // Cleared first, so that a weapon from an earlier search cannot be mistaken for a find of this
  // one.
  foundWeapon = {};
  const InteractionScript* hands = interactionScript.get();
  // A bloody weapon on the player goes before one lying about: the territory is searched only when
  // this gives null.
  if (ToolRef carried = hands ? hands->GetBloodyWeaponToolInfo() : nullptr) {
    // The police take the tool off the player: a model of their own for the screen to show,
    // which is not lying on the grounds and so is no registered evidence.
    hv::Engine& e = engine();
    hv::GameObject* model = nullptr;
    // A tool with no model name or no template still needs an object to carry the evidence, so an
    // empty one is created below instead.
    if (!carried->toolModel.empty() && e.resources().hasTemplate(carried->toolModel)) model = e.resources().instantiate(carried->toolModel);
    if (!model) model = e.createObject(carried->toolName);
    model->setName(carried->toolName);
    auto* tool = model->addComponent<ToolInteractable>();
    tool->tool = carried;
    tool->isBloody = true;
    // Copied from the player's hands, so the new tool agrees with the fingerprint finding that
    // Investigate derives from it.
    tool->hasPlayersFingerprints = hands->DoesHaveBloodyWeaponsWithFingerprints();
    foundWeapon = hv::refOf(tool);
    return true;
  }
  return IsThereABloodyToolOnTerritory();
}

// Counts students who already left as well as those still present. Only the latter have an object
// to show: with one gone and two present the count and witnessNames reach 3, while foundWitnesses
// holds 2, so the indexes of the two lists do not match.
int PoliceInvestigationScript::GetWitnesses() {
  int count = 0;
  if (const GameScript* hub = gameCore.get())
    for (const InfoFromAGoneStudent& gone : hub->GetWitnessesThatLeftSchool())
      if (gone.hasSeenPlayerKill) {
        witnessNames.push_back(gone.npcName);
        count++;
      }
  for (hv::GameObject* g : engine().findGameObjectsWithTag("NPC")) {
    Interactable* npc = g->getComponent<Interactable>();
    if (!npc || !npc->hasSeenPlayerCommittingAMurder) continue;
    // An NPC without its data record is still a witness and is listed under the name of its
    // object.
    witnessNames.push_back(npc->npc ? npc->npc->npcName : g->name());
    foundWitnesses.push_back(hv::refOf(npc));
    count++;
  }
  investigationResults.accusedByAPerson = count > 0;
  return count;
}

// Five findings convict by themselves. The rest need support: a single witness and nothing else
// gives false, two witnesses give true through accusedByMultiplePeople.
bool PoliceInvestigationScript::IsArrested() const {
  const InvestigationResults& r = investigationResults;
  if (r.playerClothingBloody || r.weaponContainsPlayersFingerprints || r.accusedByMultiplePeople || r.playerInsane ||
      r.playerSpottedOnCamera)
    return true;
  // The metal detector needs one more finding beside it. Returning here loses nothing of the glove
  // rule below, since that one also needs a witness, and a witness already suffices here.
  if (r.playerSpottedOnMetalDetector) return r.numberOfWitnesses >= 1 || r.corpseFound || r.weaponFound;
  const InteractionScript* hands = interactionScript.get();
  // Framing somebody while wearing gloves fails as soon as one witness speaks up; without a
  // witness the planted weapon holds.
  return r.numberOfWitnesses >= 1 && r.framedCharacterWeaponFound && hands && hands->wearsGloves;
}

// Looks at evidence tied to the player's person only. Witnesses are left to the caller, which asks
// this after finding that nobody accused the player.
bool PoliceInvestigationScript::UnableToLinkToCrimes() const {
  const InvestigationResults& r = investigationResults;
  return !(r.weaponContainsPlayersFingerprints || r.playerClothingBloody || r.playerInsane || r.playerSpottedOnCamera ||
           r.playerSpottedOnMetalDetector);
}

// The order of the pushes is the order of play. With no findings at all the list is Arrival,
// CorpseDiscovery, WeaponDiscovery, UnableToLinkToCrimes, PoliceConclusion.
InvestigationSteps PoliceInvestigationScript::GetInvestigationSteps() const {
  const InvestigationResults& r = investigationResults;
  InvestigationSteps steps{Step::Arrival, Step::CorpseDiscovery};
  // The unconscious student comes before the kidnapped one, whatever their numbers.
  if (r.tranquilizedPersonFound) steps.push_back(Step::TranquilizedStudentDiscovery);
  if (r.kidnappedPersonFoundInBox) steps.push_back(Step::KidnappedStudentDiscovery);
  if (r.framedCharacterWeaponFound) steps.push_back(Step::FramedCharacterWeaponDiscovery);
  // The step also reports that no weapon turned up. That message is dropped when the framed
  // student's bag already yielded one.
  if (!r.framedCharacterWeaponFound || r.weaponFound) steps.push_back(Step::WeaponDiscovery);
  if (r.weaponContainsPlayersFingerprints) steps.push_back(Step::FingerprintDiscovery);
  if (r.playerClothingBloody) steps.push_back(Step::PlayerClothingBloody);
  if (r.playerInsane) steps.push_back(Step::PlayerInsane);
  if (r.playerSpottedOnCamera) steps.push_back(Step::PlayerDetectedByCamera);
  if (r.playerSpottedOnMetalDetector) steps.push_back(Step::PlayerDetectedByMetalDetector);
  if (r.accusedByAPerson) steps.push_back(Step::WitnessAccusation);
  else if (UnableToLinkToCrimes()) steps.push_back(Step::UnableToLinkToCrimes);
  steps.push_back(Step::PoliceConclusion);
  // Somebody must be there to take away: the player, or a framed student who is alive. If the
  // framed student is dead, the police walk off in the Outgo step instead.
  if (r.playerArrested || (!IsArrested() && r.framedCharacterWeaponFound && r.isFramedNPCAlive)) steps.push_back(Step::Arrest);
  if (!r.playerArrested && r.enoughEvidenceToArrestFramedCharacter && !r.isFramedNPCAlive) steps.push_back(Step::Outgo);
  return steps;
}

// ---- the texts ----------------------------------------------------------------------------------

std::string PoliceInvestigationScript::PlayerName() const {
  const GameScript* hub = gameCore.get();
  return hub ? hub->GetPlayerName() : std::string();
}

// Returns a key with its arguments rather than finished text. The count picks the key: none, one,
// a list of names, or above kMostNamedCorpses a message without names.
InvestigationStepLine PoliceInvestigationScript::GetStringCorpseInvestigationLine() const {
  // Only corpses count: an unconscious student has a step of its own. The list names the
  // hidden ones first, then those lying about.
  std::vector<std::string> names;
  for (const HiddenCorpse& body : hiddenCorpsesOnTerritory)
    if (body.bodyState != BodyState::Tranquilized) names.push_back(body.victimName);
  for (const auto& entry : corpsesOnTerritory)
    if (const CorpsePropertiesScript* body = entry.get(); body && body->bodyState != BodyState::Tranquilized)
      names.push_back(body->victimName);
  const int count = static_cast<int>(names.size());
  if (count == 0) return {"PoliceNoCorpsesFound", {}};
  if (count == 1) return {"PoliceOneCorpseFound", {names.front()}};
  if (count > kMostNamedCorpses) return {"PoliceMultipleCorpsesFound", {}};
  std::string list;
  // Stops before the last name, which goes through the andName entry. Names A, B and C give "A, B,
  // " followed by that entry filled with C.
  for (int i = 0; i + 1 < count; ++i) list += names[static_cast<std::size_t>(i)] + ", ";
  list += GetLocalizedString("andName", {names.back()});
  return {"PoliceMoreThanOneCorpse", {list}};
}

std::string PoliceInvestigationScript::GetStringCorpseInvestigation() const {
  InvestigationStepLine line = GetStringCorpseInvestigationLine();
  return GetLocalizedString(line.key, line.arguments);
}

// The order of the arguments must match the placeholders in the string table. An empty key means
// there is no line for the step, which GetInvestigationStepText turns into "Error."
InvestigationStepLine PoliceInvestigationScript::GetInvestigationStepLine(InvestigationStepType step) const {
  const InvestigationResults& r = investigationResults;
  const std::string player = PlayerName();
  const std::string& framed = framedCharacterOwnerName;
  switch (step) {
    case Step::Arrival: return {"OnPoliceArrival", {}};
    case Step::CorpseDiscovery: return GetStringCorpseInvestigationLine();
    case Step::KidnappedStudentDiscovery: return {"PoliceKidnappedStudentFound", {kidnappedPersonName}};
    case Step::TranquilizedStudentDiscovery: return {"PoliceUnconsciousPersonFound", {foundTranquilizedPerson.victimName}};
    case Step::FramedCharacterWeaponDiscovery: return {"WeaponFoundInFramedCharacterBag", {framed}};
    case Step::WeaponDiscovery: return {r.weaponFound ? "PoliceWeaponFound" : "PoliceWeaponsNotFound", {}};
    case Step::FingerprintDiscovery: return {"PolicePlayerFingerprintsFound", {player}};
    case Step::PlayerClothingBloody: return {"PoliceBloodyClothingDiscovery", {player}};
    case Step::PlayerInsane: return {"PolicePlayerInsane", {player}};
    case Step::PlayerDetectedByCamera: return {"PoliceCameraEvidence", {player}};
    case Step::PlayerDetectedByMetalDetector: return {"PoliceMetalDetector", {player}};
    case Step::WitnessAccusation:
      if (r.numberOfWitnesses > 1) return {"PoliceMultipleWitnesses", {std::to_string(r.numberOfWitnesses), player}};
      return {"PoliceStudentAccusesPlayerOfMurder", {witnessNames.empty() ? std::string() : witnessNames.front(), player}};
    case Step::UnableToLinkToCrimes: return {"PoliceMCQuestioned", {player}};
    case Step::PoliceConclusion:
      // The player's arrest is tested first; the same key then serves for a living framed student,
      // with the other name filled in.
      if (r.playerArrested) return {"PoliceEnoughEvidence", {player}};
      if (r.enoughEvidenceToArrestFramedCharacter && r.isFramedNPCAlive) return {"PoliceEnoughEvidence", {framed}};
      if (r.enoughEvidenceToArrestFramedCharacter || (!r.framedCharacterWeaponFound && r.isControlledPuppetDeadAfterEliminating))
        return {"PoliceCantArrestFramedChar", {framed}};
      return {"PoliceNotEnoughEvidence", {}};
    case Step::Arrest:
      if (r.playerArrested) {
        GameScript* hub = gameCore.get();
        return {"PolicePlayerArrested", {player, hub ? hub->GetNeverHaveSenpaiStringIfYandere() : std::string()}};
      }
      if (IsFramedCharacterArrested() && r.isFramedNPCAlive) return {"PolicePlayerArrested", {framed, std::string()}};
      return {};
    case Step::Outgo: return {"PoliceNotEnoughEvidence", {}};
  }
  return {};
}

std::string PoliceInvestigationScript::GetInvestigationStepText(InvestigationStepType step) const {
  InvestigationStepLine line = GetInvestigationStepLine(step);
  if (line.key.empty()) return "Error.";
  return GetLocalizedString(line.key, line.arguments);
}

std::string PoliceInvestigationScript::GetLocalizedString(const std::string& key) const {
  return engine().localization().get(localizedStringTable, key);
}

std::string PoliceInvestigationScript::GetLocalizedString(const std::string& key, const std::vector<std::string>& arguments) const {
  return engine().localization().format(localizedStringTable, key, arguments);
}

hv::GameObject* PoliceInvestigationScript::GetBloodyTool() const {
  const ToolInteractable* tool = foundWeapon.get();
  return tool ? &tool->gameObject() : nullptr;
}

// The index runs over foundWitnesses, so it covers witnesses still present. An index out of range,
// an expired reference or a witness without a model gives null, and callers must skip it.
hv::GameObject* PoliceInvestigationScript::GetWitnessObjectByArrayIndex(int i) const {
  if (i < 0 || i >= static_cast<int>(foundWitnesses.size())) return nullptr;
  const Interactable* witness = foundWitnesses[static_cast<std::size_t>(i)].get();
  return witness ? witness->animatedModel.get() : nullptr;
}

// ---- the end -----------------------------------------------------------------------------------

void PoliceInvestigationScript::InvestigationEnd() {
  GameScript* hub = gameCore.get();
  if (!hub) {
    hv::Log::error("the investigation ended but the school has no hub to end the day");
    return;
  }
  if (investigationResults.playerArrested) hub->GameOver(GameScript::GameOverType::Arrested);
  else GameServices::of(engine()).day->afterPoliceInvestigationNotExposed();
}
