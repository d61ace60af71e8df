/*
 * Runs what the player does with the hands: finding the nearest usable object, offering its action
 * and keeping the tool slots in step with what the hands show. While interaction is allowed,
 * update leads to the search, ChooseAction turns the target's class into a button type and prompt,
 * and a completed hold runs the matching row of Actions, which the phone's buttons share.
 * ShowHeldItems derives the held-tool flags and toolInform from a slot, so a change to the tool in
 * hand has to end there. awake loads the input asset that start then binds callbacks to.
 */
#include "player/InteractionScript.h"

#include <algorithm>

#include "core/SceneSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/GetHandScript.h"
#include "player/ConditionalInteractableObject.h"
#include "player/Corpse.h"
#include "player/PlayerAnimatorLayers.h"
#include "player/DestroyableToolScript.h"
#include "player/InteractionPhysics.h"
#include "player/HomeBed.h"
#include "player/InteractableObject.h"
#include "player/ItemInteractable.h"
#include "player/PlayerInventory.h"
#include "player/Shower.h"
#include "player/Sink.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"
#include "player/ToolInventoryManager.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"

namespace {

}  // namespace

// The search skips an object whose tag is not listed here, even if it carries an
// InteractableEntity. A new kind of usable object therefore needs a listed tag as well as a branch
// in ChooseAction.
const std::vector<std::string>& InteractionScript::CandidateTags() {
  static const std::vector<std::string> tags = {"NPC",    "Item", "Tool", "PlayerDesk", "Door", "Sink",
                                                "Shower", "Corpse", "Bed", "InteractableTriggerable",
                                                "ConditionalInteractableBodyHidingSpot"};
  return tags;
}

InteractionScript* InteractionScript::Singleton(hv::Engine& e) { return SceneSingletons::of<InteractionScript>(e); }

InteractionScript::InteractionScript() = default;
InteractionScript::~InteractionScript() = default;

// ---- lifecycle ----------------------------------------------------------------------------------

void InteractionScript::awake() {
  // A physics object set before awake is kept, and so is a living player reference, such as one
  // set by ControllerInteractionLink.
  if (!physics) physics = std::make_shared<WorldInteractionPhysics>(engine());
  if (!player.alive()) player = hv::refOf(getComponent<ThirdPersonCam>());
  // Animation events reach these by name.
  bindMessage("ThrowItemTrigger", [this](const hv::MessageArg&) { ThrowItemTrigger(); });
  bindMessage("ThrowItemProcessEnd", [this](const hv::MessageArg&) { ThrowItemProcessEnd(); });
  bindMessage("DestroyDestroyableTool", [this](const hv::MessageArg&) { DestroyDestroyableTool(); });
  playerInput_ = hv::InputActionAsset::load(engine(), inputAssetPath);
  // Without the asset the search and the prompts still run, but no hold can complete, since
  // HoldHeldOn refuses a null action, and start binds no keys.
  if (!playerInput_) return;
  interactionAction_ = playerInput_->findAction("Interaction");
}

void InteractionScript::onEnable() {
  if (playerInput_) playerInput_->enable();
}

void InteractionScript::onDisable() {
  if (playerInput_) playerInput_->disable();
}

void InteractionScript::start() {
  // This listener is what makes currentInteractable follow the nearest object, and ChooseAction
  // reads only that. Null is skipped because NoInteractablesAround has already reset the reference
  // before it reports null.
  addInteractableChangeListener([this](hv::GameObject* t) {
    if (!t) return;
    if (auto* e = t->getComponent<InteractableEntity>()) currentInteractable = e->self<InteractableEntity>();
  });
  isTalking = false;
  CanInteract = true;
  ActiveSlot = 0;
  equippedTool = 0;
  SetOutlines(ActiveSlot);
  if (!playerInput_) return;
  // fn is captured by value, because the callback outlives this call of start. A name the asset
  // does not know is passed over, so its key does nothing.
  auto on = [this](const char* name, auto fn) {
    if (hv::InputAction* a = playerInput_->findAction(name)) a->onPerformed([fn](const hv::InputActionContext&) { fn(); });
  };
  auto onStart = [this](const char* name, auto fn) {
    if (hv::InputAction* a = playerInput_->findAction(name)) a->onStarted([fn](const hv::InputActionContext&) { fn(); });
  };
  onStart("Inventory1Slot", [this] { SelectSlotFromKey(0); });
  onStart("Inventory2Slot", [this] { SelectSlotFromKey(1); });
  onStart("Inventory3Slot", [this] { SelectSlotFromKey(2); });
  onStart("Inventory4Slot", [this] { SelectSlotFromKey(3); });
  onStart("ThrowItem", [this] { ThrowItem(); });
  // canLaugh is read once, here; changing it after start neither adds nor removes the binding.
  if (canLaugh) on("GiggleLaugh", [this] { game().actions->giggle(); });
  // The bindings below are left out on a handheld device, where ApplyGloves shows a button for
  // taking the gloves off instead.
  if (handheld()) return;
  on("DropItem", [this] {
    if (CanInteract && !isPullingACorpse && !isKnocked && !isPerformingASpecialAction) DropTool(ActiveSlot, false);
  });
  // Rolling the wheel towards the player walks down the row of slots, away walks back up.
  on("ChangeWeaponMouseWheelDown", [this] {
    if (!CanInteract) return;
    SelectNextSlot();
    InventoryAnimation();
  });
  on("ChangeWeaponMouseWheelUp", [this] {
    if (!CanInteract) return;
    SelectPreviousSlot();
    InventoryAnimation();
  });
  on("ToggleObjectiveList", [this] { game().hud->toggleObjectiveList(); });
  on("TakeOffGloves", [this] {
    if (wearsGloves) OnGlovesTakenOff();
  });
}

void InteractionScript::onDestroy() {
  SceneSingletons::forget(engine(), this);
  if (playerInput_) playerInput_->disable();
}

bool InteractionScript::handheld() const { return engine().environment().deviceClass == hv::DeviceClass::Handheld; }

