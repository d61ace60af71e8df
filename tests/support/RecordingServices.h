/*
 * Swaps an engine's service ports for test ports that show what the game asks of them. The
 * recorders keep calls in public lists and counters to be read afterwards; the watched ports pass
 * a call on at once to a function the test has set. record() puts one recorder into one port,
 * while ServiceHooks fills a set of ports for one engine and gathers their functions in one
 * object. A call made before the test port is in place goes to the earlier port and is not seen
 * here.
 */
#pragma once
// Recorders that tests put into an engine's services to watch what the game asks of a
// subsystem.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "platform/core/Engine.h"

namespace hvtest {

// Hints in the order they were asked for, repeats included. Nothing here empties the list, so a
// test interested in one stretch of play clears it first or compares counts before and after.
struct RecordingHints : Hints {
  std::vector<HintText> shown;
  void show(HintText h) override { shown.push_back(h); }
  int count(HintText h) const {
    int n = 0;
    for (HintText s : shown) n += s == h;
    return n;
  }
};

// The police countdown's starts (their seconds), its stops and the investigations.
struct RecordingPolice : Police {
  std::vector<int> timers;
  // Starts and stops are kept apart: a stop takes nothing out of timers and counts even when no
  // timer was started.
  int stops = 0, investigations = 0;
  void startTimer(int seconds) override { timers.push_back(seconds); }
  void stopTimer() override { stops++; }
  void investigate() override { investigations++; }
};

// Ports whose calls a test answers with its own functions; an unset one does nothing.
struct WatchedHud : SchoolHud {
  // Tested before each call because calling an empty std::function throws std::bad_function_call.
  std::function<void(const std::string&)> onMainObjective, onObjectiveTitle;
  std::function<void(int)> onReputation;
  std::function<void(hv::Transform*)> onHelpArrow;
  std::function<void(bool)> onGamePlayChanges;
  std::function<void()> onSceneSettings, onAppointment, onHideHelpArrow;
  void setMainObjective(const std::string& t) override { if (onMainObjective) onMainObjective(t); }
  void setObjectiveTitle(const std::string& t) override { if (onObjectiveTitle) onObjectiveTitle(t); }
  void setReputation(int v) override { if (onReputation) onReputation(v); }
  void showHelpArrow(hv::Transform* t) override { if (onHelpArrow) onHelpArrow(t); }
  void hideHelpArrow() override { if (onHideHelpArrow) onHideHelpArrow(); }
  void applyGamePlayChanges(bool c) override { if (onGamePlayChanges) onGamePlayChanges(c); }
  void applySceneSettings() override { if (onSceneSettings) onSceneSettings(); }
  void initializeAppointment() override { if (onAppointment) onAppointment(); }
};

struct WatchedPhone : Phone {
  std::function<void(const PhoneNotification&, bool)> onNotification;
  // Unset answers false, so the phone counts as free unless the test says otherwise; && skips the
  // call when there is no function.
  std::function<bool()> isBusy;
  void deliverNotification(const PhoneNotification& n, bool withSound) override { if (onNotification) onNotification(n, withSound); }
  bool busy() override { return isBusy && isBusy(); }
};

// The prepared player is passed on by the caller's reference and not kept here; a function that
// needs it after the call has to copy what it wants.
struct WatchedPlayerModel : PlayerModelFollowers {
  std::function<void(const PreparedPlayer&)> onPrepared;
  std::function<void(int, hv::GameObject*)> onAccessory;
  std::function<void()> onRevived;
  void playerPrepared(const PreparedPlayer& p) override { if (onPrepared) onPrepared(p); }
  void attachAccessory(int type, hv::GameObject* g) override { if (onAccessory) onAccessory(type, g); }
  void playerRevived() override { if (onRevived) onRevived(); }
};

struct WatchedEvidence : Evidence {
  std::function<void(ToolInteractable&)> onToolAdded;
  std::function<void(int)> onSecurityLevel;
  void addToolEvidence(ToolInteractable& t) override { if (onToolAdded) onToolAdded(t); }
  void setSecurityLevel(int v) override { if (onSecurityLevel) onSecurityLevel(v); }
};

struct WatchedAds : Ads {
  std::function<void()> onSchoolAds, onRewardedAd;
  void startSchoolAds() override { if (onSchoolAds) onSchoolAds(); }
  void loadRewardedAd() override { if (onRewardedAd) onRewardedAd(); }
};

struct WatchedPauseMenu : PauseMenuPort {
  std::function<void(bool)> onCutsceneMode, onGUI, onCursor, onVictimWindow;
  void setCutsceneMode(bool v) override { if (onCutsceneMode) onCutsceneMode(v); }
  void showGUI(bool v) override { if (onGUI) onGUI(v); }
  void showCursor(bool v) override { if (onCursor) onCursor(v); }
  void victimWindowHolds(bool v) override { if (onVictimWindow) onVictimWindow(v); }
};

// The reactions started in the witnesses, in order, with the game time of each.
struct RecordingWitnesses : Witnesses {
  // Points at the objects without owning them: an entry can outlive its NPC or finding, and then
  // the pointers may not be followed.
  struct Reaction {
    Interactable* npc;
    SightReaction kind;
    hv::GameObject* finding;
    double at;
  };
  // record() builds the recorder without arguments, so the test sets this afterwards; until then
  // reactions are stamped 0.0.
  hv::Engine* engine = nullptr;
  std::vector<Reaction> started;
  void react(Interactable& npc, SightReaction kind, hv::GameObject* finding) override {
    started.push_back({&npc, kind, finding, engine ? engine->time().time : 0.0});
  }
  // Copies the matching entries in the order they started, so the result does not grow with later
  // reactions. NPCs are matched by address, and one that never reacted gives an empty list.
  std::vector<Reaction> of(const Interactable* npc) const {
    std::vector<Reaction> r;
    for (const Reaction& s : started)
      if (s.npc == npc) r.push_back(s);
    return r;
  }
};

// Puts a new recorder of type R in place of the port and hands it back.
template <class R, class Port>
std::shared_ptr<R> record(std::shared_ptr<Port>& port) {
  // R needs a default constructor and must derive from Port. The port and the caller share
  // ownership, so the recorder stays readable even after something else is put into the port.
  auto r = std::make_shared<R>();
  port = r;
  return r;
}

}  // namespace hvtest

