#include "core/GameScript.h"

#include "core/HubServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/MaterialRenderer.h"
#include "platform/ui/Text.h"
#include <algorithm>

#include "npc/Interactable.h"
#include "npc/NavMeshAgentNavigation.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"

namespace {
hv::Ref<GameScript>& cachedHub() {
  static hv::Ref<GameScript> r;
  return r;
}
}  // namespace

GameScript* GameScript::Singleton() {
  auto& c = cachedHub();
  if (auto* h = c.live()) return h;
  auto* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  auto* found = e->findObjectOfType<GameScript>(true);
  c = hv::Ref<GameScript>(found);
  return found;
}

std::string GameScript::LocString(const std::string& key) { return engine().localization().get(locStringTable, key); }

std::string GameScript::LocString(const std::string& key, const std::vector<std::string>& args) {
  return engine().localization().format(locStringTable, key, args);
}

std::string GameScript::LoadCharacterIcon(const NPCScript& def) const { return def.contactIconPath; }

void GameScript::FreezeAllNPCS() {
  for (auto& npc : listofnpcs)
    if (auto* n = npc.live()) n->DisableNPC();
}

hv::GameObject* GameScript::LoadResourceIfItNotNull(const std::string& path, bool state, hv::Transform* parent) {
  if (!state || path.empty()) return nullptr;
  if (!engine().resources().hasTemplate(path)) return nullptr;
  return engine().resources().instantiate(path, parent);
}

// ---- scene entries --------------------------------------------------------------------------

void GameScript::StartNewGame(std::string charName, std::vector<std::string> deadStudentsList, int day,
                              std::optional<std::string> rivalName, GameMode mode) {
  enteredBy = "StartNewGame";
  sceneEntries++;
  engine().setTimeScale(1);
  deadStudents.insert(deadStudents.end(), deadStudentsList.begin(), deadStudentsList.end());
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton());
  AddOutlinesToTools(1);
  playerName = std::move(charName);
  rampageDay = day;
  rivalNameAtStart = std::move(rivalName);
  gameMode = mode;
  // Teachers first, then the story characters and the students, who are given the teachers.
  startRoutine(SpawnTeachers());
  startRoutine(SpawnMajorCharacters(true, rivalNameAtStart));
  startRoutine(SpawnNPCS(true, rivalNameAtStart));
  currentGamePlace = CurrentPlace::School;
  if (auto* clock = gameTimeScript.live())
    clock->StartClock(8, 0);
  else
    hv::Log::error("the school hub has no clock");
  RememberOutlineSetting(0);
}

void GameScript::LoadGame(std::string savename) {
  enteredBy = "LoadGame";
  sceneEntries++;
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton());
  currentGamePlace = CurrentPlace::School;
  hv::Log::info("school save '{}' asked for", savename);
}

void GameScript::LoadGirlRoomScene(std::string characterName, bool isFirstDay, int day, std::optional<std::string> curseQuoteKey) {
  enteredBy = "LoadGirlRoomScene";
  sceneEntries++;
  engine().setTimeScale(1);
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton());
  AddOutlinesToTools(0);
  playerName = std::move(characterName);
  rampageDay = day;
  if (auto* h = infoHandler.live()) currentGamePlace = h->currentPlace;
  RememberOutlineSetting(1);
}

void GameScript::LoadTownScene(std::string characterName, int day) {
  enteredBy = "LoadTownScene";
  sceneEntries++;
  infoHandler = hv::Ref<InfoHandlerScript>(InfoHandlerScript::Singleton());
  playerName = std::move(characterName);
  rampageDay = day;
  RememberOutlineSetting(1);
}

// ---- spawning -----------------------------------------------------------------------------

bool GameScript::IsListed(const std::vector<std::string>& list, const std::string& name) const {
  return std::find(list.begin(), list.end(), name) != list.end();
}

