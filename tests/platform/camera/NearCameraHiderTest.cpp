#include <gtest/gtest.h>

#include "platform/camera/NearCameraHider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// A figure of boxes: a head of 0.2 m at 1.6 m, an eye in front of it that casts no shadow, a
// body below, and a shadow caster that is never seen; and the camera that looks at it.
struct Figure {
  TestWorld w{"near-camera-hider"};
  GameObject* camera = w.make("Camera");
  GameObject* figure = w.make("Figure");
  NearCameraHider* hider = figure->addComponent<NearCameraHider>();
  MeshRenderer* head = piece("Head", {0, 1.6f, 0}, {0.2f, 0.2f, 0.2f});
  MeshRenderer* eye = piece("Eye", {0, 1.6f, 0.11f}, {0.03f, 0.03f, 0.01f}, ShadowCasting::Off);
  MeshRenderer* body = piece("Body", {0, 1.0f, 0}, {0.4f, 0.8f, 0.3f});
  MeshRenderer* shadow = piece("ShadowCaster", {0, 1.0f, 0}, {0.5f, 0.5f, 0.5f}, ShadowCasting::ShadowsOnly);

  Figure() { hider->viewer = camera->ref(); }
  MeshRenderer* piece(const char* name, Vec3 at, Vec3 size, ShadowCasting shadows = ShadowCasting::On) {
    GameObject* g = w.make(name, &figure->transform());
    g->transform().setPosition(at);
    g->transform().setLocalScale(size);
    auto* r = g->addComponent<MeshRenderer>();
    r->mesh = Mesh::primitive(PrimitiveType::Box);
    r->shadowCasting = shadows;
    return r;
  }
  // The camera behind the head, `gap` metres from the back of its box.
  void cameraBehindHead(float gap) {
    camera->transform().setPosition({0, 1.6f, -0.1f - gap});
    w.step();
  }
  bool allShown() const {
    return head->shadowCasting == ShadowCasting::On && body->shadowCasting == ShadowCasting::On && eye->enabled() &&
           eye->shadowCasting == ShadowCasting::Off && hider->hiddenCount() == 0;
  }
  bool allHidden() const {
    return head->shadowCasting == ShadowCasting::ShadowsOnly && body->shadowCasting == ShadowCasting::ShadowsOnly &&
           !eye->enabled() && hider->isHidden(*head) && hider->isHidden(*eye) && hider->isHidden(*body);
  }
};

}  // namespace

TEST(NearCameraHider, a_camera_closer_than_the_near_distance_to_any_piece_hides_them_all_until_it_backs_off) {
  Figure f;
  f.cameraBehindHead(3.0f);
  EXPECT_TRUE(f.allShown());

  f.cameraBehindHead(0.1f);
  EXPECT_TRUE(f.allHidden()) << "the body and the eye go with the head, though the camera is not near them";
  EXPECT_EQ(f.shadow->shadowCasting, ShadowCasting::ShadowsOnly);
  EXPECT_FALSE(f.hider->isHidden(*f.shadow)) << "a piece that is never seen is left alone";

  f.cameraBehindHead(f.hider->nearDistance + f.hider->kShowAgainMargin * 0.5f);
  EXPECT_TRUE(f.allHidden()) << "resting just past the edge does not bring them back";
  f.cameraBehindHead(f.hider->nearDistance + f.hider->kShowAgainMargin * 1.5f);
  EXPECT_TRUE(f.allShown()) << "each piece is back as it was, the eye without a shadow";
  f.cameraBehindHead(f.hider->nearDistance * 0.9f);
  EXPECT_TRUE(f.allHidden());
}

