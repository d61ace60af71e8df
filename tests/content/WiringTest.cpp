// The school as the executable starts it: the start-up hook loads the menu, the menu's handler
// starts the first day, and the school comes up with the player, the windows and the level
// wired to each other.
#include <gtest/gtest.h>

#include <string>

#include "content/wiring/GreyboxDresser.h"
#include "content/wiring/SchoolWiring.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Backend.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiDriver.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInventoryManager.h"
#include "player/ToolInteractable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/InteractionPromptView.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/AlertWindowManager.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

namespace {

// Starts the first school day and looks up the objects that most tests here need. The pointers
// belong to the school SetUp started: after a reload they must be looked up again, as the restart
// test does. The error counter exists before SetUp runs, so a test that expects zero errors covers
// the start of the day as well.
struct StartedSchool : ::testing::Test {
  hvtest::TestWorld w{"wiring"};
  hvtest::LogCounter errors{hv::LogLevel::Error};
  GameScript* hub = nullptr;
  hv::GameObject* player = nullptr;
  ThirdPersonCam* tpc = nullptr;
  InteractionScript* hands = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    ASSERT_EQ(w.engine.activeScene().name(), "Game 1");
    // parkNpc takes the front of this list, so it has to hold something before a test body runs.
    ASSERT_FALSE(hub->listofnpcs.empty());
    player = w.engine.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    tpc = player->getComponent<ThirdPersonCam>();
    hands = player->getComponent<InteractionScript>();
    ASSERT_NE(tpc, nullptr);
    ASSERT_NE(hands, nullptr);
  }

  // Takes an NPC off its schedule and stands it at `at`, so it stays where the test put it.
  hv::GameObject* parkNpc(const hv::Vec3& at) {
    Interactable* npc = hub->listofnpcs.front().live();
    if (!npc) return nullptr;
    // Both the agent and the Interactable are switched off before the move, since either could
    // carry the NPC away from the spot again. Returns null when the first NPC is no longer alive,
    // which the caller has to check.
    if (auto* agent = npc->gameObject().getComponent<hv::NavMeshAgent>()) agent->setEnabled(false);
    npc->setEnabled(false);
    npc->transform().setPosition(at);
    return &npc->gameObject();
  }
};

}  // namespace

TEST_F(StartedSchool, there_is_one_player_with_its_controller_hands_and_camera_joined_both_ways) {
  // The counts catch a second player or controller, which a plain lookup returning the first match
  // would hide.
  EXPECT_EQ(w.engine.findGameObjectsWithTag("Player").size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<ThirdPersonCam>().size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<InteractionScript>().size(), 1u);
  EXPECT_EQ(hub->player.live(), player);
  EXPECT_EQ(errors.count, 0) << errors.last;

  int mainCameras = 0;
  for (hv::Camera* c : w.engine.findObjectsOfType<hv::Camera>())
    if (c->gameObject().compareTag("MainCamera")) mainCameras++;
  EXPECT_EQ(mainCameras, 1);
  ASSERT_NE(hv::Camera::main(), nullptr);
  // A camera tagged as main is not enough: it must be the very one the controller steers, or the
  // view would not follow the player.
  EXPECT_EQ(&hv::Camera::main()->gameObject(), tpc->cam.live());

  // The controller reads the hands, the hands drive the controller.
  EXPECT_TRUE(tpc->scriptRefs.interactionScript.is(hands));
  EXPECT_TRUE(hands->player.is(tpc));

  EXPECT_FALSE(w.engine.findObjectsOfType<hv::Light>().empty());
}

