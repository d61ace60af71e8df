/*
 * Builds level geometry out of named game objects and unit boxes scaled to size. Simple pieces go
 * through make, box and attachBox, which create the object, pose it under the kit's parent and
 * give it a shape record, collider and renderer according to its role. Compound pieces such as
 * walls or desks first open a group and lay out their parts in its local space, so one transform
 * moves and turns the whole piece. Groups stay unscaled and only boxes carry a scale, so anything
 * parented under a box would be stretched with it.
 */
#include "content/level/LevelKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "content/level/GreyboxShape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "content/SharedMaterials.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace content {

// Takes degrees, so angles that come from atan2 must be converted first.
hv::Quat yawRotation(float yaw) { return hv::Quat::angleAxis(yaw, hv::Vec3::up()); }

// Alpha is left alone, so a darkened colour still gets the same opaque or transparent material
// setup.
hv::Color shade(hv::Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

namespace {

// Alpha decides the surface type: any colour below 1 is set up as transparent, whatever the role
// of the piece. The callback captures the colour by value, so it does not depend on this call's
// arguments staying alive.
std::shared_ptr<hv::Material> materialFor(hv::Engine& e, hv::Color c) {
  return sharedMaterial(e, "Lit", "Greybox", c, [c](hv::Material& m) {
    if (c.a < 1.0f) {
      m.setFloat("_Surface", 1.0f);
      m.setOverrideTag("RenderType", "Transparent");
    }
  });
}

}  // namespace

// The role settles everything but size and colour: the layer, whether there is a collider, whether
// that collider is a trigger, and whether anything is drawn. This overwrites the object's local
// scale but not its position or rotation, so the caller can pose the object beforehand, as ramp
// does.
void attachBox(hv::GameObject& obj, hv::Vec3 size, hv::Color colour, PieceRole role) {
  // Every box piece is the unit box scaled to its size, so all of them share one mesh.
  obj.transform().setLocalScale(size);
  auto* shape = obj.addComponent<GreyboxShape>();
  shape->color = colour;
  shape->role = role;
  obj.setLayer(layerOf(role));
  // Seats and the like have no collider: a player or NPC placed on a seat must not be pushed
  // off it.
  if (role != PieceRole::Prop) obj.addComponent<hv::BoxCollider>()->isTrigger = role == PieceRole::Trigger;
  if (role != PieceRole::Trigger) {
    auto* r = obj.addComponent<hv::MeshRenderer>();
    r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
    r->setSharedMaterial(materialFor(obj.engine(), colour));
    // Window panes must not darken the room behind them with a solid shadow.
    if (role == PieceRole::Glass) r->shadowCasting = hv::ShadowCasting::Off;
  }
}

// Furniture, props, glass and triggers share the default layer. A role added later lands there too
// unless it gets its own case.
int layerOf(PieceRole role) {
  switch (role) {
    case PieceRole::Ground: return hv::Layers::kGround;
    case PieceRole::Structure: return hv::Layers::kStructure;
    default: return hv::Layers::kDefault;
  }
}

// The pose is local to the kit's parent, so the same numbers give a different world place under a
// moved or turned group.
hv::GameObject* LevelKit::make(const std::string& name, hv::Vec3 position, hv::Quat rotation) const {
  hv::GameObject* g = engine_.createObject(name, parent_);
  g->transform().setLocalPosition(position);
  g->transform().setLocalRotation(rotation);
  return g;
}

// The returned kit has the new object as its parent. That is how the compound builders get back to
// their root object, through k.parent(), once the parts are in place.
LevelKit LevelKit::group(const std::string& name, hv::Vec3 position, float yaw) const {
  return under(&make(name, position, yawRotation(yaw))->transform());
}

hv::GameObject* LevelKit::anchor(const std::string& name, hv::Vec3 position, float yaw) const {
  return make(name, position, yawRotation(yaw));
}

hv::GameObject* LevelKit::anchor(const std::string& name, hv::Vec3 position, hv::Quat rotation) const {
  return make(name, position, rotation);
}

hv::GameObject* LevelKit::box(const std::string& name, hv::Vec3 centre, hv::Vec3 size, hv::Color colour, PieceRole role,
                              float yaw) const {
  hv::GameObject* g = make(name, centre, yawRotation(yaw));
  attachBox(*g, size, colour, role);
  return g;
}

// The caller gives the height of the upper face, and the thickness grows downwards from it: top 0
// with thickness 0.3 puts the box centre at -0.15. The y of a Vec2 is the world's z here.
hv::GameObject* LevelKit::floor(const std::string& name, Rect a, float top, hv::Color colour, float thickness,
                                PieceRole role) const {
  hv::Vec2 c = a.centre();
  return box(name, {c.x, top - thickness * 0.5f, c.y}, {a.width(), thickness, a.depth()}, colour, role);
}

// Without holes the result is the floor box itself; with holes it is an unscaled group holding the
// parts. For an area of 10 by 10 from the origin with a hole at x 3 to 5 and z 2 to 4, the columns
// are 0-3, 3-5 and 5-10. The middle one splits into z 0-2 and 4-10, which makes four parts.
hv::GameObject* LevelKit::slab(const std::string& name, Rect area, float top, const std::vector<Rect>& holes,
                               hv::Color colour, float thickness) const {
  if (holes.empty()) return floor(name, area, top, colour, thickness);
  LevelKit k = group(name);
  // Cut the area into columns at every hole's x edges, then each column into the z runs that
  // no hole covers.
  std::vector<float> xs{area.x0, area.x1};
  for (const Rect& h : holes) {
    xs.push_back(std::clamp(h.x0, area.x0, area.x1));
    xs.push_back(std::clamp(h.x1, area.x0, area.x1));
  }
  std::sort(xs.begin(), xs.end());
  // Sorting has to come first, since unique drops only neighbouring duplicates. Edges that differ
  // by a rounding error survive this and are skipped as slivers in the loop below.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  int part = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    float x0 = xs[i], x1 = xs[i + 1];
    if (x1 - x0 < 1e-4f) continue;
    std::vector<std::pair<float, float>> cuts;
    for (const Rect& h : holes)
      if (h.x0 < x1 - 1e-4f && h.x1 > x0 + 1e-4f) cuts.emplace_back(h.z0, h.z1);
    // The sweep along z below relies on the cuts being ordered by their start.
    std::sort(cuts.begin(), cuts.end());
    float z = area.z0;
    auto emit = [&](float z0, float z1) {
      if (z1 - z0 > 1e-4f) k.floor("Part" + std::to_string(part++), {x0, z0, x1, z1}, top, colour, thickness);
    };
    for (auto [c0, c1] : cuts) {
      emit(z, std::max(z, c0));
      // Taking the larger value keeps z from moving back when one hole lies inside or overlaps
      // another.
      z = std::max(z, c1);
    }
    emit(z, area.z1);
  }
  return &k.parent()->gameObject();
}

