/*
 * Runs a conversation as coroutines: a button handler starts a routine, which shows a line, waits,
 * and then either reopens the talk ring through EndStep or finishes through CloseTalk. Talk fills
 * the state the other methods read (isTalking, npcApi, npcinteracting) and remembers the camera's
 * parent; CloseTalk releases the player and gives the camera back. Since an NPC can disappear
 * during a wait, a routine that needs it afterwards looks it up again through its ref.
 */
#include "story/DialogueScript.h"

#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/SceneSingleton.h"
#include "core/StaticFunctions.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "ui/PauseMenu.h"
#include "ui/TipScript.h"

DialogueScript* DialogueScript::Singleton(hv::Engine& e) { return SceneSingletons::of<DialogueScript>(e, true); }

GameServices& DialogueScript::game() const { return GameServices::of(const_cast<DialogueScript*>(this)->engine()); }

void DialogueScript::awake() {}

void DialogueScript::onDestroy() { SceneSingletons::forget(engine(), this); }

// CloseTalk leaves npcApi set, so isTalking decides whether that NPC still counts as current.
Interactable* DialogueScript::CurrentNpc() const { return isTalking ? npcApi.live() : nullptr; }

// ---- lines and waits ----------------------------------------------------------------------------

std::string DialogueScript::Resolve(const hv::LocalizedString& line) const {
  if (line.empty()) return {};
  return line.resolve(const_cast<DialogueScript*>(this)->engine().localization());
}

void DialogueScript::ShowLine(const std::string& text) {
  if (hv::Text* t = inttxt.live()) t->setText(text);
}

void DialogueScript::ShowLine(const hv::LocalizedString& line) { ShowLine(Resolve(line)); }

hv::Routine DialogueScript::Waitsecs(float delay) { co_await hv::WaitSeconds(delay); }

// The wait is a routine of its own, started through StartTalkRoutine, so a forced stop ends both
// the pending wait and the routine that awaits it.
hv::RoutineHandle DialogueScript::Wait(double seconds) { return StartTalkRoutine(Waitsecs(static_cast<float>(seconds))); }

hv::RoutineHandle DialogueScript::StartTalkRoutine(hv::Routine r) {
  // Drops finished handles on each start, which keeps the list from growing with every line
  // spoken.
  std::erase_if(talkRoutines_, [](const hv::RoutineHandle& h) { return h.finished(); });
  hv::RoutineHandle h = startRoutine(std::move(r));
  if (h.running()) talkRoutines_.push_back(h);
  return h;
}

// The text is taken by value because the coroutine outlives the call; a reference to the caller's
// temporary string would dangle after the wait.
hv::Routine DialogueScript::PrintDialogueTextTemporarily(std::string stringToPrint) {
  ShowLine(stringToPrint);
  co_await hv::WaitSeconds(waitTwoSecs);
  // A line that replaced this one meanwhile (a new conversation) stays.
  hv::Text* t = inttxt.live();
  if (t && t->text() == stringToPrint) t->setText("");
}

void DialogueScript::EndStep() {
  ShowLine(std::string());
  TalkButtons(true);
}

// The first match wins: a puppet's three dots, then the default goodbye when there is no
// definition, then the NPC's localized goodbye, then its plain text. An empty plain text falls
// back to the default again.
std::string DialogueScript::GetGoodbye() const {
  Interactable* npc = npcApi.live();
  if (npc && npc->isAControlledPuppet) return Resolve(ThreeDotsLocalizedString());
  if (!npcinteracting) return Resolve(byeLStr);
  const Goodbye& g = npcinteracting->goodbyes;
  if (g.isLocalized) return Resolve(g.localizedGoodbye);
  if (g.goodbye.empty()) return Resolve(byeLStr);
  return g.goodbye;
}

// ---- opening and closing ------------------------------------------------------------------------

