// The run's endings, judged on entering the home, and the curse quote of the class screen.
#include <algorithm>
#include <set>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/NPCScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/ui/Text.h"

namespace {

// A body recorded twice, or a task reported twice, is still one.
std::size_t distinctNames(const std::vector<std::string>& names) { return std::set<std::string>(names.begin(), names.end()).size(); }

}  // namespace

// Judging has lasting effects: it grants achievements, shows the ending and may rewrite the
// handler for the story's second part. An empty result means either no handler or no ending
// reached.
std::optional<Ending> GameScript::GetEnding() {
  InfoHandlerScript* h = infoHandler.live();
  if (!h) return std::nullopt;
  Achievements& achievements = *GameServices::of(engine()).achievements;
  auto& loc = engine().localization();
  const int reputation = h->CurrentReputation();
  // Needs the exact value, not at least that much, and is granted whether or not an ending
  // follows.
  if (reputation == kEndingReputationBonus) achievements.addAchievement(kReputation70Achievement);
  // Both texts come from the endings table; withName fills the player's name into the longer one.
  auto ending = [&](const std::string& caption, const std::string& text, bool withName) {
    return Ending{loc.get(locEndingsTable, caption),
                  withName ? loc.format(locEndingsTable, text, {playerName}) : loc.get(locEndingsTable, text)};
  };
  const bool yangire = h->gameMode == GameMode::Yangire;

  // Checked ahead of all other endings and returned at once, so a run that also meets a condition
  // below gets this one alone. StoreDataToInfoHandler sets the broken mark when there are deaths
  // in Yandere mode.
  if (h->senpaiAttractionLevel == kSenpaiEndingAttraction && !h->senpaiEndingBroken) {
    // The second part of the story: the next school day chooses its own rival.
    h->currentRival.clear();
    h->senpaiAttractionLevel = kSecondPartAttraction;
    h->notKillingRivalStreak = 0;
    h->dayCount = kSecondPartDay;
    achievements.addAchievement(kSenpaiEndingAchievement);
    Ending e = ending("GoodEnding", "GoodEndingText2", true);
    // This is the only ending shown in the continuing state; the ones below use the plain one.
    ShowEndingBackgroundWithContinuation(e.caption, e.text);
    return e;
  }
  std::optional<Ending> plain;
  // The first condition that holds wins and the rest are not looked at, so their order is part of
  // the rules. A run with both the spared streak and a hated reputation gets the spared ending and
  // only its achievement.
  if (h->notKillingRivalStreak == kSparedRivalStreak) {
    // The Yangire text takes precedence over the one for the first story rival, which is reached
    // only in other modes.
    std::string text = yangire ? "BadEndingTextYangire"
                       : h->currentRival == kFirstStoryRival ? "BadEndingTextYandereVelisse"
                                                             : "BadEndingTextYandere";
    achievements.addAchievement(yangire ? kRivalSparedYangireAchievement : kRivalSparedYandereAchievement);
    plain = ending("BadEnding", text, true);
  } else if (distinctNames(h->deadstudentsList) >= kGenocideDeaths) {
    achievements.addAchievement(kGenocideAchievement);
    plain = ending("Genocide", "GenocideText", false);
  } else if (h->KillingRivalStreak >= kOverkillStreak) {
    achievements.addAchievement(kOverkillAchievement);
    plain = ending("NeutralEnding", "NeutralEndingOverkill", true);
  } else if (distinctNames(h->completedTasks) >= kGoodEndingTasks) {
    // Five or more: a day that completes the fifth and the sixth task still reaches it.
    plain = ending("GoodEnding", "GoodEndingText", true);
  } else if (reputation <= kHatedReputation) {
    achievements.addAchievement(kHatedAchievement);
    plain = ending("BadEnding", yangire ? "BadEnding3.1Text" : "BadEnding3Text", true);
  }
  // Display waits until the chain has settled on one ending, so there is a single call for all
  // five cases.
  if (plain) ShowEndingBackground(plain->caption, plain->text);
  return plain;
}

