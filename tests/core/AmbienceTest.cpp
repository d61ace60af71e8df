/*
 * Walks a player sphere through two overlapping trigger boxes in a small physics world and checks
 * the ambience volume that results. The tracker on the player counts the tagged zones it touches;
 * that count decides whether the ambience script regards the player as outside, and the audio
 * source's volume then follows over about a second. Contacts are refreshed by stepping the world,
 * so a move needs steps before its effect can be read.
 */
#include <gtest/gtest.h>

#include "core/AmbienceSoundScript.h"
#include "core/AmbientZoneTrackingScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsFixtures.h"

namespace {

// Two indoor zones overlapping between x = 1 and x = 3, and the player walking along X.
struct Zones {
  hvtest::TestWorld w{"ambience"};
  AmbienceSoundScript* ambience = nullptr;
  hv::AudioSource* source = nullptr;
  AmbientZoneTrackingScript* tracker = nullptr;
  hv::SphereCollider* player = nullptr;

  Zones() {
    for (auto [name, x] : {std::pair{"Hall", 0.0f}, std::pair{"Wing", 4.0f}}) {
      hv::BoxCollider* zone = hvtest::addBox(w, name, {x, 0, 0}, {6, 4, 4}, hv::Layers::kIndoorZone, true);
      zone->gameObject().setTag(AmbientZoneTrackingScript::kIndoorZoneTag);
    }
    hv::GameObject* g = w.make("Ambience");
    source = g->addComponent<hv::AudioSource>();
    ambience = g->addComponent<AmbienceSoundScript>();
    ambience->ambienceAudioSource = hv::refOf(source);
    player = hvtest::addSphere(w, "Player", {-10, 0, 0}, 0.3f, hv::Layers::kPlayer);
    // Kinematic, so the body stays where walkTo puts it instead of falling during the steps.
    player->gameObject().addComponent<hv::Rigidbody>()->isKinematic = true;
    tracker = player->gameObject().addComponent<AmbientZoneTrackingScript>();
    tracker->ambienceSoundScript = ambience->self<AmbienceSoundScript>();
  }
  void walkTo(float x) {
    player->transform().setPosition({x, 0, 0});
    // Contacts change on a physics step, which not every frame has.
    w.step(2);
  }
};

}  // namespace

TEST(Ambience, leaving_one_of_two_overlapping_zones_stays_indoors_and_the_last_fades_out_in_a_second) {
  Zones z;
  z.w.step(5);
  EXPECT_FLOAT_EQ(z.source->volume, AmbienceSoundScript::kMaxVolume);
  z.walkTo(-1.0f);
  z.walkTo(2.0f);
  EXPECT_EQ(z.tracker->activeColliderCount, 2);
  z.w.step(60);
  EXPECT_FLOAT_EQ(z.source->volume, 0.0f);
  // From x = 2 to x = 5 the player leaves Hall, which ends at 3, but is still in Wing, which
  // reaches 7: the count drops from 2 to 1 and the volume must stay at 0.
  z.walkTo(5.0f);
  EXPECT_EQ(z.tracker->activeColliderCount, 1);
  EXPECT_FALSE(z.ambience->isOutside);
  z.w.step(60);
  EXPECT_FLOAT_EQ(z.source->volume, 0.0f);

  z.walkTo(10.0f);
  EXPECT_TRUE(z.ambience->isOutside);
  EXPECT_EQ(z.tracker->activeColliderCount, 0);
  // walkTo already ran 2 steps, so these 28 bring the fade to 30 of its 60 steps, about halfway.
  z.w.step(28);
  EXPECT_NEAR(z.source->volume, 0.05f, 0.003f);
  z.w.step(30);
  EXPECT_FLOAT_EQ(z.source->volume, AmbienceSoundScript::kMaxVolume);
}

TEST(Ambience, an_exit_beyond_the_count_and_untagged_volumes_change_nothing) {
  Zones z;
  hv::BoxCollider* room = hvtest::addBox(z.w, "Closet", {20, 0, 0}, {2, 2, 2}, 0, true);
  z.tracker->onTriggerEnter(*room);
  EXPECT_EQ(z.tracker->activeColliderCount, 0);
  EXPECT_TRUE(z.ambience->isOutside);
  z.walkTo(0.0f);
  z.walkTo(10.0f);
  // The count is already 0 here; going to -1 would make the next real entry reach only 0.
  z.tracker->onTriggerExit(*z.w.engine.find("Hall")->getComponent<hv::BoxCollider>());
  EXPECT_EQ(z.tracker->activeColliderCount, 0);
  EXPECT_TRUE(z.ambience->isOutside);
}

TEST(Ambience, the_fade_value_is_kept_between_0_and_1) {
  hvtest::TestWorld w{"ambience-clamp"};
  auto* a = w.make("Ambience")->addComponent<AmbienceSoundScript>();
  for (auto [in, out] : {std::pair{-0.5f, 0.0f}, std::pair{0.25f, 0.25f}, std::pair{3.0f, 1.0f}}) {
    a->LerpVal(in);
    EXPECT_FLOAT_EQ(a->LerpVal(), out) << in;
  }
}

// The loop includes the zone layer itself, so overlapping zones must not touch one another.
TEST(Ambience, the_indoor_zones_touch_the_player_and_nothing_else) {
  for (int layer = 0; layer < 32; ++layer)
    EXPECT_EQ(hv::Layers::collides(hv::Layers::kIndoorZone, layer), layer == hv::Layers::kPlayer) << layer;
}
