/*
 * Exercises the hub that a loaded scene brings along. HubWorld loads GirlRoom, takes its hub and
 * links an InfoHandlerScript, from which the hub reads the outline setting and the stored
 * relationships. Materials are built by hand with just a shader name, so an outline change shows
 * up as a changed string. Fades and tip lines are routines, and their tests advance the engine in
 * fixed steps to compare times. Most other tests call one hub method and look at its result
 * straight away.
 */
#include <gtest/gtest.h>

#include "player/ThirdPersonCam.h"

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InfoHandlerScript.h"
#include "core/MaterialRenderer.h"
#include "platform/ui/Text.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/ui/Image.h"
#include "npc/Interactable.h"
#include "platform/data/Resources.h"
#include "support/TestWorld.h"

namespace {

// Makes a separate material on each call, so a shader change on one cannot show up on another.
std::shared_ptr<Material> shaded(const std::string& shader) {
  auto m = std::make_shared<Material>();
  m->shader = shader;
  return m;
}

struct HubWorld : ::testing::Test {
  hvtest::TestWorld w{"hub"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  // A fatal failure here keeps the test body from running, so the bodies can use hub and handler
  // without checking them.
  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene("GirlRoom"));
    hub = GameScript::Singleton(w.engine);
    ASSERT_NE(hub, nullptr);
    handler = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
    // Links the handler by hand. Settings and relationships that tests write into handler reach
    // the hub through this reference.
    hub->infoHandler = handler->self<InfoHandlerScript>();
  }
  // Changes the stored setting only. No material follows until one of the hub's outline methods is
  // called.
  void setOutlines(bool on) { handler->globalSettings.m_graphicsSettings[GlobalSettings::kOutlinesIndex].toggleBool = on; }
  // The tag is on the parent and the renderer on its child, so the hub has to search below the
  // tagged object. The returned material is the one in sharedMaterials, which lets the test see
  // the switch directly.
  std::shared_ptr<Material> toolMaterial(const std::string& shader) {
    auto* tool = w.make("Knife");
    tool->setTag("Tool");
    auto* mesh = w.make("Mesh", &tool->transform());
    auto* r = mesh->addComponent<MaterialRenderer>();
    auto m = shaded(shader);
    r->sharedMaterials.push_back(m);
    return m;
  }
  // Gives the model one renderer with a material per shader name, in the order passed, so index 2
  // in a check means the third name.
  hv::GameObject* npcModel(const std::vector<std::string>& shaders) {
    auto* model = w.make("Model");
    auto* body = w.make("Body", &model->transform());
    auto* r = body->addComponent<MaterialRenderer>();
    r->skinned = true;
    for (auto& s : shaders) r->sharedMaterials.push_back(shaded(s));
    return model;
  }
};

TEST_F(HubWorld, singleton_is_found_again_after_a_scene_change) {
  EXPECT_EQ(GameScript::Singleton(w.engine), hub);
  ASSERT_TRUE(w.engine.loadScene("TownScene"));
  GameScript* town = GameScript::Singleton(w.engine);
  ASSERT_NE(town, nullptr);
  EXPECT_NE(town, hub);
  // This scene has no hub, so a pointer remembered from an earlier scene would be returned wrongly
  // here. The same look-up has to give the new hub in the town and null in the library.
  ASSERT_TRUE(w.engine.loadScene("LibraryScene"));
  EXPECT_EQ(GameScript::Singleton(w.engine), nullptr);
}

TEST_F(HubWorld, freezing_all_npcs_skips_those_who_went_home) {
  auto* stays = w.make("Stays")->addComponent<Interactable>();
  auto* leaves = w.make("Leaves")->addComponent<Interactable>();
  // The list keeps its entry for the NPC destroyed below, so freezing has to step over references
  // whose target is gone.
  hub->listofnpcs = {stays->self<Interactable>(), leaves->self<Interactable>()};
  w.engine.destroy(&leaves->gameObject());
  w.step();
  hub->FreezeAllNPCS();
  EXPECT_TRUE(stays->isDisabled);
  EXPECT_FALSE(leaves->isDisabled);
}

