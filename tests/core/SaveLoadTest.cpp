// A school day saved at 10:00 and loaded again, in the real school; and the loads that must go
// back to the menu with nothing of the day built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/SaveInfo.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/KidnappingBox.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/LimitedHidingSpot.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/SceneSavedHidingSpots.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Files.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"
#include "player/PlayerBag.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInteractable.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"

namespace fs = std::filesystem;

namespace {

// The school's own lockers, watched for which ones the load asks to take a body back.
struct WatchedLockers : SceneSavedHidingSpots {
  using SceneSavedHidingSpots::SceneSavedHidingSpots;
  // Ids in the order of the calls, repeats included, so comparing with {4} proves a single request
  // for locker 4 and none for another.
  std::vector<int> asked;
  // Notes the id first and then lets the real lockers do the work, so watching does not change
  // where a body ends up.
  bool putBodyInLocker(int lockerID, CorpsePropertiesScript& body) override {
    asked.push_back(lockerID);
    return SceneSavedHidingSpots::putBodyInLocker(lockerID, body);
  }
};

// Steps a real school day through saving and loading. The handler carries over between scenes, but
// each load brings a new hub, so a test must store the pointer load() returns in `hub` before it
// uses helpers such as student() again.
struct SaveWorld : ::testing::Test {
  hvtest::TestWorld w{"saves"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  std::shared_ptr<hvtest::RecordingHints> hints;
  std::shared_ptr<WatchedLockers> lockers;
  std::vector<std::string> objectiveTitles;

  // Runs before startDay, so the recorders are in place when the school scene builds itself and
  // asks for its services.
  void SetUp() override {
    GameServices& s = GameServices::of(w.engine);
    hints = hvtest::record<hvtest::RecordingHints>(s.hints);
    lockers = std::make_shared<WatchedLockers>(w.engine);
    s.savedHidingSpots = lockers;
    auto hud = hvtest::record<hvtest::WatchedHud>(s.hud);
    hud->onObjectiveTitle = [this](const std::string& t) { objectiveTitles.push_back(t); };
  }
  std::string dataPath(const std::string& file) { return w.engine.files().persistentDataPath() + "/" + file; }
  // Starts the game through the registered startup hook instead of building a scene by hand, then
  // waits for the hub and lets the day settle for 200 frames.
  void startDay() {
    ASSERT_TRUE(hv::StartupRegistry::hook());
    hv::StartupRegistry::hook()(w.engine);
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    // Four deaths on earlier days: one short of the cameras.
    handler->deadstudentsList = {"Cassia Wendt", "Tamsin Leor", "Bodric Tamsk", "Tharic Venmoor"};
    // A hub is accepted only once its scene entry has run and NPCs are listed; before that,
    // student() would find nobody.
    for (int i = 0; i < 300 && !hub; ++i) {
      w.step();
      if (auto* h = GameScript::Singleton(w.engine); h && h->sceneEntries > 0 && !h->listofnpcs.empty()) hub = h;
    }
    ASSERT_NE(hub, nullptr);
    w.step(200);
  }
  // Starts the save routine and steps frames until the hub reports it is over, 400 at most. It
  // does not judge the result: callers look at lastSaveOutcome, because some of them expect a
  // refusal.
  void save(const std::string& slot) {
    hub->startRoutine(hub->SaveProcess(slot, false));
    for (int i = 0; i < 400 && hub->isSaving; ++i) w.step();
    ASSERT_FALSE(hub->isSaving);
  }
  // The handler's load, as the menu's Load button starts it; the new hub once its load ended.
  GameScript* load(const std::string& slot) {
    // The menu's load runs with the game going; a save leaves it stopped for the pause menu.
    w.engine.setTimeScale(1);
    // True only means that the request was taken up. Even a missing slot gets this far, and the
    // failure shows later as a return to the menu.
    EXPECT_TRUE(handler->LoadGame(slot));
    for (int i = 0; i < 900; ++i) {
      // A loaded hub is told from the old day's hub by how it was entered and by its outcome. The
      // menu counts as failure only after 120 frames and with the handler idle, so a load still
      // under way is not mistaken for a refused one.
      w.step();
      auto* h = GameScript::Singleton(w.engine);
      if (h && h->enteredBy == "LoadGame" && h->loadOutcome == "ok") return h;
      if (w.engine.activeScene().name() == InfoHandlerScript::kMenuScene && i > 120 && !handler->IsLoading()) return nullptr;
    }
    return nullptr;
  }
  // First living student who is neither the rival nor the senpai nor one of the two given names,
  // or nullptr. Passing the names already used keeps each body a different person.
  Interactable* student(const std::string& not1 = "", const std::string& not2 = "") {
    for (auto& r : hub->listOfNpcsExcludingTeachers)
      if (Interactable* n = r.live(); n && !n->isDead && n->npc->npcName != not1 && n->npc->npcName != not2 &&
                                      !hub->IsThisNPCTheRival(n->npc->npcName) && n->npc->npcName != GameScript::kSenpaiName)
        return n;
    return nullptr;
  }
  // Counts the tools standing in the world with this id, whoever placed them; the load test
  // compares the number before and after.
  int placedCopies(int toolID) {
    int n = 0;
    for (ToolInteractable* t : w.engine.findObjectsOfType<ToolInteractable>(true)) n += t->tool && t->tool->toolID == toolID;
    return n;
  }
};

// Sets up one of each kind of state a day can hold, saves, loads, and then checks them one after
// another. Several inputs are fractions, so the checks after the load also show the record's
// rounding.
TEST_F(SaveWorld, a_day_saved_at_ten_comes_back_as_it_was_and_its_clock_runs_on) {
  startDay();
  InGameTime* clock = hub->gameTimeScript.live();
  ASSERT_NE(clock, nullptr);
  clock->SetTime(10, 0);
  clock->worldTime = 1000;
  const std::string rivalName = hub->rivalInfo->npcName;

  Interactable* victim = student();
  ASSERT_NE(victim, nullptr);
  // The name is copied out, because the student object belongs to the scene that the load
  // replaces.
  const std::string dead = victim->npc->npcName;
  Interactable* sleeper = student(dead);
  ASSERT_NE(sleeper, nullptr);
  const std::string sleeping = sleeper->npc->npcName;
  Interactable* hidden = student(dead, sleeping);
  ASSERT_NE(hidden, nullptr);
  const std::string inLocker = hidden->npc->npcName;
  // Two deaths and one student merely knocked out, so the load has to bring back both body states
  // and not just a list of names.
  victim->Die();
  sleeper->Incapacitate();
  hidden->Die();
  // The bodies need a few frames to reach the police registry, where the next step looks for them.
  w.step(3);
  // The third body lies in locker 4.
  auto* registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(registry, nullptr);
  // Only the body's own flag is set, without going through a locker, so the first request the
  // watched lockers see comes from the load.
  for (auto& b : registry->corpsesOnTerritory)
    if (b.live() && b->victimName == inLocker) b->lockerStruct = {true, 4};

  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  ASSERT_FALSE(hub->toolInformation.empty());
  ToolRef carried = hub->toolInformation.front().toolScript;
  ASSERT_NE(carried, nullptr);
  // Taken before the other tool is dropped; after the load the carried tool must have one copy
  // fewer in the world.
  const int placedBefore = placedCopies(carried->toolID);
  // The bag goes on before slot 2 is filled and made active, because an active bag slot without
  // the bag is read back as slot 0.
  hands->WearBag(true);
  hands->AssignSlotFromSave(2, carried, true, true);
  hands->SetActiveSlotFromSave(2);
  ToolRef dropped = hub->toolInformation.back().toolScript;
  ToolInteractable* lying = hub->InstantiateTool(dropped, hub->player->transform().position() + hv::Vec3{1.5f, 0, 0});
  ASSERT_NE(lying, nullptr);
  lying->isBloody = true;
  auto* inv = PlayerInventory::Singleton(w.engine);
  ASSERT_NE(inv, nullptr);
  ASSERT_GT(hub->gameItems.size(), 3u);
  // The same item twice, to show that repeats in the inventory are not merged.
  inv->items = {hub->gameItems[3], hub->gameItems[3]};
  // Halfway between two whole numbers: the record stores "62", the even neighbour, so 62 is what
  // must come back.
  hub->playerscript->SetSanity(62.5f);
  hub->playerscript->SetBloodSplatter(ThirdPersonCam::BloodSplatterlevel::Medium);
  auto* bar = ReputationBarScript::Singleton(w.engine);
  ASSERT_NE(bar, nullptr);
  bar->constantReputation = -20;
  // The current value is cut toward zero on saving, so -25.7 returns as -25, while the constant
  // part set above stays at -20.
  bar->Reputation(-25.7f);
  hub->CallPolice();
  // Noted before the save, because the load replaces the player object along with its scene.
  const hv::Vec3 playerAt = hub->player->transform().position();

  save("Slot1");
  EXPECT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Saved);
  EXPECT_EQ(w.engine.timeScale(), 0.0f);
  ASSERT_TRUE(fs::exists(dataPath("Slot1.vurk")));
  // The picture is stored at full screen size, not as a reduced copy.
  hv::Bitmap thumb = hv::Bitmap::loadFile(dataPath("Slot1.png"));
  EXPECT_EQ(thumb.width, hv::Camera::screenWidth());
  EXPECT_EQ(thumb.height, hv::Camera::screenHeight());
  // Read from the old hub while it still exists; the countdown after the load is measured against
  // it.
  int policeLeft = hub->saveInfo->policeSecondsLeft;
  EXPECT_GT(policeLeft, 0);

