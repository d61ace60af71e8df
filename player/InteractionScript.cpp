#include "player/InteractionScript.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "player/ConditionalInteractableObject.h"
#include "player/Corpse.h"
#include "player/PlayerAnimatorLayers.h"
#include "player/DestroyableToolScript.h"
#include "player/InteractionGameServices.h"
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
#include "player/WeaponEquipScript.h"

namespace {

hv::Ref<InteractionScript> interactionScriptSingleton;

template <class F, class... A>
void call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// Hint keys of the hint pop-ups.
const std::string kHintNPCCantTalk = "NPCCantTalk";
const std::string kHintBottleFilled = "BottleFilled";
const std::string kHintVisiblyArmed = "VisiblyArmed";

}  // namespace

const std::vector<std::string>& InteractionScript::CandidateTags() {
  static const std::vector<std::string> tags = {"NPC",    "Item", "Tool", "PlayerDesk", "Door", "Sink",
                                                "Shower", "Corpse", "Bed", "InteractableTriggerable",
                                                "ConditionalInteractableBodyHidingSpot"};
  return tags;
}

InteractionScript* InteractionScript::Singleton() {
  if (auto* live = interactionScriptSingleton.live()) return live;
  auto* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  auto* found = e->findObjectOfType<InteractionScript>();
  interactionScriptSingleton = hv::Ref<InteractionScript>(found);
  return found;
}

InteractionScript::InteractionScript() = default;
InteractionScript::~InteractionScript() = default;

// ---- lifecycle ----------------------------------------------------------------------------------

void InteractionScript::awake() {
  InstallPhysicsServices(services, engine());
  InstallGameServices(services);
  if (!services.setSlotTab)
    services.setSlotTab = [this](bool open) {
      if (auto* tab = inventoryManager.live()) tab->SetSlotVisibility(open);
    };
  if (!services.setFifthSlotVisible)
    services.setFifthSlotVisible = [this](bool visible) {
      if (auto* tab = inventoryManager.live()) tab->SetFifthSlotVisibility(visible);
    };
  // Animation events reach these by name.
  bindMessage("ThrowItemTrigger", [this](const hv::MessageArg&) { ThrowItemTrigger(); });
  bindMessage("ThrowItemProcessEnd", [this](const hv::MessageArg&) { ThrowItemProcessEnd(); });
  bindMessage("DestroyDestroyableTool", [this](const hv::MessageArg&) { DestroyDestroyableTool(); });
  playerInput_ = hv::InputActionAsset::load(engine(), inputAssetPath);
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
  addInteractableChangeListener([this](hv::GameObject* t) {
    if (!t) return;
    if (auto* e = t->getComponent<InteractableEntity>()) currentInteractable = e->self<InteractableEntity>();
  });
  if (!handheld()) call(services.showActionButton, static_cast<int>(ButtonType::None));
  isTalking = false;
  CanInteract = true;
  ActiveSlot = 0;
  equippedTool = 0;
  SetOutlines(ActiveSlot);
  if (!playerInput_) return;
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
  if (canLaugh) on("GiggleLaugh", [this] { call(services.giggle); });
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
  on("ToggleObjectiveList", [this] { call(services.toggleObjectiveList); });
  on("TakeOffGloves", [this] {
    if (wearsGloves) OnGlovesTakenOff();
  });
}

void InteractionScript::onDestroy() {
  if (interactionScriptSingleton.is(this)) interactionScriptSingleton.reset();
  if (playerInput_) playerInput_->disable();
}

bool InteractionScript::handheld() const { return engine().environment().deviceClass == hv::DeviceClass::Handheld; }

void InteractionScript::update() {
  const float dt = engine().time().deltaTime;
  if (!interactionAction_ || interactionAction_->phase() != hv::InputActionPhase::Performed) {
    holdOwner_.reset();
    holdOwned_ = false;
  }
  if (!CanInteract || isKnocked || disableInteractionCheck) {
    NoInteractablesAround();
  } else {
    if (slotTabOpen) {
      UIClosingTime -= dt;
      if (UIClosingTime <= 0) {
        slotTabOpen = false;
        call(services.setSlotTab, false);
      }
    }
    InteractionCheck();
  }
  call(services.setBool, std::string("SitBool"), isSitting);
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
  return nextListener_++;
}

