// Attending class at the player's own desk: the search for evidence, the class screen and the
// jump of the clock to the next period, or the road that lets the police in.
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/SceneDayEvents.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NavMeshAgentNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "ui/ConclusionPanel.h"
#include "ui/ReputationBarScript.h"

// The attendance event is passed on to the scene's hub; without a hub it is dropped and nobody is
// frozen.
void SceneDayEvents::onAttendingToClass() {
  if (GameScript* hub = GameScript::Singleton(engine_)) hub->OnAttendingToClass();
}

// Reaches the hub's end-of-day path, which commits the day to the information handler and then
// loads the evening.
void SceneDayEvents::afterPoliceInvestigationNotExposed() {
  if (GameScript* hub = GameScript::Singleton(engine_)) hub->AfterPoliceInvestigationNotExposed();
}

namespace {

// The hub's own reference is preferred and the singleton is the fallback. Either may be absent, so
// callers test the result before use.
InteractionScript* handsOf(GameScript& hub) {
  return hub.interactionScript.live() ? hub.interactionScript.live() : InteractionScript::Singleton(hub.engine());
}

ThirdPersonCam* controllerOf(GameScript& hub) {
  return hub.playerscript.live() ? hub.playerscript.live() : ThirdPersonCam::Singleton(hub.engine());
}

// A found panel is kept in the hub for later calls. A failed search stores nothing, so the next
// call searches again.
ConclusionPanel* panelOf(GameScript& hub) {
  if (ConclusionPanel* p = hub.conclusion.live()) return p;
  ConclusionPanel* p = hub.engine().findObjectOfType<ConclusionPanel>(true);
  if (p) hub.conclusion = hv::refOf(p);
  return p;
}

}  // namespace

// The comparisons are strict, so a time exactly at a period's end moves on to the following
// period. From the last end onward the given time comes back unchanged and still counts as the
// last of the day.
GameScript::ClassPeriod GameScript::NextClassPeriod(int worldTime) {
  if (worldTime < kFirstPeriodEnd) return {kFirstPeriodEnd, false};
  if (worldTime < kSecondPeriodEnd) return {kSecondPeriodEnd, false};
  if (worldTime < kLastPeriodEnd) return {kLastPeriodEnd, true};
  return {worldTime, true};
}

// The player is frozen first, then the scene is searched and the result picks one of two roads.
// UsualClassAttendance lifts the freeze at its end, while the police road leaves it in place here.
// Each NPC's pending reputation loss is zeroed only after the bar has updated its constant
// reputation.
void GameScript::OnAttendingToClass() {
  FreezePlayerOnClassAttended();
  const SchoolSurroundingInfo info = SearchForSuspiciousActions();
  if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) bar->UpdateConstantReputation();
  OnDynamicReputationSynced();
  GameServices& s = GameServices::of(engine());
  if (!info.callPolice) {
    startRoutine(UsualClassAttendance());
    return;
  }
  // WritePrisonerToInfo reads this flag at the commit: once the police have been in, no prisoner
  // is carried over to the next day.
  policeInvestigating = true;
  FreezeAllNPCS();
  s.ads->playAnAd();
  // A corpse outranks a bloody tool, and the blood text serves every remaining case. With both a
  // corpse and a tool found, the corpse text is shown.
  const char* first = info.corpseFound       ? "DangerFoundOnClassAttendedCorpse"
                      : info.bloodyToolFound ? "DangerFoundOnClassAttendedBloodyWeapon"
                                             : "DangerFoundOnClassAttendedBlood";
  s.afterClasses->show({LocString(first), LocString("DangerFoundOnClassAttended2"), LocString("DangerFoundOnClassAttended3"),
                        LocString("DangerFoundOnClassAttended4")});
  // The investigation starts from the screen now, not when the countdown runs out.
  if (policeCalled) s.police->stopTimer();
}

// The halt, the disabled pause menu and CanInteract are each undone at the end of
// UsualClassAttendance. A new restriction added here needs its release there as well.
void GameScript::FreezePlayerOnClassAttended() {
  HideTipArrow();
  if (ThirdPersonCam* c = controllerOf(*this)) c->halted = true;
  GameServices::of(engine()).pauseMenu->setMenuEnabled(false);
  if (InteractionScript* hands = handsOf(*this)) hands->CanInteract = false;
}

SchoolSurroundingInfo GameScript::SearchForSuspiciousActions() { return PoliceInvestigationScript::SearchForDangerInScene(engine()); }

void GameScript::OnDynamicReputationSynced() {
  for (auto& npc : listofnpcs)
    if (Interactable* n = npc.live()) n->reputationToSubtract = 0;
}

