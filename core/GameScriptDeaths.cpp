// The hub's bookkeeping of deaths and departures, its look-ups of NPCs and the small effects
// NPCs, the police and the player's hands ask of it.
#include <algorithm>
#include <cmath>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/MathExtension.h"
#include "npc/Interactable.h"
#include "player/InteractionScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Image.h"

namespace {

// An NPC that has not left the world, not even at the end of this frame.
Interactable* inWorld(const hv::Ref<Interactable>& r) {
  // The component and its object are both asked, because either can be queued for destruction
  // without the other while the reference is still live.
  Interactable* n = r.live();
  if (!n || n->destroyPending() || n->gameObject().destroyPending()) return nullptr;
  return n;
}

// An NPC without character data matches no name, not even an empty one.
bool named(const Interactable& n, const std::string& name) { return n.npc && n.npc->npcName == name; }

// Falls back to the object's name, so a death without character data is still recorded under
// something.
std::string nameOf(const Interactable& n) { return n.npc ? n.npc->npcName : n.gameObject().name(); }

}  // namespace

void GameScript::NPCDied(Interactable& npc) {
  const std::string name = nameOf(npc);
  // Read before the name is added below; afterwards the answer would be true for every death.
  const bool alreadyDiedToday = IsListed(listOfStudentsWhoDiedThisDay, name);
  // A second record of the same death must not complete the objective again.
  Interactable* r = rival.get();
  if (!alreadyDiedToday && r && r->npc && npc.npc && r->npc->npcName == npc.npc->npcName)
    GameServices::of(engine()).hud->mainObjectiveCompleted();
  // Called for repeats as well, since the list refuses duplicates itself.
  AddNPCToDeadStudentsList(name);
  // Keeps a repeated report from inflating the day's count and from laying a second cross over the
  // contact.
  if (!alreadyDiedToday) {
    listOfStudentsWhoDiedThisDay.push_back(name);
    MarkThisNPCAsDead(name);
  }
  // Matched by identity and not by name, so a namesake stays on the list.
  std::erase_if(teacherslist, [&](const hv::Ref<Interactable>& t) { return t.is(&npc); });
}

// The contact's row is found by its object name, which has to equal the NPC's name. If the list or
// row is missing, only the cross is skipped; the death itself is recorded elsewhere.
void GameScript::MarkThisNPCAsDead(const std::string& npcName) {
  hv::GameObject* list = contactsContentList.live();
  if (!list) return;
  hv::Transform* row = list->transform().find(npcName);
  if (!row) return;
  hv::GameObject* cross = engine().createObject("DeadCross", row);
  cross->addComponent<hv::Image>()->sprite = xSprite;
  // Set in local space, so the cross sits at the row's origin and follows the row's scale.
  cross->transform().setLocalScale({1, 1, 1});
  cross->transform().setLocalPosition(hv::Vec3::zero());
}

void GameScript::AddNPCToDeadStudentsList(const std::string& npcName) {
  if (!IsListed(deadStudents, npcName)) deadStudents.push_back(npcName);
}

// Erasing the first match is enough because AddNPCToDeadStudentsList keeps each name unique. The
// day's own list is left alone, so WasCharacterKilledToday still answers as before.
void GameScript::RemoveNPCFromDeadStudentsList(const std::string& npcName) {
  auto it = std::find(deadStudents.begin(), deadStudents.end(), npcName);
  if (it != deadStudents.end()) deadStudents.erase(it);
}

// The ragdoll is reached through the student's component, so it is dealt with before the student's
// object. An object without that component is simply destroyed.
void GameScript::StudentLeavesSchool(hv::GameObject& studentGO) {
  if (auto* npc = studentGO.getComponent<Interactable>())
    if (hv::GameObject* ragdoll = npc->ragdollModel.live()) engine().destroy(ragdoll);
  engine().destroy(&studentGO);
}

