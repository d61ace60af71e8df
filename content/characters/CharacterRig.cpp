/*
 * Builds a character from a named bone tree with rigid primitive pieces hung on it. The height
 * gives one scale, which multiplies bone offsets and piece sizes alike, so figures differ in size
 * but not in proportion. Bones are made first and collected in a struct of pointers, then the body
 * and hair are attached to them. Gloves are the exception: they hang under a holder of their own
 * and follow the hand bones. The low-detail build runs the same path but skips the near-only
 * pieces on the head.
 */
#include "content/characters/CharacterRig.h"

#include "content/characters/BodyPart.h"
#include "content/characters/BoneFollower.h"

namespace content::characters {
namespace {

using hv::Color;
using hv::Vec3;

// The offset is in the parent's frame, so the parent must exist first and moving a bone carries
// everything below it.
hv::GameObject* bone(hv::Engine& e, hv::GameObject& parent, const char* name, Vec3 local) {
  hv::GameObject* b = e.createObject(name, &parent.transform());
  b->transform().setLocalPosition(local);
  return b;
}

// The piece hangs on one bone but is given the skeleton's root as its renderer's root bone,
// whichever bone carries it. The centre is in the carrying bone's frame, and the size reaches the
// transform as its local scale in makeBodyPart.
hv::GameObject* part(hv::Engine& e, hv::GameObject* root, hv::GameObject& on, const std::string& name, PartShape shape, Vec3 centre,
                     Vec3 size, Color colour, hv::Quat rotation = {}) {
  hv::GameObject* p = e.createObject("Part_" + name, &on.transform());
  p->transform().setLocalPosition(centre);
  p->transform().setLocalRotation(rotation);
  makeBodyPart(*p, shape, size, colour, root);
  return p;
}

// A piece the distant model leaves out.
hv::GameObject* nearPart(hv::Engine& e, hv::GameObject* root, hv::GameObject& on, const std::string& name, PartShape shape, Vec3 centre,
                         Vec3 size, Color colour, hv::Quat rotation = {}) {
  hv::GameObject* p = part(e, root, on, name, shape, centre, size, colour, rotation);
  // The record is there to fetch because part() has just added it through makeBodyPart. The full
  // model keeps the piece and only marks it.
  p->getComponent<BodyPart>()->nearOnly = true;
  return p;
}

// In the rest pose every bone has no rotation and the arms hang straight down beside the body,
// as the humanoid clips expect; a capsule's length runs along its local Y.

struct Bones {
  // Plain pointers to objects the engine created, used only while the model is being built. The
  // arrays are indexed by side.
  hv::GameObject *root, *hips, *spine, *chest, *upperChest, *neck, *head;
  hv::GameObject *shoulder[2], *upperArm[2], *lowerArm[2], *hand[2];
  hv::GameObject *upperLeg[2], *lowerLeg[2], *foot[2];
};

// Side 0 is the left (toward -X), side 1 the right.
Bones buildBones(hv::Engine& e, hv::GameObject& model, float s) {
  Bones b{};
  namespace h = hv::humanoid;
  b.root = bone(e, model, h::kRoot, {});
  // Heights add up down the chain. At scale 1 the hips are at 0.88, the upper leg at 0.83, the
  // knee at 0.45 and the foot bone at 0.07; the shoe's underside is 0.07 below that, so the soles
  // rest at the model's origin height.
  b.hips = bone(e, *b.root, h::kHips, {0, 0.88f * s, 0});
  b.spine = bone(e, *b.hips, h::kSpine, {0, 0.08f * s, 0});
  b.chest = bone(e, *b.spine, h::kChest, {0, 0.12f * s, 0});
  b.upperChest = bone(e, *b.chest, h::kUpperChest, {0, 0.12f * s, 0});
  b.neck = bone(e, *b.upperChest, h::kNeck, {0, 0.13f * s, 0});
  b.head = bone(e, *b.neck, h::kHead, {0, 0.08f * s, 0});
  static const char* shoulders[2] = {h::kLeftShoulder, h::kRightShoulder};
  static const char* upperArms[2] = {h::kLeftUpperArm, h::kRightUpperArm};
  static const char* lowerArms[2] = {h::kLeftLowerArm, h::kRightLowerArm};
  static const char* hands[2] = {h::kLeftHand, h::kRightHand};
  static const char* upperLegs[2] = {h::kLeftUpperLeg, h::kRightUpperLeg};
  static const char* lowerLegs[2] = {h::kLeftLowerLeg, h::kRightLowerLeg};
  static const char* feet[2] = {h::kLeftFoot, h::kRightFoot};
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? -1.0f : 1.0f;
    // Only the shoulder and upper arm offsets are mirrored by x. The lower arm and hand drop
    // straight down from their parents, so both arms hang 0.13 from the middle at scale 1.
    b.shoulder[side] = bone(e, *b.upperChest, shoulders[side], {x * 0.04f * s, 0.09f * s, 0});
    b.upperArm[side] = bone(e, *b.shoulder[side], upperArms[side], {x * 0.09f * s, 0, 0});
    b.lowerArm[side] = bone(e, *b.upperArm[side], lowerArms[side], {0, -0.24f * s, 0});
    b.hand[side] = bone(e, *b.lowerArm[side], hands[side], {0, -0.22f * s, 0});
  }
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? -1.0f : 1.0f;
    b.upperLeg[side] = bone(e, *b.hips, upperLegs[side], {x * 0.08f * s, -0.05f * s, 0});
    b.lowerLeg[side] = bone(e, *b.upperLeg[side], lowerLegs[side], {0, -0.38f * s, 0});
    b.foot[side] = bone(e, *b.lowerLeg[side], feet[side], {0, -0.38f * s, 0});
  }
  return b;
}

