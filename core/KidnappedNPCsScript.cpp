/*
 * Carries a prisoner from being seated to being handed over. AddKidnappedNPC records who sits
 * here, OnInteraction chooses the panel's buttons from that record and curseLevelInt, and
 * UseMaindokontororu adds one level per use. At the top level ControlVictim or
 * TurnVictimIntoAPuppet first writes the outcome into the InfoHandlerScript and then tells the
 * hub. The three button handlers test their own conditions again instead of relying on what the
 * panel shows, and they are reached from the buttons only after Connect has run.
 */
#include "core/KidnappedNPCsScript.h"

#include <fmt/format.h>

#include "content/level/FixedPlaces.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/NPCScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"

namespace {
constexpr int kNoRivalTakeOverAchievement = 8;
constexpr hv::Color kPrisonerColour{0.55f, 0.45f, 0.5f, 1};

void setShown(const hv::Ref<hv::GameObject>& g, bool on) {
  if (hv::GameObject* o = g.live()) o->setActive(on);
}
}  // namespace

bool KidnappedNPCsScript::IsCursable(const NPCScript& info) {
  return info.gender == NPCScript::Gender::Female && info.npcID != kUncursableNpcA && info.npcID != kUncursableNpcB;
}

// The wired reference wins and the singleton is the fallback. Callers still test the result for
// null.
GameScript* KidnappedNPCsScript::hub() { return gameCore.live() ? gameCore.live() : GameScript::Singleton(engine()); }

// Without an inventory or an item reference the book counts as not held, so the curse cannot
// advance.
bool KidnappedNPCsScript::playerHoldsBook() {
  PlayerInventory* inv = PlayerInventory::Singleton(engine());
  return inv && maindokontororuItemScript && inv->HasItem(maindokontororuItemScript->itemID);
}

// A null prisoner leaves the place empty. An earlier figure is not removed here, so a place is
// meant to be filled once.
void KidnappedNPCsScript::AddKidnappedNPC(std::shared_ptr<const NPCScript> kidnappedNPCInfo) {
  if (!kidnappedNPCInfo) return;
  // The prisoner's figure: a greybox body in the model's pose relative to the place.
  hv::GameObject* figure = engine().createObject(kidnappedNPCInfo->npcName, &transform());
  figure->transform().setLocalPosition(content::places::GirlRoom::kPrisonerLocal + hv::Vec3{0, 0.8f, 0});
  figure->transform().setLocalRotation(content::places::GirlRoom::kPrisonerLocalRotation);
  figure->transform().setLocalScale({0.45f, 0.8f, 0.45f});
  auto* r = figure->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Capsule);
  r->setSharedMaterial(hv::Material::create("Lit", kPrisonerColour, "Prisoner"));
  figure->addComponent<hv::ClipPlayer>();
  prisonerModel = figure->ref();
  hasInstantiatedVictim = true;
  if (hv::Collider* c = objectCol.live()) c->setEnabled(true);
  // Moved last, because the figure's name is read from the same pointer above.
  currentPrisonerInfo = std::move(kidnappedNPCInfo);
}

// Everything switched here (camera, interface, cursor, cutscene mode, player mute) is switched
// back by ClosePrisonerPanel, so a change to one needs its counterpart in the other.
void KidnappedNPCsScript::OnInteraction() {
  if (!hasInstantiatedVictim || !currentPrisonerInfo) return;
  GameServices& hs = GameServices::of(engine());
  hs.pauseMenu->toggleCamera(false);
  hs.pauseMenu->showGUI(false);
  hs.pauseMenu->showCursor(true);
  hs.pauseMenu->setCutsceneMode(true);
  if (GameScript* h = hub())
    if (ThirdPersonCam* c = h->playerscript.live()) c->MutePlayer(true);
  const bool cursable = IsCursable(*currentPrisonerInfo);
  const bool done = curseLevelInt >= kMaxCurseLevel;
  // The three cases exclude each other: a cursable prisoner at level 2 gets only the book button,
  // at level 3 only the control and puppet buttons, and an uncursable one gets only the sign at
  // any level.
  setShown(useBookButtonObject, cursable && !done);
  setShown(uncontrollableSignObject, !cursable);
  setShown(controlButtonObject, cursable && done);
  setShown(puppetButtonObject, cursable && done);
  if (cursable) {
    const bool hasBook = playerHoldsBook();
    // Without the book the button stays visible but cannot be pressed.
    if (hv::Selectable* b = useBookButton.live()) b->setInteractable(hasBook);
    setShown(maindokontororuObject, hasBook);
  }
  setShown(controlPrisonerPanel, true);
}

void KidnappedNPCsScript::ClosePrisonerPanel() {
  GameServices& hs = GameServices::of(engine());
  hs.pauseMenu->showCursor(false);
  hs.pauseMenu->setCutsceneMode(false);
  hs.pauseMenu->toggleCamera(true);
  hs.pauseMenu->showGUI(true);
  if (GameScript* h = hub())
    if (ThirdPersonCam* c = h->playerscript.live()) c->MutePlayer(false);
  setShown(maindokontororuObject, false);
  setShown(controlPrisonerPanel, false);
}

