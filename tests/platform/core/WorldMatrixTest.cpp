// A transform keeps the world matrix it last worked out until something on its way up changes:
// after every kind of change, anywhere up the hierarchy, it must give exactly the matrix the
// walk up the parents gives, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// The walk up, written out: the piece's own matrix, then each parent's in front of it.
Mat4 walkedMatrix(const Transform& t) {
  Mat4 m = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  for (Transform* p = t.parent(); p; p = p->parent()) m = Mat4::trs(p->localPosition(), p->localRotation(), p->localScale()) * m;
  return m;
}

bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// "piece" under "holder" under "root"; "other" is a second root, "child" hangs under the piece.
struct Rig {
  TestWorld w{"world-matrix", false};
  GameObject* root = w.make("root");
  GameObject* holder = w.make("holder", &root->transform());
  GameObject* piece = w.make("piece", &holder->transform());
  GameObject* child = w.make("child", &piece->transform());
  GameObject* other = w.make("other");

  Rig() {
    root->transform().setPosition({0, 0, 5});
    root->transform().setRotation(Quat::euler({0, 30, 0}));
    holder->transform().setLocalPosition({10, 0, 0});
    holder->transform().setLocalScale({2, 2, 2});
    piece->transform().setLocalRotation(Quat::euler({10, 0, 20}));
    child->transform().setLocalPosition({0, 1, 0});
    other->transform().setPosition({-20, 3, 0});
    other->transform().setLocalScale({1, 0.5f, 3});
  }
};

struct Change {
  const char* what;
  std::function<void(Rig&)> apply;
};

}  // namespace

TEST(WorldMatrix, a_kept_matrix_follows_every_change_up_its_hierarchy) {
  const std::vector<Change> changes = {
      {"nothing", [](Rig&) {}},
      {"its own position", [](Rig& r) { r.piece->transform().setLocalPosition({1, 2, 3}); }},
      {"its own world position", [](Rig& r) { r.piece->transform().setPosition({4, 0, -1}); }},
      {"its own rotation", [](Rig& r) { r.piece->transform().rotate({0, 45, 0}); }},
      {"its own scale", [](Rig& r) { r.piece->transform().setLocalScale({3, 1, 1}); }},
      {"the parent's position", [](Rig& r) { r.holder->transform().setLocalPosition({0, 7, 0}); }},
      {"the grandparent's rotation", [](Rig& r) { r.root->transform().setRotation(Quat::euler({0, -60, 5})); }},
      {"the grandparent's scale", [](Rig& r) { r.root->transform().setLocalScale({1, 4, 1}); }},
      {"a move under another parent keeping the world pose", [](Rig& r) { r.piece->transform().setParent(&r.other->transform()); }},
      {"a move under another parent keeping the local pose", [](Rig& r) { r.piece->transform().setParent(&r.other->transform(), false); }},
      {"the parent moving under another parent", [](Rig& r) { r.holder->transform().setParent(&r.other->transform(), false); }},
      {"a move to the root", [](Rig& r) { r.piece->transform().setParent(nullptr, false); }},
      {"a child changing", [](Rig& r) { r.child->transform().setLocalPosition({9, 9, 9}); }},
      {"an unrelated object changing", [](Rig& r) { r.other->transform().setPosition({1, 1, 1}); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Rig r;
    // Asked once before, so a matrix is kept; asked twice after, the second from what is kept.
    for (GameObject* g : {r.piece, r.child}) g->transform().localToWorldMatrix();
    c.apply(r);
    for (GameObject* g : {r.piece, r.child}) {
      SCOPED_TRACE(g->name());
      const Mat4 expected = walkedMatrix(g->transform());
      EXPECT_TRUE(sameBits(g->transform().localToWorldMatrix(), expected));
      EXPECT_TRUE(sameBits(g->transform().localToWorldMatrix(), expected));
    }
  }
}

TEST(WorldMatrix, changes_between_two_asks_are_seen_however_many_there_are) {
  Rig r;
  Transform& piece = r.piece->transform();
  for (int i = 0; i < 5; ++i) {
    // Changes that follow one another, with and without a world read in between.
    r.root->transform().translate({0.5f, 0, 0});
    if (i % 2 == 0) (void)r.other->transform().localToWorldMatrix();
    r.holder->transform().rotate({0, 7, 0});
    EXPECT_TRUE(sameBits(piece.localToWorldMatrix(), walkedMatrix(piece))) << "round " << i;
  }
}
