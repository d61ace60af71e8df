/*
 * Records what an NPC asks of its animator and answers queries from that record. Bools and
 * integers sit in separate maps, so one name can hold both. The inherited setMovement goes through
 * setBool, so walking and running are read back with getBool.
 */
#pragma once
// An animator that keeps its parameters and the state last faded to, and plays nothing.
#include <map>
#include <string>
#include <vector>

#include "npc/NpcAnimator.h"
#include "platform/core/Component.h"

class ParameterAnimator : public hv::Component, public NpcAnimator {
 public:
  void setBool(const std::string& name, bool value) override { bools_[name] = value; }
  bool getBool(const std::string& name) const override {
    auto it = bools_.find(name);
    // Looks up with find because operator[] would insert; a name never set reads false.
    return it != bools_.end() && it->second;
  }
  void setInteger(const std::string& name, int value) override { ints_[name] = value; }
  int getInteger(const std::string& name) const override {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
  }
  // The new state is current at once, whatever the fade time.
  void crossFade(const std::string& state, float) override { state_ = state; }
  void setTrigger(const std::string& name) override { triggers.push_back(name); }
  // Every trigger in call order, repeats included; nothing in this class empties it.
  std::vector<std::string> triggers;
  std::string currentState() const override { return state_; }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, int> ints_;
  std::string state_ = "Idle";
};
