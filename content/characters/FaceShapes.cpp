#include "content/characters/FaceShapes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "content/characters/CharacterRig.h"
#include "platform/anim/BlendShapeProxy.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace content::characters {
namespace {

using hv::BlendShapeProxy;
using hv::Vec3;

// How one preset at full weight changes one piece. Offsets are in widths of the piece as
// built, so they grow with the character; `inward` runs toward the middle of the face and
// `lift` turns a brow about the face's normal so its inner end rises (negative: it sinks).
struct Change {
  float inward = 0, up = 0;
  float width = 1, height = 1;
  float lift = 0;
};

struct Preset {
  const char* name;
  Change brow, mouth;
  float squint = 0;  // how far the eyes close
};

const Preset kPresets[] = {
    {BlendShapeProxy::kJoy, {0, 0.12f, 1, 1, 4}, {0, 0.1f, 1.3f, 1.6f, 0}, 0.35f},
    {BlendShapeProxy::kFun, {0, 0.08f, 1, 1, 0}, {0, 0.1f, 1.25f, 1.0f, 0}, 0},
    {BlendShapeProxy::kAngry, {0.12f, -0.2f, 1, 1, -18}, {0, -0.03f, 0.7f, 0.8f, 0}, 0},
    {BlendShapeProxy::kSorrow, {0.05f, 0.05f, 1, 1, 16}, {0, -0.15f, 0.85f, 1.0f, 0}, 0},
    // The vowels only open the mouth, each to its own shape; the open jaw drops its middle.
    {"A", {}, {0, -0.08f, 1.1f, 3.2f, 0}, 0},
    {"I", {}, {0, 0, 1.35f, 1.4f, 0}, 0},
    {"U", {}, {0, -0.02f, 0.6f, 1.8f, 0}, 0},
    {"E", {}, {0, -0.04f, 1.2f, 2.2f, 0}, 0},
    {"O", {}, {0, -0.06f, 0.75f, 2.8f, 0}, 0},
};

// Where each weight sits in `FaceShapes::Weights`: the presets above in their order, then the
// lids.
constexpr std::size_t kPresetCount = std::size(kPresets);
constexpr std::size_t kBlinkAt = kPresetCount, kBlinkLeftAt = kPresetCount + 1, kBlinkRightAt = kPresetCount + 2;
static_assert(kBlinkRightAt + 1 == 12, "FaceShapes::kWeightCount counts the presets and the three lids");

// The slot of a preset name in the weights, or -1 for one the face does not show.
int weightSlot(std::string_view name) {
  for (std::size_t i = 0; i < kPresetCount; ++i)
    if (name == kPresets[i].name) return static_cast<int>(i);
  if (name == BlendShapeProxy::kBlink) return static_cast<int>(kBlinkAt);
  if (name == BlendShapeProxy::kBlinkLeft) return static_cast<int>(kBlinkLeftAt);
  if (name == BlendShapeProxy::kBlinkRight) return static_cast<int>(kBlinkRightAt);
  return -1;
}

// Bit for bit, so a skipped write leaves exactly what the write would have stored.
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameBits(const Vec3& a, const Vec3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
bool sameBits(const hv::Quat& a, const hv::Quat& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w);
}
template <std::size_t N>
bool sameBits(const std::array<float, N>& a, const std::array<float, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!sameBits(a[i], b[i])) return false;
  return true;
}

// A sum of changes, each already multiplied by its weight.
struct Blend {
  float inward = 0, up = 0, width = 0, height = 0, lift = 0;
  void add(const Change& c, float w) {
    inward += c.inward * w;
    up += c.up * w;
    width += (c.width - 1) * w;
    height += (c.height - 1) * w;
    lift += c.lift * w;
  }
};

// However many presets pile up, a piece never turns inside out nor swells past reason.
float stretch(float sum) { return std::clamp(1 + sum, 0.2f, 4.0f); }

}  // namespace

const char* FaceShapes::pieceName(Piece p) {
  switch (p) {
    case Piece::EyeLeft:
      return "Part_EyeLeft";
    case Piece::EyeRight:
      return "Part_EyeRight";
    case Piece::BrowLeft:
      return "Part_BrowLeft";
    case Piece::BrowRight:
      return "Part_BrowRight";
    case Piece::Mouth:
      return "Part_Mouth";
  }
  return "";
}

void FaceShapes::setFace(BlendShapeProxy* face) { face_ = face ? face->self<BlendShapeProxy>() : hv::Ref<BlendShapeProxy>(); }