// Openings are measured along the wall from a, while the group sits at the midpoint, so each piece
// is shifted back by half the length. In a wall 14 long, an opening at offset 3 with width 1 spans
// 2.5 to 3.5 and is centred at local x -4. Each opening leaves a full-height segment before it and
// fills below and above it; a last segment closes the wall at b.
hv::GameObject* LevelKit::wall(const std::string& name, hv::Vec2 a, hv::Vec2 b, float base, float height,
                               const std::vector<WallOpening>& openings, float thickness, hv::Color colour) const {
  hv::Vec2 d = b - a;
  float length = d.length();
  // Turns the group's local x axis to run from a to b. The minus sign is needed because a positive
  // yaw swings x towards negative z.
  float yaw = std::atan2(-d.y, d.x) * hv::kRad2Deg;
  hv::Vec2 mid = (a + b) * 0.5f;
  LevelKit k = group(name, {mid.x, base, mid.y}, yaw);
  std::vector<WallOpening> ops = openings;
  // The loop walks from a to b and fills the space since the last opening, so the caller's order
  // must not matter.
  std::sort(ops.begin(), ops.end(), [](const WallOpening& x, const WallOpening& y) { return x.offset < y.offset; });
  auto piece = [&](const std::string& n, float s0, float s1, float y0, float y1, PieceRole role = PieceRole::Structure,
                   hv::Color c = {}) {
    // Empty or negative spans are dropped here, so callers need not test for a door without a part
    // below it, an opening at the wall's end or overlapping openings.
    if (s1 - s0 < 1e-3f || y1 - y0 < 1e-3f) return;
    k.box(n, {(s0 + s1) * 0.5f - length * 0.5f, (y0 + y1) * 0.5f, 0}, {s1 - s0, y1 - y0, thickness},
          role == PieceRole::Glass ? c : colour, role);
  };
  float s = 0;
  int i = 0;
  for (const WallOpening& o : ops) {
    float o0 = std::clamp(o.offset - o.width * 0.5f, 0.0f, length);
    float o1 = std::clamp(o.offset + o.width * 0.5f, 0.0f, length);
    std::string tag = std::to_string(i++);
    piece("Segment" + tag, s, o0, 0, height);
    piece("Below" + tag, o0, o1, 0, std::min(o.bottom, height));
    piece("Above" + tag, o0, o1, std::max(o.top, 0.0f), height);
    if (o.glazed)
      k.box("Pane" + tag, {(o0 + o1) * 0.5f - length * 0.5f, (o.bottom + o.top) * 0.5f, 0},
            {o1 - o0, o.top - o.bottom, 0.03f}, palette::kGlass, PieceRole::Glass);
    else if (o.bottom <= 0.0f)
      k.anchor("Doorway" + tag, {(o0 + o1) * 0.5f - length * 0.5f, 0, 0});
    // An opening that ends inside an earlier, wider one must not pull the start of the next
    // segment back.
    s = std::max(s, o1);
  }
  piece("Segment" + std::to_string(i), s, length, 0, height);
  return &k.parent()->gameObject();
}

