// The home and the town: their entries, the prologue of the first day, and the days at home
// (the bed, the book, the exits, the cursed prisoner).
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "core/KidnappedNPCsScript.h"
#include "core/SceneDayEvents.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "npc/NPCScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

namespace {

// TravelIE takes one of these as a plain int and picks the handler call from it. Its switch names
// the school and the house; any other value leads to the town.
enum Travel { kToSchool = 0, kToHouse = 1, kToTown = 2 };

// The sun and the ambient of the two halves of the day at home and in town.
constexpr hv::Color kDayLight{1.0f, 0.96f, 0.88f, 1.0f};
constexpr hv::Color kNightLight{0.45f, 0.5f, 0.8f, 1.0f};
constexpr hv::Color kDayAmbient{0.45f, 0.47f, 0.55f, 1.0f};
constexpr hv::Color kNightAmbient{0.14f, 0.16f, 0.26f, 1.0f};
// Night dims the sun to about a third, 0.35 against 1.1, and doesn't switch it off.
constexpr float kDayLightIntensity = 1.1f, kNightLightIntensity = 0.35f;

// The hub's own reference wins while it is live, else the engine's singleton is asked. Both can
// come up empty, so callers test the result. Routines look the handler up again after their waits
// and don't carry a pointer across them.
InfoHandlerScript* handlerOf(GameScript& hub) {
  return hub.infoHandler.live() ? hub.infoHandler.live() : InfoHandlerScript::Singleton(hub.engine());
}

InteractionScript* handsOf(GameScript& hub) {
  return hub.interactionScript.live() ? hub.interactionScript.live() : InteractionScript::Singleton(hub.engine());
}

// OnSleepTrigger and OnBookUsed switch this off, and the routine each of them starts switches it
// on again at its end. The two halves must stay paired, or the player is left unable to interact.
void setCanInteract(GameScript& hub, bool on) {
  if (InteractionScript* hands = handsOf(hub)) hands->CanInteract = on;
}

// The banner is switched on before its clip is asked for. If the state has no length, the clip is
// skipped and the banner just stays on.
void showDayChange(GameScript& hub) {
  hv::GameObject* banner = hub.startScreenAnimator.live();
  if (!banner) return;
  banner->setActive(true);
  if (auto* clips = banner->getComponent<hv::ClipPlayer>(); clips && clips->clipLength(GameScript::kDayChangeState) > 0)
    clips->play(GameScript::kDayChangeState);
}

void showDayBanner(GameScript& hub, int day) {
  hub.ShowStartBackground(GameScript::GetCurrentDayName(day), std::to_string(GameScript::GetCurrentDayNumber(day)));
}

}  // namespace

// ---- entries --------------------------------------------------------------------------------

