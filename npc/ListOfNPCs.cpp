/*
 * Turns the NPC roster's JSON into linked NPCScript objects, dropping and reporting each unusable
 * entry instead of failing the whole list. Loading runs in stages: every entry is checked alone,
 * then against names and ids already taken, then for the other NPCs its schedule relies on, and
 * only then converted and linked. Links are plain pointers into the npcs vector, so they must be
 * rebuilt whenever that vector changes. Lookups hand out shared pointers that keep the whole
 * roster alive, which keeps those links valid too.
 */
#include "npc/ListOfNPCs.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/JsonNumbers.h"
#include "platform/data/Resources.h"

using nlohmann::json;

namespace {

// Returns true when the value may be used; otherwise it fills why, which callers pass on or prefix
// with more context.
bool intInRange(const json& j, const char* key, int lo, int hi, std::string& why) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;  // absent: the default, which is in range
  // A number written with a fraction, such as 3.0, is stored as floating point and is refused
  // here.
  if (!it->is_number_integer()) {
    why = fmt::format("'{}' is {}, not an integer", key, it->dump());
    return false;
  }
  // Read wide: 4294967296 must not wrap to 0 and pass.
  int v = 0;
  if (!hv::json_numbers::toInt(*it, lo, hi, v)) {
    why = fmt::format("'{}' is {} (allowed {} to {})", key, it->dump(), lo, hi);
    return false;
  }
  return true;
}

// A clock value as `worldTime` counts: hour times 100 plus minute, from 0:00 to 24:00.
bool clockInRange(const json& j, const char* key, std::string& why) {
  if (!intInRange(j, key, 0, Schedule::kEndOfDay, why)) return false;
  int v = j.value(key, 0);
  // The range test alone would let 1260 through: 1260 % 100 is 60, so it is refused, while 1259
  // passes.
  if (v % 100 >= 60) {
    why = fmt::format("'{}' is {}, which is no time of day (hours 0 to 24, minutes 0 to 59)", key, v);
    return false;
  }
  return true;
}

// A position: finite x, y and z (any of them may be left out as 0).
bool positionOk(const json& v, const char* what, std::string& why) {
  if (!v.is_object()) {
    why = fmt::format("{} is not an object of x, y and z", what);
    return false;
  }
  for (const char* axis : {"x", "y", "z"}) {
    auto it = v.find(axis);
    float unused = 0;
    if (it != v.end() && !hv::json_numbers::toFloat(*it, unused)) {
      why = fmt::format("{} has {} = {}, not a finite number", what, axis, it->dump());
      return false;
    }
  }
  return true;
}

using Kind = Schedule::TypeOfEvent;

