// The tasks NPCs ask of the player and the scripted quests, played in the real school through
// the conversation's buttons: the proposal, the choice, the reminders and every completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ItemInteractable.h"
#include "player/ListOfTools.h"
#include "player/PlayerInventory.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "story/Tests.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"

namespace {

// Keeps the ids in the order they were granted, duplicates included, so comparing the whole list
// also catches a second grant.
struct RecordingAchievements : Achievements {
  std::vector<int> added;
  void addAchievement(int id) override { added.push_back(id); }
};

// Rows hold the NPC's name instead of the pointer, which lets a test compare them as text. A null
// key is stored as an empty name.
struct RecordingObjectives : ObjectivesPanel {
  std::vector<std::pair<std::string, std::string>> rows;  // text, key's name
  int removals = 0;
  void addObjectiveToTheList(const std::string& text, const NPCScript* key) override { rows.emplace_back(text, key ? key->npcName : ""); }
  // Every call is counted, even one that matches no row, so a repeated removal shows in the count
  // although the rows look the same. A null key erases nothing.
  void removeObjectiveFromTheList(const NPCScript* key) override {
    ++removals;
    std::erase_if(rows, [&](const auto& r) { return key && r.second == key->npcName; });
  }
};

struct RecordingPhone : Phone {
  int questRefreshes = 0;
  void refreshQuestList() override { ++questRefreshes; }
};

using Names = std::vector<std::string>;

// Tests press the conversation's buttons through d, let time pass with seconds, and read the
// outcome from the label, the rings, the task lists and the recorders.
struct TaskSchool : ::testing::Test {
  hvtest::TestWorld w{"tasks"};
  GameScript* hub = nullptr;
  DialogueScript* d = nullptr;
  PlayerInventory* inv = nullptr;
  std::shared_ptr<hvtest::RecordingHints> hints = std::make_shared<hvtest::RecordingHints>();
  std::shared_ptr<RecordingAchievements> achievements = std::make_shared<RecordingAchievements>();
  std::shared_ptr<RecordingObjectives> objectives = std::make_shared<RecordingObjectives>();
  std::shared_ptr<RecordingPhone> phone = std::make_shared<RecordingPhone>();

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    d = DialogueScript::Singleton(w.engine);
    ASSERT_NE(d, nullptr) << "the school has its conversations";
    inv = PlayerInventory::Singleton(w.engine);
    ASSERT_NE(inv, nullptr);
    // The recorders go in after the day has started, so they hold what the test itself causes. The
    // fixture shares ownership of them and can read them directly.
    GameServices& s = GameServices::of(w.engine);
    s.hints = hints;
    s.achievements = achievements;
    s.objectives = objectives;
    s.phone = phone;
  }

  Interactable* npc(const std::string& name) {
    for (Interactable* n : w.engine.findObjectsOfType<Interactable>())
      if (n->npc && n->npc->npcName == name) return n;
    return nullptr;
  }
  // Opens a conversation as the hands' hold does, and lets the talk ring open.
  Interactable* talk(const std::string& name) {
    Interactable* n = npc(name);
    EXPECT_NE(n, nullptr) << name;
    // Fatal assertions work only in functions that return void, so a missing NPC is recorded as a
    // failure above and handed back as null.
    if (!n) return nullptr;
    d->Talk(n->transform());
    seconds(0.5);
    return n;
  }
  // Sixty steps make a second, rounded to the nearest: 2.2 s gives 132.5, cut to 132.
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
  std::string line() const { return d->inttxt.live() ? d->inttxt->text() : "<no label>"; }
  // A line as shown; an empty one would let a comparison with an empty label pass unseen.
  std::string text(const hv::LocalizedString& l) const {
    std::string r = d->Resolve(l);
    EXPECT_FALSE(r.empty()) << "no text for " << l.key;
    return r;
  }
  // A ring counts as open once its scale has passed one half, so it need not have finished
  // growing. A ring that no longer exists counts as closed.
  static bool open(const hv::Ref<hv::ClipPlayer>& ring) {
    return ring.live() && ring->transform().localScale().x > 0.5f;
  }
  bool talkRingOpen() const { return open(d->talkButtonsAnim); }
  // Both the dialogue's own flag and the visible ring must agree before the choice counts as open.
  bool choiceOpen() const { return d->taskChoiceOpen && open(d->taskChoiceAnim); }
  Names names(const std::vector<std::shared_ptr<const NPCScript>>& l) const {
    Names r;
    for (auto& x : l) r.push_back(x->npcName);
    return r;
  }
  ItemRef item(int id) const { return questitems::byId(*hub, id); }
  void give(int id, int copies) {
    for (int i = 0; i < copies; ++i) inv->AddItem(item(id));
  }
  int held(int id) const { return CountItemsIn(*inv, item(id).get()); }
  // The fraction is cut off, and -1 stands for a missing bar.
  int reputation() {
    auto* bar = ReputationBarScript::Singleton(w.engine);
    return bar ? static_cast<int>(bar->Reputation()) : -1;
  }
  // The proposal heard out: its line, then the open choice.
  void hearProposal() {
    // The 4.2 s cover a proposal of a single four-second line. Quellor's has three lines and is
    // stepped through in his own test.
    d->OnTaskButtonPressed();
    seconds(4.2);
  }
  // Needs an open choice. The answer stands for 2 s, and the extra 0.2 s lets the talk ring come
  // back.
  void accept() {
    d->TaskStart();
    seconds(2.2);
  }
  // The reference points into the NPC's own definition. The NPC must be present and have at least
  // one task, as neither is checked here.
  const Task& task(const std::string& name) { return npc(name)->npc->tasks.front(); }
};

