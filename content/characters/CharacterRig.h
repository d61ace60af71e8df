#pragma once
// The procedural body built on the humanoid bone tree every character model shares
// (platform/anim/HumanoidBones.h).
//
// A model's object holds, in this child order: "Root" (the bone tree, hips first), then
// "secondary" (the holder of hair physics), then the clothing that comes off ("Gloves", only
// on the gloves variant). Models and their ragdolls have the same bone tree, so a pose can be
// copied between them child by child. Visible pieces hang on the bones as children named
// "Part_..." after the bones' own children, so no piece ever shares a bone's name.
//
// The model stands with its origin at its feet, facing +Z, its right hand toward +X, arms
// stretched out sideways (the rest pose the animation clips are keyed against).
#include <array>
#include <string>
#include <string_view>

#include "content/characters/CharacterLook.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"

namespace content::characters {

inline constexpr const char* kHairPhysicsHolder = "secondary";
inline constexpr const char* kGlovesHolder = "Gloves";

struct RigOptions {
  bool lowDetail = false;  // the distant variant: no face, simpler hair
  bool gloves = false;     // the gloves variant: a "Gloves" holder with a glove on each hand
};

// Builds the bone tree, the body and (for the gloves variant) the gloves under `model`.
void buildCharacterModel(hv::Engine& engine, hv::GameObject& model, const CharacterLook& look, RigOptions options);

// The world position of the top of the head in the rest pose, relative to the model (for
// cameras and tests).
float restHeadTop(const CharacterLook& look);

}  // namespace content::characters
