// A kinematic body's velocities at the start of each step, worked out by Bullet every time and by
// the world's save, which keeps what a body standing still got: both bodies are moved the same
// way and must end every save with the same velocities and poses, bit for bit.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics/PhysicsBody.h"

using hv::physics_detail::StillBody;

namespace {

// Runs tables of poses through two identical kinematic bodies, one saved by Bullet's own call and
// one by the world's function with a StillBody beside it. Each pose is set on both, then both are
// saved, then their results are compared. Every save works from the pose the last one left, so the
// order of poses in a case matters. Bytes are compared rather than values, so equal NaNs match and
// 0 differs from -0.
bool sameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

struct Pose {
  btVector3 at;
  btScalar turn;  // about a slanted axis, so the basis is not a plain one
  btScalar step;
  bool pushed = false;  // something set the body's velocities since the last save
};

// The shape is declared before the body because the body is built with its address. There is no
// motion state, so a save reads the pose last given to setWorldTransform.
struct Kinematic {
  btSphereShape shape{0.3f};
  btRigidBody body{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape)};
  Kinematic() { body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT); }
};

}  // namespace

TEST(KinematicSave, gives_every_body_the_velocities_bullet_works_out) {
  const btScalar nan = std::numeric_limits<btScalar>::quiet_NaN();
  const btScalar dt = btScalar(1) / 60;
  const btVector3 o(1.5f, 0, -2.25f);
  // A new body starts at the identity, so the first save of a case sees a jump: 1.5 along x in
  // 1/60 gives about 90. Only a second save at the same pose gives zero. In the case that comes
  // back, moving 0.05 along z gives about 3 and returning gives about -3, although that pose had
  // earlier given zero.
  const struct {
    const char* name;
    std::vector<Pose> poses;
  } cases[] = {
      {"stands still", {{o, 0, dt}, {o, 0, dt}, {o, 0, dt}, {o, 0, dt}}},
      {"stands still turned", {{o, 0.7f, dt}, {o, 0.7f, dt}, {o, 0.7f, dt}, {o, 0.7f, dt}}},
      {"is pushed while it stands", {{o, 0.7f, dt}, {o, 0.7f, dt}, {o, 0.7f, dt, true}, {o, 0.7f, dt}, {o, 0.7f, dt, true}}},
      {"walks, stops, walks on",
       {{o, 0.3f, dt}, {o + btVector3(0.02f, 0, 0), 0.3f, dt}, {o + btVector3(0.04f, 0, 0), 0.3f, dt},
        {o + btVector3(0.04f, 0, 0), 0.3f, dt}, {o + btVector3(0.04f, 0, 0), 0.3f, dt}, {o + btVector3(0.06f, 0, 0), 0.3f, dt}}},
      {"turns on the spot", {{o, 0.1f, dt}, {o, 0.1f, dt}, {o, 0.2f, dt}, {o, 0.2f, dt}, {o, 0.2f, dt}, {o, 0.1f, dt}}},
      {"steps of other lengths",
       {{o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt / 2}, {o, 0.4f, dt / 2}, {o, 0.4f, dt}}},
      {"a step of no length", {{o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, 0}, {o, 0.4f, dt}, {o, 0.4f, dt}}},
      {"comes back to where it stood",
       {{o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt}, {o + btVector3(0, 0, 0.05f), 0.5f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt, true}, {o, 0.4f, dt}}},
      {"stands still elsewhere", {{o, 0.4f, dt}, {o, 0.4f, dt}, {o, 0.4f, dt}, {-o, 0.4f, dt}, {-o, 0.4f, dt}, {-o, 0.4f, dt}}},
      {"a pose that is not a number", {{o, 0, dt}, {btVector3(nan, 0, 0), 0, dt}, {btVector3(nan, 0, 0), 0, dt}, {o, 0, dt}, {o, 0, dt}}},
  };
  const btVector3 axis = btVector3(1, 2, 0.5f).normalized();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Kinematic bodies[2];
    btRigidBody& plain = bodies[0].body;
    btRigidBody& kept = bodies[1].body;
    // Lives as long as the case: it spans all its saves, and the next case starts with a fresh
    // one.
    StillBody still;
    for (std::size_t i = 0; i < c.poses.size(); ++i) {
      const Pose& p = c.poses[i];
      const btTransform t(btQuaternion(axis, p.turn), p.at);
      for (btRigidBody* b : {&plain, &kept}) {
        b->setWorldTransform(t);
        // The four pushed velocities all differ, so a save that leaves one of them standing shows
        // up below. With a step of 0 Bullet's save changes nothing.
        if (!p.pushed) continue;
        b->setLinearVelocity(btVector3(0.5f, -1, 2));
        b->setAngularVelocity(btVector3(-3, 0.25f, 1));
        b->setInterpolationLinearVelocity(btVector3(4, 4, -4));
        b->setInterpolationAngularVelocity(btVector3(0, -2, 0));
      }
      plain.saveKinematicState(p.step);
      hv::physics_detail::saveKinematicState(kept, still, p.step);
      const std::string at = "after save " + std::to_string(i);
      EXPECT_TRUE(sameBits(&plain.getLinearVelocity(), &kept.getLinearVelocity(), sizeof(btVector3))) << at;
      EXPECT_TRUE(sameBits(&plain.getAngularVelocity(), &kept.getAngularVelocity(), sizeof(btVector3))) << at;
      EXPECT_TRUE(sameBits(&plain.getInterpolationLinearVelocity(), &kept.getInterpolationLinearVelocity(), sizeof(btVector3))) << at;
      EXPECT_TRUE(sameBits(&plain.getInterpolationAngularVelocity(), &kept.getInterpolationAngularVelocity(), sizeof(btVector3))) << at;
      // This is the pose the next save measures from, so a difference here would also spoil later
      // velocities.
      EXPECT_TRUE(sameBits(&plain.getInterpolationWorldTransform(), &kept.getInterpolationWorldTransform(), sizeof(btTransform))) << at;
    }
  }
}