void InteractionScript::update() {
  const float dt = engine().time().deltaTime;
  // Letting go of the key frees the hold, so the next press can claim another target. This runs
  // ahead of the checks below so that a release during a blocked spell is noticed too.
  if (!interactionAction_ || interactionAction_->phase() != hv::InputActionPhase::Performed) {
    holdOwner_.reset();
    holdOwned_ = false;
  }
  // While interaction is blocked, whatever was offered is withdrawn every frame. The slot tab's
  // countdown stands still meanwhile, as only the other branch counts it down.
  if (!CanInteract || isKnocked || disableInteractionCheck) {
    NoInteractablesAround();
  } else {
    if (slotTabOpen) {
      UIClosingTime -= dt;
      if (UIClosingTime <= 0) {
        slotTabOpen = false;
        setSlotTab(false);
      }
    }
    InteractionCheck();
  }
  if (ThirdPersonCam* c = player.live(); c && c->GetAnim()) c->GetAnim()->setBool("SitBool", isSitting);
  // The flag falls on the first update that finds the timer at 0 or below. Set to 1.0 with frames
  // of 0.25, it clears on the fourth update; set to 0, on the next one.
  if (illgAction) {
    if (illgActionTimer > 0) illgActionTimer -= dt;
    if (illgActionTimer <= 0) {
      illgAction = false;
      isDoingSomethingIllegal = false;
    }
  }
}

// ---- the nearest interactable ---------------------------------------------------------------------

int InteractionScript::addInteractableChangeListener(InteractableChangeListener l) {
  changeListeners_.emplace_back(nextListener_, std::move(l));
  // The listener was stored under the number before the increment, so the returned id is its own.
  return nextListener_++;
}

void InteractionScript::SetClosestInteractableTransform(hv::GameObject* t) {
  // An equal pointer counts as unchanged only while the stored object is alive. Otherwise a new
  // object at a dead one's address would never be announced.
  if (m_closestInteractableTransform.get() == t && (t == nullptr || m_closestInteractableTransform.alive())) return;
  m_closestInteractableTransform = t ? t->ref() : hv::Ref<hv::GameObject>();
  // The calls go through a copy, so a listener may add another one without upsetting this loop;
  // the added one hears of the next change.
  auto listeners = changeListeners_;
  for (auto& [id, fn] : listeners) fn(t);
}

// The order sets the priority. A pulled body allows only the search for a hiding spot, talking
// allows nothing, and a mop or gas can allows only its own work; the general search runs when none
// of these holds.
void InteractionScript::InteractionCheck() {
  if (isPullingACorpse) {
    HidingSpotSearch();
    return;
  }
  if (isTalking) {
    NoInteractablesAround();
    return;
  }
  // The mop and the gas can run their own prompt and timer; nothing else is offered meanwhile.
  if (isHoldingAMop || isHoldingAGasCan) {
    ContinuousActionCheck();
    return;
  }
  NearestInteractableSearch();
}

// Works in two steps: a physics query fills the buffer on some frames, then the buffered colliders
// are measured afresh on every call. The nearest object within reach that carries a candidate tag
// becomes the target.
void InteractionScript::NearestInteractableSearch() {
  const hv::Vec3 here = transform().position();
  const int frequency = std::max(1, interactionCheckFrequency);
  // With a frequency of 3 the query runs on frames 0, 3 and 6, and the frames between reuse the
  // buffer. The max above keeps a setting of 0 from dividing by zero.
  if (engine().time().frameCount % static_cast<std::uint64_t>(frequency) == 0) {
    for (;;) {
      for (auto& r : nearbyCollidersBuffer_) r.reset();
      const int capacity = static_cast<int>(nearbyCollidersBuffer_.size());
      bufferCount_ = std::clamp(physics->overlapSphere(here, detectRadius, layerMaskDetectFilter, nearbyCollidersBuffer_.data(), capacity), 0,
                                capacity);
      // A full buffer may have left colliders out, so it is doubled and the query repeated until
      // at least one place stays free. The buffer keeps its new size for later searches. It must
      // start with at least one entry, since doubling zero never grows.
      if (bufferCount_ < capacity) break;
      nearbyCollidersBuffer_.resize(nearbyCollidersBuffer_.size() * 2);
    }
    searchesRun_++;
  }

  hv::GameObject* best = nullptr;
  float bestSqr = kReachSqr;
  const auto& tags = CandidateTags();
  for (int i = 0; i < bufferCount_; ++i) {
    // The buffer can be several frames old, so a collider may have been destroyed or its object
    // switched off since the query.
    hv::Component* c = nearbyCollidersBuffer_[static_cast<std::size_t>(i)].live();
    if (!c) continue;
    hv::GameObject& g = c->gameObject();
    if (g.destroyPending() || !g.activeInHierarchy()) continue;
    float sqr = (g.transform().position() - here).sqrLength();
    // Strictly nearer is required, so of two objects at the same distance the one earlier in the
    // buffer wins, and one exactly at the reach limit is left out.
    if (!(sqr < bestSqr)) continue;
    if (std::find(tags.begin(), tags.end(), g.tag()) == tags.end()) continue;
    best = &g;
    bestSqr = sqr;
  }

  if (best) {
    // The action is chosen for the target announced earlier, before a new one is, so a newly
    // nearest object is first offered on the next update. When ChooseAction withdraws the offer it
    // clears the closest object too; the next line then announces best again, which is how a
    // failed condition gets retried on the following frame.
    if (currentInteractable.alive()) ChooseAction();
    if (best != ClosestInteractableTransform()) SetClosestInteractableTransform(best);
  } else {
    holdTimer = 0;
    NoInteractablesAround();
  }
  // The share of the hold that is done: 0.25 seconds held out of 0.5 gives 0.5.
  interactProgressFill = std::clamp(holdTimer / timeToInteract, 0.0f, 1.0f);
}

// Withdraws the offer together with the typed references behind it. The phone's buttons run their
// rows without a new search, so a reference left here would let a button act on an object no
// longer in reach.
void InteractionScript::NoInteractablesAround() {
  InteractPopup(false, popUpText);
  interactable.reset();
  iteminteractable.reset();
  toolInteractable.reset();
  npcpos.reset();
  itempos.reset();
  corpseTransformTrigger.reset();
  interactableObject.reset();
  conditionalInteractableObject.reset();
  desk.reset();
  doorScript.reset();
  shower_.reset();
  currentInteractable.reset();
  SetClosestInteractableTransform(nullptr);
  // The phone's buttons follow the button type: None hides them all.
  currentButtonType = ButtonType::None;
}

bool InteractionScript::HoldHeld() {
  return HoldHeldOn(currentInteractable.alive() ? &currentInteractable->gameObject() : nullptr);
}

// A hold belongs to the target it was first checked against, which is remembered until update sees
// the key released. If the nearest object changes under a held key, the new one gets nothing from
// that press, so one long press cannot run on from one object into the next.
bool InteractionScript::HoldHeldOn(hv::GameObject* target) {
  if (!interactionAction_ || interactionAction_->phase() != hv::InputActionPhase::Performed) {
    holdTimer = 0;
    return false;
  }
  if (!holdOwned_) {
    holdOwner_ = target ? target->ref() : hv::Ref<hv::GameObject>();
    holdOwned_ = true;
  } else if (!holdOwner_.is(target) || !holdOwner_.alive()) {
    // The nearest target changed under a held input: that hold is spent until released.
    holdTimer = 0;
    return false;
  }
  return true;
}