void DialogueScript::Talk(hv::Transform& npcTransform) {
  // Checked before any state changes, so a transform without an Interactable leaves the game as it
  // was.
  Interactable* npc = npcTransform.gameObject().getComponent<Interactable>();
  if (!npc) {
    hv::Log::warning("talk: '{}' is no NPC", npcTransform.gameObject().name());
    return;
  }
  InteractionScript* hands = playerapi.live();
  ThirdPersonCam* controller = playermovement.live();
  isTalking = true;
  if (hands) hands->isTalking = true;

  // The orbit camera and the brain are switched off before the camera is placed, so that they do
  // not compete with the fixed talk pose. CloseTalk switches both on again.
  if (hv::FreeLookCamera* orbit = cam.live()) orbit->setEnabled(false);
  if (hv::CameraBrain* brain = cBrain.live()) brain->setEnabled(false);
  if (hv::GameObject* c = mCam.live()) {
    // The camera sits in the frame of a mount at chest height on the player, over the
    // shoulder at the eye line of the NPC; it goes back to its own parent when the
    // conversation closes.
    hv::Transform* mount = nullptr;
    if (hv::GameObject* p = playertransform.live()) {
      mount = p->transform().find(kTalkCameraMount);
      // The mount stays on the player after the first conversation, so later ones find it by name
      // and do not create another.
      if (!mount) {
        hv::GameObject* m = engine().createObject(kTalkCameraMount, &p->transform());
        m->transform().setLocalPosition({0, kTalkCameraMountHeight, 0});
        mount = &m->transform();
      }
    }
    hv::Transform* parent = c->transform().parent();
    // Must be read before setParent below, or the mount would be remembered as the place to return
    // to.
    cameraParent_ = parent ? parent->gameObject().ref() : hv::Ref<hv::GameObject>();
    if (mount) c->transform().setParent(mount, false);
    // These values are relative to the parent, so they are set after the camera has moved under
    // the mount. With the mount at 1.0 and a local y of 0.433, the camera sits 1.433 above the
    // player's origin at unit scale.
    c->transform().setLocalPosition(kTalkCameraLocalPosition);
    c->transform().setLocalRotation(kTalkCameraLocalRotation);
  }
  if (controller) controller->MoveMainCameraToNewLocalPosition(kTalkCameraLocalPosition, kTalkCameraLocalRotation);
  if (controller) controller->halted = true;

  if (hv::GameObject* p = playertransform.live()) {
    hv::Vec3 d = npcTransform.position() - p->transform().position();
    // Dropping the height difference keeps the player upright when the NPC stands higher or lower.
    d.y = 0;
    // When both stand on practically the same spot there is no direction to look in, so the player
    // keeps the present rotation. The limit is on the squared length: 1e-8 means a distance of
    // 0.0001.
    if (d.sqrLength() > 1e-8f) p->transform().setRotation(hv::Quat::lookRotation(d));
  }

  // npcApi and npcinteracting are set before SetTalkButtonsInteractability, which decides from
  // them which buttons to offer.
  npcApi = npc->self<Interactable>();
  npcinteracting = npc->npc;
  npc->TalkToPlayer(true);

  SetTalkButtonsInteractability();
  // The ask ring is closed explicitly so that the conversation starts with the talk ring alone,
  // whatever state the last one left.
  PlayRing(askButtonsAnim, kTalkRingClose);
  TalkButtons(true);

  if (controller) controller->DisableCrouchIfCrouching();
  if (hands) hands->CanInteract = false;
  if (PauseMenu* menu = pauseMenu.live()) menu->DisableControlsVisibilityGameUI(true);
}

void DialogueScript::CloseTalk() {
  ShowLine(std::string());
  ThirdPersonCam* controller = playermovement.live();
  if (hv::FreeLookCamera* orbit = cam.live()) {
    // The orbit looks where the school's wiring aimed it: the player's camera target at head
    // height, else the player itself.
    hv::Transform* aim = nullptr;
    if (hv::GameObject* p = playertransform.live()) {
      aim = p->transform().find("CameraTarget");
      if (!aim) aim = &p->transform();
    }
    if (aim) orbit->setLookAt(aim);
  }
  isTalking = false;
  if (InteractionScript* hands = playerapi.live()) hands->isTalking = false;
  if (controller) controller->halted = false;
  // If the former parent is gone or there was none, the camera ends up without a parent.
  if (hv::GameObject* c = mCam.live()) c->transform().setParent(cameraParent_.live() ? &cameraParent_->transform() : nullptr, true);
  cameraParent_.reset();
  if (hv::FreeLookCamera* orbit = cam.live()) orbit->setEnabled(true);
  if (hv::CameraBrain* brain = cBrain.live()) brain->setEnabled(true);
  if (controller) controller->ToggleThirdPersonCamera(true);
  // npcApi is not cleared here, so a routine can still reach the NPC after closing.
  if (Interactable* npc = npcApi.live()) npc->TalkToPlayer(false);
  RestoreUI();
}