namespace hvtest {

// The services of one engine answered by a test's functions, by the names of the calls: each
// port is a watched one forwarding to the function of that name (an unset one does nothing).
struct ServiceHooks {
  // Looked up at the moment of the call, so a test can set, swap or clear a function at any time
  // after construction.
  std::function<void(HintText)> showHint;
  std::function<void(bool)> setCutsceneMode, showGUI, showCursor, victimWindowHolds, applyGamePlayChanges;
  std::function<void(const PhoneNotification&, bool)> deliverPhoneNotification;
  std::function<bool()> phoneBusy;
  std::function<void(hv::Transform*)> showHelpArrow;
  std::function<void(const PreparedPlayer&)> playerPrepared;
  std::function<void(int, hv::GameObject*)> attachAccessory;
  std::function<void()> playerRevived, applySceneSettings, startSchoolAds, initializeAppointment;
  std::function<void(int)> setReputation, setSecurityLevel;
  std::function<void(const std::string&)> setMainObjective, setObjectiveTitle;

  // Puts the ports in at once. They refer back to this object, and its end does not take them out
  // again, so it must live as long as the game can still call them.
  explicit ServiceHooks(hv::Engine& e) {
    GameServices& s = GameServices::of(e);
    struct H : Hints {
      ServiceHooks& k;
      explicit H(ServiceHooks& h) : k(h) {}
      void show(HintText h) override { if (k.showHint) k.showHint(h); }
    };
    s.hints = std::make_shared<H>(*this);
    auto hud = std::make_shared<WatchedHud>();
    hud->onMainObjective = [this](const std::string& t) { if (setMainObjective) setMainObjective(t); };
    hud->onObjectiveTitle = [this](const std::string& t) { if (setObjectiveTitle) setObjectiveTitle(t); };
    hud->onReputation = [this](int v) { if (setReputation) setReputation(v); };
    hud->onHelpArrow = [this](hv::Transform* t) { if (showHelpArrow) showHelpArrow(t); };
    hud->onGamePlayChanges = [this](bool c) { if (applyGamePlayChanges) applyGamePlayChanges(c); };
    hud->onSceneSettings = [this] { if (applySceneSettings) applySceneSettings(); };
    hud->onAppointment = [this] { if (initializeAppointment) initializeAppointment(); };
    s.hud = hud;
    auto phone = std::make_shared<WatchedPhone>();
    phone->onNotification = [this](const PhoneNotification& n, bool sound) { if (deliverPhoneNotification) deliverPhoneNotification(n, sound); };
    // This lambda is always set, so the port's own check for an unset function never applies;
    // phoneBusy needs its own test here.
    phone->isBusy = [this] { return phoneBusy && phoneBusy(); };
    s.phone = phone;
    auto model = std::make_shared<WatchedPlayerModel>();
    model->onPrepared = [this](const PreparedPlayer& p) { if (playerPrepared) playerPrepared(p); };
    model->onAccessory = [this](int t, hv::GameObject* g) { if (attachAccessory) attachAccessory(t, g); };
    model->onRevived = [this] { if (playerRevived) playerRevived(); };
    s.playerModel = model;
    auto evidence = std::make_shared<WatchedEvidence>();
    evidence->onSecurityLevel = [this](int v) { if (setSecurityLevel) setSecurityLevel(v); };
    s.evidence = evidence;
    auto ads = std::make_shared<WatchedAds>();
    ads->onSchoolAds = [this] { if (startSchoolAds) startSchoolAds(); };
    s.ads = ads;
    auto menu = std::make_shared<WatchedPauseMenu>();
    menu->onCutsceneMode = [this](bool v) { if (setCutsceneMode) setCutsceneMode(v); };
    menu->onGUI = [this](bool v) { if (showGUI) showGUI(v); };
    menu->onCursor = [this](bool v) { if (showCursor) showCursor(v); };
    menu->onVictimWindow = [this](bool v) { if (victimWindowHolds) victimWindowHolds(v); };
    s.pauseMenu = menu;
  }
  // The ports hold the address of the object that built them; a copy would have functions of its
  // own that no port ever calls.
  ServiceHooks(const ServiceHooks&) = delete;
  ServiceHooks& operator=(const ServiceHooks&) = delete;
};

}  // namespace hvtest
