/*
 * Runs small scenes in a fresh test world and checks what the engine promises about objects,
 * components, handles, lookups, poses, scene loads, messages, systems and per-run stores. Tiny
 * component types do the recording, writing into a vector or field that the test reads afterwards.
 * Much rests on timing: awake and enable come with activation, start and update come inside a
 * step, and a destroyed object leaves at the end of the frame. Tests therefore step before they
 * expect a handle to be dead, while a lookup by type drops the component at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// Writes each callback as "tag:event" into the test's vector. While out is null nothing is
// recorded, so a callback that runs before the test has set out leaves no trace.
struct Lifecycle : Component {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void say(const std::string& s) {
    if (out) out->push_back(tag + ":" + s);
  }
  void awake() override { say("awake"); }
  void start() override { say("start"); }
  void onEnable() override { say("enable"); }
  void onDisable() override { say("disable"); }
  void update() override { say("update"); }
  void onDestroy() override { say("destroy"); }
};

struct Flagged : Component {
  bool dead = false;
};

struct Hub : Component {};

// Logs id from update and -id from lateUpdate, so a single vector shows both passes and their
// order. Ids start at 1, as 0 would look the same in both, and out must be set before the first
// step because it is used unchecked.
struct Numbered : Component {
  std::vector<int>* out = nullptr;
  int id = 0;
  void update() override { out->push_back(id); }
  void lateUpdate() override { out->push_back(-id); }
};

}  // namespace

TEST(ObjectModel, callbacks_follow_awake_enable_start_update_disable_destroy) {
  std::vector<std::string> out;  // outlives the world, whose shutdown still reports
  TestWorld w;
  auto* g = w.make("A");
  {
    // Awake is held back until this scope closes, so that out and tag are already set when it
    // runs; otherwise "a:awake" would be missing from the list.
    Engine::AwakeBatch batch(w.engine);
    auto* c = g->addComponent<Lifecycle>();
    c->out = &out;
    c->tag = "a";
  }
  EXPECT_EQ(out, (std::vector<std::string>{"a:awake", "a:enable"}));
  w.step();
  EXPECT_EQ(out, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update"}));
  out.clear();
  // The step taken while inactive must add no update, and switching on again brings only enable:
  // awake and start do not run a second time.
  g->setActive(false);
  w.step();
  g->setActive(true);
  EXPECT_EQ(out, (std::vector<std::string>{"a:disable", "a:enable"}));
  out.clear();
  w.engine.destroy(g);
  EXPECT_TRUE(out.empty());  // deferred to the end of the frame
  // An object marked for destruction still gets this frame's update; disable and destroy follow
  // it.
  w.step();
  EXPECT_EQ(out, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
}

TEST(ObjectModel, components_on_an_inactive_parent_awake_only_when_it_activates) {
  std::vector<std::string> out;  // outlives the world, whose shutdown still reports
  TestWorld w;
  auto* parent = w.make("P");
  parent->setActive(false);
  auto* child = w.make("C", &parent->transform());
  // No batch is needed here: the inactive parent keeps awake from running, so out and tag can be
  // set at leisure.
  auto* c = child->addComponent<Lifecycle>();
  c->out = &out;
  c->tag = "c";
  w.step();
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // Both callbacks must have run by the time setActive returns, since no step comes between it and
  // the check.
  parent->setActive(true);
  EXPECT_EQ(out, (std::vector<std::string>{"c:awake", "c:enable"}));
}

TEST(ObjectModel, a_disabled_component_gets_no_update) {
  std::vector<std::string> out;  // outlives the world, whose shutdown still reports
  TestWorld w;
  auto* c = w.make("A")->addComponent<Lifecycle>();
  c->out = &out;
  c->tag = "a";
  w.step();
  out.clear();
  c->setEnabled(false);
  // Three frames bring no update; the single disable was reported by setEnabled, not once per
  // frame.
  w.step(3);
  EXPECT_EQ(out, (std::vector<std::string>{"a:disable"}));
}

TEST(ObjectModel, updates_and_late_updates_keep_creation_order_while_components_come_and_go) {
  std::vector<int> out;
  TestWorld w;
  auto add = [&](int id) {
    GameObject* g = w.make("O" + std::to_string(id));
    g->addComponent<Hub>();  // nothing to update: never in the way
    auto* c = g->addComponent<Numbered>();
    c->out = &out;
    c->id = id;
    return c;
  };
  std::vector<Numbered*> first;
  for (int id = 1; id <= 200; ++id) first.push_back(add(id));
  w.step();
  // Half of them go, enough for the lists to close their gaps, and three newcomers follow.
  for (Numbered* c : first)
    if (c->id % 2) w.engine.destroy(c);
  // Removal waits for the end of the frame, so this step is what takes the odd ids out. What it
  // logs is cleared below, before the frame that counts.
  w.step();
  for (int id = 201; id <= 203; ++id) add(id);
  out.clear();
  w.step();
  // The expected frame is 2, 4 up to 200, then 201 to 203, then the same ids negated: all updates
  // come before the first late update, and newcomers go behind the survivors instead of into the
  // gaps.
  std::vector<int> expected;
  for (int id = 2; id <= 200; id += 2) expected.push_back(id);
  for (int id = 201; id <= 203; ++id) expected.push_back(id);
  // The size is taken before the loop because the loop grows the vector it reads: 103 updates,
  // then 103 late updates.
  const std::size_t updates = expected.size();
  for (std::size_t i = 0; i < updates; ++i) expected.push_back(-expected[i]);
  EXPECT_EQ(out, expected);
}

TEST(ObjectModel, handles_report_destroyed_objects_while_their_data_stays_readable) {
  TestWorld w;
  auto* g = w.make("Student");
  auto* f = g->addComponent<Flagged>();
  f->dead = true;
  Ref<Flagged> ref(f);
  Ref<GameObject> obj = g->ref();
  w.engine.destroy(g);
  EXPECT_TRUE(ref.alive());  // gone only at the end of the frame
  w.step();
  EXPECT_FALSE(ref.alive());
  EXPECT_FALSE(obj.alive());
  // Being dead and being unreadable are different things: after the step alive() is false, yet
  // get() still points at the component and the flag set before the destruction can be read.
  ASSERT_NE(ref.get(), nullptr);
  EXPECT_TRUE(ref->dead);
  EXPECT_EQ(w.engine.find("Student"), nullptr);
}

TEST(ObjectModel, handles_into_an_unloaded_scene_expire_instead_of_dangling) {
  TestWorld w;
  SceneRegistry::add("EmptyForHandles", [](Engine&, Scene&) {});
  auto* f = w.make("Student")->addComponent<Flagged>();
  Ref<Flagged> ref(f);
  w.engine.loadScene("EmptyForHandles");
  // Unlike a destruction within a running scene, an unload takes the data too, so here get() must
  // turn null as well.
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(ObjectModel, find_by_name_path_and_tag) {
  TestWorld w;
  auto* procs = w.make("GameProcessors");
  auto* core = w.make("GameCore", &procs->transform());
  auto* rig = w.make("Root");
  auto* hips = w.make("J_Bip_C_Hips", &rig->transform());
  auto* spine = w.make("J_Bip_C_Spine", &hips->transform());
  core->setTag("GameController");

  // A leading slash ties the first name to a root object, while a bare name matches at any depth;
  // hence "GameCore" finds the child and "/GameCore" does not.
  struct Case {
    const char* query;
    GameObject* expected;
  } cases[] = {
      {"/GameProcessors/GameCore", core},
      {"GameProcessors/GameCore", core},
      {"GameCore", core},
      {"/GameCore", nullptr},  // not a root
      {"/GameProcessors/Missing", nullptr},
      {"Root/J_Bip_C_Hips/J_Bip_C_Spine", spine},
      {"", nullptr},
  };
  for (auto& c : cases) EXPECT_EQ(w.engine.find(c.query), c.expected) << c.query;
  // A transform searches below itself, so the path starts at the child and leaves out "Root".
  EXPECT_EQ(rig->transform().find("J_Bip_C_Hips/J_Bip_C_Spine"), &spine->transform());
  EXPECT_EQ(w.engine.findWithTag("GameController"), core);
  procs->setActive(false);
  EXPECT_EQ(w.engine.find("GameCore"), nullptr);  // inactive objects are not found
  // The search from a transform ignores the active state, so it still finds the child that the
  // engine-wide search has just missed.
  EXPECT_EQ(procs->transform().find("GameCore"), &core->transform());
}

TEST(ObjectModel, renaming_keeps_the_name_index_right) {
  TestWorld w;
  auto* g = w.make("Old");
  g->setName("New");
  // A rename has two halves: the old name must stop answering and the new one must start.
  EXPECT_EQ(w.engine.find("Old"), nullptr);
  EXPECT_EQ(w.engine.find("New"), g);
}

TEST(ObjectModel, find_by_type_skips_destroyed_and_inactive_components) {
  TestWorld w;
  auto* a = w.make("A")->addComponent<Hub>();
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(), a);
  w.engine.destroy(a);
  // No step comes between destroy and this lookup: a component on its way out is skipped at once,
  // though a handle to it would still be alive until the frame ends.
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(), nullptr);
  auto* b = w.make("B");
  auto* hb = b->addComponent<Hub>();
  b->setActive(false);
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(), nullptr);
  // Passing true takes inactive objects in as well.
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(true), hb);
}

void buildNothing(Engine&, Scene&) {}
HV_REGISTER_SCENE("TypeLookupEmpty", buildNothing);

// Lookups by type are answered from a list kept per type; every arrival and departure must
// reach it, in creation order, and a base type must find its derived components.
TEST(ObjectModel, find_by_type_follows_components_added_and_removed_between_lookups) {
  // Adds nothing to Hub but a type of its own, so a lookup for Hub must return it while a lookup
  // for Special must not return a plain Hub.
  struct Special : Hub {};
  TestWorld w;
  auto* a = w.make("A")->addComponent<Hub>();
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(), std::vector<Hub*>{a});
  auto* s = w.make("S")->addComponent<Special>();
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(), (std::vector<Hub*>{a, s}));
  EXPECT_EQ(w.engine.findObjectsOfType<Special>(), std::vector<Special*>{s});
  w.engine.destroy(a);
  w.step();
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(), std::vector<Hub*>{s});
  auto* later = w.make("Later")->addComponent<Hub>();
  // The single lookup gives the oldest match, here the derived s, which was made before later.
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(), s);
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(), (std::vector<Hub*>{s, later}));
  // This time the whole object goes, not just its component, and the lists must drop the component
  // all the same.
  w.engine.destroy(&s->gameObject());
  w.step();
  EXPECT_EQ(w.engine.findObjectOfType<Special>(), nullptr);
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(), std::vector<Hub*>{later});
  // The next scene frees the last one's components; none may be handed out afterwards.
  ASSERT_TRUE(w.engine.loadScene("TypeLookupEmpty"));
  EXPECT_TRUE(w.engine.findObjectsOfType<Hub>(true).empty());
  EXPECT_EQ(w.engine.findObjectOfType<Hub>(true), nullptr);
}

// A lookup from a callback while a scene unloads makes the type's list in the middle of the
// unload; the components that go after it must not stay on the list once they are freed.
TEST(ObjectModel, find_by_type_from_an_on_destroy_during_an_unload_hands_out_nothing_freed_afterwards) {
  // Looks up its own base type from within the unload and leaves the count in the test's variable,
  // because the component itself is gone when the test checks.
  struct Looker : Hub {
    std::size_t* seen = nullptr;
    void onDestroy() override { *seen = engine().findObjectsOfType<Hub>(true).size(); }
  };
  TestWorld w;
  std::size_t seen = 0;
  // One Hub is made on either side of the looker, so whichever way the unload runs through them,
  // one is still to go after the lookup.
  w.make("Before")->addComponent<Hub>();
  w.make("Looker")->addComponent<Looker>()->seen = &seen;
  w.make("After")->addComponent<Hub>();
  ASSERT_EQ(w.engine.findObjectsOfType<Hub>().size(), 3u);
  ASSERT_TRUE(w.engine.loadScene("TypeLookupEmpty"));
  EXPECT_GE(seen, 1u) << "the looker's own list was asked for";
  EXPECT_TRUE(w.engine.findObjectsOfType<Hub>(true).empty());
  // A new arrival must be the sole entry, which shows that the list still takes components in
  // after the unload.
  auto* fresh = w.make("Fresh")->addComponent<Hub>();
  EXPECT_EQ(w.engine.findObjectsOfType<Hub>(true), std::vector<Hub*>{fresh});
}

TEST(ObjectModel, world_pose_survives_reparenting_and_local_pose_composes) {
  TestWorld w;
  auto* p = w.make("P");
  p->transform().setPosition({10, 0, 0});
  p->transform().setRotation(Quat::euler(0, 90, 0));
  auto* c = w.make("C");
  c->transform().setPosition({10, 0, 5});
  // Passing true keeps the world pose. The world offset from the parent is (0, 0, 5), which
  // becomes (-5, 0, 0) in the parent's turned axes.
  c->transform().setParent(&p->transform(), true);
  Vec3 wp = c->transform().position();
  EXPECT_NEAR(wp.x, 10, 1e-4);
  EXPECT_NEAR(wp.z, 5, 1e-4);
  Vec3 lp = c->transform().localPosition();
  EXPECT_NEAR(lp.x, -5, 1e-4);  // +Z of the world is -X of a parent turned 90 degrees
  EXPECT_NEAR(p->transform().forward().x, 1, 1e-4);
  // Passing false keeps the local numbers instead, so the local x of -5 becomes the world x and
  // the object moves.
  c->transform().setParent(nullptr, false);
  EXPECT_NEAR(c->transform().position().x, -5, 1e-4);
}

TEST(ObjectModel, look_at_points_forward_at_the_target) {
  TestWorld w;
  auto* g = w.make("G");
  g->transform().setPosition({1, 2, 3});
  g->transform().lookAt(Vec3{1, 2, 10});
  // The target differs only in z, by 7, so the unit forward is (0, 0, 1); the second target lies 5
  // toward -X and gives (-1, 0, 0).
  Vec3 f = g->transform().forward();
  EXPECT_NEAR(f.z, 1, 1e-4);
  g->transform().lookAt(Vec3{-4, 2, 3});
  f = g->transform().forward();
  EXPECT_NEAR(f.x, -1, 1e-4);
}

TEST(ObjectModel, kept_objects_survive_a_scene_load_and_scene_objects_do_not) {
  TestWorld w;
  SceneRegistry::add("FixtureScene", [](Engine& e, Scene&) { e.createObject("Canvas"); });
  auto* keep = w.make("InformationHandler");
  w.engine.dontDestroyOnLoad(keep);
  w.make("OldThing");
  auto op = w.engine.loadSceneAsync("FixtureScene");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone());
  int frames = 0;
  // The limit of 10 frames makes a load that never finishes fail the test instead of hanging it.
  while (!op->isDone() && frames < 10) {
    w.step();
    frames++;
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_GE(frames, 2);
  EXPECT_EQ(w.engine.activeScene().name(), "FixtureScene");
  EXPECT_EQ(w.engine.find("OldThing"), nullptr);
  EXPECT_NE(w.engine.find("Canvas"), nullptr);
  // Comparing the pointer shows that this is the very object kept, not a new one of the same name.
  EXPECT_EQ(w.engine.find("InformationHandler"), keep);
}

TEST(ObjectModel, a_second_load_while_one_is_in_flight_is_refused) {
  TestWorld w;
  SceneRegistry::add("FixtureScene2", [](Engine&, Scene&) {});
  auto op = w.engine.loadSceneAsync("FixtureScene2");
  hvtest::LogCounter warnings(LogLevel::Warning);
  // The first load has not been stepped, so it is still in flight; the refusal shows as a null
  // operation and exactly one warning.
  EXPECT_EQ(w.engine.loadSceneAsync("FixtureScene2"), nullptr);
  EXPECT_EQ(warnings.count, 1);
  EXPECT_EQ(w.engine.loadSceneAsync("NoSuchScene"), nullptr);
  Log::resetCounts();
}

TEST(ObjectModel, fields_set_inside_an_awake_batch_are_seen_by_awake) {
  TestWorld w;
  struct Reader : Component {
    // The start values tell the failures apart: seen stays -1 if awake never ran, becomes 0 if it
    // ran before value was set, and 7 if the batch held it back.
    int value = 0, seen = -1;
    void awake() override { seen = value; }
  };
  Reader* r;
  {
    Engine::AwakeBatch batch(w.engine);
    r = w.make("R")->addComponent<Reader>();
    r->value = 7;
  }
  EXPECT_EQ(r->seen, 7);
}

TEST(ObjectModel, messages_reach_bound_methods_by_name) {
  TestWorld w;
  auto* g = w.make("Player");
  auto* c = g->addComponent<Flagged>();
  int got = 0;
  c->bindMessage("ThrowRelease", [&](const MessageArg& a) { got = a.intValue; });
  // The result tells whether a handler was found: true for the bound name, false for the unknown
  // one. The third field of the argument arrives as intValue.
  EXPECT_TRUE(g->sendMessage("ThrowRelease", MessageArg{"", 0, 5}));
  EXPECT_FALSE(g->sendMessage("Unknown"));
  EXPECT_EQ(got, 5);
}

// A handler may add or destroy components of the object the message was sent to: the message
// goes on to the components that were there when it was sent and are not going, in their order.
TEST(ObjectModel, a_message_goes_on_to_the_components_there_when_sent_that_are_not_going) {
  TestWorld w;
  auto* g = w.make("Npc");
  std::vector<std::string> got;
  g->addComponent<Flagged>();  // binds nothing
  auto* first = g->addComponent<Flagged>();
  auto* doomed = g->addComponent<Flagged>();
  auto* last = g->addComponent<Flagged>();
  // Changes the component list while the message is being delivered: one component is added and
  // one that has not had its turn is destroyed. Delivery must neither reach the new one nor lose
  // its place before last.
  first->bindMessage("OnAnimatorIK", [&](const MessageArg& a) {
    got.push_back("first " + std::to_string(a.intValue));
    g->addComponent<Flagged>()->bindMessage("OnAnimatorIK", [&](const MessageArg&) { got.push_back("added"); });
    // The component itself stays until the end of the frame, so the send has to notice the mark to
    // pass it over.
    w.engine.destroy(doomed);
  });
  doomed->bindMessage("OnAnimatorIK", [&](const MessageArg&) { got.push_back("doomed"); });
  last->bindMessage("OnAnimatorIK", [&](const MessageArg& a) { got.push_back("last " + std::to_string(a.intValue)); });
  EXPECT_TRUE(g->sendMessage("OnAnimatorIK", MessageArg{"", 0, 2}));
  EXPECT_EQ(got, (std::vector<std::string>{"first 2", "last 2"}));
  EXPECT_FALSE(g->sendMessage("OnAnimatorMove"));
}

TEST(ObjectModel, a_message_bound_before_the_component_is_attached_still_reaches_it) {
  struct Early : Component {
    int got = 0;
    // The constructor runs before addComponent can return or the test can touch the component, so
    // the binding must be kept in the component and not depend on its owner.
    Early() {
      bindMessage("Ping", [this](const MessageArg& a) { got = a.intValue; });
    }
  };
  TestWorld w;
  auto* g = w.make("Early");
  auto* e = g->addComponent<Early>();
  EXPECT_TRUE(g->sendMessage("Ping", MessageArg{"", 0, 3}));
  EXPECT_EQ(e->got, 3);
}

TEST(ObjectModel, scene_decorators_run_after_the_builder_in_the_order_added) {
  TestWorld w;
  std::vector<std::string> order;
  SceneRegistry::add("DecoratedFixture", [&](Engine& e, Scene&) { order.push_back("build"); e.createObject("Canvas"); });
  // Finding the canvas here proves that the builder had finished before the first decorator ran.
  SceneRegistry::addDecorator("DecoratedFixture", [&](Engine& e, Scene&) {
    order.push_back(e.find("Canvas") ? "first+canvas" : "first");
  });
  SceneRegistry::addDecorator("DecoratedFixture", [&](Engine&, Scene&) { order.push_back("second"); });
  w.engine.loadScene("DecoratedFixture");
  EXPECT_EQ(order, (std::vector<std::string>{"build", "first+canvas", "second"}));
}

namespace {
struct Probe : System {
  using System::System;
};
// This and the next type have the same layout on purpose: only the type can tell their stores
// apart.
struct Tally {
  int count = 0;
};
struct OtherTally {
  int count = 0;
};
}  // namespace

// Systems and per-run stores are remembered by type once asked for: what is asked for next must
// still be what the engine holds now, whatever came in between.
TEST(ObjectModel, systems_and_per_run_stores_found_by_type_follow_what_the_engine_holds_now) {
  // run is a plain function pointer, so the cases capture nothing and work on the world passed in.
  // A failed ASSERT inside one leaves that case alone and the loop goes on.
  struct Case {
    const char* what;
    void (*run)(TestWorld&);
  };
  const Case cases[] = {
      {"a system asked for before it was added is found once added", [](TestWorld& w) {
         // This miss must not be remembered as the answer, or the system added next would stay
         // hidden.
         EXPECT_EQ(w.engine.system<Probe>(), nullptr);
         Probe* p = w.engine.addSystem<Probe>(950);
         EXPECT_EQ(w.engine.system<Probe>(), p);
       }},
      {"a second system of a type added later is the one found", [](TestWorld& w) {
         Probe* first = w.engine.addSystem<Probe>(950);
         // This lookup makes the engine remember the first system, so the later one has to replace
         // a known answer.
         ASSERT_EQ(w.engine.system<Probe>(), first);
         Probe* second = w.engine.addSystem<Probe>(951);
         EXPECT_EQ(w.engine.system<Probe>(), second);
       }},
      {"each type keeps a store of its own", [](TestWorld& w) {
         w.engine.local<Tally>().count = 3;
         w.engine.local<OtherTally>().count = 5;
         EXPECT_EQ(w.engine.local<Tally>().count, 3);
         EXPECT_EQ(w.engine.local<OtherTally>().count, 5);
         EXPECT_NE(static_cast<void*>(&w.engine.local<Tally>()), static_cast<void*>(&w.engine.local<OtherTally>()));
       }},
      {"two engines share no store", [](TestWorld& w) {
         // The counts 7, 0 and 2 show both directions: the new engine starts empty, and writing to
         // it leaves the first one's 7 alone.
         w.engine.local<Tally>().count = 7;
         TestWorld other{"other-engine"};
         EXPECT_EQ(other.engine.local<Tally>().count, 0);
         other.engine.local<Tally>().count = 2;
         EXPECT_EQ(w.engine.local<Tally>().count, 7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own world, so systems and stores from one cannot answer a lookup in the
    // next.
    TestWorld w{"lookups-by-type"};
    c.run(w);
  }
}