Interactable* GameScript::BuildNPC(const std::shared_ptr<const NPCScript>& def, const hv::Vec3& position, SpawnRole role) {
  hv::GameObject* obj = engine().createObject(def->npcName);
  obj->setLayer(kNPCLayer);
  obj->setTag("NPC");
  obj->transform().setPosition(position);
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
  npc->soundSource = voice->self<hv::AudioSource>();
  npc->npc = def;
  npc->GameCore = self<GameScript>();
  npc->stringTable = "NPCSpeech";
  npc->gameTime = gameTimeScript;
  npc->passiveText = passiveText;
  npc->player = player;
  npc->publicSeats = publicSeats;
  if (role != SpawnRole::Teacher) npc->teachers = teacherslist;
  npc->goHomeNpcGO = goToHomeNPCDoor;
  if (!def->LOD_ModelPath.empty() && engine().resources().hasTemplate(def->LOD_ModelPath)) {
    if (hv::GameObject* model = engine().resources().instantiate(def->LOD_ModelPath, &obj->transform())) {
      npc->animatedModel = model->ref();
      ShowNPCOutlines(model);
    }
  }
  if (!def->ragdollModelPath.empty() && engine().resources().hasTemplate(def->ragdollModelPath))
    if (hv::GameObject* ragdoll = engine().resources().instantiate(def->ragdollModelPath)) npc->ragdollModel = ragdoll->ref();
  if (auto* h = infoHandler.live()) {
    for (auto& r : h->relationshipDatas)
      if (r.npcName == def->npcName) npc->SetRelationship(r.relationship);
  }
  return npc;
}

namespace {
hv::Vec3 spawnPoint(hv::Random& r, bool teacher) {
  if (teacher) return {r.range(18.0f, 23.0f), 0.5f, r.range(21.75f, 24.75f)};
  return {r.range(-0.5f, 16.75f), 0.5f, r.range(-37.5f, -14.0f)};
}
}  // namespace

hv::Routine GameScript::SpawnTeachers() {
  auto* h = infoHandler.live();
  for (auto& t : teachers) {
    if (!t.NPC) continue;
    const std::string& name = t.NPC->npcName;
    bool staff = t.NPC->npcID == FixedNPCId::StaffNotTeacher;
    bool absent = IsListed(deadStudents, name) || name == mindControlledCharacterName ||
                  (h && (name == h->kidnappedCharacter || (h->controlledPuppetCharacterInfo.doesExist && name == h->controlledPuppetCharacterInfo.characterName)));
    if (absent && !staff) continue;
    Interactable* npc = BuildNPC(t.NPC, spawnPoint(engine().random(), true), SpawnRole::Teacher);
    npc->isATeacher = !staff;
    listofnpcs.push_back(npc->self<Interactable>());
    if (!staff) teacherslist.push_back(npc->self<Interactable>());
  }
  co_await hv::WaitSeconds(0.01);
}

hv::Routine GameScript::SpawnMajorCharacters(bool isDead, std::optional<std::string> rivalName) {
  auto* h = infoHandler.live();
  for (auto& c : playableCharactersList) {
    if (!c.NPC) continue;
    const std::string& name = c.NPC->npcName;
    if ((isDead && IsListed(deadStudents, name)) || name == playerName) continue;
    if (name.empty() || IsListed(goneStudents, name)) continue;
    if (h && (name == h->kidnappedCharacter || (h->controlledPuppetCharacterInfo.doesExist && name == h->controlledPuppetCharacterInfo.characterName)))
      continue;
    Interactable* npc = BuildNPC(c.NPC, spawnPoint(engine().random(), false), SpawnRole::StoryCharacter);
    if (rivalName && name == *rivalName) {
      rival = npc->self<Interactable>();
      rivalInfo = c.NPC;
    }
    listofnpcs.push_back(npc->self<Interactable>());
    listOfNpcsExcludingTeachers.push_back(npc->self<Interactable>());
  }
  co_await hv::WaitSeconds(0.1);
}

hv::Routine GameScript::SpawnNPCS(bool excludenpcs, std::optional<std::string> rivalName) {
  auto* h = infoHandler.live();
  for (auto& s : studentInformation) {
    if (!s.NPC) continue;
    const std::string& name = s.NPC->npcName;
    bool isRival = rivalName && name == *rivalName;
    if ((isRival && IsListed(deadStudents, name)) || (excludenpcs && IsListed(deadStudents, name)) || IsListed(goneStudents, name)) continue;
    if (name == mindControlledCharacterName) continue;
    if (h && (name == h->kidnappedCharacter || (h->controlledPuppetCharacterInfo.doesExist && name == h->controlledPuppetCharacterInfo.characterName)))
      continue;
    if (s.NPC->LOD_ModelPath.empty()) hv::Log::warning("{} doesn't have an original model.", name);
    if (s.NPC->ragdollModelPath.empty()) hv::Log::warning("{} doesn't have a ragdoll.", name);
    Interactable* npc = BuildNPC(s.NPC, spawnPoint(engine().random(), false), SpawnRole::Student);
    listofnpcs.push_back(npc->self<Interactable>());
    bool blind = s.NPC->npcID == FixedNPCId::Blind;
    if (!blind) listOfNpcsExcludingTeachers.push_back(npc->self<Interactable>());
    if (!blind && s.NPC->gender == NPCScript::Gender::Female) aliveFemaleStudents.push_back(npc->self<Interactable>());
    if (isRival) {
      rival = npc->self<Interactable>();
      rivalInfo = s.NPC;
    }
  }
  co_await hv::WaitSeconds(1.0);
}

