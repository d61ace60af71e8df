// What an NPC does when it notices something: a crime, the player armed, bloody or strange, a
// theft, a body or blood. Each reaction shocks the NPC for a moment, costs the player reputation
// and then hands over to the NPC's personality.
#include <cmath>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "ui/AlertWindowManager.h"
#include "ui/TipScript.h"

using Personality = NPCScript::Personality;

namespace {
// An NPC without an NPCScript counts as not Responsible, in line with React, which treats it as
// Brave.
bool isResponsible(const Interactable& n) { return n.npc && n.npc->personality == Personality::Responsible; }
}  // namespace

// ---- small shared pieces ------------------------------------------------------------------

std::string Interactable::ReturnLocalizedString(const std::string& key) { return engine().localization().get(stringTable, key); }

// Returns the text it put on the label, so the caller can keep it across its wait and hand it to
// ClearSpeech. With no label or no key to pick, the result is empty and the label is left as it
// was.
std::string Interactable::ShowSpeech(const std::vector<std::string>& keys) {
  hv::Text* label = passiveText.live();
  auto key = GetRandomString(keys);
  if (!label || !key) return {};
  std::string line = ReturnLocalizedString(*key);
  label->setText(line);
  return line;
}

// An empty string matches only a label that is already blank, so a reaction that showed nothing
// wipes nothing.
void Interactable::ClearSpeech(const std::string& shown) {
  // The label is shared by every NPC: another NPC's later line stays.
  if (hv::Text* label = passiveText.live(); label && label->text() == shown) label->setText("");
}

// Standing up comes first: SitState(false) switches the navigation agent back on, which NPCSit had
// switched off.
void Interactable::StandUpAndResume() {
  if (isSitting) SitState(false);
  AIStop(false);
}

// Null when neither the player reference nor the hands can be found; callers then leave
// turnToTarget alone.
hv::GameObject* Interactable::PlayerObject() const {
  if (hv::GameObject* p = player.live()) return p;
  if (InteractionScript* hands = PlayerHands()) return &hands->gameObject();
  return nullptr;
}

InteractionScript* Interactable::PlayerHands() const {
  if (InteractionScript* h = interactionScript.live()) return h;
  if (GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(const_cast<Interactable*>(this)->engine()))
    return hub->interactionScript.live();
  return nullptr;
}

// The NPC's own TipScript decides if it is there, and the hub's is asked only in its place. With
// neither, the game counts as still running.
bool Interactable::GameIsOver() const {
  if (TipScript* tip = tipScript.live()) return tip->isGameOver;
  if (GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(const_cast<Interactable*>(this)->engine()))
    if (TipScript* tip = hub->tipScript.live()) return tip->isGameOver;
  return false;
}

hv::Transform* Interactable::Eyes() { return transform().findDeep(eyesPositionTransformName); }

void Interactable::IfIsStalkerThenGiveAchievement() {
  if (isStalking) GameServices::of(engine()).achievements->addAchievement(kStalkerAchievement);
}

// The Responsible turn on the player: blind from the start of the chase, which ends in an
// arrest.
void Interactable::StartArrestChase(int reputation, const std::vector<std::string>& speech) {
  // The chase is started but not awaited, so the reaction that called this ends at once while the
  // chase runs on. Unlike the shocks, nothing here takes isDistracted or disableVision back.
  LowerPlayerReputation(reputation);
  isDistracted = true;
  disableVision = true;
  isSuspiciousOfPlayer = true;
  GameServices::of(engine()).hud->speedLines(true);
  SetSecondaryText(speech, kResponsibleSpeechSeconds);
  isFollowingPlayer = true;
  startRoutine(FollowPlayerToKnockOut(KnockOutMotive::Arrest));
}

// ---- the crime family ------------------------------------------------------------------------

hv::Routine Interactable::CrimeShock(int reputation, std::vector<std::string> speech) {
  // The speech list is taken by value because this routine suspends: OnStealingWitness, for one,
  // hands MildShock a local list in the same way.
  LowerPlayerReputation(reputation);
  isDistracted = true;
  isShocked = true;
  // This flag outlasts the shock and steers React below: it sends a Snitch to the teacher with the
  // crime report instead of home.
  hasSeenPlayerCommittingAMurder = true;
  GameServices::of(engine()).hud->speedLines(true);
  const std::string line = ShowSpeech(speech);
  AIStop(true);
  if (anim) anim->crossFade(kShockState, kCrossFadeTime);
  if (hv::GameObject* p = PlayerObject()) turnToTarget = p->ref();
  co_await hv::WaitSeconds(kShockSeconds);
  AIStop(false);
  isDistracted = false;
  isShocked = false;
  ClearSpeech(line);
  turnToTarget.reset();
  isSpooked = true;
  // There is no place to report, so React gets no finding. isSpooked is set just before because
  // React may take it back, as it does for the Soulless.
  React(std::nullopt);
}

