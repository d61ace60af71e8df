/*
 * Checks that service ports and remembered scene singletons are kept per engine: with two engines
 * alive together, with one engine following another, and after a singleton's object is destroyed.
 * The helper struct builds one set of components in a world and lists them in the order in which
 * it looks them up, so a whole set compares as one vector of addresses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "support/RecordingServices.h"
#include "support/TestWorld.h"
#include "ui/AlertWindowManager.h"

namespace {

// One engine's scene singletons, each on an object of its own.
struct Singletons {
  GameScript* hub;
  InfoHandlerScript* handler;
  InteractionScript* hands;
  PlayerInventory* inventory;
  ThirdPersonCam* controller;
  AlertWindowManager* hints;

  // The batch object lives until the constructor returns, so the six components are added while it
  // is open. Three of them sit together on the Player object.
  explicit Singletons(hvtest::TestWorld& w) {
    hv::Engine::AwakeBatch batch(w.engine);
    hub = w.make("GameCore")->addComponent<GameScript>();
    handler = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
    hv::GameObject* player = w.make("Player");
    hands = player->addComponent<InteractionScript>();
    inventory = player->addComponent<PlayerInventory>();
    controller = player->addComponent<ThirdPersonCam>();
    hints = w.make("Hints")->addComponent<AlertWindowManager>();
  }
  // What each singleton lookup finds in `e`, in member order.
  static std::vector<const void*> found(hv::Engine& e) {
    // Must keep the same order as own(), because the two vectors are compared element by element.
    return {GameScript::Singleton(e),      InfoHandlerScript::Singleton(e), InteractionScript::Singleton(e),
            PlayerInventory::Singleton(e), ThirdPersonCam::Singleton(e),    AlertWindowManager::Singleton(e)};
  }
  std::vector<const void*> own() const { return {hub, handler, hands, inventory, controller, hints}; }
};

TEST(GameServices, engines_side_by_side_share_no_port_recorder_or_scene_singleton) {
  hvtest::TestWorld a("services-a");
  hvtest::TestWorld b("services-b");  // b is now the running engine
  ASSERT_NE(&GameServices::of(a.engine), &GameServices::of(b.engine));
  EXPECT_EQ(&GameServices::of(a.engine), &GameServices::of(a.engine)) << "one set per engine";

  // Both recorders are in place before the hint is sent, so a port shared between the engines
  // would leave a trace in seenByA.
  auto seenByA = hvtest::record<hvtest::RecordingHints>(GameServices::of(a.engine).hints);
  auto seenByB = hvtest::record<hvtest::RecordingHints>(GameServices::of(b.engine).hints);
  GameServices::of(b.engine).hint(HintText::ClassTime);
  EXPECT_TRUE(seenByA->shown.empty());
  EXPECT_EQ(seenByB->shown, std::vector<HintText>{HintText::ClassTime});

  Singletons inA(a), inB(b);
  EXPECT_EQ(Singletons::found(a.engine), inA.own());
  EXPECT_EQ(Singletons::found(b.engine), inB.own());
  // Asked again after both were remembered, each engine still answers with its own.
  EXPECT_EQ(Singletons::found(a.engine), inA.own());
}

TEST(GameServices, an_engine_after_another_starts_with_fresh_ports_and_no_remembered_singleton) {
  std::vector<const void*> before;
  {
    hvtest::TestWorld first("services-first");
    auto recorder = hvtest::record<hvtest::RecordingHints>(GameServices::of(first.engine).hints);
    struct Caution : Evidence {
      bool cautionPresent() override { return true; }
    };
    // Answers true where the default answers false, so a port carried over to the second engine
    // would be noticed.
    GameServices::of(first.engine).evidence = std::make_shared<Caution>();
    Singletons s(first);
    before = Singletons::found(first.engine);
    ASSERT_EQ(before, s.own());
  }
  hvtest::TestWorld second("services-second");
  GameServices& fresh = GameServices::of(second.engine);
  EXPECT_NE(dynamic_cast<SceneHints*>(fresh.hints.get()), nullptr) << "hints reach the scene's windows again";
  EXPECT_FALSE(fresh.evidence->cautionPresent()) << "an unbuilt port is its do-nothing default again";
  // Asked before anything is built: the lookups must give null, and the check after building shows
  // that this empty answer was not remembered.
  for (const void* p : Singletons::found(second.engine)) EXPECT_EQ(p, nullptr);
  Singletons s(second);
  EXPECT_EQ(Singletons::found(second.engine), s.own());
}

TEST(GameServices, a_scene_singleton_destroyed_is_looked_up_again) {
  hvtest::TestWorld w("services-lookup");
  auto* first = w.make("GameCore")->addComponent<GameScript>();
  // This first lookup gives the engine an answer to remember before the object goes away.
  ASSERT_EQ(GameScript::Singleton(w.engine), first);
  w.engine.destroy(&first->gameObject());
  w.step();
  EXPECT_EQ(GameScript::Singleton(w.engine), nullptr);
  auto* second = w.make("GameCore")->addComponent<GameScript>();
  EXPECT_EQ(GameScript::Singleton(w.engine), second);
}

}  // namespace
