#include "platform/physics/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace hv {

namespace {

const std::array<std::string, 32>& layerNames() {
  static const std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[Layers::kDefault] = "Default";
    n[Layers::kTransparentFX] = "TransparentFX";
    n[Layers::kIgnoreRaycast] = "Ignore Raycast";
    n[Layers::kWater] = "Water";
    n[Layers::kUI] = "UI";
    n[Layers::kGround] = "Ground";
    n[Layers::kStructure] = "Structure";
    n[Layers::kPlayer] = "Player";
    n[Layers::kNPC] = "NPC";
    n[Layers::kDoor] = "Door";
    n[Layers::kIndoorZone] = "IndoorZone";
    n[Layers::kRagdoll] = "Ragdoll";
    n[Layers::kTool] = "Tool";
    n[Layers::kBlood] = "Blood";
    n[Layers::kGameOverScreen] = "GameOverScreen";
    n[Layers::kNPCSight] = "NPCSight";
    n[Layers::kCorpse] = "Corpse";
    return n;
  }();
  return names;
}

void ignorePair(std::array<std::uint32_t, 32>& r, int a, int b) {
  r[static_cast<std::size_t>(a)] &= ~(1u << b);
  r[static_cast<std::size_t>(b)] &= ~(1u << a);
}

// Every layer touches every layer, but for the NPCs' sight volumes, which touch nothing: they are
// only searched around, and a 15 m trigger hung on an NPC must not reach a doorway or an exit
// on the NPC's behalf. The indoor zones, which cover whole buildings, touch only the player; a
// door's moving leaves and its trigger have nothing to do with the level's structure, the
// ground or each other.
std::array<std::uint32_t, 32> gameMatrix() {
  std::array<std::uint32_t, 32> r;
  r.fill(~(1u << Layers::kNPCSight));
  r[static_cast<std::size_t>(Layers::kNPCSight)] = 0;
  for (int l = 0; l < 32; ++l)
    if (l != Layers::kPlayer) ignorePair(r, Layers::kIndoorZone, l);
  for (int l : {Layers::kStructure, Layers::kGround, Layers::kDoor}) ignorePair(r, Layers::kDoor, l);
  return r;
}

std::array<std::uint32_t, 32>& matrix() {
  static std::array<std::uint32_t, 32> m = gameMatrix();
  return m;
}

}  // namespace

LayerMask LayerMask::getMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  for (auto n : names) {
    int l = Layers::nameToLayer(n);
    if (l < 0) {
      Log::warning("unknown physics layer \"{}\" left out of a mask", n);
      continue;
    }
    m.value |= 1u << l;
  }
  return m;
}

const std::string& Layers::layerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= 32) return none;
  return layerNames()[static_cast<std::size_t>(layer)];
}

int Layers::nameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& n = layerNames();
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

bool Layers::collides(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (matrix()[static_cast<std::size_t>(a)] >> b) & 1u;
}

namespace {
unsigned& version() {
  static unsigned v = 0;
  return v;
}
}  // namespace

unsigned Layers::matrixVersion() { return version(); }

void Layers::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  version()++;
  auto& m = matrix();
  if (ignore) {
    m[static_cast<std::size_t>(a)] &= ~(1u << b);
    m[static_cast<std::size_t>(b)] &= ~(1u << a);
  } else {
    m[static_cast<std::size_t>(a)] |= 1u << b;
    m[static_cast<std::size_t>(b)] |= 1u << a;
  }
}

void Layers::resetCollisionMatrix() {
  version()++;
  matrix() = gameMatrix();
}

LayerMask Layers::collisionMaskOf(int layer) {
  if (layer < 0 || layer >= 32) return LayerMask();
  return LayerMask(matrix()[static_cast<std::size_t>(layer)]);
}

}  // namespace hv