BlendShapeProxy* FaceShapes::face() {
  if (BlendShapeProxy* f = face_.live()) return f;
  BlendShapeProxy* f = gameObject().getComponent<BlendShapeProxy>();
  if (!f) f = gameObject().getComponentInChildren<BlendShapeProxy>(true);
  if (f) face_ = f->self<BlendShapeProxy>();
  linesStale_ = true;
  return f;
}

void FaceShapes::capture() {
  captured_ = true;
  liveKnown_ = false;
  linesStale_ = true;
  hv::Transform* head = gameObject().transform().find(hv::humanoid::kHeadPath);
  for (int i = 0; i < kPieceCount; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    hv::Transform* t = head ? head->find(pieceName(static_cast<Piece>(i))) : nullptr;
    if (!t) {
      s = {};
      continue;
    }
    s.object = t->gameObject().ref();
    s.position = t->localPosition();
    s.scale = t->localScale();
    s.rotation = t->localRotation();
  }
}

const std::array<hv::GameObject*, FaceShapes::kPieceCount>& FaceShapes::livePieces() {
  // A piece alive at the last look is alive still while no object at all was destroyed since,
  // and one gone or never found stays so: the answers of another look would be the same.
  const std::uint64_t destroyed = engine().destroyedObjectCount();
  if (!liveKnown_ || liveAt_ != destroyed) {
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i] = slots_[i].object.live();
    liveKnown_ = true;
    liveAt_ = destroyed;
    linesStale_ = true;
  }
  return live_;
}

hv::GameObject* FaceShapes::piece(Piece p) {
  if (!captured_) capture();
  return slots_[static_cast<std::size_t>(p)].object.live();
}

FaceShapes::Weights FaceShapes::weights() {
  // One walk over the few weights the proxy holds (it keeps none at 0) finds the same values
  // as a lookup per preset, without a dozen string searches per face per frame.
  Weights w{};
  if (BlendShapeProxy* f = face())
    for (const auto& [name, value] : f->values())
      if (int slot = weightSlot(name); slot >= 0) w[static_cast<std::size_t>(slot)] = value;
  return w;
}

void FaceShapes::apply() {
  if (!captured_) capture();
  const Weights weight = weights();

  // The pose follows from the weights and the pose as built alone. With the weights of the
  // last write and every piece still holding what that write stored, writing again would store
  // the same bits; skipping it spares the pieces a change stamp that the world-pose caches and
  // the physics would otherwise look at.
  const auto& live = livePieces();
  if (weightsShown_ && sameBits(weight, shownWeights_)) {
    bool same = true;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const Slot& s = slots_[i];
      const hv::GameObject* obj = live[i];
      if (!obj) continue;
      const hv::Transform& t = obj->transform();
      if (!s.shown || !sameBits(t.localPosition(), s.shownPosition) || !sameBits(t.localRotation(), s.shownRotation) ||
          !sameBits(t.localScale(), s.shownScale)) {
        same = false;
        break;
      }
    }
    if (same) return;
  }
  shownWeights_ = weight;
  weightsShown_ = true;

  Blend brow, mouth;
  float squint = 0;
  for (std::size_t i = 0; i < kPresetCount; ++i) {
    const Preset& p = kPresets[i];
    float w = weight[i];
    if (w <= 0) continue;
    brow.add(p.brow, w);
    mouth.add(p.mouth, w);
    squint += p.squint * w;
  }
  // A blink and a squint are both the lid coming down: the further one wins.
  const float blink = weight[kBlinkAt];
  const float closed[2] = {std::clamp(std::max({blink, weight[kBlinkLeftAt], squint}), 0.0f, 1.0f),
                           std::clamp(std::max({blink, weight[kBlinkRightAt], squint}), 0.0f, 1.0f)};

  for (int i = 0; i < kPieceCount; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    hv::GameObject* obj = live[static_cast<std::size_t>(i)];
    if (!obj) continue;
    hv::Transform& t = obj->transform();
    const auto piece = static_cast<Piece>(i);
    if (piece == Piece::EyeLeft || piece == Piece::EyeRight) {
      // The upper lid comes down: the eye keeps its lower edge, so a shut eye is a line on
      // the cheek rather than one lost along the fringe.
      const float height = s.scale.y * hv::lerp(1.0f, kClosedEyeHeight, closed[piece == Piece::EyeLeft ? 0 : 1]);
      t.setLocalPosition(s.position - Vec3{0, (s.scale.y - height) * 0.5f, 0});
      t.setLocalRotation(s.rotation);
      t.setLocalScale({s.scale.x, height, s.scale.z});
    } else {
      const Blend& b = piece == Piece::Mouth ? mouth : brow;
      // The middle of the face is toward +X from the left side and toward -X from the right.
      const float toMiddle = s.position.x < 0 ? 1.0f : s.position.x > 0 ? -1.0f : 0.0f;
      const float unit = s.scale.x;
      t.setLocalPosition(s.position + Vec3{toMiddle * b.inward * unit, b.up * unit, 0});
      t.setLocalScale({s.scale.x * stretch(b.width), s.scale.y * stretch(b.height), s.scale.z});
      // Raising the inner end turns the left brow's +X end up and the right brow's -X end up.
      const float roll = toMiddle * b.lift;
      t.setLocalRotation(roll == 0 ? s.rotation : s.rotation * hv::Quat::angleAxis(roll, Vec3::forward()));
    }
    s.shown = true;
    s.shownPosition = t.localPosition();
    s.shownRotation = t.localRotation();
    s.shownScale = t.localScale();
  }
}