  GameScript* loaded = load("Slot1");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->loadOutcome, "ok");
  hub = loaded;
  EXPECT_EQ(hints->count(HintText::SaveLoaded), 1);
  EXPECT_EQ(hints->count(HintText::Error), 0);
  // The clock runs on from 10:00.
  clock = hub->gameTimeScript.live();
  ASSERT_TRUE(clock && clock->IsStarted());
  // The clock is already running when the load reports success, so one minute of drift is allowed.
  EXPECT_EQ(clock->hour, 10);
  EXPECT_LE(clock->min, 1);
  w.step(200);
  // The record holds hours and minutes but no world time, so the loaded clock has to rebuild that
  // value from them before it can pass 1001.
  EXPECT_GE(clock->worldTime, 1001);
  // Lists: today's dead in the hub's lists, not in the handler's; the earlier deaths alone set
  // the security level.
  EXPECT_NE(std::count(hub->deadStudents.begin(), hub->deadStudents.end(), dead), 0);
  // Exactly once: restoring the body and restoring the list must not both add the name.
  EXPECT_EQ(std::count(hub->deadStudents.begin(), hub->deadStudents.end(), dead), 1);
  EXPECT_EQ(std::count(hub->listOfStudentsWhoDiedThisDay.begin(), hub->listOfStudentsWhoDiedThisDay.end(), dead), 1);
  EXPECT_EQ(std::count(handler->deadstudentsList.begin(), handler->deadstudentsList.end(), dead), 0);
  EXPECT_EQ(std::count(handler->deadstudentsList.begin(), handler->deadstudentsList.end(), "Cassia Wendt"), 1);
  // The four earlier deaths are one short of the cameras. Had today's two been counted in, the
  // level would no longer be 0.
  EXPECT_EQ(hub->securityLevel, 0);
  // The rival and its objective title.
  ASSERT_TRUE(hub->rivalInfo);
  EXPECT_EQ(hub->rivalInfo->npcName, rivalName);
  EXPECT_TRUE(hub->rival.live());
  EXPECT_TRUE(std::any_of(objectiveTitles.begin(), objectiveTitles.end(),
                          [&](const std::string& t) { return t.find(rivalName) != std::string::npos; }));
  // The player.
  EXPECT_NEAR(hub->player->transform().position().x, playerAt.x, 0.01f);
  EXPECT_NEAR(hub->player->transform().position().z, playerAt.z, 0.01f);
  EXPECT_EQ(hub->playerscript->Sanity(), 62.0f);
  EXPECT_EQ(hub->playerscript->bloodSplatterlevel, ThirdPersonCam::BloodSplatterlevel::Medium);
  bar = ReputationBarScript::Singleton(w.engine);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->constantReputation, -20.0f);
  EXPECT_EQ(bar->Reputation(), -25.0f);
  inv = PlayerInventory::Singleton(w.engine);
  ASSERT_NE(inv, nullptr);
  ASSERT_EQ(inv->items.size(), 2u);
  EXPECT_EQ(inv->items[0], hub->gameItems[3]);
  // Slots and bag; the carried tool's placed copy went, so it is not doubled.
  hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  EXPECT_TRUE(hands->wearingBag);
  EXPECT_EQ(hands->ActiveSlot, 2);
  ASSERT_TRUE(hands->GetSlot(2).tool);
  EXPECT_EQ(hands->GetSlot(2).tool->toolID, carried->toolID);
  EXPECT_TRUE(hands->GetSlot(2).isBloody && hands->GetSlot(2).doesHaveFingerprintsOn);
  // Skipped when both tools share an id, because the dropped copy would then make up for the one
  // removed.
  if (carried->toolID != dropped->toolID) EXPECT_EQ(placedCopies(carried->toolID), placedBefore - 1);
  // The bloody tool lies where it lay, bloody itself.
  registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(registry, nullptr);
  bool found = false;
  // Other tools may share the id, so the blood picks out the dropped one. It must lie 1.5 to the
  // side of where the player stood.
  for (auto& t : registry->toolsOnTerritory)
    if (ToolInteractable* ti = t.live(); ti && ti->tool && ti->tool->toolID == dropped->toolID && ti->isBloody) {
      found = true;
      EXPECT_GT(ti->dirtiness, 0.0f);
      EXPECT_NEAR(ti->transform().position().x, playerAt.x + 1.5f, 0.01f);
    }
  EXPECT_TRUE(found);
  // Bodies: dead, knocked out and in the locker, each once, none of them walking about.
  std::vector<std::string> bodies;
  for (auto& b : registry->corpsesOnTerritory)
    if (CorpsePropertiesScript* c = b.live()) {
      bodies.push_back(c->victimName);
      if (c->victimName == sleeping) EXPECT_EQ(c->bodyState, CorpsePropertiesScript::BodyState::Tranquilized);
      if (c->victimName == inLocker) {
        // A body in a locker stays in the registry but its object is switched off, whereas the one
        // lying in the open remains active.
        EXPECT_FALSE(c->gameObject().activeSelf());
        EXPECT_TRUE(c->lockerStruct.isHidden);
      }
      if (c->victimName == dead) EXPECT_TRUE(c->gameObject().activeSelf());
    }
  // Sorted on both sides, since the order in which bodies register is not part of the promise.
  // Comparing whole lists also catches a body restored twice.
  std::sort(bodies.begin(), bodies.end());
  std::vector<std::string> expected{dead, sleeping, inLocker};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(bodies, expected);
  // The school's own locker 4 took it back.
  bool heldByLocker = false;
  // The stored object bears its victim's name. The trailing || keeps an earlier match if more than
  // one locker has id 4.
  for (LockerHidingSpot* l : w.engine.findObjectsOfType<LockerHidingSpot>(true))
    if (l->lockerID == 4 && l->HoldsABody()) heldByLocker = l->hiddenCorpse->name() == inLocker || heldByLocker;
  EXPECT_TRUE(heldByLocker);
  EXPECT_EQ(lockers->asked, std::vector<int>{4});
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && !n->isDead)
      EXPECT_EQ(std::count(expected.begin(), expected.end(), n->npc->npcName), 0) << n->npc->npcName << " is alive and a body";
  // The police are still on their way.
  EXPECT_TRUE(hub->IsPoliceCalled());
  auto* timer = PoliceArrivalTimerScript::Singleton(w.engine);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->IsRunning());
  // Time may have run on since the save, but by no more than five seconds over the load and the
  // frames stepped here.
  EXPECT_LE(timer->SecondsLeft(), policeLeft);
  EXPECT_GE(timer->SecondsLeft(), policeLeft - 5);
}