// Gives the boxes of the open spaces that wall would leave, without creating objects. They are in
// the same space as a, b and base, with no kit transform applied, and follow the order of the
// openings. Openings clamped to nothing are left out, so the result can be shorter than the input.
std::vector<hv::Bounds> LevelKit::wallGaps(hv::Vec2 a, hv::Vec2 b, float base, float height,
                                           const std::vector<WallOpening>& openings, float thickness) {
  const hv::Vec2 d = b - a;
  const float length = d.length();
  // A wall of zero length gets a made-up direction to avoid dividing by zero; its openings all
  // clamp to zero width and are skipped.
  const hv::Vec2 dir = length > 0 ? d * (1.0f / length) : hv::Vec2{1, 0};
  std::vector<hv::Bounds> gaps;
  for (const WallOpening& o : openings) {
    const float o0 = std::clamp(o.offset - o.width * 0.5f, 0.0f, length);
    const float o1 = std::clamp(o.offset + o.width * 0.5f, 0.0f, length);
    const float y0 = std::clamp(o.bottom, 0.0f, height), y1 = std::clamp(o.top, 0.0f, height);
    if (o1 <= o0 || y1 <= y0) continue;
    const hv::Vec2 p0 = a + dir * o0, p1 = a + dir * o1;
    // The half sizes add the gap's run along the wall to the wall's thickness across it. A wall
    // along x with thickness 0.25 gets a z half size of 0.125; for a slanted wall this is the
    // enclosing axis-aligned box.
    gaps.push_back({{(p0.x + p1.x) * 0.5f, base + (y0 + y1) * 0.5f, (p0.y + p1.y) * 0.5f},
                    {std::fabs(p1.x - p0.x) * 0.5f + std::fabs(dir.y) * thickness * 0.5f, (y1 - y0) * 0.5f,
                     std::fabs(p1.y - p0.y) * 0.5f + std::fabs(dir.x) * thickness * 0.5f}});
  }
  return gaps;
}

hv::GameObject* LevelKit::doorFrame(const std::string& name, hv::Vec3 position, float yaw, float width,
                                    float height) const {
  LevelKit k = group(name, position, yaw);
  const float post = 0.08f;
  k.box("PostLeft", {-width * 0.5f - post * 0.5f, height * 0.5f, 0}, {post, height, 0.25f}, palette::kFurniture);
  k.box("PostRight", {width * 0.5f + post * 0.5f, height * 0.5f, 0}, {post, height, 0.25f}, palette::kFurniture);
  k.box("Lintel", {0, height + post * 0.5f, 0}, {width + 2 * post, post, 0.25f}, palette::kFurniture);
  return &k.parent()->gameObject();
}