void FaceShapes::restore() {
  if (!captured_) return;
  for (const Slot& s : slots_) {
    hv::GameObject* obj = s.object.live();
    if (!obj) continue;
    obj->transform().setLocalPosition(s.position);
    obj->transform().setLocalRotation(s.rotation);
    obj->transform().setLocalScale(s.scale);
  }
}

// A school's faces lie scattered over the heap, each with its pieces' transforms elsewhere
// again, and a frame's check that nothing moved reads them all. Each face lists the lines its
// apply reads (hints only: what they hold is never read through the list, and a stale line
// is merely asked for in vain); a face's late update asks for those of the face a few places
// on in the order the late updates ran last, so its loads overlap the faces in between.
struct FaceShapes::Order {
  static constexpr std::size_t kAhead = 2;
  static constexpr std::size_t kLines = 28;
  struct Entry {
    FaceShapes* face = nullptr;  // null: a place left
    std::uint8_t count = 0;
    std::array<const char*, kLines> lines{};
  };
  std::vector<Entry> entries;
  std::size_t left = 0;
};

void FaceShapes::enterOrder() {
  order_ = &engine().local<Order>();
  orderAt_ = order_->entries.size();
  order_->entries.push_back({this});
  linesStale_ = true;
}

void FaceShapes::leaveOrder() {
  if (!order_) return;
  Order& order = *order_;
  order_ = nullptr;
  order.entries[orderAt_] = {};
  // Places left are dropped once they are half of them, keeping the others' order.
  if (++order.left * 2 <= order.entries.size()) return;
  std::erase_if(order.entries, [](const Order::Entry& e) { return e.face == nullptr; });
  for (std::size_t i = 0; i < order.entries.size(); ++i) order.entries[i].face->orderAt_ = i;
  order.left = 0;
}

void FaceShapes::listLines() {
  linesStale_ = false;
  Order::Entry& e = order_->entries[orderAt_];
  e.count = 0;
  auto add = [&e](const void* at, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
    const auto last = (reinterpret_cast<std::uintptr_t>(at) + bytes - 1) & ~std::uintptr_t{63};
    for (std::uintptr_t line = first; line <= last && e.count < Order::kLines; line += 64) {
      const char* c = reinterpret_cast<const char*>(line);
      if (e.count == 0 || e.lines[e.count - 1u] != c) e.lines[e.count++] = c;
    }
  };
  add(&shownWeights_, sizeof(shownWeights_));
  for (const Slot& s : slots_) add(&s.shown, reinterpret_cast<const char*>(&s + 1) - reinterpret_cast<const char*>(&s.shown));
  // Two lines from its start reach a transform's local pose wherever its object falls.
  for (hv::GameObject* obj : live_)
    if (obj) {
      const char* t = reinterpret_cast<const char*>(&obj->transform());
      add(t, 1);
      add(t + 64, 1);
    }
  if (BlendShapeProxy* f = face_.get()) add(f, 128);
}

FaceShapes::~FaceShapes() { leaveOrder(); }

void FaceShapes::lateUpdate() {
  if (!order_) enterOrder();
  if (orderAt_ + Order::kAhead < order_->entries.size()) {
    const Order::Entry& ahead = order_->entries[orderAt_ + Order::kAhead];
    for (std::uint8_t i = 0; i < ahead.count; ++i) __builtin_prefetch(ahead.lines[i]);
  }
  apply();
  if (linesStale_ && order_) listLines();
}

void FaceShapes::onDisable() {
  leaveOrder();
  restore();
}

}  // namespace content::characters
