// The end of a school day: leaving by the exit (or the senpai's appointment) with its summary,
// the commit of the day into the cross-scene handler, and the way home for the evening.
#include <algorithm>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "crime/Incinerator.h"
#include "crime/Sewer.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "ui/ConclusionPanel.h"
#include "ui/ReputationBarScript.h"

namespace {

// The hub's reference comes first, then the singleton. Both can be missing, and the callers then
// leave their work undone.
InfoHandlerScript* handlerOf(GameScript& hub) {
  if (InfoHandlerScript* h = hub.infoHandler.live()) return h;
  return InfoHandlerScript::Singleton(hub.engine());
}

// This helper and panelOf repeat those in core/GameScriptClass.cpp, because names in an unnamed
// namespace are private to their file. A change to the look-up has to be made in both places.
InteractionScript* handsOf(GameScript& hub) {
  return hub.interactionScript.live() ? hub.interactionScript.live() : InteractionScript::Singleton(hub.engine());
}

ConclusionPanel* panelOf(GameScript& hub) {
  if (ConclusionPanel* p = hub.conclusion.live()) return p;
  ConclusionPanel* p = hub.engine().findObjectOfType<ConclusionPanel>(true);
  if (p) hub.conclusion = hv::refOf(p);
  return p;
}

bool listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Decides which corpses on the grounds count as victims in the summary. A body in any other state
// is left out, so a new fatal state has to be added here.
bool isDeath(CorpsePropertiesScript::BodyState s) {
  using B = CorpsePropertiesScript::BodyState;
  return s == B::Dead || s == B::PushedFromWindow || s == B::Burned || s == B::Poisoned;
}

}  // namespace

void GameScript::OnPlayerLeftSchool() {
  // The first contact ends the day; a caught player has no day left to leave.
  if (summaryStarted || DayHasEnded()) return;
  m_leftSchool = true;
  // Set before the routine starts, so another touch of the exit returns at the guard. OnSenpaiMet
  // shares the flag, and whichever of the two comes first decides the summary.
  summaryStarted = true;
  GameServices::of(engine()).police->stopTimer();
  startRoutine(SummarizeGameResults(SecondaryEventOnLeaving::None));
}

// Goes through the same guards as leaving by the exit, so it does nothing once a summary has
// started or the day has ended.
void GameScript::SkipDay() { OnPlayerLeftSchool(); }

// Ends the day like the exit does but leaves m_leftSchool alone, puts an open phone away first and
// asks for the appointment's closing text.
void GameScript::OnSenpaiMet() {
  if (summaryStarted || DayHasEnded()) return;
  summaryStarted = true;
  GameServices& s = GameServices::of(engine());
  if (s.phone->isOut()) s.phone->putAway();
  s.police->stopTimer();
  startRoutine(SummarizeGameResults(SecondaryEventOnLeaving::SenpaiAppointment));
}

// The order matters: the registry completes the dead list, the commit copies that list into the
// handler, and only then is the evening loaded.
void GameScript::AfterPoliceInvestigationNotExposed() {
  if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine()))
    registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  StoreDataToInfoHandler();
  ContinueDayAfterSchool();
}

void GameScript::ContinueDayAfterSchool() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("the evening at home can't load: no information handler in the game");
    return;
  }
  // A request made while a scene is already loading is ignored, so the place isn't set and the
  // load isn't started twice.
  if (h->IsLoading()) return;
  h->currentPlace = CurrentPlace::HouseEvening;
  h->LoadGirlRoomScene(playerName, false);
}

void GameScript::ActivateGoHomePanel() {
  if (hv::GameObject* door = goToHomeDoor.live()) door->setActive(true);
}

// ---- the commit ---------------------------------------------------------------------------------