void GameScript::LoadGirlRoomScene(std::string characterName, bool isFirstDay, int day, std::optional<std::string> curseQuoteKey) {
  enteredBy = "LoadGirlRoomScene";
  sceneEntries++;
  // Kept as the day to show when no handler is live; DayChangeAnimation and FastForwardDay fall
  // back on it.
  rampageDay = day;
  // The scale may still be 0 on arrival, as ScreenshotProcess leaves it after a school save.
  engine().setTimeScale(1);
  ApplyGamePlayChangesToGame(false);
  AddOutlinesToTools(0);
  // Without a player the entry ends here: no guest, banner, objective or lighting is set up.
  if (!PreparePlayer(characterName, false, true)) return;
  if (auto* controller = playerscript.live()) controller->SetSanity(ThirdPersonCam::kMaxSanity);
  CleanBloodFromMaterials();
  CleanBloodFromTools();
  // The guest is spawned before FirstDayEventCallback is started below, because that routine
  // copies trackedNPC as its guest right at its start.
  if (isFirstDay) SpawnASpecificCharacter(0, kGuestSpawn, true, true);

  GameServices& hs = GameServices::of(engine());
  InfoHandlerScript* h = handlerOf(*this);
  if (h) currentGamePlace = h->currentPlace;
  hs.hud->applySceneSettings();
  CheckDevice();

  // The first day is a branch of its own. It returns before the victim, the curse quote, the
  // ending check and the day or night lighting, and it hides the school door, so the prologue
  // routine decides when the day is over.
  if (isFirstDay) {
    startRoutine(FirstDayEventCallback());
    ShowStartBackground("Sunday", "11");
    if (auto* cups = firstDayCups.live()) cups->setActive(true);
    LoadResourceIfItNotNull(firstDayTrigger, true);
    if (auto* door = goToSchoolDoor.live()) door->setActive(false);
    SetHomeObjective("GoToKitchen");
    return;
  }

  LoadVictimInBasementIfExists();
  if (curseQuoteKey) startRoutine(TipTextVoid(LocString(*curseQuoteKey), kCurseQuoteSeconds));
  // An ending takes the place of the day banner, but the rest of the home is still set up behind
  // it.
  homeEnding = GetEnding();
  if (!homeEnding) showDayBanner(*this, day);
  // HouseMorning gives a usable school button, daylight and the "GoToSchool" objective. Any other
  // place gives a locked button, night and "GoSleep".
  const bool morning = currentGamePlace == CurrentPlace::HouseMorning;
  if (auto* button = goToSchoolButton.live()) button->setInteractable(morning);
  SetDayTimeVisuals(morning);
  SetHomeObjective(morning ? "GoToSchool" : "GoSleep");
  RememberOutlineSetting(1);
}

void GameScript::LoadTownScene(std::string characterName, int day) {
  enteredBy = "LoadTownScene";
  sceneEntries++;
  rampageDay = day;
  ApplyGamePlayChangesToGame(false);
  if (!PreparePlayer(characterName, false, true)) return;
  InfoHandlerScript* h = handlerOf(*this);
  if (h) currentGamePlace = h->currentPlace;
  GameServices::of(engine()).hud->applySceneSettings();
  showDayBanner(*this, day);
  // The town follows the same half of the day as the home, read from the handler just above.
  SetDayTimeVisuals(currentGamePlace == CurrentPlace::HouseMorning);
  CheckDevice();
  RememberOutlineSetting(1);
  // A cursed prisoner's face is known at the café: it cannot be entered.
  if (h && h->mindControlledCharacterInfo.doesExist)
    if (auto* cafe = cafeEntranceTrigger.live()) cafe->setActive(false);
  UpdateBalanceText(h ? h->ingameMoney : 0);
}

// Both labels get the same string, so the phone and the store can't show different sums: 250 reads
// "250 $" on either. A label that is gone is skipped.
void GameScript::UpdateBalanceText(int balance) {
  const std::string text = fmt::format("{} $", balance);
  if (auto* t = currentBalanceInPhone.live()) t->setText(text);
  if (auto* t = currentBalanceInStore.live()) t->setText(text);
}

void GameScript::SetHomeObjective(const std::string& key) {
  mainObjectiveKey = key;
  GameServices::of(engine()).hud->setMainObjective(engine().localization().get(locObjectivesTable, key));
}

// Changes the look and its flag, not currentGamePlace, which callers set themselves. Sky and
// ambient belong to the engine's render settings, so they change even when the scene has no live
// sun.
void GameScript::SetDayTimeVisuals(bool isDay) {
  isDayTimeVisuals = isDay;
  hv::RenderSettings& rs = hv::RenderSettings::of(engine());
  rs.skybox = isDay ? hv::RenderSettings::daySkybox() : hv::RenderSettings::nightSkybox();
  rs.ambientLight = isDay ? kDayAmbient : kNightAmbient;
  if (hv::Light* sun = sceneLight.live()) {
    sun->color = isDay ? kDayLight : kNightLight;
    sun->intensity = isDay ? kDayLightIntensity : kNightLightIntensity;
  }
}

// ---- the prologue ---------------------------------------------------------------------------

