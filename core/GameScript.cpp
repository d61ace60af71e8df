/*
 * Sets up a school day and serves as the hub that the characters, the player and the windows refer
 * to. StartNewGame builds the player, starts the spawn routines and then settles who the rival is.
 * The routines put characters together through BuildNPC and file them in shared lists, which the
 * rival draw and the search for the senpai read, so those steps must come later. Scene objects are
 * held as references asked with live(), and a step whose object is gone is usually skipped. The
 * player's model, outline shaders, fades and the victim note are handled here too.
 */
#include "core/GameScript.h"

#include "core/GameServices.h"
#include "npc/NPCColliderScript.h"
#include "core/SceneSingleton.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/MaterialRenderer.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/ui/Text.h"
#include <algorithm>

#include "core/DeskScript.h"
#include "core/DistantAnimatorSwitcher.h"
#include "core/GetHandScript.h"
#include "core/StudentMapIconScript.h"
#include "crime/CorpsePropertiesScript.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "npc/PlaceToSit.h"
#include "player/InteractionScript.h"
#include "player/ItemInteractable.h"
#include "player/PlayerInventory.h"
#include "story/QuestItems.h"
#include "player/AnimatorEventScript.h"
#include "player/InteractionPhysics.h"
#include "player/ToolInteractable.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "player/ThirdPersonCam.h"
#include "ui/TipScript.h"
#include "core/MathExtension.h"
#include "core/StaticFunctions.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AvatarBlinker.h"
#include "platform/anim/AvatarLookAtHead.h"
#include "platform/physics/BoxCollider.h"
#include "platform/anim/SpringBoneHair.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "npc/NavMeshAgentNavigation.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"

GameScript* GameScript::Singleton(hv::Engine& e) { return SceneSingletons::of<GameScript>(e, true); }

std::string GameScript::LocString(const std::string& key) { return engine().localization().get(locStringTable, key); }

std::string GameScript::LocString(const std::string& key, const std::vector<std::string>& args) {
  return engine().localization().format(locStringTable, key, args);
}

// Nothing is loaded here: the icon travels as its path, which the map icons and the victim note
// take as it is.
std::string GameScript::LoadCharacterIcon(const NPCScript& def) const { return def.contactIconPath; }

void GameScript::FreezeAllNPCS() {
  // NPCGoneHome destroys a character without taking it off this list, so entries whose object is
  // gone have to be passed over.
  for (auto& npc : listofnpcs)
    if (auto* n = npc.live()) n->DisableNPC();
}

void GameScript::RefreshPublicSeatsList() {
  // The list is rebuilt from nothing, so a second call neither doubles a seat nor keeps one that
  // has been destroyed.
  placesToSit.clear();
  for (PlaceToSit* place : engine().findObjectsOfType<PlaceToSit>(true)) placesToSit.push_back(place->self<PlaceToSit>());
}

hv::GameObject* GameScript::LoadResourceIfItNotNull(const std::string& path, bool state, hv::Transform* parent) {
  // Null is an ordinary answer: it comes back when state is false, when the path is empty and when
  // no template has that path. Nothing is logged, so the caller has to test the result.
  if (!state || path.empty()) return nullptr;
  if (!engine().resources().hasTemplate(path)) return nullptr;
  return engine().resources().instantiate(path, parent);
}

// ---- scene entries --------------------------------------------------------------------------

void GameScript::StartNewGame(std::string charName, std::vector<std::string> deadStudentsList, int day,
                              std::optional<std::string> rivalName, GameMode mode) {
  // The steps below lean on one another. The dead are listed before anyone spawns, PreparePlayer
  // settles playerName and the mind-controlled name before the spawn routines leave those
  // characters out, and the rival is settled before the note and the objective are written.
  enteredBy = "StartNewGame";
  sceneEntries++;
  rampageDay = day;
  rivalNameAtStart = rivalName;
  // The reference is refreshed further down, in ApplyGamePlayChangesToGame, so the scene's handler
  // is looked up here when it is not set yet.
  if (InfoHandlerScript* h = infoHandler.live() ? infoHandler.live() : InfoHandlerScript::Singleton(engine()))
    prisonerAtDayStart = h->kidnappedCharacter;
  gameMode = mode;
  engine().setTimeScale(1);
  // The names are added to whatever the list already holds. SetSecurityLevel counts entries and
  // not different names, so a name that is passed in twice weighs twice.
  deadStudents.insert(deadStudents.end(), deadStudentsList.begin(), deadStudentsList.end());
  ApplyGamePlayChangesToGame(true);
  AddOutlinesToTools(1);
  // A character that cannot be built has already sent the run back to the menu.
  if (!PreparePlayer(charName, false, false)) return;
  GameServices& hs = GameServices::of(engine());
  if (auto* controller = playerscript.live()) controller->SetSanity(ThirdPersonCam::kMaxSanity);
  MarkAlreadyDeadNPCS();
  CleanBloodFromMaterials();
  CleanBloodFromTools();
  SpawnProps();
  // Teachers go first because BuildNPC hands teacherslist to the story characters and students it
  // builds afterwards.
  startRoutine(SpawnTeachers());

  InfoHandlerScript* h = infoHandler.live();
  // Without a handler the reputation counts as 0 and the attraction as 1, so the day 6 story
  // rival, which needs an attraction of 5, cannot come up.
  int carriedReputation = h ? h->CurrentReputation() : 0;
  int attraction = h ? h->senpaiAttractionLevel : 1;
  // A story rival is searched for among the students, so SpawnMajorCharacters is given no name.
  // The test of rival right after startRoutine relies on the routine having run up to its first
  // wait by then. A rival who is dead, gone or taken away is not built, and no note is prepared.
  auto storyRival = [&](const std::string& name, const std::string& key) {
    startRoutine(SpawnMajorCharacters(true, std::nullopt));
    startRoutine(SpawnNPCS(true, name));
    if (rival.live()) PrepareVictimInfo(LocString(key));
  };
  // The order of the cases matters. Day 6 has its own rival only when no name was given, the mode
  // is Yandere and the attraction is 5. Day 1 is tested before rivalName, so a name passed in on
  // day 1 is ignored, and it is the one case that starts the reputation at 0 instead of carrying
  // it over.
  if (day == 6 && !rivalName && mode == GameMode::Yandere && attraction == 5) {
    storyRival(kSecondStoryRival, "GameStartRudvikRival");
    startReputation = carriedReputation;
  } else if (day == 1) {
    storyRival(kFirstStoryRival, "GameStartVelisseKorunda");
    SendFirstRivalNotifications();
    startReputation = 0;
  } else if (rivalName) {
    startRoutine(SpawnMajorCharacters(true, rivalName));
    startRoutine(SpawnNPCS(true, rivalName));
    startReputation = carriedReputation;
  } else {
    startRoutine(SpawnMajorCharacters(true, std::nullopt));
    startRoutine(SpawnNPCS(true, std::nullopt));
    // The draw reads lists that the two spawn routines above have just filled, so it cannot move
    // before them. Yangire draws from listOfNpcsExcludingTeachers, the other modes from
    // aliveFemaleStudents.
    if (mode == GameMode::Yangire)
      GetRandomRival();
    else
      GetFemaleRival();
    if (rival.live()) {
      rivalInfo = rival->npc;
      PrepareVictimInfo(CheckGenderAndReturnLocVictimTex(mode));
    }
    startReputation = carriedReputation;
  }
  hs.hud->setReputation(startReputation);

  // The puppet is added after the rival has been drawn. SpawnASpecificCharacter puts a female one
  // into aliveFemaleStudents, and GetFemaleRival could otherwise pick her.
  CheckIfShouldAddControlledPuppet();
  SetSecurityLevel();
  AssignRivalObjective();
  DefineGamemode(mode);
  // A finished task whose character has no definition is left out of completedTasks, but its name
  // still reaches the conversations through restoreTasks below.
  if (h && allNPCDefinitions)
    for (const std::string& name : h->completedTasks)
      if (auto def = allNPCDefinitions->Find(name)) completedTasks.push_back(def);
  // The conversations keep the day's task lists; a new day knows only the tasks completed before.
  if (h) hs.tasks->restoreTasks({}, h->completedTasks);
  currentGamePlace = CurrentPlace::School;
  hs.hud->applySceneSettings();
  if (auto* clock = gameTimeScript.live())
    clock->StartClock(8, 0);
  else
    hv::Log::error("the school hub has no clock");
  CheckDevice();
  RememberOutlineSetting(0);
  ShowStartBackground(GetCurrentDayName(day), std::to_string(GetCurrentDayNumber(day)));
  hs.ads->startSchoolAds();
}

// ---- spawning -----------------------------------------------------------------------------

