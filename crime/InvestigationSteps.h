#pragma once
// What the police's investigation settles and the steps the investigation screen plays from it,
// shared by the investigation and the screen.
#include <iterator>
#include <vector>

// The investigation's findings, in the order the investigation fills them.
struct InvestigationResults {
  bool corpseFound = false;
  // Never set: the corpse text counts the bodies itself.
  bool multipleCorpsesFound = false;
  bool kidnappedPersonFoundInBox = false;
  bool tranquilizedPersonFound = false;
  bool framedCharacterWeaponFound = false;
  bool weaponFound = false;
  bool weaponContainsPlayersFingerprints = false;
  bool playerClothingBloody = false;
  bool playerInsane = false;
  bool playerSpottedOnCamera = false;
  bool playerSpottedOnMetalDetector = false;
  bool accusedByAPerson = false;
  bool accusedByMultiplePeople = false;
  int numberOfWitnesses = 0;
  bool enoughEvidenceToArrestPlayer = false;
  bool enoughEvidenceToArrestFramedCharacter = false;
  bool isFramedNPCAlive = false;
  bool isControlledPuppetDeadAfterEliminating = false;
  // The final decision, read by the screen and by the end of the investigation.
  bool playerArrested = false;
};

// One value per step the screen stages.
enum class InvestigationStepType {
  Arrival = 0,
  CorpseDiscovery = 1,
  KidnappedStudentDiscovery = 2,
  TranquilizedStudentDiscovery = 3,
  FramedCharacterWeaponDiscovery = 4,
  WeaponDiscovery = 5,
  FingerprintDiscovery = 6,
  PlayerClothingBloody = 7,
  PlayerInsane = 8,
  PlayerDetectedByCamera = 9,
  PlayerDetectedByMetalDetector = 10,
  WitnessAccusation = 11,
  UnableToLinkToCrimes = 12,
  PoliceConclusion = 13,
  Arrest = 14,
  Outgo = 15
};

using InvestigationSteps = std::vector<InvestigationStepType>;

// The step's name as the enumeration spells it.
inline const char* InvestigationStepName(InvestigationStepType s) {
  static const char* const names[] = {"Arrival",
                                      "CorpseDiscovery",
                                      "KidnappedStudentDiscovery",
                                      "TranquilizedStudentDiscovery",
                                      "FramedCharacterWeaponDiscovery",
                                      "WeaponDiscovery",
                                      "FingerprintDiscovery",
                                      "PlayerClothingBloody",
                                      "PlayerInsane",
                                      "PlayerDetectedByCamera",
                                      "PlayerDetectedByMetalDetector",
                                      "WitnessAccusation",
                                      "UnableToLinkToCrimes",
                                      "PoliceConclusion",
                                      "Arrest",
                                      "Outgo"};
  const int i = static_cast<int>(s);
  return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "?";
}
