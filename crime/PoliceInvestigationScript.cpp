/*
 * Keeps lists of evidence references and answers the police and caution questions from them.
 * Evidence enters and leaves through the Add and Remove calls, and the questions read these lists
 * together with the incinerator's store, so an answer is only as current as the last registration.
 * A body that is hidden moves from the lying list to a plain record, or drops out when its spot
 * keeps its own store. The static scene functions and SceneEvidence look the registry up on each
 * call and fall back to an empty answer without one.
 */
#include "crime/PoliceInvestigationScript.h"

#include <algorithm>

#include "core/GameScript.h"
#include "core/SceneSingleton.h"
#include "crime/Incinerator.h"
#include "crime/Sewer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/ToolInteractable.h"

namespace {

// Matches by the object referred to, not by name or content, and gives the list's end when there
// is no match.
template <class T, class U>
auto findEntry(std::vector<hv::Ref<T>>& list, const U* item) {
  return std::find_if(list.begin(), list.end(), [item](const hv::Ref<T>& r) { return r.is(item); });
}

// Takes out the first match only and keeps the rest in order, which matters because the corpse and
// weapon lookups go by list order. An item that is not listed changes nothing.
template <class T, class U>
bool removeFirst(std::vector<hv::Ref<T>>& list, const U* item) {
  auto it = findEntry(list, item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

PoliceInvestigationScript* PoliceInvestigationScript::Singleton(hv::Engine& e) {
  return SceneSingletons::of<PoliceInvestigationScript>(e, true);
}

void PoliceInvestigationScript::AddCorpse(CorpsePropertiesScript& body) {
  if (findEntry(corpsesOnTerritory, &body) != corpsesOnTerritory.end()) return;
  corpsesOnTerritory.push_back(hv::refOf(&body));
}

void PoliceInvestigationScript::RemoveCorpse(CorpsePropertiesScript& body) {
  auto it = findEntry(corpsesOnTerritory, &body);
  if (it == corpsesOnTerritory.end()) return;
  // The record copies name and state, so it no longer depends on the body object. Moving the entry
  // keeps the police count the same: one lying and none hidden becomes none lying and one hidden.
  hiddenCorpsesOnTerritory.emplace_back(body.victimName, body.bodyState);
  corpsesOnTerritory.erase(it);
}

// Leaves no hidden record, because the spot's own store now holds the body. Adding one here as
// well would make BodiesThePoliceWouldFind count a body in the incinerator twice.
void PoliceInvestigationScript::RemoveCorpseIncinerator(CorpsePropertiesScript& body) {
  removeFirst(corpsesOnTerritory, &body);
}

void PoliceInvestigationScript::AddTool(ToolInteractable& tool) { toolsOnTerritory.push_back(hv::refOf(&tool)); }

void PoliceInvestigationScript::RemoveTool(ToolInteractable& tool) { removeFirst(toolsOnTerritory, &tool); }

void PoliceInvestigationScript::AddBloodPond(hv::GameObject& pond) { bloodPondsOnTerritory.push_back(pond.ref()); }

void PoliceInvestigationScript::RemoveBloodPond(hv::GameObject& pond) { removeFirst(bloodPondsOnTerritory, &pond); }

// A level of 1 or 2 answers at once; at level 0 the hub's dead list decides, and without a hub the
// answer is no.
bool PoliceInvestigationScript::IsCautionPresent() const {
  if (securityLevel > 0) return true;
  const GameScript* hub = gameCore.get();
  return hub && !hub->deadStudents.empty();
}

// Changes state as well as answering: foundWeapon is written only on a hit, so a search without a
// bloody tool leaves the earlier value. Entries that no longer resolve to a tool are skipped.
bool PoliceInvestigationScript::IsThereABloodyToolOnTerritory() {
  for (const auto& entry : toolsOnTerritory) {
    ToolInteractable* tool = entry.get();
    if (tool && tool->isBloody) {
      foundWeapon = entry;
      return true;
    }
  }
  return false;
}

// Only the front of the lying list is tried; if that reference is gone, the hidden records are
// next.
HiddenCorpse PoliceInvestigationScript::GetSingleFoundCorpseProperties() const {
  if (!corpsesOnTerritory.empty())
    if (const CorpsePropertiesScript* body = corpsesOnTerritory.front().get())
      return {body->victimName, body->bodyState};
  if (!hiddenCorpsesOnTerritory.empty()) return hiddenCorpsesOnTerritory.front();
  return {};
}

// Two bodies lying about, one hidden record and one in the incinerator give 4. Without an
// incinerator its share is 0.
int PoliceInvestigationScript::BodiesThePoliceWouldFind() const {
  const Incinerator* incinerator = incineratorScript.get();
  const std::size_t burning = incinerator ? incinerator->GetListOfBodiesInside().size() : 0;
  return static_cast<int>(corpsesOnTerritory.size() + hiddenCorpsesOnTerritory.size() + burning);
}

// The sewer's bodies are appended to the registry's own list before the hub is looked up, so they
// are recorded here even without a hub. Entries already in that list are kept and passed on too.
void PoliceInvestigationScript::AddMissingTranquilizedHiddenCharactersToDeadList() {
  if (const Sewer* sewer = sewerScript.get()) {
    const auto& inside = sewer->GetListOfBodiesInside();
    сorpsesInSewer.insert(сorpsesInSewer.end(), inside.begin(), inside.end());
  }
  GameScript* hub = gameCore.get();
  if (!hub) return;
  for (const HiddenCorpse& body : сorpsesInSewer)
    hub->AddNPCToDeadStudentsList(body.victimName);
}

// The incinerator and sewer references must be set before this runs, since the saved bodies of a
// spot that is absent are not restored.
void PoliceInvestigationScript::RestoreFromSave(const SavedEvidence& saved) {
  framedCharacterOwnerName = saved.framedNPC;
  playerSpottedByCamera = saved.isSpottedByCamera;
  playerSpottedByMetalDetector = saved.isSpottedByMetalDetector;
  if (Incinerator* incinerator = incineratorScript.get()) incinerator->SetListOfBodiesFromSave(saved.bodiesInIncinerator);
  if (Sewer* sewer = sewerScript.get()) sewer->SetListOfBodiesFromSave(saved.bodiesInSewer);
}

SchoolSurroundingInfo PoliceInvestigationScript::SearchForDanger() {
  SchoolSurroundingInfo info;
  info.corpseFound = BodiesThePoliceWouldFind() > 0;
  info.bloodyToolFound = IsThereABloodyToolOnTerritory();
  info.bloodFound = IsThereBloodPondsOnTerritory();
  // Must come after the three findings, because it is worked out from them: a blood pool alone is
  // enough to make it true.
  info.callPolice = info.ShouldCallPolice();
  return info;
}

SchoolSurroundingInfo PoliceInvestigationScript::SearchForDangerInScene(hv::Engine& e) {
  auto* registry = Singleton(e);
  return registry ? registry->SearchForDanger() : SchoolSurroundingInfo{};
}

bool PoliceInvestigationScript::CanPlayerReportCrimeInScene(hv::Engine& e) {
  auto* registry = Singleton(e);
  return registry && registry->CanPlayerReportCrime();
}

bool PoliceInvestigationScript::IsCautionPresentInScene(hv::Engine& e) {
  auto* registry = Singleton(e);
  return registry && registry->IsCautionPresent();
}

void SceneEvidence::addToolEvidence(ToolInteractable& tool) {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine_)) registry->AddTool(tool);
}

void SceneEvidence::removeToolEvidence(ToolInteractable& tool) {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine_)) registry->RemoveTool(tool);
}

void SceneEvidence::setSecurityLevel(int level) {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine_)) registry->securityLevel = level;
}

bool SceneEvidence::cautionPresent() { return PoliceInvestigationScript::IsCautionPresentInScene(engine_); }