bool GameScript::IsListed(const std::vector<std::string>& list, const std::string& name) const {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Tells whether a character is elsewhere today and must be left out by the spawn routines: played
// by the player, barred by the save, kidnapped, or walking as the controlled puppet. The tests for
// empty names keep a blank record from matching. The puppet is spawned by
// CheckIfShouldAddControlledPuppet, so without the last test it would stand in the school twice.
// The first two tests work without a handler.
bool GameScript::IsTakenAway(const std::string& name) const {
  if (!mindControlledCharacterName.empty() && name == mindControlledCharacterName) return true;
  if (IsListed(notSpawnedAliveFromSave, name)) return true;
  auto* h = infoHandler.live();
  if (!h) return false;
  if (!h->kidnappedCharacter.empty() && name == h->kidnappedCharacter) return true;
  return h->controlledPuppetCharacterInfo.doesExist && name == h->controlledPuppetCharacterInfo.characterName;
}

// Puts one character together in stages: the object with its collider, body and agent, then the
// Interactable and its voice, then the model and the ragdoll, and last the hub's references. A
// model or ragdoll without a template does not stop it; the NPC comes back without that part, and
// a warning is logged just for the Student and OneByOne roles. Filing the NPC in the hub's lists
// is left to the caller, since each role belongs in different ones.
Interactable* GameScript::BuildNPC(const std::shared_ptr<const NPCScript>& def, const hv::Vec3& position, SpawnRole role, bool puppet) {
  hv::GameObject* obj = engine().createObject(def->npcName);
  obj->setLayer(kNPCLayer);
  obj->setTag("NPC");
  obj->transform().setPosition(position);
  // The order matters to whoever reads the first component of a kind.
  auto* capsule = obj->addComponent<hv::CapsuleCollider>();
  capsule->height = 2.0f;
  capsule->center = {0, 1, 0};
  capsule->radius = 0.3f;
  // Kinematic, so the navigation agent moves the body and gravity or collisions do not.
  obj->addComponent<hv::Rigidbody>()->isKinematic = true;
  auto* agent = obj->addComponent<hv::NavMeshAgent>();
  agent->setSpeed(Interactable::kWalkSpeed);
  agent->setObstacleAvoidance(hv::ObstacleAvoidance::Low);
  agent->setPriority(50);
  agent->setStoppingDistance(0);
  agent->setRadius(0.25f);
  auto* nav = obj->addComponent<NavMeshAgentNavigation>();
  nav->agent = agent->self<hv::NavMeshAgent>();
  auto* npc = obj->addComponent<Interactable>();
  auto* voice = obj->addComponent<hv::AudioSource>();
  voice->playOnAwake = false;
  voice->spatialBlend = 1.0f;
  voice->maxDistance = 8.0f;
  voice->outputAudioMixerGroup = audioMixer;

  auto& res = engine().resources();
  if (res.hasTemplate(shadowProjector))
    if (hv::GameObject* shadow = res.instantiate(shadowProjector, &obj->transform())) shadow->transform().setLocalPosition({0, 0.845f, 0.14f});

  bool warn = role == SpawnRole::Student || role == SpawnRole::OneByOne;
  // The puppet takes normalModelPath, the same path that the player's mind-controlled character
  // and SpawnNPCByName use. The others take LOD_ModelPath.
  const std::string& modelPath = puppet ? def->normalModelPath : def->LOD_ModelPath;
  hv::GameObject* model = nullptr;
  if (!modelPath.empty() && res.hasTemplate(modelPath)) model = res.instantiate(modelPath, &obj->transform());
  if (model) {
    // The hair springs sit on the model's "secondary" node. A model without that node still adds
    // an empty list, so modelvisuals gains one entry for each model built here.
    std::vector<hv::Ref<hv::SpringBoneHair>> hair;
    if (hv::Transform* secondary = model->transform().find("secondary"))
      for (auto* b : secondary->gameObject().getComponents<hv::SpringBoneHair>()) hair.push_back(b->self<hv::SpringBoneHair>());
    modelvisuals.push_back(std::move(hair));
    npc->animatedModel = model->ref();
    if (auto* animator = model->getComponentInChildren<hv::Animator>(true)) {
      LoadNPCController(*animator);
      animator->setCullingMode(hv::AnimatorCullingMode::CullCompletely);
    }
    ShowNPCOutlines(model);
  } else if (warn) {
    hv::Log::warning("{} doesn't have an original model.", def->npcName);
  }
  hv::GameObject* ragdoll = nullptr;
  // Unlike the model, the ragdoll is made without a parent, so it does not move along with the
  // NPC's object.
  if (!def->ragdollModelPath.empty() && res.hasTemplate(def->ragdollModelPath)) ragdoll = res.instantiate(def->ragdollModelPath);
  if (ragdoll) {
    // The body waits switched off until the NPC ends: every ragdoll is made at the origin, and
    // left on until the NPC's first frame they would all pile into one another there.
    ragdoll->setActive(false);
    ragdoll->transform().setPosition(hv::Vec3::zero());
    npc->ragdollModel = ragdoll->ref();
    npc->corpsePropertiesScript = hv::refOf(ragdoll->addComponent<CorpsePropertiesScript>());
  } else if (warn) {
    hv::Log::warning("{} doesn't have a ragdoll.", def->npcName);
  }
  // Teachers and characters spawned one by one are built without the skirt even when their
  // definition asks for it.
  if ((role == SpawnRole::Student || role == SpawnRole::StoryCharacter) && def->applySkirtShadow) {
    if (model) GetHandScript::CreateCensorshipSkirt(model);
    if (ragdoll) GetHandScript::CreateCensorshipSkirt(ragdoll);
  }

  npc->soundSource = voice->self<hv::AudioSource>();
  npc->gaspMale = maleGasp;
  npc->gaspFemale = gaspFemale;
  npc->screamMale = screamMale;
  npc->screamFemale = screamFemale;
  npc->npc = def;
  npc->GameCore = self<GameScript>();
  npc->stringTable = "NPCSpeech";
  npc->cam = cam;
  npc->detectionArrowParent = detectionArrowParent;
  npc->detectionArrowPrefab = detectionArrowGO;
  npc->mat = NPCColliderScript::DeveloperViewMaterial();
  npc->tipScript = tipScript;
  npc->interactionScript = interactionScript;
  npc->gameTime = gameTimeScript;
  npc->passiveText = passiveText;
  npc->player = player;
  npc->publicSeats = publicSeats;
  // A teacher is not given the list of teachers, and a character spawned one by one gets no door
  // to go home through.
  if (role != SpawnRole::Teacher) npc->teachers = teacherslist;
  if (role != SpawnRole::OneByOne) npc->goHomeNpcGO = goToHomeNPCDoor;
  return npc;
}

void GameScript::ApplyRelationship(Interactable& npc) {
  auto* h = infoHandler.live();
  // Without a handler or a definition the NPC keeps the relationship it was built with.
  if (!h || !npc.npc) return;
  // The NPC tells the phone's contact list itself.
  npc.SetRelationship(static_cast<int>(GetRelationship(npc)));
}

// Hangs a key on the model's root bone, so that it moves with the character. A null model is
// accepted because the callers pass the result of live() straight in; a model without that bone
// gets no key either. When keyType lies outside gameItems, the key keeps the item its prefab came
// with.
hv::GameObject* GameScript::AddKeyToNPC(int keyType, hv::GameObject* model) {
  if (!model) return nullptr;
  hv::Transform* root = model->transform().find(rootHierarchyName);
  auto& res = engine().resources();
  if (!root || !res.hasTemplate(keyPrefabPath)) return nullptr;
  hv::GameObject* key = res.instantiate(keyPrefabPath, root);
  if (!key) return nullptr;
  if (auto* item = key->getComponent<ItemInteractable>()) {
    if (keyType >= 0 && keyType < static_cast<int>(gameItems.size())) item->item = gameItems[keyType];
    item->alertNpcsAroundIfStolen = true;
  }
  return key;
}

// Hangs a map icon under the NPC, so it follows the character around. The tint goes to the script
// and also straight to the sprite, so the colour is right even on a prefab without the script; in
// that case null comes back although the icon exists. The portrait is not set here:
// LoadCharacterIconsForMapIcons fills it in for the icons collected in studentMapIcons.
StudentMapIconScript* GameScript::AddAMapIcon(const std::shared_ptr<const NPCScript>& npcInfo, hv::GameObject& npcObject, bool isRival) {
  auto& res = engine().resources();
  if (!res.hasTemplate(studentMapIcon)) return nullptr;
  hv::GameObject* icon = res.instantiate(studentMapIcon, &npcObject.transform());
  if (!icon) return nullptr;
  icon->transform().setLocalPosition(hv::Vec3::zero());
  hv::Color tint = isRival ? StudentMapIconScript::kRivalColor : StudentMapIconScript::kOtherColor;
  auto* script = icon->getComponent<StudentMapIconScript>();
  if (script) {
    script->npc = npcInfo;
    script->color = tint;
    studentMapIcons.push_back(script->self<StudentMapIconScript>());
  }
  if (auto* sprite = icon->getComponentInChildren<hv::SpriteRenderer>(true)) sprite->color = tint;
  return script;
}

void GameScript::LoadCharacterIconsForMapIcons() {
  for (auto& icon : studentMapIcons)
    if (auto* i = icon.live(); i && i->npc) i->characterIcon = LoadCharacterIcon(*i->npc);
}

// Blackens a character in both sets of renderers: the skinned ones among the MaterialRenderer
// components, and the engine's own skinned meshes. The slots are pointed at a black material
// instead of changing the material they held, which other characters may share. Each black
// material is made at the first call and reused, so a later change to it would show on the bodies
// burned before.
void GameScript::SetBurnedMaterial(hv::GameObject* characterObject) {
  if (!characterObject) return;
  if (!blackMat) {
    blackMat = std::make_shared<Material>();
    blackMat->name = "Burned";
    blackMat->colors["_Color"] = hv::Color{0, 0, 0, 1};
  }
  for (MaterialRenderer* r : characterObject->getComponentsInChildren<MaterialRenderer>(true)) {
    if (!r->skinned) continue;
    for (auto& m : r->sharedMaterials) m = blackMat;
  }
  if (!blackRenderMat) blackRenderMat = hv::Material::create("Lit", hv::Color{0, 0, 0, 1}, "Burned");
  // The slot count is kept: a mesh with three materials gets three black ones. One with none still
  // gets a single slot, as the count is raised to at least 1.
  for (hv::SkinnedMeshRenderer* r : characterObject->getComponentsInChildren<hv::SkinnedMeshRenderer>(true))
    r->setSharedMaterials(std::vector<std::shared_ptr<hv::Material>>(std::max<std::size_t>(1, r->sharedMaterials().size()), blackRenderMat));
}

// Hands the animator to a DistantAnimatorSwitcher on a child sphere and switches it off until
// something enables it again. When the sphere has no template the method leaves before that, so
// the animator goes on running.
void GameScript::AddAnimatorSwitcher(hv::GameObject* characterObject, hv::Animator* characterAnimator, float radiusToSet) {
  auto& res = engine().resources();
  if (!characterObject || !res.hasTemplate(animatorSwitcherSphere)) return;
  hv::GameObject* sphere = res.instantiate(animatorSwitcherSphere, &characterObject->transform());
  if (!sphere) return;
  if (auto* s = sphere->getComponent<DistantAnimatorSwitcher>()) s->thisNPCAnimator = hv::Ref<hv::Animator>(characterAnimator);
  if (characterAnimator) characterAnimator->setEnabled(false);
  sphere->transform().setLocalScale(defaultScale * radiusToSet);
}

void GameScript::LoadQuestObjects(const std::vector<std::string>& ids) {
  // One id is looked for and the others are ignored. Without an inventory the test below cannot
  // find the sketchbook, so it is laid out.
  if (std::find(ids.begin(), ids.end(), "Ilvar Nemby") == ids.end()) return;
  // A sketchbook the save already carries in the inventory must not lie on the grounds as well.
  if (auto* inv = PlayerInventory::Singleton(engine()); inv && inv->HasItem(questitems::kSketchbookId)) return;
  InstantiateQuestSpecificItem(0);
}

void GameScript::InstantiateQuestSpecificItem(int characterID) {
  if (characterID != 0) return;
  if (engine().resources().hasTemplate(questitems::kSketchbookTemplate)) engine().resources().instantiate(questitems::kSketchbookTemplate);
}

// Compares by name and is false until rival is set, whatever name the spawn routine was asked to
// look for.
bool GameScript::CheckIfIsARival(const NPCScript& npcInfo) const { return rival.live() && rival->npc && rival->npc->npcName == npcInfo.npcName; }

// Each of the three spawn routines ends with this call, after waits of 0.01, 0.1 and 1 second, so
// DeskAssignTrigger reaches the same desk several times while a day starts and has to bear
// repetition.
void GameScript::AssignDesksToNPCS() {
  hv::GameObject* parent = desks.live();
  if (!parent) return;
  for (int i = 0; i < parent->transform().childCount(); ++i)
    if (auto* desk = parent->transform().child(i)->gameObject().getComponent<DeskScript>()) desk->DeskAssignTrigger();
}

namespace {
// Picks a random place in a flat box. Only x and z are drawn; the height comes from the lower
// corner, so everyone of a kind starts on one level and the y of the upper corner is not read.
hv::Vec3 spawnPoint(hv::Random& r, bool teacher) {
  const hv::Vec3& lo = teacher ? GameScript::kTeacherSpawnMin : GameScript::kStudentSpawnMin;
  const hv::Vec3& hi = teacher ? GameScript::kTeacherSpawnMax : GameScript::kStudentSpawnMax;
  return {r.range(lo.x, hi.x), lo.y, r.range(lo.z, hi.z)};
}
}  // namespace

hv::Routine GameScript::SpawnTeachers() {
  for (auto& t : teachers) {
    if (!t.NPC) continue;
    const std::string& name = t.NPC->npcName;
    bool staff = t.NPC->npcID == FixedNPCId::StaffNotTeacher;
    if (!staff && (IsListed(deadStudents, name) || IsTakenAway(name))) continue;
    Interactable* npc = BuildNPC(t.NPC, spawnPoint(engine().random(), true), SpawnRole::Teacher);
    npc->isATeacher = !staff;
    ApplyRelationship(*npc);
    listofnpcs.push_back(npc->self<Interactable>());
    // Staff who do not teach are in listofnpcs but stay out of teacherslist, and they carry a
    // different key below.
    if (!staff) teacherslist.push_back(npc->self<Interactable>());
    hv::GameObject* model = npc->animatedModel.live();
    if (t.NPC->npcID == FixedNPCId::KeyItemTeacher) AddKeyToNPC(kKeyOfTeacher48, model);
    if (staff) AddKeyToNPC(kKeyOfStaff50, model);
    AddAMapIcon(t.NPC, npc->gameObject(), false);
  }
  // Everyone has been built before this first pause, which is what lets StartNewGame use the lists
  // as soon as startRoutine returns. Putting a wait inside the loop would break that. Just the
  // desks are left for later.
  co_await hv::WaitSeconds(0.01);
  AssignDesksToNPCS();
}

hv::Routine GameScript::SpawnMajorCharacters(bool isDead, std::optional<std::string> rivalName) {
  for (auto& c : playableCharactersList) {
    if (!c.NPC) continue;
    const std::string& name = c.NPC->npcName;
    // isDead does not describe a character: true means that names in deadStudents are left out.
    // playerName was settled by PreparePlayer, and skipping it keeps the player from meeting a
    // double.
    if ((isDead && IsListed(deadStudents, name)) || name == playerName) continue;
    if (name.empty() || IsListed(goneStudents, name) || IsTakenAway(name)) continue;
    Interactable* npc = BuildNPC(c.NPC, spawnPoint(engine().random(), false), SpawnRole::StoryCharacter);
    // Must come before AddAMapIcon below. CheckIfIsARival compares with rival, and its answer
    // chooses the colour of the icon.
    if (rivalName && name == *rivalName) {
      rival = npc->self<Interactable>();
      rivalInfo = c.NPC;
    }
    listofnpcs.push_back(npc->self<Interactable>());
    listOfNpcsExcludingTeachers.push_back(npc->self<Interactable>());
    ApplyRelationship(*npc);
    AddAMapIcon(c.NPC, npc->gameObject(), CheckIfIsARival(*c.NPC));
  }
  co_await hv::WaitSeconds(0.1);
  AssignDesksToNPCS();
}

hv::Routine GameScript::SpawnNPCS(bool excludenpcs, std::optional<std::string> rivalName) {
  for (auto& s : studentInformation) {
    if (!s.NPC) continue;
    const std::string& name = s.NPC->npcName;
    bool isRival = rivalName && name == *rivalName;
    bool dead = IsListed(deadStudents, name);
    // With excludenpcs false, dead students are built again, except for the rival: a dead one is
    // left out either way. Characters who went home or were taken away are skipped in both cases.
    if ((isRival && dead) || (excludenpcs && dead) || IsListed(goneStudents, name) || IsTakenAway(name)) continue;
    Interactable* npc = BuildNPC(s.NPC, spawnPoint(engine().random(), false), SpawnRole::Student);
    listofnpcs.push_back(npc->self<Interactable>());
    bool blind = s.NPC->npcID == FixedNPCId::Blind;
    // The Blind student goes into listofnpcs but into neither of the lists that GetRandomRival and
    // GetFemaleRival draw from, so no draw can make that student the rival.
    if (!blind) listOfNpcsExcludingTeachers.push_back(npc->self<Interactable>());
    if (!blind && s.NPC->gender == NPCScript::Gender::Female) aliveFemaleStudents.push_back(npc->self<Interactable>());
    ApplyRelationship(*npc);
    if (isRival) {
      rival = npc->self<Interactable>();
      rivalInfo = s.NPC;
    }
    AddAMapIcon(s.NPC, npc->gameObject(), CheckIfIsARival(*s.NPC));
    if (s.NPC->npcID == FixedNPCId::KeyItemStudent) AddKeyToNPC(kKeyOfStudent14, npc->animatedModel.live());
  }
  co_await hv::WaitSeconds(1.0);
  AssignDesksToNPCS();
}

Interactable* GameScript::SpawnASpecificCharacter(int ID, const hv::Vec3& position, bool shouldBeTracked, bool disablePathSystem) {
  // ID is a position in studentInformation, not the npcID of a definition. A position outside the
  // list and an entry without a definition both give a warning and null.
  if (ID < 0 || ID >= static_cast<int>(studentInformation.size()) || !studentInformation[ID].NPC) {
    hv::Log::warning("no student at index {} to spawn", ID);
    return nullptr;
  }
  return SpawnASpecificCharacter(studentInformation[ID].NPC, position, shouldBeTracked, disablePathSystem, false);
}

// Spawns a character without asking whether it is dead, gone or taken away, so the caller must
// decide that first. It also sets no relationship, adds no map icon and assigns no desk. A female
// character does join aliveFemaleStudents, and so can be drawn as a rival afterwards.
Interactable* GameScript::SpawnASpecificCharacter(const std::shared_ptr<const NPCScript>& npcInfo, const hv::Vec3& position,
                                                  bool shouldBeTracked, bool disablePathSystem, bool isAControlledPuppet) {
  if (!npcInfo) return nullptr;
  Interactable* npc = BuildNPC(npcInfo, position, SpawnRole::OneByOne, isAControlledPuppet);
  npc->disablePathfinding = disablePathSystem;
  listofnpcs.push_back(npc->self<Interactable>());
  if (npcInfo->gender == NPCScript::Gender::Female) aliveFemaleStudents.push_back(npc->self<Interactable>());
  // There is one tracked character at a time, and a later tracked spawn replaces it.
  // FirstDayKitchenTrigger reads this reference to find its guest.
  if (shouldBeTracked) trackedNPC = npc->self<Interactable>();
  if (isAControlledPuppet) {
    npc->isAControlledPuppet = true;
    npc->disableVision = true;
  }
  return npc;
}

// Every NPC model plays the same controller, and a controller never changes once loaded, so
// the first model loads it and the others share that one: with one copy per NPC a school of
// hundreds kept hundreds of identical state machines apart in memory, and every frame's
// parameter and transition lookups paid a cache miss per NPC for them. A model with another
// clip library (or a changed controller path) loads its own, as the check of the states'
// clips against the library has to be made again; a refused load is not kept, so the next
// model tries (and reports) again, as each did before.
void GameScript::LoadNPCController(hv::Animator& animator) {
  if (npcController_ && npcControllerPath_ == controller && npcControllerClips_ == animator.clipLibrary()) {
    animator.setController(npcController_);
    return;
  }
  if (!animator.loadController(controller)) return;
  npcController_ = animator.controller();
  npcControllerPath_ = controller;
  npcControllerClips_ = animator.clipLibrary();
}

// Makes a bare model with the NPC controller, not a working NPC: it has no Interactable and is
// entered in no list. The search covers studentInformation alone and ends at the first entry with
// the name, so if that entry has no usable model the answer is null.
hv::GameObject* GameScript::SpawnNPCByName(const std::string& npcName) {
  for (auto& s : studentInformation) {
    if (!s.NPC || s.NPC->npcName != npcName) continue;
    auto& res = engine().resources();
    if (s.NPC->normalModelPath.empty() || !res.hasTemplate(s.NPC->normalModelPath)) return nullptr;
    hv::GameObject* model = res.instantiate(s.NPC->normalModelPath);
    if (auto* animator = model ? model->getComponentInChildren<hv::Animator>(true) : nullptr) LoadNPCController(*animator);
    return model;
  }
  return nullptr;
}

// ---- the new school day ---------------------------------------------------------------------

std::string GameScript::GetCurrentDayName(int day) {
  // These names are also localization keys, which ShowStartBackground looks up. Day 8 gives (8 -
  // 1) % 5 = 2, which is Wednesday. Days outside 1 to 15 fall back to Monday.
  static const char* const kWeek[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
  if (day < 1 || day > 15) return "Monday";
  return kWeek[(day - 1) % 5];
}

// Turns the school day into a day of the month and skips two days for each weekend. Day 5, a
// Friday, gives 16 and day 6, the next Monday, gives 19; day 11 gives 26. Days outside 1 to 15
// give 0.
int GameScript::GetCurrentDayNumber(int day) {
  if (day >= 1 && day <= 5) return day + 11;
  if (day >= 6 && day <= 10) return day + 13;
  if (day >= 11 && day <= 15) return day + 15;
  return 0;
}

// Has to run before the steps that read infoHandler, which is looked up anew here. gameMode must
// already be set when withCamera is true, because ChangeMyRivalText chooses its wording by it.
void GameScript::ApplyGamePlayChangesToGame(bool withCamera) {
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton(engine()));
  GameServices::of(engine()).hud->applyGamePlayChanges(withCamera);
  if (auto* i = interactionScript.live()) i->canAttendClasses = true;
  if (withCamera) ChangeMyRivalText();
}

void GameScript::ChangeMyRivalText() {
  const std::string& key = gameMode == GameMode::Yangire ? myVictimLocStr : myRivalLocStr;
  std::string text = LocString(key);
  if (auto* t = myRivalPhoneText.live()) t->setText(text);
  if (auto* t = myRivalPhoneContentText.live()) t->setText(text);
}

// Lays out the tools as loose bodies. The box on the tool itself is a trigger and cannot carry it,
// so each tool also ends up with a solid shape from one of three sources: the box on the model's
// root copied to the body, another solid collider inside the model, or a plain box of
// kToolColliderSize.
void GameScript::SpawnProps() {
  auto& res = engine().resources();
  for (const ToolInformation& info : toolInformation) {
    if (!info.toolScript) continue;
    hv::GameObject* tool = engine().createObject(info.toolScript->toolName);
    tool->addComponent<hv::Rigidbody>();
    tool->addComponent<hv::BoxCollider>()->isTrigger = true;
    tool->addComponent<ToolInteractable>()->tool = info.toolScript;
    tool->setTag("Tool");
    tool->transform().setPosition(info.position);
    if (!info.model.empty() && res.hasTemplate(info.model))
      if (hv::GameObject* model = res.instantiate(info.model, &tool->transform())) {
        // Setting the world position drops any offset the template carries, so the model sits on
        // the tool's origin. With an offset left in, the box centre copied below would not match
        // what is seen.
        model->transform().setPosition(info.position);
        // The body's own collider is only the trigger the hands find it by; it rests on the
        // model's solid box, which becomes the body's shape (else it falls out of the world).
        if (auto* solid = model->getComponent<hv::BoxCollider>(); solid && !solid->isTrigger) {
          auto* shape = tool->addComponent<hv::BoxCollider>();
          shape->center = solid->center;
          shape->size = solid->size;
          shape->material = solid->material;
          // The copy on the body takes over, so the original is switched off; otherwise the tool
          // would have two solid boxes in one place.
          solid->setEnabled(false);
        }
      }
    // A tool without a model of its own still needs a solid shape to rest on the floor.
    bool solid = false;
    // Triggers and disabled colliders do not count, so neither the pickup trigger nor the model's
    // box switched off above is taken for a solid shape. This has to run after the copying.
    for (auto* c : tool->getComponentsInChildren<hv::Collider>(true)) solid = solid || (!c->isTrigger && c->enabled());
    if (!solid) {
      auto* box = tool->addComponent<hv::BoxCollider>();
      box->size = kToolColliderSize;
      box->material = kThrownItemPhysicMaterial;
    }
  }
}

// Differs from SpawnProps in that the tool's own model becomes the root object, no rigidbody is
// added here, and the result is registered as evidence. If the model cannot be made, an empty
// object with the tool's name stands in, so null comes back just for a null tool.
ToolInteractable* GameScript::InstantiateTool(const ToolRef& tool, const hv::Vec3& posToInstantiateAt) {
  if (!tool) return nullptr;
  auto& res = engine().resources();
  hv::GameObject* obj = nullptr;
  if (!tool->toolModel.empty() && res.hasTemplate(tool->toolModel)) obj = res.instantiate(tool->toolModel);
  if (!obj) obj = engine().createObject(tool->toolName);
  auto* interactable = obj->addComponent<ToolInteractable>();
  interactable->tool = tool;
  GameServices::of(engine()).evidence->addToolEvidence(*interactable);
  obj->setName(tool->toolName);
  obj->setLayer(kToolLayer);
  obj->setTag("Tool");
  obj->addComponent<hv::BoxCollider>();
  obj->transform().setPosition(posToInstantiateAt);
  return interactable;
}

void GameScript::MarkAlreadyDeadNPCS() {
  for (const std::string& name : deadStudents) MarkThisNPCAsDead(name);
}

// Works on the model that PreparePlayer has built, so it has to be called after it; without a
// model or its GetHandScript nothing happens.
void GameScript::CleanBloodFromMaterials() {
  hv::GameObject* model = instantiatedPlayerModel.live();
  auto* hand = model ? model->getComponent<GetHandScript>() : nullptr;
  if (!hand) return;
  for (auto& m : hand->bloodsplatterablemats)
    if (m) m->setFloat("_Dirtiness", 0);
}

void GameScript::CleanBloodFromTools() {
  for (auto& m : bloodSplatterableToolMaterials)
    if (m) m->SetFloat(ToolScript::kDirtiness, 0);
}

void GameScript::SetSecurityLevel() {
  // Deaths of the current day do not count yet: with 7 names in deadStudents and 2 in
  // listOfStudentsWhoDiedThisDay, earlier is 5. Below kCamerasFromDeaths the level is left alone
  // and nothing is placed. Level 1 places the cameras, and level 2 adds the metal detectors to
  // them.
  int earlier = static_cast<int>(deadStudents.size()) - static_cast<int>(listOfStudentsWhoDiedThisDay.size());
  if (earlier < kCamerasFromDeaths) return;
  auto& res = engine().resources();
  securityLevel = earlier >= kDetectorsFromDeaths ? 2 : 1;
  GameServices::of(engine()).evidence->setSecurityLevel(securityLevel);
  if (res.hasTemplate(securityCamerasPath)) res.instantiate(securityCamerasPath);
  if (securityLevel == 2 && res.hasTemplate(metalDetectorsPath)) res.instantiate(metalDetectorsPath);
}

void GameScript::AssignRivalObjective() {
  if (auto* r = rival.live()) {
    std::string text = engine().localization().format(locObjectivesTable, "GetRidOf", {r->npc->npcName});
    GameServices::of(engine()).hud->setMainObjective(text);
    return;
  }
  // The rival can be absent at this point, for instance when the draw found nobody or the named
  // one was not spawned. The objective then follows once rival is set.
  startRoutine(WaitUntilRivalIsNotNull());
}

hv::Routine GameScript::WaitUntilRivalIsNotNull() {
  auto rivalThere = [this] { return rival.live() != nullptr; };
  // There is no time limit: while no rival is set, the routine simply stays pending.
  co_await hv::WaitUntil(rivalThere);
  std::string text = engine().localization().format(locObjectivesTable, "GetRidOf", {rival->npc->npcName});
  GameServices::of(engine()).hud->setObjectiveTitle(text);
}

// Must run after the spawn routines, because SetSenpai searches listofnpcs. The exams are switched
// on for day 2 before the modes part, so they appear in each of them. Yangire hides the senpai's
// desk scripts and phone menu and returns early, which leaves senpai unset there.
void GameScript::DefineGamemode(GameMode mode) {
  auto* h = infoHandler.live();
  if (h && h->dayCount == 2)
    if (auto* e = exams.live()) e->setActive(true);
  if (mode == GameMode::Yangire) {
    if (auto* controller = playerscript.live()) controller->YangireModeLoveBG();
    if (auto* d = senpaiDeskScripts.live()) d->setActive(false);
    if (auto* m = phoneSenpaiMenu.live()) m->setActive(false);
    return;
  }
  SetSenpai();
  if (!h) return;
  // Attraction level 3 counts on day 3 alone, while level 2 brings the love letter on whatever day
  // it is found. A broken senpai ending shuts out both.
  if (h->senpaiAttractionLevel == 3 && h->dayCount == 3 && !h->senpaiEndingBroken) {
    if (auto* clock = gameTimeScript.live()) {
      PhoneNotification n;
      n.timesent = 810;
      n.caption = "Senpai";
      n.captionLocalized = LocString("Senpai");
      n.text = "SenpaiThankfulMessage";
      n.textLocalized = LocString("SenpaiThankfulMessage");
      clock->SendNotification(n);
    }
    GameServices::of(engine()).hud->initializeAppointment();
  } else if (h->senpaiAttractionLevel == 2 && !h->senpaiEndingBroken) {
    h->neededHelp = NeededHelp::LoveLetter;
  }
}

// Finds the senpai by name among the spawned characters and stores the same one in the hub, the
// interaction script and the player's controller, so the three agree. If he was not spawned, what
// they held before stays.
void GameScript::SetSenpai() {
  for (auto& n : listofnpcs) {
    Interactable* npc = n.live();
    if (!npc || !npc->npc || npc->npc->npcName != kSenpaiName) continue;
    senpai = n;
    npc->isSenpai = true;
    if (auto* i = interactionScript.live()) i->currentSenpai = n;
    if (auto* controller = playerscript.live()) controller->senpaiTransform = npc->gameObject().ref();
    return;
  }
}

Interactable* GameScript::GetSenpai() {
  // Searches again when the stored reference is unset or its character has been destroyed. The
  // result can still be null after the error is logged, so callers have to test it.
  if (!senpai.live()) SetSenpai();
  Interactable* found = senpai.live();
  if (!found) hv::Log::error("How is there no senpai?");
  return found;
}

void GameScript::CheckDevice() {
  if (engine().environment().deviceClass != hv::DeviceClass::Handheld) return;
  if (auto* b = b1.live()) b->setActive(true);
  if (auto* b = phoneButton.live()) b->setActive(true);
}

// The two arguments are used differently: the day name is looked up as a key of its own, while the
// number is filled into the "Date" text. For day 8 these are "Wednesday" and "21". Both are stored
// before the banner is looked for, so they are recorded even in a scene without one.
void GameScript::ShowStartBackground(const std::string& dayNameKey, const std::string& dayNumberKey) {
  bannerDayName = dayNameKey;
  bannerDayNumber = dayNumberKey;
  hv::GameObject* banner = startScreenAnimator.live();
  if (!banner) return;
  banner->setActive(true);
  if (auto* t = startscreentext1.live()) t->setText(LocString("Date", {dayNumberKey}));
  if (auto* t = startscreentext2.live()) t->setText(LocString(dayNameKey));
  startRoutine(PlayStartBackground());
}

hv::Routine GameScript::PlayStartBackground() {
  if (auto* banner = startScreenAnimator.live())
    if (auto* clips = banner->getComponent<hv::ClipPlayer>(); clips && clips->clipLength("Start") > 0) clips->play("Start");
  co_await hv::WaitSeconds(kBannerSeconds);
  // The banner is hidden after kBannerSeconds whether or not a clip was played. It is asked for
  // again because the object may have been destroyed during the wait.
  if (auto* banner = startScreenAnimator.live()) banner->setActive(false);
}

void GameScript::SendFirstRivalNotifications() {
  auto* clock = gameTimeScript.live();
  if (!clock) return;
  struct Line { int time; const char* key; };
  static constexpr Line kLines[] = {{803, "CurseMsg1Velisse"}, {804, "MessageTip1"}, {813, "CurseMsg2Velisse"}, {820, "CurseMsg3Velisse"}};
  // The messages are handed to the clock in one go, each with its own timesent. Each carries both
  // its key and the text in the current language.
  for (const Line& l : kLines) {
    PhoneNotification n;
    n.timesent = l.time;
    n.caption = "My Mind";
    n.captionLocalized = LocString("My Mind");
    n.text = l.key;
    n.textLocalized = LocString(l.key);
    clock->SendNotification(n);
  }
}

void GameScript::GetFemaleRival() {
  // With no pick, rival stays as it was and no victim note is prepared unless one was already set.
  // A picked entry may belong to a destroyed character, so live() is asked before its definition
  // is read.
  auto pick = MathExtension::PickRandomValue(engine(), static_cast<int>(aliveFemaleStudents.size()));
  if (!pick) return;
  rival = aliveFemaleStudents[*pick];
  rivalInfo = rival.live() ? rival->npc : nullptr;
}

void GameScript::GetRandomRival() {
  // Draws like GetFemaleRival, but from a list that holds male students and the story characters
  // as well.
  auto pick = MathExtension::PickRandomValue(engine(), static_cast<int>(listOfNpcsExcludingTeachers.size()));
  if (!pick) return;
  rival = listOfNpcsExcludingTeachers[*pick];
  rivalInfo = rival.live() ? rival->npc : nullptr;
}

std::string GameScript::CheckGenderAndReturnLocVictimTex(GameMode mode) {
  // Having no rival, or one without a definition, counts as not female, and there is one text for
  // that in both modes. The mode makes a difference for a female rival alone.
  bool female = rival.live() && rival->npc && rival->npc->gender == NPCScript::Gender::Female;
  if (!female) return LocString("GameStartMaleRivalYangire");
  return LocString(mode == GameMode::Yangire ? "GameStartFemaleRivalYangire" : "GameStartFemaleRivalYandere");
}

// Opens nothing itself: the clock receives the rival's icon path and the text together with
// kVictimWindowTime. It needs the rival to be set already and does nothing without one.
void GameScript::PrepareVictimInfo(const std::string& text) {
  auto* r = rival.live();
  auto* clock = gameTimeScript.live();
  if (!r || !clock || !r->npc) return;
  clock->ShowVictimInfo({kVictimWindowTime, LoadCharacterIcon(*r->npc), text});
}

void GameScript::CheckIfShouldAddControlledPuppet() {
  auto* h = infoHandler.live();
  if (!h || !h->controlledPuppetCharacterInfo.doesExist) return;
  // A reference, so a definition found below is stored in the handler and later calls need no
  // second search.
  auto& puppet = h->controlledPuppetCharacterInfo;
  if (!puppet.characterInformation) {
    puppet.characterInformation = allNPCDefinitions ? allNPCDefinitions->Find(puppet.characterName)
                                                    : StaticFunctions::GetNPCFromListOfNPCS(engine(), puppet.characterName);
    if (!puppet.characterInformation) {
      hv::Log::warning("the controlled puppet '{}' has no definition; it stays at home", puppet.characterName);
      GameServices::of(engine()).hint(HintText::Error);
      return;
    }
  }
  // SpawnASpecificCharacter does not look at the dead, so a puppet that has died must be stopped
  // here.
  if (IsListed(deadStudents, puppet.characterName)) return;
  SpawnASpecificCharacter(puppet.characterInformation, kPuppetSpawn, false, true, true);
}

// Shows the note and holds the player in four ways: no interaction, no walking, no camera control,
// and a hold on the pause menu. CloseVictimWindow releases the same four, so a hold added here
// needs its release there. Without the clip the text and the picture are still set.
void GameScript::OpenVictimWindow(const std::string& image, const std::string& text) {
  if (auto* w = victimScreenAnim.live())
    if (auto* clips = w->getComponent<hv::ClipPlayer>(); clips && clips->clipLength("Game_TaskButtons_Open") > 0) clips->play("Game_TaskButtons_Open");
  if (auto* t = victimText.live()) t->setText(text);
  if (auto* i = victimSprite.live()) i->sprite = image;
  victimWindowShowing = true;
  if (auto* i = interactionScript.live()) i->CanInteract = false;
  // The player reads the note: the mouse and the stick no longer turn the camera behind it.
  if (auto* controller = playerscript.live()) {
    controller->halted = true;
    controller->ToggleThirdPersonCamera(false);
  }
  GameServices::of(engine()).pauseMenu->victimWindowHolds(true);
}

void GameScript::CloseVictimWindow() {
  if (auto* w = victimScreenAnim.live())
    if (auto* clips = w->getComponent<hv::ClipPlayer>(); clips && clips->clipLength("Game_TaskButtons_Close") > 0) clips->play("Game_TaskButtons_Close");
  if (auto* t = victimText.live()) t->setText("");
  victimWindowShowing = false;
  auto* interaction = interactionScript.live();
  // A conversation holds the player as well, so closing the note during one must not give walking
  // and interaction back.
  if (interaction && interaction->isTalking) return;
  if (interaction) interaction->CanInteract = true;
  if (auto* controller = playerscript.live()) {
    controller->halted = false;
    controller->ToggleThirdPersonCamera(true);
  }
  GameServices::of(engine()).pauseMenu->victimWindowHolds(false);
}

// ---- the player's model -----------------------------------------------------------------------

hv::Transform* GameScript::HeadBone(hv::GameObject* model) { return model ? model->transform().find(hv::humanoid::kHeadPath) : nullptr; }

namespace {
// The name is both the folder and the start of the file name: "Mia" with " Ragdoll" gives
// "Characters/Mia/Mia Ragdoll". The suffix brings its own leading space.
std::string characterPath(const std::string& n, const std::string& suffix) { return "Characters/" + n + "/" + n + suffix; }
}  // namespace

// Returns the path of the player's model, but also changes the hub. When a mind-controlled
// character exists and its definition is found, that character replaces charModel,
// isPlayingAsMindControlled is set, and withGloves has no effect. If the definition cannot be
// found, the path is built from the chosen charModel, and without a name there the result is
// empty.
std::string GameScript::GetLoadedCharacterObject(bool withGloves) {
  auto* h = infoHandler.live();
  if (h && h->mindControlledCharacterInfo.doesExist) {
    auto& info = h->mindControlledCharacterInfo;
    if (!info.characterInformation)
      info.characterInformation = allNPCDefinitions ? allNPCDefinitions->Find(info.characterName)
                                                    : StaticFunctions::GetNPCFromListOfNPCS(engine(), info.characterName);
    if (info.characterInformation) {
      isPlayingAsMindControlled = true;
      mindControlledCharacterName = info.characterInformation->npcName;
      charModel = CharacterInformation{info.characterInformation, info.characterInformation->npcName};
      return info.characterInformation->normalModelPath;
    }
  }
  if (charModel.name.empty()) return {};
  return characterPath(charModel.name, withGloves ? " WGloves" : "");
}

std::string GameScript::GetLoadedCharacterRagdollObject() {
  auto* h = infoHandler.live();
  // Does not search for the definition itself, so it has to follow GetLoadedCharacterObject, which
  // stores it in the handler. Called too early, it would give the ragdoll path of charModel
  // instead of the prisoner's.
  if (h && h->mindControlledCharacterInfo.doesExist && h->mindControlledCharacterInfo.characterInformation)
    return h->mindControlledCharacterInfo.characterInformation->ragdollModelPath;
  if (charModel.name.empty()) return {};
  return characterPath(charModel.name, " Ragdoll");
}

// Builds the player's model and connects it to the controller, the hands, the weapons and the
// desk. False means that the character is unknown or the prisoner's definition is gone, and
// StartNewGame then stops. A scene without a player object, or a model without a template, logs a
// warning and still returns true, so the day goes on without a built player. isInRoom leaves out
// the ragdoll and the search for the desk.
bool GameScript::PreparePlayer(const std::string& chname, bool isReviving, bool isInRoom) {
  auto& res = engine().resources();
  GameServices& hs = GameServices::of(engine());
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton(engine());
  // Names come from saves and the cross-scene state, so they are checked before anything is
  // built: an unknown character, or a prisoner whose definition is gone, ends the run cleanly.
  auto fail = [&](const std::string& why) {
    hv::Log::warning("{}; back to the menu", why);
    // With a load already under way, or with no handler to load the menu, the player just gets the
    // error hint.
    if (h && !h->IsLoading())
      h->LoadMenuScene(true);
    else
      hs.hint(HintText::Error);
    return false;
  };
  for (const CharacterInformation& c : characters)
    if (c.name == chname) {
      charModel = c;
      break;
    }
  playerName = charModel.name;
  bool prisoner = h && h->mindControlledCharacterInfo.doesExist;
  if (prisoner && !h->mindControlledCharacterInfo.characterInformation) {
    const std::string& name = h->mindControlledCharacterInfo.characterName;
    h->mindControlledCharacterInfo.characterInformation =
        allNPCDefinitions ? allNPCDefinitions->Find(name) : StaticFunctions::GetNPCFromListOfNPCS(engine(), name);
    if (!h->mindControlledCharacterInfo.characterInformation) return fail(fmt::format("the cursed prisoner '{}' has no definition", name));
  }
  // charModel keeps its earlier value when no character in the list matches, so a name that is
  // merely filled in proves nothing and is compared with chname. A prisoner is exempt: on a
  // revival chname is the prisoner's own name, which the playable list need not contain.
  if (!prisoner && (charModel.name.empty() || charModel.name != chname))
    return fail(fmt::format("'{}' is not a playable character", chname));

  // A revival takes the path that the first build stored in character, so the same model comes
  // back.
  std::string path = isReviving ? character : GetLoadedCharacterObject(true);
  character = path;
  hv::GameObject* root = player.live();
  if (!root) {
    hv::Log::warning("the scene has no player object; {} is not built", playerName);
    return true;
  }
  hv::GameObject* model = nullptr;
  if (!path.empty() && res.hasTemplate(path)) model = res.instantiate(path, &root->transform());
  if (!model) {
    hv::Log::warning("{} doesn't have an original model.", charModel.name);
    return true;
  }
  instantiatedPlayerModel = model->ref();
  // The flag was set by GetLoadedCharacterObject above. playerName now becomes the prisoner's
  // name, which RevivePlayer later passes back in as chname.
  if (isPlayingAsMindControlled) {
    if (auto* look = model->getComponentInChildren<hv::AvatarLookAtHead>(true)) look->setUpdateLate(true);
    playerName = mindControlledCharacterName;
  }
  bool skirt = charModel.info && charModel.info->applySkirtShadow;
  hv::GameObject* ragdoll = nullptr;
  if (!isInRoom) {
    std::string ragdollPath = GetLoadedCharacterRagdollObject();
    if (!ragdollPath.empty() && res.hasTemplate(ragdollPath)) ragdoll = res.instantiate(ragdollPath, &root->transform());
    if (ragdoll) {
      if (skirt) GetHandScript::CreateCensorshipSkirt(ragdoll);
      // The model and the ragdoll hang under the same player object, so the ragdoll stays off
      // while the model is in use.
      ragdoll->setActive(false);
      playerRagdoll = ragdoll->ref();
    } else {
      hv::Log::warning("{} doesn't have a ragdoll.", charModel.name);
    }
  }
  // Emptied first, so that after a revival the list holds the springs of the new model and not
  // those of the one before.
  playerHairPhysics.clear();
  if (hv::Transform* secondary = model->transform().find("secondary"))
    for (auto* b : secondary->gameObject().getComponents<hv::SpringBoneHair>()) playerHairPhysics.push_back(b->self<hv::SpringBoneHair>());
  modelvisuals.push_back(playerHairPhysics);
  if (!model->getComponent<hv::AvatarBlinker>()) model->addComponent<hv::AvatarBlinker>();
  model->transform().setLocalPosition({0, PlayerModelHeight(), 0});
  for (auto* r : model->getComponentsInChildren<hv::SkinnedMeshRenderer>(true)) r->updateWhenOffscreen = true;
  hv::Animator* animator = model->getComponentInChildren<hv::Animator>(true);
  if (animator) {
    animator->setKeepStateOnDisable(true);
    animator->loadController(playerController);
    // The animations' events (the throw's release and end) are called on the animator's object.
    hv::GameObject& animated = animator->gameObject();
    auto* events = animated.getComponent<AnimatorEventScript>();
    if (!events) events = animated.addComponent<AnimatorEventScript>();
    events->interactionScript = interactionScript;
  }
  if (skirt) GetHandScript::CreateCensorshipSkirt(model);
  auto* hand = model->getComponent<GetHandScript>();
  // A model that brings its own GetHandScript just has its outline shaders set. One without it
  // gets the script added, the blood-showing shader that suits the outline setting, and gloves.
  // Either way hand is set from here on, and the code below uses it without a test.
  if (hand) {
    SetCharacterOutlines(model, OutlinesEnabled());
  } else {
    hand = model->addComponent<GetHandScript>();
    hand->InitForNewCharacters(OutlinesEnabled() ? characterShaders.bloodSplatterableWithOutlinesSG : characterShaders.bloodSplatterableSG);
    hand->CreateGloves();
  }
  hv::GameObject* playerDesk = nullptr;
  if (!isInRoom)
    if (hv::GameObject* all = desks.live()) {
      for (int i = 0; i < all->transform().childCount(); ++i) {
        hv::GameObject& d = all->transform().child(i)->gameObject();
        auto* desk = d.getComponent<DeskScript>();
        // The player's desk is the one whose owner has the same name as charModel's definition.
        // For a prisoner this works because charModel has already been replaced. A desk without an
        // owner, or a character without a definition, never matches.
        if (!desk || !desk->npc || !charModel.info || desk->npc->npcName != charModel.info->npcName) continue;
        d.setTag("PlayerDesk");
        desk->MakeReachable();
        playerDesk = &d;
        if (auto* clock = gameTimeScript.live()) clock->playerDesk = d.ref();
      }
    }
  hv::Transform* head = HeadBone(model);
  hv::GameObject* decal = nullptr;
  if (head && res.hasTemplate(sanityProjector)) decal = res.instantiate(sanityProjector, head);
  // The hand is sought in three steps: the object named by GetHandScript, then the right-hand
  // bone, then the model itself. The last one exists in any case, so toolHand can be used below
  // without a test.
  hv::Transform* toolHand = hand->hand.live() ? &hand->hand->transform() : nullptr;
  if (!toolHand) toolHand = model->transform().find(hv::humanoid::kRightHandPath);
  if (!toolHand) toolHand = &model->transform();
  if (auto* weapons = weaponEquipScript.live()) weapons->CopyPrefabs(&toolHand->gameObject());
  if (auto* controller = playerscript.live()) {
    // An empty reference is written when no ragdoll was built, so the controller does not hold on
    // to an earlier one.
    controller->ragdoll = ragdoll ? ragdoll->ref() : hv::Ref<hv::GameObject>{};
    controller->SetCharacterAnimator(animator);
    // The materials have to be assigned before SetBloodSplatter below, so that the reset to level
    // Zero acts on the new model's materials.
    controller->AssignBloodSplatterMaterials(hand->bloodsplatterablemats);
    controller->sanityProjector = hv::Ref<hv::DecalProjector>(decal ? decal->getComponentInChildren<hv::DecalProjector>(true) : nullptr);
    controller->SetBloodSplatter(ThirdPersonCam::BloodSplatterlevel::Zero);
    controller->characterReadyForAnimation = true;
    controller->scriptRefs.playerDesk = hv::refOf(playerDesk ? playerDesk->getComponent<DeskScript>() : nullptr);
  }
  // The ragdoll, animator, decal and desk can be null in this record, depending on the scene and
  // the templates.
  hs.playerModel->playerPrepared({model, ragdoll, animator, hand, toolHand, decal, playerDesk, isReviving});
  if (head && StaticFunctions::IsCurrentDateTimeNewYear(engine()) && res.hasTemplate(christmasHat)) res.instantiate(christmasHat, head);
  if (h) {
    // The handler keeps one accessory name for the head and one for the face, and each newly built
    // model gets them again. An empty name, or one without a template, is passed over.
    for (auto [name, type] : {std::pair{h->headAccessory, AccessoryType::HeadAccessory}, std::pair{h->faceAccessory, AccessoryType::FaceAccessory}}) {
      std::string accessoryPath = "Accessories/" + name;
      if (name.empty() || !res.hasTemplate(accessoryPath)) continue;
      AddAccessoryToPlayerHead(type, res.instantiate(accessoryPath));
    }
  }
  return true;
}

// Gives the local height that puts the model's origin at the bottom of the player's capsule. A
// centre at 0 and a height of 1.94 give 0 - 0.97 = -0.97, the same value that is used when there
// is no capsule.
float GameScript::PlayerModelHeight() const {
  hv::GameObject* root = player.live();
  auto* capsule = root ? root->getComponent<hv::CharacterController>() : nullptr;
  if (!capsule) return -0.97f;
  return capsule->center.y - capsule->height * 0.5f;
}

// Takes a null object, since the callers pass the result of instantiate straight in. Without a
// head bone the accessory is not attached to the model, but the player model service is told of it
// all the same.
void GameScript::AddAccessoryToPlayerHead(AccessoryType type, hv::GameObject* objCopy) {
  if (!objCopy) return;
  if (hv::Transform* head = HeadBone(instantiatedPlayerModel.live())) objCopy->transform().setParent(head, false);
  GameServices::of(engine()).playerModel->attachAccessory(static_cast<int>(type), objCopy);
}

void GameScript::AddAccessoryFromResources(const AccessoryInfo& accessoryInfo) {
  auto* h = infoHandler.live();
  // The record is written before the template is looked for. An empty resource name therefore
  // clears the slot for the next model, attaches nothing now and does not take off what is already
  // worn.
  if (h) (accessoryInfo.typeOfAccessory == AccessoryType::FaceAccessory ? h->faceAccessory : h->headAccessory) = accessoryInfo.accessoryResourceName;
  std::string path = "Accessories/" + accessoryInfo.accessoryResourceName;
  if (accessoryInfo.accessoryResourceName.empty() || !engine().resources().hasTemplate(path)) return;
  AddAccessoryToPlayerHead(accessoryInfo.typeOfAccessory, engine().resources().instantiate(path));
}

void GameScript::AddAccessoryToPlayerHeadWriteInfo(const AccessoryInfo& accessoryInfo) {
  // Recorded by its type, as a bought one is: the record decides where the next scene puts it.
  if (auto* h = infoHandler.live())
    (accessoryInfo.typeOfAccessory == AccessoryType::FaceAccessory ? h->faceAccessory : h->headAccessory) = accessoryInfo.accessoryResourceName;
  auto& res = engine().resources();
  if (accessoryInfo.accessoryPrefab.empty() || !res.hasTemplate(accessoryInfo.accessoryPrefab)) return;
  // The piece shown now comes from accessoryPrefab, but the record holds accessoryResourceName,
  // and PreparePlayer looks that up under "Accessories/". Both have to be filled in for the piece
  // to be there now and again on the next model.
  AddAccessoryToPlayerHead(accessoryInfo.typeOfAccessory, res.instantiate(accessoryInfo.accessoryPrefab));
}

void GameScript::AddCheesePrefabToTheHead() {
  // Not recorded in the handler, so PreparePlayer does not put it on a newly built model.
  hv::Transform* head = HeadBone(instantiatedPlayerModel.live());
  if (head && engine().resources().hasTemplate(cheeseOnHead)) engine().resources().instantiate(cheeseOnHead, head);
}

// Brings the player back by building the model again and then undoing the end of the run: cutscene
// mode, the hidden GUI, the disabled scripts, the knocked and illegal flags, and the stopped or
// slowed time.
void GameScript::RevivePlayer() {
  // Destroyed before PreparePlayer, which stores its new ragdoll in the same reference; afterwards
  // the old one could no longer be reached through it.
  if (auto* r = playerRagdoll.live()) engine().destroy(r);
  PreparePlayer(playerName, true, false);
  GameServices& hs = GameServices::of(engine());
  hs.pauseMenu->setCutsceneMode(false);
  hs.pauseMenu->showGUI(true);
  if (auto* controller = playerscript.live()) {
    controller->SetSanity(ThirdPersonCam::kMaxSanity);
    controller->setEnabled(true);
    controller->MutePlayer(false);
  }
  if (auto* i = interactionScript.live()) {
    i->setEnabled(true);
    i->isKnocked = false;
    i->hasTriggeredATeacher = false;
    i->isDoingSomethingIllegal = false;
  }
  if (auto* tip = tipScript.live()) tip->CloseAfterRevive();
  hs.playerModel->playerRevived();
  if (auto* controller = playerscript.live()) controller->ToggleThirdPersonCamera(true);
  heartbroken = false;
  engine().setTimeScale(1);
}

// ---- outlines ---------------------------------------------------------------------------------

bool GameScript::OutlinesEnabled() {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton(engine());
  // With no handler the answer comes from the recommended desktop settings, whatever the device
  // is.
  return h ? h->AreOutlinesEnabled() : GlobalSettings::DesktopRecommended().m_graphicsSettings[GlobalSettings::kOutlinesIndex].toggleBool;
}

// Stores the current outline setting for one kind of scene: 1 stands for the game scene, and other
// values mean the room. AddOutlinesToTools compares against the same two records.
void GameScript::RememberOutlineSetting(int sceneInt) {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton(engine());
  if (!h) return;
  bool on = h->AreOutlinesEnabled();
  if (sceneInt == 1)
    h->outlineSettings.outlinesEnabledInGameScene = on;
  else
    h->outlineSettings.outlinesEnabledInRoomScene = on;
}

// Switches the tools to the shader that suits the outline setting, but only if the setting differs
// from the one recorded for the scene. It does not update that record, so RememberOutlineSetting
// with the same number must not run first, or no difference would be found. The shared materials
// are changed, so tools that use the same one change together.
void GameScript::AddOutlinesToTools(int sceneInt) {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton(engine());
  if (!h) return;
  bool on = h->AreOutlinesEnabled();
  bool recorded = sceneInt == 1 ? h->outlineSettings.outlinesEnabledInGameScene : h->outlineSettings.outlinesEnabledInRoomScene;
  if (on == recorded) return;
  const CharacterShaders& s = characterShaders;
  for (hv::GameObject* tool : engine().findGameObjectsWithTag("Tool")) {
    for (MaterialRenderer* r : tool->getComponentsInChildren<MaterialRenderer>(true)) {
      if (r->skinned) continue;
      for (auto& m : r->sharedMaterials) {
        if (!m) continue;
        // Shared materials keep the variant of the last switch, so every blood-showing variant
        // is matched, not only the plain ones the assets start with.
        if (m->shader == s.bloodSplatterable || m->shader == s.bloodSplatterableWithOutlines || m->shader == s.bloodSplatterableSG ||
            m->shader == s.bloodSplatterableWithOutlinesSG)
          m->shader = on ? s.bloodSplatterableWithOutlinesSG : s.bloodSplatterableSG;
      }
    }
  }
}

void GameScript::ShowNPCOutlines(hv::GameObject* model) {
  if (!model) return;
  // A model just made from its template carries the template's shaders whatever was applied
  // before, so the current setting is always applied to its own materials.
  bool on = OutlinesEnabled();
  const CharacterShaders& s = characterShaders;
  for (MaterialRenderer* r : model->getComponentsInChildren<MaterialRenderer>(true)) {
    if (!r->skinned) continue;
    for (auto& m : r->materials()) {
      // With outlines off, each material gets the one plain shader, whatever it had before. With
      // outlines on, just the four unshaded shaders named below are replaced and others are left
      // alone.
      if (!on) {
        m->shader = s.unshadedAlphaSG;
        continue;
      }
      bool withoutEmission = m->shader == s.unshadedAlphaWithoutEmissionSG || m->shader == s.unshadedAlphaWithoutEmission;
      if (withoutEmission || m->shader == s.unshadedAlphaSG || m->shader == s.unshadedAlpha) {
        m->shader = s.unshadedAlphaWithOutlinesSG;
        // The shader these materials had showed no emission, so the colour is set to black to keep
        // them from glowing under the new one.
        if (withoutEmission) m->colors["_EmissionColor"] = hv::Color{0, 0, 0, 1};
      }
    }
  }
}

void GameScript::SetCharacterOutlines(hv::GameObject* characterComponent, bool state) {
  if (!characterComponent) return;
  hv::Transform& t = characterComponent->transform();
  hv::Transform* body = t.findDeep("Body");
  hv::Transform* face = t.findDeep("Face");
  hv::Transform* hair = t.findDeep("Hair");
  auto rendererOf = [](hv::Transform* x) { return x ? x->gameObject().getComponent<MaterialRenderer>() : nullptr; };
  MaterialRenderer *b = rendererOf(body), *f = rendererOf(face), *h = rendererOf(hair);
  // The body, face and hair are needed together: if one of them has no renderer, nothing is
  // changed, so a character is never left half outlined.
  if (!b || !f || !h) return;
  const CharacterShaders& s = characterShaders;
  for (MaterialRenderer* r : {b, f})
    for (auto& m : r->sharedMaterials)
      if (m && (m->shader == s.bloodSplatterableSG || m->shader == s.bloodSplatterableWithOutlinesSG))
        m->shader = state ? s.bloodSplatterableWithOutlinesSG : s.bloodSplatterableSG;
  // Hair is switched whatever shader it had, while the body and face above change only between the
  // two blood-showing shaders and keep another one.
  for (auto& m : h->sharedMaterials)
    if (m) m->shader = state ? s.unshadedAlphaWithOutlinesSG : s.unshadedAlphaSG;
}

// ---- fades, tip line, cutscene mode --------------------------------------------------------

float GameScript::PlayFadeClip(hv::GameObject* overlay, const std::string& clip) {
  // The length is 0 when the overlay has no player or the clip does not play, so a routine that
  // waits for it has no fade to wait out.
  auto* clips = overlay ? overlay->getComponent<hv::ClipPlayer>() : nullptr;
  if (!clips || !clips->play(clip)) return 0.0f;
  return clips->clipLength(clip);
}

// Fades out and leaves the overlay in place, so the screen stays covered afterwards.
// FadeScreenAndLaterShowBack is the one that removes it again.
hv::Routine GameScript::FadeScreen() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  co_await hv::WaitSeconds(PlayFadeClip(overlay, kFadeOutClip));
}

