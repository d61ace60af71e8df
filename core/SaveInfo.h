#pragma once
// A saved game: one record, written as compact JSON into "<data folder>/<slot>.vurk" beside the
// thumbnail "<slot>.png". The same record serves the school save, which rebuilds the whole
// school day, and the room save made at home, which only refills the cross-scene state.
//
// The writer puts the keys in declaration order, compact, each float as the shortest text that
// reads back as the same float, and refuses a record holding a number that is not finite (it
// could never be read again). The reader is typed: every key has its JSON type and range, and a
// value outside them refuses the whole record (a number in a string, 2.7 in an integer field,
// 1e300 in a float field), except where a single bad list entry can simply be left out.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/RunRecords.h"
#include "crime/CorpsePropertiesScript.h"
#include "platform/core/Math.h"

// A world position and rotation, each component rounded to 3 decimals as it is made.
struct PosAndRot {
  hv::Vec3 pos{};
  hv::Quat rot{0, 0, 0, 0};
  PosAndRot() = default;
  PosAndRot(const hv::Vec3& position, const hv::Quat& rotation);
  // value x 1000 in single precision, to the nearest integer (ties to even), / 1000.
  static float R(float v);
  static hv::Vec3 Round(const hv::Vec3& v);
  static hv::Quat Round(const hv::Quat& q);
  bool operator==(const PosAndRot&) const = default;
};

struct ToolInSlotInfo {
  bool isAssigned = false;
  int toolID = 0;
  bool isBloody = false;
  bool containsFingerprints = false;
  bool operator==(const ToolInSlotInfo&) const = default;
};

struct SerializableTransformInfo {
  std::string npcName;
  bool hasSeenPlayerKill = false;
  hv::Vec3 position{};
  int relationship = 0;
  int repToSub = 0;
  bool operator==(const SerializableTransformInfo&) const = default;
};

struct SerializableBodyInfo {
  static constexpr int kPoseCount = 16;
  std::string npcName;
  int bodyState = 0;
  HiddenInLocker lockerData;
  std::vector<PosAndRot> posAndRotofChildren;
  bool operator==(const SerializableBodyInfo&) const = default;
};

struct SerializableToolInfo {
  int toolID = 0;
  bool isBloody = false;
  bool containsFingerprints = false;
  PosAndRot posAndRotation;
  bool operator==(const SerializableToolInfo&) const = default;
};

// A body in one of the limited hiding spots, by the spot's index in the scene.
struct LimitedSpotBody {
  std::string victimName;
  int bodyState = 0;
  int spotIndex = 0;
  bool operator==(const LimitedSpotBody&) const = default;
};

// The flag and the name of a prisoner record; the definition is never written or read.
struct SavedPrisoner {
  bool doesExist = false;
  std::string characterName;
  bool operator==(const SavedPrisoner&) const = default;
};

struct SaveInfo {
  static constexpr int kGameVersion = 60;
  int gameVersion = kGameVersion;
  hv::Vec3 playerPosition{};
  hv::Quat playerRotation{0, 0, 0, 0};
  std::string charName;
  std::string headAccessory;
  std::string faceAccessory;
  SavedPrisoner mindControlledCharInfo;
  std::string playerSanityLevel;
  // Absent in a record that carries none: the reputation then stays as the scene set it.
  std::optional<ReputationData> reputationData;
  int ingameMoney = 0;
  int hours = 0;
  int minutes = 0;
  int dayCount = 0;
  int notKillingRivalStreak = 0;
  int KillingRivalStreak = 0;
  int countOfStudentsWhoDiedToday = 0;
  bool isRivalDead = false;
  std::vector<std::string> deadNPCS;
  std::vector<std::string> listOfStudentsWhoDiedToday;
  std::vector<std::string> goneStudents;
  std::vector<HiddenCorpse> bodiesInSewer;
  std::vector<HiddenCorpse> bodiesInIncinerator;
  std::vector<InfoFromAGoneStudent> listOfStudentsWhoLeftSchool;
  std::vector<RelationshipData> relationships;
  bool senpaiEndingBroken = false;
  int senpaiAttractionLevel = 0;
  bool isNoticedBySenpai = false;
  bool isSpottedByCamera = false;
  bool isSpottedByMetalDetector = false;
  std::vector<std::string> knownTasks;
  std::vector<std::string> completedTasks;
  std::string rivalInfo;
  std::string kidnappedNPC;
  std::string framedNPC;
  SavedPrisoner controlledPuppetNPC;
  std::vector<std::string> items;
  int gameMode = 0;
  int currentPlace = 0;
  int bloodSplatterlevel = 0;
  int activeToolSlot = 0;
  ToolInSlotInfo toolIDSlot1;
  ToolInSlotInfo toolIDSlot2;
  bool isWearingBag = false;
  ToolInSlotInfo toolIDSlot3;
  ToolInSlotInfo toolIDSlot4;
  ToolInSlotInfo toolIDSlot5;
  std::vector<SerializableTransformInfo> serializableTransformInfos;
  std::vector<SerializableBodyInfo> ragdollInfos;
  std::vector<SerializableToolInfo> toolsOnGroundInfos;
  // Written after the record's first 49 keys; a reader that does not know them ignores them.
  std::vector<LimitedSpotBody> bodiesInLimitedSpots;
  // -1: no police countdown was running.
  int policeSecondsLeft = -1;
  std::string kidnapBoxVictim;

  bool operator==(const SaveInfo&) const = default;

  const ToolInSlotInfo& slot(int i) const;
  ToolInSlotInfo& slot(int i);

  // ---- limits -------------------------------------------------------------------------------
  // A full school day is about 40 KB; anything far beyond is not a save of this game.
  static constexpr std::uint64_t kMaxFileBytes = 1u << 20;
  static constexpr std::size_t kMaxListEntries = 256;
  static constexpr std::size_t kMaxLyingTools = 64;
  static constexpr int kMaxReputation = 250;
  static constexpr int kMaxDay = 9999;
  static constexpr int kMaxRepToSub = 500;
  static constexpr int kMaxPoliceSeconds = 180;
  static constexpr int kMaxAttraction = 5;
  // Far beyond every scene of the game; a pose out here is damage.
  static constexpr float kWorldExtent = 10000.0f;

  // ---- rounding -----------------------------------------------------------------------------
  // The sanity as saved: rounded to the nearest integer, ties to even, as decimal text.
  static std::string SanityText(float sanity);
  // An NPC position component: the nearest whole number, ties to even.
  static float RoundNpcPosition(float v);
  // A reputation, truncated toward zero.
  static int TruncateReputation(float v);

  // ---- the file's form ----------------------------------------------------------------------
  // Compact JSON; none (with the reason in `why`) when a number in the record is not finite.
  std::optional<std::string> ToJson(std::string* why = nullptr) const;

  enum class Reader { School, Room };
  // Whom the names of a record may be. An empty roster accepts no name at all.
  struct Names {
    std::function<bool(const std::string&)> isRosterName;
    // The characters that can be played; empty: any roster name.
    std::function<bool(const std::string&)> isPlayable;
    std::function<bool(const std::string&)> isAccessory;
    int itemCount = 0;
  };
  // Parses and checks a whole record; none with the reason in `why` when it is refused. Single
  // bad entries of lists are left out, each with its reason added to `skipped` when given.
  static std::optional<SaveInfo> FromJson(const std::string& text, Reader reader, const Names& names, std::string& why,
                                          std::vector<std::string>* skipped = nullptr);

  // A slot name: 1 to 64 letters, digits, spaces, '_' and '-'.
  static bool IsValidSlotName(const std::string& slot);
};

using LoadInfo = SaveInfo;