void InteractionScript::SetClosestInteractableTransform(hv::GameObject* t) {
  if (m_closestInteractableTransform.get() == t && (t == nullptr || m_closestInteractableTransform.alive())) return;
  m_closestInteractableTransform = t ? t->ref() : hv::Ref<hv::GameObject>();
  auto listeners = changeListeners_;
  for (auto& [id, fn] : listeners) fn(t);
}

void InteractionScript::InteractionCheck() {
  if (isPullingACorpse) {
    call(services.hidingSpotSearch);
    return;
  }
  if (isTalking) {
    NoInteractablesAround();
    return;
  }
  // The mop and the gas can run their own prompt and timer; nothing else is offered meanwhile.
  if (isHoldingAMop || isHoldingAGasCan) return;
  NearestInteractableSearch();
}

void InteractionScript::NearestInteractableSearch() {
  const hv::Vec3 here = transform().position();
  const int frequency = std::max(1, interactionCheckFrequency);
  if (engine().time().frameCount % static_cast<std::uint64_t>(frequency) == 0) {
    for (auto& r : nearbyCollidersBuffer_) r.reset();
    bufferCount_ = 0;
    if (services.overlapSphere)
      bufferCount_ = std::clamp(services.overlapSphere(here, detectRadius, layerMaskDetectFilter, nearbyCollidersBuffer_.data(), kBufferSize),
                                0, kBufferSize);
    searchesRun_++;
  }

  hv::GameObject* best = nullptr;
  float bestSqr = kReachSqr;
  const auto& tags = CandidateTags();
  for (int i = 0; i < bufferCount_; ++i) {
    hv::Component* c = nearbyCollidersBuffer_[static_cast<std::size_t>(i)].live();
    if (!c) continue;
    hv::GameObject& g = c->gameObject();
    if (g.destroyPending() || !g.activeInHierarchy()) continue;
    float sqr = (g.transform().position() - here).sqrLength();
    if (!(sqr < bestSqr)) continue;
    if (std::find(tags.begin(), tags.end(), g.tag()) == tags.end()) continue;
    best = &g;
    bestSqr = sqr;
  }

  if (best) {
    if (currentInteractable.alive()) ChooseAction();
    if (best != ClosestInteractableTransform()) SetClosestInteractableTransform(best);
  } else {
    holdTimer = 0;
    NoInteractablesAround();
  }
  interactProgressFill = std::clamp(holdTimer / timeToInteract, 0.0f, 1.0f);
}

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
  currentInteractable.reset();
  SetClosestInteractableTransform(nullptr);
  currentButtonType = ButtonType::None;
  if (handheld()) call(services.showActionButton, static_cast<int>(ButtonType::None));
}

bool InteractionScript::HoldCompleted() {
  if (!interactionAction_ || interactionAction_->phase() != hv::InputActionPhase::Performed) {
    holdTimer = 0;
    return false;
  }
  hv::GameObject* target = currentInteractable.alive() ? &currentInteractable->gameObject() : nullptr;
  if (!holdOwned_) {
    holdOwner_ = target ? target->ref() : hv::Ref<hv::GameObject>();
    holdOwned_ = true;
  } else if (!holdOwner_.is(target) || !holdOwner_.alive()) {
    // The nearest target changed under a held input: that hold is spent until released.
    holdTimer = 0;
    return false;
  }
  holdTimer += engine().time().deltaTime;
  if (timeToInteract < holdTimer) {
    holdTimer = 0;
    return true;
  }
  return false;
}

void InteractionScript::Offer(ButtonType type, const std::string& text, const hv::GameObject& target) {
  if (handheld()) {
    ShowButtonForInteraction(type);
  } else {
    InteractPopup(true, text);
    MovePopup(target);
  }
}