// The loaded day finds its senpai again: exactly one spawned NPC, and every part that needs him
// points at him. Once he is dead there is none to answer with.
TEST_F(SaveWorld, a_loaded_day_marks_exactly_one_senpai_and_none_after_his_death) {
  startDay();
  save("SenpaiSlot");
  GameScript* loaded = load("SenpaiSlot");
  ASSERT_NE(loaded, nullptr);
  // Gives the loaded scene some frames to hand the senpai to the parts that follow him.
  w.step(30);
  // Collected by flag and not by name, so an NPC marked by mistake is found whatever he is called.
  std::vector<Interactable*> marked;
  for (auto& r : loaded->listofnpcs)
    if (r.live() && r->isSenpai) marked.push_back(r.live());
  ASSERT_EQ(marked.size(), 1u);
  Interactable* senpai = marked.front();
  EXPECT_EQ(senpai->npc->npcName, GameScript::kSenpaiName);
  EXPECT_EQ(loaded->senpai.live(), senpai);
  ASSERT_TRUE(loaded->interactionScript.live() && loaded->playerscript.live());
  // The hands keep the NPC component while the player script keeps the game object, so the two are
  // compared in different forms.
  EXPECT_EQ(loaded->interactionScript->currentSenpai.get(), senpai);
  EXPECT_EQ(loaded->playerscript->senpaiTransform.get(), &senpai->gameObject());

  senpai->Die();
  w.step(5);
  ASSERT_FALSE(loaded->senpai.live());
  // Created after the death has played out, so the one error it counts comes from GetSenpai alone.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  EXPECT_EQ(loaded->GetSenpai(), nullptr);
  EXPECT_EQ(errors.count, 1);
  EXPECT_EQ(errors.last, "How is there no senpai?");
}