// Unlike doorFrame, width and height are the outer size, so the pane is 0.12 smaller each way. The
// position is the middle of the bottom edge.
hv::GameObject* LevelKit::window(const std::string& name, hv::Vec3 position, float yaw, float width,
                                 float height) const {
  LevelKit k = group(name, position, yaw);
  const float f = 0.06f;
  k.box("Sill", {0, f * 0.5f, 0}, {width, f, 0.22f}, palette::kWall);
  k.box("Head", {0, height - f * 0.5f, 0}, {width, f, 0.22f}, palette::kWall);
  k.box("JambLeft", {-width * 0.5f + f * 0.5f, height * 0.5f, 0}, {f, height, 0.22f}, palette::kWall);
  k.box("JambRight", {width * 0.5f - f * 0.5f, height * 0.5f, 0}, {f, height, 0.22f}, palette::kWall);
  k.box("Pane", {0, height * 0.5f, 0}, {width - 2 * f, height - 2 * f, 0.03f}, palette::kGlass, PieceRole::Glass);
  return &k.parent()->gameObject();
}

// The small tolerance stops rounding from adding a step: a ratio of 3.00005 gives 3 steps, not 4.
// At least one step comes back even for no rise, so stairs can divide by the result.
int LevelKit::stepCount(float rise) { return std::max(1, static_cast<int>(std::ceil(rise / kMaxStepRise - 1e-4f))); }

// The flight climbs along the group's local z from the foot, and the last step's top is level with
// the upper floor. A rise of 0.6 in three steps gives tops at 0.2, 0.4 and 0.6.
hv::GameObject* LevelKit::stairs(const std::string& name, hv::Vec3 foot, float yaw, float rise, float width,
                                 float tread) const {
  LevelKit k = group(name, foot, yaw);
  int n = stepCount(rise);
  float h = rise / static_cast<float>(n);
  // Each step is solid down to the lower floor, so the flight has no gaps to fall through.
  for (int i = 0; i < n; ++i) {
    float top = h * static_cast<float>(i + 1);
    k.box("Step" + std::to_string(i), {0, top * 0.5f, tread * (static_cast<float>(i) + 0.5f)}, {width, top, tread},
          palette::kStairs);
  }
  return &k.parent()->gameObject();
}

// Length is the horizontal run, so the slab itself is as long as the hypotenuse: a run of 4 with a
// rise of 3 needs a slab of 5. The slope is posed through anchor and attachBox because box can
// only turn a piece by yaw.
hv::GameObject* LevelKit::ramp(const std::string& name, hv::Vec3 foot, float yaw, float length, float rise,
                               float width) const {
  LevelKit k = group(name, foot, yaw);
  const float thick = 0.2f;
  float slope = std::sqrt(length * length + rise * rise);
  float pitch = std::atan2(rise, length) * hv::kRad2Deg;
  hv::Quat q = hv::Quat::angleAxis(-pitch, hv::Vec3::right());
  // The slab's top face runs from the foot to the top edge; its centre sits half a thickness
  // below the middle of that face.
  hv::Vec3 normal = q * hv::Vec3::up();
  hv::Vec3 centre = hv::Vec3{0, rise * 0.5f, length * 0.5f} - normal * (thick * 0.5f);
  hv::GameObject* g = k.anchor("Slope", centre, q);
  attachBox(*g, {width, thick, slope}, palette::kStairs, PieceRole::Structure);
  return &k.parent()->gameObject();
}

hv::GameObject* LevelKit::table(const std::string& name, hv::Vec3 position, float yaw, hv::Vec3 size,
                                hv::Color colour) const {
  LevelKit k = group(name, position, yaw);
  const float top = 0.05f;
  k.box("Top", {0, size.y - top * 0.5f, 0}, {size.x, top, size.z}, colour, PieceRole::Furniture);
  k.box("Base", {0, (size.y - top) * 0.5f, 0}, {size.x * 0.9f, size.y - top, size.z * 0.9f}, shade(colour, 0.85f),
        PieceRole::Furniture);
  return &k.parent()->gameObject();
}

// The group's origin is raised to seat height, so the returned object marks where the sitter goes,
// facing local z. Parts measured from the floor therefore subtract s.
hv::GameObject* LevelKit::desk(const std::string& name, hv::Vec3 floorPosition, float yaw) const {
  LevelKit k = group(name, floorPosition + hv::Vec3{0, kSeatHeight, 0}, yaw);
  const float s = kSeatHeight;
  // The desk in front of the seat: 0.65 wide, 0.72 high, 0.5 deep.
  k.box("Top", {0, 0.72f - 0.025f - s, 0.5f}, {0.65f, 0.05f, 0.5f}, palette::kFurniture, PieceRole::Furniture);
  k.box("Body", {0, 0.335f - s, 0.55f}, {0.6f, 0.67f, 0.4f}, shade(palette::kFurniture, 0.85f), PieceRole::Furniture);
  k.chair("Chair", {0, -s, 0}, 0);
  return &k.parent()->gameObject();
}

