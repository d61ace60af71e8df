#pragma once
// How a character looks: chosen once from the character's name, so the same name always
// looks the same in every scene, save and run, and different characters can be told apart.
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace content::characters {

enum class HairStyle { Short, Bob, Long, Ponytail, TwinTails };

struct CharacterLook {
  HairStyle hair = HairStyle::Short;
  hv::Color hairColor;
  hv::Color skinColor;
  hv::Color uniformColor;   // blazer and trousers or skirt
  hv::Color shirtColor;
  hv::Color accentColor;    // tie or ribbon
  hv::Color legwearColor;   // socks or stockings
  hv::Color shoeColor;
  bool skirt = true;
  float height = 1.6f;      // metres, feet to the top of the head
  bool operator==(const CharacterLook&) const = default;
};

// The look of the character of that name; the same name always gives the same look.
CharacterLook characterLookFor(std::string_view name);
// A look set by hand (a story character drawn by a designer, or the roster's gender for a
// skirt) replaces the derived one for that name.
void setCharacterLook(const std::string& name, const CharacterLook& look);
void clearCharacterLooks();

}  // namespace content::characters