void InteractionScript::ShowButtonForInteraction(ButtonType type) {
  if (type == currentButtonType) return;
  currentButtonType = type;
  call(services.showActionButton, static_cast<int>(ButtonType::None));
  call(services.showActionButton, static_cast<int>(type));
}

void InteractionScript::InteractPopup(bool state, const std::string& content) {
  pickUpPopUpShown = state;
  if (popUpText != content) popUpText = content;
}

void InteractionScript::MovePopup(const hv::GameObject& target) { popUpTarget = target.transform().position(); }

std::string InteractionScript::toolPrompt(const ToolScript& tool) const {
  auto& loc = engine().localization();
  if (!tool.toolLocName.empty() && loc.hasEntry("Tools", tool.toolLocName)) return loc.get("Tools", tool.toolLocName);
  return tool.toolLocName.empty() ? tool.toolName : tool.toolLocName;
}

void InteractionScript::ChooseAction() {
  InteractableEntity* entity = currentInteractable.live();
  if (!entity) return;
  hv::GameObject& target = entity->gameObject();

  if (auto npc = services.npcOf ? services.npcOf(*entity) : std::nullopt) {
    if (npc->isSenpai) {
      NoInteractablesAround();
      return;
    }
    interactable = entity->self<InteractableEntity>();
    npcpos = target.ref();
    const bool armed = isHoldingAWeapon || (toolInform && toolInform->isSyringe());
    if (armed) {
      if (npc->npcId == kUnattackableNpcA || npc->npcId == kUnattackableNpcB) {
        NoInteractablesAround();
        return;
      }
      Offer(ButtonType::Attack, attackLStr, target);
      if (HoldCompleted()) {
        StandUpIfCrouching();
        if (!DoesCollideAgainstLayer(target)) call(services.attack, *entity);
      }
    } else {
      Offer(ButtonType::Interact, talkLSt, target);
      if (HoldCompleted()) {
        if (DoesCollideAgainstLayer(target)) {
          holdTimer = 0;
          return;
        }
        TalkTo(*entity);
      }
    }
    return;
  }
  if (auto* item = dynamic_cast<ItemInteractable*>(entity)) {
    iteminteractable = item->self<ItemInteractable>();
    itempos = target.ref();
    std::string text = item->item ? item->item->itemNameLocalized : std::string();
    if (item->item && engine().localization().hasEntry("Items", text)) text = engine().localization().get("Items", text);
    Offer(ButtonType::PickUpItem, text, target);
    if (HoldCompleted()) PickUpItem();
    return;
  }
  if (auto* tool = dynamic_cast<ToolInteractable*>(entity)) {
    toolInteractable = tool->self<ToolInteractable>();
    Offer(ButtonType::PickUpTool, tool->tool ? toolPrompt(*tool->tool) : std::string(), target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      PickupTool();
    }
    return;
  }
  if (dynamic_cast<Corpse*>(entity)) {
    corpseTransformTrigger = entity->self<InteractableEntity>();
    Offer(ButtonType::CorpseInteract, pullLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      call(services.startPulling, *entity);
    }
    return;
  }
  if (services.isDesk && services.isDesk(*entity)) {
    if (!canAttendClasses) {
      NoInteractablesAround();
      return;
    }
    desk = entity->self<InteractableEntity>();
    Offer(ButtonType::Sit, sitLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      Sit(&target);
    }
    return;
  }
  if (services.isDoor && services.isDoor(*entity)) {
    doorScript = entity->self<InteractableEntity>();
    Offer(ButtonType::Door, doorLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      call(services.doorAction, *entity);
    }
    return;
  }
  if (dynamic_cast<Shower*>(entity)) {
    if (!(services.bloodLevel && services.bloodLevel() > 0)) {
      NoInteractablesAround();
      return;
    }
    Offer(ButtonType::Shower, takeashowerLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      TakeShower(target);
    }
    return;
  }
  if (dynamic_cast<Sink*>(entity)) {
    if (!slots[ActiveSlot].DoesContainBloodyItem()) {
      NoInteractablesAround();
      return;
    }
    Offer(ButtonType::FillBottle, washLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      WashActiveTool();
    }
    return;
  }
  if (dynamic_cast<HomeBed*>(entity)) {
    if (!(services.isHouseEvening && services.isHouseEvening())) {
      NoInteractablesAround();
      return;
    }
    Offer(ButtonType::Sleep, sleepLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      call(services.onSleepTrigger);
    }
    return;
  }
  if (auto* obj = dynamic_cast<InteractableObject*>(entity)) {
    interactableObject = obj->self<InteractableObject>();
    Offer(ButtonType::InteractionObject, interactLStr, target);
    if (HoldCompleted()) {
      StandUpIfCrouching();
      obj->OnInteraction();
    }
    return;
  }
  if (auto* cond = dynamic_cast<ConditionalInteractableObject*>(entity)) {
    if (!cond->ConditionToInteract()) {
      NoInteractablesAround();
      return;
    }
    conditionalInteractableObject = cond->self<ConditionalInteractableObject>();
    Offer(ButtonType::ConditionalInteractionObject, interactLStr, target);
    if (HoldCompleted() && !(services.isCrouching && services.isCrouching())) cond->OnInteraction();
    return;
  }
}

