#pragma once
// The layers of the player character's animator, by the index its controller asset
// "Animators/Player" gives them. Weights are set by index, so these numbers and the asset's order
// are one fact: the table below names each layer as the asset does, and a test holds the two
// together.
#include <array>
#include <string_view>

struct PlayerAnimatorLayers {
  static constexpr int kBase = 0;
  static constexpr int kShy = 1;             // shyness near the senpai, body
  static constexpr int kShyFace = 2;         // and face
  static constexpr int kLowSanityUpper = 3;  // low sanity, upper body only
  static constexpr int kLowSanity = 4;
  static constexpr int kSelfie = 5;     // the selfie pose
  static constexpr int kEquipTool = 6;  // the hand raised on equipping a tool
  static constexpr int kPhone = 7;
  static constexpr int kThrow = 8;

  static constexpr std::array<std::string_view, 9> kNames = {
      "Base", "Shy", "ShyFace", "LowSanityUpper", "LowSanity", "Selfie", "EquipTool", "Phone", "Throw"};
};