void DialogueScript::RestoreUI() {
  if (InteractionScript* hands = playerapi.live()) hands->CanInteract = true;
  if (PauseMenu* menu = pauseMenu.live()) menu->DisableControlsVisibilityGameUI(false);
}

void DialogueScript::ForceStopTalk() {
  // Only the conversation's own routines: the follow timers started from earlier conversations
  // run on, or their NPCs would follow the player for ever.
  for (const hv::RoutineHandle& h : talkRoutines_) stopRoutine(h);
  talkRoutines_.clear();
  TalkButtons(false);
  PlayRing(askButtonsAnim, kTalkRingClose);
  // The guard matters: between conversations cameraParent_ is empty, so an extra CloseTalk would
  // detach the camera from its normal parent.
  if (isTalking) CloseTalk();
}

// ---- the rings ----------------------------------------------------------------------------------

void DialogueScript::PlayRing(const hv::Ref<hv::ClipPlayer>& ring, const std::string& clip) {
  hv::ClipPlayer* p = ring.live();
  if (!p) return;
  p->play(clip);
  // A closed ring takes no clicks and no keyboard choice, whatever its scale shows meanwhile.
  if (auto* group = p->gameObject().getComponent<hv::CanvasGroup>()) {
    // Both rings share the same pair of clips, so this one comparison serves either; any clip
    // other than the open one makes the ring inert.
    const bool open = clip == kTalkRingOpen;
    group->interactable = open;
    group->blocksRaycasts = open;
  }
}

void DialogueScript::TalkButtons(bool state) { PlayRing(talkButtonsAnim, state ? kTalkRingOpen : kTalkRingClose); }

void DialogueScript::OpenAskButtons(bool state) {
  // The button handlers with this check ignore a press while more than one finger is on the
  // screen.
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  // The two rings swap, so opening one closes the other; false is the way back to the talk ring.
  PlayRing(talkButtonsAnim, state ? kTalkRingClose : kTalkRingOpen);
  PlayRing(askButtonsAnim, state ? kTalkRingOpen : kTalkRingClose);
}

bool DialogueScript::PlayerHasHandheldWeapon() const {
  InteractionScript* hands = playerapi.live();
  return hands && hands->DoesHaveHandheldWeapon() != nullptr;
}

void DialogueScript::SetTalkButtonsInteractability() {
  Interactable* npc = npcApi.live();
  const bool puppet = npc && npc->isAControlledPuppet;
  if (hv::CanvasGroup* g = doTheJobButtonCG.live()) {
    // Visibility depends on the puppet, while the button's own state below depends on the weapon:
    // a puppet facing an unarmed player shows the button, but it cannot be pressed.
    g->alpha = puppet ? 1.0f : 0.0f;
    g->blocksRaycasts = puppet;
  }
  if (hv::Selectable* b = doTheJobButton.live()) b->setInteractable(PlayerHasHandheldWeapon());

  PoliceInvestigationScript* evidence = polizeiInvestigation.live();
  // Falls back to the scene's own instance when the reference was not wired.
  if (!evidence) evidence = PoliceInvestigationScript::Singleton(engine());
  // Reporting needs an enforcer and a crime that can be reported. It is withheld once a report was
  // made in this scene, and from an enforcer who has already seen a corpse or suspects the player.
  const bool report = npc && npcinteracting && npcinteracting->isAnEnforcer && evidence && evidence->CanPlayerReportCrime() &&
                      !isBeingFollowedByAnEnforcerToReport && !npc->hasSeenACorpse && !npc->isSuspiciousOfPlayer;
  if (hv::CanvasGroup* g = reportCrimeButtonCG.live()) g->setVisible(report);
  if (hv::Selectable* b = reportCrimeButton.live()) b->setInteractable(report);
}

// ---- Talk ---------------------------------------------------------------------------------------

void DialogueScript::OnTalkButtonPressed() {
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  if (Interactable* npc = npcApi.live(); npc && npc->anim) npc->anim->setTrigger(kTalkTrigger);
  StartTalkRoutine(TalkRoutine());
}