hv::Routine GameScript::FirstDayEventCallback() {
  if (auto* collider = homeMaindokontororu.live()) collider->setEnabled(false);
  // A copy of the reference, so the routine goes on watching this guest even if trackedNPC is
  // later pointed at someone else.
  hv::Ref<Interactable> guest = trackedNPC;
  if (Interactable* g = guest.live()) g->startRoutine(g->StandStillUsePhoneIE());
  co_await hv::WaitSeconds(kGuestTipDelay);
  startRoutine(TipTextVoid(LocString("GuestStart"), kGuestTipSeconds));
  // A weapon in hand first, then the guest's death: a guest who died meanwhile is noticed once
  // the player next holds one.
  auto armed = [this] {
    InteractionScript* hands = handsOf(*this);
    return hands && hands->isHoldingAWeapon;
  };
  co_await hv::WaitUntil(armed);
  // A guest whose object is gone counts as dead too. The alive() test comes first so that get() is
  // reached just for a guest that still exists.
  auto guestDead = [guest] { return !guest.alive() || guest.get()->isDead; };
  co_await hv::WaitUntil(guestDead);
  co_await hv::WaitSeconds(kGuestDeadDelay);
  // The cutscene's ending may have taken the first day already.
  if (!AskSceneChange()) co_return;
  hv::RoutineHandle fade = startRoutine(FadeScreen());
  co_await fade;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) co_return;
  // The dead, the mode and the raised day must all be in the handler before StartNewGame, which
  // begins the next day.
  h->deadstudentsList.insert(h->deadstudentsList.end(), deadStudents.begin(), deadStudents.end());
  h->gameMode = GameMode::Yangire;
  h->dayCount += 1;
  h->StartNewGame(playerName);
}

// Each wait outlasts its tip by a second (a 5 s tip in a 6 s wait, 4 s in 5 s), so the lines don't
// overlap. The change is asked for after 3.5 + 6 + 5 = 14.5 seconds, and if FirstDayEventCallback
// asked first, this routine ends with no effect. Its ending starts the next day in Yandere mode,
// the guest's death in Yangire.
hv::Routine GameScript::SabethLunwickFirstDayCutscene() {
  if (auto* t = tipText.live()) t->setText("");
  co_await hv::WaitSeconds(3.5);
  startRoutine(TipTextVoid(LocString("Cutscene1-1"), 5.0f));
  co_await hv::WaitSeconds(6.0);
  startRoutine(TipTextVoid(LocString("Cutscene1-2"), 4.0f));
  co_await hv::WaitSeconds(5.0);
  if (!AskSceneChange()) co_return;
  hv::RoutineHandle fade = startRoutine(FadeScreen());
  co_await fade;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) co_return;
  h->gameMode = GameMode::Yandere;
  h->dayCount += 1;
  h->StartNewGame(playerName);
}

// ---- days at home ---------------------------------------------------------------------------

void SceneDayEvents::onSleepTrigger() {
  if (GameScript* hub = GameScript::Singleton(engine_)) hub->OnSleepTrigger();
}

// A latch for the whole scene: the first caller gets true, later ones get false until
// DayChangeAnimation or FastForwardDay clears it. The paths that leave the scene don't clear it. A
// caller that gets false must change nothing.
bool GameScript::AskSceneChange() {
  if (sceneChangeAsked_) {
    hv::Log::warning("a change of scene or day was already asked for in this scene; ignored");
    return false;
  }
  sceneChangeAsked_ = true;
  return true;
}

// The latch is taken before the routine starts, not inside it, so a second press during the fade
// is already refused.
void GameScript::GoToSchool() {
  if (AskSceneChange()) startRoutine(TravelIE(kToSchool));
}
void GameScript::GoBackToHouse() {
  if (AskSceneChange()) startRoutine(TravelIE(kToHouse));
}
void GameScript::GoToTown() {
  if (AskSceneChange()) startRoutine(TravelIE(kToTown));
}

