/*
 * Derives a character's look by hashing the name once and spending that hash digit by digit on
 * hair, palettes, clothes and height. A look stored by hand for the name is returned whole and the
 * hash is not computed. The stored looks sit in one static map, shared by the whole process until
 * cleared.
 */
#include "content/characters/CharacterLook.h"

#include <cstdint>
#include <map>

namespace content::characters {
namespace {

// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, CharacterLook, std::less<>>& overrides() {
  static std::map<std::string, CharacterLook, std::less<>> m;
  return m;
}

// FNV-1a then a final mix, so names that differ in one letter still scatter over the palettes.
std::uint64_t hashName(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

constexpr hv::Color kHair[] = {{0.08f, 0.07f, 0.07f}, {0.30f, 0.18f, 0.10f}, {0.55f, 0.36f, 0.18f},
                               {0.85f, 0.72f, 0.45f}, {0.62f, 0.16f, 0.12f}, {0.35f, 0.30f, 0.55f},
                               {0.90f, 0.60f, 0.70f}, {0.75f, 0.75f, 0.78f}};
constexpr hv::Color kSkin[] = {{0.98f, 0.86f, 0.76f}, {0.93f, 0.78f, 0.64f}, {0.80f, 0.62f, 0.48f},
                               {0.62f, 0.45f, 0.33f}};
constexpr hv::Color kUniform[] = {{0.12f, 0.15f, 0.30f}, {0.10f, 0.10f, 0.12f}, {0.30f, 0.33f, 0.40f},
                                  {0.40f, 0.12f, 0.15f}, {0.16f, 0.28f, 0.20f}};
constexpr hv::Color kShirt[] = {{0.96f, 0.96f, 0.94f}, {0.90f, 0.93f, 0.98f}, {0.98f, 0.95f, 0.86f}};
constexpr hv::Color kAccent[] = {{0.80f, 0.12f, 0.15f}, {0.12f, 0.30f, 0.70f}, {0.90f, 0.70f, 0.15f},
                                 {0.20f, 0.55f, 0.30f}, {0.55f, 0.20f, 0.60f}};
constexpr hv::Color kLegwear[] = {{0.95f, 0.95f, 0.95f}, {0.10f, 0.10f, 0.12f}, {0.25f, 0.25f, 0.35f}};
constexpr hv::Color kShoes[] = {{0.12f, 0.08f, 0.06f}, {0.05f, 0.05f, 0.05f}, {0.35f, 0.22f, 0.12f}};

// Takes the remainder as index, then divides it out of h so the next choice uses fresh digits: h =
// 21 with 8 entries gives entry 5 and leaves 2. Resizing a palette or reordering the calls
// therefore changes the later choices for existing names.
template <class T, std::size_t N>
const T& pick(const T (&a)[N], std::uint64_t& h) {
  const T& r = a[h % N];
  h /= N;
  return r;
}

}  // namespace

CharacterLook characterLookFor(std::string_view name) {
  auto& o = overrides();
  if (auto it = o.find(name); it != o.end()) return it->second;
  std::uint64_t h = hashName(name);
  CharacterLook look;
  look.hair = static_cast<HairStyle>(h % 5);
  h /= 5;
  look.hairColor = pick(kHair, h);
  look.skinColor = pick(kSkin, h);
  look.uniformColor = pick(kUniform, h);
  look.shirtColor = pick(kShirt, h);
  look.accentColor = pick(kAccent, h);
  look.legwearColor = pick(kLegwear, h);
  look.shoeColor = pick(kShoes, h);
  look.skirt = (h % 3) != 0;
  h /= 3;
  // Twelve steps of 2 cm, from 1.52 m to 1.74 m.
  look.height = 1.52f + 0.02f * static_cast<float>(h % 12);
  return look;
}

void setCharacterLook(const std::string& name, const CharacterLook& look) { overrides()[name] = look; }

void clearCharacterLooks() { overrides().clear(); }

}  // namespace content::characters
