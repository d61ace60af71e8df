/*
 * Calls the trigger handlers of a DistantAnimatorSwitcher directly and watches whether the NPC's
 * Animator is enabled. The player can touch with several colliders, so the switcher has to count
 * those tagged Player: the first turns the animator on and the last to leave turns it off.
 */
#include <gtest/gtest.h>

#include "core/DistantAnimatorSwitcher.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

namespace {

struct Switch {
  hvtest::TestWorld w{"animator-switch"};
  hv::Animator* animator = nullptr;
  DistantAnimatorSwitcher* sphere = nullptr;
  Switch() {
    animator = w.make("NpcModel")->addComponent<hv::Animator>();
    // Starts off, so an enabled animator later on can only be the switcher's doing.
    animator->setEnabled(false);
    sphere = w.make("AnimatorSwitcherSphere")->addComponent<DistantAnimatorSwitcher>();
    sphere->thisNPCAnimator = hv::refOf(animator);
  }
  hv::Collider* collider(const char* name, const char* tag) {
    hv::GameObject* g = w.make(name);
    g->setTag(tag);
    return g->addComponent<hv::BoxCollider>();
  }
};

}  // namespace

TEST(DistantAnimatorSwitcher, stays_on_while_any_of_the_players_colliders_still_touches) {
  Switch s;
  hv::Collider* body = s.collider("PlayerBody", "Player");
  hv::Collider* reach = s.collider("PlayerReach", "Player");
  s.sphere->onTriggerEnter(*body);
  EXPECT_TRUE(s.animator->enabled());
  s.sphere->onTriggerEnter(*reach);
  s.sphere->onTriggerExit(*body);
  EXPECT_TRUE(s.animator->enabled());
  s.sphere->onTriggerExit(*reach);
  EXPECT_FALSE(s.animator->enabled());
  // A stray exit does not go below none.
  s.sphere->onTriggerExit(*reach);
  // Had the extra exit taken the count to -1, this enter would only bring it back to 0 and the
  // animator would stay off.
  s.sphere->onTriggerEnter(*body);
  EXPECT_TRUE(s.animator->enabled());
}

TEST(DistantAnimatorSwitcher, other_npcs_and_the_level_neither_start_nor_stop_it) {
  Switch s;
  hv::Collider* wall = s.collider("Wall", "Untagged");
  hv::Collider* neighbour = s.collider("NeighbourSphere", "NPC");
  s.sphere->onTriggerEnter(*wall);
  s.sphere->onTriggerEnter(*neighbour);
  EXPECT_FALSE(s.animator->enabled());
  hv::Collider* player = s.collider("PlayerBody", "Player");
  s.sphere->onTriggerEnter(*player);
  // If this exit were counted, the one player contact would drop to 0 and the animator would stop.
  s.sphere->onTriggerExit(*neighbour);
  EXPECT_TRUE(s.animator->enabled());
}
