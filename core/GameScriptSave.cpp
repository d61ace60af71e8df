// Saved games: the school save made from the pause menu, the room save made at home, and the
// scene entry that rebuilds a saved school day.
#include <fmt/format.h>

#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/RagdollSavingModule.h"
#include "core/StaticFunctions.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/KidnappingBox.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "player/Corpse.h"
#include "player/InteractionPhysics.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerBag.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInteractable.h"
#include "player/WeaponEquipScript.h"
#include "ui/PauseMenu.h"
#include "ui/ReputationBarScript.h"

namespace {

// Clears the flag however the save ends: finished, refused, or its routine killed with the scene.
struct SavingFlag {
  // Used just after ref has shown that the hub still lives: the routine's frame, and this flag
  // with it, can be destroyed later than the hub.
  GameScript* hub;
  hv::Ref<GameScript> ref;
  explicit SavingFlag(GameScript& h) : hub(&h), ref(h.self<GameScript>()) { h.isSaving = true; }
  ~SavingFlag() {
    if (ref.live()) hub->isSaving = false;
  }
};

// A registry or store that is gone gives an empty list, so the save is still made and simply
// records no bodies there.
std::vector<HiddenCorpse> bodiesOf(PoliceInvestigationScript* registry, bool incinerator) {
  if (!registry) return {};
  if (incinerator) {
    if (auto* i = registry->incineratorScript.live()) return i->GetListOfBodiesInside();
  } else if (auto* s = registry->sewerScript.live()) {
    return s->GetListOfBodiesInside();
  }
  return {};
}

}  // namespace

// One slot name gives two files, ".vurk" for the record and ".png" for the thumbnail. The name
// isn't checked here; SaveProcess and LoadGame run IsValidSlotName before they build a path.
std::string GameScript::SaveFilePath(const std::string& savename, const std::string& extension) {
  return engine().files().persistentDataPath() + "/" + savename + extension;
}

// The IDs are written as decimal text, and LoadData uses them as indexes into gameItems. An item's
// itemID must therefore equal its position in that list, or another item comes back.
std::vector<std::string> GameScript::GetInventoryConvertToStringList() const {
  std::vector<std::string> out;
  if (auto* inv = PlayerInventory::Singleton(const_cast<hv::Engine&>(engine())))
    for (const ItemRef& item : inv->items)
      if (item) out.push_back(std::to_string(item->itemID));
  return out;
}

// Gives nothing for missing hands, a slot number out of range or an empty slot. AssignSaveData
// turns that into a default ToolInSlotInfo, so the slots keep their numbers in the record.
std::optional<ToolInSlotInfo> GameScript::GetToolInSlotInfo(int neededSlot) const {
  InteractionScript* hands = interactionScript.live();
  if (!hands || neededSlot < 0 || neededSlot >= InteractionScript::kSlotCount) return std::nullopt;
  const Slot& s = hands->GetSlot(neededSlot);
  if (!s.tool) return std::nullopt;
  return ToolInSlotInfo{true, s.tool->toolID, s.isBloody, s.doesHaveFingerprintsOn};
}

// The checks by which FromJson judges names in a record. The roster and the playable names are
// captured by value, so the checks don't depend on the hub's lists staying as they are; the
// accessory check holds a bare engine pointer and must not outlive the engine.
SaveInfo::Names GameScript::SaveNames() {
  SaveInfo::Names n;
  std::shared_ptr<const ListOfNPCs> roster = allNPCDefinitions;
  n.isRosterName = [roster](const std::string& name) { return roster && roster->Find(name) != nullptr; };
  std::vector<std::string> playable;
  for (const CharacterInformation& c : characters) playable.push_back(c.name);
  // An empty character list leaves this check unset, where installing it would reject every name.
  if (!playable.empty())
    n.isPlayable = [playable](const std::string& name) {
      return std::find(playable.begin(), playable.end(), name) != playable.end();
    };
  hv::Engine* e = &engine();
  n.isAccessory = [e](const std::string& name) { return e->resources().hasTemplate("Accessories/" + name); };
  // The size of the list that LoadData indexes with the saved items.
  n.itemCount = static_cast<int>(gameItems.size());
  return n;
}

// ---- saving ---------------------------------------------------------------------------------

