/*
 * Loads clips from JSON, plays them on small scenes and checks the values the curves write and the
 * events that arrive. A ClipPlayer finds its targets by path from its own object and writes them
 * through Transform or through named properties, either exposed in a table or answered by the
 * component itself. Most tests share ClipWorld, which loads three clips and listens for their
 * events. Time comes only from stepping the world, 60 frames to the second by default, so each
 * expected value follows from a frame count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimatableProperty.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;
using nlohmann::json;

namespace {

// Stands for the interface toolkit's canvas group: one float the clips may drive.
struct FakeCanvasGroup : Component, AnimatableProperties {
  float alpha = 1;
  FakeCanvasGroup() {
    // Both lambdas work on the field itself, so a test can set alpha directly and then see exactly
    // what a clip wrote over it.
    exposeProperty("alpha", [this] { return alpha; }, [this](float v) { alpha = v; });
  }
};

// The two lists grow together: at[i] is the time at which got[i] arrived.
struct Events : Component {
  std::vector<std::string> got;
  std::vector<double> at;  // scaled game time when each arrived
  void listen(const std::string& name) {
    // The name is captured by value. Callers pass string literals, so the parameter refers to a
    // temporary that is gone by the time a message arrives.
    bindMessage(name, [this, name](const MessageArg&) {
      got.push_back(name);
      at.push_back(engine().time().time);
    });
  }
};

// Keys are pairs of time and value. The fade lists its end event before the halfway one, so tests
// that expect "Halfway" first also show that events go out by time, not by their place in the
// list. Game_Phone_Close gives no length, which leaves it to be taken from the last key.
json fadeClips() {
  return json::parse(R"({"defaultClip": "GameOverFading", "clips": [
    {"name": "GameOverFading", "length": 1.0,
     "curves": [{"property": "alpha", "keys": [[0, 0], [1, 1]]}],
     "events": [{"time": 1.0, "function": "OnFadeEnd"}, {"time": 0.5, "function": "Halfway"}]},
    {"name": "Game_Phone_Close",
     "curves": [{"path": "Panel", "property": "localPosition.y", "keys": [[0, -400], [0.5, 0]]},
                {"path": "Panel", "property": "localEulerAngles.z", "keys": [[0, 30], [0.5, 0]]},
                {"path": "Panel", "property": "localScale.x", "keys": [[0, 0.5], [0.5, 1]]}]},
    {"name": "Pulse", "length": 0.4, "wrap": "loop",
     "curves": [{"property": "alpha", "keys": [[0, 1], [0.2, 0.5], [0.4, 1]]}],
     "events": [{"time": 0.1, "function": "Beat"}]}
  ]})");
}

// Declaration order matters: the world is built before the objects, and the objects before their
// components. The group, the listener and the player share one object, while Panel is its child so
// that the path "Panel" resolves.
struct ClipWorld {
  TestWorld w{"clips"};
  GameObject* obj = w.make("GameOverBackground");
  GameObject* panel = w.make("Panel", &obj->transform());
  FakeCanvasGroup* group = obj->addComponent<FakeCanvasGroup>();
  Events* events = obj->addComponent<Events>();
  ClipPlayer* player = obj->addComponent<ClipPlayer>();
  ClipWorld() {
    // EXPECT and not ASSERT, because a fatal assertion returns from the function in a way a
    // constructor does not allow.
    EXPECT_TRUE(player->loadClips(fadeClips()));
    for (auto* n : {"OnFadeEnd", "Halfway", "Beat"}) events->listen(n);
  }
};

}  // namespace

TEST(ClipPlayer, fade_clip_drives_the_group_alpha_and_sends_its_end_event_once) {
  for (float scale : {1.0f, 0.2f}) {
    SCOPED_TRACE(scale);
    ClipWorld c;
    c.w.engine.setTimeScale(scale);
    c.group->alpha = 0.3f;
    ASSERT_TRUE(c.player->play("GameOverFading"));
    // Turns game time into frames: a quarter second takes 15 frames at scale 1 and 75 at scale
    // 0.2, so both runs stop at the same point of the clip.
    c.w.step(static_cast<int>(std::lround(0.25 / (TestWorld::kDt * scale))));
    EXPECT_NEAR(c.group->alpha, 0.25f, 0.01f);
    EXPECT_TRUE(c.player->isPlaying("GameOverFading"));
    c.w.step(static_cast<int>(std::lround(1.0 / (TestWorld::kDt * scale))));
    EXPECT_FLOAT_EQ(c.group->alpha, 1.0f);  // ends holding its last value
    EXPECT_FALSE(c.player->isPlaying());
    EXPECT_EQ(c.events->got, (std::vector<std::string>{"Halfway", "OnFadeEnd"}));
    // The end event arrives in the frame the clip's time is first reached.
    EXPECT_GE(c.events->at[1], 1.0 - 1e-4);
    // One scaled frame earlier the clip had not yet reached 1.0, so the event came neither early
    // nor a frame late.
    EXPECT_LT(c.events->at[1] - TestWorld::kDt * scale, 1.0);
    c.w.step(60);
    EXPECT_EQ(c.events->got.size(), 2u);
  }
}

TEST(ClipPlayer, transform_curves_move_turn_and_scale_a_child_together) {
  ClipWorld c;
  c.panel->transform().setLocalPosition({7, 0, 3});
  c.player->play("Game_Phone_Close");
  EXPECT_FLOAT_EQ(c.player->clipLength("Game_Phone_Close"), 0.5f);  // from its last key
  // 15 frames are 0.25 s, the middle of the clip: y is halfway from -400 to 0, the angle halfway
  // from 30 to 0 and the scale halfway from 0.5 to 1.
  c.w.step(15);
  Transform& t = c.panel->transform();
  EXPECT_NEAR(t.localPosition().y, -200.0f, 1.0f);
  EXPECT_FLOAT_EQ(t.localPosition().x, 7.0f);  // axes without curves keep their value
  EXPECT_NEAR(t.localEulerAngles().z, 15.0f, 0.1f);
  EXPECT_NEAR(t.localScale().x, 0.75f, 0.01f);
  c.w.step(30);
  EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-4f);
  // Compared as a rotation, since an Euler angle near zero may just as well read as nearly 360.
  EXPECT_NEAR(Quat::angle(t.localRotation(), Quat::identity()), 0.0f, 0.01f);
  EXPECT_FALSE(c.player->isPlaying());
}

TEST(ClipPlayer, playing_the_current_clip_keeps_its_time_and_another_clip_replaces_it) {
  ClipWorld c;
  c.player->play();
  EXPECT_EQ(c.player->playingClip(), "GameOverFading");
  c.w.step(30);
  // Asking for the clip that is already running must not rewind it, so the time stays at 30
  // frames, or 0.5 s.
  c.player->play("GameOverFading");
  EXPECT_NEAR(c.player->time(), 0.5f, 1e-3f);
  c.player->play("Pulse");
  EXPECT_EQ(c.player->time(), 0.0f);
  c.w.step(60);  // the fade never ends: no end event
  EXPECT_EQ(std::count(c.events->got.begin(), c.events->got.end(), "OnFadeEnd"), 0);
  hvtest::LogCounter warnings(LogLevel::Warning);
  // A failed play() reports itself once and leaves the running clip alone.
  EXPECT_FALSE(c.player->play("Missing"));
  EXPECT_EQ(warnings.count, 1);
  EXPECT_TRUE(c.player->isPlaying("Pulse"));
}

TEST(ClipPlayer, looping_clip_sends_its_event_each_loop_until_stopped) {
  ClipWorld c;
  c.player->play("Pulse");
  c.w.step(60);  // 1 s: beats at 0.1, 0.5, 0.9
  EXPECT_EQ(std::count(c.events->got.begin(), c.events->got.end(), "Beat"), 3);
  c.player->stop();
  c.w.step(60);
  EXPECT_EQ(std::count(c.events->got.begin(), c.events->got.end(), "Beat"), 3);
}

TEST(ClipPlayer, end_event_may_start_the_next_clip) {
  ClipWorld c;
  // The new clip starts from inside the old one's end event, so the player must not clear its
  // state afterwards as if nothing had been started.
  c.events->bindMessage("OnFadeEnd", [&](const MessageArg&) { c.player->play("Pulse"); });
  c.player->play("GameOverFading");
  // The fade takes 60 frames. The extra one covers a clip time that rounds to just under 1.0 on
  // the sixtieth.
  c.w.step(61);
  EXPECT_TRUE(c.player->isPlaying("Pulse"));
}

TEST(ClipPlayer, unscaled_player_runs_while_time_is_stopped) {
  for (bool unscaled : {false, true}) {
    ClipWorld c;
    c.w.engine.setTimeScale(0);
    c.player->setUnscaledTime(unscaled);
    // A value that neither run may end with. With time stopped, the scaled player still applies
    // the first key, so alpha becomes 0, while the unscaled one passes 1 s within 70 frames and
    // ends at 1.
    c.group->alpha = 0.3f;
    c.player->play("GameOverFading");
    c.w.step(70);
    EXPECT_EQ(c.player->isPlaying(), !unscaled);
    EXPECT_FLOAT_EQ(c.group->alpha, unscaled ? 1.0f : 0.0f);
  }
}

TEST(ClipPlayer, broken_clip_data_adds_nothing) {
  ClipWorld c;
  // In the first case a good clip comes before a nameless one, so "A" must not stay behind when a
  // later clip fails. The others have an unknown wrap mode, a key without a value, an event
  // without a function, and an object where the list of clips belongs.
  const char* cases[] = {
      R"({"clips": [{"name": "A", "length": 1}, {"length": 1}]})",
      R"({"clips": [{"name": "A", "wrap": "pingpong"}]})",
      R"({"clips": [{"name": "A", "curves": [{"property": "alpha", "keys": [[0]]}]}]})",
      R"({"clips": [{"name": "A", "events": [{"time": 0.5}]}]})",
      R"({"clips": {"name": "A"}})",
  };
  hvtest::LogCounter errors(LogLevel::Error);
  for (const char* j : cases) EXPECT_FALSE(c.player->loadClips(json::parse(j))) << j;
  EXPECT_EQ(errors.count, 5);
  // Still the three clips from ClipWorld: a failed load neither adds to them nor clears them.
  EXPECT_EQ(c.player->clipCount(), 3u);
  EXPECT_EQ(c.player->clip("A"), nullptr);
}

TEST(ClipPlayer, a_curve_on_a_destroyed_component_is_skipped) {
  ClipWorld c;
  c.player->play("Pulse");
  c.w.step();
  // The group goes while a looping curve is driving its alpha. The loop has no end of its own, so
  // the player must still be playing afterwards.
  c.w.engine.destroy(c.group);
  c.w.step(30);
  EXPECT_TRUE(c.player->isPlaying());
}

TEST(ClipPlayer, an_event_on_a_frame_boundary_fires_once) {
  ClipWorld c;
  c.player->play("GameOverFading");
  // Quarter seconds are exact in binary, so 0.5 and 1.0 fall right where one frame ends and the
  // next begins. Counting both ends of a frame as inside it would send each event twice.
  c.w.engine.stepFrames(6, 0.25);
  EXPECT_EQ(c.events->got, (std::vector<std::string>{"Halfway", "OnFadeEnd"}));
}

namespace {
// A component that computes its properties rather than exposing a table.
struct FilledImage : Component, AnimatableProperties {
  float fill = 1, colorA = 1;
  // The names accepted here and in the setter must match. The setter returns false for a name it
  // does not handle.
  bool hasAnimatableProperty(std::string_view n) const override { return n == "fillAmount" || n == "color.a"; }
  bool setAnimatableProperty(std::string_view n, float v) override {
    if (n == "fillAmount") fill = clamp01(v);
    else if (n == "color.a") colorA = v;
    else return false;
    return true;
  }
};
}  // namespace

TEST(ClipPlayer, drives_properties_a_component_computes_itself) {
  TestWorld w;
  GameObject* g = w.make("Timer");
  auto* img = g->addComponent<FilledImage>();
  auto* p = g->addComponent<ClipPlayer>();
  // A single clip without the "clips" list is accepted too, and play() without a name starts it
  // although no default is given.
  ASSERT_TRUE(p->loadClips(json::parse(R"({"name": "Drain", "curves": [
      {"property": "fillAmount", "keys": [[0, 1], [1, -1]]}, {"property": "color.a", "keys": [[0, 1], [1, 0]]}]})")));
  p->play();
  w.step(30);
  // Halfway from 1 to -1 is 0, so the clamp has had nothing to do yet. In the second half the
  // curve goes below zero and the fill has to stay at 0.
  EXPECT_NEAR(img->fill, 0.0f, 0.02f);
  EXPECT_NEAR(img->colorA, 0.5f, 0.02f);
  w.step(30);
  EXPECT_FLOAT_EQ(img->fill, 0.0f);  // the component's own clamp holds
  EXPECT_FLOAT_EQ(img->colorA, 0.0f);
}

TEST(ClipPlayer, drives_the_interface_toolkit_canvas_group_and_image) {
  TestWorld w;
  GameObject* window = w.make("GameOverScreen");
  auto* group = window->addComponent<CanvasGroup>();
  auto* icon = w.make("Icon", &window->transform())->addComponent<Image>();
  group->alpha = 0;
  auto* p = window->addComponent<ClipPlayer>();
  ASSERT_TRUE(p->loadClips(json::parse(R"({"name": "GameOverFading", "length": 1, "curves": [
      {"property": "alpha", "keys": [[0, 0], [1, 1]]},
      {"path": "Icon", "property": "fillAmount", "keys": [[0, 0], [1, 1]]},
      {"path": "Icon", "property": "color.a", "keys": [[0, 1], [1, 0.25]]}],
      "events": [{"time": 1, "function": "ShowGameOverText"}]})")));
  int shown = 0;
  // An empty component, there only to have something on the window that can receive the event.
  struct Sink : Component {};
  window->addComponent<Sink>()->bindMessage("ShowGameOverText", [&](const MessageArg&) { shown++; });
  p->play("GameOverFading");
  w.step(30);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  EXPECT_NEAR(icon->fillAmount(), 0.5f, 0.02f);
  // 70 frames in all, about 1.17 s, so the clip is over: both targets hold their last keys and the
  // event has come once.
  w.step(40);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(icon->color.a, 0.25f);
  EXPECT_EQ(shown, 1);
}