bool KidnappedNPCsScript::IsPanelShown() const {
  hv::GameObject* p = controlPrisonerPanel.get();
  return p && p->activeSelf();
}

void KidnappedNPCsScript::UseMaindokontororu() {
  // A button pressed around the panel's own rules (no book, not cursable) does nothing.
  if (!currentPrisonerInfo || !IsCursable(*currentPrisonerInfo) || curseLevelInt >= kMaxCurseLevel || !playerHoldsBook()) return;
  // The state is played only if it has a clip of some length, since the figure is given its
  // ClipPlayer without any clips.
  if (hv::GameObject* m = prisonerModel.live())
    if (auto* clips = m->getComponent<hv::ClipPlayer>(); clips && clips->clipLength(kOnUseBookState) > 0) clips->play(kOnUseBookState);
  // Nothing in this class makes the save button usable again.
  if (hv::Selectable* save = saveGameButton.live()) save->setInteractable(false);
  // The panel is closed first, so player and camera are restored before the hub reacts to the new
  // level in OnBookUsed.
  ClosePrisonerPanel();
  OnCurseLevelChanged(curseLevelInt + 1);
  if (GameScript* h = hub()) h->OnBookUsed();
}

// Sets the level outright and brings the panel into line with it. The buttons are only ever
// switched towards the finished state here; a lower level gets its buttons from the next
// OnInteraction.
void KidnappedNPCsScript::OnCurseLevelChanged(int level) {
  curseLevelInt = level;
  // Moves the slider without setting off its change listeners.
  if (hv::Slider* s = curseLevelSlider.live()) s->setValueWithoutNotify(static_cast<float>(level));
  // The 3 is written out in the text, so it must follow kMaxCurseLevel if that changes.
  if (hv::Text* t = curseLevelText.live()) t->setText(fmt::format("{}/3", level));
  if (level >= kMaxCurseLevel) {
    setShown(useBookButtonObject, false);
    setShown(controlButtonObject, true);
    setShown(puppetButtonObject, true);
  }
}

// Does nothing below level 3 or without a handler. Unlike the puppet choice, taking the prisoner
// over also drops the run's relationships and its committed reputation.
void KidnappedNPCsScript::ControlVictim() {
  if (curseLevelInt < kMaxCurseLevel || !currentPrisonerInfo) return;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(engine());
  if (!handler) return;
  if (handler->currentRival.empty()) GameServices::of(engine()).achievements->addAchievement(kNoRivalTakeOverAchievement);
  // Both buttons go at once, so the other outcome cannot be picked from the panel afterwards.
  setShown(controlButtonObject, false);
  setShown(puppetButtonObject, false);
  handler->kidnappedCharacter.clear();
  handler->relationshipDatas.clear();
  if (handler->reputationData) handler->reputationData->currentReputation = 0;
  // The hub's call takes no prisoner, so the handler is given the definition before the hub is
  // told.
  handler->PlayAsCursedPrisoner(currentPrisonerInfo);
  if (GameScript* h = hub()) h->PlayAsCursedPrisoner();
}

// Keeps relationships and reputation as they are, since the current character stays in play and
// the prisoner is only added as a puppet.
void KidnappedNPCsScript::TurnVictimIntoAPuppet() {
  if (curseLevelInt < kMaxCurseLevel || !currentPrisonerInfo) return;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(engine());
  if (!handler) return;
  setShown(controlButtonObject, false);
  setShown(puppetButtonObject, false);
  handler->kidnappedCharacter.clear();
  handler->AddCursedPuppet(currentPrisonerInfo);
  if (GameScript* h = hub()) h->PlayWithCursedPrisonerAsPuppet();
}

void KidnappedNPCsScript::Connect() {
  // The listeners hold this reference rather than a bare pointer, so a click after the component
  // is gone does nothing.
  hv::Ref<KidnappedNPCsScript> me = self<KidnappedNPCsScript>();
  auto on = [me](void (KidnappedNPCsScript::*what)()) {
    return [me, what] {
      if (KidnappedNPCsScript* k = me.live()) (k->*what)();
    };
  };
  // The field is typed as a Selectable, which OnInteraction needs only for enabling, so the click
  // event requires a cast.
  if (auto* b = dynamic_cast<hv::Button*>(useBookButton.live())) b->onClick.addListener(on(&KidnappedNPCsScript::UseMaindokontororu));
  if (hv::GameObject* g = controlButtonObject.live())
    if (auto* b = g->getComponent<hv::Button>()) b->onClick.addListener(on(&KidnappedNPCsScript::ControlVictim));
  if (hv::GameObject* g = puppetButtonObject.live())
    if (auto* b = g->getComponent<hv::Button>()) b->onClick.addListener(on(&KidnappedNPCsScript::TurnVictimIntoAPuppet));
}
