#include "core/GameScript.h"

#include "core/HubServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/MaterialRenderer.h"
#include "core/TextLabel.h"
#include "core/UiClipPlayer.h"
#include "npc/Interactable.h"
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

hv::Routine GameScript::FadeScreen() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  auto* clips = overlay->getComponent<UiClipPlayer>();
  float length = clips ? clips->Play(kFadeOutClip) : 0.0f;
  co_await hv::WaitSeconds(length);
}

hv::Routine GameScript::FadeScreenAndLaterShowBack() {
  hv::GameObject* overlay = engine().resources().instantiate(fadeOutBackgroundPrefab, canvas.live() ? &canvas.live()->transform() : nullptr);
  if (!overlay) co_return;
  hv::Ref<hv::GameObject> ref = overlay->ref();
  auto* clips = overlay->getComponent<UiClipPlayer>();
  float length = clips ? clips->Play(kFadeOutClip) : 0.0f;
  co_await hv::WaitSeconds(length);
  co_await hv::WaitSeconds(1.5);
  if (auto* o = ref.live())
    if (auto* c = o->getComponent<UiClipPlayer>()) c->Play(kFadeInClip);
  co_await hv::WaitSeconds(1.1);
  if (auto* o = ref.live()) engine().destroy(o);
}

void GameScript::FadeScreenOutAndFadeIn() { startRoutine(FadeScreenAndLaterShowBack()); }

hv::Routine GameScript::TipTextVoid(std::string text, float timeToShow) {
  if (auto* label = tipText.live()) label->text = text;
  co_await hv::WaitSeconds(timeToShow);
  // A newer line set in the meantime stays.
  if (auto* label = tipText.live(); label && label->text == text) label->text.clear();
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