// Home has no senpai: asking for him says so and answers none; once he is among the NPCs he is
// found on asking, by his name.
TEST_F(HubWorld, the_senpai_is_looked_for_on_asking_and_missing_at_home) {
  {
    // Lives only in this block, so it counts the single error of the failed search and nothing
    // from the later one.
    hvtest::LogCounter errors(hv::LogLevel::Error);
    EXPECT_EQ(hub->GetSenpai(), nullptr);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.last, "How is there no senpai?");
  }
  // The NPCs differ in nothing but the name in their definition, so that is what the search has to
  // go by.
  auto npc = [&](const std::string& name) {
    auto def = std::make_shared<NPCScript>();
    def->npcName = name;
    auto* n = w.make(name)->addComponent<Interactable>();
    n->npc = def;
    hub->listofnpcs.push_back(n->self<Interactable>());
    return n;
  };
  Interactable* other = npc("Bodric Tamsk");
  Interactable* senpai = npc(GameScript::kSenpaiName);
  EXPECT_EQ(hub->GetSenpai(), senpai);
  // Nothing in this test sets the flag: GetSenpai marks the NPC it finds and leaves the other
  // alone.
  EXPECT_TRUE(senpai->isSenpai);
  EXPECT_FALSE(other->isSenpai);
}

// The first entry of a name decides; a stored value no relationship has is none at all.
TEST_F(HubWorld, the_relationship_with_an_npc_is_its_first_entry_and_neutral_outside_the_known_values) {
  // A stored 1 means Positive and 2 Negative, while 3 and -1 are unknown and give Neutral. The
  // name listed with 1 and then 2 is Positive. The name listed with -1 and then 1 is Neutral, so
  // an unknown first value is not skipped in favour of a later good one.
  handler->relationshipDatas = {{"Bodric Tamsk", 1}, {"Bodric Tamsk", 2}, {"Ilvar Nemby", 2}, {"Pell Sturrock", 3},
                                {"Cassia Wendt", -1}, {"Cassia Wendt", 1}};
  using R = Interactable::Relationship;
  struct Case { const char* name; R relationship; bool good; };
  // The last case has no stored entry at all and must come out as Neutral, like an unknown value.
  const Case cases[] = {{"Bodric Tamsk", R::Positive, true}, {"Ilvar Nemby", R::Negative, false}, {"Pell Sturrock", R::Neutral, false},
                        {"Cassia Wendt", R::Neutral, false}, {"Tamsin Leor", R::Neutral, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto def = std::make_shared<NPCScript>();
    def->npcName = c.name;
    auto* n = w.make(c.name)->addComponent<Interactable>();
    n->npc = def;
    EXPECT_EQ(hub->GetRelationship(*n), c.relationship);
    EXPECT_EQ(hub->isPlayersRelationshipWithThisNPCGood(*n), c.good);
  }
}

TEST_F(HubWorld, optional_resources_are_made_only_when_asked_for_and_present) {
  struct Case { std::string path; bool state; bool made; };
  const Case cases[] = {{"UI/FadeOutBackground", true, true}, {"UI/FadeOutBackground", false, false}, {"", true, false},
                        {"Props/NothingHere", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    hvtest::LogCounter errors(hv::LogLevel::Error);
    hv::GameObject* parent = w.make("Parent");
    hv::GameObject* made = hub->LoadResourceIfItNotNull(c.path, c.state, &parent->transform());
    EXPECT_EQ(made != nullptr, c.made);
    if (made) {
      EXPECT_EQ(made->transform().parent(), &parent->transform());
    }
    // Holds for the refused cases too: an optional resource that is missing is not worth an error
    // in the log.
    EXPECT_EQ(errors.count, 0);
  }
}

TEST_F(HubWorld, tool_outlines_can_be_switched_on_and_off_more_than_once) {
  auto plain = toolMaterial(hub->characterShaders.bloodSplatterable);
  auto outlined = toolMaterial(hub->characterShaders.bloodSplatterableWithOutlines);
  auto other = toolMaterial("Standard");
  const bool steps[] = {false, true, false, true};
  // Going through off, on, off, on shows that the shaders written by one switch are recognised by
  // the next.
  for (bool on : steps) {
    SCOPED_TRACE(on);
    setOutlines(on);
    // The recorded flag is set to the opposite of the wanted setting, because AddOutlinesToTools
    // leaves materials alone when the two already agree.
    handler->outlineSettings.outlinesEnabledInGameScene = !on;
    hub->AddOutlinesToTools(1);
    // Both materials start with names outside the SG pair and must end inside it. Even the first
    // step, with outlines off, moves the plain one from bloodSplatterable to bloodSplatterableSG.
    const std::string& want = on ? hub->characterShaders.bloodSplatterableWithOutlinesSG : hub->characterShaders.bloodSplatterableSG;
    EXPECT_EQ(plain->shader, want);
    EXPECT_EQ(outlined->shader, want);
    EXPECT_EQ(other->shader, "Standard");
    // Recording is a separate call that takes the same scene index. AddOutlinesToTools relies on
    // this flag to know whether there is work to do.
    hub->RememberOutlineSetting(1);
    EXPECT_EQ(handler->outlineSettings.outlinesEnabledInGameScene, on);
  }
}

TEST_F(HubWorld, tools_are_left_alone_when_the_scene_already_has_the_setting) {
  auto m = toolMaterial(hub->characterShaders.bloodSplatterable);
  setOutlines(true);
  // Index 0 selects the room's flag, as index 1 selects the game scene's. Here setting and flag
  // are both on, so the plain shader stays even though outlines are wanted.
  handler->outlineSettings.outlinesEnabledInRoomScene = true;
  hub->AddOutlinesToTools(0);
  EXPECT_EQ(m->shader, hub->characterShaders.bloodSplatterable);
}

TEST_F(HubWorld, a_fresh_npc_model_always_gets_the_current_outline_setting) {
  const auto& s = hub->characterShaders;
  setOutlines(true);
  // The recorded flag already says "on": a model made from its template must still change.
  handler->outlineSettings.outlinesEnabledInGameScene = true;
  // Two shaders the hub converts and one it does not know. Both variants, with and without
  // emission, end as the same outlined shader, and the unknown one must keep its name.
  hv::GameObject* model = npcModel({s.unshadedAlphaSG, s.unshadedAlphaWithoutEmissionSG, "Eyes"});
  auto* r = model->getComponentInChildren<MaterialRenderer>();
  hub->ShowNPCOutlines(model);
  auto& mats = r->materials();
  EXPECT_EQ(mats[0]->shader, s.unshadedAlphaWithOutlinesSG);
  EXPECT_EQ(mats[1]->shader, s.unshadedAlphaWithOutlinesSG);
  // Checked first because operator[] in the next line would create a missing entry.
  ASSERT_TRUE(mats[1]->colors.count("_EmissionColor"));
  EXPECT_EQ(mats[1]->colors["_EmissionColor"].a, 1.0f);
  EXPECT_EQ(mats[2]->shader, "Eyes");
  // The shared materials of the template are untouched.
  EXPECT_EQ(r->sharedMaterials[0]->shader, s.unshadedAlphaSG);
  setOutlines(false);
  hv::GameObject* second = npcModel({s.unshadedAlphaWithOutlinesSG});
  hub->ShowNPCOutlines(second);
  EXPECT_EQ(second->getComponentInChildren<MaterialRenderer>()->materials()[0]->shader, s.unshadedAlphaSG);
}

// The wanted state comes in as an argument here, not from the stored setting, and the change goes
// into sharedMaterials. With one of the three parts absent, the other two must stay as they are.
TEST_F(HubWorld, player_outlines_need_body_face_and_hair) {
  const auto& s = hub->characterShaders;
  auto* character = w.make("Character");
  auto add = [&](const char* part, const std::string& shader) {
    auto* g = w.make(part, &character->transform());
    auto* r = g->addComponent<MaterialRenderer>();
    r->sharedMaterials.push_back(shaded(shader));
    return r;
  };
  auto* body = add("Body", s.bloodSplatterableSG);
  auto* face = add("Face", s.bloodSplatterableSG);
  hub->SetCharacterOutlines(character, true);
  EXPECT_EQ(body->sharedMaterials[0]->shader, s.bloodSplatterableSG);  // no hair yet: nothing changes
  // Hair gets the unshadedAlpha pair whatever shader it starts with, while body and face use the
  // bloodSplatterable pair.
  auto* hair = add("Hair", "HairShader");
  hub->SetCharacterOutlines(character, true);
  EXPECT_EQ(body->sharedMaterials[0]->shader, s.bloodSplatterableWithOutlinesSG);
  EXPECT_EQ(face->sharedMaterials[0]->shader, s.bloodSplatterableWithOutlinesSG);
  EXPECT_EQ(hair->sharedMaterials[0]->shader, s.unshadedAlphaWithOutlinesSG);
  hub->SetCharacterOutlines(character, false);
  EXPECT_EQ(body->sharedMaterials[0]->shader, s.bloodSplatterableSG);
  EXPECT_EQ(hair->sharedMaterials[0]->shader, s.unshadedAlphaSG);
}

TEST_F(HubWorld, fade_out_and_back_takes_the_clip_plus_two_point_six_seconds_and_leaves_nothing) {
  // A power of two is exact in floating point, so frames * dt adds no rounding error of its own.
  const double dt = 1.0 / 32.0;
  auto h = hub->startRoutine(hub->FadeScreenAndLaterShowBack());
  auto overlays = [&] {
    auto* t = hub->canvas->transform().find("FadeOutBackground");
    return t ? &t->gameObject() : nullptr;
  };
  hv::GameObject* overlay = overlays();
  ASSERT_NE(overlay, nullptr);
  // The overlay is destroyed while the loop may still be running, so image and clips are used only
  // after this reference says it is alive.
  hv::Ref<hv::GameObject> ref = overlay->ref();
  auto* clips = overlay->getComponent<hv::ClipPlayer>();
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(clips->playingClip(), GameScript::kFadeOutClip);
  float clip = clips->clipLength(GameScript::kFadeOutClip);
  EXPECT_GT(clip, 0.0f);
  int frames = 0;
  bool fadedIn = false;
  float lastAlpha = -1;
  auto* image = overlay->getComponent<hv::Image>();
  // The frame limit ends the loop after 1000 / 32, about 31 seconds, should the routine never
  // finish.
  while (h.running() && frames < 1000) {
    w.engine.step(dt);
    frames++;
    if (ref.alive()) lastAlpha = image->color.a;
    // fadedIn limits the time check to the first frame of the fade in, expected 1.5 seconds after
    // the fade-out clip's length. The routine ends at clip plus 2.6, so about 1.1 seconds are left
    // for fading in and tidying up.
    if (ref.alive() && clips->isPlaying(GameScript::kFadeInClip) && !fadedIn) {
      fadedIn = true;
      EXPECT_NEAR(frames * dt, clip + 1.5, 2 * dt);
    }
  }
  EXPECT_TRUE(fadedIn);
  // The fade in ran to its end: the overlay was clear again before it went.
  EXPECT_NEAR(lastAlpha, 0.0f, 1e-3f);
  EXPECT_NEAR(frames * dt, clip + 2.6, 3 * dt);
  // One more step lets the removal of the overlay take effect before it is checked.
  w.step();
  EXPECT_FALSE(ref.alive());
}

TEST_F(HubWorld, fades_and_tip_lines_wait_while_time_is_stopped) {
  w.engine.setTimeScale(0);
  auto fade = hub->startRoutine(hub->FadeScreen());
  auto tip = hub->startRoutine(hub->TipTextVoid("Hide the body", 2));
  // 600 frames are 10 seconds of stepping, well past the tip's 2 seconds, yet neither routine may
  // advance at time scale 0.
  w.engine.stepFrames(600, 1.0 / 60.0);
  EXPECT_TRUE(fade.running());
  EXPECT_TRUE(tip.running());
  EXPECT_EQ(hub->tipText->text(), "Hide the body");
  w.engine.setTimeScale(1);
  // 130 frames are about 2.17 seconds, just over the tip's 2, so the tip ends only if its full
  // wait starts counting now.
  w.engine.stepFrames(130, 1.0 / 60.0);
  EXPECT_TRUE(fade.finished());
  EXPECT_TRUE(tip.finished());
  EXPECT_EQ(hub->tipText->text(), "");
  // The overlay of a plain fade stays for the scene change that follows.
  EXPECT_NE(hub->canvas->transform().find("FadeOutBackground"), nullptr);
}

TEST_F(HubWorld, an_older_tip_line_does_not_clear_a_newer_one) {
  hub->startRoutine(hub->TipTextVoid("first", 1));
  // The first line is due to clear at 1.0 second. The second starts at 0.5, so after 40 more
  // frames, at about 1.17, the first has expired but the second must still show. At about 1.67
  // both are over and the text is empty.
  w.engine.stepFrames(30, 1.0 / 60.0);
  hub->startRoutine(hub->TipTextVoid("second", 1));
  w.engine.stepFrames(40, 1.0 / 60.0);
  EXPECT_EQ(hub->tipText->text(), "second");
  w.engine.stepFrames(30, 1.0 / 60.0);
  EXPECT_EQ(hub->tipText->text(), "");
}

TEST_F(HubWorld, cutscene_mode_halts_the_player_hides_the_interface_and_shows_the_cursor) {
  std::vector<std::string> calls;
  hvtest::ServiceHooks s{w.engine};
  s.setCutsceneMode = [&](bool v) { calls.push_back(std::string("cutscene ") + (v ? "on" : "off")); };
  s.showGUI = [&](bool v) { calls.push_back(std::string("gui ") + (v ? "on" : "off")); };
  s.showCursor = [&](bool v) { calls.push_back(std::string("cursor ") + (v ? "on" : "off")); };
  auto* controller = w.make("Player")->addComponent<ThirdPersonCam>();
  hub->playerscript = hv::refOf(controller);
  w.step();
  hub->MutePlayerEnableCutsceneModeShowCursor(true);
  // The vectors are compared whole, so the order counts: the interface goes before cutscene mode
  // starts, and comes back only after it has ended.
  EXPECT_EQ(calls, (std::vector<std::string>{"gui off", "cutscene on", "cursor on"}));
  EXPECT_TRUE(controller->halted) << "the player is muted";
  calls.clear();
  hub->MutePlayerEnableCutsceneModeShowCursor(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"cutscene off", "gui on", "cursor off"}));
  EXPECT_FALSE(controller->halted);
  calls.clear();
  w.engine.environment().deviceClass = hv::DeviceClass::Handheld;
  hub->MutePlayerEnableCutsceneModeShowCursor(true);
  // On a handheld the cutscene call is the last one, so no cursor call follows it.
  EXPECT_EQ(calls.back(), "cutscene on");
}

TEST_F(HubWorld, localized_texts_come_from_the_hubs_table) {
  EXPECT_EQ(hub->LocString("Classtime"), "Class time");
  // The name passed in the list is put into the translated sentence.
  EXPECT_EQ(hub->LocString("OnTold", {"Wenna Ostrav"}), "Wenna Ostrav told a teacher what you did.");
  EXPECT_EQ(hub->apprehendedByTeacher, "Arrested");
}

TEST_F(HubWorld, rosters_are_filled_by_role_with_the_guest_first) {
  ASSERT_FALSE(hub->studentInformation.empty());
  EXPECT_EQ(hub->studentInformation[0].NPC->npcName, "Sabeth Lunwick");
  EXPECT_EQ(hub->playableCharactersList.size(), 6u);
  EXPECT_EQ(hub->characters.size(), 6u);
  // The staff member may stand anywhere in teachers, so the loop gathers matches with |= instead
  // of checking a fixed position.
  bool staff50 = false;
  for (auto& t : hub->teachers) staff50 |= t.NPC->npcID == 50;
  EXPECT_TRUE(staff50);
}

}  // namespace