bool GameScript::WasCharacterKilledToday(const std::string& npcName) const {
  return IsListed(listOfStudentsWhoDiedThisDay, npcName);
}

// An NPC already queued for destruction is passed over, so a name can be known to the lists and
// still give null here.
Interactable* GameScript::GetInteractableByName(const std::string& npcName) const {
  for (const auto& r : listofnpcs)
    if (Interactable* n = inWorld(r); n && named(*n, npcName)) return n;
  return nullptr;
}

bool GameScript::IsThisNPCTheRival(const std::string& npcName) const { return rivalInfo && rivalInfo->npcName == npcName; }

std::optional<std::string> GameScript::GetRivalName() const {
  if (!rivalInfo) return std::nullopt;
  return rivalInfo->npcName;
}

// Null means the rival's body is not in the scene, not that there is no rival; GetRivalName and
// IsThisNPCTheRival go by rivalInfo instead.
Interactable* GameScript::GetRivalInteractable() const { return inWorld(rival); }

// Dead, dying and departing students are filtered out before the draw, so the random index fits
// the reduced list. If no index is drawn the result is null.
Interactable* GameScript::GetRandomFemaleNPC() {
  std::vector<Interactable*> candidates;
  for (const auto& r : aliveFemaleStudents)
    if (Interactable* n = inWorld(r); n && !n->isDead && !n->isBeingKilled) candidates.push_back(n);
  std::optional<int> i = MathExtension::PickRandomValue(engine(), static_cast<int>(candidates.size()));
  return i ? candidates[static_cast<std::size_t>(*i)] : nullptr;
}

// Returns every tagged NPC with an Interactable, whether or not it has seen anything.
// SummaryWitnesses is the one that checks for a seen murder.
std::vector<Interactable*> GameScript::GetWitnessesInSchool() const {
  std::vector<Interactable*> found;
  for (hv::GameObject* g : engine().findGameObjectsWithTag("NPC"))
    if (auto* n = g->getComponent<Interactable>()) found.push_back(n);
  return found;
}

// Every mode other than Yangire gets the text, not Yandere alone.
std::string GameScript::GetNeverHaveSenpaiStringIfYandere() {
  if (gameMode == GameMode::Yangire) return {};
  return LocString("NeverHaveSenpai");
}

// NPCs cleared here no longer count in SummaryWitnesses, but the records of students already gone
// are untouched and still do. Sight is given back as well, which also undoes a disableVision set
// for another reason.
void GameScript::MakeNPCSForgetPlayer() {
  for (const auto& r : listofnpcs) {
    Interactable* n = r.live();
    if (!n) continue;
    n->isRunningToTeacherToReportCrime = false;
    n->hasSeenPlayerCommittingAMurder = false;
    n->isSuspiciousOfPlayer = false;
    n->isFollowingPlayer = false;
    n->disableVision = false;
  }
}

hv::GameObject* GameScript::AddQuestionMarkToNPCAboveHead(Interactable* npc) {
  if (!npc) return nullptr;
  hv::Transform* head = HeadBone(npc->animatedModel.live());
  if (!head || !engine().resources().hasTemplate(questionMarkEffect)) return nullptr;
  hv::GameObject* mark = engine().resources().instantiate(questionMarkEffect, &npc->gameObject().transform());
  if (!mark) return nullptr;
  // The mark hangs from the NPC's root and not from the head bone, so its height is taken once,
  // here, and does not follow the head's later animation.
  mark->transform().setPositionAndRotation(head->position() + hv::Vec3{0, kQuestionMarkRaise, 0}, hv::Quat::identity());
  return mark;
}

// Unlike the question mark, this effect is parented to the head itself and moves with it. A model
// without that bone path gets none.
void GameScript::TryToAddSleepingEffect(hv::GameObject& targetInteractable) {
  if (hv::Transform* head = targetInteractable.transform().find(hv::humanoid::kHeadPath)) AddSleepingEffect(*head);
}