bool InteractionScript::DoesCollideAgainstLayer(const hv::GameObject& target) const {
  if (!services.structureHit) return false;
  hv::Vec3 from = transform().position() + halfUpVec;
  hv::Vec3 to = target.transform().position() + halfUpVec;
  hv::Vec3 d = to - from;
  float length = d.length() - kWallCheckSkin;
  if (length <= 0) return false;
  return services.structureHit(from, d.normalized(), length);
}

void InteractionScript::StandUpIfCrouching() {
  if (services.isCrouching && services.isCrouching()) call(services.standUp);
}

bool InteractionScript::NpcMayNotBeDisturbed(const NpcView& npc) {
  return npc.isSpooked || (npc.hasCurrentEntry && npc.entryCanBeDisturbed);
}

void InteractionScript::StudentCantTalkHint() { call(services.hint, kHintNPCCantTalk); }

void InteractionScript::TalkTo(InteractableEntity& npc) {
  auto view = services.npcOf ? services.npcOf(npc) : std::nullopt;
  if (!view) return;
  if (NpcMayNotBeDisturbed(*view)) {
    StudentCantTalkHint();
    return;
  }
  StandUpIfCrouching();
  call(services.talk, npc);
}

void InteractionScript::PickUpItem() {
  ItemInteractable* item = iteminteractable.live();
  if (!item) return;
  StandUpIfCrouching();
  if (auto* list = inv.live()) list->AddItem(item->item);
  call(services.playPickUp, item->transform().position());
  if (item->alertNpcsAroundIfStolen) call(services.stealingCheck, *item);
  item->PickedUp();
  iteminteractable.reset();
}

void InteractionScript::TakeShower(const hv::GameObject& shower) {
  if ((shower.transform().position() - transform().position()).length() > kShowerReach) {
    holdTimer = 0;
    return;
  }
  call(services.hint, kHintBottleFilled);
  call(services.setBloodLevel, 0);
}

void InteractionScript::WashActiveTool() {
  call(services.hint, kHintBottleFilled);
  SetWeaponBloodLevel(false);
}