namespace {

// The banner's ending pieces are made the first time an ending shows, so every scene with a
// day banner has them.
void ensureEndingScreen(GameScript& hub, hv::GameObject& banner) {
  // Both texts must be live to skip the work. This keeps a second ending on the same banner from
  // adding another screen on top.
  if (hub.startscreentext3.live() && hub.startscreentext4.live()) return;
  auto& res = hub.engine().resources();
  if (!res.hasTemplate(GameScript::kEndingScreenTemplate)) return;
  hv::GameObject* screen = res.instantiate(GameScript::kEndingScreenTemplate, &banner.transform());
  if (!screen) return;
  auto text = [&](const char* name) {
    hv::Transform* t = screen->transform().find(name);
    // A piece missing from the template gives an empty reference, and showEnding then leaves out
    // just that text.
    return hv::Ref<hv::Text>(t ? t->gameObject().getComponent<hv::Text>() : nullptr);
  };
  hub.startscreentext3 = text("StartScreenText3");
  hub.startscreentext4 = text("StartScreenText4");
}

// A missing banner or animation state is only logged. Pausing is still disabled and the cursor
// still shown.
void showEnding(GameScript& hub, const std::string& text1, const std::string& text2, const std::string& state) {
  GameServices& s = GameServices::of(hub.engine());
  if (hv::GameObject* banner = hub.startScreenAnimator.live()) {
    banner->setActive(true);
    // Must come before the search for players below, so that those on the newly added screen are
    // found as well.
    ensureEndingScreen(hub, *banner);
    if (auto* t = hub.startscreentext3.live()) t->setText(text1);
    if (auto* t = hub.startscreentext4.live()) t->setText(text2);
    hv::ClipPlayer* player = nullptr;
    // The loop does not stop at a match, so if several players hold the state, the last one found
    // plays it.
    for (hv::ClipPlayer* c : banner->getComponentsInChildren<hv::ClipPlayer>())
      if (c->clip(state)) player = c;
    if (player) player->play(state);
    else hv::Log::warning("the ending banner has no state '{}'", state);
  } else {
    hv::Log::warning("no day banner to show the ending '{}' on", text1);
  }
  s.pauseMenu->disablePausing();
  // Its one control is clicked.
  s.pauseMenu->showCursor(true);
}

}  // namespace

void GameScript::ShowEndingBackground(const std::string& text1, const std::string& text2) {
  showEnding(*this, text1, text2, kEndingState);
}

// Differs from ShowEndingBackground only in the animation state it plays.
void GameScript::ShowEndingBackgroundWithContinuation(const std::string& text1, const std::string& text2) {
  showEnding(*this, text1, text2, kEndingContinueState);
}

// The day, rival and streak for the second part are already written when GetEnding picks the
// senpai ending, so only the cutscene is started here.
void GameScript::ContinueAfterEnding() {
  if (auto* h = infoHandler.live()) h->StartTownCutsceneSecondRival();
}

// Judges the day's own deaths alone. The rival as the sole name gives the rival quote, even if
// listed twice; the rival plus one other makes two names and gives the massacre quote. Deaths
// without the rival share a general quote, and a missing rival is settled before anything else.
std::string GameScript::CurseQuote() {
  if (!rivalInfo) return LocString("DidKillRivalInsane");
  const auto& today = listOfStudentsWhoDiedThisDay;
  const bool rivalDied = std::find(today.begin(), today.end(), rivalInfo->npcName) != today.end();
  if (rivalDied) return LocString(distinctNames(today) == 1 ? "CurseQuoteOnRivalKilled" : "CurseQuoteMassacreAndRival");
  if (today.empty()) return LocString("CurseQuoteNoKills", {playerName});
  return LocString("CurseQuoteKills");
}