hv::Routine GameScript::FadeScreenAndLaterShowBack() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  // The overlay can be destroyed by others during the waits, so it is kept as a reference and
  // asked for again after them instead of using the bare pointer.
  hv::Ref<hv::GameObject> ref = overlay->ref();
  float length = PlayFadeClip(overlay, kFadeOutClip);
  co_await hv::WaitSeconds(length);
  // The covered screen is held for 1.5 seconds, and the overlay goes 1.1 seconds after the fade
  // back begins. With a fade-out of 1 second, that makes 1 + 1.5 + 1.1 = 3.6 seconds altogether.
  co_await hv::WaitSeconds(1.5);
  if (auto* o = ref.live()) PlayFadeClip(o, kFadeInClip);
  co_await hv::WaitSeconds(1.1);
  if (auto* o = ref.live()) engine().destroy(o);
}

void GameScript::FadeScreenOutAndFadeIn() { startRoutine(FadeScreenAndLaterShowBack()); }

// The text is taken by value because the routine still compares it after the wait, when the
// caller's string may be gone.
hv::Routine GameScript::TipTextVoid(std::string text, float timeToShow) {
  if (auto* label = tipText.live()) label->setText(text);
  co_await hv::WaitSeconds(timeToShow);
  // A newer line set in the meantime stays.
  if (auto* label = tipText.live(); label && label->text() == text) label->setText("");
}