// Every body put away through the player's hands, and the day's evidence flags, read the same
// before the save and after the load; and the box's student is today's prisoner, let go by a
// restart.
TEST_F(SaveWorld, hidden_bodies_the_spotted_flags_the_worn_bag_and_the_framed_student_come_back_after_a_load) {
  startDay();
  auto* registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(registry, nullptr);
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  // Names already hidden. hide() passes over them, so each body is a different student, and after
  // the load none of them may be walking about.
  std::vector<std::string> taken;
  // A student killed (or knocked out) where the player stands, pulled, and hidden in `spot`.
  auto hide = [&](hv::GameObject& spot, bool knockedOut) -> std::string {
    Interactable* s = nullptr;
    // There is no break; the !s test makes the first match stick and lets the rest of the loop
    // pass.
    for (auto& r : hub->listOfNpcsExcludingTeachers)
      if (Interactable* n = r.live(); !s && n && !n->isDead && std::count(taken.begin(), taken.end(), n->npc->npcName) == 0 &&
                                      !hub->IsThisNPCTheRival(n->npc->npcName) && n->npc->npcName != GameScript::kSenpaiName)
        s = n;
    // EXPECT plus a return, because gtest's ASSERT macros need a void function and this lambda
    // returns a name.
    EXPECT_NE(s, nullptr);
    if (!s) return "";
    const std::string name = s->npc->npcName;
    taken.push_back(name);
    if (knockedOut) s->Incapacitate(); else s->Die();
    w.step(3);
    // The body is found through the registry by its victim's name and pulled, so it takes the same
    // way into the spot as one handled in play.
    for (auto& b : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* c = b.live(); c && c->victimName == name) hands->PullCorpse(c->transform());
    EXPECT_TRUE(hands->isPullingACorpse) << name;
    hands->HideCorpseProcess(spot);
    EXPECT_FALSE(hands->isPullingACorpse) << name << " stayed in the hand";
    w.step(2);
    return name;
  };
  std::vector<LimitedHidingSpot*> corners = w.engine.findObjectsOfType<LimitedHidingSpot>(true);
  ASSERT_GE(corners.size(), 2u);
  // Index 1 is looked up again after the load, which relies on the search returning the corners in
  // the same order. The spot must have room for two bodies.
  LimitedHidingSpot* roomy = corners[1];
  ASSERT_GE(roomy->maxCorpseCount, 2);
  LockerHidingSpot* locker3 = nullptr;
  for (LockerHidingSpot* l : w.engine.findObjectsOfType<LockerHidingSpot>(true))
    if (l->lockerID == 3) locker3 = l;
  ASSERT_NE(locker3, nullptr);
  auto* box = w.engine.findObjectOfType<KidnappingBox>(true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(registry->incineratorScript.alive() && registry->sewerScript.alive());

  // Two bodies share the corner, one dead and one asleep. Their order here is the order the
  // expected strings below list them in.
  const std::string inCorner = hide(roomy->gameObject(), false);
  const std::string sleepingInCorner = hide(roomy->gameObject(), true);
  const std::string inLocker = hide(locker3->gameObject(), false);
  const std::string inBox = hide(box->gameObject(), true);
  const std::string burning = hide(registry->incineratorScript->gameObject(), true);
  // The cover is opened before the body is brought to the sewer.
  registry->sewerScript->OpenSewerCover(true);
  const std::string downTheSewer = hide(registry->sewerScript->gameObject(), false);
  w.step(300);  // the drop down the sewer plays out
  const std::string framed = student(inCorner, inLocker)->npc->npcName;
  registry->framedCharacterOwnerName = framed;
  registry->playerSpottedByCamera = true;
  registry->playerSpottedByMetalDetector = true;
  ASSERT_NE(w.engine.findObjectOfType<PlayerBag>(), nullptr);
  w.engine.findObjectOfType<PlayerBag>()->OnInteraction();

  using State = CorpsePropertiesScript::BodyState;
  // Turns a list into text, each body as its name, a slash, the state's number and a space. dead()
  // and asleep() build the same form, so a mismatch can be read straight from the test output.
  auto names = [](const std::vector<HiddenCorpse>& list) {
    std::string r;
    for (const HiddenCorpse& c : list) r += c.victimName + "/" + std::to_string(static_cast<int>(c.bodyState)) + " ";
    return r;
  };
  auto dead = [](const std::string& n) { return n + "/" + std::to_string(static_cast<int>(State::Dead)) + " "; };
  auto asleep = [](const std::string& n) { return n + "/" + std::to_string(static_cast<int>(State::Tranquilized)) + " "; };
  // Fetched on each call, because the load replaces the registry and a stored pointer would go
  // stale.
  auto reg = [&] { return PoliceInvestigationScript::Singleton(w.engine); };
  auto flag = [](bool b) { return std::string(b ? "yes" : "no"); };
  // Holds a function instead of a value, so the same rows can be read before the save and again
  // after the load. Each function must look its objects up afresh; only the handler outlives the
  // change of scene.
  struct Row {
    const char* what;
    std::function<std::string()> read;
    std::string expected;
  };
  // Six bodies were hidden, yet the registry counts one: only the locker's body stays listed
  // there. The two in the corner move to the hidden list, and the others are known to the box, the
  // incinerator and the sewer.
  const std::vector<Row> rows{
      {"spotted by a camera", [&] { return flag(reg()->playerSpottedByCamera); }, "yes"},
      {"spotted by a metal detector", [&] { return flag(reg()->playerSpottedByMetalDetector); }, "yes"},
      {"framed student", [&] { return reg()->framedCharacterOwnerName; }, framed},
      {"bag worn, on the model, gone from the school",
       [&] {
         // Three answers in one string: the hands say the bag is worn, the model carries it, and
         // the bag standing in the school is no longer drawn.
         const PlayerBag* bag = w.engine.findObjectOfType<PlayerBag>(true);
         return flag(GameScript::Singleton(w.engine)->interactionScript->wearingBag) +
                flag(GameScript::Singleton(w.engine)->playerscript->bagObject.alive()) +
                flag(bag && bag->meshRend.alive() && bag->meshRend->enabled());
       },
       "yesyesno"},
      {"incinerator store", [&] { return names(reg()->incineratorScript->GetListOfBodiesInside()); }, asleep(burning)},
      {"sewer store", [&] { return names(reg()->sewerScript->GetListOfBodiesInside()); }, dead(downTheSewer)},
      {"second corner",
       [&] {
         LimitedHidingSpot* c = w.engine.findObjectsOfType<LimitedHidingSpot>(true)[1];
         return std::to_string(c->corpseCount) + " " + names(c->bodiesInside);
       },
       "2 " + dead(inCorner) + asleep(sleepingInCorner)},
      {"hidden list the police search", [&] { return names(reg()->hiddenCorpsesOnTerritory); },
       dead(inCorner) + asleep(sleepingInCorner)},
      {"kidnapping box",
       [&] {
         // Count, victim and whether there is room: an occupied box must refuse a second student
         // after the load too.
         const KidnappingBox* b = w.engine.findObjectOfType<KidnappingBox>(true);
         return std::to_string(b->corpseCount) + " " + reg()->kidnappingBox->GetVictim() + " " +
                flag(b->gameObject().getComponent<KidnappingBoxScript>()->CanTakeVictim());
       },
       "1 " + inBox + " no"},
      {"locker 3",
       [&] {
         // If no locker 3 holds a body, the row reads "empty" and the failure message says so.
         for (LockerHidingSpot* l : w.engine.findObjectsOfType<LockerHidingSpot>(true))
           if (l->lockerID == 3 && l->HoldsABody()) {
             const auto* c = l->hiddenCorpse->getComponent<CorpsePropertiesScript>();
             return c->victimName + " " + flag(l->hiddenCorpse->activeSelf()) + flag(c->lockerStruct.isHidden);
           }
         return std::string("empty");
       },
       inLocker + " noyes"},
      {"registered bodies", [&] { return std::to_string(reg()->corpsesOnTerritory.size()); }, "1"},
      {"prisoner", [&] { return handler->kidnappedCharacter; }, inBox},
  };
  // Run once before saving, to show that the setup itself worked; a mismatch in the second pass
  // then comes from the save or the load.
  for (const Row& r : rows) EXPECT_EQ(r.read(), r.expected) << "before the save: " << r.what;

  save("Slot1");
  ASSERT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Saved);
  GameScript* loaded = load("Slot1");
  ASSERT_NE(loaded, nullptr);
  hub = loaded;
  w.step(5);
  for (const Row& r : rows) EXPECT_EQ(r.read(), r.expected) << "after the load: " << r.what;
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && !n->isDead)
      EXPECT_EQ(std::count(taken.begin(), taken.end(), n->npc->npcName), 0) << n->npc->npcName << " walks about";

  ASSERT_TRUE(hub->RestartGame());
  EXPECT_EQ(handler->kidnappedCharacter, "") << "the box's student was taken today";
}

