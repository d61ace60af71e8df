// Greybox models of the tools, one per entry of the tool list, registered under the path the
// list names ("Props/Tools/Knife"). One model serves all three places a tool is seen: lying in
// the school, in the right hand and in flight. So every model has its grip at the origin and
// its length along +Z (forward in the hanging hand, flat on a table); things carried by a
// handle (bucket, gas can, vase) hang below it. A solid box fitted round the pieces is what a
// lying tool rests on and a thrown one bounces with; the hand turns it off. A tool held other
// than it lies (the mop) has a hand model of its own, registered under its path + "InHand".
#include <algorithm>
#include <cmath>
#include <string>

#include "content/SharedMaterials.h"
#include "crime/MopScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/ToolScript.h"

namespace {

using hv::Color;
using hv::PrimitiveType;
using hv::Vec3;

constexpr Color kSteel{0.78f, 0.8f, 0.84f, 1};
constexpr Color kDarkSteel{0.35f, 0.36f, 0.4f, 1};
constexpr Color kBlackGrip{0.1f, 0.1f, 0.11f, 1};
constexpr Color kWood{0.6f, 0.42f, 0.24f, 1};
constexpr Color kPaleWood{0.85f, 0.7f, 0.48f, 1};
constexpr Color kRedPaint{0.78f, 0.12f, 0.1f, 1};
constexpr Color kBluePlastic{0.2f, 0.4f, 0.8f, 1};
constexpr Color kYellowPlastic{0.95f, 0.8f, 0.15f, 1};
constexpr Color kWhite{0.95f, 0.95f, 0.93f, 1};
constexpr Color kClearPlastic{0.8f, 0.9f, 0.95f, 1};
constexpr Color kPorcelain{0.3f, 0.5f, 0.75f, 1};
constexpr Color kPaper{0.93f, 0.88f, 0.74f, 1};
constexpr Color kMopHead{0.9f, 0.88f, 0.8f, 1};
constexpr Color kWrap{0.15f, 0.12f, 0.3f, 1};
constexpr Color kGold{0.8f, 0.65f, 0.2f, 1};

// One shape of a tool: `size` is its extent in metres (a cylinder's diameter, length and
// diameter along its own x, y, z; a cylinder stands along its Y, so long parts are turned).
void part(hv::Engine& e, hv::GameObject& root, const std::string& name, PrimitiveType shape, Vec3 centre, Vec3 size, Color colour,
          Vec3 euler = {}) {
  hv::GameObject* g = e.createObject(name, &root.transform());
  g->transform().setLocalPosition(centre);
  g->transform().setLocalRotation(hv::Quat::euler(euler));
  g->transform().setLocalScale(shape == PrimitiveType::Cylinder ? Vec3{size.x, size.y * 0.5f, size.z} : size);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(shape);
  r->setSharedMaterial(content::sharedMaterial(e, "Lit", "GreyboxTool", colour));
}

// A rod along +Z from `from` to `to` metres, of that diameter.
void rod(hv::Engine& e, hv::GameObject& root, const std::string& name, float from, float to, float diameter, Color colour, float y = 0) {
  part(e, root, name, PrimitiveType::Cylinder, {0, y, (from + to) * 0.5f}, {diameter, to - from, diameter}, colour, {90, 0, 0});
}

void knife(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "Handle", PrimitiveType::Box, {0, 0, 0.02f}, {0.022f, 0.026f, 0.11f}, kBlackGrip);
  part(e, root, "Bolster", PrimitiveType::Box, {0, 0, 0.08f}, {0.026f, 0.03f, 0.012f}, kDarkSteel);
  part(e, root, "Blade", PrimitiveType::Box, {0, 0.004f, 0.15f}, {0.004f, 0.03f, 0.13f}, kSteel);
  part(e, root, "Tip", PrimitiveType::Box, {0, 0.008f, 0.222f}, {0.004f, 0.018f, 0.025f}, kSteel, {-30, 0, 0});
}

