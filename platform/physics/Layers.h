#pragma once
// The 32 physics layers: their names, which pairs collide, and masks built from them. The
// scenes and the game's code share these numbers, so every named layer is written down once,
// here.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace hv {

// A set of layers as a bit mask (bit n = layer n).
struct LayerMask {
  std::uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}
  static constexpr LayerMask everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask nothing() { return LayerMask(0u); }
  static constexpr LayerMask ofLayer(int layer) { return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask(); }
  static constexpr LayerMask ofLayers(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.value |= ofLayer(l).value;
    return m;
  }
  // Every layer but these.
  static constexpr LayerMask allBut(std::initializer_list<int> layers) { return LayerMask(~ofLayers(layers).value); }
  // Names that are not in the table are skipped (and logged once).
  static LayerMask getMask(std::initializer_list<std::string_view> names);
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
  constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
  constexpr LayerMask operator~() const { return LayerMask(~value); }
  constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
 public:
  // The layers the scenes and the game's code address by number.
  static constexpr int kDefault = 0;
  static constexpr int kTransparentFX = 1;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kWater = 4;
  static constexpr int kUI = 5;
  static constexpr int kGround = 6;          // floors that footsteps and blood drops land on
  static constexpr int kStructure = 7;       // walls and anything that blocks sight and cameras
  static constexpr int kPlayer = 8;          // the player, and bodies while they burn or are poisoned
  static constexpr int kNPC = 9;
  static constexpr int kDoor = 11;
  static constexpr int kIndoorZone = 12;    // the volumes that make the ambience an indoor one
  static constexpr int kRagdoll = 13;        // lying bodies, every bone of them
  static constexpr int kTool = 14;
  static constexpr int kBlood = 16;
  static constexpr int kGameOverScreen = 18; // what the game-over camera draws
  static constexpr int kNPCSight = 21;       // the sight volumes of NPCs
  static constexpr int kCorpse = 22;         // the hips of a body that can be pulled

  // "" for a layer without a name or out of range.
  static const std::string& layerToName(int layer);
  // -1 for an unknown name.
  static int nameToLayer(std::string_view name);

  // The collision matrix: whether colliders on two layers touch (collide, trigger, block a
  // character controller). Queries ignore it and go by their own mask.
  static bool collides(int a, int b);
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  // Back to the game's matrix: every layer touching every layer but the sight volumes (none).
  static void resetCollisionMatrix();
  static LayerMask collisionMaskOf(int layer);
  // Counts the matrix's changes, for whoever keeps what it decided.
  static unsigned matrixVersion();
};

}  // namespace hv