TEST_F(SaveWorld, a_second_save_while_one_runs_is_ignored_and_a_bad_slot_name_touches_no_disk) {
  startDay();
  // startRoutine runs the routine up to its first wait, so isSaving is already set when the next
  // line looks at it.
  hub->startRoutine(hub->SaveProcess("Slot1", false));
  EXPECT_TRUE(hub->isSaving);
  {
    hvtest::LogCounter warnings(hv::LogLevel::Warning);
    auto second = hub->startRoutine(hub->SaveProcess("Slot2", false));
    // The second save gives up inside the call itself, without a single frame being stepped.
    EXPECT_TRUE(second.finished());
    EXPECT_GE(warnings.count, 1);
  }
  for (int i = 0; i < 400 && hub->isSaving; ++i) w.step();
  EXPECT_TRUE(fs::exists(dataPath("Slot1.vurk")));
  EXPECT_FALSE(fs::exists(dataPath("Slot2.vurk")));
  EXPECT_FALSE(fs::exists(dataPath("Slot2.png")));

  // The whole directory is compared afterwards, so a stray temporary file would show up as well as
  // a finished one.
  auto before = hv::Files::list(w.engine.files().persistentDataPath());
  for (const char* bad : {"../escape", "a/b", ".x", ""}) {
    SCOPED_TRACE(bad);
    hvtest::LogCounter errors(hv::LogLevel::Error);
    // The recorder keeps its counts across the loop, so each name is measured from where the last
    // one stopped.
    int shown = hints->count(HintText::Error);
    auto r = hub->startRoutine(hub->SaveProcess(bad, false));
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(hints->count(HintText::Error), shown + 1);
    EXPECT_EQ(errors.count, 1);
  }
  EXPECT_EQ(hv::Files::list(w.engine.files().persistentDataPath()), before);
  // This name would land one level above the data directory, where the listing does not look.
  EXPECT_FALSE(fs::exists(fs::path(w.engine.files().persistentDataPath()).parent_path() / "escape.vurk"));
}