void kitchenKnife(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "Handle", PrimitiveType::Box, {0, 0, 0.03f}, {0.024f, 0.03f, 0.13f}, kWood);
  part(e, root, "Rivets", PrimitiveType::Box, {0, 0, 0.03f}, {0.026f, 0.006f, 0.09f}, kSteel);
  // A broad chef's blade, deeper at the heel than the utility knife's.
  part(e, root, "Blade", PrimitiveType::Box, {0, -0.012f, 0.19f}, {0.003f, 0.05f, 0.19f}, kSteel);
  part(e, root, "Tip", PrimitiveType::Box, {0, -0.004f, 0.29f}, {0.003f, 0.032f, 0.03f}, kSteel, {-35, 0, 0});
}

void syringe(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Plunger", -0.06f, 0.0f, 0.006f, kWhite);
  part(e, root, "Thumb", PrimitiveType::Cylinder, {0, 0, -0.062f}, {0.022f, 0.004f, 0.022f}, kWhite, {90, 0, 0});
  part(e, root, "Flange", PrimitiveType::Box, {0, 0, 0.0f}, {0.04f, 0.004f, 0.006f}, kWhite);
  rod(e, root, "Barrel", 0.0f, 0.08f, 0.016f, kClearPlastic);
  rod(e, root, "Dose", 0.03f, 0.078f, 0.012f, {0.2f, 0.85f, 0.4f, 1});
  rod(e, root, "Needle", 0.08f, 0.12f, 0.0025f, kSteel);
}

void baseballBat(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "Knob", PrimitiveType::Cylinder, {0, 0, -0.1f}, {0.045f, 0.012f, 0.045f}, kPaleWood, {90, 0, 0});
  rod(e, root, "Grip", -0.1f, 0.18f, 0.028f, kBlackGrip);
  part(e, root, "Taper", PrimitiveType::Cylinder, {0, 0, 0.32f}, {0.045f, 0.28f, 0.045f}, kPaleWood, {90, 0, 0});
  rod(e, root, "Barrel", 0.44f, 0.74f, 0.066f, kPaleWood);
  part(e, root, "End", PrimitiveType::Sphere, {0, 0, 0.74f}, {0.066f, 0.066f, 0.03f}, kPaleWood);
}

void vase(hv::Engine& e, hv::GameObject& root) {
  // Held by the neck: the body hangs below the hand and stands on its foot when set down.
  part(e, root, "Lip", PrimitiveType::Cylinder, {0, 0.01f, 0}, {0.08f, 0.02f, 0.08f}, kPorcelain);
  part(e, root, "Neck", PrimitiveType::Cylinder, {0, -0.04f, 0}, {0.055f, 0.08f, 0.055f}, kPorcelain);
  part(e, root, "Body", PrimitiveType::Sphere, {0, -0.15f, 0}, {0.18f, 0.2f, 0.18f}, kPorcelain);
  part(e, root, "Band", PrimitiveType::Cylinder, {0, -0.15f, 0}, {0.182f, 0.02f, 0.182f}, kWhite);
  part(e, root, "Foot", PrimitiveType::Cylinder, {0, -0.25f, 0}, {0.1f, 0.03f, 0.1f}, kPorcelain);
}

void packOfFlour(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "Sack", PrimitiveType::Box, {0, -0.02f, 0.06f}, {0.12f, 0.07f, 0.19f}, kPaper);
  part(e, root, "Label", PrimitiveType::Box, {0, 0.016f, 0.06f}, {0.09f, 0.002f, 0.1f}, kRedPaint);
  part(e, root, "Fold", PrimitiveType::Box, {0, -0.02f, 0.16f}, {0.11f, 0.05f, 0.02f}, kWhite);
}

void crowbar(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Shaft", -0.12f, 0.42f, 0.02f, kRedPaint);
  // The claw bends back at the head; the flat end opens things.
  part(e, root, "Bend", PrimitiveType::Cylinder, {0, 0.03f, 0.45f}, {0.02f, 0.08f, 0.02f}, kRedPaint, {45, 0, 0});
  part(e, root, "Claw", PrimitiveType::Box, {0, 0.065f, 0.445f}, {0.026f, 0.008f, 0.05f}, kDarkSteel, {-20, 0, 0});
  part(e, root, "Chisel", PrimitiveType::Box, {0, 0, -0.14f}, {0.026f, 0.006f, 0.04f}, kDarkSteel);
}