void buildHair(hv::Engine& e, const Bones& b, const CharacterLook& look, float s, bool lowDetail) {
  const Color c = look.hairColor;
  hv::GameObject& head = *b.head;
  // Built for both levels of detail and before the early return, so a distant character still
  // shows its hair colour.
  part(e, b.root, head, "HairCap", PartShape::Sphere, {0, 0.125f * s, -0.012f * s}, Vec3{0.225f, 0.2f, 0.23f} * s, c);
  if (lowDetail) return;
  switch (look.hair) {
    case HairStyle::Short:
      break;
    case HairStyle::Bob:
      nearPart(e, b.root, head, "HairBob", PartShape::Box, {0, 0.06f * s, -0.02f * s}, Vec3{0.24f, 0.14f, 0.2f} * s, c);
      break;
    case HairStyle::Long:
      nearPart(e, b.root, head, "HairLong", PartShape::Box, {0, -0.04f * s, -0.09f * s}, Vec3{0.22f, 0.34f, 0.06f} * s, c);
      break;
    case HairStyle::Ponytail:
      nearPart(e, b.root, head, "HairTail", PartShape::Capsule, {0, 0.02f * s, -0.14f * s}, Vec3{0.07f, 0.28f, 0.07f} * s, c);
      break;
    case HairStyle::TwinTails:
      nearPart(e, b.root, head, "HairTailLeft", PartShape::Capsule, {-0.13f * s, 0.0f, -0.05f * s}, Vec3{0.06f, 0.3f, 0.06f} * s, c);
      nearPart(e, b.root, head, "HairTailRight", PartShape::Capsule, {0.13f * s, 0.0f, -0.05f * s}, Vec3{0.06f, 0.3f, 0.06f} * s, c);
      break;
  }
}