SaveInfo GameScript::AssignSaveData(bool isInGirlRoom) {
  SaveInfo s;
  InfoHandlerScript* h = infoHandler.live() ? infoHandler.live() : InfoHandlerScript::Singleton(engine());
  s.gameVersion = SaveInfo::kGameVersion;
  // A room save is drawn from the handler, plus the hub's playerName and place, and returns early:
  // positions, bodies, tools and clock keep their defaults. A school save is drawn mostly from the
  // live scene.
  if (isInGirlRoom) {
    if (h) {
      s.rivalInfo = h->currentRival;
      s.kidnappedNPC = h->kidnappedCharacter;
      // Just the name goes into the record. LoadData restores it with a null definition, and
      // PlayAsCursedPrisoner looks that up when it needs it.
      if (h->mindControlledCharacterInfo.doesExist)
        s.mindControlledCharInfo = {true, h->mindControlledCharacterInfo.characterName};
      s.headAccessory = h->headAccessory;
      s.faceAccessory = h->faceAccessory;
      s.deadNPCS = h->deadstudentsList;
      s.dayCount = h->dayCount;
      s.gameMode = static_cast<int>(h->gameMode);
      s.ingameMoney = h->ingameMoney;
      s.isRivalDead = h->wasRivalKilled;
      s.completedTasks = h->completedTasks;
      s.senpaiEndingBroken = h->senpaiEndingBroken;
      s.senpaiAttractionLevel = h->senpaiAttractionLevel;
      s.relationships = h->relationshipDatas;
      s.notKillingRivalStreak = h->notKillingRivalStreak;
      s.KillingRivalStreak = h->KillingRivalStreak;
      s.countOfStudentsWhoDiedToday = h->thisDaydeadStudentsCount;
      // Left unset when the handler has none, so the load can tell "no reputation yet" from a
      // reputation of zero.
      if (h->reputationData) s.reputationData = *h->reputationData;
    }
    s.charName = playerName;
    s.currentPlace = static_cast<int>(currentGamePlace);
    return s;
  }

  GameServices& services = GameServices::of(engine());
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine());
  if (h) {
    s.headAccessory = h->headAccessory;
    s.faceAccessory = h->faceAccessory;
    s.dayCount = h->dayCount;
    s.gameMode = static_cast<int>(h->gameMode);
    s.ingameMoney = h->ingameMoney;
    if (h->mindControlledCharacterInfo.doesExist)
      s.mindControlledCharInfo = {true, h->mindControlledCharacterInfo.characterName};
    s.kidnappedNPC = h->kidnappedCharacter;
    s.notKillingRivalStreak = h->notKillingRivalStreak;
    s.KillingRivalStreak = h->KillingRivalStreak;
    s.senpaiEndingBroken = h->senpaiEndingBroken;
    s.senpaiAttractionLevel = h->senpaiAttractionLevel;
    if (h->controlledPuppetCharacterInfo.doesExist)
      s.controlledPuppetNPC = {true, h->controlledPuppetCharacterInfo.characterName};
    s.isNoticedBySenpai = h->noticedBySenpai;
  }
  s.currentPlace = static_cast<int>(CurrentPlace::School);
  // At school the hub's list is the complete one. The handler's may lack today's dead, whom
  // LoadData strips from it.
  s.deadNPCS = deadStudents;
  if (rivalInfo) s.rivalInfo = rivalInfo->npcName;
  // A rival counts as dead when no live object stands for her. If this is false, rivalInfo must
  // name someone on the roster, or LoadGame refuses the record.
  s.isRivalDead = rival.live() == nullptr;
  s.listOfStudentsWhoDiedToday = listOfStudentsWhoDiedThisDay;
  s.goneStudents = goneStudents;
  s.bodiesInIncinerator = bodiesOf(registry, true);
  s.bodiesInSewer = bodiesOf(registry, false);
  s.listOfStudentsWhoLeftSchool = infoFromGoneStudents;
  if (hv::GameObject* p = player.live()) {
    s.playerPosition = p->transform().position();
    s.playerRotation = p->transform().rotation();
  }
  if (registry) {
    s.framedNPC = registry->framedCharacterOwnerName;
    s.isSpottedByCamera = registry->playerSpottedByCamera;
    s.isSpottedByMetalDetector = registry->playerSpottedByMetalDetector;
  }
  s.knownTasks = services.tasks->acceptedTaskNpcNames();
  s.completedTasks = services.tasks->completedTaskNpcNames();
  s.items = GetInventoryConvertToStringList();
  // The registry is the source for tools lying about. Entries whose object is gone or that carry
  // no tool are passed over.
  if (registry)
    for (auto& ref : registry->toolsOnTerritory)
      if (ToolInteractable* t = ref.live(); t && t->tool)
        s.toolsOnGroundInfos.push_back({t->tool->toolID, t->isBloody, t->hasPlayersFingerprints,
                                        PosAndRot(t->transform().position(), t->transform().rotation())});
  if (InteractionScript* hands = interactionScript.live()) {
    s.activeToolSlot = hands->ActiveSlot;
    s.isWearingBag = hands->wearingBag;
    for (int i = 0; i < InteractionScript::kSlotCount; ++i) s.slot(i) = GetToolInSlotInfo(i).value_or(ToolInSlotInfo{});
  }
  s.charName = playerName;
  ThirdPersonCam* controller = playerscript.live();
  if (controller) {
    // Stored as text. LoadData accepts one to three digits and otherwise starts at full sanity.
    s.playerSanityLevel = SaveInfo::SanityText(controller->Sanity());
    s.bloodSplatterlevel = static_cast<int>(controller->bloodSplatterlevel);
  }
  if (auto* bar = ReputationBarScript::Singleton(engine()))
    s.reputationData = ReputationData{SaveInfo::TruncateReputation(bar->constantReputation),
                                      SaveInfo::TruncateReputation(bar->Reputation())};
  if (InGameTime* clock = gameTimeScript.live()) {
    s.hours = clock->hour;
    s.minutes = clock->min;
  }
  s.relationships = services.phone->saveRelationships();
  // Found by tag, so objects without an Interactable are skipped. The object's name is what gets
  // saved, and LoadData compares it with npcName, so the two must match for a student to be put
  // back in place.
  for (hv::GameObject* obj : engine().findGameObjectsWithTag("NPC")) {
    auto* npc = obj->getComponent<Interactable>();
    if (!npc) continue;
    hv::Vec3 p = obj->transform().position();
    s.serializableTransformInfos.push_back(
        {obj->name(),
         npc->hasSeenPlayerCommittingAMurder,
         {SaveInfo::RoundNpcPosition(p.x), SaveInfo::RoundNpcPosition(p.y), SaveInfo::RoundNpcPosition(p.z)},
         static_cast<int>(npc->relationship),
         npc->reputationToSubtract});
  }
  // Each live body is saved with its pose and its lockerStruct. That last part is what sends it
  // back into a locker on loading.
  if (registry)
    for (auto& ref : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* body = ref.live()) {
        SerializableBodyInfo b;
        b.npcName = body->victimName;
        b.bodyState = static_cast<int>(body->bodyState);
        b.lockerData = body->lockerStruct;
        b.posAndRotofChildren = RagdollSavingModule::GetRagdollTransformInfo(body->transform());
        s.ragdollInfos.push_back(std::move(b));
      }
  s.bodiesInLimitedSpots = services.savedHidingSpots->limitedSpotBodies();
  // With no timer the field keeps its default. LoadData calls the police again for a value of 0 or
  // more.
  if (auto* timer = PoliceArrivalTimerScript::Singleton(engine())) s.policeSecondsLeft = timer->SecondsLeft();
  if (registry)
    if (auto* box = registry->kidnappingBox.live()) s.kidnapBoxVictim = box->GetVictim();
  return s;
}