hv::Routine DialogueScript::TalkRoutine() {
  TalkButtons(false);
  Interactable* npc = npcApi.live();
  // Points into the NPC's definition, so it is valid only as long as that definition lives; the
  // holder below keeps it alive across the waits.
  const Dialogue* first = nullptr;
  if (npcinteracting && !npcinteracting->messages.empty() && !npcinteracting->messages.front().dialogues.empty())
    first = &npcinteracting->messages.front().dialogues.front();
  // The definition stays alive while the conversation holds it, so the lines can be walked.
  std::shared_ptr<const NPCScript> holder = npcinteracting;
  if (npc && npc->isAControlledPuppet) {
    ShowLine(ThreeDotsLocalizedString());
    co_await Wait(kFirstLineSeconds);
  } else if (!first) {
    // No messages, or a first message without a dialogue: the greeting.
    ShowLine(helloLStr);
    co_await Wait(kFirstLineSeconds);
  } else {
    ShowLine(first->localizedText);
    co_await Wait(kFirstLineSeconds);
    // Follow-up lines play in order with no input from the player. A first line with two
    // follow-ups takes 3 + 4 + 4 = 11 scaled seconds before the ring returns.
    for (const NextDial& next : first->next) {
      ShowLine(next.localizedText);
      co_await Wait(kNextLineSeconds);
    }
  }
  EndStep();
}

// ---- Bye ----------------------------------------------------------------------------------------

void DialogueScript::OnByeButtonPressed() {
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  StartTalkRoutine(ByeRoutine());
}

hv::Routine DialogueScript::ByeRoutine() {
  TalkButtons(false);
  ShowLine(GetGoodbye());
  co_await Wait(kShortLineSeconds);
  // Also clears the goodbye from the label, so EndStep is not needed here.
  CloseTalk();
}

// ---- Come with me -------------------------------------------------------------------------------

void DialogueScript::ComeWithMe() {
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  Interactable* npc = npcApi.live();
  GameScript* hub = GameScript::Singleton(engine());
  // Being the rival is not enough to refuse: a rival whose relationship is Positive goes on to the
  // ordinary checks. The answer is worked out at the press and handed to the routine.
  const bool unwillingRival = npc && npcinteracting && hub && hub->IsThisNPCTheRival(npcinteracting->npcName) &&
                              npc->relationship != Interactable::Relationship::Positive;
  StartTalkRoutine(ComeWithMeRoutine(unwillingRival));
}

hv::Routine DialogueScript::ComeWithMeRoutine(bool unwillingRival) {
  PlayRing(askButtonsAnim, kTalkRingClose);
  // A copy of the ref, so the routine stays tied to this NPC even if npcApi is set to another one.
  hv::Ref<Interactable> npcRef = npcApi;
  Interactable* npc = npcRef.live();
  // The refusals are tested in order and the first that applies ends the conversation. This one
  // must come first, because the next check reads through activePath.
  if (!npc || !npc->activePath) {
    ShowLine(npc && npc->isAControlledPuppet ? ThreeDotsLocalizedString() : notNowLStr);
    co_await Wait(kShortLineSeconds);
    CloseTalk();
    co_return;
  }
  if (npc->activePath->doesntFollow || unwillingRival) {
    ShowLine(notNowLStr);
    co_await Wait(kShortLineSeconds);
    CloseTalk();
    co_return;
  }
  // Comes after the path and rival checks, so an NPC who would not follow anyway says "not now"
  // and the suspicion tip is not used up.
  if (npc->isSuspiciousOfPlayer) {
    ShowLine(frightenedLStr);
    co_await Wait(kShortLineSeconds);
    // The conversation closes before the tip opens, so CloseTalk's restoring of the controls does
    // not run after the tip window has appeared.
    CloseTalk();
    if (!hasShownSuspicionTip) {
      // Set before the tip component is looked up, so the flag stays set even if none is found.
      hasShownSuspicionTip = true;
      TipScript* tip = tipScript.live();
      if (!tip) tip = SceneSingletons::of<TipScript>(engine(), true);
      if (tip) tip->OpenTipWindow(Resolve(suspiciousLStr), TipScript::ButtonTask::HideTip);
    }
    co_return;
  }
  if (npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::ClassTime)) {
    ShowLine(notNowLStr);
    co_await Wait(kShortLineSeconds);
    CloseTalk();
    co_return;
  }
  ShowLine(alrLStr);
  co_await Wait(kShortLineSeconds);
  CloseTalk();
  // Not a conversation routine: the follow outlives the conversation and a forced stop of a
  // later one.
  if (Interactable* n = npcRef.live()) startRoutine(n->ComeWithPlayer(static_cast<float>(timeToFollow)));
}

// ---- Report crime -------------------------------------------------------------------------------

void DialogueScript::OnReportCrimeButtonPressed() {
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  StartTalkRoutine(ReportCrimeRoutine());
}