TEST_F(StartedSchool, the_hint_tip_and_game_over_windows_sit_under_the_canvas_and_know_each_other) {
  // The argument true takes in inactive objects, so a window that is closed at the start of the
  // day is still counted.
  auto managers = w.engine.findObjectsOfType<AlertWindowManager>(true);
  auto tips = w.engine.findObjectsOfType<TipScript>(true);
  auto screens = w.engine.findObjectsOfType<GameoverScreenScript>(true);
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_EQ(tips.size(), 1u);
  ASSERT_EQ(screens.size(), 1u);
  hv::GameObject* canvas = w.engine.find("Canvas");
  ASSERT_NE(canvas, nullptr);
  // A braced list needs a single element type, so the three windows are cast to their common base.
  for (hv::Component* c : {static_cast<hv::Component*>(managers[0]), static_cast<hv::Component*>(tips[0]),
                           static_cast<hv::Component*>(screens[0])})
    EXPECT_EQ(c->transform().parent(), &canvas->transform()) << c->gameObject().name();
  EXPECT_EQ(tips[0]->gameoverScreen.live(), screens[0]);
  EXPECT_EQ(screens[0]->mainCanvas.live(), canvas->getComponent<hv::Canvas>());
  EXPECT_EQ(screens[0]->playerModel.live(), player);

  // A hint the hands raise takes the next window of the scene's service.
  const int before = managers[0]->alertWindowInteger;
  hands->StudentCantTalkHint();
  EXPECT_NE(managers[0]->alertWindowInteger, before);
  // The game-over screen stops the player.
  screens[0]->Init();
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(hands->CanInteract);
}

TEST_F(StartedSchool, an_npc_a_metre_and_a_half_ahead_is_the_nearest_interactable) {
  w.step(30);  // down on the floor
  // The spot is worked out once, after landing, and used again below, so that both placements are
  // measured from the same point.
  const hv::Vec3 ahead = player->transform().position() + player->transform().forward() * 1.5f;
  hv::GameObject* npc = parkNpc(ahead);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(npc->getComponent<hv::Collider>(), nullptr);
  // The wait follows the hands' own check interval: with an interval of 10 it is 21 steps. Two
  // whole intervals and one step leave room for a full check after the move, wherever in the
  // interval the move fell.
  w.step(2 * hands->interactionCheckFrequency + 1);
  EXPECT_EQ(hands->ClosestInteractableTransform(), npc);
  auto view = hands->currentInteractable->npcView();
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->npcId, npc->getComponent<Interactable>()->npc->npcID);

  // Walked out of reach, it is no longer offered.
  npc->transform().setPosition(ahead + player->transform().forward() * 5.0f);
  // The NPC now stands 6.5 m ahead, the first 1.5 plus 5.
  w.step(2 * hands->interactionCheckFrequency + 1);
  // Something else may have become the nearest, so the test asks only that it is not this NPC.
  EXPECT_NE(hands->ClosestInteractableTransform(), npc);
}