// ---- outlines ---------------------------------------------------------------------------------

bool GameScript::OutlinesEnabled() {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton();
  return h ? h->AreOutlinesEnabled() : GlobalSettings::DesktopRecommended().m_graphicsSettings[GlobalSettings::kOutlinesIndex].toggleBool;
}

void GameScript::RememberOutlineSetting(int sceneInt) {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton();
  if (!h) return;
  bool on = h->AreOutlinesEnabled();
  if (sceneInt == 1)
    h->outlineSettings.outlinesEnabledInGameScene = on;
  else
    h->outlineSettings.outlinesEnabledInRoomScene = on;
}

void GameScript::AddOutlinesToTools(int sceneInt) {
  auto* h = infoHandler.live();
  if (!h) h = InfoHandlerScript::Singleton();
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
      if (!on) {
        m->shader = s.unshadedAlphaSG;
        continue;
      }
      bool withoutEmission = m->shader == s.unshadedAlphaWithoutEmissionSG || m->shader == s.unshadedAlphaWithoutEmission;
      if (withoutEmission || m->shader == s.unshadedAlphaSG || m->shader == s.unshadedAlpha) {
        m->shader = s.unshadedAlphaWithOutlinesSG;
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
  if (!b || !f || !h) return;
  const CharacterShaders& s = characterShaders;
  for (MaterialRenderer* r : {b, f})
    for (auto& m : r->sharedMaterials)
      if (m && (m->shader == s.bloodSplatterableSG || m->shader == s.bloodSplatterableWithOutlinesSG))
        m->shader = state ? s.bloodSplatterableWithOutlinesSG : s.bloodSplatterableSG;
  for (auto& m : h->sharedMaterials)
    if (m) m->shader = state ? s.unshadedAlphaWithOutlinesSG : s.unshadedAlphaSG;
}

// ---- fades, tip line, cutscene mode --------------------------------------------------------

float GameScript::PlayFadeClip(hv::GameObject* overlay, const std::string& clip) {
  auto* clips = overlay ? overlay->getComponent<hv::ClipPlayer>() : nullptr;
  if (!clips || !clips->play(clip)) return 0.0f;
  return clips->clipLength(clip);
}

hv::Routine GameScript::FadeScreen() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  co_await hv::WaitSeconds(PlayFadeClip(overlay, kFadeOutClip));
}

hv::Routine GameScript::FadeScreenAndLaterShowBack() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  hv::Ref<hv::GameObject> ref = overlay->ref();
  float length = PlayFadeClip(overlay, kFadeOutClip);
  co_await hv::WaitSeconds(length);
  co_await hv::WaitSeconds(1.5);
  if (auto* o = ref.live()) PlayFadeClip(o, kFadeInClip);
  co_await hv::WaitSeconds(1.1);
  if (auto* o = ref.live()) engine().destroy(o);
}

void GameScript::FadeScreenOutAndFadeIn() { startRoutine(FadeScreenAndLaterShowBack()); }

hv::Routine GameScript::TipTextVoid(std::string text, float timeToShow) {
  if (auto* label = tipText.live()) label->setText(text);
  co_await hv::WaitSeconds(timeToShow);
  // A newer line set in the meantime stays.
  if (auto* label = tipText.live(); label && label->text() == text) label->setText("");
}

void GameScript::MutePlayerEnableCutsceneModeShowCursor(bool state) {
  auto& s = HubServices::get();
  if (!state && s.setCutsceneMode) s.setCutsceneMode(false);
  if (s.mutePlayer) s.mutePlayer(state);
  if (s.showGUI) s.showGUI(!state);
  if (s.toggleCamera) s.toggleCamera(!state);
  if (state && s.setCutsceneMode) s.setCutsceneMode(true);
  if (engine().environment().deviceClass == hv::DeviceClass::Desktop && s.showCursor) s.showCursor(state);
}