// The origin is on the floor and the back is at negative z, so a sitter faces positive z. All
// parts are props and get no collider.
hv::GameObject* LevelKit::chair(const std::string& name, hv::Vec3 position, float yaw) const {
  LevelKit k = group(name, position, yaw);
  k.box("Seat", {0, 0.425f, 0}, {0.42f, 0.05f, 0.42f}, palette::kSeat, PieceRole::Prop);
  k.box("Legs", {0, 0.2f, 0}, {0.38f, 0.4f, 0.38f}, palette::kMetal, PieceRole::Prop);
  k.box("Back", {0, 0.68f, -0.19f}, {0.42f, 0.45f, 0.04f}, palette::kSeat, PieceRole::Prop);
  return &k.parent()->gameObject();
}

// As with desk, the origin is at seat height, so the place anchors need no height of their own.
// They are centred on the bench: two places sit half a place width either side of the middle. A
// bench shorter than one place still gets one.
hv::GameObject* LevelKit::bench(const std::string& name, hv::Vec3 floorPosition, float yaw, float length) const {
  LevelKit k = group(name, floorPosition + hv::Vec3{0, kSeatHeight, 0}, yaw);
  const float s = kSeatHeight;
  k.box("Seat", {0, 0.45f - 0.03f - s, 0}, {length, 0.06f, 0.42f}, palette::kFurniture, PieceRole::Furniture);
  k.box("Base", {0, 0.21f - s, 0}, {length * 0.9f, 0.42f, 0.3f}, palette::kMetal, PieceRole::Furniture);
  k.box("Back", {0, 0.75f - s, -0.2f}, {length, 0.45f, 0.05f}, palette::kFurniture, PieceRole::Furniture);
  // One sitter per place, side by side along the bench.
  const int places = std::max(1, static_cast<int>(length / kBenchPlaceWidth));
  for (int i = 0; i < places; ++i) k.anchor("Place" + std::to_string(i), {(static_cast<float>(i) - (places - 1) * 0.5f) * kBenchPlaceWidth, 0, 0});
  return &k.parent()->gameObject();
}

hv::GameObject* LevelKit::locker(const std::string& name, hv::Vec3 position, float yaw) const {
  LevelKit k = group(name, position, yaw);
  k.box("Body", {0, 0.95f, 0}, {0.55f, 1.9f, 0.5f}, palette::kMetal, PieceRole::Furniture);
  // Where someone stands to open it.
  k.anchor("Front", {0, 0, 0.7f});
  return &k.parent()->gameObject();
}

// Only the frame has a collider, so physics sees a surface at 0.5 while the mattress is drawn up
// to 0.6. The pillow marks negative z as the head end.
hv::GameObject* LevelKit::bed(const std::string& name, hv::Vec3 position, float yaw) const {
  LevelKit k = group(name, position, yaw);
  k.box("Frame", {0, 0.25f, 0}, {1.0f, 0.5f, 2.0f}, palette::kFurniture, PieceRole::Furniture);
  k.box("Mattress", {0, 0.55f, 0.05f}, {0.95f, 0.1f, 1.85f}, palette::kFabric, PieceRole::Prop);
  k.box("Pillow", {0, 0.65f, -0.75f}, {0.6f, 0.1f, 0.3f}, palette::kWall, PieceRole::Prop);
  return &k.parent()->gameObject();
}

// With no openings, wall makes a single full-length segment under a group, and that group is
// returned.
hv::GameObject* LevelKit::fence(const std::string& name, hv::Vec2 a, hv::Vec2 b, float base, float height) const {
  return wall(name, a, b, base, height, {}, 0.08f, palette::kFence);
}

hv::GameObject* LevelKit::roofEdge(const std::string& name, hv::Vec2 a, hv::Vec2 b, float roofTop,
                                   float height) const {
  return wall(name, a, b, roofTop, height, {}, 0.25f, palette::kRoof);
}

// The colour is only kept in the shape record, as triggers get no renderer.
hv::GameObject* LevelKit::trigger(const std::string& name, hv::Vec3 centre, hv::Vec3 size, float yaw) const {
  return box(name, centre, size, palette::kTrigger, PieceRole::Trigger, yaw);
}

}  // namespace content