bool InteractionScript::HoldCompleted() {
  return HoldCompletedOn(currentInteractable.alive() ? &currentInteractable->gameObject() : nullptr);
}

// Adds one frame to the hold and reports true on the frame that passes the limit. The comparison
// is strict: with a limit of 1.0 and frames of 0.25, the fourth frame reaches 1.0 and the fifth
// completes. The timer then restarts from 0, so a key kept down on the same target can complete
// again.
bool InteractionScript::HoldCompletedOn(hv::GameObject* target) {
  if (!HoldHeldOn(target)) return false;
  holdTimer += engine().time().deltaTime;
  if (timeToInteract < holdTimer) {
    holdTimer = 0;
    return true;
  }
  return false;
}

// A handheld device gets only the button type, and the text goes unused there. Elsewhere the popup
// is placed anew on each call, which keeps it on a moving target.
void InteractionScript::Offer(ButtonType type, const std::string& text, const hv::GameObject& target) {
  if (handheld()) {
    ShowButtonForInteraction(type);
  } else {
    InteractPopup(true, text);
    MovePopup(target);
  }
}

void InteractionScript::ShowButtonForInteraction(ButtonType type) { currentButtonType = type; }

void InteractionScript::InteractPopup(bool state, const std::string& content) {
  pickUpPopUpShown = state;
  if (popUpText != content) popUpText = content;
}

void InteractionScript::MovePopup(const hv::GameObject& target) { popUpTarget = target.transform().position(); }

// Tries the translation first, then shows the localization key itself if the table lacks it, and
// falls back on toolName only for a tool without a key.
std::string InteractionScript::toolPrompt(const ToolScript& tool) const {
  auto& loc = engine().localization();
  if (!tool.toolLocName.empty() && loc.hasEntry("Tools", tool.toolLocName)) return loc.get("Tools", tool.toolLocName);
  return tool.toolLocName.empty() ? tool.toolName : tool.toolLocName;
}

// The branches are tried in order and the first match wins, so a class has to be tested before any
// base class that has a branch of its own. An accepted branch stores the typed reference that its
// row in Actions reads later, then the prompt is shown and the hold is counted.
void InteractionScript::ChooseAction() {
  InteractableEntity* entity = currentInteractable.live();
  if (!entity) return;
  hv::GameObject& target = entity->gameObject();
  // The kind of the target decides the action; a kind whose condition fails offers nothing.
  auto none = [this] { NoInteractablesAround(); };
  ButtonType type = ButtonType::None;
  std::string text;
  if (auto npc = entity->npcView()) {
    // A syringe arms the player even if isHoldingAWeapon is false. The two listed ids are refused
    // only to an armed player and can still be talked to with empty hands; the senpai is refused
    // either way.
    const bool armed = isHoldingAWeapon || (toolInform && toolInform->isSyringe());
    if (npc->isSenpai || (armed && (npc->npcId == kUnattackableNpcA || npc->npcId == kUnattackableNpcB))) return none();
    // A victim already in a kill scene, or dead, offers nothing more.
    if (armed && !MayBeAttacked(*entity)) return none();
    interactable = entity->self<InteractableEntity>();
    npcpos = target.ref();
    type = armed ? ButtonType::Attack : ButtonType::Interact;
    text = armed ? attackLStr : talkLSt;
  } else if (auto* item = dynamic_cast<ItemInteractable*>(entity)) {
    iteminteractable = item->self<ItemInteractable>();
    itempos = target.ref();
    type = ButtonType::PickUpItem;
    text = item->item ? item->item->itemNameLocalized : std::string();
    // The item's name doubles as the key into the table, and a name without an entry is shown as
    // it stands.
    if (item->item && engine().localization().hasEntry("Items", text)) text = engine().localization().get("Items", text);
  } else if (auto* tool = dynamic_cast<ToolInteractable*>(entity)) {
    toolInteractable = tool->self<ToolInteractable>();
    type = ButtonType::PickUpTool;
    text = tool->tool ? toolPrompt(*tool->tool) : std::string();
  } else if (dynamic_cast<Corpse*>(entity)) {
    corpseTransformTrigger = entity->self<InteractableEntity>();
    type = ButtonType::CorpseInteract;
    text = pullLStr;
  } else if (game().actions->isDesk(*entity)) {
    if (!canAttendClasses) return none();
    desk = entity->self<InteractableEntity>();
    type = ButtonType::Sit;
    text = sitLStr;
  } else if (game().actions->isDoor(*entity)) {
    doorScript = entity->self<InteractableEntity>();
    type = ButtonType::Door;
    text = doorLStr;
  } else if (dynamic_cast<Shower*>(entity)) {
    ThirdPersonCam* c = player.live();
    if (!c || c->bloodSplatterlevel == ThirdPersonCam::BloodSplatterlevel::Zero) return none();
    shower_ = entity->self<InteractableEntity>();
    type = ButtonType::Shower;
    text = takeashowerLStr;
  } else if (dynamic_cast<Sink*>(entity)) {
    // The sink is offered only for a bloody tool in the active slot. It borrows the FillBottle
    // type, whose row in Actions is WashActiveTool.
    if (!slots[ActiveSlot].DoesContainBloodyItem()) return none();
    type = ButtonType::FillBottle;
    text = washLStr;
  } else if (dynamic_cast<HomeBed*>(entity)) {
    GameScript* hub = GameScript::Singleton(engine());
    if (!hub || hub->currentGamePlace != GameScript::CurrentPlace::HouseEvening) return none();
    type = ButtonType::Sleep;
    text = sleepLStr;
  } else if (auto* obj = dynamic_cast<InteractableObject*>(entity)) {
    interactableObject = obj->self<InteractableObject>();
    type = ButtonType::InteractionObject;
    text = interactLStr;
  } else if (auto* cond = dynamic_cast<ConditionalInteractableObject*>(entity)) {
    if (!cond->ConditionToInteract()) return none();
    conditionalInteractableObject = cond->self<ConditionalInteractableObject>();
    type = ButtonType::ConditionalInteractionObject;
    text = interactLStr;
  } else {
    return;
  }
  Offer(type, text, target);
  // An attack does not wait for a completed hold: KillProgress is called on each frame the key
  // stays down on this target. The other types run once the full hold time has passed.
  if (type == ButtonType::Attack) {
    if (HoldHeld()) KillProgress(*entity);
  } else if (HoldCompleted()) {
    RunAction(type);
  }
}