void InteractionScript::OnActionButtonHeldAndroid(int enumInteger) {
  // The conditional object refuses a crouching player, so standing up first would defeat it.
  constexpr int kConditionalObjectButton = 13;
  if (enumInteger != kConditionalObjectButton) StandUpIfCrouching();
  switch (enumInteger) {
    case 0: {
      InteractableEntity* npc = interactable.live();
      if (!npc) return;
      if (DoesCollideAgainstLayer(npc->gameObject())) {
        holdTimer = 0;
        return;
      }
      TalkTo(*npc);
      return;
    }
    case 1:
      PickUpItem();
      return;
    case 2:
      if (toolInteractable.alive()) PickupTool();
      return;
    case 3: {
      InteractableEntity* npc = interactable.live();
      if (npc && !DoesCollideAgainstLayer(npc->gameObject())) call(services.attack, *npc);
      return;
    }
    case 4:
      if (auto* d = desk.live()) Sit(&d->gameObject());
      return;
    case 5:
      if (auto* d = doorScript.live()) call(services.doorAction, *d);
      return;
    case 6:
      WashActiveTool();
      return;
    case 7:
      if (isPullingACorpse) call(services.dropPulledBody);
      else if (auto* c = corpseTransformTrigger.live()) call(services.startPulling, *c);
      return;
    case 8:
      if (auto* near = ClosestInteractableTransform()) TakeShower(*near);
      return;
    case 9:
      call(services.hidePulledBody);
      return;
    case 10:
      call(services.onSleepTrigger);
      return;
    case 11:
      if (auto* o = interactableObject.live()) o->OnInteraction();
      return;
    case 12:
    case 14:
      call(services.restartContinuousAction);
      return;
    case kConditionalObjectButton:
      if (auto* o = conditionalInteractableObject.live(); o && !(services.isCrouching && services.isCrouching())) o->OnInteraction();
      return;
    default:
      return;
  }
}

// ---- the player's state -------------------------------------------------------------------------------

bool InteractionScript::IsSuspicious() const {
  return isKillingAPerson || isPullingACorpse || isHoldingAVisiblyHarmfulWeapon || (services.bloodLevel && services.bloodLevel() > 0) ||
         (services.isInsane && services.isInsane());
}

void InteractionScript::DoingIncriminatingAction(float floatToSetTimer) {
  illgAction = true;
  illgActionTimer = floatToSetTimer;
  isDoingSomethingIllegal = true;
}

void InteractionScript::PerformSpecialAction(bool state, bool disableInteractionCheckVal) {
  isPerformingASpecialAction = state;
  disableInteractionCheck = disableInteractionCheckVal;
  call(services.hideControls, state);
}

void InteractionScript::Sit(hv::GameObject* target) {
  if (isSitting) {
    isSitting = false;
    call(services.setHalted, false);
    call(services.setGravity, true);
    return;
  }
  if (!target) return;
  isSitting = true;
  call(services.playClassSit);
  call(services.setHalted, true);
  call(services.setGravity, false);
  hv::Vec3 e = target->transform().eulerAngles();
  transform().setEulerAngles({0, e.y, 0});
  transform().setPosition(target->transform().position() + halfUpVec);
  auto* entity = target->getComponent<InteractableEntity>();
  if (entity && services.isDesk && services.isDesk(*entity)) call(services.onAttendingToClass);
}

void InteractionScript::CancelSitState() {
  isSitting = false;
  call(services.setHalted, false);
  call(services.setGravity, true);
  call(services.playStandUp);
}

void InteractionScript::KnockedOut() {
  if (services.leftSchool && services.leftSchool()) return;
  call(services.closeSkipTime);
  call(services.loadRewardedAd);
  engine().setTimeScale(kKnockedOutTimeScale);
  isHoldingAWeapon = false;
  isHoldingAVisiblyHarmfulWeapon = false;
  isKnocked = true;
  call(services.putPhoneAway);
  if (isPullingACorpse) call(services.dropPulledBody);
  call(services.knockOut);
}

void InteractionScript::Apprehended() {
  call(services.loadRewardedAd);
  isHoldingAWeapon = false;
  isHoldingAVisiblyHarmfulWeapon = false;
  isKnocked = true;
  call(services.putPhoneAway);
  if (isPullingACorpse) call(services.dropPulledBody);
  call(services.playApprehended);
}

