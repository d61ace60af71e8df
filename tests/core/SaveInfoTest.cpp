/*
 * Exercises the save record by itself, with no engine world: writing it as JSON, reading it back,
 * rounding numbers and judging slot names. fullRecord supplies one valid record with its keys
 * filled, and most tests damage a single part of its text before handing it to FromJson together
 * with callbacks that decide which names exist. The reader either turns the whole record down and
 * gives a reason, or returns a record with unusable entries dropped or reset. Because it checks
 * fields against each other, the base record has to stay consistent, or unrelated cases start to
 * fail.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstring>
#include <set>

#include "core/SaveInfo.h"

namespace {

// Every student named in fullRecord has to be listed here, since the reader drops or empties names
// it does not know and the round trip would no longer match.
const std::set<std::string> kRoster{"Lirette Quenby", "Mirel Castwell", "Ondine Marrow", "Pell Sturrock", "Cassia Wendt",
                                    "Tamsin Leor",    "Wenna Ostrav",   "Velisse Korunda", "Corvin Pumble", "Ilvar Nemby",
                                    "Bodric Tamsk",   "Tharic Venmoor", "Sabeth Lunwick", "Quellor Brackley"};

// The groups differ on purpose: Cassia Wendt is on the roster but not playable. With an item count
// of 20, the index "99" is out of range while "3" and "7" are accepted.
SaveInfo::Names names() {
  SaveInfo::Names n;
  n.isRosterName = [](const std::string& s) { return kRoster.count(s) > 0; };
  n.isPlayable = [](const std::string& s) { return s == "Lirette Quenby" || s == "Mirel Castwell"; };
  n.isAccessory = [](const std::string& s) { return s == "Bow" || s == "Glasses"; };
  n.itemCount = 20;
  return n;
}

// A body needs exactly 16 poses; one with 15 is skipped by the reader. The base shifts x so that
// two bodies do not share poses, and the other numbers have at most three decimals, so rounding
// leaves them alone.
std::vector<PosAndRot> pose16(float base) {
  std::vector<PosAndRot> v;
  for (int i = 0; i < 16; ++i) v.push_back(PosAndRot({base + i, 0.5f, -1.062f}, {0, 0.707f, 0, 0.707f}));
  return v;
}

// Every one of the record's keys away from its default.
SaveInfo fullRecord() {
  // Some fields depend on others. The active slot needs an assigned tool and, for the bag slots,
  // the worn bag; the box victim must be the prisoner; and a body lying about must not also be in
  // a store. Keep these in step when changing a value.
  SaveInfo s;
  // The negative zero is deliberate: it equals 0.0f under ==, so only a bit comparison shows
  // whether its sign survived the text.
  s.playerPosition = {1.062f, -0.0f, -44.25f};
  s.playerRotation = {0, 0.38268343f, 0, 0.9238795f};
  s.charName = "Lirette Quenby";
  s.headAccessory = "Bow";
  s.faceAccessory = "Glasses";
  s.mindControlledCharInfo = {true, "Ondine Marrow"};
  s.playerSanityLevel = "62";
  s.reputationData = ReputationData{-12, 40};
  s.ingameMoney = 35;
  s.hours = 10;
  s.minutes = 0;
  s.dayCount = 3;
  s.notKillingRivalStreak = 1;
  s.KillingRivalStreak = 2;
  s.countOfStudentsWhoDiedToday = 4;
  s.isRivalDead = true;
  s.deadNPCS = {"Cassia Wendt", "Tamsin Leor"};
  s.listOfStudentsWhoDiedToday = {"Tamsin Leor"};
  s.goneStudents = {"Bodric Tamsk"};
  // The stores use names that do not occur in ragdollInfos, because a stored body whose name also
  // lies as a ragdoll is skipped.
  s.bodiesInSewer = {{"Sabeth Lunwick", CorpsePropertiesScript::BodyState::Tranquilized}};
  s.bodiesInIncinerator = {{"Quellor Brackley", CorpsePropertiesScript::BodyState::Dead}};
  s.listOfStudentsWhoLeftSchool = {{"Bodric Tamsk", true}};
  s.relationships = {{"Wenna Ostrav", 2}, {"Ilvar Nemby", 1}};
  s.senpaiEndingBroken = true;
  s.senpaiAttractionLevel = 3;
  s.isNoticedBySenpai = true;
  s.isSpottedByCamera = true;
  s.isSpottedByMetalDetector = true;
  s.knownTasks = {"Ilvar Nemby"};
  s.completedTasks = {"Corvin Pumble"};
  s.rivalInfo = "Velisse Korunda";
  s.kidnappedNPC = "Pell Sturrock";
  s.framedNPC = "Wenna Ostrav";
  s.controlledPuppetNPC = {true, "Pell Sturrock"};
  // Two copies of item 3: repeats are kept here, unlike in deadNPCS, where a second mention of a
  // name is dropped.
  s.items = {"3", "3", "7"};
  s.gameMode = 1;
  s.currentPlace = 1;
  s.bloodSplatterlevel = 2;
  // The index counts from zero, so 4 selects toolIDSlot5, which is assigned below; an unassigned
  // slot would be read back as 0.
  s.activeToolSlot = 4;
  s.toolIDSlot1 = {true, 1, true, false};
  s.toolIDSlot2 = {true, 2, false, true};
  s.isWearingBag = true;
  s.toolIDSlot3 = {true, 5, true, true};
  s.toolIDSlot4 = {true, 13, false, false};
  s.toolIDSlot5 = {true, 24, false, true};
  s.serializableTransformInfos = {{"Wenna Ostrav", true, {2, 0, -30}, 1, 15}};
  s.ragdollInfos = {{"Cassia Wendt", 2, {true, 4}, pose16(1)}, {"Tamsin Leor", 1, {}, pose16(-3)}};
  s.toolsOnGroundInfos = {{3, true, true, PosAndRot({4.5f, 0.25f, -2}, {0, 0, 0, 1})}};
  s.bodiesInLimitedSpots = {{"Tharic Venmoor", 2, 3}};
  s.policeSecondsLeft = 97;
  // Has to equal kidnappedNPC, otherwise the reader empties it.
  s.kidnapBoxVictim = "Pell Sturrock";
  return s;
}

// Compares bit patterns, so 0.0f and -0.0f count as different, which == would not notice.
bool bitEqual(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

TEST(SaveInfo, a_full_record_is_written_compact_in_declaration_order_and_reads_back_field_by_field) {
  SaveInfo s = fullRecord();
  auto text = s.ToJson();
  ASSERT_TRUE(text);
  // No whitespace outside strings.
  bool inString = false;
  for (std::size_t i = 0; i < text->size(); ++i) {
    char c = (*text)[i];
    // Flips at each quote that has no backslash before it, so the space in "Wenna Ostrav" is
    // allowed while one between two keys is not.
    if (c == '"' && (i == 0 || (*text)[i - 1] != '\\')) inString = !inString;
    if (!inString) ASSERT_FALSE(c == ' ' || c == '\n' || c == '\t' || c == '\r') << "at " << i;
  }
  // The written order is part of what is tested. A new field goes in here at its declared
  // position, and the count checked below rises with it.
  const std::vector<std::string> kKeys{
      "gameVersion", "playerPosition", "playerRotation", "charName", "headAccessory", "faceAccessory", "mindControlledCharInfo",
      "playerSanityLevel", "reputationData", "ingameMoney", "hours", "minutes", "dayCount", "notKillingRivalStreak",
      "KillingRivalStreak", "countOfStudentsWhoDiedToday", "isRivalDead", "deadNPCS", "listOfStudentsWhoDiedToday",
      "goneStudents", "bodiesInSewer", "bodiesInIncinerator", "listOfStudentsWhoLeftSchool", "relationships",
      "senpaiEndingBroken", "senpaiAttractionLevel", "isNoticedBySenpai", "isSpottedByCamera", "isSpottedByMetalDetector",
      "knownTasks", "completedTasks", "rivalInfo", "kidnappedNPC", "framedNPC", "controlledPuppetNPC", "items", "gameMode",
      "currentPlace", "bloodSplatterlevel", "activeToolSlot", "toolIDSlot1", "toolIDSlot2", "isWearingBag", "toolIDSlot3",
      "toolIDSlot4", "toolIDSlot5", "serializableTransformInfos", "ragdollInfos", "toolsOnGroundInfos",
      "bodiesInLimitedSpots", "policeSecondsLeft", "kidnapBoxVictim"};
  // ordered_json keeps the order of the text; plain nlohmann::json sorts its keys and would hide a
  // misplaced one.
  auto ordered = nlohmann::ordered_json::parse(*text);
  std::vector<std::string> keys;
  for (auto& [k, v] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(keys.size(), 52u);

  std::string why;
  auto back = SaveInfo::FromJson(*text, SaveInfo::Reader::School, names(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, s);
  EXPECT_TRUE(bitEqual(back->playerPosition.y, -0.0f));
  EXPECT_TRUE(bitEqual(back->playerPosition.x, 1.062f));
  // Widened to double, 1.062f is about 1.06200004; the text must carry the short float form
  // instead of that tail.
  EXPECT_NE(text->find("\"x\":1.062,"), std::string::npos);
  EXPECT_NE(text->find("\"y\":-0.0,"), std::string::npos);
  // Written again, the record is the same text.
  EXPECT_EQ(back->ToJson(), text);
}

TEST(SaveInfo, rounding_follows_the_table) {
  EXPECT_EQ(SaveInfo::SanityText(62.5f), "62");
  EXPECT_EQ(SaveInfo::SanityText(63.5f), "64");
  EXPECT_EQ(SaveInfo::SanityText(100.0f), "100");
  EXPECT_TRUE(bitEqual(PosAndRot::R(1.0625f), 1.062f));
  EXPECT_TRUE(bitEqual(PosAndRot::R(1.1875f), 1.188f));
  EXPECT_EQ(PosAndRot::R(0.0005f), 0.0f);
  EXPECT_TRUE(bitEqual(PosAndRot::R(0.0055f), 0.006f));
  EXPECT_EQ(SaveInfo::RoundNpcPosition(2.5f), 2.0f);
  EXPECT_EQ(SaveInfo::RoundNpcPosition(3.5f), 4.0f);
  EXPECT_EQ(SaveInfo::RoundNpcPosition(-2.5f), -2.0f);
  // Cut toward zero, so -12.7 gives -12, where rounding down would give -13.
  EXPECT_EQ(SaveInfo::TruncateReputation(-12.7f), -12);
  EXPECT_EQ(SaveInfo::TruncateReputation(12.7f), 12);
  // The constructor itself rounds, position and rotation alike, so a PosAndRot already holds its
  // rounded values before it is written.
  PosAndRot p({1.0625f, 1.1875f, 0.0055f}, {0.0005f, 0, 0, 1});
  EXPECT_EQ(p.pos, (hv::Vec3{1.062f, 1.188f, 0.006f}));
  EXPECT_EQ(p.rot.x, 0.0f);
}

// JSON has no form for NaN or infinity, and nlohmann would write null, which the reader refuses
// for a number. One such value deep inside a list is enough to stop the whole record, with the
// reason passed back.
TEST(SaveInfo, a_number_that_is_not_finite_is_never_written) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SaveInfo s = fullRecord();
    s.toolsOnGroundInfos[0].posAndRotation.pos.x = bad;
    std::string why;
    EXPECT_FALSE(s.ToJson(&why));
    EXPECT_NE(why.find("not finite"), std::string::npos);
  }
}

// Each file breaks one read rule. `refused` means the whole record is turned down; otherwise the
// check looks at what the reader made of it.
struct HostileCase {
  const char* name;
  std::string text;
  bool refused;
  // Stays null for refused cases, where there is no record to look at.
  std::function<void(const SaveInfo&)> check = nullptr;
};

// The value is JSON text, so a string needs its own quotes: "\"3\"" stores a string and "3" a
// number. An existing key keeps its place and a new one is appended at the end.
std::string withKey(const std::string& key, const std::string& value) {
  auto j = nlohmann::ordered_json::parse(*fullRecord().ToJson());
  j[key] = nlohmann::ordered_json::parse(value);
  return j.dump();
}

// Takes the key out entirely, which is not the same as null: a missing number gets its default,
// while null in its place refuses the record.
std::string without(const std::string& key) {
  auto j = nlohmann::ordered_json::parse(*fullRecord().ToJson());
  j.erase(key);
  return j.dump();
}

TEST(SaveInfo, hostile_files_are_refused_or_cut_down_by_the_typed_reader) {
  std::string big = *fullRecord().ToJson();
  // Goes in just before the closing brace, so the result is still valid JSON with one unknown key.
  // Unknown keys are otherwise ignored, which leaves the size as the reason to refuse it.
  big.insert(big.size() - 1, ",\"padding\":\"" + std::string(2u << 20, 'a') + "\"");
  std::string full = *fullRecord().ToJson();
  // One valid name 300 times over: the length of the list alone refuses it, even though the
  // repeats would shrink to a single entry.
  std::string list300 = "[";
  for (int i = 0; i < 300; ++i) list300 += std::string(i ? "," : "") + "\"Cassia Wendt\"";
  list300 += "]";
  std::string tools65 = "[";
  for (int i = 0; i < 65; ++i) tools65 += std::string(i ? "," : "") + R"({"toolID":3})";
  tools65 += "]";
  // Copies the keys back to front into a new object, to show that the reader finds them by name
  // and not by position.
  auto reversed = [&] {
    auto j = nlohmann::ordered_json::parse(full);
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) r[*it] = j[*it];
    return r.dump();
  }();
  // NaN is not valid JSON, so withKey could not parse it and the text is patched directly; 12 is
  // the length of "dayCount":3 with its quotes.
  std::string nan = full;
  nan.replace(nan.find("\"dayCount\":3"), 12, "\"dayCount\":NaN");
  // Only the first body loses a pose, so the second must come through untouched.
  std::string fifteenPoses = [&] {
    auto j = nlohmann::ordered_json::parse(full);
    j["ragdollInfos"][0]["posAndRotofChildren"].erase(0);
    return j.dump();
  }();
  // Index 2 is toolIDSlot3, which is assigned in the base record, so the missing bag is the only
  // thing wrong with the choice.
  std::string bagSlotWithoutBag = [&] {
    auto j = nlohmann::ordered_json::parse(full);
    j["isWearingBag"] = false;
    j["activeToolSlot"] = 2;
    return j.dump();
  }();
  // The bytes are put in after the dump, because nlohmann throws when asked to dump invalid UTF-8.
  // 0xFF and 0xFE cannot occur in valid text.
  std::string badUtf8 = withKey("framedNPC", "\"Wenna\"");
  badUtf8.replace(badUtf8.find("Wenna"), 5, "W\xff\xfe");

  // Two kinds of damage. A wrong JSON type, a number outside its range, an overlong list or a
  // character who cannot be played refuses the whole record. An unknown name elsewhere, a bad list
  // entry or a slot that cannot be active costs only that entry or field, and the rest is still
  // read.
  std::vector<HostileCase> cases{
      {"a number in a string", withKey("dayCount", "\"3\""), true},
      {"null for a number", withKey("ingameMoney", "null"), true},
      {"a float in an integer field", withKey("dayCount", "2.7"), true},
      {"an integer beyond 32 bits", withKey("ingameMoney", "4294967296"), true},
      {"a float beyond float range", withKey("playerPosition", R"({"x":1e300,"y":0,"z":0})"), true},
      {"a player outside the world", withKey("playerPosition", R"({"x":50000,"y":0,"z":0})"), true},
      {"NaN is no JSON", nan, true},
      {"game mode 2", withKey("gameMode", "2"), true},
      {"place 3", withKey("currentPlace", "3"), true},
      {"blood level 4", withKey("bloodSplatterlevel", "4"), true},
      {"version 59", withKey("gameVersion", "59"), true},
      {"reputation 251", withKey("reputationData", R"({"currentReputation":251,"dynamicReputation":0})"), true},
      {"sanity 101", withKey("playerSanityLevel", "\"101\""), true},
      {"negative money", withKey("ingameMoney", "-1"), true},
      {"negative streak", withKey("KillingRivalStreak", "-3"), true},
      {"day 0 at school", withKey("dayCount", "0"), true},
      {"day 10000", withKey("dayCount", "10000"), true},
      {"hour 100", withKey("hours", "100"), true},
      {"minute 60", withKey("minutes", "60"), true},
      {"attraction 6", withKey("senpaiAttractionLevel", "6"), true},
      {"police seconds 181", withKey("policeSecondsLeft", "181"), true},
      {"an unknown character to play", withKey("charName", "\"Nobody Here\""), true},
      {"a roster name that is not playable", withKey("charName", "\"Cassia Wendt\""), true},
      {"a list of 300 entries", withKey("deadNPCS", list300), true},
      {"65 lying tools", withKey("toolsOnGroundInfos", tools65), true},
      {"a 2 MiB file", big, true},
      {"a truncated file", full.substr(0, full.size() / 2), true},
      {"invalid UTF-8", badUtf8, true},
      {"an array at the top", "[1,2]", true},
      {"a list entry of the wrong type", withKey("deadNPCS", "[3]"), true},
      {"a record where a list belongs", withKey("items", "{}"), true},
      {"an empty file", "", true},
      {"sanity that is no number reads as full", withKey("playerSanityLevel", "\"abc\""), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.playerSanityLevel, "abc"); }},
      {"bad body states and relationships skip their entries",
       withKey("relationships", R"([{"npcName":"Wenna Ostrav","relationship":3},{"npcName":"Ilvar Nemby","relationship":1}])"),
       false, [](const SaveInfo& s) { EXPECT_EQ(s.relationships, (std::vector<RelationshipData>{{"Ilvar Nemby", 1}})); }},
      {"a body with 15 poses is skipped", fifteenPoses, false,
       [](const SaveInfo& s) {
         ASSERT_EQ(s.ragdollInfos.size(), 1u);
         EXPECT_EQ(s.ragdollInfos[0].npcName, "Tamsin Leor");
       }},
      {"items that are no index are skipped, repeats stay", withKey("items", R"(["99","-1","1e3","abc","3","3",""])"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.items, (std::vector<std::string>{"3", "3"})); }},
      {"a bag slot without the bag becomes slot 0", bagSlotWithoutBag, false,
       [](const SaveInfo& s) { EXPECT_EQ(s.activeToolSlot, 0); }},
      {"the fifth slot without a tool becomes slot 0",
       withKey("toolIDSlot5", R"({"isAssigned":false,"toolID":0,"isBloody":false,"containsFingerprints":false})"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.activeToolSlot, 0); }},
      {"unknown names are emptied or skipped",
       withKey("deadNPCS", R"(["Cassia Wendt","Nobody","Cassia Wendt","Tamsin Leor"])"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.deadNPCS, (std::vector<std::string>{"Cassia Wendt", "Tamsin Leor"})); }},
      {"an unknown accessory is none", withKey("headAccessory", "\"Accessories/Bow\""), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.headAccessory, ""); }},
      {"an unknown framed student is none", withKey("framedNPC", "\"A/B\""), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.framedNPC, ""); }},
      {"a store record of a name lying as a body is skipped",
       withKey("bodiesInSewer", R"([{"victimName":"Cassia Wendt","bodyState":2},{"victimName":"Sabeth Lunwick","bodyState":9}])"),
       false, [](const SaveInfo& s) { EXPECT_TRUE(s.bodiesInSewer.empty()); }},
      {"a box victim other than the prisoner is none", withKey("kidnapBoxVictim", "\"Wenna Ostrav\""), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.kidnapBoxVictim, ""); }},
      {"repToSub beyond 500 skips its NPC",
       withKey("serializableTransformInfos", R"([{"npcName":"Wenna Ostrav","repToSub":501},{"npcName":"Ilvar Nemby","repToSub":5}])"),
       false, [](const SaveInfo& s) {
         // The entry with 501 is gone. The other one is kept although it gives just a name and a
         // number, so the keys it lacks fall back to defaults.
         ASSERT_EQ(s.serializableTransformInfos.size(), 1u);
         EXPECT_EQ(s.serializableTransformInfos[0].npcName, "Ilvar Nemby");
       }},
      {"a zero rotation becomes none", withKey("playerRotation", R"({"x":0,"y":0,"z":0,"w":0})"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.playerRotation, hv::Quat::identity()); }},
      {"a long rotation is made unit", withKey("playerRotation", R"({"x":0,"y":0,"z":0,"w":2})"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.playerRotation, hv::Quat::identity()); }},
      {"unknown keys are ignored", withKey("somethingNew", R"({"a":[1,2]})"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s, fullRecord()); }},
      {"a missing key takes its default", without("ingameMoney"), false, [](const SaveInfo& s) { EXPECT_EQ(s.ingameMoney, 0); }},
      {"missing added keys read as none", without("policeSecondsLeft"), false,
       [](const SaveInfo& s) { EXPECT_EQ(s.policeSecondsLeft, -1); }},
      {"keys in reverse order read the same", reversed, false, [](const SaveInfo& s) { EXPECT_EQ(s, fullRecord()); }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto r = SaveInfo::FromJson(c.text, SaveInfo::Reader::School, names(), why);
    if (c.refused) {
      // A refusal must come with a reason as well as without a record.
      EXPECT_FALSE(r);
      EXPECT_FALSE(why.empty());
    } else {
      ASSERT_TRUE(r) << why;
      if (c.check) c.check(*r);
    }
  }
}

// Both readers get the same text. Day 0 is fine for the room but refused by the school, which is
// why the day is raised to 1 before the second read.
TEST(SaveInfo, the_room_reader_takes_day_0_and_forgets_a_rival_of_no_definition) {
  auto j = nlohmann::ordered_json::parse(*fullRecord().ToJson());
  j["dayCount"] = 0;
  j["rivalInfo"] = "Nobody Here";
  std::string why;
  auto room = SaveInfo::FromJson(j.dump(), SaveInfo::Reader::Room, names(), why);
  ASSERT_TRUE(room) << why;
  EXPECT_EQ(room->dayCount, 0);
  EXPECT_EQ(room->rivalInfo, "");
  // The school reader keeps the name, for its loader to send the day back to the menu.
  j["dayCount"] = 1;
  auto school = SaveInfo::FromJson(j.dump(), SaveInfo::Reader::School, names(), why);
  ASSERT_TRUE(school) << why;
  EXPECT_EQ(school->rivalInfo, "Nobody Here");
}

// The name becomes part of a file name, so separators and dots are turned down, as are control
// characters and bytes outside ASCII. Length is limited to 64 inclusive, and an empty name fails.
TEST(SaveInfo, slot_names_are_letters_digits_spaces_underscores_and_dashes) {
  struct Case {
    std::string name;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{"Slot1", true},
                                         {"my save_2-b", true},
                                         {std::string(64, 'a'), true},
                                         {std::string(65, 'a'), false},
                                         {"", false},
                                         {"../escape", false},
                                         {"a/b", false},
                                         {".x", false},
                                         {"a\\b", false},
                                         {"tab\there", false},
                                         {"caf\xc3\xa9", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveInfo::IsValidSlotName(c.name), c.ok);
  }
}

}  // namespace