// Casts from the player to the target, both raised by halfUpVec, and reports whether structure
// lies between. The ray stops short by kWallCheckSkin, so a surface right at the target does not
// count: with points 2 apart and a skin of 0.1 it is 1.9 long. Nearer than the skin there is no
// ray and the way counts as clear, which also avoids normalizing a zero vector.
bool InteractionScript::DoesCollideAgainstLayer(const hv::GameObject& target) const {
  hv::Vec3 from = transform().position() + halfUpVec;
  hv::Vec3 to = target.transform().position() + halfUpVec;
  hv::Vec3 d = to - from;
  float length = d.length() - kWallCheckSkin;
  if (length <= 0) return false;
  return physics->structureHit(from, d.normalized(), length);
}

void InteractionScript::StandUpIfCrouching() {
  if (ThirdPersonCam* c = player.live()) c->DisableCrouchIfCrouching();
}

// A true entryCanBeDisturbed means that the schedule entry forbids talking, and it counts only
// while an entry is in force. A spooked NPC refuses with or without one.
bool InteractionScript::NpcMayNotBeDisturbed(const NpcView& npc) {
  return npc.isSpooked || (npc.hasCurrentEntry && npc.entryCanBeDisturbed);
}

void InteractionScript::StudentCantTalkHint() { game().hint(HintText::NPCCantTalk); }

void InteractionScript::TalkTo(InteractableEntity& npc) {
  auto view = npc.npcView();
  if (!view) return;
  if (NpcMayNotBeDisturbed(*view)) {
    StudentCantTalkHint();
    return;
  }
  StandUpIfCrouching();
  game().actions->talk(npc);
}

void InteractionScript::PickUpItem() {
  ItemInteractable* item = iteminteractable.live();
  if (!item) return;
  StandUpIfCrouching();
  // The item and its position are read before PickedUp is called on the object. The reference is
  // dropped at the end so that a repeated button press finds nothing to pick up.
  if (auto* list = inv.live()) list->AddItem(item->item);
  if (ThirdPersonCam* c = player.live()) c->PlayPickUpAnimation(item->transform().position());
  item->PickedUp();
  iteminteractable.reset();
}

void InteractionScript::TakeShower(const hv::GameObject& shower) {
  // Out of reach, the hold starts over from zero and the blood stays on.
  if ((shower.transform().position() - transform().position()).length() > kShowerReach) {
    holdTimer = 0;
    return;
  }
  game().hint(HintText::BottleFilled);
  if (ThirdPersonCam* c = player.live()) c->SetBloodSplatter(ThirdPersonCam::BloodSplatterlevel::Zero);
}

void InteractionScript::WashActiveTool() {
  game().hint(HintText::BottleFilled);
  // Only the tool in the active slot is washed, and its fingerprints stay as they were.
  SetWeaponBloodLevel(false);
}

// What each button type runs, indexed by the type: the interaction key's hold on a target of
// that kind and the phone's button of that type run the same row.
const std::array<InteractionScript::Action, InteractionScript::kButtonTypeCount>& InteractionScript::Actions() {
  // The rows stand in the order of ButtonType's values, so a new type needs its row at the same
  // index. The null row keeps None without an action, and RunAction tests for it.
  static const std::array<Action, kButtonTypeCount> actions = {
      &InteractionScript::TalkToNpcInReach,             // Interact
      &InteractionScript::PickUpItem,                   // PickUpItem
      &InteractionScript::PickUpToolInReach,            // PickUpTool
      &InteractionScript::AttackNpcInReach,             // Attack
      &InteractionScript::SitAtDeskInReach,             // Sit
      &InteractionScript::UseDoorInReach,               // Door
      &InteractionScript::WashActiveTool,               // FillBottle
      &InteractionScript::PullOrDropBody,               // CorpseInteract
      &InteractionScript::ShowerInReach,                // Shower
      &InteractionScript::HidePulledBody,               // HideCorpse
      &InteractionScript::SleepInBed,                   // Sleep
      &InteractionScript::UseObjectInReach,             // InteractionObject
      &InteractionScript::RestartContinuousAction,      // Mop
      nullptr,                                          // None
      &InteractionScript::UseConditionalObjectInReach,  // ConditionalInteractionObject
      &InteractionScript::RestartContinuousAction,      // GasCan
  };
  return actions;
}

void InteractionScript::RunAction(ButtonType type) {
  const auto row = static_cast<std::size_t>(type);
  if (row >= Actions().size() || !Actions()[row]) return;
  // The conditional object refuses a crouching player, so standing up first would defeat it.
  if (type != ButtonType::ConditionalInteractionObject) StandUpIfCrouching();
  (this->*Actions()[row])();
}

void InteractionScript::OnActionButtonHeldAndroid(int enumInteger) {
  // The number arrives unchecked from a button, so it is tested before the cast: -1 and
  // kButtonTypeCount are both dropped. A valid type still does nothing if its row finds no living
  // target.
  if (enumInteger < 0 || enumInteger >= kButtonTypeCount) return;
  RunAction(static_cast<ButtonType>(enumInteger));
}

void InteractionScript::TalkToNpcInReach() {
  InteractableEntity* npc = interactable.live();
  if (!npc) return;
  // With a wall between, the talk is refused and the hold has to be made again from the start.
  if (DoesCollideAgainstLayer(npc->gameObject())) {
    holdTimer = 0;
    return;
  }
  TalkTo(*npc);
}

void InteractionScript::AttackNpcInReach() {
  InteractableEntity* npc = interactable.live();
  // The conditions are tested again here because the phone's button reaches this row directly, and
  // the victim's state may have changed since the offer was made.
  if (npc && MayBeAttacked(*npc) && !DoesCollideAgainstLayer(npc->gameObject())) game().actions->attack(*npc);
}

void InteractionScript::PickUpToolInReach() {
  if (toolInteractable.alive()) PickupTool();
}

void InteractionScript::SitAtDeskInReach() {
  if (auto* d = desk.live()) Sit(&d->gameObject());
}

void InteractionScript::UseDoorInReach() {
  if (auto* d = doorScript.live()) game().actions->doorAction(*d);
}

void InteractionScript::PullOrDropBody() {
  // The same row ends the pull: with a body in hand the button lets go, and the offered corpse is
  // looked at only when the hands are free.
  if (isPullingACorpse)
    DropCorpse();
  else if (auto* c = corpseTransformTrigger.live())
    PullCorpse(c->transform());
}