TEST_F(StartedSchool, the_screwdriver_on_the_caretakers_table_is_offered_held_for_and_taken_into_the_slot_tab) {
  w.step(60);  // down on the floor, the tools settled
  hv::GameObject* tool = w.engine.find("Screwdriver");
  ASSERT_NE(tool, nullptr);
  EXPECT_NEAR(tool->transform().position().y, 0.74f, 0.05f) << "the tool lies on the table, not under it";
  EXPECT_FALSE(tool->getComponentsInChildren<hv::MeshRenderer>().empty()) << "and draws its model";
  EXPECT_EQ(hands->ClosestInteractableTransform(), tool) << "it is within reach of where the day starts";

  // Both views are looked up with inactive objects included, because either may be hidden until it
  // has something to show.
  auto* prompt = w.engine.findObjectOfType<InteractionPromptView>(true);
  auto* tab = w.engine.findObjectOfType<ToolInventoryManager>(true);
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(prompt->hands.live(), hands);
  EXPECT_EQ(hands->inventoryManager.live(), tab);
  ASSERT_TRUE(prompt->pickUpPopUp.alive());
  EXPECT_TRUE(prompt->pickUpPopUp->activeInHierarchy());
  EXPECT_EQ(prompt->popUpText->text(), "Screwdriver");
  EXPECT_EQ(prompt->keyLabel->text(), "Q");

  auto& dev = w.engine.system<hv::InputSystem>()->devices();
  // The key stays down over the steps until it is set to false, so the hold lasts 30 steps up to
  // the half-way check and 70 in all.
  dev.setKey(hv::Key::Q, true);
  w.step(30);
  // The bar is caught part of the way: too low would mean the hold isn't counted, too high that
  // the tool is taken almost at once. At about half after 30 steps, the 40 that follow are enough
  // to finish it.
  EXPECT_GT(prompt->interactProgressPopUp->fillAmount(), 0.3f) << "the bar fills while the key is held";
  EXPECT_LT(prompt->interactProgressPopUp->fillAmount(), 0.7f);
  hv::RecordingAudioOutput* heard = w.engine.system<hv::AudioSystem>()->recording();
  ASSERT_NE(heard, nullptr);
  // The sound is counted as a difference, because the recording may already hold equips from the
  // start of the day. One more, and not two, shows that the pick-up equips the tool once.
  const int equipsBefore = heard->countOf("Sounds/Equip");
  w.step(40);
  dev.setKey(hv::Key::Q, false);
  w.step(2);
  // Fatal, because the next line reads through the slot's tool.
  ASSERT_TRUE(hands->slots[0].tool);
  EXPECT_EQ(hands->slots[0].tool->toolName, "Screwdriver");
  EXPECT_EQ(heard->countOf("Sounds/Equip"), equipsBefore + 1) << "taking the tool equips it with its sound";
  // Pictures and outlines share the index of the slot in the hands, so slot 0 must show here as
  // entry 0.
  EXPECT_EQ(tab->slotPictures[0]->sprite, "ToolIcons/Screwdriver");
  EXPECT_EQ(tab->slotOutlines[0]->color.r, 1.0f) << "the active slot is outlined white";
  // The second outline must stay dark, otherwise lighting up every slot would pass too.
  EXPECT_EQ(tab->slotOutlines[1]->color.r, 0.0f);
  EXPECT_TRUE(tab->openState) << "the tab opens on a pick-up";
  EXPECT_FALSE(prompt->pickUpPopUp->activeInHierarchy()) << "nothing is left in reach to offer";
  EXPECT_EQ(errors.count, 0) << errors.last;
}

TEST_F(StartedSchool, the_clock_the_period_label_and_the_day_banner_are_drawn_with_a_rim) {
  hv::GameObject* canvas = w.engine.find("Canvas");
  ASSERT_NE(canvas, nullptr);
  for (const char* path : {"Clock", "PeriodLabel", "StartScreen/StartScreenText1", "StartScreen/StartScreenText2"}) {
    hv::Transform* t = canvas->transform().find(path);
    ASSERT_NE(t, nullptr) << path;
    auto* text = t->gameObject().getComponent<hv::Text>();
    ASSERT_NE(text, nullptr) << path;
    // A new list for each label, so the single command expected below can only come from this
    // text. Nothing has to be rendered: the rim is read from the draw command itself.
    hv::UiDrawList list;
    // The text is set first, so that a label which is empty at this hour still has something to
    // emit.
    text->setText("8:05");
    text->emit(list, 1.0f, 720.0f);
    ASSERT_EQ(list.cmds.size(), 1u) << path;
    EXPECT_GE(list.cmds[0].outlineWidth, 1.0f) << path << " would vanish against a bright sky";
    EXPECT_GT(list.cmds[0].outlineColor.a, 0.5f) << path;
    // The sum of the three channels is a rough measure of brightness: 0.1 in each gives 0.3 and
    // passes, a middle grey gives 1.5 and fails.
    EXPECT_LT(list.cmds[0].outlineColor.r + list.cmds[0].outlineColor.g + list.cmds[0].outlineColor.b, 0.5f) << path << ": the rim is dark";
  }
}

