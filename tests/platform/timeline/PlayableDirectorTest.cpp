/*
 * Runs a director over a ten-second cutscene and checks which signals go out, in what order, and
 * where the playhead ends up. A track's signals go as messages to the object the track names, or
 * to the director's own object when it names none; a signal with a name in place of a method
 * reaches the SignalReceiver. The handlers write to one shared list, so the order across tracks
 * and receivers can be compared as a single sequence. Time moves either by stepping the world or
 * by calling tick and advanceTo directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/timeline/PlayableDirector.h"
#include "platform/timeline/SignalReceiver.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;
using nlohmann::json;

namespace {

// Writes each message it listens for as "who:method", with the string argument in brackets when
// there is one. The handler reads out and who when the message arrives, so out has to be set
// before the first signal is sent.
struct Log_ : Component {
  std::vector<std::string>* out = nullptr;
  std::string who;
  void listen(const std::string& method) {
    bindMessage(method, [this, method](const MessageArg& a) {
      out->push_back(who + ":" + method + (a.stringValue.empty() ? "" : "(" + a.stringValue + ")"));
    });
  }
};

// Two cases are built into the times: "b" and Flash share 4.0 on different tracks, which shows how
// a tie is ordered, and Finished lies exactly on the duration, so it goes out only if the end
// itself counts as reached.
json cutscene() {
  return json::parse(R"({"duration": 10.0, "tracks": [
    {"name": "Lines", "receiver": "Cutscene", "signals": [
      {"time": 0.0, "method": "Begin"},
      {"time": 2.0, "method": "ShowDialogueText", "string": "a"},
      {"time": 4.0, "method": "ShowDialogueText", "string": "b"},
      {"time": 6.0, "method": "ShowDialogueText", "string": "c"},
      {"time": 9.0, "method": "ShowDialogueText", "string": "d"}]},
    {"name": "Own", "signals": [
      {"time": 4.0, "method": "Flash"},
      {"time": 10.0, "signal": "Finished"}]}
  ]})");
}

// Members are initialised in the order they are declared, so the world must stay above the objects
// made in it, and the objects above their components. The components keep the address of out and
// of the struct itself, so it must not be copied or moved.
struct TimelineWorld {
  TestWorld w{"timeline"};
  std::vector<std::string> out;
  GameObject* scene = w.make("Cutscene");
  GameObject* directorObj = w.make("Director");
  Log_* sceneLog = scene->addComponent<Log_>();
  Log_* ownLog = directorObj->addComponent<Log_>();
  SignalReceiver* receiver = directorObj->addComponent<SignalReceiver>();
  PlayableDirector* director = directorObj->addComponent<PlayableDirector>();
  TimelineWorld() {
    sceneLog->out = ownLog->out = &out;
    sceneLog->who = "scene";
    ownLog->who = "own";
    for (auto* m : {"Begin", "ShowDialogueText", "Next"}) sceneLog->listen(m);
    ownLog->listen("Flash");
    receiver->addReaction("Finished", [this] { out.push_back("reaction:Finished"); });
    std::string error;
    auto asset = TimelineAsset::fromJson(cutscene(), "Intro", &error);
    EXPECT_TRUE(asset) << error;
    director->setAsset(asset);
  }
  // Rounds to the nearest whole number of steps; plain truncation could lose a step when the
  // division lands just below a whole number.
  void seconds(double s) { w.step(static_cast<int>(std::lround(s / TestWorld::kDt))); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(PlayableDirector, playing_sends_every_signal_once_in_time_order_across_tracks) {
  TimelineWorld t;
  t.director->play();
  // Two seconds past the end, so a signal sent twice or a playhead running beyond 10 would show.
  t.seconds(12);
  // At 4.0 the earlier track goes first: line "b", then Flash.
  EXPECT_EQ(t.out, (Lines{"scene:Begin", "scene:ShowDialogueText(a)", "scene:ShowDialogueText(b)", "own:Flash",
                          "scene:ShowDialogueText(c)", "scene:ShowDialogueText(d)", "reaction:Finished"}));
  EXPECT_EQ(t.director->state(), DirectorState::Playing);  // holding the last frame
  EXPECT_DOUBLE_EQ(t.director->time(), 10.0);
}

TEST(PlayableDirector, seeking_to_a_frame_skips_the_signals_between_and_play_goes_on_from_there) {
  TimelineWorld t;
  t.director->play();
  t.seconds(2.5);
  // The cutscene's seek: pause, set the time to a frame at 60 frames per second, play on.
  t.director->pause();
  t.director->setTime(360.0 / 60.0);  // lands exactly on line "c": it counts as reached
  // Still paused, so a second of world steps leaves the playhead at 6.
  t.seconds(1);
  EXPECT_DOUBLE_EQ(t.director->time(), 6.0);
  t.director->play();
  t.seconds(4);
  // Line "b" and Flash at 4.0 were jumped over and "c" at 6.0 is not sent again, which leaves "d"
  // at 9.0 and Finished at 10.0 for the last four seconds.
  EXPECT_EQ(t.out, (Lines{"scene:Begin", "scene:ShowDialogueText(a)", "scene:ShowDialogueText(d)", "reaction:Finished"}));
}

TEST(PlayableDirector, advancing_to_a_time_sends_the_signals_it_passes) {
  TimelineWorld t;
  // Works without play(), and the signal at 0.0 is part of the range.
  t.director->advanceTo(4.5);
  EXPECT_EQ(t.out, (Lines{"scene:Begin", "scene:ShowDialogueText(a)", "scene:ShowDialogueText(b)", "own:Flash"}));
  t.director->advanceTo(1.0);  // backwards is a silent jump
  EXPECT_EQ(t.out.size(), 4u);
  // The jump back to 1.0 put line "a" ahead of the playhead again, so it is sent a second time.
  // The target time is included: "a" lies exactly on 2.0.
  t.director->advanceTo(2.0);
  EXPECT_EQ(t.out.back(), "scene:ShowDialogueText(a)");
}

TEST(PlayableDirector, a_signal_that_pauses_holds_the_playhead_at_itself) {
  TimelineWorld t;
  // Each line waits for the reader: the window pauses the timeline when it shows.
  t.sceneLog->bindMessage("ShowDialogueText", [&](const MessageArg& a) {
    // This binding takes the place of the logging one, so the list shows "line a" and no
    // "scene:ShowDialogueText(a)".
    t.out.push_back("line " + a.stringValue);
    t.director->pause();
  });
  t.director->play();
  t.director->tick(5.0);  // one long step over lines a and b: only a is shown
  EXPECT_EQ(t.out, (Lines{"scene:Begin", "line a"}));
  // The rest of the five-second step is dropped, not kept for the next play.
  EXPECT_DOUBLE_EQ(t.director->time(), 2.0);
  t.director->play();
  t.seconds(2.1);
  // Flash shares 4.0 with "b" but comes after it, so the pause holds it back; otherwise it would
  // be the last entry.
  EXPECT_EQ(t.out.back(), "line b");
  EXPECT_EQ(t.director->state(), DirectorState::Paused);
}

TEST(PlayableDirector, wrap_modes_hold_stop_or_loop_at_the_end) {
  {
    TimelineWorld t;
    t.director->setWrapMode(DirectorWrapMode::None);
    int stopped = 0;
    t.director->addStoppedListener([&](PlayableDirector&) { stopped++; });
    t.director->play();
    t.seconds(11);
    EXPECT_EQ(t.director->state(), DirectorState::Stopped);
    // Stopping at the end also rewinds, unlike the default mode, which stays at 10.
    EXPECT_DOUBLE_EQ(t.director->time(), 0.0);
    EXPECT_EQ(stopped, 1);
    // The signal on the last frame still goes out before the director stops.
    EXPECT_EQ(t.out.back(), "reaction:Finished");
  }
  {
    TimelineWorld t;
    t.director->setWrapMode(DirectorWrapMode::Loop);
    t.director->play();
    t.seconds(12.5);
    // 12.5 seconds is one full round of 10 and 2.5 of the next: Begin falls at 0 and 10, line "a"
    // at 2 and 12.
    EXPECT_EQ(std::count(t.out.begin(), t.out.end(), "scene:Begin"), 2);
    EXPECT_EQ(std::count(t.out.begin(), t.out.end(), "scene:ShowDialogueText(a)"), 2);
    EXPECT_NEAR(t.director->time(), 2.5, 0.02);
  }
}

TEST(PlayableDirector, game_time_directors_stop_with_the_time_scale_and_unscaled_ones_do_not) {
  for (auto mode : {DirectorUpdateMode::GameTime, DirectorUpdateMode::UnscaledGameTime, DirectorUpdateMode::Manual}) {
    TimelineWorld t;
    t.director->setUpdateMode(mode);
    t.w.engine.setTimeScale(0);
    t.director->play();
    t.seconds(3);
    // With the time scale at 0 only the unscaled director moves. The manual one stays at 0 for
    // another reason: world steps do not drive it at all, only tick does.
    double expect = mode == DirectorUpdateMode::UnscaledGameTime ? 3.0 : 0.0;
    EXPECT_NEAR(t.director->time(), expect, 0.02);
  }
  TimelineWorld t;
  t.director->setUpdateMode(DirectorUpdateMode::Manual);
  t.director->play();
  t.director->tick(2.0);
  EXPECT_EQ(t.out.back(), "scene:ShowDialogueText(a)");
}

TEST(PlayableDirector, stopping_from_a_signal_ends_the_step_and_play_starts_over) {
  TimelineWorld t;
  // Flash comes right after "b" at 4.0, so "b" is the last entry when the stop cuts the step
  // short.
  t.ownLog->bindMessage("Flash", [&](const MessageArg&) { t.director->stop(); });
  t.director->play();
  t.seconds(5);
  EXPECT_EQ(t.director->state(), DirectorState::Stopped);
  EXPECT_EQ(t.out.back(), "scene:ShowDialogueText(b)");
  t.out.clear();
  t.director->play();
  t.seconds(0.1);
  // Begin at 0.0 goes out again, which shows that the stop took the playhead back to the start.
  EXPECT_EQ(t.out, (Lines{"scene:Begin"}));
}

TEST(SignalReceiver, reactions_run_their_calls_in_order_and_message_targets_by_name) {
  TimelineWorld t;
  t.receiver->addMessageReaction("resumeTimelineSignal", "Cutscene", "Next");
  // A second reaction under the same name is added to the first, not put in its place; they run in
  // the order they were added.
  t.receiver->addReaction("resumeTimelineSignal", [&] { t.out.push_back("code"); });
  EXPECT_TRUE(t.receiver->invoke("resumeTimelineSignal"));
  EXPECT_EQ(t.out, (Lines{"scene:Next", "code"}));
  // The result tells whether the name had any reaction.
  EXPECT_FALSE(t.receiver->invoke("skipCutsceneSignal"));
}

TEST(TimelineAsset, broken_timelines_are_refused_with_a_reason) {
  // In order: a root that is not an object, a negative duration, tracks that are not an array, a
  // signal without a time, and a signal with neither a method nor a signal name.
  const char* cases[] = {
      R"([])",
      R"({"duration": -1})",
      R"({"tracks": {}})",
      R"({"tracks": [{"signals": [{"method": "A"}]}]})",
      R"({"tracks": [{"signals": [{"time": 1}]}]})",
  };
  for (const char* c : cases) {
    // Fresh for each case, so a reason left by the case before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(TimelineAsset::fromJson(json::parse(c), "x", &error)) << c;
    EXPECT_FALSE(error.empty());
  }
  auto a = TimelineAsset::fromJson(json::parse(R"({"duration": 1, "tracks": [{"signals": [{"time": 3, "method": "A"}, {"time": 2, "method": "B"}]}]})"), "x");
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->duration(), 3.0);  // a late signal lengthens the timeline
  // Signals are sorted by time on loading: B at 2 comes before A at 3, although the file lists A
  // first.
  EXPECT_EQ(a->tracks()[0].signals[0].method, "B");
}