void InteractionScript::ShowerInReach() {
  if (auto* s = shower_.live()) TakeShower(s->gameObject());
}

void InteractionScript::HidePulledBody() {
  if (hv::GameObject* spot = bodyHidingSpot.live()) HideCorpseProcess(*spot);
}

void InteractionScript::SleepInBed() { game().day->onSleepTrigger(); }

void InteractionScript::UseObjectInReach() {
  if (auto* o = interactableObject.live()) o->OnInteraction();
}

void InteractionScript::RestartContinuousAction() { MopInteractProgress(); }

void InteractionScript::UseConditionalObjectInReach() {
  ThirdPersonCam* c = player.live();
  // Without a controller the player counts as standing.
  if (auto* o = conditionalInteractableObject.live(); o && !(c && c->isCrouching)) o->OnInteraction();
}

// ---- the player's state -------------------------------------------------------------------------------

bool InteractionScript::IsSuspicious() const {
  // Without a controller only the hands' own flags count, since blood and sanity are read from it.
  ThirdPersonCam* c = player.live();
  return isKillingAPerson || isPullingACorpse || isHoldingAVisiblyHarmfulWeapon ||
         (c && (c->bloodSplatterlevel != ThirdPersonCam::BloodSplatterlevel::Zero || c->IsInsane()));
}

// A new call replaces the running time instead of adding to it: with 5 seconds left, a call with 2
// leaves 2.
void InteractionScript::DoingIncriminatingAction(float floatToSetTimer) {
  illgAction = true;
  illgActionTimer = floatToSetTimer;
  isDoingSomethingIllegal = true;
}

// Both flags are overwritten on each call. A caller that wants disableInteractionCheck left alone
// has to pass its present value, as ThrowItem does.
void InteractionScript::PerformSpecialAction(bool state, bool disableInteractionCheckVal) {
  isPerformingASpecialAction = state;
  disableInteractionCheck = disableInteractionCheckVal;
  game().pauseMenu->hideControls(state);
}

// Works as a toggle: called while sitting, it stands the player up and ignores the target. Sitting
// down needs a target.
void InteractionScript::Sit(hv::GameObject* target) {
  ThirdPersonCam* c = player.live();
  if (isSitting) {
    isSitting = false;
    if (c) {
      c->halted = false;
      c->gravity = true;
    }
    return;
  }
  if (!target) return;
  isSitting = true;
  if (c) {
    c->PlaySitAnimation(true);
    c->halted = true;
    // Movement and gravity are switched off before the player is placed on the seat, so the
    // controller does not pull them off it again.
    c->gravity = false;
  }
  hv::Vec3 e = target->transform().eulerAngles();
  // Only the heading is copied: a target turned by (10, 90, 5) gives the player (0, 90, 0), so a
  // tilted seat does not tilt the body.
  transform().setEulerAngles({0, e.y, 0});
  transform().setPosition(target->transform().position() + halfUpVec);
  auto* entity = target->getComponent<InteractableEntity>();
  // Only a desk starts the class; on another kind of seat the player simply sits.
  if (entity && game().actions->isDesk(*entity)) game().day->onAttendingToClass();
}

// Unlike Sit, this does not toggle, so calling it for a player already standing never sits them
// down.
void InteractionScript::CancelSitState() {
  isSitting = false;
  if (ThirdPersonCam* c = player.live()) {
    c->halted = false;
    c->gravity = true;
    c->PlaySitAnimation(false);
  }
}

void InteractionScript::KnockedOut() {
  GameScript* hub = GameScript::Singleton(engine());
  // Once the player has left school a knock-out has no effect, and nothing below is touched.
  if (hub && hub->LeftSchool()) return;
  game().phone->closeSkipTime();
  game().ads->loadRewardedAd();
  engine().setTimeScale(kKnockedOutTimeScale);
  // The weapon flags are cleared by hand because ShowHeldItems returns at once while isKnocked is
  // set. The tool itself stays in its slot.
  isHoldingAWeapon = false;
  isHoldingAVisiblyHarmfulWeapon = false;
  isKnocked = true;
  game().phone->putAway();
  DropCorpse();
  if (ThirdPersonCam* c = player.live()) c->KnockedOut();
}

// Takes the same steps as KnockedOut but also applies after school, and it leaves the time scale
// as it is.
void InteractionScript::Apprehended() {
  game().ads->loadRewardedAd();
  isHoldingAWeapon = false;
  isHoldingAVisiblyHarmfulWeapon = false;
  isKnocked = true;
  game().phone->putAway();
  DropCorpse();
  if (ThirdPersonCam* c = player.live()) c->PlayApprehendedAnimation();
}

void InteractionScript::RaisePlayerBloodLevel() {
  ThirdPersonCam* c = player.live();
  if (!c) return;
  int level = static_cast<int>(c->bloodSplatterlevel);
  // Goes up one level per call and stops at 3: level 2 becomes 3, and 3 stays 3.
  c->SetBloodSplatter(static_cast<ThirdPersonCam::BloodSplatterlevel>(std::min(level + 1, 3)));
}

// The names must match exactly. An unknown one gives 0, which TriggerSound takes as no noise at
// all, so a new sound type needs its radius here to be heard.
float InteractionScript::NoiseRadius(const std::string& soundType) {
  if (soundType == "StrangeSound") return 10.0f;
  if (soundType == "Giggle") return 8.0f;
  if (soundType == "Scream") return 12.0f;
  return 0.0f;
}

void InteractionScript::TriggerSound(const std::string& soundType) {
  float radius = NoiseRadius(soundType);
  if (radius > 0) game().noise->make(soundType, radius, transform().position());
}

void InteractionScript::PlaySound(const std::string& clip) {
  if (hv::AudioSource* source = playerSource.live())
    if (auto* audio = engine().system<hv::AudioSystem>()) source->playOneShot(audio->loadClip(clip));
}

// ---- slots -------------------------------------------------------------------------------------------

void InteractionScript::WearBag(bool state) {
  wearingBag = state;
  if (auto* tab = inventoryManager.live()) tab->OnBagWorn(state);
}

void InteractionScript::SetOutlines(int active) {
  for (int i = 0; i < kSlotCount; ++i) slots[static_cast<std::size_t>(i)].slotOutlineWhite = i == active;
}