// A routine hands back no value here, so the result goes through the shared flag, which stays
// valid whichever of the two routines ends first. It stays false unless the picture was both
// encoded and written.
hv::Routine GameScript::ScreenshotProcess(std::string savename, std::shared_ptr<bool> written) {
  // The open pause menu steps out of the picture; it is found again after the waits, as the
  // scene may have lost it meanwhile.
  engine().setTimeScale(1);
  if (PauseMenu* menu = PauseMenu::Singleton(engine())) menu->HideForCapture(true);
  // The picture is taken at the end of a frame so that one without the menu has been drawn first.
  co_await hv::WaitEndOfFrame();
  hv::Bitmap picture = hv::ScreenCapture::capture(3);
  co_await hv::WaitSeconds(1.0);
  if (PauseMenu* menu = PauseMenu::Singleton(engine())) menu->HideForCapture(false);
  // Time is left stopped, as the pause menu of a school save expects. SaveProcess sets the speed
  // again for a room save.
  engine().setTimeScale(0);
  // An empty result is not written, so a failed encoding doesn't overwrite an earlier thumbnail.
  std::vector<std::uint8_t> png = hv::ScreenCapture::encodePng(picture);
  *written = !png.empty() && hv::Files::writeBytes(SaveFilePath(savename, ".png"), png);
}

