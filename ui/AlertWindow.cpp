/*
 * Turns a hint, a heard sound or a discovery into text and presents it in one reusable window. The
 * StartAlert overloads build the text and pass it to show(), which restarts the clip, fills the
 * timer and enables the component. From then on update() drains the timer, takes over the alpha
 * for the fade-out and disables the component at zero. A window that is enabled with no time left
 * switches itself off at its next update.
 */
#include "ui/AlertWindow.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/data/Localization.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/anim/ClipPlayer.h"

// Works on the raw number so that a value outside the enum can be tested too: 12 and 25 pass,
// while 13, 26 and -1 do not.
bool AlertWindow::IsShownHint(int number) {
  return number >= 0 && number <= kLastHintNumber && number != 13 && number != 14 && number != 19;
}

// Must agree with HeardSoundTextOf: a kind accepted here but given no text there would use up a
// window's turn and show nothing.
bool AlertWindow::HeardSoundShowsPopUp(HeardSound type) {
  switch (type) {
    case HeardSound::StrangeSound:
    case HeardSound::Giggle:
    case HeardSound::Laugh:
    case HeardSound::Scream:
      return true;
    case HeardSound::MetalDetector:
    case HeardSound::ThrownItem:
      return false;
  }
  return false;
}

// Text comes from strings set in the scene or from keys in the alert table, except the elevator
// hint, which is a fixed string and ignores the locale. It is resolved at the moment of the call,
// so a window already on screen keeps its wording if the locale changes.
std::optional<std::string> AlertWindow::HintTextOf(HintText type) {
  hv::Localization& loc = engine().localization();
  auto scene = [&](const hv::LocalizedString& s) -> std::optional<std::string> { return s.resolve(loc); };
  auto table = [&](const char* key) -> std::optional<std::string> { return loc.get(alertScriptLocTable, key); };
  switch (type) {
    case HintText::NPCCantTalk: return scene(busyStLStr);
    case HintText::VisiblyArmed: return scene(vArmedLStr);
    case HintText::ElevatorBusy: return kElevatorBusyText;
    case HintText::SaveLoaded: return scene(saveLoadedLStr);
    case HintText::ClassTime: return scene(beforeClassLStr);
    case HintText::BottleFilled: return scene(blWashedLStr);
    case HintText::DoorClosed: return scene(doorClosedLStr);
    case HintText::QuestCompleted: return scene(questComplLStr);
    case HintText::Ad: return scene(adLStr);
    case HintText::MemoryPermission: return scene(provaccessLStr);
    case HintText::Error: return scene(errorLStr);
    case HintText::BodyHideSpotIsFull: return scene(hideCorpseErrorLStr);
    case HintText::CorpseIsHidden: return scene(corpseHiddenSuccessfullyLStr);
    case HintText::NoLoveLetter: return scene(noloveLetterLStr);
    case HintText::SenpaiCanSee: return scene(senpaiCanSee);
    case HintText::AlreadyHasPrisoner: return table("AlreadyHasPrisoner");
    case HintText::CantKidnapCorpse: return table("CantKidnapACorpse");
    case HintText::PoliceCalled: return table("PoliceCalled");
    case HintText::CrimeActivityDetected: return table("SusActivity");
    case HintText::SomeoneCanSee: return table("SomeoneCanSee");
    case HintText::ItemHidden: return table("ItemHidden");
    case HintText::LeftFingerprints: return table("LeftFingerprints");
    case HintText::Trespassing: return table("Trespassing");
  }
  return std::nullopt;
}

std::optional<std::string> AlertWindow::HeardSoundTextOf(const std::string& npcName, HeardSound type) {
  hv::Localization& loc = engine().localization();
  switch (type) {
    case HeardSound::StrangeSound: return npcName + " " + loc.get(alertScriptLocTable, "HeardASound");
    case HeardSound::Giggle: return npcName + " " + loc.get(alertScriptLocTable, "HeardAGiggle");
    case HeardSound::Laugh: return npcName + " " + loc.get(alertScriptLocTable, "HeardACrazyLaugh");
    // The translation places the name itself here, while the other sounds put the name and a space
    // in front, so their table entries must read on from a name.
    case HeardSound::Scream: return loc.format(alertScriptLocTable, "HeardAScream", {npcName});
    case HeardSound::MetalDetector:
    case HeardSound::ThrownItem:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string AlertWindow::FoundTextOf(const std::string& npcName, bool isACorpse) {
  const hv::LocalizedString& what = isACorpse ? foundcorpseLStr : foundBloodLStr;
  return npcName + " " + what.resolve(engine().localization());
}

void AlertWindow::StartAlert(HintText type) {
  if (auto t = HintTextOf(type)) show(*t);
}

void AlertWindow::StartAlert(const std::string& npcName, bool isACorpse) { show(FoundTextOf(npcName, isACorpse)); }

void AlertWindow::StartAlert(const std::string& npcName, HeardSound type) {
  if (auto t = HeardSoundTextOf(npcName, type)) show(*t);
}

void AlertWindow::show(const std::string& content) {
  // The clip brings the window in from nothing, so a window reused mid-fade starts clean.
  setAlpha(0.0f);
  if (hv::ClipPlayer* a = anim.live()) a->play();
  if (hv::Text* t = text.live()) t->setText(content);
  timer = kShowSeconds;
  // Enabling comes last, once the timer is full; update() would disable the window again if it ran
  // with no time left.
  setEnabled(true);
}

void AlertWindow::RefreshTimer() {
  timer = kShowSeconds;
  setEnabled(true);
}

void AlertWindow::DisableSelf() { setEnabled(false); }

std::string AlertWindow::shownText() const {
  hv::Text* t = text.get();
  return t ? t->text() : std::string();
}

AlertWindow::AlertWindow() {
  bindMessage("RefreshTimer", [this](const hv::MessageArg&) { RefreshTimer(); });
  bindMessage("DisableSelf", [this](const hv::MessageArg&) { DisableSelf(); });
}

void AlertWindow::update() {
  if (timer > 0) {
    timer -= engine().time().deltaTime;
    // Until the last second the clip owns the alpha; only the fade-out is ours.
    if (timer < kFadeSeconds) setAlpha(std::max(timer, 0.0f));
  }
  // Checked after the subtraction, so the frame that uses up the time has already set the alpha to
  // 0 and the window goes to rest invisible.
  if (timer <= 0) setEnabled(false);
}

void AlertWindow::setAlpha(float a) {
  if (hv::CanvasGroup* g = windowCanvasGroup.live()) g->alpha = a;
}