void InteractionScript::HighlightSlot(int slotnumber) {
  if (slotnumber < 0 || slotnumber >= kSlotCount) return;
  // A tool in the hands slot cannot be put away, so moving to another slot drops it. The drop
  // empties that slot and highlights slot 0 through a nested call; this call then carries on to
  // the requested slot. Going from the hands to slot 2 thus passes through 0.
  if (slotnumber != kHandsSlot && ActiveSlot == kHandsSlot && slots[kHandsSlot].DoesContainItem()) DropTool(kHandsSlot, false);
  SetOutlines(slotnumber);
  ActiveSlot = slotnumber;
  ShowHeldItems(slotnumber);
  equippedTool = slotnumber;
  Slot& s = slots[static_cast<std::size_t>(slotnumber)];
  // Taking a tool in bare hands leaves prints on it. With gloves on, the mark is left as it was,
  // so older prints remain.
  if (!wearsGloves && s.DoesContainItem()) s.doesHaveFingerprintsOn = true;
}

void InteractionScript::ChangeSlotHandheld(int slot) {
  if (CanInteract) HighlightSlot(slot);
}

void InteractionScript::SelectSlotFromKey(int slot) {
  if (!CanInteract) return;
  // Slots 2 and up, the third and fourth keys, need the bag; without it the key press is ignored.
  if (slot >= 2 && !wearingBag) return;
  HighlightSlot(slot);
  InventoryAnimation();
}

void InteractionScript::SelectNextSlot() {
  int next = ActiveSlot + 1;
  // Wraps round at the end: with a highest slot of 3, going on from 3 gives 4, which becomes the
  // lowest slot.
  if (next > HighestSlotNumber()) next = lowestSlotNumber;
  HighlightSlot(next);
}

void InteractionScript::SelectPreviousSlot() {
  int previous = ActiveSlot - 1;
  // The second test covers an active slot above the present range, for instance after the bag came
  // off: with a highest slot of 1, stepping back from 3 gives 2, which becomes 1.
  if (previous < lowestSlotNumber || previous > HighestSlotNumber()) previous = HighestSlotNumber();
  HighlightSlot(previous);
}

// A slot number outside the range is logged and replaced by 0, so loading goes on with a valid
// active slot.
void InteractionScript::SetActiveSlotFromSave(int slot) {
  if (slot < 0 || slot >= kSlotCount) {
    hv::Log::warning("saved active tool slot {} is not one of 0 to 4; slot 0 is taken", slot);
    slot = 0;
  }
  HighlightSlot(slot);
}

void InteractionScript::InventoryAnimation() {
  // Each call restarts the countdown, so the tab stays open while the player keeps changing slots;
  // it is told to open only when it was closed.
  UIClosingTime = kSlotTabTime;
  if (!slotTabOpen) {
    slotTabOpen = true;
    setSlotTab(true);
  }
}

void InteractionScript::playEquipSound(const ToolScript& tool) {
  switch (tool.equipSoundType) {
    case ToolScript::EquipSoundType::Knife: PlaySound(knifeEquipSound); break;
    case ToolScript::EquipSoundType::Katana: PlaySound(katanaEquipSound); break;
    default: PlaySound(equipSound); break;
  }
}

// Brings the hands, the held-tool flags, toolInform and the throw button into line with one slot.
// It does not change ActiveSlot, so callers set that themselves. It has to run after a change to
// the shown slot's tool, or the flags go on describing the old one.
void InteractionScript::ShowHeldItems(int slot) {
  // While the player is knocked out the hands keep what they show, even if slots change.
  if (isKnocked || slot < 0 || slot >= kSlotCount) return;
  const Slot& s = slots[static_cast<std::size_t>(slot)];
  // Ends mopping and pouring in both the flags and the animator. It runs for an empty slot as well
  // as a filled one, so that swapping a mop for a gas can does not leave the cleaning animation
  // running.
  auto stopContinuous = [this] {
    isCleaningTheFloor = false;
    secondaryContiniousActivity = false;
    pouringFromCanister = false;
    if (ThirdPersonCam* c = player.live(); c && c->GetAnim()) {
      c->GetAnim()->setBool(kCleanBool, false);
      c->GetAnim()->setBool(kPouringCanBool, false);
    }
  };
  WeaponEquipScript* hands = weaponEquipScript.live();
  if (!s.tool) {
    game().buttons->setThrowButtonVisible(false);
    if (hands) hands->EquipTool(nullptr, false);
    isHoldingAMop = false;
    isHoldingAGasCan = false;
    isHoldingAVisiblyHarmfulWeapon = false;
    isHoldingAWeapon = false;
    stopContinuous();
    toolInform = nullptr;
    return;
  }
  const ToolScript& tool = *s.tool;
  game().buttons->setThrowButtonVisible(true);
  playEquipSound(tool);
  if (ThirdPersonCam* c = player.live()) c->SetEquipToolWeight(1.0f);
  if (hands) hands->EquipTool(&tool, true);
  isHoldingAVisiblyHarmfulWeapon = CheckIfWeaponIsVisiblyHarmful(&tool);
  isHoldingAWeapon = CheckIfWeaponIsDeadly(&tool);
  isHoldingAMop = tool.toolType == ToolScript::ToolType::Mop;
  isHoldingAGasCan = tool.toolType == ToolScript::ToolType::GasCan;
  if (isHoldingAMop || isHoldingAGasCan) {
    // Mopping and pouring begin from an empty progress, without time left over from an earlier
    // hold.
    holdTimer = 0;
    interactProgressFill = 0;
  }
  stopContinuous();
  mopProcessTimer = timeToMopDisable;
  toolInform = s.tool;
  if (isHoldingAWeapon) game().hint(HintText::VisiblyArmed);
}

// Goes by how the tool looks, not by what it can do, so a deadly tool may pass as ordinary and the
// reverse.
bool InteractionScript::CheckIfWeaponIsVisiblyHarmful(const ToolScript* tool) {
  return tool && tool->toolAppearance == ToolScript::ToolAppearance::Harmful;
}

// Everything except Harmless and Mop counts, so a gas can makes isHoldingAWeapon true. A new tool
// type is deadly unless it is excluded here.
bool InteractionScript::CheckIfWeaponIsDeadly(const ToolScript* tool) {
  return tool && tool->toolType != ToolScript::ToolType::Harmless && tool->toolType != ToolScript::ToolType::Mop;
}

// With several matches the lowest slot wins, and null means that no slot has one.
// DoesHaveSpecificWeapon and GetBloodyWeaponToolInfo search in the same way.
ToolRef InteractionScript::DoesHaveHandheldWeapon() const {
  for (const auto& s : slots)
    if (auto t = s.DoesContainHandheldWeapon()) return t;
  return nullptr;
}

ToolRef InteractionScript::DoesHaveSpecificWeapon(int toolID) const {
  for (const auto& s : slots)
    if (s.DoesContainSpecificItem(toolID)) return s.tool;
  return nullptr;
}