// The order matters: check the name, take the data, turn it into text, take the picture, write the
// record. A refusal before the picture leaves both files of the slot as they were, and a failed
// picture doesn't stop the record.
hv::Routine GameScript::SaveProcess(std::string savename, bool isInGirlRoom) {
  GameServices* services = &GameServices::of(engine());
  // This must come before the SavingFlag below. A second save that built one would clear the flag
  // on leaving, while the first save was still running.
  if (isSaving) {
    hv::Log::warning("a save into '{}' asked for while another save runs; ignored", savename);
    co_return;
  }
  // A slot name that could reach outside the data folder never touches the disk.
  if (!SaveInfo::IsValidSlotName(savename)) {
    hv::Log::error("'{}' is not a save slot name (1 to 64 letters, digits, spaces, '_' or '-')", savename);
    lastSaveOutcome = SaveOutcome::Refused;
    services->hint(HintText::Error);
    co_return;
  }
  // Lives in the routine's frame, so it covers each wait and each early return below.
  SavingFlag flag(*this);
  // Read now because ScreenshotProcess sets the scale to 1 and then to 0.
  const float scaleAtStart = engine().timeScale();
  // Collected in one go before the first wait, so the whole record describes a single moment even
  // though the game runs on while the picture is taken.
  saveInfo = std::make_shared<SaveInfo>(AssignSaveData(isInGirlRoom));
  co_await hv::WaitEndOfFrame();
  std::string why;
  // The record can still be refused here, with the reason in why; nothing has been written yet.
  std::optional<std::string> text = saveInfo->ToJson(&why);
  if (!text) {
    hv::Log::error("the save into '{}' was refused and the slot kept as it was: {}", savename, why);
    lastSaveOutcome = SaveOutcome::Refused;
    services->hint(HintText::Error);
    co_return;
  }
  auto pictureWritten = std::make_shared<bool>(false);
  co_await startRoutine(ScreenshotProcess(savename, pictureWritten));
  if (!*pictureWritten)
    hv::Log::warning("the thumbnail of '{}' could not be written; the record is saved without it", savename);
  // A room save has no pause menu to resume the game; it goes on at the speed it had.
  if (isInGirlRoom) engine().setTimeScale(scaleAtStart);
  if (!hv::Files::writeText(SaveFilePath(savename, ".vurk"), *text)) {
    hv::Log::error("the save '{}' could not be written; the slot keeps its earlier record", savename);
    lastSaveOutcome = SaveOutcome::Refused;
    services->hint(HintText::Error);
    co_return;
  }
  lastSaveOutcome = SaveOutcome::Saved;
  hv::Log::info("saved into '{}' ({} bytes)", savename, text->size());
}

void GameScript::SaveInARoom(const std::string& savename) { startRoutine(SaveProcess(savename, true)); }

// ---- loading --------------------------------------------------------------------------------

void GameScript::LoadGame(std::string savename) {
  enteredBy = "LoadGame";
  sceneEntries++;
  // Empty while the load is under way; it ends as "refused" or, at the very end of LoadData, "ok".
  loadOutcome.clear();
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton(engine()));
  InfoHandlerScript* h = infoHandler.live();
  // Remembers who was held at home as the day began. LoadData empties it when the box gets its
  // victim back.
  if (h) prisonerAtDayStart = h->kidnappedCharacter;
  // The record is read and judged before the scene is touched: a refused one goes back to the
  // menu with nothing of the day built.
  auto refuse = [this](const std::string& why) {
    hv::Log::error("the saved day was not loaded: {}", why);
    loadOutcome = "refused";
    SendToMenuCrash();
  };
  std::string why;
  std::optional<std::string> text;
  // The name is checked first, so no path is built from a bad one. Reading then stops at
  // kMaxFileBytes, and both failures share the refusal below.
  if (!SaveInfo::IsValidSlotName(savename)) {
    why = fmt::format("'{}' is not a save slot name", savename);
  } else {
    text = hv::Files::readRegularFile(SaveFilePath(savename, ".vurk"), SaveInfo::kMaxFileBytes, &why);
    if (!text && why == hv::Files::kNotFound) why = "Save was not found";
  }
  if (!text) {
    refuse(fmt::format("{} ({})", why, savename));
    return;
  }
  std::vector<std::string> skipped;
  // Two levels of strictness: an empty result refuses the whole record, while skipped collects
  // parts that were dropped from a record still fit to load, each of which is logged.
  std::optional<SaveInfo> parsed = SaveInfo::FromJson(*text, SaveInfo::Reader::School, SaveNames(), why, &skipped);
  if (!parsed) {
    refuse(fmt::format("{} ({})", why, savename));
    return;
  }
  for (const std::string& s : skipped) hv::Log::warning("save '{}': {}", savename, s);
  // Shared because LoadData works over several frames and still needs the record after LoadGame
  // has returned.
  auto loadInfo = std::make_shared<LoadInfo>(std::move(*parsed));
  std::optional<std::string> savedLivingRival;
  std::shared_ptr<const NPCScript> savedRival =
      allNPCDefinitions ? allNPCDefinitions->Find(loadInfo->rivalInfo) : nullptr;
  // A living rival must be on the roster, since she has to be spawned. A dead one may be unknown;
  // rivalInfo is then null and the "GetRidOf" title isn't set. An empty savedLivingRival tells the
  // spawn routines that nobody is to play that part.
  if (!loadInfo->isRivalDead) {
    if (!savedRival) {
      refuse(fmt::format("the living rival '{}' is nobody of the game ({})", loadInfo->rivalInfo, savename));
      return;
    }
    savedLivingRival = savedRival->npcName;
  }
  rivalInfo = savedRival;

  // The scene is touched from here on, after the checks above have passed.
  CleanBloodFromTools();
  ApplyGamePlayChangesToGame(true);
  AddOutlinesToTools(1);
  SpawnProps();
  // Started but not awaited: the calls below don't wait for the students, tools and bodies to be
  // in place.
  startRoutine(LoadData(loadInfo, savedLivingRival));
  MarkAlreadyDeadNPCS();
  SetSecurityLevel();
  currentGamePlace = CurrentPlace::School;
  CheckDevice();
  RememberOutlineSetting(0);
  GameServices::of(engine()).ads->startSchoolAds();
}

