// How an NPC reacts to what it hears: a noise, or a neighbour's alarm. Each reaction is the
// NPC's own timed routine and stops with its other routines.
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"
#include "ui/AlertWindowManager.h"
#include "ui/ReputationBarScript.h"

namespace {
// One row of the reaction table: what the routine does once it runs.
struct Row {
  // A row that sets run must set look as well. Only the look leads to CheckSound, which raises
  // isRunningToInvestigate; with run alone that flag would normally stay false, SoundHeard would
  // take the NPC for one claimed by something else, and isDistracted would stay on.
  bool lookAtPlayer = false, senpai = false, lines = false, hint = false, look = false, run = false;
  // Null means the NPC says nothing. Otherwise it points at one of the NPC's own lists of
  // localization keys.
  const std::vector<std::string>* speech = nullptr;
};
}  // namespace

// Reputation loss and the first animation happen here at once, while the timed part is left to
// SoundHeard. The result is false only when the sound is ignored and no routine starts.
bool Interactable::OnSoundHeard(const hv::Vec3& origin, HeardSound kind) {
  GameServices& g = GameServices::of(engine());
  Row row;
  if (kind == HeardSound::MetalDetector) {
    LowerPlayerReputation(kMetalDetectorReputation);
    PlayConfusedAnimation();
    row = {.lookAtPlayer = true, .senpai = true, .lines = true};
  } else {
    // This asks whether the place of the sound is in view, not the player. Only a thrown item asks
    // about the player too.
    const bool visible = g.sight->seesPoint(*this, origin);
    switch (kind) {
      case HeardSound::StrangeSound:
        if (visible) {
          PlayConfusedAnimation();
          row = {.hint = true};
        } else {
          PlayConfusedStrangeSoundHeardAnimation();
          row = {.hint = true, .look = true};
        }
        break;
      case HeardSound::Giggle:
        if (visible) {
          ResetNPCAnimations();
          row = {.lookAtPlayer = true, .hint = true};
        } else {
          PlayConfusedStrangeSoundHeardAnimation();
          row = {.hint = true, .look = true};
        }
        break;
      case HeardSound::Laugh:
        if (visible) {
          LowerPlayerReputation(kLaughSeenReputation);
          PlayConfusedAnimation();
          row = {.lookAtPlayer = true, .senpai = true, .lines = true, .hint = true, .speech = &seeingPlayerLaugh};
        } else {
          PlayConfusedStrangeSoundHeardAnimation();
          row = {.hint = true, .look = true, .speech = &hearingALaugh};
        }
        break;
      case HeardSound::Scream:
        if (visible) {
          PlayConfusedAnimation();
          row = {.lines = true, .hint = true, .look = true, .run = true};
        } else {
          PlayConfusedStrangeSoundHeardAnimation();
          row = {.hint = true, .look = true, .run = true, .speech = &hearingAScream};
        }
        break;
      case HeardSound::ThrownItem:
        // A landing out of sight passes unnoticed.
        if (!visible) return false;
        // The landing was seen, but the player is blamed only if in view as well; otherwise the
        // NPC is puzzled and goes to look.
        if (g.sight->seesPlayer(*this)) {
          LowerPlayerReputation(kThrowSeenReputation);
          row = {.lookAtPlayer = true, .senpai = true, .speech = &seeingPlayerThrowItems};
        } else {
          PlayConfusedAnimation();
          row = {.look = true};
        }
        break;
      case HeardSound::MetalDetector: break;
    }
  }
  // The speech list is copied, since the routine goes on across waits after row is gone.
  startRoutine(SoundHeard(row.lookAtPlayer, row.senpai, row.lines, row.speech != nullptr, row.hint, row.look, row.run, origin,
                          row.speech ? *row.speech : std::vector<std::string>{}, kind));
  return true;
}