void InteractionScript::RaisePlayerBloodLevel() {
  int level = services.bloodLevel ? services.bloodLevel() : 0;
  call(services.setBloodLevel, std::min(level + 1, 3));
}

float InteractionScript::NoiseRadius(const std::string& soundType) {
  if (soundType == "StrangeSound") return 10.0f;
  if (soundType == "Giggle") return 8.0f;
  if (soundType == "Scream") return 12.0f;
  return 0.0f;
}

void InteractionScript::TriggerSound(const std::string& soundType) {
  float radius = NoiseRadius(soundType);
  if (radius > 0) call(services.noise, soundType, radius, transform().position());
}

void InteractionScript::PlaySound(const std::string& clip) {
  if (hv::AudioSource* source = playerSource.live())
    if (auto* audio = engine().system<hv::AudioSystem>()) source->playOneShot(audio->loadClip(clip));
  call(services.playSound, clip);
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
  if (slotnumber != kHandsSlot && ActiveSlot == kHandsSlot && slots[kHandsSlot].DoesContainItem()) DropTool(kHandsSlot, false);
  SetOutlines(slotnumber);
  ActiveSlot = slotnumber;
  ShowHeldItems(slotnumber);
  equippedTool = slotnumber;
  Slot& s = slots[static_cast<std::size_t>(slotnumber)];
  if (!wearsGloves && s.DoesContainItem()) s.doesHaveFingerprintsOn = true;
}

void InteractionScript::ChangeSlotHandheld(int slot) {
  if (CanInteract) HighlightSlot(slot);
}

void InteractionScript::SelectSlotFromKey(int slot) {
  if (!CanInteract) return;
  if (slot >= 2 && !wearingBag) return;
  HighlightSlot(slot);
  InventoryAnimation();
}

void InteractionScript::SelectNextSlot() {
  int next = ActiveSlot + 1;
  if (next > HighestSlotNumber()) next = lowestSlotNumber;
  HighlightSlot(next);
}

void InteractionScript::SelectPreviousSlot() {
  int previous = ActiveSlot - 1;
  if (previous < lowestSlotNumber || previous > HighestSlotNumber()) previous = HighestSlotNumber();
  HighlightSlot(previous);
}

void InteractionScript::SetActiveSlotFromSave(int slot) {
  if (slot < 0 || slot >= kSlotCount) {
    hv::Log::warning("saved active tool slot {} is not one of 0 to 4; slot 0 is taken", slot);
    slot = 0;
  }
  HighlightSlot(slot);
}

void InteractionScript::InventoryAnimation() {
  UIClosingTime = kSlotTabTime;
  if (!slotTabOpen) {
    slotTabOpen = true;
    call(services.setSlotTab, true);
  }
}

void InteractionScript::playEquipSound(const ToolScript& tool) {
  switch (tool.equipSoundType) {
    case ToolScript::EquipSoundType::Knife: PlaySound(knifeEquipSound); break;
    case ToolScript::EquipSoundType::Katana: PlaySound(katanaEquipSound); break;
    default: PlaySound(equipSound); break;
  }
}

