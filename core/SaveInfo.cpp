#include "core/SaveInfo.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "platform/data/JsonNumbers.h"

using nlohmann::json;

// ---- rounding ---------------------------------------------------------------------------------

float PosAndRot::R(float v) {
  // The product is formed in single precision on purpose: 1.0625 x 1000 is exactly 1062.5 and
  // goes to the even 1062, while 0.0055 x 1000 lands just above 5.5 and goes to 6.
  float scaled = v * 1000.0f;
  return std::nearbyint(scaled) / 1000.0f;
}

hv::Vec3 PosAndRot::Round(const hv::Vec3& v) { return {R(v.x), R(v.y), R(v.z)}; }
hv::Quat PosAndRot::Round(const hv::Quat& q) { return {R(q.x), R(q.y), R(q.z), R(q.w)}; }

PosAndRot::PosAndRot(const hv::Vec3& position, const hv::Quat& rotation) : pos(Round(position)), rot(Round(rotation)) {}

std::string SaveInfo::SanityText(float sanity) {
  double r = std::nearbyint(static_cast<double>(sanity));
  if (!std::isfinite(r)) return {};
  return std::to_string(static_cast<long long>(r));
}

float SaveInfo::RoundNpcPosition(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v))); }

int SaveInfo::TruncateReputation(float v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(static_cast<double>(v));
  if (t > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (t < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

bool SaveInfo::IsValidSlotName(const std::string& slot) {
  if (slot.empty() || slot.size() > 64) return false;
  for (unsigned char c : slot) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const ToolInSlotInfo& SaveInfo::slot(int i) const {
  switch (i) {
    case 0: return toolIDSlot1;
    case 1: return toolIDSlot2;
    case 2: return toolIDSlot3;
    case 3: return toolIDSlot4;
    default: return toolIDSlot5;
  }
}

ToolInSlotInfo& SaveInfo::slot(int i) {
  return const_cast<ToolInSlotInfo&>(static_cast<const SaveInfo&>(*this).slot(i));
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

struct NotFinite {
  std::string key;
};

// Builds one compact JSON object at a time, keys in the order they are put.
class Out {
 public:
  explicit Out(std::string& s) : s_(s) {}
  Out& key(const char* k) {
    s_ += first_ ? "{" : ",";
    first_ = false;
    s_ += '"';
    s_ += k;
    s_ += "\":";
    last_ = k;
    return *this;
  }
  void end() { s_ += first_ ? "{}" : "}"; }

  void put(int v) { s_ += std::to_string(v); }
  void put(bool v) { s_ += v ? "true" : "false"; }
  void put(const std::string& v) { s_ += json(v).dump(-1, ' ', false, json::error_handler_t::replace); }
  void put(float v) {
    if (!std::isfinite(v)) throw NotFinite{last_};
    // A negative zero written as "-0" would read back as the integer 0.
    if (v == 0.0f && std::signbit(v)) {
      s_ += "-0.0";
      return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, r.ptr);
  }
  void put(const hv::Vec3& v) {
    Out o(s_);
    o.key("x").put(v.x);
    o.key("y").put(v.y);
    o.key("z").put(v.z);
    o.end();
  }
  void put(const hv::Quat& q) {
    Out o(s_);
    o.key("x").put(q.x);
    o.key("y").put(q.y);
    o.key("z").put(q.z);
    o.key("w").put(q.w);
    o.end();
  }
  template <class T>
  void list(const std::vector<T>& v, void (*each)(Out&, const T&)) {
    s_ += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) s_ += ',';
      each(*this, v[i]);
    }
    s_ += ']';
  }
  std::string& text() { return s_; }

 private:
  std::string& s_;
  bool first_ = true;
  const char* last_ = "";
};

void putName(Out& o, const std::string& s) { o.put(s); }
void putHidden(Out& o, const HiddenCorpse& c) {
  Out r(o.text());
  r.key("victimName").put(c.victimName);
  r.key("bodyState").put(static_cast<int>(c.bodyState));
  r.end();
}
void putGone(Out& o, const InfoFromAGoneStudent& g) {
  Out r(o.text());
  r.key("npcName").put(g.npcName);
  r.key("hasSeenPlayerKill").put(g.hasSeenPlayerKill);
  r.end();
}
void putRelationship(Out& o, const RelationshipData& d) {
  Out r(o.text());
  r.key("npcName").put(d.npcName);
  r.key("relationship").put(d.relationship);
  r.end();
}
void putPrisoner(Out& o, const SavedPrisoner& p) {
  Out r(o.text());
  r.key("doesExist").put(p.doesExist);
  r.key("characterName").put(p.characterName);
  r.end();
}
void putSlot(Out& o, const ToolInSlotInfo& t) {
  Out r(o.text());
  r.key("isAssigned").put(t.isAssigned);
  r.key("toolID").put(t.toolID);
  r.key("isBloody").put(t.isBloody);
  r.key("containsFingerprints").put(t.containsFingerprints);
  r.end();
}
void putPose(Out& o, const PosAndRot& p) {
  Out r(o.text());
  r.key("pos").put(p.pos);
  r.key("rot").put(p.rot);
  r.end();
}
void putTransform(Out& o, const SerializableTransformInfo& t) {
  Out r(o.text());
  r.key("npcName").put(t.npcName);
  r.key("hasSeenPlayerKill").put(t.hasSeenPlayerKill);
  r.key("position").put(t.position);
  r.key("relationship").put(t.relationship);
  r.key("repToSub").put(t.repToSub);
  r.end();
}
void putBody(Out& o, const SerializableBodyInfo& b) {
  Out r(o.text());
  r.key("npcName").put(b.npcName);
  r.key("bodyState").put(b.bodyState);
  {
    r.key("lockerData");
    Out l(o.text());
    l.key("isHidden").put(b.lockerData.isHidden);
    l.key("lockerID").put(b.lockerData.lockerID);
    l.end();
  }
  r.key("posAndRotofChildren").list(b.posAndRotofChildren, putPose);
  r.end();
}
void putTool(Out& o, const SerializableToolInfo& t) {
  Out r(o.text());
  r.key("toolID").put(t.toolID);
  r.key("isBloody").put(t.isBloody);
  r.key("containsFingerprints").put(t.containsFingerprints);
  r.key("posAndRotation");
  putPose(r, t.posAndRotation);
  r.end();
}
void putLimited(Out& o, const LimitedSpotBody& b) {
  Out r(o.text());
  r.key("victimName").put(b.victimName);
  r.key("bodyState").put(b.bodyState);
  r.key("spotIndex").put(b.spotIndex);
  r.end();
}

}  // namespace

std::optional<std::string> SaveInfo::ToJson(std::string* why) const {
  std::string s;
  s.reserve(4096);
  try {
    Out o(s);
    o.key("gameVersion").put(gameVersion);
    o.key("playerPosition").put(playerPosition);
    o.key("playerRotation").put(playerRotation);
    o.key("charName").put(charName);
    o.key("headAccessory").put(headAccessory);
    o.key("faceAccessory").put(faceAccessory);
    o.key("mindControlledCharInfo");
    putPrisoner(o, mindControlledCharInfo);
    o.key("playerSanityLevel").put(playerSanityLevel);
    // A record without a reputation (a room save before the first committed day) leaves the
    // key out, so that the reader, too, leaves the reputation as the scene set it.
    if (reputationData) {
      o.key("reputationData");
      Out ro(s);
      ro.key("currentReputation").put(reputationData->currentReputation);
      ro.key("dynamicReputation").put(reputationData->dynamicReputation);
      ro.end();
    }
    o.key("ingameMoney").put(ingameMoney);
    o.key("hours").put(hours);
    o.key("minutes").put(minutes);
    o.key("dayCount").put(dayCount);
    o.key("notKillingRivalStreak").put(notKillingRivalStreak);
    o.key("KillingRivalStreak").put(KillingRivalStreak);
    o.key("countOfStudentsWhoDiedToday").put(countOfStudentsWhoDiedToday);
    o.key("isRivalDead").put(isRivalDead);
    o.key("deadNPCS").list(deadNPCS, putName);
    o.key("listOfStudentsWhoDiedToday").list(listOfStudentsWhoDiedToday, putName);
    o.key("goneStudents").list(goneStudents, putName);
    o.key("bodiesInSewer").list(bodiesInSewer, putHidden);
    o.key("bodiesInIncinerator").list(bodiesInIncinerator, putHidden);
    o.key("listOfStudentsWhoLeftSchool").list(listOfStudentsWhoLeftSchool, putGone);
    o.key("relationships").list(relationships, putRelationship);
    o.key("senpaiEndingBroken").put(senpaiEndingBroken);
    o.key("senpaiAttractionLevel").put(senpaiAttractionLevel);
    o.key("isNoticedBySenpai").put(isNoticedBySenpai);
    o.key("isSpottedByCamera").put(isSpottedByCamera);
    o.key("isSpottedByMetalDetector").put(isSpottedByMetalDetector);
    o.key("knownTasks").list(knownTasks, putName);
    o.key("completedTasks").list(completedTasks, putName);
    o.key("rivalInfo").put(rivalInfo);
    o.key("kidnappedNPC").put(kidnappedNPC);
    o.key("framedNPC").put(framedNPC);
    o.key("controlledPuppetNPC");
    putPrisoner(o, controlledPuppetNPC);
    o.key("items").list(items, putName);
    o.key("gameMode").put(gameMode);
    o.key("currentPlace").put(currentPlace);
    o.key("bloodSplatterlevel").put(bloodSplatterlevel);
    o.key("activeToolSlot").put(activeToolSlot);
    o.key("toolIDSlot1");
    putSlot(o, toolIDSlot1);
    o.key("toolIDSlot2");
    putSlot(o, toolIDSlot2);
    o.key("isWearingBag").put(isWearingBag);
    o.key("toolIDSlot3");
    putSlot(o, toolIDSlot3);
    o.key("toolIDSlot4");
    putSlot(o, toolIDSlot4);
    o.key("toolIDSlot5");
    putSlot(o, toolIDSlot5);
    o.key("serializableTransformInfos").list(serializableTransformInfos, putTransform);
    o.key("ragdollInfos").list(ragdollInfos, putBody);
    o.key("toolsOnGroundInfos").list(toolsOnGroundInfos, putTool);
    o.key("bodiesInLimitedSpots").list(bodiesInLimitedSpots, putLimited);
    o.key("policeSecondsLeft").put(policeSecondsLeft);
    o.key("kidnapBoxVictim").put(kidnapBoxVictim);
    o.end();
  } catch (const NotFinite& n) {
    if (why) *why = fmt::format("the record holds a number that is not finite (under \"{}\")", n.key);
    return std::nullopt;
  }
  return s;
}

// ---- reading ----------------------------------------------------------------------------------

namespace {

struct Refused {
  std::string why;
};

[[noreturn]] void refuse(std::string why) { throw Refused{std::move(why)}; }

const json* member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

int readInt(const json& obj, const char* key, int lo, int hi, int def) {
  const json* v = member(obj, key);
  if (!v) return def;
  if (!v->is_number_integer() && !v->is_number_unsigned()) refuse(fmt::format("\"{}\" is not a whole number", key));
  int out = 0;
  if (!hv::json_numbers::toInt(*v, lo, hi, out)) refuse(fmt::format("\"{}\" is out of range ({} to {})", key, lo, hi));
  return out;
}

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

bool readBool(const json& obj, const char* key) {
  const json* v = member(obj, key);
  if (!v) return false;
  if (!v->is_boolean()) refuse(fmt::format("\"{}\" is not true or false", key));
  return v->get<bool>();
}

std::string readString(const json& obj, const char* key) {
  const json* v = member(obj, key);
  if (!v) return {};
  if (!v->is_string()) refuse(fmt::format("\"{}\" is not a text", key));
  return v->get<std::string>();
}

const json* readObject(const json& obj, const char* key) {
  const json* v = member(obj, key);
  if (!v) return nullptr;
  if (!v->is_object()) refuse(fmt::format("\"{}\" is not a record", key));
  return v;
}

const json* readArray(const json& obj, const char* key, std::size_t most = SaveInfo::kMaxListEntries) {
  const json* v = member(obj, key);
  if (!v) return nullptr;
  if (!v->is_array()) refuse(fmt::format("\"{}\" is not a list", key));
  if (v->size() > most) refuse(fmt::format("\"{}\" holds {} entries (at most {})", key, v->size(), most));
  return v;
}

// A float component: the JSON type must be a number (else the record is refused); a number
// beyond float range is reported as false, for the caller to refuse or skip.
bool readFloat(const json& obj, const char* key, float& out) {
  out = 0;
  const json* v = member(obj, key);
  if (!v) return true;
  if (!v->is_number()) refuse(fmt::format("\"{}\" is not a number", key));
  return hv::json_numbers::toFloat(*v, out);
}

bool inWorld(float v) { return std::fabs(v) <= SaveInfo::kWorldExtent; }

// Vectors and rotations: false for a component beyond float range or out of the world.
bool readVec3(const json& obj, const char* key, hv::Vec3& out) {
  out = {};
  const json* v = readObject(obj, key);
  if (!v) return true;
  bool ok = readFloat(*v, "x", out.x) & readFloat(*v, "y", out.y) & readFloat(*v, "z", out.z);
  return ok && inWorld(out.x) && inWorld(out.y) && inWorld(out.z);
}

bool readQuat(const json& obj, const char* key, hv::Quat& out) {
  out = {0, 0, 0, 0};
  const json* v = readObject(obj, key);
  if (!v) return true;
  bool ok =
      readFloat(*v, "x", out.x) & readFloat(*v, "y", out.y) & readFloat(*v, "z", out.z) & readFloat(*v, "w", out.w);
  return ok && std::fabs(out.x) <= 2 && std::fabs(out.y) <= 2 && std::fabs(out.z) <= 2 && std::fabs(out.w) <= 2;
}

// A rotation as it is applied: unit length, and none (all zero, as a room save carries) is no
// rotation at all.
hv::Quat normalised(const hv::Quat& q) {
  double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  if (!(n > 1e-6)) return hv::Quat::identity();
  // Rounding to 3 decimals leaves a saved rotation a little off unit length; only a rotation
  // that is plainly off is scaled, so a record reads back to the very numbers it holds.
  if (std::fabs(n - 1.0) < 0.01) return q;
  return {float(q.x / n), float(q.y / n), float(q.z / n), float(q.w / n)};
}

const json& entryObject(const json& e, const char* list) {
  if (!e.is_object()) refuse(fmt::format("an entry of \"{}\" is not a record", list));
  return e;
}

// An integer of an entry that is only skipped when out of range; its type is still checked.
bool entryIntInRange(const json& obj, const char* key, int lo, int hi, int& out) {
  out = readInt(obj, key, kIntMin, kIntMax, 0);
  return out >= lo && out <= hi;
}

class Reading {
 public:
  Reading(const SaveInfo::Names& n, std::vector<std::string>* skipped) : names_(n), skipped_(skipped) {}

  void skip(std::string why) {
    if (skipped_) skipped_->push_back(std::move(why));
  }
  bool known(const std::string& name) const {
    return !name.empty() && names_.isRosterName && names_.isRosterName(name);
  }
  bool playable(const std::string& name) const {
    if (!known(name)) return false;
    return !names_.isPlayable || names_.isPlayable(name);
  }

  // Each known name once, in the record's order.
  std::vector<std::string> names(const json& obj, const char* key) {
    std::vector<std::string> out;
    const json* a = readArray(obj, key);
    if (!a) return out;
    std::set<std::string> seen;
    for (const json& e : *a) {
      if (!e.is_string()) refuse(fmt::format("an entry of \"{}\" is not a text", key));
      std::string n = e.get<std::string>();
      if (!known(n)) {
        skip(fmt::format("\"{}\": \"{}\" is nobody of the game", key, n));
        continue;
      }
      if (!seen.insert(n).second) {
        skip(fmt::format("\"{}\": \"{}\" stands twice", key, n));
        continue;
      }
      out.push_back(std::move(n));
    }
    return out;
  }

  SavedPrisoner prisoner(const json& obj, const char* key) {
    SavedPrisoner p;
    const json* v = readObject(obj, key);
    if (!v) return p;
    p.doesExist = readBool(*v, "doesExist");
    p.characterName = readString(*v, "characterName");
    if (p.doesExist && !known(p.characterName)) {
      skip(fmt::format("\"{}\": \"{}\" is nobody of the game", key, p.characterName));
      p = {};
    }
    if (!p.doesExist) p.characterName.clear();
    return p;
  }

  // Bodies of the stores and spots: one record per name over all of them.
  bool placeBody(const std::string& name, const char* list) {
    if (!known(name)) {
      skip(fmt::format("\"{}\": \"{}\" is nobody of the game", list, name));
      return false;
    }
    if (!bodies_.insert(name).second) {
      skip(fmt::format("\"{}\": \"{}\" already lies elsewhere", list, name));
      return false;
    }
    return true;
  }

  std::vector<HiddenCorpse> hidden(const json& obj, const char* key) {
    std::vector<HiddenCorpse> out;
    const json* a = readArray(obj, key);
    if (!a) return out;
    for (const json& e : *a) {
      const json& r = entryObject(e, key);
      std::string name = readString(r, "victimName");
      int state = 0;
      if (!entryIntInRange(r, "bodyState", 0, 7, state)) {
        skip(fmt::format("\"{}\": \"{}\" has no body state {}", key, name, state));
        continue;
      }
      if (!placeBody(name, key)) continue;
      out.emplace_back(name, static_cast<CorpsePropertiesScript::BodyState>(state));
    }
    return out;
  }

  std::optional<PosAndRot> pose(const json& e, const char* list) {
    const json& r = entryObject(e, list);
    PosAndRot p;
    hv::Vec3 pos;
    hv::Quat rot;
    bool ok = readVec3(r, "pos", pos);
    ok = readQuat(r, "rot", rot) && ok;
    if (!ok) return std::nullopt;
    p.pos = pos;
    p.rot = normalised(rot);
    return p;
  }

 private:
  const SaveInfo::Names& names_;
  std::vector<std::string>* skipped_;
  std::set<std::string> bodies_;
};

}  // namespace

std::optional<SaveInfo> SaveInfo::FromJson(const std::string& text, Reader reader, const Names& names, std::string& why,
                                           std::vector<std::string>* skipped) {
  if (text.size() > kMaxFileBytes) {
    why = fmt::format("the file is {} bytes long (at most {})", text.size(), kMaxFileBytes);
    return std::nullopt;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "the file is not a save record (no JSON object, cut short or not UTF-8)";
    return std::nullopt;
  }
  SaveInfo s;
  Reading in(names, skipped);
  try {
    s.gameVersion = readInt(j, "gameVersion", kIntMin, kIntMax, 0);
    if (s.gameVersion < kGameVersion)
      refuse(fmt::format("the save is of version {} (at least {} is needed)", s.gameVersion, kGameVersion));
    if (!readVec3(j, "playerPosition", s.playerPosition)) refuse("the player's position lies outside the world");
    hv::Quat rot;
    if (!readQuat(j, "playerRotation", rot)) refuse("the player's rotation is no rotation");
    s.playerRotation = normalised(rot);

    s.mindControlledCharInfo = in.prisoner(j, "mindControlledCharInfo");
    s.charName = readString(j, "charName");
    bool asPrisoner = s.mindControlledCharInfo.doesExist && s.charName == s.mindControlledCharInfo.characterName;
    if (!in.playable(s.charName) && !asPrisoner)
      refuse(fmt::format("\"charName\": \"{}\" is no character to play", s.charName));
    for (auto [key, field] :
         {std::pair{"headAccessory", &s.headAccessory}, std::pair{"faceAccessory", &s.faceAccessory}}) {
      *field = readString(j, key);
      if (!field->empty() && !(names.isAccessory && names.isAccessory(*field))) {
        in.skip(fmt::format("\"{}\": \"{}\" is no accessory", key, *field));
        field->clear();
      }
    }
    s.playerSanityLevel = readString(j, "playerSanityLevel");
    {
      // Only a plain decimal integer counts; anything else reads as full sanity later.
      const std::string& t = s.playerSanityLevel;
      bool digits = !t.empty() && t.size() <= 9;
      for (std::size_t i = 0; i < t.size() && digits; ++i)
        digits = (t[i] >= '0' && t[i] <= '9') || (i == 0 && t[i] == '-' && t.size() > 1);
      if (digits) {
        long v = std::stol(t);
        if (v < 0 || v > 100) refuse(fmt::format("the sanity {} is out of range (0 to 100)", v));
      }
    }
    if (const json* r = readObject(j, "reputationData")) {
      ReputationData d;
      d.currentReputation = readInt(*r, "currentReputation", -kMaxReputation, kMaxReputation, 0);
      d.dynamicReputation = readInt(*r, "dynamicReputation", -kMaxReputation, kMaxReputation, 0);
      s.reputationData = d;
    }
    s.ingameMoney = readInt(j, "ingameMoney", 0, kIntMax, 0);
    s.hours = readInt(j, "hours", 0, 99, 0);
    s.minutes = readInt(j, "minutes", 0, 59, 0);
    s.dayCount = readInt(j, "dayCount", reader == Reader::School ? 1 : 0, kMaxDay, reader == Reader::School ? 1 : 0);
    s.notKillingRivalStreak = readInt(j, "notKillingRivalStreak", 0, kIntMax, 0);
    s.KillingRivalStreak = readInt(j, "KillingRivalStreak", 0, kIntMax, 0);
    s.countOfStudentsWhoDiedToday = readInt(j, "countOfStudentsWhoDiedToday", 0, kIntMax, 0);
    s.isRivalDead = readBool(j, "isRivalDead");
    s.deadNPCS = in.names(j, "deadNPCS");
    s.listOfStudentsWhoDiedToday = in.names(j, "listOfStudentsWhoDiedToday");
    s.goneStudents = in.names(j, "goneStudents");

    // Bodies lying in the school come first: a store record of the same name is the double.
    const json* bodies = readArray(j, "ragdollInfos");
    if (bodies) {
      for (const json& e : *bodies) {
        const json& r = entryObject(e, "ragdollInfos");
        SerializableBodyInfo b;
        b.npcName = readString(r, "npcName");
        if (b.npcName.empty()) continue;
        bool stateOk = entryIntInRange(r, "bodyState", 0, 7, b.bodyState);
        if (const json* l = readObject(r, "lockerData")) {
          b.lockerData.isHidden = readBool(*l, "isHidden");
          b.lockerData.lockerID = readInt(*l, "lockerID", kIntMin, kIntMax, 0);
        }
        const json* poses = readArray(r, "posAndRotofChildren");
        bool posesOk = true;
        if (poses)
          for (const json& p : *poses) {
            auto pr = in.pose(p, "posAndRotofChildren");
            if (!pr) posesOk = false;
            else b.posAndRotofChildren.push_back(*pr);
          }
        if (!stateOk) {
          in.skip(fmt::format("\"ragdollInfos\": \"{}\" has no body state {}", b.npcName, b.bodyState));
          continue;
        }
        if (b.posAndRotofChildren.size() != SerializableBodyInfo::kPoseCount || !posesOk) {
          in.skip(fmt::format("\"ragdollInfos\": the body of \"{}\" holds {} usable bone poses, not {}", b.npcName,
                              b.posAndRotofChildren.size(), SerializableBodyInfo::kPoseCount));
          continue;
        }
        if (!in.placeBody(b.npcName, "ragdollInfos")) continue;
        s.ragdollInfos.push_back(std::move(b));
      }
    }
    s.bodiesInSewer = in.hidden(j, "bodiesInSewer");
    s.bodiesInIncinerator = in.hidden(j, "bodiesInIncinerator");

    if (const json* a = readArray(j, "listOfStudentsWhoLeftSchool")) {
      std::set<std::string> seen;
      for (const json& e : *a) {
        const json& r = entryObject(e, "listOfStudentsWhoLeftSchool");
        InfoFromAGoneStudent g{readString(r, "npcName"), readBool(r, "hasSeenPlayerKill")};
        if (!in.known(g.npcName) || !seen.insert(g.npcName).second) {
          in.skip(fmt::format("\"listOfStudentsWhoLeftSchool\": \"{}\" is unknown or stands twice", g.npcName));
          continue;
        }
        s.listOfStudentsWhoLeftSchool.push_back(std::move(g));
      }
    }
    if (const json* a = readArray(j, "relationships")) {
      std::set<std::string> seen;
      for (const json& e : *a) {
        const json& r = entryObject(e, "relationships");
        RelationshipData d;
        d.npcName = readString(r, "npcName");
        bool ok = entryIntInRange(r, "relationship", 0, 2, d.relationship);
        if (!ok || !in.known(d.npcName) || !seen.insert(d.npcName).second) {
          in.skip(fmt::format("\"relationships\": the entry of \"{}\" is left out", d.npcName));
          continue;
        }
        s.relationships.push_back(std::move(d));
      }
    }
    s.senpaiEndingBroken = readBool(j, "senpaiEndingBroken");
    s.senpaiAttractionLevel = readInt(j, "senpaiAttractionLevel", 0, kMaxAttraction, 0);
    s.isNoticedBySenpai = readBool(j, "isNoticedBySenpai");
    s.isSpottedByCamera = readBool(j, "isSpottedByCamera");
    s.isSpottedByMetalDetector = readBool(j, "isSpottedByMetalDetector");
    s.knownTasks = in.names(j, "knownTasks");
    s.completedTasks = in.names(j, "completedTasks");
    s.rivalInfo = readString(j, "rivalInfo");
    // A living rival of no definition sends a school load back to the menu; the room reader
    // simply forgets it.
    if (reader == Reader::Room && !s.rivalInfo.empty() && !in.known(s.rivalInfo)) {
      in.skip(fmt::format("\"rivalInfo\": \"{}\" is nobody of the game", s.rivalInfo));
      s.rivalInfo.clear();
    }
    for (auto [key, field] : {std::pair{"kidnappedNPC", &s.kidnappedNPC}, std::pair{"framedNPC", &s.framedNPC}}) {
      *field = readString(j, key);
      if (!field->empty() && !in.known(*field)) {
        in.skip(fmt::format("\"{}\": \"{}\" is nobody of the game", key, *field));
        field->clear();
      }
    }
    s.controlledPuppetNPC = in.prisoner(j, "controlledPuppetNPC");
    if (const json* a = readArray(j, "items")) {
      for (const json& e : *a) {
        if (!e.is_string()) refuse("an entry of \"items\" is not a text");
        std::string t = e.get<std::string>();
        bool digits = !t.empty() && t.size() <= 6;
        for (char c : t) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::stoi(t) >= names.itemCount) {
          in.skip(fmt::format("\"items\": \"{}\" is no item of the game", t));
          continue;
        }
        s.items.push_back(std::to_string(std::stoi(t)));
      }
    }
    s.gameMode = readInt(j, "gameMode", 0, 1, 0);
    s.currentPlace = readInt(j, "currentPlace", 0, 2, 0);
    s.bloodSplatterlevel = readInt(j, "bloodSplatterlevel", 0, 3, 0);
    s.activeToolSlot = readInt(j, "activeToolSlot", kIntMin, kIntMax, 0);
    const char* slotKeys[] = {"toolIDSlot1", "toolIDSlot2", "toolIDSlot3", "toolIDSlot4", "toolIDSlot5"};
    for (int i = 0; i < 5; ++i)
      if (const json* r = readObject(j, slotKeys[i])) {
        ToolInSlotInfo& t = s.slot(i);
        t.isAssigned = readBool(*r, "isAssigned");
        t.toolID = readInt(*r, "toolID", kIntMin, kIntMax, 0);
        t.isBloody = readBool(*r, "isBloody");
        t.containsFingerprints = readBool(*r, "containsFingerprints");
        if (!t.isAssigned) t = {};
      }
    s.isWearingBag = readBool(j, "isWearingBag");
    {
      // The active slot must be one the player can use: a bag slot needs the bag, the fifth a tool.
      int a = s.activeToolSlot;
      bool usable =
          (a == 0 || a == 1) || ((a == 2 || a == 3) && s.isWearingBag) || (a == 4 && s.toolIDSlot5.isAssigned);
      if (!usable) s.activeToolSlot = 0;
    }
    if (const json* a = readArray(j, "serializableTransformInfos")) {
      std::set<std::string> seen;
      for (const json& e : *a) {
        const json& r = entryObject(e, "serializableTransformInfos");
        SerializableTransformInfo t;
        t.npcName = readString(r, "npcName");
        t.hasSeenPlayerKill = readBool(r, "hasSeenPlayerKill");
        bool posOk = readVec3(r, "position", t.position);
        bool relOk = entryIntInRange(r, "relationship", 0, 2, t.relationship);
        bool repOk = entryIntInRange(r, "repToSub", 0, kMaxRepToSub, t.repToSub);
        if (!posOk || !repOk || !in.known(t.npcName) || !seen.insert(t.npcName).second) {
          in.skip(fmt::format("\"serializableTransformInfos\": the entry of \"{}\" is left out", t.npcName));
          continue;
        }
        // A relationship of no kind leaves the NPC's own; the rest of the entry still counts.
        if (!relOk) t.relationship = -1;
        s.serializableTransformInfos.push_back(std::move(t));
      }
    }
    if (const json* a = readArray(j, "toolsOnGroundInfos", kMaxLyingTools)) {
      for (const json& e : *a) {
        const json& r = entryObject(e, "toolsOnGroundInfos");
        SerializableToolInfo t;
        t.toolID = readInt(r, "toolID", kIntMin, kIntMax, 0);
        t.isBloody = readBool(r, "isBloody");
        t.containsFingerprints = readBool(r, "containsFingerprints");
        std::optional<PosAndRot> p;
        if (const json* pr = readObject(r, "posAndRotation")) p = in.pose(*pr, "toolsOnGroundInfos");
        else p = PosAndRot{{}, hv::Quat::identity()};
        if (!p) {
          in.skip(fmt::format("\"toolsOnGroundInfos\": a tool {} lies outside the world", t.toolID));
          continue;
        }
        t.posAndRotation = *p;
        s.toolsOnGroundInfos.push_back(t);
      }
    }
    if (const json* a = readArray(j, "bodiesInLimitedSpots")) {
      for (const json& e : *a) {
        const json& r = entryObject(e, "bodiesInLimitedSpots");
        LimitedSpotBody b;
        b.victimName = readString(r, "victimName");
        bool ok = entryIntInRange(r, "bodyState", 0, 7, b.bodyState);
        ok = entryIntInRange(r, "spotIndex", 0, kIntMax, b.spotIndex) && ok;
        if (!ok) {
          in.skip(fmt::format("\"bodiesInLimitedSpots\": the entry of \"{}\" is left out", b.victimName));
          continue;
        }
        if (!in.placeBody(b.victimName, "bodiesInLimitedSpots")) continue;
        s.bodiesInLimitedSpots.push_back(std::move(b));
      }
    }
    s.policeSecondsLeft = readInt(j, "policeSecondsLeft", -1, kMaxPoliceSeconds, -1);
    s.kidnapBoxVictim = readString(j, "kidnapBoxVictim");
    if (!s.kidnapBoxVictim.empty() && s.kidnapBoxVictim != s.kidnappedNPC) {
      in.skip(fmt::format("\"kidnapBoxVictim\": \"{}\" is not the kidnapped student", s.kidnapBoxVictim));
      s.kidnapBoxVictim.clear();
    }
  } catch (const Refused& r) {
    why = r.why;
    return std::nullopt;
  } catch (const json::exception& e) {
    why = std::string("the record could not be read: ") + e.what();
    return std::nullopt;
  }
  return s;
}
