/*
 * Tests the arrow that fills as an NPC sights the player and starts a reaction once the fill
 * passes 5. ArrowWorld instantiates the arrow from its template and gives it the camera and the
 * NPC; playerAt sets the distance, and sighting hands the arrow a callback that logs the kind in
 * started. The tests then either call the arrow directly, where no drain interferes and exact sums
 * can be expected, or step the engine so that drain, easing and pointing run as well. A reaction
 * resets the fill to 0, so tests about the fill itself stay at or below 5 or set it by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"
#include "ui/DetectionArrow.h"

namespace {

// The arrow as the school makes it, under a canvas, watching an NPC from a camera at the origin
// that looks along +z.
struct ArrowWorld {
  hvtest::TestWorld w{"arrow"};
  hv::GameObject* cam = nullptr;
  hv::GameObject* npc = nullptr;
  hv::GameObject* player = nullptr;
  DetectionArrow* arrow = nullptr;
  hv::Image* image = nullptr;
  std::vector<std::string> started;

  // If the template gives no DetectionArrow, arrow and image stay null and the constructor stops,
  // so a test can assert on the pointers instead of crashing in here.
  ArrowWorld() {
    hv::GameObject* canvas = w.make("Canvas");
    canvas->addComponent<hv::Canvas>();
    cam = w.make("Main Camera");
    npc = w.make("Npc");
    npc->transform().setPosition({0, 0, 5});
    player = w.make("Player");
    hv::GameObject* g = w.engine.resources().instantiate(DetectionArrow::kTemplatePath, &canvas->transform());
    arrow = g ? g->getComponent<DetectionArrow>() : nullptr;
    if (!arrow) return;
    arrow->cam = cam->ref();
    arrow->interactable = npc->ref();
    image = arrow->arrowProperties.live();
  }
  // Measured along x from where the NPC stands now, so a test that moves the NPC has to do so
  // first. With the NPC at (0, 0, 5), a distance of 3 puts the player at (3, 0, 5).
  void playerAt(float distance) { player->transform().setPosition(npc->transform().position() + hv::Vec3{distance, 0, 0}); }
  void sighting(const std::string& kind) {
    // The callback holds its own copy of kind and a pointer to this world, so the world must
    // neither move nor end while the arrow can still call it.
    arrow->ActivateArrow(&npc->transform(), &player->transform(), [this, kind] { started.push_back(kind); });
  }
  // Sightings until the reaction starts (drain left out), at most `most`.
  int sightingsToReact(float distance, int most = 20) {
    // Expects started to be empty on entry; an older entry would make the first sighting look like
    // the one that reacted.
    playerAt(distance);
    for (int i = 1; i <= most; ++i) {
      sighting("seen");
      if (!started.empty()) return i;
    }
    // 0 means that no reaction started within the limit, since the count of a real one begins at
    // 1.
    return 0;
  }
};

TEST(DetectionArrow, starts_hidden_and_shows_on_the_first_sighting) {
  ArrowWorld a;
  ASSERT_NE(a.arrow, nullptr);
  ASSERT_NE(a.image, nullptr);
  EXPECT_FALSE(a.arrow->isActive);
  EXPECT_FALSE(a.arrow->arrowPivot->activeSelf());
  EXPECT_EQ(a.image->color.a, 0.0f);
  a.playerAt(3);
  a.sighting("seen");
  EXPECT_TRUE(a.arrow->isActive);
  EXPECT_TRUE(a.arrow->arrowPivot->activeSelf());
  // An idle arrow restarts at 2, and distance 3 adds 3 / 3 = 1.
  EXPECT_FLOAT_EQ(a.arrow->value, 3.0f);
}

TEST(DetectionArrow, fills_faster_the_closer_the_player_stands) {
  struct Case {
    float distance;
    int sightings;
  };
  // 2 + 3/d on the first sighting, 3/d on each further one; it reacts only above 5.
  const Case cases[] = {{3.0f, 4}, {1.0f, 2}, {1.5f, 2}, {6.0f, 7}, {0.5f, 1}, {0.0f, 1}};
  // At distance 3 the fill runs 3, 4, 5, 6: the third sighting only reaches 5, so the fourth
  // reacts. At 6 it climbs by 0.5 from 2.5 and passes 5 on the seventh. At 0 the distance counts
  // as 0.1, so the first sighting gives 2 + 30 = 32.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ArrowWorld a;
    EXPECT_EQ(a.sightingsToReact(c.distance), c.sightings);
    EXPECT_EQ(a.started.size(), 1u);
    EXPECT_EQ(a.arrow->reactionsStarted, 1);
    // Started means reset.
    EXPECT_EQ(a.arrow->value, 0.0f);
    EXPECT_FALSE(a.arrow->isActive);
  }
}

TEST(DetectionArrow, a_player_inside_the_npc_gives_a_finite_fill) {
  ArrowWorld a;
  a.arrow->value = 1.0f;  // not idle, so no restart: the sighting only adds
  a.playerAt(0);
  a.arrow->ActivateArrow(&a.npc->transform(), &a.player->transform(), [] {});
  // 1 + 3 / 0.1 = 31, so one sighting at distance 0 is enough to cross.
  EXPECT_EQ(a.arrow->reactionsStarted, 1);
  EXPECT_TRUE(std::isfinite(a.arrow->value));
  // Any fill below 1 counts as idle, a negative one too, so the next sighting starts from 2 and
  // not from -10.
  a.arrow->value = -10.0f;
  a.sighting("again");
  EXPECT_TRUE(std::isfinite(a.arrow->value));
  EXPECT_FLOAT_EQ(a.arrow->value, 0.0f);  // 2 + 3 / 0.1 crossed: started and reset
}

TEST(DetectionArrow, a_partly_drained_fill_is_kept_and_the_kind_seen_at_the_crossing_wins) {
  ArrowWorld a;
  a.playerAt(3);
  a.sighting("armed");
  a.arrow->value = 1.5f;  // drained, but not below 1: not restarted at 2
  a.sighting("bloody");
  EXPECT_FLOAT_EQ(a.arrow->value, 2.5f);
  // The fill goes on from 2.5 to 3.5 and 4.5, both short of the limit; the last sighting makes it
  // 5.5, and its callback alone runs.
  a.sighting("strange");
  a.sighting("trespassing");
  EXPECT_TRUE(a.started.empty());
  a.sighting("bloody and armed");
  EXPECT_EQ(a.started, (std::vector<std::string>{"bloody and armed"}));
}

TEST(DetectionArrow, ignores_a_sighting_without_a_transform_a_reaction_or_a_living_npc) {
  ArrowWorld a;
  a.playerAt(1);
  a.arrow->ActivateArrow(nullptr, &a.player->transform(), [] {});
  a.arrow->ActivateArrow(&a.npc->transform(), nullptr, [] {});
  a.arrow->ActivateArrow(&a.npc->transform(), &a.player->transform(), {});
  // At distance 1 an accepted sighting would leave 2 + 3 = 5, which does not cross and so would
  // not be reset; a fill of 0 therefore shows that all three calls were ignored.
  EXPECT_EQ(a.arrow->value, 0.0f);
  a.w.engine.destroy(a.npc);
  a.w.step();
  // The player's transform is passed twice because npc must not be touched once it is destroyed.
  a.arrow->ActivateArrow(&a.player->transform(), &a.player->transform(), [] {});
  EXPECT_EQ(a.arrow->value, 0.0f);
}

TEST(DetectionArrow, drains_the_same_per_simulated_second_at_any_frame_rate_and_with_the_time_scale) {
  struct Case {
    double fps;
    float timeScale;
    float drainPerSecond;  // valuePerFrame at 60 frames a second, times the time scale
  };
  // 0.02 a frame at 60 frames is 1.2 a second; time scale 4 makes it 4.8, 0.5 makes it 0.6, and
  // stopped time drains nothing.
  const Case cases[] = {{30, 1, 1.2f}, {60, 1, 1.2f}, {144, 1, 1.2f}, {60, 0, 0}, {60, 4, 4.8f}, {144, 0.5f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps at time scale " << c.timeScale);
    ArrowWorld a;
    a.arrow->valuePerFrame = 0.02f;
    a.playerAt(3);
    a.sighting("seen");
    a.arrow->value = 10.0f;  // the drain alone never starts a reaction, however high the fill
    a.w.engine.time().timeScale = c.timeScale;
    // One second of unscaled time at each frame rate. Even the fastest drain leaves 10 - 4.8 =
    // 5.2, well above the 1 at which the arrow would hide and reset its fill.
    const int frames = static_cast<int>(std::lround(c.fps));
    a.w.engine.stepFrames(frames, 1.0 / c.fps);
    EXPECT_NEAR(10.0f - a.arrow->value, c.drainPerSecond, 0.03f);
  }
}

TEST(DetectionArrow, drained_below_one_it_hides_and_the_next_sighting_starts_again_at_two) {
  ArrowWorld a;
  a.playerAt(3);
  a.sighting("seen");
  // The fill of 3 has to lose more than 2 in these 180 frames. Once below 1 it is set to 0, not
  // left at the remainder.
  a.w.step(60 * 3);
  EXPECT_FALSE(a.arrow->isActive);
  EXPECT_FALSE(a.arrow->arrowPivot->activeSelf());
  EXPECT_EQ(a.arrow->value, 0.0f);
  a.sighting("seen");
  EXPECT_FLOAT_EQ(a.arrow->value, 3.0f);
}

TEST(DetectionArrow, points_toward_the_side_the_npc_stands_on) {
  struct Case {
    const char* where;
    hv::Vec3 npcAt;
    float angle;  // the pivot's turn: negative is clockwise on screen
  };
  // The angle comes from the x and z offsets alone: the NPC at (5, 3, -5) gives -135 in spite of
  // its height.
  const Case cases[] = {{"ahead", {0, 0, 5}, 0},
                        {"ahead on the right", {5, 0, 5}, -45},
                        {"ahead on the left", {-5, 0, 5}, 45},
                        {"behind on the right", {5, 3, -5}, -135},
                        {"straight right", {4, 0, 0}, -90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ArrowWorld a;
    a.npc->transform().setPosition(c.npcAt);
    a.playerAt(3);
    a.sighting("seen");
    a.w.step();
    EXPECT_NEAR(a.arrow->PointingAngle(), c.angle, 0.01f);
    // The Euler angle may read 315 where the table says -45, so values above 180 are brought down
    // by a full turn before comparing.
    float z = a.arrow->arrowPivot->transform().localEulerAngles().z;
    if (z > 180) z -= 360;
    EXPECT_NEAR(z, c.angle, 0.01f);
  }
  // The camera turned right, toward the NPC: the arrow points straight up.
  ArrowWorld a;
  a.cam->transform().setEulerAngles({0, 90, 0});
  a.npc->transform().setPosition({6, 0, 0});
  EXPECT_NEAR(a.arrow->PointingAngle(), 0, 0.01f);
}

TEST(DetectionArrow, grows_longer_and_more_opaque_as_it_fills) {
  struct Case {
    float fill, length, alpha;
  };
  // Length grows in a straight line from 0.5 at fill 2 to 5.5 at fill 5, so 2.75 gives 0.5 + 0.75
  // * 5 / 3 = 1.75. Opacity is done sooner, going from 0 at 2 to 1 at 3.5. Outside these ranges
  // both stay at their end values.
  const Case cases[] = {{1.5f, 0.5f, 0}, {2, 0.5f, 0}, {2.75f, 1.75f, 0.5f}, {3.5f, 3.0f, 1}, {5, 5.5f, 1}, {7, 5.5f, 1}};
  ArrowWorld a;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    // The scale follows the displayed fill, not value. No frame runs here, so the easing cannot
    // overwrite what is set.
    a.arrow->dynamicValue = c.fill;
    a.arrow->InterpolateScale();
    const hv::Vec3 s = a.arrow->arrowTransform->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, 3);
    EXPECT_NEAR(s.y, c.length, 1e-5f);
    EXPECT_NEAR(a.image->color.a, c.alpha, 1e-5f);
  }
}

TEST(DetectionArrow, the_displayed_fill_eases_toward_the_fill) {
  ArrowWorld a;
  // Without drain the fill stays at 5, which gives the displayed fill a fixed goal to approach.
  a.arrow->valuePerFrame = 0;
  a.playerAt(1);
  a.sighting("seen");  // 5: shown, not started
  float last = a.arrow->dynamicValue;
  EXPECT_FLOAT_EQ(last, 2.0f);
  // Over 150 frames the displayed fill must keep rising yet stay short of 5, so the easing may
  // neither jump to its goal nor overshoot it.
  for (int i = 0; i < 5; ++i) {
    a.w.step(30);
    EXPECT_GT(a.arrow->dynamicValue, last);
    EXPECT_LT(a.arrow->dynamicValue, 5.0f);
    last = a.arrow->dynamicValue;
  }
}

TEST(DetectionArrow, the_senpais_arrow_is_red_and_still_driven_by_the_fill) {
  ArrowWorld a;
  a.arrow->SetSenpaiArrow();
  EXPECT_EQ(a.image->color.r, 1.0f);
  EXPECT_EQ(a.image->color.g, 0.0f);
  EXPECT_EQ(a.image->color.b, 0.0f);
  a.arrow->dynamicValue = 5;
  a.arrow->InterpolateScale();
  EXPECT_EQ(a.image->color.a, 1.0f);
  // InterpolateScale may write only the alpha; resetting the whole colour would lose the red.
  EXPECT_EQ(a.image->color.r, 1.0f);
}

TEST(DetectionArrow, outlives_its_npc_and_only_drains_and_hides) {
  ArrowWorld a;
  a.playerAt(3);
  a.sighting("seen");
  // The arrow hangs under the canvas and not under the NPC, so it lives on with an interactable
  // that is gone.
  a.w.engine.destroy(a.npc);
  a.w.step(60 * 3);
  EXPECT_FALSE(a.arrow->isActive);
  EXPECT_TRUE(a.started.empty());
}

}  // namespace