void GameScript::StoreDataToInfoHandler() {
  // The commit adds to streaks and to the attraction level, so a second pass would count the day
  // twice: a killing streak of 2 would end at 4 instead of 3.
  if (dayCommitted) return;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("the school day can't be kept: no information handler in the game");
    return;
  }
  // Set only once a handler has been found, so an attempt that failed for lack of one can still be
  // repeated.
  dayCommitted = true;
  // This too must precede the copy of deadStudents, since it may add the puppet's name to that
  // list.
  EliminateCursedPuppetIfExists();
  // The flag is cleared as it is counted, so one sighting raises the attraction by exactly one.
  if (h->noticedBySenpai) {
    h->noticedBySenpai = false;
    h->senpaiAttractionLevel += 1;
  }
  // Before the dead list is copied: a prisoner the police took away must not stay dead.
  WritePrisonerToInfo();
  h->deadstudentsList = deadStudents;
  // This commit only ever sets the mark and never clears it. GetEnding refuses the senpai ending
  // while it stands.
  if (!deadStudents.empty() && gameMode == GameMode::Yandere) h->senpaiEndingBroken = true;
  GameServices& s = GameServices::of(engine());
  h->completedTasks = s.tasks->completedTaskNpcNames();
  // Counts the day's own list and not deadStudents. A puppet removed above joins only
  // deadStudents, so it is missing from this number.
  h->thisDaydeadStudentsCount = static_cast<int>(listOfStudentsWhoDiedThisDay.size());
  h->relationshipDatas = s.phone->saveRelationships();
  if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) {
    // Brought up to date before the copy is taken. Without a bar the handler keeps the reputation
    // it already had.
    bar->UpdateConstantReputation();
    h->reputationData = std::make_shared<ReputationData>(bar->GetReputationData());
  }
  // IsRivalDead is true when there is no rival, which is what makes reading rivalInfo in the else
  // branch possible. With a sparing streak of 3 and a killing streak of 1, a dead rival gives 0
  // and 2. A spared rival raises only the sparing streak and leaves the killing one as it is.
  if (IsRivalDead() || IsRivalKidnapped()) {
    h->currentRival.clear();
    h->wasRivalKilled = true;
    h->notKillingRivalStreak = 0;
    h->KillingRivalStreak += 1;
  } else {
    h->wasRivalKilled = false;
    h->currentRival = rivalInfo->npcName;
    h->notKillingRivalStreak += 1;
  }
}

// The puppet's record is replaced by an empty one, so it is handled once. A puppet without a name
// is cleared too but adds nothing to the dead list.
void GameScript::EliminateCursedPuppetIfExists() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h || !h->controlledPuppetCharacterInfo.doesExist) return;
  if (!h->controlledPuppetCharacterInfo.characterName.empty()) AddNPCToDeadStudentsList(h->controlledPuppetCharacterInfo.characterName);
  h->controlledPuppetCharacterInfo = ControlledPuppetCharacterInfo(false, "", nullptr);
}

// With no prisoner on record, the victim in the kidnapping box becomes one, unless the police
// investigated. A prisoner already on record is kept on a quiet day, whatever the box holds; after
// an investigation the name leaves both the dead list and the record.
void GameScript::WritePrisonerToInfo() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) return;
  if (h->kidnappedCharacter.empty()) {
    h->kidnappedCharacter = policeInvestigating ? std::string() : GameServices::of(engine()).hidingSpots->kidnappingBoxVictim();
  } else if (policeInvestigating) {
    RemoveNPCFromDeadStudentsList(h->kidnappedCharacter);
    h->kidnappedCharacter.clear();
  }
}

// A missing rival counts as dead. This is more than a query: each call that finds the name in
// either list also asks for the achievement, and both the commit and the summary call it.
bool GameScript::IsRivalDead() {
  if (!rivalInfo) return true;
  if (listed(listOfStudentsWhoDiedThisDay, rivalInfo->npcName) || listed(deadStudents, rivalInfo->npcName)) {
    GameServices::of(engine()).achievements->addAchievement(kRivalRemovedAchievement);
    return true;
  }
  return false;
}

bool GameScript::IsRivalKidnapped() {
  if (!rivalInfo) return false;
  return GameServices::of(engine()).hidingSpots->kidnappingBoxVictim() == rivalInfo->npcName;
}

// ---- the summary --------------------------------------------------------------------------------