void buildBody(hv::Engine& e, const Bones& b, const CharacterLook& look, float s, bool lowDetail) {
  const Color skin = look.skinColor, uniform = look.uniformColor, shirt = look.shirtColor;
  // With a skirt the thighs are bare skin and the lower legs take the legwear colour; with
  // trousers both use the uniform colour.
  const Color lower = look.skirt ? look.skinColor : look.uniformColor;
  part(e, b.root, *b.hips, "Pelvis", PartShape::Box, {0, -0.02f * s, 0}, Vec3{0.28f, 0.16f, 0.18f} * s, uniform);
  // At scale 1 the skirt spans 0.01 to 0.21 below the hips. The leg joints are 0.05 below, so it
  // covers the top 0.16 of each 0.38 thigh.
  if (look.skirt)
    part(e, b.root, *b.hips, "Skirt", PartShape::Box, {0, -0.11f * s, 0}, Vec3{0.36f, 0.2f, 0.27f} * s, uniform);
  // Torso boxes are slightly taller than the gap between bones, so neighbours overlap: this one
  // ends 0.125 above the spine bone, while the chest box starts at 0.115.
  part(e, b.root, *b.spine, "Waist", PartShape::Box, {0, 0.06f * s, 0}, Vec3{0.25f, 0.13f, 0.16f} * s, shirt);
  part(e, b.root, *b.chest, "Chest", PartShape::Box, {0, 0.06f * s, 0}, Vec3{0.28f, 0.13f, 0.18f} * s, uniform);
  part(e, b.root, *b.upperChest, "UpperChest", PartShape::Box, {0, 0.06f * s, 0}, Vec3{0.31f, 0.13f, 0.19f} * s, uniform);
  // The upper chest's front face is at 0.095 and the tie runs from 0.09 to 0.11, so its back is
  // buried and its front stands out.
  part(e, b.root, *b.upperChest, "Tie", PartShape::Box, {0, 0.05f * s, 0.1f * s}, Vec3{0.05f, 0.1f, 0.02f} * s,
       look.accentColor);
  part(e, b.root, *b.neck, "Neck", PartShape::Capsule, {0, 0.04f * s, 0}, Vec3{0.07f, 0.09f, 0.07f} * s, skin);
  part(e, b.root, *b.head, "Head", PartShape::Sphere, {0, 0.1f * s, 0}, Vec3{0.2f, 0.22f, 0.2f} * s, skin);
  // The distant model drops pieces only from the end of a bone's list, so its pieces keep the
  // same places as the full model's and a pose copied child by child lands on like pieces.
  buildHair(e, b, look, s, lowDetail);
  // Head and HairCap are the head bone's first two children in both models, and everything after
  // them is near-only. The eyes' index still depends on the hair style: 2 for short hair, 4 for
  // twin tails.
  if (!lowDetail) {
    nearPart(e, b.root, *b.head, "EyeLeft", PartShape::Sphere, {-0.04f * s, 0.1f * s, 0.095f * s}, Vec3{0.03f, 0.035f, 0.01f} * s,
         {0.12f, 0.1f, 0.1f});
    nearPart(e, b.root, *b.head, "EyeRight", PartShape::Sphere, {0.04f * s, 0.1f * s, 0.095f * s}, Vec3{0.03f, 0.035f, 0.01f} * s,
         {0.12f, 0.1f, 0.1f});
    // The brows and the mouth come after the eyes so the eyes keep their places among the
    // head's pieces. The brows lie on the fringe, turned to follow its curve, so a brow tilted
    // by an expression tilts about the face's normal there and neither end sinks into the hair.
    const Color brow{look.hairColor.r * 0.3f, look.hairColor.g * 0.3f, look.hairColor.b * 0.3f, 1};
    nearPart(e, b.root, *b.head, "BrowLeft", PartShape::Box, {-0.042f * s, 0.128f * s, 0.099f * s}, Vec3{0.04f, 0.008f, 0.008f} * s,
         brow, hv::Quat::angleAxis(-22.0f, Vec3::up()));
    nearPart(e, b.root, *b.head, "BrowRight", PartShape::Box, {0.042f * s, 0.128f * s, 0.099f * s}, Vec3{0.04f, 0.008f, 0.008f} * s,
         brow, hv::Quat::angleAxis(22.0f, Vec3::up()));
    nearPart(e, b.root, *b.head, "Mouth", PartShape::Sphere, {0, 0.05f * s, 0.09f * s}, Vec3{0.045f, 0.01f, 0.012f} * s,
         {0.42f, 0.14f, 0.15f});
  }
  for (int side = 0; side < 2; ++side) {
    // Each limb capsule is centred half its length below its bone, so it reaches from that joint
    // to the next: 0.24 long, centred at 0.12. Left and right pieces share a name and are told
    // apart by the bone they hang on.
    part(e, b.root, *b.upperArm[side], "UpperArm", PartShape::Capsule, {0, -0.12f * s, 0}, Vec3{0.08f, 0.24f, 0.08f} * s,
         uniform);
    part(e, b.root, *b.lowerArm[side], "LowerArm", PartShape::Capsule, {0, -0.11f * s, 0}, Vec3{0.065f, 0.22f, 0.065f} * s,
         shirt);
    part(e, b.root, *b.hand[side], "Hand", PartShape::Box, {0, -0.045f * s, 0}, Vec3{0.03f, 0.09f, 0.08f} * s, skin);
    part(e, b.root, *b.upperLeg[side], "UpperLeg", PartShape::Capsule, {0, -0.19f * s, 0}, Vec3{0.12f, 0.38f, 0.12f} * s, lower);
    part(e, b.root, *b.lowerLeg[side], "LowerLeg", PartShape::Capsule, {0, -0.19f * s, 0}, Vec3{0.09f, 0.38f, 0.09f} * s,
         look.skirt ? look.legwearColor : uniform);
    part(e, b.root, *b.foot[side], "Shoe", PartShape::Box, {0, -0.035f * s, 0.05f * s}, Vec3{0.09f, 0.07f, 0.22f} * s,
         look.shoeColor);
  }
}

}  // namespace

float restHeadTop(const CharacterLook& look) { return look.height; }

void buildCharacterModel(hv::Engine& e, hv::GameObject& model, const CharacterLook& look, RigOptions options) {
  hv::Engine::AwakeBatch batch(e);
  // Proportions are laid out for a 1.6 m figure and scaled to the look's height.
  const float s = look.height / 1.6f;
  // The bones must come before the body, both because the pieces need them as parents and because
  // child bones then precede pieces in each bone's list.
  Bones b = buildBones(e, model, s);
  buildBody(e, b, look, s, options.lowDetail);
  e.createObject(kHairPhysicsHolder, &model.transform());
  if (options.gloves) {
    // Both gloves share this parent, so unlike the limb pieces they need a side in their names.
    hv::GameObject* gloves = e.createObject(kGlovesHolder, &model.transform());
    for (int side = 0; side < 2; ++side) {
      // Each glove is 0.01 larger than the hand in every dimension, so it encloses the hand by
      // 0.005 on each side.
      hv::GameObject* g = part(e, b.root, *gloves, side == 0 ? "GloveLeft" : "GloveRight", PartShape::Box, {},
                               Vec3{0.04f, 0.1f, 0.09f} * s, {0.92f, 0.92f, 0.9f});
      auto* f = g->addComponent<BoneFollower>();
      f->bone = b.hand[side]->ref();
      // The same offset as the hand piece's centre, which keeps the glove around it as the bone
      // turns.
      f->offset = {0, -0.045f * s, 0};
      // Needs the bone and offset set above. It places the glove at once, before start() or the
      // first lateUpdate() has run.
      f->follow();
    }
  }
}

}  // namespace content::characters