// The fade is awaited so that the scene changes behind a dark screen; the handler and playerName
// are read after it.
hv::Routine GameScript::TravelIE(int where) {
  hv::RoutineHandle fade = startRoutine(FadeScreen());
  co_await fade;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("no information handler to travel with");
    co_return;
  }
  switch (where) {
    case kToSchool: h->StartNewGame(playerName); break;
    case kToHouse: h->LoadGirlRoomScene(playerName, false); break;
    default: h->LoadTownScene(playerName); break;
  }
}

// The new morning is put into the state at once, and DayChangeAnimation then shows it: with
// dayCount 4 at bedtime, the handler already holds 5 when the banner reads it.
void GameScript::OnSleepTrigger() {
  // Held until the player has control again: a second press of the bed is the same night.
  if (!AskSceneChange()) return;
  setCanInteract(*this, false);
  GameServices& hs = GameServices::of(engine());
  hs.pauseMenu->setCutsceneMode(true);
  InfoHandlerScript* h = handlerOf(*this);
  if (h) {
    // The place is kept twice, in the handler for the next scene entry and in the hub for this
    // scene, so both copies must be written.
    h->currentPlace = CurrentPlace::HouseMorning;
    h->dayCount += 1;
  }
  currentGamePlace = CurrentPlace::HouseMorning;
  if (auto* button = goToSchoolButton.live()) button->setInteractable(true);
  startRoutine(DayChangeAnimation());
  SetHomeObjective("GoToSchool");
}

// Gives back what OnSleepTrigger took away, the latch last, so no new change can be asked for
// before the player has control.
hv::Routine GameScript::DayChangeAnimation() {
  showDayChange(*this);
  co_await hv::WaitSeconds(kDayChangeBanner);
  SetDayTimeVisuals(true);
  InfoHandlerScript* h = handlerOf(*this);
  // OnSleepTrigger raised the handler's count already. rampageDay was not raised, hence the added
  // one.
  showDayBanner(*this, h ? h->dayCount : rampageDay + 1);
  co_await hv::WaitSeconds(kDayChangeControl);
  GameServices::of(engine()).pauseMenu->setCutsceneMode(false);
  setCanInteract(*this, true);
  sceneChangeAsked_ = false;
}

GameScript::CurrentPlace GameScript::CurrentPlaceSwapped() const {
  return currentGamePlace == CurrentPlace::HouseMorning ? CurrentPlace::HouseEvening : CurrentPlace::HouseMorning;
}

// The book skips half a day. Evening of day 4 becomes morning of day 5 with the school button
// usable; morning of day 4 becomes evening of day 4 with it locked. The old half must be read into
// evening before the swap below.
void GameScript::OnBookUsed() {
  if (!AskSceneChange()) return;
  setCanInteract(*this, false);
  GameServices::of(engine()).pauseMenu->setCutsceneMode(true);
  InfoHandlerScript* h = handlerOf(*this);
  const bool evening = currentGamePlace == CurrentPlace::HouseEvening;
  if (evening && h) h->dayCount += 1;
  if (auto* button = goToSchoolButton.live()) button->setInteractable(evening);
  currentGamePlace = CurrentPlaceSwapped();
  if (h) h->currentPlace = currentGamePlace;
  startRoutine(FastForwardDay());
}

hv::Routine GameScript::FastForwardDay() {
  showDayChange(*this);
  co_await hv::WaitSeconds(kBookLeave);
  // The player is set down in the house while the change of day is showing, wherever the book was
  // used.
  QuitBasement();
  const bool morning = currentGamePlace == CurrentPlace::HouseMorning;
  SetDayTimeVisuals(morning);
  InfoHandlerScript* h = handlerOf(*this);
  showDayBanner(*this, h ? h->dayCount : rampageDay);
  co_await hv::WaitSeconds(kBookCutsceneEnd);
  GameServices& hs = GameServices::of(engine());
  hs.pauseMenu->setCutsceneMode(false);
  hs.hud->setObjectiveTitle("");
  SetHomeObjective(morning ? "GoToSchool" : "GoSleep");
  // Control returns later than the end of cutscene mode, and the latch holds through this gap as
  // well.
  co_await hv::WaitSeconds(kBookControl);
  setCanInteract(*this, true);
  sceneChangeAsked_ = false;
}