hv::Routine Interactable::SoundHeard(bool lookAtPlayer, bool checkSenpaiDanger, bool speedLinesOutput, bool textOutput,
                                     bool alertOutput, bool checkSound, bool runToInvestigate, hv::Vec3 soundOrigin,
                                     std::vector<std::string> reactionString, HeardSound alertOutputType) {
  GameServices& g = GameServices::of(engine());
  // Cleared for each reaction, or a walk finished in an earlier one would count as this one's.
  investigationWalkEnded_ = false;
  if (checkSenpaiDanger) IfIsSenpaiThenReact();
  if (isSitting) SitState(false);
  AIStop(false);
  // Also holds back GoToPlaceSecondaryActionIE, which waits while this is set.
  isDistracted = true;
  if (speedLinesOutput) g.hud->speedLines(isSenpai);
  if (textOutput) SetSecondaryText(reactionString, kSpeechSeconds);
  if (alertOutput)
    if (AlertWindowManager* hints = AlertWindowManager::Singleton(engine())) hints->ShowWindowOnHeardSound(*this, alertOutputType);
  AIStop(true);
  TurnTowardsPlayerOr(lookAtPlayer, soundOrigin);
  if (checkSound) {
    // The waits are nested: this routine resumes only after the look has ended, and the look in
    // turn waits for the walk in CheckSound.
    hv::RoutineHandle look = startRoutine(LookTowardsSoundOriginActIfSeesPlayer(soundOrigin, runToInvestigate));
    co_await look;
  } else {
    co_await hv::WaitSeconds(kUnlookedWait);
  }
  // Whoever took the NPC over meanwhile (a shock, an alarm, another errand that set the run flag)
  // keeps it. A walk that ended at the spot has cleared the run flag itself, and the NPC still
  // goes back to what it was doing.
  const bool ownRun = isRunningToInvestigate == runToInvestigate || (runToInvestigate && investigationWalkEnded_);
  // Take run = true. After a finished walk the run flag is false, which differs from run, but
  // investigationWalkEnded_ is true, so the NPC is released. If the flag was cleared with no
  // finished walk, ownRun is false and the turn, isDistracted and the animation are left to the
  // new owner.
  if (!isShocked && !isAlarmed && ownRun) {
    ClearTurn();
    isDistracted = false;
    AIStop(false);
    ResetNPCAnimations();
  }
  ReactionEnd();
}

// Looks first, then walks to the sound. An NPC that is not going to run gives up the walk if it
// sees the player during the look, and watches the player instead; one that runs never makes that
// check.
hv::Routine Interactable::LookTowardsSoundOriginActIfSeesPlayer(hv::Vec3 origin, bool run) {
  const double length = run ? kLookBeforeRun : kLookBeforeWalk;
  double looked = 0;
  bool interrupted = false;
  while (looked < length) {
    if (isShocked || isAlarmed) {
      interrupted = true;
      break;
    }
    if (!run && GameServices::of(engine()).sight->seesPlayer(*this)) {
      ShowQuestionMarkEffect();
      TurnTowardsPlayerOr(true, origin);
      co_await hv::WaitSeconds(kWatchPlayerSeconds);
      co_return;
    }
    co_await hv::NextFrame();
    // Added after the frame has passed, so the look can overrun by part of a frame: with a length
    // of 1.0 and frames of 0.4 it ends at 1.2.
    looked += engine().time().deltaTime;
  }
  // Going to idle here would replace the shock animation that OnAlertedBySurroundingNPCIE has
  // started.
  if (!interrupted) ResetNPCAnimations();
  hv::RoutineHandle walk = startRoutine(CheckSound(origin, run));
  co_await walk;
}

hv::Routine Interactable::CheckSound(hv::Vec3 pos, bool run) {
  ClearTurn();
  isRunningToInvestigate = run;
  AIStop(false);
  // No destination is set and investigationWalkEnded_ stays false; the closing ReactionEnd is then
  // the one in SoundHeard.
  if (isSpooked) co_return;
  ForgetDestroyedParts();
  if (thisAI) thisAI->setDestination(pos);
  // The test below counts having no path as the end of the walk, so without this pause it could be
  // over before the agent has a path.
  co_await hv::WaitSeconds(kWalkSetOffWait);
  // Also over once the agent has reached the end of its path, or when no path leads there.
  auto over = [this] {
    ForgetDestroyedParts();
    return !thisAI || !thisAI->hasPath() || IsNPCCloseToTargetPosition(thisAI->destination());
  };
  co_await hv::WaitUntil(over);
  investigationWalkEnded_ = true;
  ReactionEnd();
  co_await hv::WaitSeconds(kAfterWalkWait);
}

// Passed on as a Ref because the alarming NPC may meet its ending, which destroys its object,
// while this routine waits.
void Interactable::OnAlertedBySurroundingNPC(Interactable& alarming) { startRoutine(OnAlertedBySurroundingNPCIE(alarming.self<Interactable>())); }