const std::string kIlvar = "Ilvar Nemby";
const std::string kCorvin = "Corvin Pumble";
const std::string kTharic = "Tharic Venmoor";
const std::string kWenna = "Wenna Ostrav";
const std::string kRudvik = "Rudvik Paldrane";
const std::string kQuellor = "Quellor Brackley";

}  // namespace

// Follows one task through all its states. The waits are chosen to stop shortly before and shortly
// after each change, so that both a line cut short and one that stays too long are caught.
TEST_F(TaskSchool, a_task_goes_from_proposal_through_deny_and_accept_to_one_completion_and_thanks) {
  talk(kIlvar);
  const Task& t = task(kIlvar);

  // Never asked: the proposal for 4 s, then the choice waits as long as it takes.
  d->OnTaskButtonPressed();
  // At 3.8 s the line must still stand; half a second later, at 4.3 s, the choice must be open.
  seconds(3.8);
  EXPECT_EQ(line(), text(t.textLocalized));
  EXPECT_FALSE(choiceOpen());
  seconds(0.5);
  EXPECT_TRUE(choiceOpen());
  EXPECT_EQ(d->taskInfoTxt->text(), text(t.taskInfoLocalized));
  seconds(20);
  EXPECT_TRUE(choiceOpen()) << "the choice waits for the player";
  EXPECT_FALSE(talkRingOpen());

  // Deny: its line stands 2 s, the talk ring returns, nothing is remembered.
  d->TaskDeny();
  seconds(0.3);
  EXPECT_EQ(line(), text(t.taskDenyLocalized));
  EXPECT_EQ(d->taskInfoTxt->text(), "");
  // The waits add up from the press: 0.3 + 1.5 = 1.8 s, still closed, and then 2.3 s, open again.
  seconds(1.5);
  EXPECT_FALSE(talkRingOpen());
  seconds(0.5);
  EXPECT_TRUE(talkRingOpen());
  EXPECT_EQ(line(), "");
  EXPECT_TRUE(d->knownTasks.empty());

  // Asked again: the same proposal; Accept, pressed twice, takes the task on once.
  hearProposal();
  EXPECT_TRUE(choiceOpen());
  d->TaskStart();
  // The second press finds the choice already answered. One known task, one objective and one
  // sketchbook below show that it added nothing.
  d->TaskStart();
  EXPECT_EQ(line(), text(t.taskStartLocalized));
  seconds(2.2);
  EXPECT_TRUE(talkRingOpen());
  EXPECT_EQ(names(d->knownTasks), Names{kIlvar});
  ASSERT_EQ(objectives->rows.size(), 1u);
  EXPECT_EQ(objectives->rows[0].first, "Help " + kIlvar);
  int sketchbooks = 0;
  for (auto* i : w.engine.findObjectsOfType<ItemInteractable>()) sketchbooks += i->item && i->item->itemID == questitems::kSketchbookId;
  EXPECT_EQ(sketchbooks, 1) << "his start action spawns the sketchbook once";

  // Without the item: the reminder for 4 s.
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(t.inProcessLocalized));
  // This makes 3.7 s since the press, just short of the reminder's four; the next wait brings it
  // to 4.2 s.
  seconds(3.4);
  EXPECT_FALSE(talkRingOpen());
  seconds(0.5);
  EXPECT_TRUE(talkRingOpen());

  // With two copies: every effect once, one copy taken.
  give(questitems::kSketchbookId, 2);
  // Read before the press because the reward is given at once, while the completion line is still
  // showing.
  const int before = reputation();
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(t.completeLocalized));
  EXPECT_EQ(hints->count(HintText::QuestCompleted), 1);
  // Just the general achievement, since Ilvar is not the rival here; the next test covers that
  // case.
  EXPECT_EQ(achievements->added, std::vector<int>{0});
  EXPECT_EQ(objectives->removals, 1);
  EXPECT_TRUE(objectives->rows.empty());
  EXPECT_EQ(reputation(), before + 10);
  EXPECT_EQ(names(d->completedTasks), Names{kIlvar});
  EXPECT_TRUE(d->knownTasks.empty());
  // Two copies were given and the task takes one.
  EXPECT_EQ(held(questitems::kSketchbookId), 1);
  EXPECT_EQ(npc(kIlvar)->relationship, Interactable::Relationship::Positive);
  seconds(4.0);
  EXPECT_TRUE(talkRingOpen());

  // Afterwards: the thanks for earlier, 4 s, and nothing else.
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(t.afterCompletionLocalized));
  seconds(4.0);
  EXPECT_TRUE(talkRingOpen());
  EXPECT_EQ(reputation(), before + 10);
  EXPECT_EQ(hints->count(HintText::QuestCompleted), 1);
  EXPECT_EQ(held(questitems::kSketchbookId), 1);
  EXPECT_EQ(names(d->completedTasks), Names{kIlvar});
}