hv::Routine DialogueScript::ReportCrimeRoutine() {
  PlayRing(askButtonsAnim, kTalkRingClose);
  hv::Ref<Interactable> npcRef = npcApi;
  Interactable* npc = npcRef.live();
  // A puppet only answers with dots, and the conversation returns to the talk ring without
  // counting as a report.
  if (npc && npc->isAControlledPuppet) {
    ShowLine(ThreeDotsLocalizedString());
    co_await Wait(kFirstLineSeconds);
    EndStep();
    co_return;
  }
  ShowLine(reportCrimeLStr);
  co_await Wait(kFirstLineSeconds);
  // Set only after the wait. A conversation stopped by force during those three seconds leaves it
  // false, so the crime can still be reported later.
  isBeingFollowedByAnEnforcerToReport = true;
  ShowLine(std::string());
  CloseTalk();
  // Started with startRoutine rather than StartTalkRoutine, so a later ForceStopTalk does not end
  // the walk to the crime.
  if (Interactable* n = npcRef.live()) startRoutine(n->FollowPlayerToInvestigate(static_cast<float>(timeToFollowToReport)));
}

// ---- Do the job ---------------------------------------------------------------------------------

void DialogueScript::OnEliminateTargetButtonPressed() {
  Interactable* npc = npcApi.live();
  InteractionScript* hands = playerapi.live();
  if (!npc || !hands) return;
  hv::GameObject* model = npc->animatedModel.live();
  GameScript* hub = GameScript::Singleton(engine());
  Interactable* rival = hub ? hub->GetRivalInteractable() : nullptr;
  hv::Transform* hand = model ? model->transform().find(rightHandHierarchyName) : nullptr;
  // Everything the job needs is looked up before anything changes, so a missing model, rival, hand
  // or weapon leaves the player's tools and the conversation as they were.
  if (!model || !rival || !hand) return;
  ToolRef weapon = hands->DoesHaveHandheldWeapon();
  if (!weapon) return;
  // Most tools are held as they lie; only some carry a separate in-hand model.
  auto& res = engine().resources();
  const std::string inHand = weapon->toolModel + ToolScript::kInHandSuffix;
  // For a toolModel of "Tools/Axe" this tries "Tools/AxeInHand" first and falls back to
  // "Tools/Axe" when there is no such template.
  hv::GameObject* copy = res.instantiate(res.hasTemplate(inHand) ? inHand : weapon->toolModel, hand);
  // A failed copy costs only the visible weapon; the NPC still gets the tool and the order.
  if (copy) {
    copy->transform().setLocalPosition(hv::Vec3::zero());
    copy->transform().setLocalRotation(hv::Quat::identity());
  }
  npc->heldTool = weapon;
  // The weapon was fetched above and is held through a shared pointer, so emptying the player's
  // slots does not take the definition away.
  hands->RemoveAllTools();
  npc->EliminateTarget(*rival);
  PlayRing(askButtonsAnim, kTalkRingClose);
  CloseTalk();
}

// ---- following circles --------------------------------------------------------------------------

hv::GameObject* DialogueScript::AddCircleOnNpcFollow(Interactable* npc, bool isInvestigating) {
  if (!npc) return nullptr;
  // Fallback height for an NPC without a live model or head bone. Standing at height 0, its ring
  // ends up at 1.6 + 0.45 = 2.05.
  hv::Vec3 at = npc->transform().position() + hv::Vec3{0, 1.6f, 0};
  if (hv::GameObject* model = npc->animatedModel.live())
    if (hv::Transform* head = model->transform().find(kHeadHierarchyName)) at = head->position();
  at.y += kCircleAboveHead;
  hv::GameObject* circle =
      engine().resources().instantiate(isInvestigating ? investigatingCircleAboveHead : followingCircleAboveHead, &npc->transform());
  if (!circle) return nullptr;
  // Position and rotation are set in world space after parenting, so the ring starts level above
  // the head whatever way the NPC faces.
  circle->transform().setPosition(at);
  circle->transform().setRotation(hv::Quat::identity());
  return circle;
}

void DialogueScript::NPCHasToGo(bool investigateFollow) {
  // Not tracked as a conversation routine, so ForceStopTalk does not cut the wait short and the
  // line is still cleared after two seconds.
  startRoutine(PrintDialogueTextTemporarily(Resolve(investigateFollow ? stopWastingTimeLStr : iHavetogoLStr)));
}
