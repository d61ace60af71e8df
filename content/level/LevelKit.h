#pragma once
// Greybox level pieces built from boxes under a parent: floors, walls with door and window
// openings, stairs, ramps, furniture, fences, roof edges and trigger volumes. Every piece is a
// named scene object; level structure sits on the "Structure" layer so walls block sight,
// the wall checks and the camera. Positions and yaws are in the parent's space; the layouts
// build under an untransformed root, so the fixed places of the game hold as world positions.
//
// A yaw turns a piece about the vertical axis (degrees, clockwise seen from above: yaw 90
// turns +Z to +X). Only quarter turns keep a piece's box axis-aligned in the world, which the
// layouts keep to.
#include <string>
#include <vector>

#include "content/level/GreyboxShape.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/physics/Layers.h"

namespace content {

// Layers the level pieces go on. Level structure is what sight, the attack and talk wall
// checks and the camera collide with; open ground only carries footsteps and blood; furniture
// and window panes stay on the default layer, so that a desk between two people is no wall and
// people see through windows.
inline constexpr int kDefaultLayer = hv::Layers::kDefault;
inline constexpr int kGroundLayer = hv::Layers::kGround;
inline constexpr int kStructureLayer = hv::Layers::kStructure;

// Footstep sounds are chosen by the tag of the floor under the feet.
inline constexpr const char* kGroundTag = "Ground";
inline constexpr const char* kWoodTag = "Wood";

namespace palette {
inline constexpr hv::Color kFloor{0.78f, 0.74f, 0.66f};
inline constexpr hv::Color kWoodFloor{0.62f, 0.46f, 0.30f};
inline constexpr hv::Color kGrass{0.36f, 0.55f, 0.29f};
inline constexpr hv::Color kPaving{0.62f, 0.62f, 0.60f};
inline constexpr hv::Color kWall{0.90f, 0.88f, 0.82f};
inline constexpr hv::Color kOuterWall{0.82f, 0.78f, 0.70f};
inline constexpr hv::Color kRoof{0.50f, 0.52f, 0.55f};
inline constexpr hv::Color kStairs{0.66f, 0.64f, 0.60f};
inline constexpr hv::Color kFurniture{0.55f, 0.38f, 0.22f};
inline constexpr hv::Color kSeat{0.35f, 0.30f, 0.26f};
inline constexpr hv::Color kMetal{0.45f, 0.52f, 0.60f};
inline constexpr hv::Color kFence{0.30f, 0.32f, 0.34f};
inline constexpr hv::Color kGlass{0.70f, 0.85f, 0.95f, 0.35f};
inline constexpr hv::Color kTrigger{1.0f, 0.85f, 0.2f, 0.25f};
inline constexpr hv::Color kFabric{0.75f, 0.30f, 0.35f};
}  // namespace palette

// An opening in a wall: `offset` is the distance from the wall's start to the opening's
// centre, measured along the wall; `bottom` and `top` are heights above the wall's base.
struct WallOpening {
  float offset = 0;
  float width = 1.0f;
  float bottom = 0;
  float top = 2.1f;
  bool glazed = false;  // a window: the gap is filled with a pane
  static WallOpening door(float offset, float width = 1.2f, float height = 2.2f) { return {offset, width, 0, height, false}; }
  static WallOpening window(float offset, float width = 1.6f, float sill = 0.9f, float head = 2.2f) {
    return {offset, width, sill, head, true};
  }
};

// A rectangle on the ground plane (x, z), min and max corners.
struct Rect {
  float x0, z0, x1, z1;
  float width() const { return x1 - x0; }
  float depth() const { return z1 - z0; }
  hv::Vec2 centre() const { return {(x0 + x1) * 0.5f, (z0 + z1) * 0.5f}; }
};

class LevelKit {
 public:
  // Steps never rise more than this; agents and the player controller climb 0.4 m.
  static constexpr float kMaxStepRise = 0.3f;
  static constexpr float kStepTread = 0.3f;
  // Desks and seats: the object's origin is where a sitter's hips go, this far above the floor.
  static constexpr float kSeatHeight = 0.5f;
  // The width a bench gives each sitter: a bench has as many places "Place{n}" as fit.
  static constexpr float kBenchPlaceWidth = 0.53f;

  LevelKit(hv::Engine& engine, hv::Transform* parent) : engine_(engine), parent_(parent) {}
  hv::Engine& engine() const { return engine_; }
  hv::Transform* parent() const { return parent_; }

  // A kit that builds under `parent` instead.
  LevelKit under(hv::Transform* parent) const { return LevelKit(engine_, parent); }
  // A new empty object (a room, a wing) and a kit that builds under it.
  LevelKit group(const std::string& name, hv::Vec3 position = {}, float yaw = 0) const;

  // An empty named object other code hooks onto (a spawn point, a seat, a place).
  hv::GameObject* anchor(const std::string& name, hv::Vec3 position, float yaw = 0) const;
  hv::GameObject* anchor(const std::string& name, hv::Vec3 position, hv::Quat rotation) const;