bool InteractionScript::DoesSlotHaveSpecificWeapon(int slotnum, int toolID) const {
  return slotnum >= 0 && slotnum < kSlotCount && slots[static_cast<std::size_t>(slotnum)].DoesContainSpecificItem(toolID);
}

bool InteractionScript::DoesHaveBloodyWeapons() const {
  return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.DoesContainBloodyItem(); });
}

bool InteractionScript::DoesHaveBloodyWeaponsWithFingerprints() const {
  return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.DoesContainBloodyItemWithFingerprints(); });
}

bool InteractionScript::DoesHaveMetallicItems() const {
  return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.DoesContainMetallicItem(); });
}

ToolRef InteractionScript::GetBloodyWeaponToolInfo() const {
  for (const auto& s : slots)
    if (auto t = s.ReturnSelfIfBloody()) return t;
  return nullptr;
}

// Puts the offered tool into a slot and its previous tool, if there was one, on the ground. A tool
// that cannot be stored goes to the hands slot, which becomes active and visible; other tools take
// the active slot.
void InteractionScript::PickupTool() {
  ToolInteractable* lying = toolInteractable.live();
  if (!lying || !lying->tool) return;
  ToolRef tool = lying->tool;
  InventoryAnimation();
  if (tool->toolSize == ToolScript::ToolSize::NotStoreable) {
    ActiveSlot = kHandsSlot;
    fifthSlotVisible = true;
    setFifthSlotVisible(true);
  } else if (ActiveSlot == kHandsSlot) {
    // The big tool goes to the feet and the hands slot closes; slot 0 takes the new tool.
    DropTool(kHandsSlot, false);
  }
  if (ThirdPersonCam* c = player.live()) c->PlayPickUpAnimation(lying->transform().position());
  // The slot is looked up only now, because both branches above can change ActiveSlot.
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  // The old tool goes to the ground with its own blood and prints before the slot is overwritten.
  // With slot 1 active and full, the old tool lies at the feet and the new one takes slot 1.
  if (s.tool) InstantiateTool(s.tool, s.isBloody, s.doesHaveFingerprintsOn, false);
  s.tool = tool;
  s.isBloody = lying->isBloody;
  // Gloves keep new prints off a tool; they never wipe the ones already on it.
  s.doesHaveFingerprintsOn = lying->hasPlayersFingerprints || !wearsGloves;
  s.slotPicture = tool->toolLogo;
  SetOutlines(ActiveSlot);
  ShowHeldItems(ActiveSlot);
  equippedTool = ActiveSlot;
  // Called last, after the tool, its blood and its prints have been copied into the slot.
  lying->PickedUp();
  toolInteractable.reset();
}

hv::Vec3 InteractionScript::ToolPositionOnPlacedNearPlayer() const { return transform().position() - hv::Vec3{0, kDropBelowPlayer, 0}; }

// A throw starts at the hand if the model has one, otherwise below the player as with a dropped
// tool.
hv::Vec3 InteractionScript::ToolPositionOnThrown() const {
  if (auto* hands = weaponEquipScript.live())
    if (auto* hand = hands->hand.live()) return hand->transform().position();
  return ToolPositionOnPlacedNearPlayer();
}

// Builds the lying form of a tool from a slot's data, the reverse of PickupTool. A null tool gives
// null, so dropping from an empty slot creates nothing.
ToolInteractable* InteractionScript::InstantiateTool(ToolRef tool, bool isBloody, bool fingerprints, bool thrown) {
  if (!tool) return nullptr;
  hv::Engine& e = engine();
  hv::GameObject* obj = nullptr;
  if (!tool->toolModel.empty() && e.resources().hasTemplate(tool->toolModel)) obj = e.resources().instantiate(tool->toolModel);
  // A tool without a usable template still gets a bare object, so it is not lost and can be found
  // again by its tag and collider.
  if (!obj) obj = e.createObject(tool->toolName);
  obj->setName(tool->toolName);
  obj->setLayer(kToolLayer);
  // The search accepts only tags in CandidateTags; without this one the tool could not be picked
  // up again.
  obj->setTag("Tool");
  obj->transform().setPosition(thrown ? ToolPositionOnThrown() : ToolPositionOnPlacedNearPlayer());
  ToolInteractable* lying = tool->isSyringe() ? obj->addComponent<Syringe>() : obj->addComponent<ToolInteractable>();
  lying->tool = tool;
  lying->isBloody = isBloody;
  lying->hasPlayersFingerprints = fingerprints;
  lying->dirtiness = isBloody ? WeaponEquipScript::kBloodyDirtiness : 0.0f;
  // The model's own box is fitted round its pieces; the lying tool rests and flies on the one
  // thrown-item box (with its bounce) instead, so two shapes never fight inside one body.
  for (hv::Collider* c : obj->getComponentsInChildren<hv::Collider>(true))
    if (!c->isTrigger) c->setEnabled(false);
  // Added after the loop above, which would otherwise switch this solid box off as well.
  physics->addToolCollider(*obj);
  game().evidence->addToolEvidence(*lying);
  if (thrown) {
    obj->addComponent<ThrownItemScript>();
    // With a forward of (0, 0, 1) the direction is (0, 0.5, 1), so the tool sets off rising half
    // as fast as it flies ahead.
    physics->launchThrownTool(*obj, (transform().forward() + hv::Vec3{0, 0.5f, 0}) * kThrowImpulse);
  }
  return lying;
}

void InteractionScript::DropTool(int slotNum, bool throwItem) {
  if (slotNum < 0 || slotNum >= kSlotCount) return;
  Slot& s = slots[static_cast<std::size_t>(slotNum)];
  // The slot is read here before the next line clears it; in the other order the tool would
  // vanish.
  InstantiateTool(s.tool, s.isBloody, s.doesHaveFingerprintsOn, throwItem);
  TakeToolFromSlot(slotNum);
}

// Empties a slot without putting anything into the world. Emptying the hands slot also hides it
// and, if it was active, moves the player to slot 0.
void InteractionScript::TakeToolFromSlot(int slotNum) {
  if (slotNum < 0 || slotNum >= kSlotCount) return;
  slots[static_cast<std::size_t>(slotNum)].Clear(emptySlotImage);
  if (slotNum != kHandsSlot) {
    // The hands always show the active slot, whichever slot was emptied.
    ShowHeldItems(ActiveSlot);
    return;
  }
  fifthSlotVisible = false;
  setFifthSlotVisible(false);
  if (ActiveSlot == kHandsSlot) {
    // ActiveSlot leaves the hands slot before the highlight, so HighlightSlot does not treat this
    // as a move away from a full hand.
    ActiveSlot = 0;
    HighlightSlot(0);
  } else {
    ShowHeldItems(ActiveSlot);
  }
}