// Works in a fixed order: handler and player first, then the lists of the dead and gone, then the
// spawning, and last whatever needs the spawned students, such as positions and relationships.
// Moving a step from behind the spawns to before them would leave it nobody to act on.
hv::Routine GameScript::LoadData(std::shared_ptr<LoadInfo> loadInfo, std::optional<std::string> savedLivingRival) {
  // A reference into the shared record, which the routine's own loadInfo parameter keeps alive
  // across the waits.
  LoadInfo& d = *loadInfo;
  GameServices* services = &GameServices::of(engine());
  InfoHandlerScript* h = infoHandler.live();
  gameMode = static_cast<GameMode>(d.gameMode);
  rampageDay = d.dayCount;
  rivalNameAtStart = savedLivingRival;
  if (h) {
    // With a dead rival the handler keeps the name it already has.
    if (savedLivingRival) h->currentRival = d.rivalInfo;
    h->currentCharactersName = d.charName;
    h->headAccessory = d.headAccessory;
    h->faceAccessory = d.faceAccessory;
    h->mindControlledCharacterInfo = MindControlledCharacterInfo(d.mindControlledCharInfo.doesExist,
                                                                 d.mindControlledCharInfo.characterName, nullptr);
    h->controlledPuppetCharacterInfo =
        ControlledPuppetCharacterInfo(d.controlledPuppetNPC.doesExist, d.controlledPuppetNPC.characterName, nullptr);
  }
  if (rivalInfo)
    services->hud->setObjectiveTitle(
        engine().localization().format(locObjectivesTable, "GetRidOf", {rivalInfo->npcName}));
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine());
  // The student in the box is back inside it, so the box is full again and the day's end takes
  // that student home. The box takes nobody while a prisoner waits at home, so this day began
  // without one: a restart lets the student go.
  if (!d.kidnapBoxVictim.empty()) {
    KidnappingBox* box = engine().findObjectOfType<KidnappingBox>(true);
    if (box && box->SetVictimFromSave(d.kidnapBoxVictim))
      prisonerAtDayStart = std::string();
    else
      hv::Log::warning("the kidnapping box cannot take {} back from the save", d.kidnapBoxVictim);
  }
  // The last point at which a load can be refused; after it, entries that don't fit are left out
  // one by one.
  if (!PreparePlayer(d.charName, false, false)) {
    loadOutcome = "refused";
    co_return;
  }

  // Adds the names not yet present and keeps the order: A, B with B, C added gives A, B, C. The
  // lists may already hold names, so a plain append could double them.
  auto appendOnce = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& n : from)
      if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
  };
  appendOnce(deadStudents, d.deadNPCS);
  if (h) {
    appendOnce(h->deadstudentsList, d.deadNPCS);
    // The handler keeps just the dead of earlier days. With A, B and C dead and C among today's,
    // it holds A and B, while the hub's deadStudents holds all three.
    std::erase_if(h->deadstudentsList, [&](const std::string& n) {
      return std::find(d.listOfStudentsWhoDiedToday.begin(), d.listOfStudentsWhoDiedToday.end(), n) !=
             d.listOfStudentsWhoDiedToday.end();
    });
  }
  appendOnce(goneStudents, d.goneStudents);
  if (h) {
    h->dayCount = d.dayCount;
    h->ingameMoney = d.ingameMoney;
    h->currentPlace = static_cast<CurrentPlace>(d.currentPlace);
    h->gameMode = gameMode;
    h->notKillingRivalStreak = d.notKillingRivalStreak;
    h->KillingRivalStreak = d.KillingRivalStreak;
    h->noticedBySenpai = d.isNoticedBySenpai;
  }
  appendOnce(listOfStudentsWhoDiedThisDay, d.listOfStudentsWhoDiedToday);
  if (registry) registry->framedCharacterOwnerName = d.framedNPC;
  for (const InfoFromAGoneStudent& g : d.listOfStudentsWhoLeftSchool)
    if (std::none_of(infoFromGoneStudents.begin(), infoFromGoneStudents.end(),
                     [&](auto& o) { return o.npcName == g.npcName; }))
      infoFromGoneStudents.push_back(g);

  // Whoever lies as a body, sits in a store or waits in the box is never also walking about.
  notSpawnedAliveFromSave.clear();
  // The list must be complete before the spawn routines below start, or someone could appear both
  // as a body and alive.
  for (const SerializableBodyInfo& b : d.ragdollInfos) notSpawnedAliveFromSave.push_back(b.npcName);
  for (const HiddenCorpse& c : d.bodiesInIncinerator) notSpawnedAliveFromSave.push_back(c.victimName);
  for (const HiddenCorpse& c : d.bodiesInSewer) notSpawnedAliveFromSave.push_back(c.victimName);
  for (const LimitedSpotBody& b : d.bodiesInLimitedSpots) notSpawnedAliveFromSave.push_back(b.victimName);
  if (!d.kidnapBoxVictim.empty()) notSpawnedAliveFromSave.push_back(d.kidnapBoxVictim);

  // Awaited one after the other, so listofnpcs is filled before the saved places and relationships
  // are applied further down.
  co_await startRoutine(SpawnTeachers());
  co_await startRoutine(SpawnMajorCharacters(true, savedLivingRival));
  co_await startRoutine(SpawnNPCS(true, savedLivingRival));

  // Set 0.1 above the saved spot, so a height of 0 becomes 0.1 and the player doesn't start sunk
  // into the floor.
  if (hv::GameObject* p = player.live())
    p->transform().setPositionAndRotation(d.playerPosition + hv::Vec3{0, 0.1f, 0}, d.playerRotation);
  ThirdPersonCam* controller = playerscript.live();
  if (controller) controller->SetBloodSplatter(static_cast<ThirdPersonCam::BloodSplatterlevel>(d.bloodSplatterlevel));

  // The hub keeps definitions, so names not on the roster drop out here; the handler gets the
  // saved names unchanged.
  completedTasks.clear();
  if (allNPCDefinitions)
    for (const std::string& n : d.completedTasks)
      if (auto def = allNPCDefinitions->Find(n)) completedTasks.push_back(def);
  if (h) {
    h->senpaiEndingBroken = d.senpaiEndingBroken;
    h->senpaiAttractionLevel = d.senpaiAttractionLevel;
    h->relationshipDatas = d.relationships;
    h->completedTasks = d.completedTasks;
  }
  services->tasks->restoreTasks(d.knownTasks, d.completedTasks);
  if (registry) {
    SavedEvidence saved;
    saved.framedNPC = d.framedNPC;
    saved.isSpottedByCamera = d.isSpottedByCamera;
    saved.isSpottedByMetalDetector = d.isSpottedByMetalDetector;
    saved.bodiesInIncinerator = d.bodiesInIncinerator;
    saved.bodiesInSewer = d.bodiesInSewer;
    registry->RestoreFromSave(saved);
  }
  services->savedHidingSpots->restoreLimitedSpotBodies(d.bodiesInLimitedSpots);

  if (auto* inv = PlayerInventory::Singleton(engine())) {
    inv->items.clear();
    for (const std::string& t : d.items) {
      int index = std::stoi(t);
      // With 12 game items, indexes 0 to 11 are taken and any other is passed over.
      if (index >= 0 && index < static_cast<int>(gameItems.size()))
        inv->items.push_back(gameItems[static_cast<std::size_t>(index)]);
    }
    // Must follow the refill, as it goes by the items now held; the phone's list is redrawn last.
    inv->RefreshBooleans();
    services->phone->refreshInventoryList();
  }
  DefineGamemode(gameMode);
  LoadQuestObjects(d.knownTasks);

  int sanity = ThirdPersonCam::kMaxSanity;
  {
    const std::string& t = d.playerSanityLevel;
    // The length and digit tests keep std::stoi from throwing. "85" gives 85, while an empty text,
    // "-5", "8.5" or "1000" leaves sanity at its maximum.
    bool digits =
        !t.empty() && t.size() <= 3 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) sanity = std::stoi(t);
  }
  if (controller) controller->SetSanity(static_cast<float>(sanity));
  // A record without reputation leaves the handler, the bar and the display as they are.
  if (d.reputationData) {
    if (h) h->reputationData = std::make_shared<ReputationData>(*d.reputationData);
    startReputation = d.reputationData->currentReputation;
    if (auto* bar = ReputationBarScript::Singleton(engine())) {
      bar->SetReputation(d.reputationData->currentReputation);
      bar->Reputation(static_cast<float>(d.reputationData->dynamicReputation));
    }
    services->hud->setReputation(d.reputationData->dynamicReputation);
  }
  CheckIfShouldAddControlledPuppet();
  if (InGameTime* clock = gameTimeScript.live()) clock->StartClock(d.hours, d.minutes);
  else hv::Log::error("the school hub has no clock");

  // NPCs by exact name among those this hub spawned; a saved name is never a scene path.
  for (const SerializableTransformInfo& t : d.serializableTransformInfos) {
    // Dead students are passed over, so a saved place can't move a body. A name that matches
    // nobody is ignored.
    Interactable* npc = nullptr;
    for (auto& ref : listofnpcs)
      if (Interactable* n = ref.live(); n && n->npc && n->npc->npcName == t.npcName && !n->isDead) npc = n;
    if (!npc) continue;
    if (auto* agent = npc->getComponent<hv::NavMeshAgent>()) {
      // An agent is moved by warp so that its own idea of where it stands moves too. If no spot is
      // accepted, the transform is set directly.
      if (!agent->warp(t.position)) npc->transform().setPosition(t.position);
    } else {
      npc->transform().setPosition(t.position);
    }
    npc->hasSeenPlayerCommittingAMurder = t.hasSeenPlayerKill;
    // Values outside 0 to 2 leave the relationship the student was spawned with.
    if (t.relationship >= 0 && t.relationship <= 2) npc->SetRelationship(t.relationship);
    npc->reputationToSubtract = t.repToSub;
  }

  if (allNPCDefinitions)
    for (const SerializableBodyInfo& b : d.ragdollInfos)
      if (auto def = allNPCDefinitions->Find(b.npcName)) SpawnRagdollFromSavedGame(def, b);

  std::optional<ListOfTools> tools = ListOfTools::load(engine());
  // Gathered before any saved tool is spawned and not added to later, so removeOneFromMap can't
  // take away a tool that the save has just put down.
  std::vector<ToolInteractable*> toolsOnMap = engine().findObjectsOfType<ToolInteractable>(true);
  // One placed copy goes for each tool the save puts back, so a carried or moved tool is never
  // doubled and a second copy the scene placed stays.
  auto removeOneFromMap = [&](const ToolRef& tool) {
    // Takes the first copy with the same toolID. If the scene placed two of a tool and one is
    // saved in a slot, one is removed and one stays. Erasing the entry keeps a destroyed copy from
    // matching again, and the return is needed because the iterator is no longer valid.
    for (auto it = toolsOnMap.begin(); it != toolsOnMap.end(); ++it)
      if ((*it)->tool && tool && (*it)->tool->toolID == tool->toolID) {
        // The registry lets go of the tool before its object is destroyed.
        if (registry) registry->RemoveTool(**it);
        engine().destroy(&(*it)->gameObject());
        toolsOnMap.erase(it);
        return;
      }
  };
  if (InteractionScript* hands = interactionScript.live()) {
    if (d.isWearingBag) {
      // Worn as when it was picked up: on the model, and the one lying in the school gone, so
      // it can't be picked up a second time.
      hands->WearBag(true);
      if (controller) controller->DrawBag(true);
      for (PlayerBag* bag : engine().findObjectsOfType<PlayerBag>(true)) bag->SetBagVisibility(false);
    }
    if (tools)
      for (int i = 0; i < InteractionScript::kSlotCount; ++i) {
        const ToolInSlotInfo& slot = d.slot(i);
        if (!slot.isAssigned) continue;
        ToolRef def = tools->byId(slot.toolID);
        // A tool the list doesn't know leaves the slot empty, and the scene's own copies stay
        // where they are.
        if (!def) continue;
        hands->AssignSlotFromSave(i, def, slot.isBloody, slot.containsFingerprints);
        removeOneFromMap(def);
      }
    // Comes after the slots are filled, so that the active slot already holds its tool.
    hands->SetActiveSlotFromSave(d.activeToolSlot);
  }
  if (tools)
    for (const SerializableToolInfo& t : d.toolsOnGroundInfos) {
      ToolRef def = tools->byId(t.toolID);
      if (!def) continue;
      removeOneFromMap(def);
      SpawnToolFromSave(def, t);
    }

  // A negative value means no police were on the way. Zero still counts as a call, with its time
  // run out.
  if (d.policeSecondsLeft >= 0) {
    policeCalled = true;
    SetPoliceTimer(d.policeSecondsLeft);
  }
  services->hud->applySceneSettings();
  ShowStartBackground(GetCurrentDayName(d.dayCount), std::to_string(GetCurrentDayNumber(d.dayCount)));
  services->hint(HintText::SaveLoaded);
  // Set last, so "ok" means that every step above has been passed.
  loadOutcome = "ok";
}

