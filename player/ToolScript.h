#pragma once
// One tool's definition, as the designers write it in the tool list asset.
#include <map>
#include <memory>
#include <string>

// The material a hand model and a lying tool share; "_Dirtiness" shows the blood on it.
struct ToolMaterial {
  std::string name;
  std::map<std::string, float> floats;
  float GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
  }
  void SetFloat(const std::string& property, float v) { floats[property] = v; }
};

struct ToolScript {
  enum class ToolType { Harmless = 0, HandHeld = 1, TwoHanded = 2, TwoHandedSplatterable = 3, Mop = 4, DestroyableIncapacitator = 5, GasCan = 6 };
  enum class ToolSize { Storeable = 0, NotStoreable = 1 };
  enum class EquipSoundType { Default = 0, Knife = 1, Katana = 2 };
  enum class AttackSoundType { DefaultKnife = 0, DefaultBlunt = 1, Vase = 2, PackOfFlour = 3 };
  enum class ToolAppearance { Harmless = 0, Harmful = 1 };

  // Ids index the hand-model table, which has this many places.
  static constexpr int kMaxToolId = 25;
  // Ids the code gives a meaning of their own.
  static constexpr int kCrowbarId = 5;
  static constexpr int kKatanaId = 13;
  static constexpr int kFenceToolId = 18;
  static constexpr int kGasCanId = 24;
  static inline const std::string kSyringeName = "Syringe";
  static inline const std::string kDirtiness = "_Dirtiness";
  // A tool held other than it lies has its hand model under its model's path with this added.
  static constexpr const char* kInHandSuffix = "InHand";

  int toolID = 0;
  std::string toolName;
  std::string toolLocName;  // key in the "Tools" string table
  std::string verbalName;
  std::string toolLogo;     // sprite path of the slot icon
  std::string toolModel;    // template path of the model lying in the world
  std::shared_ptr<ToolMaterial> toolMaterial;
  ToolType toolType = ToolType::Harmless;
  ToolSize toolSize = ToolSize::Storeable;
  EquipSoundType equipSoundType = EquipSoundType::Default;
  AttackSoundType attackSoundType = AttackSoundType::DefaultKnife;
  ToolAppearance toolAppearance = ToolAppearance::Harmless;
  bool canBeDetectedWithMetalDetector = false;

  bool isSyringe() const { return toolName == kSyringeName; }
};

using ToolRef = std::shared_ptr<const ToolScript>;