TEST_F(StartedSchool, holding_w_walks_the_player_forward_on_the_floor) {
  // The player has to be standing before the start position is taken, or the rest of the fall
  // would show up as movement in y.
  w.step(30);
  auto* capsule = player->getComponent<hv::CharacterController>();
  ASSERT_TRUE(capsule->isGrounded());
  const hv::Vec3 start = player->transform().position();
  // Taken before the key goes down, so that a turn made while walking can't hide a walk in the
  // wrong direction.
  const hv::Vec3 facing = player->transform().forward();
  auto& dev = w.engine.system<hv::InputSystem>()->devices();
  dev.setKey(hv::Key::W, true);
  w.step(60);
  dev.setKey(hv::Key::W, false);
  hv::Vec3 walked = player->transform().position() - start;
  EXPECT_NEAR(walked.y, 0.0f, 0.1f);
  // Height has been checked on its own above; dropping it leaves the length and the direction
  // purely horizontal.
  walked.y = 0;
  EXPECT_GT(walked.length(), 1.0f);
  // A dot product over 0.9 keeps the walk within about 26 degrees of the starting direction.
  EXPECT_GT(hv::Vec3::dot(walked.normalized(), facing), 0.9f);
}

TEST_F(StartedSchool, wiring_again_adds_nothing_a_second_time) {
  // SetUp has already brought up a wired school, so this call meets everything in place. The step
  // after it lets anything wrongly added come up before the counts, which include inactive
  // objects.
  SchoolWiring::wire(w.engine);
  w.step();
  EXPECT_EQ(w.engine.findGameObjectsWithTag("Player").size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<AlertWindowManager>(true).size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<TipScript>(true).size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<GameoverScreenScript>(true).size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<GreyboxDresser>(true).size(), 1u);
  EXPECT_EQ(w.engine.findObjectsOfType<hv::Light>(true).size(), 1u);
}

TEST(GreyboxDresserTest, a_stand_in_body_steps_aside_when_a_model_arrives_and_an_npc_with_a_model_only_gets_a_collider) {
  hvtest::TestWorld w{"dresser"};
  w.make("Dresser")->addComponent<GreyboxDresser>();
  hv::GameObject* bare = w.make("Bare");
  bare->setTag("NPC");
  hv::GameObject* modelled = w.make("Modelled");
  modelled->setTag("NPC");
  // What marks an NPC as having its own model is a mesh renderer below it, so an otherwise empty
  // child is enough.
  hv::GameObject* model = w.make("Model", &modelled->transform());
  model->addComponent<hv::MeshRenderer>();
  w.step();

  hv::Transform* body = bare->transform().find(GreyboxDresser::kBodyName);
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->gameObject().getComponent<hv::MeshRenderer>(), nullptr);
  EXPECT_NE(bare->getComponent<hv::Collider>(), nullptr);
  // A modelled NPC gets no body but still needs the collider, so the dresser must treat the two
  // separately.
  EXPECT_EQ(modelled->transform().find(GreyboxDresser::kBodyName), nullptr);
  EXPECT_NE(modelled->getComponent<hv::Collider>(), nullptr);

  w.make("LateModel", &bare->transform())->addComponent<hv::MeshRenderer>();
  w.step();
  EXPECT_FALSE(body->gameObject().activeSelf());
  EXPECT_EQ(bare->getComponents<hv::Collider>().size(), 1u);
}