void InteractionScript::ShowHeldItems(int slot) {
  if (isKnocked || slot < 0 || slot >= kSlotCount) return;
  const Slot& s = slots[static_cast<std::size_t>(slot)];
  auto stopContinuous = [this] {
    isCleaningTheFloor = false;
    secondaryContiniousActivity = false;
    pouringFromCanister = false;
    call(services.setBool, std::string("CleanBool"), false);
    call(services.setBool, std::string("PouringCan"), false);
  };
  WeaponEquipScript* hands = weaponEquipScript.live();
  if (!s.tool) {
    call(services.setThrowButtonVisible, false);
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
  call(services.setThrowButtonVisible, true);
  playEquipSound(tool);
  call(services.setEquipWeight, 1.0f);
  if (hands) hands->EquipTool(&tool, true);
  isHoldingAVisiblyHarmfulWeapon = CheckIfWeaponIsVisiblyHarmful(&tool);
  isHoldingAWeapon = CheckIfWeaponIsDeadly(&tool);
  isHoldingAMop = tool.toolType == ToolScript::ToolType::Mop;
  isHoldingAGasCan = tool.toolType == ToolScript::ToolType::GasCan;
  if (isHoldingAMop || isHoldingAGasCan) {
    holdTimer = 0;
    interactProgressFill = 0;
  }
  stopContinuous();
  mopProcessTimer = timeToMopDisable;
  toolInform = s.tool;
  if (isHoldingAWeapon) call(services.hint, kHintVisiblyArmed);
}

bool InteractionScript::CheckIfWeaponIsVisiblyHarmful(const ToolScript* tool) {
  return tool && tool->toolAppearance == ToolScript::ToolAppearance::Harmful;
}

bool InteractionScript::CheckIfWeaponIsDeadly(const ToolScript* tool) {
  return tool && tool->toolType != ToolScript::ToolType::Harmless && tool->toolType != ToolScript::ToolType::Mop;
}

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

void InteractionScript::PickupTool() {
  ToolInteractable* lying = toolInteractable.live();
  if (!lying || !lying->tool) return;
  ToolRef tool = lying->tool;
  InventoryAnimation();
  if (tool->toolSize == ToolScript::ToolSize::NotStoreable) {
    ActiveSlot = kHandsSlot;
    fifthSlotVisible = true;
    call(services.setFifthSlotVisible, true);
  } else if (ActiveSlot == kHandsSlot) {
    // The big tool goes to the feet and the hands slot closes; slot 0 takes the new tool.
    DropTool(kHandsSlot, false);
  }
  call(services.playPickUp, lying->transform().position());
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  if (s.tool) InstantiateTool(s.tool, s.isBloody, s.doesHaveFingerprintsOn, false);
  s.tool = tool;
  s.isBloody = lying->isBloody;
  // Gloves keep new prints off a tool; they never wipe the ones already on it.
  s.doesHaveFingerprintsOn = lying->hasPlayersFingerprints || !wearsGloves;
  s.slotPicture = tool->toolLogo;
  SetOutlines(ActiveSlot);
  ShowHeldItems(ActiveSlot);
  equippedTool = ActiveSlot;
  lying->PickedUp(services);
  toolInteractable.reset();
}

hv::Vec3 InteractionScript::ToolPositionOnPlacedNearPlayer() const { return transform().position() - hv::Vec3{0, kDropBelowPlayer, 0}; }

hv::Vec3 InteractionScript::ToolPositionOnThrown() const {
  if (auto* hands = weaponEquipScript.live())
    if (auto* hand = hands->hand.live()) return hand->transform().position();
  return ToolPositionOnPlacedNearPlayer();
}

ToolInteractable* InteractionScript::InstantiateTool(ToolRef tool, bool isBloody, bool fingerprints, bool thrown) {
  if (!tool) return nullptr;
  hv::Engine& e = engine();
  hv::GameObject* obj = nullptr;
  if (!tool->toolModel.empty() && e.resources().hasTemplate(tool->toolModel)) obj = e.resources().instantiate(tool->toolModel);
  if (!obj) obj = e.createObject(tool->toolName);
  obj->setName(tool->toolName);
  obj->setLayer(kToolLayer);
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
  call(services.addToolCollider, *obj);
  call(services.addToolEvidence, *lying);
  if (thrown) {
    auto* flight = obj->addComponent<ThrownItemScript>();
    auto noise = services.noise;
    flight->makeNoise = [noise](const hv::Vec3& where, float radius) {
      if (noise) noise(kThrownItemNoise, radius, where);
    };
    call(services.launchThrownTool, *obj, (transform().forward() + hv::Vec3{0, 0.5f, 0}) * kThrowImpulse);
  }
  return lying;
}

void InteractionScript::DropTool(int slotNum, bool throwItem) {
  if (slotNum < 0 || slotNum >= kSlotCount) return;
  Slot& s = slots[static_cast<std::size_t>(slotNum)];
  InstantiateTool(s.tool, s.isBloody, s.doesHaveFingerprintsOn, throwItem);
  s.Clear(emptySlotImage);
  if (slotNum != kHandsSlot) {
    // The hands always show the active slot, whichever slot was emptied.
    ShowHeldItems(ActiveSlot);
    return;
  }
  fifthSlotVisible = false;
  call(services.setFifthSlotVisible, false);
  if (ActiveSlot == kHandsSlot) {
    ActiveSlot = 0;
    HighlightSlot(0);
  } else {
    ShowHeldItems(ActiveSlot);
  }
}

void InteractionScript::ThrowItem() {
  if (!CanInteract || isPullingACorpse || isKnocked || isPerformingASpecialAction || !slots[ActiveSlot].DoesContainItem()) return;
  PerformSpecialAction(true, disableInteractionCheck);
  call(services.setLayerWeight, PlayerAnimatorLayers::kThrow, 1.0f);
  call(services.setTrigger, std::string("ThrowItem"));
  if (throwWait_.running()) stopRoutine(throwWait_);
  throwWait_ = startRoutine(ThrowSafetyWait());
}

hv::Routine InteractionScript::ThrowSafetyWait() {
  co_await hv::WaitSeconds(waitAfterThrowing);
  if (isPerformingASpecialAction) PerformSpecialAction(false, false);
}

void InteractionScript::ThrowItemTrigger() { DropTool(ActiveSlot, true); }

void InteractionScript::ThrowItemProcessEnd() {
  call(services.setLayerWeight, PlayerAnimatorLayers::kThrow, 0.0f);
  PerformSpecialAction(false, false);
  // The throw ended on its own: the safety wait must not end a later special action.
  if (throwWait_.running()) stopRoutine(throwWait_);
}

void InteractionScript::RemoveAllTools() {
  for (auto& s : slots) s.Clear(emptySlotImage);
  ShowHeldItems(0);
}

void InteractionScript::ClearSpecificSlot(int slotnum, bool isActiveSlot) {
  if (slotnum < 0 || slotnum >= kSlotCount) return;
  Slot& s = slots[static_cast<std::size_t>(slotnum)];
  s.tool = nullptr;
  s.isBloody = false;
  s.slotPicture = emptySlotImage;
  if (isActiveSlot) ShowHeldItems(slotnum);
}

void InteractionScript::AssignSlotFromSave(int slotNum, ToolRef toolScriptToAssign, bool isBloody, bool containsFingerprints) {
  if (slotNum < 0 || slotNum >= kSlotCount || !toolScriptToAssign) return;
  Slot& s = slots[static_cast<std::size_t>(slotNum)];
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

void InteractionScript::SetWeaponBloodLevel(bool isBloody) {
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  s.isBloody = isBloody;
  if (auto* hands = weaponEquipScript.live()) hands->SetBloodLevel(s.tool.get(), !isBloody);
}

bool InteractionScript::ApplyGloves(bool wear) {
  using R = InteractionServices::GlovesResult;
  R r = services.setGloves ? services.setGloves(wear) : R::NoPlayerModel;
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
  if (handheld()) call(services.setTakeOffGlovesButton, wearsGloves);
  return true;
}

void InteractionScript::OnGlovesWorn() { ApplyGloves(true); }

void InteractionScript::OnGlovesTakenOff() {
  if (ApplyGloves(false)) call(services.dropGlovesPickUp, ToolPositionOnPlacedNearPlayer());
}

void InteractionScript::DestroyDestroyableTool() {
  Slot& s = slots[static_cast<std::size_t>(ActiveSlot)];
  if (!s.tool || s.tool->toolType != ToolScript::ToolType::DestroyableIncapacitator) return;
  if (auto* hands = weaponEquipScript.live())
    if (auto* model = hands->GetEquippedTool())
      if (auto* breakable = model->getComponent<DestroyableToolScript>()) breakable->DestroyTool();
  ClearActiveSlot();
}