// The file layer abandoning the record's rename, as a crash right there would: the slot keeps
// its earlier record, which still loads.
TEST_F(SaveWorld, a_record_write_abandoned_before_its_rename_leaves_the_earlier_slot_loadable) {
  startDay();
  save("Slot1");
  std::string earlier = *hv::Files::readText(dataPath("Slot1.vurk"));
  // The first save left time stopped, and the day goes on before the second.
  w.engine.setTimeScale(1);
  // Moves the clock so the second record would differ from the first; a slot overwritten after all
  // could not pass as the earlier one.
  hub->gameTimeScript->SetTime(11, 30);
  // The hook is asked before each rename, and false abandons it. Only the record's temporary file
  // is held back, so the picture's write goes through.
  hv::Files::setBeforeRenameHook([](const std::string& tmp) { return tmp.find(".vurk") == std::string::npos; });
  {
    hvtest::LogCounter errors(hv::LogLevel::Error);
    save("Slot1");
    EXPECT_GE(errors.count, 1);
  }
  // The hook is shared by all file writes in the process, so it has to be cleared before anything
  // else writes.
  hv::Files::setBeforeRenameHook(nullptr);
  // The player is told by one error hint, and the slot's text must be unchanged to the last byte.
  EXPECT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Refused);
  EXPECT_EQ(hints->count(HintText::Error), 1);
  EXPECT_EQ(*hv::Files::readText(dataPath("Slot1.vurk")), earlier);
  GameScript* loaded = load("Slot1");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->loadOutcome, "ok");
}

TEST_F(SaveWorld, a_save_holding_a_number_that_is_not_finite_is_refused_and_the_slot_kept) {
  startDay();
  save("Slot1");
  std::string earlier = *hv::Files::readText(dataPath("Slot1.vurk"));
  w.engine.setTimeScale(1);
  // One coordinate that is not a number makes ToJson return nothing, so the save is refused as a
  // whole and the record in the slot is not replaced.
  hub->player->transform().setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  save("Slot1");
  EXPECT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Refused);
  EXPECT_EQ(hints->count(HintText::Error), 1);
  EXPECT_EQ(*hv::Files::readText(dataPath("Slot1.vurk")), earlier);
}

// Without its picture a save is still a save: the record is written and the failure only logged.
TEST_F(SaveWorld, a_thumbnail_that_cannot_be_written_leaves_the_record_saved) {
  startDay();
  // The mirror of the abandoned record: here only the picture's rename is stopped and the record
  // is let through.
  hv::Files::setBeforeRenameHook([](const std::string& tmp) { return tmp.find(".png") == std::string::npos; });
  hvtest::LogCounter warnings(hv::LogLevel::Warning);
  save("Slot1");
  hv::Files::setBeforeRenameHook(nullptr);
  EXPECT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Saved);
  EXPECT_GE(warnings.count, 1);
  EXPECT_TRUE(fs::exists(dataPath("Slot1.vurk")));
  EXPECT_FALSE(fs::exists(dataPath("Slot1.png")));
  // The outcome counts as saved, so the failure stays in the log and the player gets no hint.
  EXPECT_EQ(hints->count(HintText::Error), 0);
}

