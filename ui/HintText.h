#pragma once
// The hint pop-ups by number. Every subsystem raises a hint by one of these, so the numbers
// never move; 13, 14 and 19 are reserved places that show nothing.
enum class HintText {
  NPCCantTalk = 0,
  VisiblyArmed = 1,
  ElevatorBusy = 2,
  SaveLoaded = 3,
  ClassTime = 4,
  BottleFilled = 5,
  DoorClosed = 6,
  QuestCompleted = 7,
  Ad = 8,
  MemoryPermission = 9,
  Error = 10,
  BodyHideSpotIsFull = 11,
  CorpseIsHidden = 12,
  NoLoveLetter = 15,
  SenpaiCanSee = 16,
  AlreadyHasPrisoner = 17,
  CantKidnapCorpse = 18,
  PoliceCalled = 20,
  CrimeActivityDetected = 21,
  SomeoneCanSee = 22,
  ItemHidden = 23,
  LeftFingerprints = 24,
  Trespassing = 25,
};