TEST_F(TaskSchool, completing_the_rivals_task_also_grants_the_rivals_achievement) {
  Interactable* ilvar = talk(kIlvar);
  // Makes Ilvar the rival by pointing the hub at his definition. This has to be in place before
  // the completion, which is when the second achievement is granted.
  hub->rivalInfo = ilvar->npc;
  hearProposal();
  accept();
  give(questitems::kSketchbookId, 1);
  d->OnTaskButtonPressed();
  seconds(0.3);
  // The general achievement comes first and the rival's second; the comparison holds them to that
  // order.
  EXPECT_EQ(achievements->added, (std::vector<int>{0, 2}));
}

TEST_F(TaskSchool, help_me_on_a_task_taken_done_or_missing_adds_nothing_and_brings_the_talk_ring_back) {
  // Ilvar's task taken on; Corvin's... the NPCs in their three states.
  talk(kIlvar);
  hearProposal();
  accept();
  d->ForceStopTalk();
  talk(kTharic);
  // Tharic's task is put among the completed ones directly, as only his state matters here and not
  // the way to it.
  d->completedTasks.push_back(npc(kTharic)->npc);
  d->ForceStopTalk();

  struct Case {
    std::string name;
    std::string expected;
    double seconds;
  };
  // A task taken on and a task done answer with their own four-second lines. Wenna has nothing to
  // ask, so she gives the two-second refusal.
  const std::vector<Case> cases = {
      {kIlvar, text(task(kIlvar).inProcessLocalized), 4.0},
      {kTharic, text(task(kTharic).afterCompletionLocalized), 4.0},
      {kWenna, text(d->noThanksLStr), 2.0},
  };
  for (const Case& c : cases) {
    talk(c.name);
    // The lists are noted anew for each NPC, so that the checks below measure this conversation
    // alone.
    const auto known = names(d->knownTasks), done = names(d->completedTasks);
    const auto rows = objectives->rows.size();
    d->OpenAskButtons(true);
    seconds(0.3);
    d->OnHelpMeButtonPressed();
    seconds(0.3);
    EXPECT_EQ(line(), c.expected) << c.name;
    EXPECT_FALSE(choiceOpen()) << c.name;
    // Accept is pressed although no choice is open. The unchanged lists and objectives show that
    // it took nothing on.
    d->TaskStart();
    seconds(c.seconds);
    EXPECT_TRUE(talkRingOpen()) << c.name;
    EXPECT_EQ(line(), "") << c.name;
    EXPECT_EQ(names(d->knownTasks), known) << c.name;
    EXPECT_EQ(names(d->completedTasks), done) << c.name;
    EXPECT_EQ(objectives->rows.size(), rows) << c.name;
    d->ForceStopTalk();
  }
}