// Checks one schedule entry on its own; the other NPC's existence is checked by the caller.
bool scheduleOk(const json& s, int seatCount, std::string& why) {
  if (!s.is_object()) {
    why = "a schedule entry is not an object";
    return false;
  }
  // The kind's range is tested before the cast below, so the enum never holds a number outside 0
  // to 11. The first failing test ends the chain, and its reason is the one reported.
  if (!intInRange(s, "typeOfEvent", 0, 11, why) || !intInRange(s, "followFromSide", 0, 2, why) ||
      !clockInRange(s, "startOfEvent", why) || !clockInRange(s, "endOfEvent", why))
    return false;
  auto kind = static_cast<Kind>(s.value("typeOfEvent", 0));
  auto dest = s.find("destinations");
  if (dest != s.end() && !dest->is_array()) {
    why = "'destinations' is not a list";
    return false;
  }
  std::size_t destCount = dest != s.end() ? dest->size() : 0;
  for (std::size_t i = 0; i < destCount; ++i) {
    const json& d = (*dest)[i];
    // A destination may be a bare position or an object wrapping one under 'destination'; both
    // forms are accepted.
    if (!positionOk(d.is_object() && d.contains("destination") ? d["destination"] : d, "a destination", why)) return false;
  }
  if (auto n = s.find("npc"); n != s.end() && !n->is_null() && !n->is_string()) {
    why = "'npc' is not a name";
    return false;
  }
  if (Schedule::NeedsDestination(kind) && destCount == 0) {
    why = fmt::format("a schedule entry of kind {} has no destination", static_cast<int>(kind));
    return false;
  }
  if (Schedule::NeedsOtherNPC(kind)) {
    auto npc = s.find("npc");
    if (npc == s.end() || !npc->is_string() || npc->get<std::string>().empty()) {
      why = fmt::format("a schedule entry of kind {} names no other NPC", static_cast<int>(kind));
      return false;
    }
  }
  if (kind == Kind::SitAtPublicSeat) {
    if (!s.contains("benchID") || !s["benchID"].is_number_integer()) {
      why = "a public-seat entry has no seat index";
      return false;
    }
    int bench = 0;
    // A negative seatCount means the number of seats is unknown, so any index from 0 up passes.
    // With 12 seats the range is 0 to 11, and with 0 seats no index fits.
    if (!hv::json_numbers::toInt(s["benchID"], 0, seatCount >= 0 ? seatCount - 1 : INT32_MAX, bench)) {
      why = fmt::format("seat index {} is out of range", s["benchID"].dump());
      return false;
    }
  } else if (!intInRange(s, "benchID", INT32_MIN, INT32_MAX, why)) {
    return false;
  }
  int start = s.value("startOfEvent", 0), end = s.value("endOfEvent", 0);
  // Equal times pass, but an entry cannot run over midnight: 2300 to 100 is refused.
  if (end < start) {
    why = fmt::format("a schedule entry ends ({}) before it starts ({})", end, start);
    return false;
  }
  return true;
}

// True when some entry is of a kind that can switch to the alternative schedule. It decides both
// whether that schedule is checked and whether the NPC it names is needed.
bool usesAlternative(const json& entry) {
  auto it = entry.find("schedules");
  if (it == entry.end() || !it->is_array()) return false;
  for (auto& s : *it) {
    if (!s.is_object()) continue;
    auto k = static_cast<Kind>(s.value("typeOfEvent", 0));
    if (k == Kind::FollowStudent || k == Kind::StalkFollowStudent || k == Kind::StalkPlayerOptionally) return true;
  }
  return false;
}

bool entryOk(const json& e, int seatCount, std::string& why) {
  if (!e.is_object()) {
    why = "the entry is not an object";
    return false;
  }
  if (!intInRange(e, "npcID", 0, INT32_MAX, why) || !intInRange(e, "gender", 0, 1, why) ||
      !intInRange(e, "personality", 0, 4, why) || !intInRange(e, "nationality", 0, 8, why) ||
      !intInRange(e, "selfDefense", 0, 2, why))
    return false;
  if (auto h = e.find("HidingPoint"); h != e.end() && !h->is_null() && !positionOk(*h, "'HidingPoint'", why)) return false;
  if (auto t = e.find("tasks"); t != e.end() && t->is_array()) {
    for (const auto& task : *t) {
      if (!task.is_object()) {
        why = "a task is not an object";
        return false;
      }
      if (!intInRange(task, "actionAfterTaskAccepted", 0, 1, why) || !intInRange(task, "actionAfterCompletingTaskAccepted", 0, 1, why) ||
          !intInRange(task, "taskitem", -1, INT32_MAX, why) || !intInRange(task, "taskID", INT32_MIN, INT32_MAX, why)) {
        why = "a task: " + why;
        return false;
      }
    }
  }
  if (auto o = e.find("offerableHelp"); o != e.end() && o->is_object() && !intInRange(*o, "itemToHelpWith", -1, INT32_MAX, why)) {
    why = "'offerableHelp': " + why;
    return false;
  }
  auto sch = e.find("schedules");
  if (sch != e.end() && !sch->is_array()) {
    why = "'schedules' is not a list";
    return false;
  }
  // Starting at the lowest int lets any first entry pass. Equal starts are allowed: 800, 800, 930
  // is accepted, while 800, 930, 900 fails at 900.
  int lastStart = INT32_MIN;
  if (sch != e.end()) {
    for (auto& s : *sch) {
      if (!scheduleOk(s, seatCount, why)) return false;
      int start = s.value("startOfEvent", 0);
      // The runner never goes back, so an entry earlier than the one before it would never run.
      if (start < lastStart) {
        why = fmt::format("schedule entry starting at {} comes after one starting at {}", start, lastStart);
        return false;
      }
      lastStart = start;
    }
  }
  // The alternative is checked only when it can run, so a faulty one that is never used does not
  // cost the NPC its place.
  if (usesAlternative(e)) {
    auto alt = e.find("alternativeSchedule");
    if (alt == e.end() || !alt->is_object()) {
      why = "its schedule can switch to the alternative entry but there is none";
      return false;
    }
    if (!scheduleOk(*alt, seatCount, why)) {
      why = "alternative entry: " + why;
      return false;
    }
  }
  return true;
}

