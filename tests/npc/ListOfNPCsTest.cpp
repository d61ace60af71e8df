/*
 * Checks how a roster of NPCs is read from JSON, validated, linked and written back. The Shipped
 * tests load the game's own roster once per test and look at its content: variety, texts,
 * schedules and a round trip. The others build tiny rosters in memory, break one thing and check
 * which entries stay and how many problems are reported. Schedules name other NPCs in the JSON and
 * point to them after loading, so names, links and the roster's lifetime are tested together.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "npc/ListOfNPCs.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "support/TestWorld.h"

namespace {

using nlohmann::json;
using Kind = Schedule::TypeOfEvent;

// Each entry its own id, as the validator asks.
json minimalEntry(const std::string& name) {
  // Counts on through all tests of the run and starts at 100, so generated ids never meet the
  // small ones that tests set by hand.
  static int nextId = 100;
  return json{{"npcID", nextId++}, {"npcName", name}, {"schedules", json::array({json{{"startOfEvent", 830}, {"typeOfEvent", 2}, {"endOfEvent", 925}}})}};
}

// The new entry lands at index 1, behind the one from 830 to 925, so it has to start at 830 or
// later unless the test wants it refused for its order.
json entryWith(const std::string& name, json schedule) {
  json e = minimalEntry(name);
  e["schedules"].push_back(schedule);
  return e;
}

// A complete meeting, with a partner and one destination, so a test that changes a single part
// knows why the entry is dropped.
json meet(const std::string& other) {
  return json{{"startOfEvent", 1035}, {"typeOfEvent", 3}, {"endOfEvent", 1100}, {"npc", other},
              {"destinations", json::array({json{{"destination", {{"x", 1}, {"y", 0}, {"z", 2}}}}})}};
}

struct Shipped : ::testing::Test {
  hvtest::TestWorld w{"roster"};
  std::shared_ptr<ListOfNPCs> roster;
  // The 12 is the number of seats in the scene, so bench ids from 0 to 11 are accepted.
  void SetUp() override {
    auto j = w.engine.resources().loadJson(ListOfNPCs::kResourcePath);
    ASSERT_TRUE(j);
    std::vector<std::string> problems;
    roster = ListOfNPCs::FromJson(*j, &problems, 12);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  // The pointer comes from Share, which ties it to the roster, and is null when no NPC has the id.
  std::shared_ptr<const NPCScript> byId(int id) {
    for (auto& n : roster->npcs)
      if (n.npcID == id) return roster->Share(&n);
    return nullptr;
  }
};

TEST_F(Shipped, roster_holds_every_kind_of_npc_the_rules_single_out) {
  EXPECT_GE(roster->npcs.size(), 24u);
  for (int id : {14, 36, 39, 40, 48, 50}) EXPECT_TRUE(byId(id)) << "no NPC with id " << id;
  for (const char* name : {"Idrina Havercroft", "Tovali Quenby", "Lirette Quenby", "Yselde Dornquist", "Mirel Castwell",
                           "Essaly Torvanelle", "Sabeth Lunwick", "Adelrik Prane", "Velisse Korunda", "Rudvik Paldrane",
                           "Balstrom Olvenka", "Nessaly Ferrow", "Corvin Pumble", "Bodric Tamsk", "Tharic Venmoor",
                           "Wenna Ostrav", "Quellor Brackley", "Ilvar Nemby"})
    EXPECT_TRUE(roster->Find(name)) << name;
  // Sets, so repeated values count once and their size is the number of different personalities in
  // the roster.
  std::set<int> personalities, defenses;
  // Each flag turns true with the first NPC that fits and stays so; one example of each kind in
  // the whole roster is enough.
  bool smoker = false, eater = false, optionalStalker = false, follower = false, meeting = false, responsibleTeacher = false;
  for (auto& n : roster->npcs) {
    personalities.insert(static_cast<int>(n.personality));
    defenses.insert(static_cast<int>(n.selfDefense));
    for (auto& s : n.schedules) {
      smoker |= s.isSmoking;
      eater |= s.eatBento;
      if (s.typeOfEvent == Kind::StalkPlayerOptionally) optionalStalker |= n.alternativeSchedule.destinations.size() > 0;
      if (s.typeOfEvent == Kind::FollowStudent) follower |= s.npc != nullptr;
      if (s.typeOfEvent == Kind::ClassmateInteraction) {
        // A pair: the classmate meets this NPC back in the same window.
        ASSERT_NE(s.npc, nullptr);
        // The partner must point back at this very element, so the loops have to run by reference;
        // the address of a copy would never match. An equal start time rules out a partner who
        // comes at another hour.
        for (auto& back : s.npc->schedules)
          meeting |= back.typeOfEvent == Kind::ClassmateInteraction && back.npc == &n && back.startOfEvent == s.startOfEvent;
      }
    }
    responsibleTeacher |= n.npcID == 48 && n.personality == NPCScript::Personality::Responsible && n.isAnEnforcer;
  }
  EXPECT_EQ(personalities.size(), 5u);
  EXPECT_TRUE(defenses.count(1) && defenses.count(2));
  EXPECT_TRUE(smoker && eater && optionalStalker && follower && meeting && responsibleTeacher);
}

TEST_F(Shipped, every_definition_has_its_paths_and_localized_lines) {
  auto& loc = w.engine.localization();
  for (auto& n : roster->npcs) {
    SCOPED_TRACE(n.npcName);
    EXPECT_FALSE(n.normalModelPath.empty());
    EXPECT_FALSE(n.LOD_ModelPath.empty());
    EXPECT_FALSE(n.ragdollModelPath.empty());
    EXPECT_FALSE(n.contactIconPath.empty());
    EXPECT_TRUE(loc.hasEntry(n.localizedDescription.table, n.localizedDescription.key));
    // These two assertions guard the indexing below; only the first line of the first message is
    // looked up.
    ASSERT_FALSE(n.messages.empty());
    ASSERT_FALSE(n.messages[0].dialogues.empty());
    auto& greeting = n.messages[0].dialogues[0].localizedText;
    EXPECT_TRUE(loc.hasEntry(greeting.table, greeting.key));
    EXPECT_TRUE(loc.hasEntry(n.goodbyes.localizedGoodbye.table, n.goodbyes.localizedGoodbye.key));
    for (auto& t : n.tasks) EXPECT_TRUE(loc.hasEntry(t.textLocalized.table, t.textLocalized.key));
  }
}

// Times are written as hours and minutes in one number, so 925 is 9:25. Everyone starts at 800,
// ends by going home and has no gap in between.
TEST_F(Shipped, student_schedules_follow_the_clock_periods) {
  // The three classes of the day, as the clock's reminders and the class jumps have them.
  const std::vector<std::pair<int, int>> classes{{830, 925}, {935, 1035}, {1100, 1200}};
  for (auto& n : roster->npcs) {
    SCOPED_TRACE(n.npcName);
    ASSERT_FALSE(n.schedules.empty());
    EXPECT_EQ(n.schedules.front().startOfEvent, 800);
    EXPECT_EQ(n.schedules.back().typeOfEvent, Kind::GoHome);
    std::vector<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < n.schedules.size(); ++i) {
      auto& s = n.schedules[i];
      if (s.typeOfEvent == Kind::ClassTime) seen.push_back({s.startOfEvent, s.endOfEvent});
      // No gaps: each entry starts where the one before ended.
      if (i > 0) {
        EXPECT_EQ(s.startOfEvent, n.schedules[i - 1].endOfEvent);
      }
    }
    // Ids 47 to 50 are free from the three classes only; the start, the end and the gapless order
    // were already checked for them too.
    bool staff = n.npcID >= 47 && n.npcID <= 50;
    if (!staff) {
      // Comparing the whole list fails on a missing class, an extra one or a wrong order alike.
      EXPECT_EQ(seen, classes);
    }
  }
}

// Compares two written forms, not the shipped file with a written one, so defaults filled in while
// loading do not count as a difference.
TEST_F(Shipped, roster_survives_a_round_trip_unchanged) {
  json once = roster->ToJson();
  auto again = ListOfNPCs::FromJson(once);
  EXPECT_EQ(again->npcs.size(), roster->npcs.size());
  EXPECT_EQ(again->ToJson(), once);
}

// Each case puts one broken entry between two good ones. Both neighbours have to survive in their
// order, and the broken one has to cost exactly one problem and one logged error.
TEST(ListOfNPCs, validator_drops_broken_entries_and_keeps_the_rest) {
  hvtest::TestWorld w("validator");
  struct Case {
    const char* what;
    json entry;
  };
  json noDest = {{"startOfEvent", 900}, {"typeOfEvent", 1}, {"endOfEvent", 930}};
  json followNobody = {{"startOfEvent", 900}, {"typeOfEvent", 4}, {"endOfEvent", 930}};
  // With 12 seats the last valid id is 11, so 12 is the first one refused.
  json seat = {{"startOfEvent", 1200}, {"typeOfEvent", 5}, {"endOfEvent", 1300}, {"benchID", 12}};
  json negativeSeat = {{"startOfEvent", 1200}, {"typeOfEvent", 5}, {"endOfEvent", 1300}, {"benchID", -1}};
  json badKind = {{"startOfEvent", 900}, {"typeOfEvent", 12}, {"endOfEvent", 930}};
  json badSide = {{"startOfEvent", 900}, {"typeOfEvent", 6}, {"endOfEvent", 930}, {"followFromSide", 3}};
  // Valid in itself, but it follows the entry that starts at 830, so 700 breaks the order.
  json backwards = {{"startOfEvent", 700}, {"typeOfEvent", 6}, {"endOfEvent", 730}};
  json inverted = {{"startOfEvent", 1000}, {"typeOfEvent", 6}, {"endOfEvent", 930}};
  json optionalNoAlt = {{"startOfEvent", 900}, {"typeOfEvent", 9}, {"endOfEvent", 930}};
  json gender = minimalEntry("Gender");
  gender["gender"] = 2;
  json personality = minimalEntry("Personality");
  personality["personality"] = 5;
  json defense = minimalEntry("Defense");
  defense["selfDefense"] = -1;
  json nation = minimalEntry("Nation");
  nation["nationality"] = 9;
  json wrongType = minimalEntry("WrongType");
  wrongType["npcID"] = "seven";
  json optional = entryWith("OptionalNoAlt", optionalNoAlt);
  optional.erase("alternativeSchedule");
  json negativeId = minimalEntry("NegativeId");
  negativeId["npcID"] = -4;
  json wideId = minimalEntry("WideId");
  wideId["npcID"] = 4294967297LL;  // wraps to 1 when read as an int
  // Since 0 is a valid gender, this entry would slip through if the range were checked only after
  // narrowing to an int.
  json wideGender = minimalEntry("WideGender");
  wideGender["gender"] = 4294967296LL;  // wraps to 0
  json repeatedId = minimalEntry("RepeatedId");
  repeatedId["npcID"] = 1;
  // One minute past 2400, the last time accepted.
  json pastMidnight = {{"startOfEvent", 1505}, {"typeOfEvent", 6}, {"endOfEvent", 2401}};
  // The last two digits are minutes, so 1559 is followed by 1600 and 1560 is no time at all,
  // although it lies between the two as a number.
  json sixtyMinutes = {{"startOfEvent", 1560}, {"typeOfEvent", 6}, {"endOfEvent", 1600}};
  json timeAsText = {{"startOfEvent", "noon"}, {"typeOfEvent", 6}, {"endOfEvent", 1600}};
  json farAway = meet("Keeper");
  // A finite double, but far above the largest float of about 3.4e38, so storing it in a vector
  // would lose the value.
  farAway["destinations"][0]["destination"]["z"] = 1e300;
  json hidingNowhere = minimalEntry("HidingNowhere");
  hidingNowhere["HidingPoint"] = {{"x", -1e300}};
  const Case cases[] = {
      {"stay without destination", entryWith("NoDest", noDest)},
      {"follow without npc", entryWith("FollowNobody", followNobody)},
      {"meeting an unknown npc", entryWith("MeetsGhost", meet("Ghost"))},
      {"seat past the scene's seats", entryWith("Seat", seat)},
      {"negative seat", entryWith("NegSeat", negativeSeat)},
      {"kind out of range", entryWith("BadKind", badKind)},
      {"side out of range", entryWith("BadSide", badSide)},
      {"entry earlier than the one before", entryWith("Backwards", backwards)},
      {"entry ending before it starts", entryWith("Inverted", inverted)},
      {"optional stalking without an alternative", optional},
      {"gender out of range", gender},
      {"personality out of range", personality},
      {"self-defence out of range", defense},
      {"nationality out of range", nation},
      {"id of the wrong type", wrongType},
      {"no name", json{{"npcID", 3}}},
      {"negative id", negativeId},
      {"id past 32 bits", wideId},
      {"gender past 32 bits", wideGender},
      {"id of an earlier entry", repeatedId},
      {"time past 24:00", entryWith("PastMidnight", pastMidnight)},
      {"time with 60 minutes", entryWith("SixtyMinutes", sixtyMinutes)},
      {"time of the wrong type", entryWith("TimeAsText", timeAsText)},
      {"destination beyond a float", entryWith("FarAway", farAway)},
      {"hiding point beyond a float", hidingNowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json first = minimalEntry("Keeper");
    // The fixed id gives the repeated id something to collide with, and the name gives the meeting
    // in farAway a partner that exists.
    first["npcID"] = 1;
    json roster = {{"npcs", json::array({first, c.entry, minimalEntry("Keeper2")})}};
    std::vector<std::string> problems;
    // Made anew in each round, so errors of earlier cases are not counted.
    hvtest::LogCounter errors(hv::LogLevel::Error);
    auto r = ListOfNPCs::FromJson(roster, &problems, 12);
    ASSERT_EQ(r->npcs.size(), 2u);
    EXPECT_EQ(r->npcs[0].npcName, "Keeper");
    EXPECT_EQ(r->npcs[1].npcName, "Keeper2");
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(errors.count, 1);
  }
}

// The ids differ, so the name is the only clash; it has to be unique because schedules refer to
// NPCs by name.
TEST(ListOfNPCs, duplicate_name_keeps_the_first_entry) {
  hvtest::TestWorld w("dupes");
  json first = minimalEntry("Twin");
  first["npcID"] = 1;
  json second = minimalEntry("Twin");
  second["npcID"] = 2;
  std::vector<std::string> problems;
  auto r = ListOfNPCs::FromJson(json{{"npcs", json::array({first, second})}}, &problems);
  ASSERT_EQ(r->npcs.size(), 1u);
  EXPECT_EQ(r->npcs[0].npcID, 1);
  EXPECT_EQ(problems.size(), 1u);
}

// Broken falls for its personality, A because it needs Broken, and B because it needs A, which
// makes three problems. C and D need only each other and stay, so a mutual need is no reason to
// drop either.
TEST(ListOfNPCs, dropping_an_npc_drops_those_whose_schedules_need_it) {
  hvtest::TestWorld w("cascade");
  json broken = minimalEntry("Broken");
  broken["personality"] = 9;
  json a = entryWith("A", meet("Broken"));
  json b = entryWith("B", meet("A"));
  json c = entryWith("C", meet("D"));
  json d = entryWith("D", meet("C"));
  std::vector<std::string> problems;
  auto r = ListOfNPCs::FromJson(json{{"npcs", json::array({broken, a, b, c, d})}}, &problems);
  std::vector<std::string> names;
  for (auto& n : r->npcs) names.push_back(n.npcName);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(problems.size(), 3u);
  // The pair that stays is linked to each other.
  EXPECT_EQ(r->npcs[0].schedules[1].npc, &r->npcs[1]);
  // The links are addresses inside the final list, where C has moved from place 3 to 0 and D from
  // 4 to 1. Linking before the drops would leave them pointing at the old places.
  EXPECT_EQ(r->npcs[1].schedules[1].npc, &r->npcs[0]);
}

// An array at the top, a number in place of the list and plain text each log one error and still
// return a roster, so callers get an empty one and not a null.
TEST(ListOfNPCs, a_roster_without_a_list_loads_empty_with_an_error) {
  hvtest::TestWorld w("empty");
  hvtest::LogCounter errors(hv::LogLevel::Error);
  for (const json& j : {json::array(), json{{"npcs", 3}}, json("text")}) EXPECT_TRUE(ListOfNPCs::FromJson(j)->npcs.empty());
  EXPECT_EQ(errors.count, 3);
}

TEST(ListOfNPCs, lookup_finds_by_exact_name_and_keeps_the_roster_alive) {
  hvtest::TestWorld w("find");
  std::shared_ptr<const NPCScript> held;
  {
    auto r = ListOfNPCs::FromJson(json{{"npcs", json::array({entryWith("C", meet("D")), entryWith("D", meet("C"))})}});
    EXPECT_FALSE(r->Find("c"));
    EXPECT_FALSE(r->Find("E"));
    // Two NPCs fill the places 0 and 1, so 2 is the first index past the end and gives null.
    EXPECT_FALSE(r->At(2));
    // The block's end releases r, so this one pointer has to keep the whole roster alive: C's
    // schedule points at D, a different element of the same list.
    held = r->Find("C");
  }
  ASSERT_TRUE(held);
  ASSERT_NE(held->schedules[1].npc, nullptr);
  EXPECT_EQ(held->schedules[1].npc->npcName, "D");
}

}  // namespace
