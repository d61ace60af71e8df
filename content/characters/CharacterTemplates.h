#pragma once
// The character models served by resource path. Every path of the form
// "Characters/{N}/{N}[ suffixes]" builds the procedural humanoid with the look of N, where the
// suffixes pick the variant: " WGloves" (gloves in a "Gloves" holder), " Ragdoll" (the body
// that falls), " LOD" (the model students wear at school: the whole figure with a
// level-of-detail group that leaves out the face and the longer hair once the figure is small
// on screen). They combine in any order ("{N} LOD Ragdoll", the plain distant body). The clothing rigs merged onto a model by bone name are served too:
// "Props/GlovesPrefab" (child "Armature" with both hand bones, child "Gloves" with the pieces)
// and "Props/CensorSkirt" (child "Armature" with the hips bone carrying the skirt).
#include <optional>
#include <string>
#include <string_view>

namespace content::characters {

inline constexpr const char* kCharactersPrefix = "Characters/";
inline constexpr const char* kGlovesPrefabPath = "Props/GlovesPrefab";
inline constexpr const char* kCensorSkirtPath = "Props/CensorSkirt";
// Below this share of the screen's height a school model drops its face and longer hair.
inline constexpr float kFaceLodScreenHeight = 0.12f;

struct CharacterModelPath {
  std::string characterName;  // N
  bool gloves = false;
  bool ragdoll = false;
  bool lowDetail = false;
};

// The character and variant a model path names; none when the path is not a character model
// path (wrong prefix, folder and file names that disagree, an unknown suffix).
std::optional<CharacterModelPath> parseCharacterModelPath(std::string_view path);

// Registers the templates above (done once at start-up; calling it again does nothing).
void registerCharacterTemplates();

}  // namespace content::characters