// Eight pieces complete the task but are not used up: 7 + 1 = 8 are held before it and 8 after it.
TEST_F(TaskSchool, corvin_counts_his_cheese_and_takes_exactly_eight_for_the_hat) {
  talk(kCorvin);
  hearProposal();
  accept();
  hv::GameObject* set = d->piecesOfCheeseQuestPrefab.live();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->activeSelf()) << "accepting lays the pieces out";

  give(questitems::kCheeseId, 7);
  d->OnTaskButtonPressed();
  seconds(0.3);
  // Looks for the digit alone, so the wording of the reminder may change as long as it names the
  // count.
  EXPECT_NE(line().find('7'), std::string::npos) << line();
  seconds(4.0);
  EXPECT_TRUE(d->completedTasks.empty());

  give(questitems::kCheeseId, 1);
  const int before = reputation();
  d->OnTaskButtonPressed();
  seconds(4.5);
  EXPECT_EQ(reputation(), before + 10);
  EXPECT_EQ(names(d->completedTasks), Names{kCorvin});
  EXPECT_EQ(held(questitems::kCheeseId), 8) << "the cheese stays with the player";
  hv::Transform* head = GameScript::HeadBone(hub->instantiatedPlayerModel.live());
  ASSERT_NE(head, nullptr);
  int hats = 0;
  // Each direct child of the head bone adds 1 if its name contains the word, otherwise 0. A hat
  // put on twice would give 2.
  for (int i = 0; i < head->childCount(); ++i) hats += head->child(i)->gameObject().name().find("Cheese") != std::string::npos;
  EXPECT_EQ(hats, 1);
}

// The task belongs to Tharic, but it is Wenna's button that completes it. She refuses without the
// letter, takes it while the task is open, and refuses again once it is done.
TEST_F(TaskSchool, wenna_completes_tharics_task_once_for_his_letter_and_never_without_it) {
  talk(kWenna);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(d->noThanksLStr));
  seconds(2.0);
  EXPECT_TRUE(talkRingOpen());
  d->ForceStopTalk();

  talk(kTharic);
  hearProposal();
  accept();
  EXPECT_EQ(held(questitems::kLoveLetterId), 1) << "Tharic hands over his letter";
  d->ForceStopTalk();

  const int before = reputation();
  talk(kWenna);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(d->wennaOstravLetterLStr));
  seconds(4.0);
  EXPECT_EQ(names(d->completedTasks), Names{kTharic});
  EXPECT_TRUE(d->knownTasks.empty());
  EXPECT_EQ(held(questitems::kLoveLetterId), 0);

  // A second letter finds the task done: no second reward.
  give(questitems::kLoveLetterId, 1);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(d->noThanksLStr));
  seconds(2.0);
  EXPECT_EQ(reputation(), before + 10);
  EXPECT_EQ(names(d->completedTasks), Names{kTharic});
  EXPECT_EQ(achievements->added, std::vector<int>{0});
  EXPECT_EQ(held(questitems::kLoveLetterId), 1);
}