// Seeing the crime itself and seeing the armed player by a body are one reaction; only the words
// differ.
hv::Routine Interactable::WitnessedACrime(const std::vector<std::string>& speech) {
  // The check comes before anything with a cost, so a refused reaction changes neither
  // relationship nor reputation. The speech is held by reference across the wait, so callers must
  // pass a list that outlives this routine, not a temporary.
  if (!CanStartReaction()) co_return;
  SetRelationship(static_cast<int>(Relationship::Negative));
  IfIsSenpaiThenReact();
  IfIsStalkerThenGiveAchievement();
  Gasp();
  StandUpAndResume();
  if (isResponsible(*this)) {
    ResetNPCAnimations();
    turnToTarget.reset();
    hasSeenPlayerCommittingAMurder = true;
    StartArrestChase(kCrimeReputation, responsibleSeeingPlayerNearCorpse);
    co_return;
  }
  co_await startRoutine(CrimeShock(kCrimeReputation, speech));
}

hv::Routine Interactable::OnCrimeWitness() { return WitnessedACrime(witnessingAMurderReactions); }

hv::Routine Interactable::OnPlayerArmedNearACorpse() { return WitnessedACrime(seeingArmedBloodyPlayerNearACorpse); }

// Costs only the mild reputation, yet for all but the Responsible it runs the same CrimeShock as a
// witnessed murder. A Snitch therefore reports a crime here too.
hv::Routine Interactable::OnPlayerSeenBloodyAndArmed() {
  if (!CanStartReaction()) co_return;
  SetRelationship(static_cast<int>(Relationship::Negative));
  IfIsSenpaiThenReact();
  IfIsStalkerThenGiveAchievement();
  if (isResponsible(*this)) {
    StandUpAndResume();
    StartArrestChase(kMildReputation, responsibleSeeingAKnifeReactions);
    co_return;
  }
  Gasp();
  StandUpAndResume();
  co_await startRoutine(CrimeShock(kMildReputation, seeingArmedBloodyPlayer));
}

// ---- the milder family: armed, bloody, strange, stealing --------------------------------------

hv::Routine Interactable::MildShock(int reputation, std::vector<std::string> speech, bool stealing) {
  // Leaves suspicion behind, not the murder flag or isSpooked, and finishes through ReactionEnd
  // where CrimeShock calls React.
  LowerPlayerReputation(reputation);
  PlayConfusedAnimation();
  isDistracted = true;
  isShocked = true;
  isSuspiciousOfPlayer = true;
  GameServices::of(engine()).hud->speedLines(isSenpai);
  std::string line;
  // The stealing line goes to the secondary text with its own duration, so line stays empty and
  // there is nothing to clear after the wait.
  if (stealing)
    SetSecondaryText(speech, kStealingSpeechSeconds);
  else
    line = ShowSpeech(speech);
  AIStop(true);
  if (hv::GameObject* p = PlayerObject()) turnToTarget = p->ref();
  co_await hv::WaitSeconds(kShockSeconds);
  ResetNPCAnimations();
  AIStop(false);
  isDistracted = false;
  isShocked = false;
  if (!stealing) ClearSpeech(line);
  turnToTarget.reset();
  ReactionEnd();
}

hv::Routine Interactable::OnPlayerArmed() {
  if (!CanStartReaction()) co_return;
  IfIsSenpaiThenReact();
  StandUpAndResume();
  if (isResponsible(*this)) {
    StartArrestChase(kMildReputation, responsibleSeeingAKnifeReactions);
    co_return;
  }
  co_await startRoutine(MildShock(kMildReputation, seeingAKnifeReactions, false));
}

hv::Routine Interactable::OnPlayerSeenBloody() {
  if (!CanStartReaction()) co_return;
  IfIsSenpaiThenReact();
  StandUpAndResume();
  if (isResponsible(*this)) {
    StartArrestChase(kMildReputation, responsibleSeeingPlayerBloody);
    co_return;
  }
  co_await startRoutine(MildShock(kMildReputation, seeingBloodyPlayer, false));
}

hv::Routine Interactable::OnPlayerBehavingStrange() {
  if (!CanStartReaction()) co_return;
  IfIsSenpaiThenReact();
  StandUpAndResume();
  // Laughing in the corridor is not worth a chase, even for the Responsible.
  co_await startRoutine(MildShock(kMildReputation, seeingPlayerLaugh, false));
}

