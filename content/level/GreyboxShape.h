#pragma once
// The record of one greybox piece: the unit box of its object (scaled to the piece's size),
// its colour and the part it plays. The piece's collider and renderer do the work in the
// world; this record lets tests and tools read a level's shape without a physics step.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace content {

// How a box takes part in the world.
enum class PieceRole {
  Structure,  // level structure: solid, on the structure layer, part of the navigation mesh
  Ground,     // open ground outdoors: walked on, part of the navigation mesh, blocks no sight
  Furniture,  // solid on the default layer; agents walk around it
  Prop,       // small pieces left out of collisions and the navigation mesh (chair seats)
  Glass,      // window panes: solid, drawn see-through, no bar to sight
  Trigger,    // a volume reporting who walks in; not drawn, not solid
};

class GreyboxShape : public hv::Component {
 public:
  hv::Color color{0.7f, 0.7f, 0.7f, 1.0f};
  PieceRole role = PieceRole::Structure;

  // Solid pieces agents have to walk on or around.
  bool blocksAgents() const { return role != PieceRole::Prop && role != PieceRole::Trigger; }
  // The world-space box of the piece (exact for pieces turned by quarter turns).
  hv::Bounds worldBounds() const;
};

}  // namespace content