void GameScript::AddSleepingEffect(hv::Transform& target) {
  if (engine().resources().hasTemplate(sleepEffect)) engine().resources().instantiate(sleepEffect, &target);
}

void GameScript::SetRelationshipUISpecificNPC(Interactable& npc, int stateToSet) {
  hv::GameObject* list = contactsContentList.live();
  if (!list || !npc.npc) return;
  if (hv::Transform* row = list->transform().find(npc.npc->npcName))
    GameServices::of(engine()).phone->setContactRelationship(row->gameObject(), stateToSet);
}

void GameScript::ToggleStructureBlocker(bool state) {
  if (hv::GameObject* blocker = crouchStructureTrigger.live()) blocker->setActive(state);
}

void GameScript::RemoveAllTools() {
  InteractionScript* hands = interactionScript.live() ? interactionScript.live() : InteractionScript::Singleton(engine());
  if (hands) hands->RemoveAllTools();
}

// Collects NPC colliders around the player and drops those that cannot notice, face away or have a
// structure in between. Each one left is reported, so a single theft can have several witnesses.
void GameScript::OnStealingItemCheck() {
  hv::GameObject* p = player.live();
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!p || !world) return;
  InteractionScript* hands = interactionScript.live() ? interactionScript.live() : InteractionScript::Singleton(engine());
  const hv::Vec3 playerPos = p->transform().position();
  const hv::Vec3 handsPos = hands ? hands->gameObject().transform().position() : playerPos;
  Witnesses& witnesses = *GameServices::of(engine()).witnesses;
  for (hv::Collider* c : world->overlapSphere(playerPos, kStealingWitnessRadius, hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                              hv::QueryTriggerInteraction::Collide)) {
    if (!c) continue;
    Interactable* npc = c->gameObject().getComponent<Interactable>();
    if (!npc) continue;
    hv::GameObject* model = npc->animatedModel.live();
    // Height is taken from the animated model where there is one, and otherwise from the NPC's
    // object.
    const float npcY = (model ? model : &npc->gameObject())->transform().position().y;
    // A gap of more than 2 units counts as another floor: heights of 3.5 and 1 are apart, 3 and 1
    // are not.
    const bool otherFloor = std::abs(npcY - playerPos.y) > 2.0f;
    const bool watchful = npc->npc && npc->npc->npcID == kWatchfulStaffID;
    // The watchful one sees from anywhere in the sphere, distracted, spooked or blind, but an
    // NPC being killed sees nothing.
    if (npc->isBeingKilled) continue;
    if (!watchful && (npc->isDistracted || npc->isSpooked || npc->disableVision || otherFloor)) continue;
    const hv::Transform& from = c->gameObject().transform();
    hv::Vec3 toPlayer = playerPos - from.position();
    // Only the half-space in front counts, so a player exactly to the side, where the product is
    // 0, goes unnoticed. The length test comes first because a zero vector has no direction. The
    // watchful one has to pass this and the wall test too.
    if (toPlayer.length() < 0.00001f || hv::Vec3::dot(toPlayer.normalized(), from.forward()) <= 0) continue;
    hv::Transform* eyesT = npc->gameObject().transform().findDeep(npc->eyesPositionTransformName);
    const hv::Vec3 eyes = eyesT ? eyesT->position() : npc->gameObject().transform().position();
    const hv::Vec3 origin = eyes + hv::Vec3{0, 1, 0};
    const hv::Vec3 dir = (handsPos - eyes).normalized();
    const float length = (handsPos - origin).length();
    // Only the structure layer can block the view, triggers included; other NPCs standing in the
    // way do not.
    if (world->raycast(origin, dir, nullptr, length, hv::LayerMask::ofLayer(hv::Layers::kStructure),
                       hv::QueryTriggerInteraction::Collide))
      continue;
    witnesses.onStealingWitness(*npc);
  }
}
