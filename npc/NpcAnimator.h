#pragma once
// What an NPC asks of its model's animator: parameters and cross-fades to named states. The
// engine's animator implements it; ParameterAnimator stands in where no animation runs.
#include <string>

class NpcAnimator {
 public:
  virtual ~NpcAnimator() = default;
  virtual void setBool(const std::string& name, bool value) = 0;
  virtual bool getBool(const std::string& name) const = 0;
  virtual void setInteger(const std::string& name, int value) = 0;
  virtual int getInteger(const std::string& name) const = 0;
  virtual void crossFade(const std::string& state, float seconds) = 0;
  virtual std::string currentState() const = 0;
  // A one-shot transition (an attack); an animator without triggers ignores it.
  virtual void setTrigger(const std::string& /*name*/) {}
  // The walk and run bools the NPC sets every frame, "Move" then "Run"; an animator that can
  // sets them without a lookup by name.
  virtual void setMovement(bool move, bool run) {
    setBool(kMoveParameter, move);
    setBool(kRunParameter, run);
  }
  static inline const std::string kMoveParameter = "Move";
  static inline const std::string kRunParameter = "Run";
};
