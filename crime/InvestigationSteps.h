#pragma once
// What the police's investigation settles and the steps the investigation screen plays from it,
// shared by the investigation and the screen.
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
