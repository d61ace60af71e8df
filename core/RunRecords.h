#pragma once
// Records the cross-scene state carries from one scene to the next and into save files.
#include <memory>
#include <string>

struct NPCScript;

struct RelationshipData {
  std::string npcName;
  int relationship = 0;  // Interactable::Relationship
  bool operator==(const RelationshipData&) const = default;
};

// A student who left school during the day, and whether it had seen the player kill; the police
// count it among the witnesses.
struct InfoFromAGoneStudent {
  std::string npcName;
  bool hasSeenPlayerKill = false;
  bool operator==(const InfoFromAGoneStudent&) const = default;
};

struct ReputationData {
  int currentReputation = 0;
  int dynamicReputation = 0;
  bool operator==(const ReputationData&) const = default;
};

// The cursed prisoner the player plays as. After a save is read only the flag and the name
// count; the definition is looked up again by name when first needed.
struct MindControlledCharacterInfo {
  bool doesExist = false;
  std::string characterName;
  std::shared_ptr<const NPCScript> characterInformation;
  MindControlledCharacterInfo() = default;
  MindControlledCharacterInfo(bool exists, std::string name, std::shared_ptr<const NPCScript> info)
      : doesExist(exists), characterName(std::move(name)), characterInformation(std::move(info)) {}
};

// The prisoner taken to school as a controlled puppet; same shape and rules.
struct ControlledPuppetCharacterInfo {
  bool doesExist = false;
  std::string characterName;
  std::shared_ptr<const NPCScript> characterInformation;
  ControlledPuppetCharacterInfo() = default;
  ControlledPuppetCharacterInfo(bool exists, std::string name, std::shared_ptr<const NPCScript> info)
      : doesExist(exists), characterName(std::move(name)), characterInformation(std::move(info)) {}
};