void mop(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Handle", -0.35f, 0.95f, 0.024f, kBluePlastic);
  part(e, root, "Clamp", PrimitiveType::Box, {0, 0, 0.97f}, {0.06f, 0.04f, 0.04f}, kYellowPlastic);
  part(e, root, "Head", PrimitiveType::Box, {0, -0.02f, 1.04f}, {0.28f, 0.05f, 0.12f}, kMopHead);
  for (int i = 0; i < 5; ++i)
    part(e, root, "Strand" + std::to_string(i), PrimitiveType::Box, {-0.12f + 0.06f * static_cast<float>(i), -0.03f, 1.1f},
         {0.035f, 0.03f, 0.08f}, kMopHead);
}

void axe(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Haft", -0.15f, 0.55f, 0.034f, kWood);
  part(e, root, "Head", PrimitiveType::Box, {0, 0, 0.52f}, {0.03f, 0.09f, 0.07f}, kDarkSteel);
  part(e, root, "Bit", PrimitiveType::Box, {0, 0.08f, 0.52f}, {0.012f, 0.09f, 0.14f}, kSteel);
  part(e, root, "Poll", PrimitiveType::Box, {0, -0.06f, 0.52f}, {0.03f, 0.04f, 0.06f}, kDarkSteel);
}

void hammer(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Handle", -0.06f, 0.24f, 0.026f, kWood);
  part(e, root, "Head", PrimitiveType::Box, {0, 0.01f, 0.25f}, {0.034f, 0.12f, 0.034f}, kDarkSteel);
  part(e, root, "Face", PrimitiveType::Cylinder, {0, 0.075f, 0.25f}, {0.036f, 0.02f, 0.036f}, kSteel);
  part(e, root, "Claw", PrimitiveType::Box, {0, -0.07f, 0.25f}, {0.03f, 0.05f, 0.016f}, kDarkSteel, {0, 0, 0});
}

void scissors(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "RingL", PrimitiveType::Cylinder, {-0.022f, 0, 0}, {0.035f, 0.008f, 0.035f}, kRedPaint);
  part(e, root, "RingR", PrimitiveType::Cylinder, {0.022f, 0, 0}, {0.035f, 0.008f, 0.035f}, kRedPaint);
  part(e, root, "Pivot", PrimitiveType::Cylinder, {0, 0.006f, 0.05f}, {0.01f, 0.008f, 0.01f}, kDarkSteel);
  part(e, root, "BladeL", PrimitiveType::Box, {-0.006f, 0.002f, 0.1f}, {0.008f, 0.004f, 0.12f}, kSteel, {0, 5, 0});
  part(e, root, "BladeR", PrimitiveType::Box, {0.006f, 0.002f, 0.1f}, {0.008f, 0.004f, 0.12f}, kSteel, {0, -5, 0});
}

void bucket(hv::Engine& e, hv::GameObject& root) {
  // Carried by the bail: the pail hangs below it.
  part(e, root, "Bail", PrimitiveType::Box, {0, -0.01f, 0}, {0.26f, 0.012f, 0.012f}, kDarkSteel);
  part(e, root, "BailL", PrimitiveType::Box, {-0.13f, -0.06f, 0}, {0.012f, 0.1f, 0.012f}, kDarkSteel);
  part(e, root, "BailR", PrimitiveType::Box, {0.13f, -0.06f, 0}, {0.012f, 0.1f, 0.012f}, kDarkSteel);
  part(e, root, "Pail", PrimitiveType::Cylinder, {0, -0.2f, 0}, {0.26f, 0.28f, 0.26f}, kBluePlastic);
  part(e, root, "Water", PrimitiveType::Cylinder, {0, -0.07f, 0}, {0.24f, 0.01f, 0.24f}, {0.5f, 0.7f, 0.8f, 1});
}