std::vector<std::string> GameScript::SummaryWitnesses() {
  std::vector<std::string> names;
  // Witnesses come from two places: NPCs still in the scene, and the records kept of students who
  // have gone. An NPC without character data has no name to list and is skipped.
  for (hv::GameObject* g : engine().findGameObjectsWithTag("NPC")) {
    Interactable* npc = g->getComponent<Interactable>();
    if (npc && npc->hasSeenPlayerCommittingAMurder && npc->npc) names.push_back(npc->npc->npcName);
  }
  for (const InfoFromAGoneStudent& gone : infoFromGoneStudents)
    if (gone.hasSeenPlayerKill) names.push_back(gone.npcName);
  return names;
}

// Gathers names from the grounds, the incinerator and the sewer. Only bodies on the grounds are
// filtered by state; hidden ones count whatever theirs is. Without a registry the list is empty,
// which the summary reads as no kills.
std::vector<std::string> GameScript::SummaryVictims() {
  std::vector<std::string> names;
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine());
  if (!registry) return names;
  for (auto& ref : registry->corpsesOnTerritory)
    if (CorpsePropertiesScript* body = ref.live(); body && isDeath(body->bodyState)) names.push_back(body->victimName);
  if (const Incinerator* incinerator = registry->incineratorScript.get())
    for (const HiddenCorpse& body : incinerator->GetListOfBodiesInside()) names.push_back(body.victimName);
  // Bodies in the sewer are counted only while it stands open.
  if (GameServices::of(engine()).hidingSpots->isSewerOpen())
    if (const Sewer* sewer = registry->sewerScript.get())
      for (const HiddenCorpse& body : sewer->GetListOfBodiesInside()) names.push_back(body.victimName);
  return names;
}

// Builds the text and also settles gameover, which here means the opposite of its name: true when
// the player gets away and the day is committed, false when two or more witnesses mean they are
// caught.
std::string GameScript::GetAnalyticalInformation() {
  const std::vector<std::string> witnesses = SummaryWitnesses();
  const std::vector<std::string> victims = SummaryVictims();
  // Returns before gameover, killedStudents and murderer are touched, so with no victims all three
  // keep their earlier values, whoever has witnessed what.
  if (victims.empty()) return LocString("FullConclusionText", {LocString("ZeroKills"), ""});
  if (victims.size() == 1) {
    killedStudents = LocString("Conclusion1Dead", {victims.front()});
  } else {
    listOfKilledStudents.clear();
    // Every name but the last gets a comma and the last goes through its own text. Victims A, B
    // and C give "A, B, " followed by the andName text for C.
    for (std::size_t i = 0; i + 1 < victims.size(); ++i) listOfKilledStudents += victims[i] + ", ";
    listOfKilledStudents += LocString("andName", {victims.back()});
    killedStudents = LocString("ConclusionALotDead", {listOfKilledStudents});
  }
  if (witnesses.empty()) {
    murderer = LocString("ZeroWitnesses");
    gameover = true;
  } else if (witnesses.size() == 1) {
    // A single witness is not enough to convict: the text names them, but the day still counts as
    // uncaught.
    murderer = LocString("OneWitness", {witnesses.front(), playerName});
    gameover = true;
  } else {
    murderer = LocString("MoreThanOneWitness", {std::to_string(witnesses.size()), playerName});
    gameover = false;
  }
  return LocString("FullConclusionText", {killedStudents, murderer});
}