TEST(NearCameraHider, a_piece_that_comes_while_hidden_hides_too_and_switching_off_shows_everything) {
  Figure f;
  f.cameraBehindHead(0.05f);
  ASSERT_TRUE(f.allHidden());
  MeshRenderer* phone = f.piece("Phone", {0.3f, 1.2f, 0.3f}, {0.07f, 0.14f, 0.01f});
  f.w.step();
  EXPECT_EQ(phone->shadowCasting, ShadowCasting::ShadowsOnly);
  f.w.engine.destroy(&f.head->gameObject());
  f.w.step();
  EXPECT_TRUE(f.hider->isHidden(*f.body)) << "the eye is still this close";

  f.hider->setEnabled(false);
  EXPECT_EQ(f.hider->hiddenCount(), 0);
  EXPECT_EQ(f.body->shadowCasting, ShadowCasting::On);
  EXPECT_EQ(phone->shadowCasting, ShadowCasting::On);
  EXPECT_TRUE(f.eye->enabled());
}

// The hider keeps the list of pieces it gathered while the figure's tree stays the same: every
// way a piece can join or leave the tree must count from the next frame. The camera sits
// right at a stray box far from the figure's own pieces, so the figure hides exactly while the
// stray box is one of its pieces.
TEST(NearCameraHider, pieces_joining_or_leaving_the_figure_count_from_the_next_frame) {
  struct Case {
    const char* what;
    bool inFigure;     // the stray box starts under the figure
    bool withPiece;    // ... with its renderer
    bool active;       // ... switched on
    void (*change)(Figure&, GameObject& stray);
  };
  const Case cases[] = {
      {"an object moved under the figure", false, true, true,
       [](Figure& f, GameObject& s) { s.transform().setParent(&f.figure->transform()); }},
      {"a renderer added to a child", true, false, true,
       [](Figure&, GameObject& s) { s.addComponent<MeshRenderer>()->mesh = Mesh::primitive(PrimitiveType::Box); }},
      {"a child switched on", true, true, false, [](Figure&, GameObject& s) { s.setActive(true); }},
      {"an object moved out of the figure", true, true, true, [](Figure&, GameObject& s) { s.transform().setParent(nullptr); }},
      {"a child destroyed", true, true, true, [](Figure& f, GameObject& s) { f.w.engine.destroy(&s); }},
      {"a renderer destroyed", true, true, true,
       [](Figure& f, GameObject& s) { f.w.engine.destroy(s.getComponent<MeshRenderer>()); }},
      {"a child switched off", true, true, true, [](Figure&, GameObject& s) { s.setActive(false); }},
      {"the parent above the piece switched off", true, true, true,
       [](Figure&, GameObject& s) { s.transform().parent()->gameObject().setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Figure f;
    // The stray hangs one level down, under a holder of its own.
    GameObject* holder = f.w.make("Holder", c.inFigure ? &f.figure->transform() : nullptr);
    GameObject* stray = f.w.make("Stray", &holder->transform());
    stray->transform().setPosition({3, 1, 3});
    stray->transform().setLocalScale({0.2f, 0.2f, 0.2f});
    if (c.withPiece) stray->addComponent<MeshRenderer>()->mesh = Mesh::primitive(PrimitiveType::Box);
    stray->setActive(c.active);
    f.camera->transform().setPosition({3, 1, 3 - 0.1f - 0.05f});
    f.w.step();
    const bool before = f.hider->hiddenCount() > 0;
    EXPECT_EQ(before, c.inFigure && c.withPiece && c.active);
    c.change(f, *stray);
    f.w.step();
    EXPECT_NE(f.hider->hiddenCount() > 0, before);
  }
}

// A box three levels down under turned and scaled parents, and a second hand to move it to.
MeshRenderer* deepPiece(Figure& f, GameObject** otherHand) {
  GameObject* arm = f.w.make("Arm", &f.figure->transform());
  arm->transform().setLocalPosition({1.5f, 0.5f, 0});
  arm->transform().setLocalRotation(Quat::euler(0, 40, 10));
  arm->transform().setLocalScale({2, 0.5f, 1.5f});
  GameObject* hand = f.w.make("Hand", &arm->transform());
  hand->transform().setLocalPosition({0.4f, 0.2f, -0.3f});
  hand->transform().setLocalRotation(Quat::euler(25, -60, 0));
  *otherHand = f.w.make("OtherHand", &arm->transform());
  (*otherHand)->transform().setLocalPosition({-0.5f, 1.0f, 0.6f});
  (*otherHand)->transform().setLocalRotation(Quat::euler(-10, 90, 30));
  GameObject* prop = f.w.make("Prop", &hand->transform());
  prop->transform().setLocalPosition({0.3f, 0, 0.1f});
  prop->transform().setLocalRotation(Quat::euler(0, 0, 35));
  prop->transform().setLocalScale({0.1f, 0.2f, 0.1f});
  auto* r = prop->addComponent<MeshRenderer>();
  r->mesh = Mesh::primitive(PrimitiveType::Box);
  return r;
}

// The hider measures from where each piece really is, however deep under turned and scaled
// parents it hangs, and wherever it was moved within the figure.
TEST(NearCameraHider, a_piece_under_turned_and_scaled_parents_is_measured_where_it_is) {
  struct Case {
    const char* what;
    MeshRenderer* (*build)(Figure&);
  };
  const Case cases[] = {
      {"three levels down", [](Figure& f) {
         GameObject* other = nullptr;
         return deepPiece(f, &other);
       }},
      {"moved to another holder in the figure", [](Figure& f) {
         GameObject* other = nullptr;
         MeshRenderer* r = deepPiece(f, &other);
         f.camera->transform().setPosition({-50, 0, 0});
         f.w.step();
         r->transform().setParent(&other->transform(), false);
         return r;
       }},
      {"on the figure itself", [](Figure& f) {
         f.figure->transform().setPosition({-2, 0.5f, 4});
         f.figure->transform().setRotation(Quat::euler(0, 70, 0));
         auto* r = f.figure->addComponent<MeshRenderer>();
         r->mesh = Mesh::primitive(PrimitiveType::Box);
         return r;
       }},
      // A small box carried metres out by a big scale, under the figure or above it: seen
      // from the poses' own sizes alone it would lie well within reach of the figure's origin.
      {"far out under a parent scaled up", [](Figure& f) {
         GameObject* boom = f.w.make("Boom", &f.figure->transform());
         boom->transform().setLocalPosition({0, 1, 0});
         boom->transform().setLocalRotation(Quat::euler(0, 30, 0));
         boom->transform().setLocalScale({12, 0.5f, 1});
         GameObject* tip = f.w.make("Tip", &boom->transform());
         tip->transform().setLocalPosition({0.4f, 0, 0});
         tip->transform().setLocalScale({0.02f, 0.4f, 0.2f});
         auto* r = tip->addComponent<MeshRenderer>();
         r->mesh = Mesh::primitive(PrimitiveType::Box);
         return r;
       }},
      {"the figure under a holder scaled up", [](Figure& f) {
         GameObject* holder = f.w.make("Holder");
         holder->transform().setPosition({3, 0, -1});
         holder->transform().setLocalScale({8, 8, 8});
         f.figure->transform().setParent(&holder->transform(), false);
         GameObject* tip = f.w.make("Tip", &f.figure->transform());
         tip->transform().setLocalPosition({0.5f, 0.1f, 0});
         tip->transform().setLocalScale({0.02f, 0.02f, 0.02f});
         auto* r = tip->addComponent<MeshRenderer>();
         r->mesh = Mesh::primitive(PrimitiveType::Box);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Figure f;
    // The figure's own pieces out of the way, so only the one under test can be near.
    for (MeshRenderer* r : {f.head, f.eye, f.body}) r->setEnabled(false);
    MeshRenderer* piece = c.build(f);
    const Bounds box = piece->worldBounds();
    for (float gap : {0.1f, 1.0f}) {
      f.camera->transform().setPosition({box.max().x + gap, box.center.y, box.center.z});
      f.w.step();
      EXPECT_EQ(f.hider->isHidden(*piece), gap < f.hider->nearDistance) << "camera " << gap << " m off the box";
    }
  }
}