void GameScript::SpawnToolFromSave(const ToolRef& toolScr, const SerializableToolInfo& toolInfo) {
  if (!toolScr) return;
  auto& res = engine().resources();
  hv::GameObject* obj = nullptr;
  // A tool without a usable model becomes a bare object under its name, so it still lies in the
  // scene and still counts as evidence.
  if (!toolScr->toolModel.empty() && res.hasTemplate(toolScr->toolModel)) obj = res.instantiate(toolScr->toolModel);
  if (!obj) obj = engine().createObject(toolScr->toolName);
  obj->setName(toolScr->toolName);
  obj->setLayer(kToolLayer);
  obj->setTag("Tool");
  // A syringe needs its own component; both kinds are then filled in through the same
  // ToolInteractable pointer.
  ToolInteractable* lying = toolScr->isSyringe() ? obj->addComponent<Syringe>() : obj->addComponent<ToolInteractable>();
  lying->tool = toolScr;
  lying->isBloody = toolInfo.isBloody;
  lying->hasPlayersFingerprints = toolInfo.containsFingerprints;
  // Its own blood only: the material the tool's copies share stays clean.
  lying->dirtiness = toolInfo.isBloody ? WeaponEquipScript::kBloodyDirtiness : 0.0f;
  // The model's solid colliders give way to the one added below. Done the other way round, this
  // loop could switch off the new one too.
  for (hv::Collider* c : obj->getComponentsInChildren<hv::Collider>(true))
    if (!c->isTrigger) c->setEnabled(false);
  if (InteractionScript* hands = interactionScript.live(); hands && hands->physics)
    hands->physics->addToolCollider(*obj);
  else obj->addComponent<hv::BoxCollider>();
  obj->transform().setPositionAndRotation(toolInfo.posAndRotation.pos, toolInfo.posAndRotation.rot);
  // Registered once its blood, fingerprints and place are set, so the evidence never sees a
  // half-filled tool.
  GameServices::of(engine()).evidence->addToolEvidence(*lying);
}

