#pragma once
// The roster of every NPC definition, the data asset "ListOfNPCS". It is checked when it loads:
// an entry that lacks what its schedule kinds need, repeats a name or an id, carries an
// enumeration, id, clock time or position out of range is logged and dropped, so no later rule
// indexes past an end or runs an entry at a time the clock never shows.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "npc/NPCScript.h"

namespace hv {
class Engine;
}

class ListOfNPCs : public std::enable_shared_from_this<ListOfNPCs> {
 public:
  static inline const std::string kResourcePath = "ListOfNPCS";

  std::vector<NPCScript> npcs;

  // Parses and validates a roster; every dropped entry is logged as an error (naming `file`,
  // when given) and, when `problems` is given, described there. `publicSeatCount` < 0 checks
  // seat indexes only for being non-negative.
  static std::shared_ptr<ListOfNPCs> FromJson(const nlohmann::json& j, std::vector<std::string>* problems = nullptr,
                                              int publicSeatCount = -1, const std::string& file = {});
  // The asset from the content folder; null (with an error logged) when it is missing or corrupt.
  // A roster left with no NPC at all is an error too: no school day can start without one.
  static std::shared_ptr<ListOfNPCs> Load(hv::Engine& engine, int publicSeatCount = -1);

  nlohmann::json ToJson() const;

  // A definition that keeps this roster alive while it is held; null when no entry has the name.
  std::shared_ptr<const NPCScript> Find(const std::string& npcName) const;
  std::shared_ptr<const NPCScript> At(std::size_t index) const;
  std::shared_ptr<const NPCScript> Share(const NPCScript* def) const;

 private:
  void Link();
};