hv::Routine Interactable::OnStealingWitness() {
  if (!CanStartReaction()) co_return;
  IfIsSenpaiThenReact();
  StandUpAndResume();
  if (isResponsible(*this)) {
    StartArrestChase(kMildReputation, responsibleSeeingPlayerSteal);
    co_return;
  }
  // Ordinary witnesses charge the stealing reputation, while the Responsible branch above charges
  // the mild one.
  const std::vector<std::string> speech{kStealingSpeechKey};
  co_await startRoutine(MildShock(kStealingReputation, speech, true));
}

// ---- findings: a body, blood ---------------------------------------------------------------

hv::Routine Interactable::OnCorpseNotice(hv::Transform& hit) {
  // The position is copied now, next to a reference that can go dead, so the reaction still has a
  // place to act on if the body disappears.
  return FindingShock(hit.gameObject().ref(), hit.position(), false);
}

hv::Routine Interactable::OnBloodSeen(hv::Transform& hit) { return FindingShock(hit.gameObject().ref(), hit.position(), true); }

// Shared by bodies and blood; blood only changes the words, the alert, isShocked and the
// inspection. Unlike the shocks above, it calls neither LowerPlayerReputation nor SetRelationship.
hv::Routine Interactable::FindingShock(hv::Ref<hv::GameObject> hit, hv::Vec3 where, bool blood) {
  if (!CanStartReaction()) co_return;
  const bool responsible = isResponsible(*this);
  isAlarmed = true;
  StandUpAndResume();
  if (hv::Transform* eyes = Eyes()) {
    const hv::Vec3 look = where - eyes->position();
    // A direction of almost no length cannot be normalized. The limit is on the squared length, so
    // 1e-8 means a distance of 0.0001.
    if (look.sqrLength() > 1e-8f) eyes->setRotation(hv::Quat::lookRotation(look.normalized()));
  }
  Gasp();
  isDistracted = true;
  hasSeenACorpse = true;
  if (blood) isShocked = true;
  const std::string line = ShowSpeech(blood ? seeingBlood : findingACorpseReactions);
  if (AlertWindowManager* alerts = AlertWindowManager::Singleton(engine())) alerts->ShowWindow(*this, !blood);
  AIStop(true);
  if (anim) anim->crossFade(kShockState, kCrossFadeTime);
  if (hv::GameObject* h = hit.live()) turnToTarget = h->ref();

  co_await hv::WaitSeconds(responsible ? kResponsibleFindingShockSeconds : kFindingShockSeconds);

  // Whatever was found may have been carried off or mopped up meanwhile: the NPC acts on where
  // it saw it.
  if (hv::GameObject* h = hit.live()) where = h->transform().position();
  if (hv::Transform* eyes = Eyes()) eyes->setLocalRotation(hv::Quat::identity());
  turnToTarget.reset();
  // The Responsible stay distracted and do not become spooked, because they go on to inspect the
  // find.
  if (!responsible) {
    isDistracted = false;
    isSpooked = true;
  }
  if (blood) isShocked = false;
  ClearSpeech(line);
  AIStop(false);
  // React starts its runs without waiting for them, so the closing words below are spoken while a
  // Coward or Snitch is already on the way.
  React(where);

  if (responsible) {
    co_await startRoutine(InspectSuspiciousObject(hit, where, !blood));
  }
  const std::vector<std::string>* after = nullptr;
  switch (npc ? npc->personality : Personality::Brave) {
    case Personality::Responsible: after = &responsibleAfterFindingACorpseReactions; break;
    case Personality::Snitch: after = &snitchAfterFindingACorpseReactions; break;
    case Personality::Coward: after = &cowardAfterFindingACorpseReactions; break;
    default: break;
  }
  // Brave, Soulless and NPCs without an NPCScript have no closing words and drop the alarm at
  // once; the others keep it until their line has been shown.
  if (!after) {
    isAlarmed = false;
    co_return;
  }
  const std::string afterLine = ShowSpeech(*after);
  co_await hv::WaitSeconds(kAfterFindingSpeechSeconds);
  ClearSpeech(afterLine);
  isAlarmed = false;
}

// ---- the personality step -------------------------------------------------------------------

void Interactable::React(std::optional<hv::Vec3> finding) {
  ResetNPC();
  switch (npc ? npc->personality : Personality::Brave) {
    case Personality::Coward:
      Scream();
      RunHome();
      break;
    case Personality::Snitch:
      Scream();
      // A witnessed crime outranks a finding: a Snitch whose flag is still set from earlier
      // reports the crime even when a body has just been found.
      if (hasSeenPlayerCommittingAMurder)
        startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerCommittedCrime));
      else if (finding)
        startRoutine(RunToTeacherInformTeacherOfFindings(*finding));
      else
        RunHome();
      break;
    case Personality::Soulless:
      // Undoes the isSpooked the caller set just before, and switching vision off leaves the NPC
      // indifferent to what follows.
      isSpooked = false;
      disableVision = true;
      break;
    case Personality::Brave:
    case Personality::Responsible: break;
  }
}