// A responsible NPC is handed over to followNPCToKnockOut with its vision off. Others, including
// one with no npc data, stand shocked for a while facing the alarm and then react by personality.
hv::Routine Interactable::OnAlertedBySurroundingNPCIE(hv::Ref<Interactable> alarming) {
  Witnesses& witnesses = *GameServices::of(engine()).witnesses;
  if (npc && npc->personality == NPCScript::Personality::Responsible) {
    if (isSitting) SitState(false);
    AIStop(false);
    ResetNPCAnimations();
    ClearTurn();
    isDistracted = true;
    disableVision = true;
    if (Interactable* other = alarming.live()) witnesses.followNPCToKnockOut(*this, *other);
    co_return;
  }
  Gasp();
  if (isSitting) SitState(false);
  isDistracted = true;
  // While this is set, a sound reaction already under way cuts its look short and does not put the
  // NPC back to normal.
  isShocked = true;
  AIStop(true);
  if (anim) anim->crossFade(kShockState, kCrossFadeTime);
  if (Interactable* other = alarming.live()) turnToTarget = other->gameObject().ref();
  co_await hv::WaitSeconds(kAlarmShockSeconds);
  AIStop(false);
  isDistracted = false;
  isShocked = false;
  ClearTurn();
  isSpooked = true;
  witnesses.reactByPersonality(*this);
}

// The running total is what endAs gives back when the NPC meets its ending: losses of 3 and 5 are
// returned as one raise of 8.
void Interactable::LowerPlayerReputation(int amount) {
  if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) bar->LowerDynamicReputation(amount);
  reputationToSubtract += amount;
}

void Interactable::PlayConfusedAnimation() {
  ShowQuestionMarkEffect();
  if (!anim) return;
  if (auto state = GetRandomString(onWeirdPlayerBehaviourSeenASNames)) anim->crossFade(*state, kCrossFadeTime);
}

void Interactable::PlayConfusedStrangeSoundHeardAnimation() {
  ShowQuestionMarkEffect();
  if (!anim) return;
  if (auto state = GetRandomString(onStrangeSoundHeardASNames)) anim->crossFade(*state, kCrossFadeTime);
}

void Interactable::ResetNPCAnimations() {
  ForgetDestroyedParts();
  // A dying NPC must keep the death animation that burning or poison has started.
  if (!anim || isBeingKilled || isContributingInCutscene) return;
  anim->setBool("IsTalkingToNPC", false);
  anim->crossFade(idleAnimState, kCrossFadeTime);
}

void Interactable::ShowQuestionMarkEffect() {
  // The old mark goes first, so an NPC has at most one tracked mark over its head.
  DestroyQuestionMark();
  GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(engine());
  if (!hub) return;
  if (hv::GameObject* mark = hub->AddQuestionMarkToNPCAboveHead(this)) questionMarkEffect = mark->ref();
}

void Interactable::DestroyQuestionMark() {
  if (hv::GameObject* mark = questionMarkEffect.live()) engine().destroy(mark);
  questionMarkEffect.reset();
}

void Interactable::SetSecondaryText(const std::vector<std::string>& keys, double seconds) {
  hv::Text* label = passiveText.live();
  auto key = GetRandomString(keys);
  if (!label || !key) return;
  std::string line = engine().localization().get(stringTable, *key);
  label->setText(line);
  // The timer needs the exact words shown to recognise its own line later. An ending stops this
  // timer, which is why endAs empties the label itself.
  startRoutine(HideTextAfter(seconds, std::move(line)));
}

hv::Routine Interactable::HideTextAfter(double seconds, std::string shown) {
  co_await hv::WaitSeconds(seconds);
  // The label is shared by every NPC: a later NPC's line that replaced this one stays.
  if (hv::Text* label = passiveText.live(); label && label->text() == shown) label->setText("");
}

void Interactable::IfIsSenpaiThenReact() {
  if (isSenpai) GameServices::of(engine()).witnesses->onSenpaiDetection();
}

// Both targets are cleared first so that only one is ever set. With no live player the NPC turns
// to the origin even when the player was asked for.
void Interactable::TurnTowardsPlayerOr(bool player, const hv::Vec3& origin) {
  turnToTarget.reset();
  turnToPoint.reset();
  if (player && this->player.live())
    turnToTarget = this->player;
  else
    turnToPoint = origin;
}

void Interactable::ClearTurn() {
  turnToTarget.reset();
  turnToPoint.reset();
}