// Names of the other NPCs the entry's schedules (and its alternative, when it can run) rely on.
std::vector<std::string> othersNeeded(const json& e) {
  std::vector<std::string> r;
  auto add = [&](const json& s) {
    if (!s.is_object()) return;
    if (Schedule::NeedsOtherNPC(static_cast<Kind>(s.value("typeOfEvent", 0)))) r.push_back(s.value("npc", std::string{}));
  };
  if (auto it = e.find("schedules"); it != e.end() && it->is_array())
    for (auto& s : *it) add(s);
  if (usesAlternative(e))
    if (auto it = e.find("alternativeSchedule"); it != e.end()) add(*it);
  return r;
}

}  // namespace

// The result is never null but may hold no NPCs. Each dropped entry is logged, and also added to
// problems when that is given; publicSeatCount below 0 leaves seat indexes without an upper limit.
std::shared_ptr<ListOfNPCs> ListOfNPCs::FromJson(const json& j, std::vector<std::string>* problems, int publicSeatCount,
                                                  const std::string& file) {
  auto roster = std::make_shared<ListOfNPCs>();
  const std::string where = file.empty() ? std::string("NPC roster") : fmt::format("NPC roster {}", file);
  auto report = [&](std::size_t index, const std::string& name, const std::string& why) {
    std::string line = fmt::format("{}: entry {} ('{}') dropped: {}", where, index, name, why);
    hv::Log::error("{}", line);
    if (problems) problems->push_back(line);
  };
  if (!j.is_object() || !j.contains("npcs") || !j["npcs"].is_array()) {
    std::string line = where + " has no 'npcs' list";
    hv::Log::error("{}", line);
    if (problems) problems->push_back(line);
    return roster;
  }
  const json& list = j["npcs"];
  // keep and names run parallel to the JSON list, so an entry's position stays the same through
  // the checks whatever is dropped.
  std::vector<bool> keep(list.size(), false);
  std::vector<std::string> names(list.size());
  std::set<std::string> seen;
  std::map<std::int64_t, std::string> ids;  // id -> the name of the first entry carrying it
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    std::string name = e.is_object() && e.contains("npcName") && e["npcName"].is_string() ? e["npcName"].get<std::string>() : "";
    names[i] = name;
    std::string why;
    if (name.empty()) {
      report(i, name, "it has no name");
      continue;
    }
    if (seen.count(name)) {
      report(i, name, "the name is used by an earlier entry");
      continue;
    }
    // The name is taken before the entry is checked, so a later namesake is dropped even if this
    // entry fails. An id is taken only by an entry that passed, so a failed entry leaves its id
    // free.
    seen.insert(name);
    if (!entryOk(e, publicSeatCount, why)) {
      report(i, name, why);
      continue;
    }
    // The rules single NPCs out by id, so two entries with one id would both be, say, blind.
    std::int64_t id = e.value("npcID", 0);
    // A missing npcID counts as 0, so two entries without one clash and the second is dropped.
    if (auto [it, fresh] = ids.emplace(id, name); !fresh) {
      report(i, name, fmt::format("npcID {} is used by the earlier entry '{}'", id, it->second));
      continue;
    }
    keep[i] = true;
  }
  // Dropping one entry can orphan those that follow or meet it, so repeat until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    // The set is a snapshot for one pass. If A follows B and B follows a missing C, the first pass
    // drops B, the second drops A, and the third finds nothing to change.
    std::set<std::string> kept;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (keep[i]) kept.insert(names[i]);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!keep[i]) continue;
      for (auto& other : othersNeeded(list[i])) {
        if (!kept.count(other)) {
          report(i, names[i], fmt::format("its schedule names '{}', who is not in the roster", other));
          keep[i] = false;
          changed = true;
          break;
        }
      }
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!keep[i]) continue;
    // The checks do not cover every field's type, so the conversion can still throw; catching it
    // per entry loses that one NPC and not the roster.
    try {
      roster->npcs.push_back(NPCScriptFromJson(list[i]));
    } catch (const json::exception& ex) {
      report(i, names[i], std::string("a field has the wrong type: ") + ex.what());
    }
  }
  // Linking waits until all entries are in, because a growing vector can move its elements and
  // leave earlier pointers dangling.
  roster->Link();
  // An entry dropped for a type error may have been someone's other NPC.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < roster->npcs.size(); ++i) {
      const NPCScript& n = roster->npcs[i];
      bool ok = true;
      for (auto& s : n.schedules)
        if (Schedule::NeedsOtherNPC(s.typeOfEvent) && !s.npc) ok = false;
      if (ok) continue;
      report(i, n.npcName, "its schedule names an NPC that was dropped");
      // The report comes before the erase because n refers into the vector. Erasing shifts the
      // later NPCs, so every link is rebuilt and the scan starts over from the first.
      roster->npcs.erase(roster->npcs.begin() + static_cast<std::ptrdiff_t>(i));
      roster->Link();
      changed = true;
      break;
    }
  }
  return roster;
}