// The prisoner becomes the played character. The name left behind must be read before
// mindControlledCharacterName is overwritten, or the prisoner would be counted as dead in place of
// the one abandoned.
void GameScript::PlayAsCursedPrisoner() {
  if (!AskSceneChange()) return;
  InfoHandlerScript* h = handlerOf(*this);
  // The character left behind is gone for good: the prisoner played so far, else the own one.
  const std::string left = !mindControlledCharacterName.empty() ? mindControlledCharacterName : playerName;
  if (!left.empty()) AddNPCToDeadStudentsList(left);
  if (h) {
    playerName = h->mindControlledCharacterInfo.characterName;
    mindControlledCharacterName = playerName;
    // A reference into the handler's record, so a definition found here is also kept there.
    auto& def = h->mindControlledCharacterInfo.characterInformation;
    if (!def && allNPCDefinitions) def = allNPCDefinitions->Find(playerName);
    if (def && def->gender == NPCScript::Gender::Male) h->gameMode = GameMode::Yangire;
    for (const std::string& name : deadStudents)
      if (std::find(h->deadstudentsList.begin(), h->deadstudentsList.end(), name) == h->deadstudentsList.end())
        h->deadstudentsList.push_back(name);
    h->completedTasks.clear();
  }
  startRoutine(PlayAsCursedPrisonerIE());
}

// From the evening, play goes on the next day; from the morning, on the same one. So evening of
// day 4 starts day 5.
hv::Routine GameScript::PlayAsCursedPrisonerIE() {
  hv::RoutineHandle fade = startRoutine(FadeScreen());
  co_await fade;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) co_return;
  if (currentGamePlace == CurrentPlace::HouseEvening) h->dayCount += 1;
  h->StartNewGame(playerName);
}

// Unlike PlayAsCursedPrisoner, this leaves playerName, the dead and the finished tasks alone: the
// same character plays on.
void GameScript::PlayWithCursedPrisonerAsPuppet() {
  if (AskSceneChange()) startRoutine(PlayWithCursedPrisonerAsPuppetIE());
}

hv::Routine GameScript::PlayWithCursedPrisonerAsPuppetIE() {
  hv::RoutineHandle fade = startRoutine(FadeScreen());
  co_await fade;
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) co_return;
  if (currentGamePlace == CurrentPlace::HouseEvening) h->dayCount += 1;
  h->StartNewGame(playerName);
}

// ---- the basement ---------------------------------------------------------------------------

namespace {
void movePlayerTo(GameScript& hub, hv::GameObject* place) {
  hv::GameObject* p = hub.player.live();
  if (!p || !place) return;
  p->transform().setPositionAndRotation(place->transform().position(), place->transform().rotation());
}
}  // namespace

// The basement is switched on before the player is moved, so nobody is set down in an inactive
// place.
void GameScript::EnterBasement() {
  if (auto* b = basementRoot.live()) b->setActive(true);
  movePlayerTo(*this, basementPlayerPlace.live());
}

// Moves the player and nothing else; basementRoot stays switched on.
void GameScript::QuitBasement() { movePlayerTo(*this, housePlayerPlace.live()); }

// Null when there is no handler, nobody is kidnapped, the roster can't be had or the name isn't in
// it. The roster is loaded here if the hub has none yet.
std::shared_ptr<const NPCScript> GameScript::GetNPCIfExists() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h || h->kidnappedCharacter.empty()) return nullptr;
  std::shared_ptr<const ListOfNPCs> list = allNPCDefinitions ? allNPCDefinitions : ListOfNPCs::Load(engine());
  return list ? list->Find(h->kidnappedCharacter) : nullptr;
}

void GameScript::LoadVictimInBasementIfExists() {
  auto* place = engine().findObjectOfType<KidnappedNPCsScript>(true);
  // Guards against a second copy of the victim.
  if (!place || place->hasInstantiatedVictim) return;
  if (auto info = GetNPCIfExists()) place->AddKidnappedNPC(std::move(info));
}