// Once every NPC wears its own model the dresser stops looking at them; one that turns up later,
// alongside the others or in the place of one that left, is still dressed.
TEST(GreyboxDresserTest, an_npc_arriving_after_all_the_others_settled_still_gets_a_stand_in_body) {
  // Each round has its own world, so the dresser starts without anything remembered from the round
  // before.
  for (bool replacesOne : {false, true}) {
    SCOPED_TRACE(replacesOne ? "in the place of one" : "alongside the others");
    hvtest::TestWorld w{"dresser-late"};
    w.make("Dresser")->addComponent<GreyboxDresser>();
    std::vector<hv::GameObject*> modelled;
    for (const char* name : {"First", "Second"}) {
      hv::GameObject* g = w.make(name);
      g->setTag("NPC");
      w.make("Model", &g->transform())->addComponent<hv::MeshRenderer>();
      modelled.push_back(g);
    }
    // These steps let the dresser see that both NPCs have models, which is the settled state the
    // late one has to break.
    w.step();
    w.step();

    // Losing its tag takes one NPC out as the late one comes in, so there are two before and two
    // after. A dresser that compared only the number of NPCs would notice the third arrival of the
    // other round but miss this one.
    if (replacesOne) modelled.back()->setTag("Untagged");
    hv::GameObject* late = w.make("Late");
    late->setTag("NPC");
    w.step();
    EXPECT_NE(late->transform().find(GreyboxDresser::kBodyName), nullptr);
    EXPECT_NE(late->getComponent<hv::Collider>(), nullptr);
    for (hv::GameObject* g : modelled) EXPECT_EQ(g->transform().find(GreyboxDresser::kBodyName), nullptr);
  }
}