// Clears each link before searching, so it can be repeated after a change. A name that matches
// nobody leaves npc null, which FromJson uses to find orphaned entries.
void ListOfNPCs::Link() {
  for (auto& n : npcs) {
    auto link = [&](Schedule& s) {
      s.npc = nullptr;
      if (s.npcName.empty()) return;
      for (auto& other : npcs)
        if (other.npcName == s.npcName) { s.npc = &other; break; }
    };
    for (auto& s : n.schedules) link(s);
    link(n.alternativeSchedule);
  }
}

// Returns null when the JSON cannot be loaded. A roster without usable NPCs is refused through the
// resources but still returned, so callers can receive an empty one.
std::shared_ptr<ListOfNPCs> ListOfNPCs::Load(hv::Engine& engine, int publicSeatCount) {
  auto& resources = engine.resources();
  auto j = resources.loadJson(kResourcePath);
  if (!j) return nullptr;
  auto roster = FromJson(*j, nullptr, publicSeatCount, resources.fileOf(kResourcePath));
  if (roster->npcs.empty()) resources.refuse(kResourcePath, "the NPC roster lists no usable NPC, so no school day can start");
  return roster;
}

// Writes the same 'npcs' wrapper that FromJson expects.
json ListOfNPCs::ToJson() const {
  json list = json::array();
  for (auto& n : npcs) list.push_back(n);
  return json{{"npcs", list}};
}

// The returned pointer aims at one NPC but shares ownership of the whole roster, so the NPC and
// those it links to outlive other holders letting go. The roster must itself be held by a
// shared_ptr, as FromJson's is, and def must point into it.
std::shared_ptr<const NPCScript> ListOfNPCs::Share(const NPCScript* def) const {
  if (!def) return nullptr;
  return std::shared_ptr<const NPCScript>(shared_from_this(), def);
}

// The name must match exactly, including case; an unknown name gives null.
std::shared_ptr<const NPCScript> ListOfNPCs::Find(const std::string& npcName) const {
  for (auto& n : npcs)
    if (n.npcName == npcName) return Share(&n);
  return nullptr;
}

// An index past the end gives null, so callers can count up until nothing comes back.
std::shared_ptr<const NPCScript> ListOfNPCs::At(std::size_t index) const {
  return index < npcs.size() ? Share(&npcs[index]) : nullptr;
}