// Only starts the throw. The animation's events do the rest: ThrowItemTrigger releases the tool
// and ThrowItemProcessEnd gives control back.
void InteractionScript::ThrowItem() {
  if (!CanInteract || isPullingACorpse || isKnocked || isPerformingASpecialAction || !slots[ActiveSlot].DoesContainItem()) return;
  PerformSpecialAction(true, disableInteractionCheck);
  if (ThirdPersonCam* c = player.live()) {
    c->SetAnimationWeight(PlayerAnimatorLayers::kThrow, 1.0f);
    c->SetTriggerInAnimator("ThrowItem");
  }
  // An older wait is stopped first, or it could run out in the middle of this throw and end it
  // early.
  if (throwWait_.running()) stopRoutine(throwWait_);
  throwWait_ = startRoutine(ThrowSafetyWait());
}

// Gives control back if the animation's end event does not arrive in time; without it the player
// would stay locked in the special action.
hv::Routine InteractionScript::ThrowSafetyWait() {
  co_await hv::WaitSeconds(waitAfterThrowing);
  if (isPerformingASpecialAction) PerformSpecialAction(false, false);
}

// Throws whatever the active slot holds when the event arrives; if it has been emptied since, no
// tool is created.
void InteractionScript::ThrowItemTrigger() { DropTool(ActiveSlot, true); }

void InteractionScript::ThrowItemProcessEnd() {
  if (ThirdPersonCam* c = player.live()) c->SetAnimationWeight(PlayerAnimatorLayers::kThrow, 0.0f);
  PerformSpecialAction(false, false);
  // The throw ended on its own: the safety wait must not end a later special action.
  if (throwWait_.running()) stopRoutine(throwWait_);
}

void InteractionScript::RemoveAllTools() {
  for (auto& s : slots) s.Clear(emptySlotImage);
  // All slots are empty by now, so slot 0 takes the empty branch, which clears the held-tool flags
  // and toolInform.
  ShowHeldItems(0);
}

// Pass true for isActiveSlot when this slot is the one in the hands; otherwise they go on showing
// the removed tool.
void InteractionScript::ClearSpecificSlot(int slotnum, bool isActiveSlot) {
  if (slotnum < 0 || slotnum >= kSlotCount) return;
  Slot& s = slots[static_cast<std::size_t>(slotnum)];
  s.tool = nullptr;
  s.isBloody = false;
  s.slotPicture = emptySlotImage;
  if (isActiveSlot) ShowHeldItems(slotnum);
}

// Fills the slot's data only and leaves the hands alone. SetActiveSlotFromSave shows the tool, so
// it belongs after the slots are filled. A null tool leaves the slot unchanged.
void InteractionScript::AssignSlotFromSave(int slotNum, ToolRef toolScriptToAssign, bool isBloody, bool containsFingerprints) {
  if (slotNum < 0 || slotNum >= kSlotCount || !toolScriptToAssign) return;
  Slot& s = slots[static_cast<std::size_t>(slotNum)];
  // The picture is read before the next line moves the reference away.
  s.slotPicture = toolScriptToAssign->toolLogo;
  s.tool = std::move(toolScriptToAssign);
  s.isBloody = isBloody;
  s.doesHaveFingerprintsOn = containsFingerprints;
}

void InteractionScript::SetWeaponBloody() {
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  s.isBloody = true;
  if (auto* hands = weaponEquipScript.live()) hands->SetBloodLevel(s.tool.get(), false);
}

// Sets the blood in both places that keep it: the slot, which is copied onto a dropped tool, and
// the model in the hand.
void InteractionScript::SetWeaponBloodLevel(bool isBloody) {
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  s.isBloody = isBloody;
  if (auto* hands = weaponEquipScript.live()) hands->SetBloodLevel(s.tool.get(), !isBloody);
}

// On a failure wearsGloves stays as it was and false is returned. Both callers rely on that: the
// pair in the world stays, or no new pair is dropped.
bool InteractionScript::ApplyGloves(bool wear) {
  using R = GlovesResult;
  R r = WearGlovesOnModel(wear);
  if (r == R::NoPlayerModel) {
    hv::Log::error("Player Model Not Found");
    return false;
  }
  if (r == R::NoHandComponent) {
    hv::Log::error("Character doesn't have a GetHandScript");
    return false;
  }
  wearsGloves = r == R::On;
  PlaySound(equipSound);
  if (handheld()) game().buttons->setTakeOffGlovesButton(wearsGloves);
  return true;
}

bool InteractionScript::OnGlovesWorn() { return ApplyGloves(true); }

void InteractionScript::OnGlovesTakenOff() {
  // A pair is put down only if the gloves really came off, so a failed attempt does not create a
  // second one.
  if (ApplyGloves(false)) game().actions->dropGlovesPickUp(ToolPositionOnPlacedNearPlayer());
}

void InteractionScript::DestroyDestroyableTool() {
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  // The event may arrive with another tool or none in the slot; only a tool of the breakable type
  // is used up.
  if (!s.tool || s.tool->toolType != ToolScript::ToolType::DestroyableIncapacitator) return;
  if (auto* hands = weaponEquipScript.live())
    if (auto* model = hands->GetEquippedTool())
      if (auto* breakable = model->getComponent<DestroyableToolScript>()) breakable->DestroyTool();
  ClearActiveSlot();
}

// Looks the model up through the hub on each call, and tells a missing model from a missing hand
// component so that ApplyGloves can log which it was.
InteractionScript::GlovesResult InteractionScript::WearGlovesOnModel(bool wear) {
  GameScript* hub = GameScript::Singleton(engine());
  hv::GameObject* model = hub ? hub->instantiatedPlayerModel.live() : nullptr;
  if (!model) return GlovesResult::NoPlayerModel;
  auto* hand = model->getComponent<GetHandScript>();
  if (!hand) return GlovesResult::NoHandComponent;
  if (wear) hand->WearGloves();
  else hand->HideGloves();
  return wear ? GlovesResult::On : GlovesResult::Off;
}

GameServices& InteractionScript::game() const { return GameServices::of(engine()); }

// Without an inventory manager the slots go on working and only the display is skipped.
void InteractionScript::setSlotTab(bool open) {
  if (auto* tab = inventoryManager.live()) tab->SetSlotVisibility(open);
}

void InteractionScript::setFifthSlotVisible(bool visible) {
  if (auto* tab = inventoryManager.live()) tab->SetFifthSlotVisibility(visible);
}