// An arrest's tip: pressing its restart button replays the same day from 8:00 in a fresh
// school, forgetting the prisoner and the senpai's notice but nothing else of the morning.
TEST_F(StartedSchool, the_arrest_tips_restart_button_replays_the_same_day_from_eight) {
  // The handler outlives the school: the same pointer is read again after the reload, against the
  // day and character saved here.
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(handler, nullptr);
  const int day = handler->dayCount;
  const std::string character = handler->currentCharactersName;
  // Both fields are set to values a fresh morning would not have, so that clearing them can be
  // seen.
  handler->kidnappedCharacter = "Somebody";
  handler->noticedBySenpai = true;
  w.step(120);
  TipScript* tip = w.engine.findObjectOfType<TipScript>(true);
  ASSERT_NE(tip, nullptr);
  tip->OpenTipWindow("Arrested", TipScript::ButtonTask::RestartGame);
  // The open tip stops game time. The check for 1 at the end shows that the restart sets it
  // running again.
  EXPECT_EQ(w.engine.timeScale(), 0.0f);
  // Closing the window carries out the task it was opened with, here the restart.
  tip->CloseWindow();
  // A second press while the school reloads changes nothing.
  handler->kidnappedCharacter = "Later";
  // The refused call returns before it touches the handler, so the name set just above must
  // survive it.
  EXPECT_FALSE(hub->RestartGame());
  EXPECT_EQ(handler->kidnappedCharacter, "Later");
  // The probe value is removed by hand, so it isn't carried into the new morning.
  handler->kidnappedCharacter.clear();

  GameScript* fresh = nullptr;
  // The reload takes a number of frames, so the loop polls for up to 600. The old hub can still
  // answer as the singleton for a while, hence the comparison with it; the other two conditions
  // wait until the new school has been entered and has its NPCs.
  for (int i = 0; i < 600 && !fresh; ++i) {
    w.step();
    if (auto* h = GameScript::Singleton(w.engine); h && h != hub && h->sceneEntries > 0 && !h->listofnpcs.empty()) fresh = h;
  }
  ASSERT_NE(fresh, nullptr) << "the school never came back";
  EXPECT_EQ(w.engine.activeScene().name(), "Game 1");
  EXPECT_EQ(handler->dayCount, day);
  EXPECT_EQ(handler->currentCharactersName, character);
  EXPECT_FALSE(handler->noticedBySenpai);
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  InGameTime* clock = w.engine.findObjectOfType<InGameTime>();
  ASSERT_NE(clock, nullptr);
  // worldTime writes the clock as hours and minutes in one number, so 801 is 8:01. One minute may
  // have passed while the loop waited.
  EXPECT_LE(clock->worldTime, 801);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

// While the note about the rival is up, the mouse and the stick leave the camera where it is;
// once its button is pressed they turn it again.
TEST_F(StartedSchool, the_victim_window_holds_the_camera_still_until_its_button_is_pressed) {
  hv::InputDevices& dev = w.engine.system<hv::InputSystem>()->devices();
  hv::GameObject* cam = tpc->cam.live();
  ASSERT_NE(cam, nullptr);
  // Moves the stick and the mouse for some frames and returns how far the camera went plus how far
  // it turned. The turning part is one minus the dot product of the two directions: 0 for no turn,
  // 1 for a quarter turn and 2 for facing the other way.
  auto lookRound = [&](int frames) {
    const hv::Vec3 pos = cam->transform().position();
    const hv::Vec3 fwd = cam->transform().forward();
    dev.setGamepadStick(0, hv::GamepadStick::Right, {0.8f, 0.3f});
    for (int i = 0; i < frames; ++i) {
      // The mouse movement is added again before every step, while the stick keeps its position
      // until it is reset.
      dev.addMouseDelta({12, 4});
      w.step();
    }
    // The stick is centred and one more step taken, so that no input is left over for whatever
    // follows the call.
    dev.setGamepadStick(0, hv::GamepadStick::Right, {});
    w.step();
    return hv::Vec3::distance(pos, cam->transform().position()) + (1.0f - hv::Vec3::dot(fwd, cam->transform().forward()));
  };
  for (int i = 0; i < 600 && !hub->victimWindowShowing; ++i) w.step();
  ASSERT_TRUE(hub->victimWindowShowing);
  w.step(5);
  // The limit is above zero only to leave room for rounding; any real turn is far larger.
  EXPECT_LT(lookRound(30), 1e-4f) << "the camera moved behind the victim window";

  hv::UiDriver ui(w.engine);
  ASSERT_TRUE(ui.click("Canvas/VictimWindow/VictimCloseButton"));
  w.step(5);
  // Fatal, because the second measurement means nothing while the window is still up.
  ASSERT_FALSE(hub->victimWindowShowing);
  EXPECT_GT(lookRound(10), 0.5f) << "the camera stayed held after the window closed";
  EXPECT_EQ(errors.count, 0) << errors.last;
}

// The morning's note about the rival holds the player until its button is pressed; before and
// after it the window is invisible and lets clicks through.
TEST_F(StartedSchool, the_victim_window_shows_at_8_02_and_its_button_gives_the_player_back) {
  hv::GameObject* window = w.engine.find("VictimWindow");
  ASSERT_NE(window, nullptr);
  auto* group = window->getComponent<hv::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  // An invisible window that still blocked raycasts would swallow clicks meant for what lies under
  // it, so both fields are checked, here and after closing.
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
  InGameTime* clock = w.engine.findObjectOfType<InGameTime>();
  ASSERT_NE(clock, nullptr);
  // The loop ends on the very frame the window shows, so the clock can be compared with exactly
  // 802, that is 8:02, before it runs on.
  for (int i = 0; i < 600 && !hub->victimWindowShowing; ++i) w.step();
  ASSERT_TRUE(hub->victimWindowShowing);
  EXPECT_EQ(clock->worldTime, 802);
  // The alpha is read only after 30 steps, which leaves time for the window to reach full
  // strength; the same wait follows the click.
  w.step(30);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->interactable);
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(hands->CanInteract);

  hv::UiDriver ui(w.engine);
  ASSERT_TRUE(ui.click("Canvas/VictimWindow/VictimCloseButton"));
  w.step(30);
  EXPECT_FALSE(hub->victimWindowShowing);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
  // Movement and interaction are held separately, by the controller and by the hands, so both have
  // to be given back.
  EXPECT_FALSE(tpc->halted);
  EXPECT_TRUE(hands->CanInteract);
  EXPECT_EQ(errors.count, 0) << errors.last;
}