void GameScript::MutePlayerEnableCutsceneModeShowCursor(bool state) {
  PauseMenuPort& menu = *GameServices::of(engine()).pauseMenu;
  // The hub's controller, or the scene's one when the hub was not given it.
  ThirdPersonCam* controller = playerscript.live() ? playerscript.live() : ThirdPersonCam::Singleton(engine());
  // Leaving ends cutscene mode before the other changes, and entering begins it after them. The
  // GUI and the camera are therefore switched outside cutscene mode in both directions.
  if (!state) menu.setCutsceneMode(false);
  if (controller) controller->MutePlayer(state);
  menu.showGUI(!state);
  if (controller) controller->ToggleThirdPersonCamera(!state);
  if (state) menu.setCutsceneMode(true);
  if (engine().environment().deviceClass == hv::DeviceClass::Desktop) menu.showCursor(state);
}

// Records a character who has left and removes it from the scene. The records are written first,
// because the name and the murder flag are read from the object about to go. goneStudents keeps
// the student and story character routines from building the character again and answers
// DidCharacterEscape, while infoFromGoneStudents keeps whether a murder was seen. An NPC without a
// definition is recorded under its object's name.
void GameScript::NPCGoneHome(Interactable& npcInfo) {
  const std::string name = npcInfo.npc ? npcInfo.npc->npcName : npcInfo.gameObject().name();
  infoFromGoneStudents.push_back({name, npcInfo.hasSeenPlayerCommittingAMurder});
  goneStudents.push_back(name);
  engine().destroy(&npcInfo.gameObject());
}

bool GameScript::DidCharacterEscape(const std::string& npcName) const {
  return std::find(goneStudents.begin(), goneStudents.end(), npcName) != goneStudents.end();
}