// The order matters: accept, steal the tests, have Rudvik exchange them, put them back, then
// return to him for the completion.
TEST_F(TaskSchool, rudvik_swaps_the_tests_on_day_two_and_the_put_back_completes_his_task) {
  InfoHandlerScript* info = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(info, nullptr);
  info->dayCount = 2;
  Tests* tests = d->testsScript.live();
  ASSERT_NE(tests, nullptr);

  talk(kRudvik);
  hearProposal();
  accept();
  d->ForceStopTalk();
  tests->OnInteraction();
  ASSERT_EQ(held(questitems::kTestsId), 1);

  talk(kRudvik);
  const auto& swap = npc(kRudvik)->npc->messages.at(1).dialogues;
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(held(questitems::kTestsId), 0);
  EXPECT_EQ(line(), text(swap.at(0).localizedText));
  // The stolen tests go at the press, but the rewritten ones arrive later. At 4.3 s the second
  // line shows and nothing is held yet; at 6.3 s the item is there and the ring is open.
  seconds(4.0);
  EXPECT_EQ(line(), text(swap.at(1).localizedText));
  EXPECT_EQ(held(questitems::kRewrittenTestsId), 0);
  seconds(2.0);
  EXPECT_EQ(held(questitems::kRewrittenTestsId), 1);
  EXPECT_TRUE(talkRingOpen());
  d->ForceStopTalk();

  // The teacher close by when they go back reacts as to an armed player.
  Interactable* teacher = npc(Tests::kTeacherName);
  ASSERT_NE(teacher, nullptr);
  // Two metres is well within the four at which the teacher notices the tests being touched.
  teacher->transform().setPosition(tests->transform().position() + hv::Vec3{2, 0, 0});
  tests->OnInteraction();
  seconds(0.2);
  EXPECT_TRUE(tests->areRewrittenTestsOnTheTable);
  EXPECT_TRUE(teacher->isSuspiciousOfPlayer);

  const int before = reputation();
  talk(kRudvik);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(names(d->completedTasks), Names{kRudvik});
  EXPECT_TRUE(info->noticedBySenpai);
  EXPECT_EQ(reputation(), before + 10);
}

// The task is taken and the stolen tests are carried, so the day is the one condition left that
// can make him refuse.
TEST_F(TaskSchool, rudvik_says_no_thanks_on_any_other_day_even_with_his_task_taken) {
  InfoHandlerScript* info = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(info, nullptr);
  info->dayCount = 3;
  d->knownTasks.push_back(npc(kRudvik)->npc);
  give(questitems::kTestsId, 1);
  talk(kRudvik);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(d->noThanksLStr));
  seconds(2.0);
  EXPECT_TRUE(talkRingOpen());
  EXPECT_EQ(held(questitems::kTestsId), 1);
  EXPECT_TRUE(d->completedTasks.empty());
}

TEST_F(TaskSchool, quellor_takes_the_katana_from_whichever_slot_holds_it_and_logs_nothing) {
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  auto tools = ListOfTools::load(w.engine);
  ASSERT_TRUE(tools);
  ToolRef katana = tools->byId(questitems::kKatanaToolId);
  ASSERT_TRUE(katana);
  std::vector<std::string> warnings;
  // The listener writes into a local list by reference, so it must be removed before the test
  // ends. Messages from the start of the day are not counted, as it is added after SetUp.
  auto listener = hv::Log::addListener([&](hv::LogLevel level, std::string_view m) {
    if (level >= hv::LogLevel::Warning) warnings.emplace_back(m);
  });

  Interactable* quellor = talk(kQuellor);
  const Task& t = task(kQuellor);
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(line(), text(t.textLocalized));
  // The proposal has three lines of 4 s each: the second shows at 4.3 s, the third at 8.3 s, and
  // the choice opens at 12.3 s.
  seconds(4.0);
  EXPECT_EQ(line(), text(t.textLocalizedNextMessages.at(0)));
  seconds(4.0);
  EXPECT_EQ(line(), text(t.textLocalizedNextMessages.at(1)));
  EXPECT_FALSE(choiceOpen());
  seconds(4.0);
  EXPECT_TRUE(choiceOpen());
  accept();

  // Puts the katana into the hands slot through the calls meant for a loaded save, so no pick-up
  // has to be played, and makes that slot the active one.
  hands->AssignSlotFromSave(InteractionScript::kHandsSlot, katana, false, false);
  hands->SetActiveSlotFromSave(InteractionScript::kHandsSlot);
  const int before = reputation();
  d->OnTaskButtonPressed();
  seconds(0.3);
  EXPECT_EQ(hands->DoesHaveSpecificWeapon(questitems::kKatanaToolId), nullptr);
  // With the active slot emptied, the hands fall back to slot 0.
  EXPECT_EQ(hands->ActiveSlotPublic(), 0);
  EXPECT_EQ(names(d->completedTasks), Names{kQuellor});
  seconds(4.0);
  EXPECT_FALSE(d->isTalking) << "the hand-over ends the conversation";
  EXPECT_TRUE(quellor->isDistracted && quellor->isShocked && quellor->disableVision);
  EXPECT_EQ(reputation(), before) << "no reputation for the katana";
  hv::Log::removeListener(listener);
  // The message after the check is evaluated only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}