void katana(hv::Engine& e, hv::GameObject& root) {
  part(e, root, "Pommel", PrimitiveType::Cylinder, {0, 0, -0.2f}, {0.034f, 0.012f, 0.028f}, kGold, {90, 0, 0});
  part(e, root, "Hilt", PrimitiveType::Box, {0, 0, -0.06f}, {0.03f, 0.034f, 0.27f}, kWrap);
  part(e, root, "Guard", PrimitiveType::Cylinder, {0, 0, 0.08f}, {0.085f, 0.01f, 0.075f}, kGold, {90, 0, 0});
  part(e, root, "Collar", PrimitiveType::Box, {0, 0, 0.095f}, {0.02f, 0.034f, 0.02f}, kGold);
  // A long, slightly curved single edge: two lengths tilted a little, and the point.
  part(e, root, "BladeLow", PrimitiveType::Box, {0, 0.004f, 0.32f}, {0.007f, 0.032f, 0.44f}, kSteel, {-1.5f, 0, 0});
  part(e, root, "BladeHigh", PrimitiveType::Box, {0, 0.018f, 0.74f}, {0.007f, 0.03f, 0.42f}, kSteel, {-3.0f, 0, 0});
  part(e, root, "Point", PrimitiveType::Box, {0, 0.03f, 0.965f}, {0.007f, 0.02f, 0.05f}, kSteel, {-25, 0, 0});
}

void screwdriver(hv::Engine& e, hv::GameObject& root) {
  rod(e, root, "Handle", -0.04f, 0.07f, 0.03f, kYellowPlastic);
  part(e, root, "Grip", PrimitiveType::Cylinder, {0, 0, 0.015f}, {0.032f, 0.05f, 0.032f}, kBlackGrip, {90, 0, 0});
  rod(e, root, "Shaft", 0.07f, 0.19f, 0.007f, kSteel);
  part(e, root, "Tip", PrimitiveType::Box, {0, 0, 0.197f}, {0.009f, 0.002f, 0.014f}, kSteel);
}

void gasCan(hv::Engine& e, hv::GameObject& root) {
  // Carried by the top handle: the can hangs below it.
  part(e, root, "Handle", PrimitiveType::Box, {0, 0, 0.02f}, {0.03f, 0.025f, 0.12f}, kRedPaint);
  part(e, root, "HandleFront", PrimitiveType::Box, {0, -0.03f, 0.075f}, {0.03f, 0.06f, 0.02f}, kRedPaint);
  part(e, root, "HandleBack", PrimitiveType::Box, {0, -0.03f, -0.035f}, {0.03f, 0.06f, 0.02f}, kRedPaint);
  part(e, root, "Body", PrimitiveType::Box, {0, -0.2f, 0.02f}, {0.14f, 0.28f, 0.26f}, kRedPaint);
  part(e, root, "Spout", PrimitiveType::Cylinder, {0, -0.03f, 0.17f}, {0.028f, 0.12f, 0.028f}, kYellowPlastic, {45, 0, 0});
  part(e, root, "Cap", PrimitiveType::Cylinder, {0, -0.055f, -0.08f}, {0.04f, 0.02f, 0.04f}, kBlackGrip);
}

// The mop as it is held: tipped down from the hand so its head reaches the floor a step ahead,
// where the head's trigger meets the pools it cleans.
constexpr float kMopInHandPitch = 60.0f;
constexpr Vec3 kMopHeadCentre{0, -0.03f, 1.06f};
constexpr Vec3 kMopHeadReach{0.34f, 0.3f, 0.22f};

void mopInHand(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* tipped = e.createObject("Mop", &root.transform());
  tipped->transform().setLocalEulerAngles({kMopInHandPitch, 0, 0});
  mop(e, *tipped);
  hv::GameObject* head = e.createObject("MopHead", &tipped->transform());
  head->transform().setLocalPosition(kMopHeadCentre);
  auto* reach = head->addComponent<hv::BoxCollider>();
  reach->isTrigger = true;
  reach->size = kMopHeadReach;
  // Moved by the hand, never by physics.
  head->addComponent<hv::Rigidbody>()->isKinematic = true;
  head->addComponent<MopScript>();
}

