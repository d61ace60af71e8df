#pragma once
// The police's findings and the steps of the investigation the screen plays them as.

// One value per step the investigation screen shows.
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
  Outgo = 15,
};

// What the police found and decided, in the order the saves and the screen know it.
struct InvestigationResults {
  bool corpseFound = false;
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
  bool playerArrested = false;
};