void GameScript::SpawnRagdollFromSavedGame(const std::shared_ptr<const NPCScript>& def,
                                           const SerializableBodyInfo& corpseInfo) {
  // A body whose definition or model can't be found is left out without a message.
  if (!def || def->ragdollModelPath.empty() || !engine().resources().hasTemplate(def->ragdollModelPath)) return;
  hv::GameObject* ragdoll = engine().resources().instantiate(def->ragdollModelPath);
  if (!ragdoll) return;
  ragdoll->setName(def->npcName);
  auto* body = ragdoll->addComponent<CorpsePropertiesScript>();
  body->victimName = corpseInfo.npcName;
  body->bodyState = static_cast<CorpsePropertiesScript::BodyState>(corpseInfo.bodyState);
  ragdoll->transform().setPosition(hv::Vec3::zero());
  RagdollSavingModule::SetRagdollTransformInfo(ragdoll->transform(), corpseInfo.posAndRotofChildren);
  // The whole body gets its layer first and the hips get theirs afterwards; in the other order the
  // hips would lose the layer they are dragged by.
  StaticFunctions::SetLayerRecursively(ragdoll, Interactable::kRagdollLayer);
  if (hv::Transform* hips = ragdoll->transform().find(RagdollSavingModule::hipsHierarchyName)) {
    hv::GameObject& hg = hips->gameObject();
    hg.setTag(Corpse::kTag);
    hg.setLayer(Interactable::kDraggableHipsLayer);
    // The model may carry this component already, and a second one is not wanted.
    if (!hg.getComponent<Corpse>()) hg.addComponent<Corpse>();
  } else {
    hv::Log::warning("the saved body of {} has no hips to pull it by", def->npcName);
  }
  for (auto* skin : ragdoll->getComponentsInChildren<hv::SkinnedMeshRenderer>(true)) skin->updateWhenOffscreen = true;
  // Registered whether or not a locker takes it below, so CountBodies and the next save find it
  // either way.
  if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->AddCorpse(*body);
  if (corpseInfo.lockerData.isHidden) {
    // A locker with room takes it; without one the body lies where it was, in plain sight.
    if (GameServices::of(engine()).savedHidingSpots->putBodyInLocker(corpseInfo.lockerData.lockerID, *body)) {
      body->lockerStruct = corpseInfo.lockerData;
    } else {
      hv::Log::warning("no locker {} has room for the saved body of {}; it lies in the open",
                       corpseInfo.lockerData.lockerID, def->npcName);
      // Cleared so that the next save, which copies lockerStruct, doesn't record the body as
      // hidden.
      body->lockerStruct = {};
    }
  }
}

// bodies counts the live entries of the registry and lying those of them active in the scene, so
// three bodies with one inactive give 3 and 2. inLockers is counted from the lockers themselves,
// and a hidden body can figure in both bodies and inLockers.
GameScript::BodyTally GameScript::CountBodies() {
  BodyTally t;
  if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine()))
    for (auto& r : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* body = r.live()) {
        t.bodies++;
        if (body->gameObject().activeInHierarchy()) t.lying++;
      }
  for (auto& r : lockersInScene)
    if (LockerHidingSpot* spot = r.live(); spot && spot->HoldsABody()) t.inLockers++;
  return t;
}