// Each goes back to the menu with the error hint, with no props, ads or NPCs of the day left.
TEST_F(SaveWorld, missing_old_rivalless_corrupt_and_oversized_saves_go_back_to_the_menu_with_the_error_hint) {
  startDay();
  save("Good");
  std::string good = *hv::Files::readText(dataPath("Good.vurk"));
  // Swaps one piece of the good record's text. A piece that is not found fails the test, because
  // the variant would otherwise be an undamaged copy. The pieces are written without spaces,
  // matching the compact form of the file.
  auto variant = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  ASSERT_TRUE(hv::Files::writeText(dataPath("Old.vurk"), variant("\"gameVersion\":60", "\"gameVersion\":59")));
  ASSERT_TRUE(hv::Files::writeText(dataPath("Rivalless.vurk"), variant("\"rivalInfo\":\"" + hub->rivalInfo->npcName + "\"", "\"rivalInfo\":\"Nobody Here\"")));
  // A third of the text breaks off in the middle of the JSON.
  ASSERT_TRUE(hv::Files::writeText(dataPath("Corrupt.vurk"), good.substr(0, good.size() / 3)));
  // A directory where a file is expected: the name exists but cannot be read as a record.
  fs::create_directories(dataPath("Folder.vurk"));
  // The closing brace is moved behind the padding, so this stays valid JSON and only its size
  // stands against it.
  ASSERT_TRUE(hv::Files::writeText(dataPath("Huge.vurk"), good.substr(0, good.size() - 1) + ",\"pad\":\"" + std::string(2u << 20, 'a') + "\"}"));
  // The ad recorder goes in after the first day has started, so that day's own ads are not
  // counted.
  int adsStarted = 0;
  auto ads = hvtest::record<hvtest::WatchedAds>(GameServices::of(w.engine).ads);
  ads->onSchoolAds = [&] { adsStarted++; };
  // Missing has no file at all, and ../Good is no valid slot name. Only the first round starts
  // from the school; the later ones start from the menu the round before returned to.
  for (const char* slot : {"Missing", "Old", "Rivalless", "Corrupt", "Folder", "Huge", "../Good"}) {
    SCOPED_TRACE(slot);
    int shown = hints->count(HintText::Error);
    hvtest::LogCounter errors(hv::LogLevel::Error);
    EXPECT_EQ(load(slot), nullptr);
    // Extra frames after the failure, so that something spawned late would still be caught by the
    // checks below.
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_EQ(w.engine.activeScene().name(), InfoHandlerScript::kMenuScene);
    EXPECT_EQ(hints->count(HintText::Error), shown + 1);
    // One error per refused load: the cause is logged once and not again at each level it passes
    // through.
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(adsStarted, 0);
    EXPECT_TRUE(w.engine.findObjectsOfType<Interactable>(true).empty());
    EXPECT_TRUE(w.engine.findObjectsOfType<ToolInteractable>(true).empty());
  }
  EXPECT_TRUE(fs::exists(dataPath("Good.vurk")));
}

}  // namespace

namespace {

// A run killed outright (SIGKILL) while it writes the record, after the new record's temporary
// file was flushed and before its rename: the slot keeps its earlier record, and the next run
// clears the leftover and loads it.
TEST(SaveKilled, a_run_killed_mid_save_leaves_the_earlier_slot_loadable) {
  // One directory for all the runs in this test: the first save, the killed run and the run that
  // cleans up after it.
  const std::string dataDir = hvtest::freshDir("saves-killed-data");
  auto config = [&] {
    hv::EngineConfig c = hvtest::testConfig("saves-killed-run");
    c.dataDir = dataDir;
    return c;
  };
  std::string earlier;
  {
    // This engine lives only inside the block and is gone before the fork, so the child does not
    // inherit a running one.
    hv::Engine engine(config());
    ASSERT_TRUE(hv::StartupRegistry::hook());
    hv::StartupRegistry::hook()(engine);
    GameScript* hub = nullptr;
    for (int i = 0; i < 500 && !(hub && !hub->listofnpcs.empty()); ++i) {
      engine.stepFrames(1, hvtest::TestWorld::kDt);
      hub = GameScript::Singleton(engine);
    }
    ASSERT_TRUE(hub);
    hub->startRoutine(hub->SaveProcess("Slot1", false));
    for (int i = 0; i < 400 && hub->isSaving; ++i) engine.stepFrames(1, hvtest::TestWorld::kDt);
    earlier = hv::Files::readText(dataDir + "/Slot1.vurk").value_or("");
    ASSERT_FALSE(earlier.empty());
  }
  // A real process is needed, because SIGKILL allows no destructors or handlers to run, and that
  // is the state on disk being tested.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    hv::Engine engine(config());
    hv::StartupRegistry::hook()(engine);
    for (int i = 0; i < 400; ++i) engine.stepFrames(1, hvtest::TestWorld::kDt);
    GameScript* hub = GameScript::Singleton(engine);
    // The child leaves with _exit, so it skips the exit handlers inherited from the test program.
    // Status 3 means it had no hub, and 4, further down, that it outlived the save.
    if (!hub) ::_exit(3);
    // A different time makes the new record differ from the earlier one.
    hub->gameTimeScript->SetTime(11, 45);
    // Strikes when the record's temporary file is written but not yet renamed; other files, such
    // as the picture, pass.
    hv::Files::setBeforeRenameHook([](const std::string& tmp) {
      if (tmp.find("Slot1.vurk") != std::string::npos) ::kill(::getpid(), SIGKILL);
      return true;
    });
    hub->startRoutine(hub->SaveProcess("Slot1", false));
    for (int i = 0; i < 400; ++i) engine.stepFrames(1, hvtest::TestWorld::kDt);
    ::_exit(4);
  }
  int status = 0;
  // Polls instead of blocking, so a hanging child cannot stall the test run: 1200 rounds of 50 ms
  // allow it about a minute.
  for (int i = 0; i < 1200; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) break;
    ::usleep(50000);
    // Last round: the child is killed and reaped before the test fails, so no process is left
    // behind.
    if (i == 1199) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child run never reached the record's rename";
    }
  }
  // If the child exited by itself, the message shows its status, which tells the two early ways
  // out apart.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(hv::Files::readText(dataDir + "/Slot1.vurk").value_or(""), earlier);
  // A temporary file still lying there proves that the kill fell between the write and the rename,
  // and not before the save began.
  bool leftover = false;
  for (auto& entry : fs::directory_iterator(dataDir)) leftover = leftover || hv::Files::isTemporaryName(entry.path().filename().string());
  EXPECT_TRUE(leftover);

  hv::Engine engine(config());
  hv::StartupRegistry::hook()(engine);
  auto* handler = InfoHandlerScript::Singleton(engine);
  ASSERT_NE(handler, nullptr);
  // Lets the new run finish starting up before its handler is asked to load.
  for (int i = 0; i < 300; ++i) engine.stepFrames(1, hvtest::TestWorld::kDt);
  ASSERT_TRUE(handler->LoadGame("Slot1"));
  GameScript* loaded = nullptr;
  for (int i = 0; i < 900 && !loaded; ++i) {
    engine.stepFrames(1, hvtest::TestWorld::kDt);
    auto* h = GameScript::Singleton(engine);
    if (h && h->enteredBy == "LoadGame" && h->loadOutcome == "ok") loaded = h;
  }
  ASSERT_NE(loaded, nullptr);
  // By now the leftover must be gone. The slot loaded above therefore came from the finished
  // record.
  for (auto& entry : fs::directory_iterator(dataDir)) EXPECT_FALSE(hv::Files::isTemporaryName(entry.path().filename().string()));
}

}  // namespace

