// The after-classes screen in the real school: the darkening with the first text, three presses
// revealing the others, the fourth letting the police in, presses during a clip ignored, and a
// press on the screen that is also a button press advancing once.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Text.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

// Starts from a real first school day and takes the screen and the investigation registry out of
// it, so the tests run on the objects the school itself has wired up. They step time through
// seconds and press through pressA.
struct AfterClasses : ::testing::Test {
  hvtest::TestWorld w{"after-classes"};
  GameScript* hub = nullptr;
  AfterClassesScreen* screen = nullptr;
  PoliceInvestigationScript* registry = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr);
    screen = w.engine.findObjectOfType<AfterClassesScreen>(true);
    registry = PoliceInvestigationScript::Singleton(w.engine);
    ASSERT_NE(screen, nullptr) << "the school has no after-classes screen";
    // The tests read the outcome from this registry, so the screen must report to the same object
    // and not to another one.
    ASSERT_TRUE(screen->policeInvestigation.is(registry));
    ASSERT_NE(screen->screenAnimation.get(), nullptr);
  }
  // Adding 0.5 before the cast rounds to the nearest step. With steps of a sixtieth, 1.1 s is 66
  // steps; a quotient a hair below 66 would otherwise be cut to 65.
  void seconds(double s) { w.step(static_cast<int>(s / hvtest::TestWorld::kDt + 0.5)); }
  // The gamepad's A pressed for a frame and let go.
  void pressA() {
    auto& d = w.engine.system<hv::InputSystem>()->devices();
    d.setGamepadConnected(0, true);
    d.setGamepadButton(0, hv::GamepadButton::South, true);
    // The step between down and up lets the input system see the button held for one frame;
    // setting and clearing it without a step would leave no press to notice.
    w.step();
    d.setGamepadButton(0, hv::GamepadButton::South, false);
    w.step();
  }
  // The texts get their content at once in Initialize, so it is the alpha, not the string, that
  // tells whether a text is revealed.
  float alpha(const hv::Ref<hv::Text>& t) const { return t->color.a; }
};

}  // namespace

TEST_F(AfterClasses, three_presses_reveal_the_texts_and_the_fourth_lets_the_police_in) {
  screen->Initialize("one", "two", "three", "four");
  EXPECT_TRUE(screen->gameObject().activeSelf());
  EXPECT_EQ(screen->textOne->text(), "one");
  EXPECT_EQ(screen->textFour->text(), "four");
  EXPECT_TRUE(screen->screenAnimation->isPlaying(AfterClassesScreen::kDarkenClip));
  pressA();
  EXPECT_EQ(screen->animationState, 0) << "a press while the darkening plays does nothing";
  seconds(1.1);
  EXPECT_TRUE(screen->nextStepAllowed);
  EXPECT_EQ(screen->animationState, 1);
  EXPECT_FLOAT_EQ(alpha(screen->textOne), 1.0f);
  EXPECT_FLOAT_EQ(alpha(screen->textTwo), 0.0f);

  // Press i reveals text i + 2 and leaves the state at i + 2: the first press, i = 0, shows the
  // second text and gives state 2.
  const hv::Ref<hv::Text>* revealed[] = {&screen->textTwo, &screen->textThree, &screen->textFour};
  for (int i = 0; i < 3; ++i) {
    pressA();
    seconds(0.7);
    EXPECT_EQ(screen->animationState, i + 2);
    EXPECT_FLOAT_EQ(alpha(*revealed[i]), 1.0f) << "text " << i + 2;
    EXPECT_FALSE(registry->HasInvestigated());
  }
  // The fourth press only starts the hiding clip. The police are let in after that clip, which is
  // why the registry is checked a further 1.1 s later.
  pressA();
  EXPECT_TRUE(screen->screenAnimation->isPlaying(AfterClassesScreen::kHideClip));
  seconds(1.1);
  EXPECT_TRUE(registry->HasInvestigated());
  EXPECT_FALSE(screen->gameObject().activeSelf());
  EXPECT_TRUE(hub->IsPoliceInvestigating());
}

TEST_F(AfterClasses, a_press_on_the_screen_that_is_also_a_button_press_advances_once) {
  screen->Initialize("one", "two", "three", "four");
  seconds(1.1);
  ASSERT_EQ(screen->animationState, 1);
  auto& d = w.engine.system<hv::InputSystem>()->devices();
  // One click reaches the screen by two ways, as a mouse button on the device and as a pointer
  // event, both before the same step. If each counted, the state would go past 2.
  d.setMouseButton(hv::MouseButton::Left, true);
  hv::PointerEventData press;
  screen->onPointerDown(press);
  w.step();
  d.setMouseButton(hv::MouseButton::Left, false);
  w.step();
  EXPECT_TRUE(screen->screenAnimation->isPlaying(AfterClassesScreen::kShowText2Clip));
  seconds(0.7);
  EXPECT_EQ(screen->animationState, 2);
  EXPECT_TRUE(screen->nextStepAllowed);
  EXPECT_FLOAT_EQ(alpha(screen->textThree), 0.0f) << "the second press did not reveal the third text";
}

TEST_F(AfterClasses, attending_class_ten_seconds_before_the_police_arrive_lets_them_in_once) {
  // Counts how often the investigation is shown, which is how a second visit would become visible.
  struct CountingScreen : InvestigationScreen {
    int shown = 0;
    void init(const InvestigationSteps&) override { shown++; }
  };
  auto investigation = std::make_shared<CountingScreen>();
  GameServices::of(w.engine).investigationScreen = investigation;
  // The countdown is 20 s and 10.1 s of it pass here, so just under ten seconds are left when the
  // class is attended.
  hub->SetPoliceTimer(20);
  seconds(10.1);
  // What attending class does with the police on their way.
  hub->SetPoliceInvestigating(true);
  hub->FreezeAllNPCS();
  hub->ResetPoliceTimer();
  EXPECT_FALSE(PoliceArrivalTimerScript::Singleton(w.engine)->IsRunning());
  screen->Initialize("one", "two", "three", "four");
  seconds(1.1);
  for (int i = 0; i < 4; ++i) {
    pressA();
    seconds(1.1);
  }
  EXPECT_EQ(investigation->shown, 1);
  // By now more than 30 s have passed since the timer was set to 20, so a countdown still running
  // would have ended and raised the count to 2.
  seconds(15);
  EXPECT_EQ(investigation->shown, 1) << "the stopped countdown brought no second visit";
}