  // One box piece centred at `centre`: the unit box scaled to `size`, so nothing should be
  // hung under it (use a group).
  hv::GameObject* box(const std::string& name, hv::Vec3 centre, hv::Vec3 size, hv::Color colour,
                      PieceRole role = PieceRole::Structure, float yaw = 0) const;

  // A floor slab whose top is at `top`.
  hv::GameObject* floor(const std::string& name, Rect area, float top, hv::Color colour = palette::kFloor,
                        float thickness = 0.2f, PieceRole role = PieceRole::Structure) const;
  // A floor slab with rectangular holes (stair wells); holes must lie inside the area and not
  // overlap each other.
  hv::GameObject* slab(const std::string& name, Rect area, float top, const std::vector<Rect>& holes,
                       hv::Color colour = palette::kFloor, float thickness = 0.25f) const;

  // A straight wall from `a` to `b` on the ground plane, standing on `base`. Each doorway gets
  // an anchor "Doorway{n}" on its threshold (n counts the openings from `a`), where a door can
  // be hung later; the anchor's forward crosses the wall.
  hv::GameObject* wall(const std::string& name, hv::Vec2 a, hv::Vec2 b, float base, float height,
                       const std::vector<WallOpening>& openings = {}, float thickness = 0.2f,
                       hv::Color colour = palette::kWall) const;

  // The gaps such a wall leaves (its openings, clamped as the wall cuts them), each as a box
  // through the wall in the kit's parent space.
  static std::vector<hv::Bounds> wallGaps(hv::Vec2 a, hv::Vec2 b, float base, float height,
                                          const std::vector<WallOpening>& openings, float thickness);

  // A door frame (two posts and a lintel) around a doorway centred at `position` on the floor.
  hv::GameObject* doorFrame(const std::string& name, hv::Vec3 position, float yaw, float width = 1.2f,
                            float height = 2.2f) const;
  // A free-standing window: frame and pane, its sill centred at `position`.
  hv::GameObject* window(const std::string& name, hv::Vec3 position, float yaw, float width = 1.6f,
                         float height = 1.3f) const;

  // A straight flight from `foot` (the middle of the first step's front edge, on the lower
  // floor) climbing along the yaw's forward by `rise`; each step rises at most kMaxStepRise.
  // Returns the flight; its length is steps x tread.
  hv::GameObject* stairs(const std::string& name, hv::Vec3 foot, float yaw, float rise, float width = 2.0f,
                         float tread = kStepTread) const;
  static int stepCount(float rise) ;
  // A ramp from `foot` climbing `rise` over `length` along the yaw's forward.
  hv::GameObject* ramp(const std::string& name, hv::Vec3 foot, float yaw, float length, float rise,
                       float width = 2.0f) const;

  // Furniture standing on the floor at `position` (centre of its footprint).
  hv::GameObject* table(const std::string& name, hv::Vec3 position, float yaw, hv::Vec3 size = {1.6f, 0.72f, 0.9f},
                        hv::Color colour = palette::kFurniture) const;
  // A school desk with its chair. The object's origin is the seat point, kSeatHeight above
  // `floorPosition`; the desk top lies in front of it (along the yaw's forward).
  hv::GameObject* desk(const std::string& name, hv::Vec3 floorPosition, float yaw) const;
  hv::GameObject* chair(const std::string& name, hv::Vec3 position, float yaw) const;
  // A bench whose origin is its seat point, kSeatHeight above `floorPosition`; a sitter faces
  // the yaw's forward. Its places "Place0".. (seat points, one sitter each) lie along it.
  hv::GameObject* bench(const std::string& name, hv::Vec3 floorPosition, float yaw, float length = 1.6f) const;
  // A tall locker whose door faces the yaw's forward.
  hv::GameObject* locker(const std::string& name, hv::Vec3 position, float yaw) const;
  hv::GameObject* bed(const std::string& name, hv::Vec3 position, float yaw) const;

  // A fence or railing from `a` to `b` standing on `base`: solid structure, see-through.
  hv::GameObject* fence(const std::string& name, hv::Vec2 a, hv::Vec2 b, float base, float height = 1.2f) const;
  // A parapet along a roof's edge.
  hv::GameObject* roofEdge(const std::string& name, hv::Vec2 a, hv::Vec2 b, float roofTop, float height = 1.0f) const;

  // A trigger volume: a box others walk into.
  hv::GameObject* trigger(const std::string& name, hv::Vec3 centre, hv::Vec3 size, float yaw = 0) const;

 private:
  hv::GameObject* make(const std::string& name, hv::Vec3 position, hv::Quat rotation) const;
  hv::Engine& engine_;
  hv::Transform* parent_;
};

// Makes `obj` a box piece of `size`: scales it, puts it on its role's layer and gives it its
// shape, collider and drawn mesh. The one place a piece's components are chosen.
void attachBox(hv::GameObject& obj, hv::Vec3 size, hv::Color colour, PieceRole role);
int layerOf(PieceRole role);

// The rotation of a yaw in degrees.
hv::Quat yawRotation(float yaw);
// A colour darkened (f < 1) or lightened, its alpha kept.
hv::Color shade(hv::Color c, float f);

}  // namespace content