struct ToolModel {
  const char* path;
  void (*build)(hv::Engine&, hv::GameObject&);
};

constexpr ToolModel kToolModels[] = {
    {"Props/Tools/Knife", knife},         {"Props/Tools/KitchenKnife", kitchenKnife}, {"Props/Tools/Syringe", syringe},
    {"Props/Tools/BaseballBat", baseballBat}, {"Props/Tools/Vase", vase},           {"Props/Tools/PackOfFlour", packOfFlour},
    {"Props/Tools/Crowbar", crowbar},     {"Props/Tools/Mop", mop},                   {"Props/Tools/Axe", axe},
    {"Props/Tools/Hammer", hammer},       {"Props/Tools/Scissors", scissors},         {"Props/Tools/Bucket", bucket},
    {"Props/Tools/Katana", katana},       {"Props/Tools/Screwdriver", screwdriver},   {"Props/Tools/GasCan", gasCan},
};

// The box round every piece, in the model's own space.
void fitCollider(hv::GameObject& root) {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < root.transform().childCount(); ++i) {
    hv::Transform& t = *root.transform().child(i);
    auto* r = t.gameObject().getComponent<hv::MeshRenderer>();
    if (!r || !r->mesh) continue;
    const hv::Bounds& b = r->mesh->bounds();
    const Vec3 s = t.localScale();
    const hv::Quat q = t.localRotation();
    const Vec3 centre = t.localPosition() + q * Vec3{b.center.x * s.x, b.center.y * s.y, b.center.z * s.z};
    const Vec3 half{b.extents.x * std::fabs(s.x), b.extents.y * std::fabs(s.y), b.extents.z * std::fabs(s.z)};
    const Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
    const Vec3 ext{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
                   std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
                   std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
    lo = {std::min(lo.x, centre.x - ext.x), std::min(lo.y, centre.y - ext.y), std::min(lo.z, centre.z - ext.z)};
    hi = {std::max(hi.x, centre.x + ext.x), std::max(hi.y, centre.y + ext.y), std::max(hi.z, centre.z + ext.z)};
  }
  if (lo.x > hi.x) return;
  auto* box = root.addComponent<hv::BoxCollider>();
  box->center = (lo + hi) * 0.5f;
  box->size = hi - lo;
}

const bool toolModelsRegistered = [] {
  for (const ToolModel& m : kToolModels) {
    auto build = m.build;
    hv::TemplateRegistry::add(m.path, [build](hv::Engine& e, hv::GameObject& root) {
      build(e, root);
      fitCollider(root);
    });
  }
  hv::TemplateRegistry::add(std::string("Props/Tools/Mop") + ToolScript::kInHandSuffix, mopInHand);
  // The katana in a hand carries no box of its own: the blade must not push the holder about.
  hv::TemplateRegistry::add(std::string("Props/Tools/Katana") + ToolScript::kInHandSuffix, katana);
  // Until recorded sounds are added, the three equip sounds are short tones a player can tell
  // apart: a plain click, a high blade ring, a longer sword ring.
  hv::AudioSystem::defineClip("Sounds/Equip", 0.12f, 520.0f);
  hv::AudioSystem::defineClip("Sounds/KnifeEquip", 0.18f, 1400.0f);
  hv::AudioSystem::defineClip("Sounds/KatanaEquip", 0.35f, 980.0f);
  // The attacks' strikes, until recorded ones exist.
  hv::AudioSystem::defineClip("Sounds/Stab", 0.25f, 260.0f);
  hv::AudioSystem::defineClip("Sounds/BluntSmash", 0.3f, 140.0f);
  hv::AudioSystem::defineClip("Sounds/KatanaSwoosh", 0.4f, 1800.0f);
  hv::AudioSystem::defineClip("Sounds/VaseBreak", 0.45f, 2400.0f);
  hv::AudioSystem::defineClip("Sounds/PackOfFlourBreak", 0.3f, 90.0f);
  return true;
}();

}  // namespace