// Runs the class screen in timed steps, moving students and clock between the first two waits. The
// panel is looked up again after each wait, because it may have gone in the meantime. Without a
// panel the clock still moves and the player is still released.
hv::Routine GameScript::UsualClassAttendance() {
  GameServices& s = GameServices::of(engine());
  InteractionScript* hands = handsOf(*this);
  if (hands) hands->attendingClasses = true;
  ConclusionPanel* panel = panelOf(*this);
  if (panel) {
    panel->Show();
    ConclusionPanel::Fade(*this, panel->backgroundGroup.live(), 1);
  }
  co_await hv::WaitRealSeconds(kClassIntro);

  s.ads->playAnAd();
  InGameTime* clock = gameTimeScript.live();
  // Worked out once, before SetTime. With the clock already at the period's end, the strict
  // comparison would return the period after it. A missing clock counts as time 0.
  const ClassPeriod period = NextClassPeriod(clock ? clock->worldTime : 0);
  const bool firstClass = period.time == kFirstPeriodEnd;
  // Only the first two periods lead to another class, so only they start AfterClasses. After the
  // last one canAttendClasses stays false as far as this routine goes.
  const bool cooldown = period.time == kFirstPeriodEnd || period.time == kSecondPeriodEnd;
  if (period.lastOfDay && hands) hands->canAttendClasses = false;
  TeleportAllStudents();
  // Times are packed as hours times 100 plus minutes: 1345 would give 13 and 45.
  if (clock) clock->SetTime(period.time / 100, period.time % 100);
  panel = panelOf(*this);
  if (panel) {
    if (hv::Text* t = panel->resultsText.live()) t->setText(GetInfoBeforeClassTime());
    if (hv::Text* t = panel->finalText.live()) t->setText(CurseQuote());
    ConclusionPanel::Fade(*this, panel->resultsGroup.live(), 1);
  }
  co_await hv::WaitRealSeconds(kClassResults);

  if ((panel = panelOf(*this))) {
    ConclusionPanel::Fade(*this, panel->backgroundGroup.live(), 0);
    ConclusionPanel::Fade(*this, panel->resultsGroup.live(), 0);
    ConclusionPanel::Fade(*this, panel->finalGroup.live(), 1);
  }
  // The first class waits the short time and then fades its quote out in a step of its own. Later
  // classes hold the quote for the long time and go straight to Hide.
  co_await hv::WaitRealSeconds(firstClass ? kClassFinalShort : kClassFinalLong);

  if (firstClass) {
    if ((panel = panelOf(*this))) ConclusionPanel::Fade(*this, panel->finalGroup.live(), 0);
    co_await hv::WaitRealSeconds(kClassFinalFadeOut);
  }
  // Started as a routine of its own, so the cooldown runs beside the steps below and doesn't hold
  // up the player's release.
  if (cooldown) startRoutine(AfterClasses());

  if ((panel = panelOf(*this))) {
    if (hv::Text* t = panel->resultsText.live()) t->setText("");
    if (hv::Text* t = panel->finalText.live()) t->setText("");
    panel->Hide();
  }
  if (ThirdPersonCam* c = controllerOf(*this)) {
    c->halted = false;
    // Moves the player sideways along their own right axis, so where they end up depends on the
    // way they face at the desk.
    c->transform().setPosition(c->transform().position() + c->transform().right() * kLeaveSeatDistance);
  }
  s.pauseMenu->setMenuEnabled(true);
  if ((hands = handsOf(*this))) {
    hands->CanInteract = true;
    // attendingClasses is still true while the sit state is cancelled and is cleared last.
    hands->CancelSitState();
    hands->attendingClasses = false;
  }
}

// A single death is reported by name; two or more share one general text.
std::string GameScript::GetInfoBeforeClassTime() {
  if (listOfStudentsWhoDiedThisDay.empty()) return LocString("Everyone studied");
  if (listOfStudentsWhoDiedThisDay.size() == 1) return LocString("LessonsStarted1Kill", {listOfStudentsWhoDiedThisDay.front()});
  return LocString("Did not attend");
}

// The hands are looked up again after the wait, since the object found before it may no longer
// exist.
hv::Routine GameScript::AfterClasses() {
  if (InteractionScript* hands = handsOf(*this)) hands->canAttendClasses = false;
  co_await hv::WaitSeconds(kClassCooldown);
  if (InteractionScript* hands = handsOf(*this)) hands->canAttendClasses = true;
}

void GameScript::TeleportAllStudents() {
  for (auto& ref : listofnpcs) {
    Interactable* npc = ref.live();
    if (!npc || npc->gameObject().destroyPending() || npc->isGoingHome) continue;
    hv::GameObject* desk = npc->schoolDesk.live();
    if (!desk) continue;
    const hv::Vec3 at = desk->transform().position();
    auto* nav = npc->gameObject().getComponent<NavMeshAgentNavigation>();
    hv::NavMeshAgent* agent = nav ? nav->agent.live() : nullptr;
    // An agent is moved by warp, which keeps its navigation position in step with the object. The
    // transform is set directly only when there is no agent or the warp is refused.
    if (!agent || !agent->warp(at)) npc->transform().setPosition(at);
  }
}