namespace {

// A save made at home keeps only the run: the place at home, no pose, no clock, no scene lists;
// the handler's own reader brings the run back from it, and the home goes on at its speed.
TEST(RoomSave, a_save_at_home_keeps_the_run_and_the_handler_resumes_it) {
  hvtest::TestWorld w{"room-save"};
  ASSERT_TRUE(hv::StartupRegistry::sceneEntry());
  // Enters the home directly through the scene entry, with no school day before it.
  ASSERT_TRUE(hv::StartupRegistry::sceneEntry()(w.engine, InfoHandlerScript::kHomeScene));
  GameScript* hub = nullptr;
  for (int i = 0; i < 300 && !(hub && hub->sceneEntries > 0); ++i) {
    w.step();
    hub = GameScript::Singleton(w.engine);
  }
  ASSERT_TRUE(hub && hub->enteredBy == "LoadGirlRoomScene");
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(w.engine);
  // Only the handler's run values are set; a home save should write these and leave the scene's
  // fields at their defaults.
  handler->dayCount = 3;
  handler->deadstudentsList = {"Cassia Wendt"};
  handler->currentRival = "Wenna Ostrav";
  handler->reputationData = std::make_shared<ReputationData>(ReputationData{-30, -30});
  handler->relationshipDatas = {{"Ilvar Nemby", 1}};
  handler->thisDaydeadStudentsCount = 1;
  hub->SaveInARoom("Home");
  for (int i = 0; i < 400 && hub->isSaving; ++i) w.step();
  ASSERT_EQ(hub->lastSaveOutcome, GameScript::SaveOutcome::Saved);
  // Unlike a save during the school day, which leaves time at 0, this one lets the home go on.
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  const std::string dir = w.engine.files().persistentDataPath();
  EXPECT_TRUE(fs::exists(dir + "/Home.png"));
  auto text = hv::Files::readText(dir + "/Home.vurk");
  ASSERT_TRUE(text);
  // The pose is written as plain zeros, the rotation's w included, so no position in the room gets
  // into the record.
  EXPECT_NE(text->find("\"playerPosition\":{\"x\":0,\"y\":0,\"z\":0},\"playerRotation\":{\"x\":0,\"y\":0,\"z\":0,\"w\":0}"), std::string::npos);
  EXPECT_NE(text->find("\"hours\":0,\"minutes\":0,\"dayCount\":3,"), std::string::npos);
  EXPECT_NE(text->find("\"currentPlace\":0,"), std::string::npos);
  // The count comes from the handler's own number for the last school day, as there is no school
  // scene here to count in.
  EXPECT_NE(text->find("\"countOfStudentsWhoDiedToday\":1,"), std::string::npos);
  EXPECT_NE(text->find("\"goneStudents\":[],"), std::string::npos);
  EXPECT_NE(text->find("\"ragdollInfos\":[],"), std::string::npos);

  // Wipes the run first, so the values checked below have to come from the file and not from what
  // was set above.
  handler->ClearValues();
  // No frame is stepped before the checks, so the routine has to do its reading within this call.
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("Home"));
  EXPECT_EQ(handler->dayCount, 3);
  EXPECT_EQ(handler->deadstudentsList, std::vector<std::string>{"Cassia Wendt"});
  EXPECT_EQ(handler->currentRival, "Wenna Ostrav");
  ASSERT_NE(handler->reputationData, nullptr);
  // Compared by value, because loading may put a new object behind the pointer.
  EXPECT_EQ(*handler->reputationData, (ReputationData{-30, -30}));
  EXPECT_EQ(handler->relationshipDatas, (std::vector<RelationshipData>{{"Ilvar Nemby", 1}}));
  EXPECT_EQ(handler->currentCharactersName, "Lirette Quenby");
}

}  // namespace
