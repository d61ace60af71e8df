// The small pieces every reaction shares: the reputation it costs, the puzzled look, the speech
// line over the NPC's head and the senpai's hook.
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"
#include "ui/ReputationBarScript.h"

// The amount goes into reputationToSubtract even when no bar exists, so the tally still covers
// costs the bar never showed: calls with 5 and then 3 raise it by 8.
void Interactable::LowerPlayerReputation(int amount) {
  if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) bar->LowerDynamicReputation(amount);
  reputationToSubtract += amount;
}

// The mark comes before the animator test, so an NPC without an animator still looks puzzled.
void Interactable::PlayConfusedAnimation() {
  ShowQuestionMarkEffect();
  if (!anim) return;
  if (auto state = GetRandomString(onWeirdPlayerBehaviourSeenASNames)) anim->crossFade(*state, kCrossFadeTime);
}

void Interactable::ResetNPCAnimations() {
  ForgetDestroyedParts();
  if (!anim || isBeingKilled || isContributingInCutscene) return;
  anim->setBool("IsTalkingToNPC", false);
  anim->crossFade(idleAnimState, kCrossFadeTime);
}

// Removing the old mark first keeps an NPC at one mark, since questionMarkEffect can hold just
// one.
void Interactable::ShowQuestionMarkEffect() {
  DestroyQuestionMark();
  GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(engine());
  if (!hub) return;
  if (hv::GameObject* mark = hub->AddQuestionMarkToNPCAboveHead(this)) questionMarkEffect = mark->ref();
}

void Interactable::DestroyQuestionMark() {
  if (hv::GameObject* mark = questionMarkEffect.live()) engine().destroy(mark);
  questionMarkEffect.reset();
}

// The finished line, not its key, goes to the timer, because HideTextAfter compares it with what
// the label shows.
void Interactable::SetSecondaryText(const std::vector<std::string>& keys, double seconds) {
  hv::Text* label = passiveText.live();
  auto key = GetRandomString(keys);
  if (!label || !key) return;
  std::string line = engine().localization().get(stringTable, *key);
  label->setText(line);
  startRoutine(HideTextAfter(seconds, std::move(line)));
}

// The text is taken by value because the routine outlives the call that started it; a reference
// could dangle after the wait.
hv::Routine Interactable::HideTextAfter(double seconds, std::string shown) {
  co_await hv::WaitSeconds(seconds);
  // The label is shared by every NPC: a later NPC's line that replaced this one stays.
  if (hv::Text* label = passiveText.live(); label && label->text() == shown) label->setText("");
}

void Interactable::IfIsSenpaiThenReact() {
  if (isSenpai) GameServices::of(engine()).witnesses->onSenpaiDetection();
}