// Settles the verdict, commits the day if the player got away, then reveals results, closing line
// and buttons one step at a time. The panel is fetched again after each wait, and without one the
// commit and the achievements still go ahead.
hv::Routine GameScript::SummarizeGameResults(SecondaryEventOnLeaving secondaryEvent) {
  GameServices& s = GameServices::of(engine());
  if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine()))
    registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  // Worked out before the commit: a caught player's restart replays the morning uncommitted.
  const std::string results = GetAnalyticalInformation();
  // Depends on GetAnalyticalInformation having run, since that call sets gameover.
  if (gameover) StoreDataToInfoHandler();
  HideTipArrow();
  ConclusionPanel* panel = panelOf(*this);
  if (panel) panel->Show();
  else hv::Log::error("the day's summary has no panel to show it on");
  if (ThirdPersonCam* c = playerscript.live() ? playerscript.live() : ThirdPersonCam::Singleton(engine())) c->halted = true;
  s.pauseMenu->setMenuEnabled(false);
  // The whole component is switched off here, not just CanInteract as in class, and nothing in
  // this routine switches it back on.
  if (InteractionScript* hands = handsOf(*this)) hands->setEnabled(false);
  if (panel) {
    if (hv::Text* t = panel->resultsText.live()) t->setText(results);
    ConclusionPanel::Fade(*this, panel->backgroundGroup.live(), 1);
  }
  co_await hv::WaitRealSeconds(kSummaryStep);

  std::string finalKey;
  // Being caught gives the apprehended text on either road. An uncaught appointment gives its own
  // text without asking about the rival. An uncaught exit gives "Completed" if the rival is dead
  // or absent, and otherwise the key stays empty.
  if (secondaryEvent == SecondaryEventOnLeaving::SenpaiAppointment) finalKey = gameover ? "MetSenpai" : apprehendedByStud;
  else if (!gameover) finalKey = apprehendedByStud;
  else if (IsRivalDead()) finalKey = "Completed";
  if ((panel = panelOf(*this))) {
    // An empty key is never looked up; the line is simply left blank.
    if (hv::Text* t = panel->finalText.live()) t->setText(finalKey.empty() ? std::string() : LocString(finalKey));
    ConclusionPanel::Fade(*this, panel->resultsGroup.live(), 1);
  }
  s.ads->playAnAd();
  co_await hv::WaitRealSeconds(kSummaryStep);

  if ((panel = panelOf(*this))) ConclusionPanel::Fade(*this, panel->finalGroup.live(), 1);
  co_await hv::WaitRealSeconds(kSummaryStep);

  s.pauseMenu->showCursor(true);
  panel = panelOf(*this);
  auto show = [](const hv::Ref<hv::GameObject>& b, bool on) {
    if (hv::GameObject* g = b.live()) g->setActive(on);
  };
  if (panel) {
    // The first two buttons belong to a caught player and the third to one who got away. The
    // captions faded in below follow the same split.
    show(panel->finalButton1, !gameover);
    show(panel->finalButton2, !gameover);
    show(panel->finalButton3, gameover);
  }
  if (gameover) {
    if (panel) ConclusionPanel::Fade(*this, panel->captionGroup3.live(), 1);
    // The day's special task: the item at index 1 carried and the sixth student's task taken on.
    const ItemRef item = gameItems.size() > 1 ? gameItems[1] : nullptr;
    // Both lists are checked for length first, so a shorter one yields null and the achievement is
    // skipped.
    const auto task = studentInformation.size() > 5 ? studentInformation[5].NPC : nullptr;
    PlayerInventory* inventory = PlayerInventory::Singleton(engine());
    if (item && task && inventory && inventory->HasItem(item->itemID) && listed(s.tasks->acceptedTaskNpcNames(), task->npcName))
      s.achievements->addAchievement(kDayCompletedAchievement);
    if (InteractionScript* hands = handsOf(*this); hands && hands->hasTriggeredATeacher) CheckIfCanGiveCatchMeIfYouCanAchievement();
  } else if (panel) {
    ConclusionPanel::Fade(*this, panel->captionGroup1.live(), 1);
    ConclusionPanel::Fade(*this, panel->captionGroup2.live(), 1);
  }
}

// One and the same teacher must meet all three conditions at the moment the summary ends. NPCDied
// takes the dead off teacherslist, and MakeNPCSForgetPlayer clears all three flags on the NPCs it
// reaches.
void GameScript::CheckIfCanGiveCatchMeIfYouCanAchievement() {
  for (auto& ref : teacherslist) {
    Interactable* t = ref.live();
    if (t && t->isFollowingPlayer && t->isSuspiciousOfPlayer && t->disableVision)
      GameServices::of(engine()).achievements->addAchievement(kCatchMeAchievement);
  }
}
