#include "content/characters/CharacterTemplates.h"

#include <string>
#include <vector>

#include "content/characters/BodyPart.h"
#include "content/characters/BoneFollower.h"
#include "content/characters/CharacterLook.h"
#include "content/characters/CharacterRig.h"
#include "content/characters/FaceShapes.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/anim/AnimationClipLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AvatarBlinker.h"
#include "platform/anim/BlendShapeProxy.h"
#include "platform/physics/Ragdoll.h"
#include "platform/render/LodGroup.h"
#include "platform/render/MeshRenderer.h"

namespace content::characters {

std::optional<CharacterModelPath> parseCharacterModelPath(std::string_view path) {
  std::string_view prefix = kCharactersPrefix;
  if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = path.substr(prefix.size());
  auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  std::string_view folder = rest.substr(0, slash);
  std::string_view file = rest.substr(slash + 1);
  if (file.find('/') != std::string_view::npos) return std::nullopt;
  if (file.substr(0, folder.size()) != folder) return std::nullopt;
  CharacterModelPath out;
  out.characterName = std::string(folder);
  std::string_view suffix = file.substr(folder.size());
  while (!suffix.empty()) {
    if (suffix[0] != ' ') return std::nullopt;
    suffix.remove_prefix(1);
    std::string_view word = suffix.substr(0, suffix.find(' '));
    suffix.remove_prefix(word.size());
    bool* flag = word == "WGloves" ? &out.gloves : word == "Ragdoll" ? &out.ragdoll : word == "LOD" ? &out.lowDetail : nullptr;
    if (!flag || *flag) return std::nullopt;
    *flag = true;
  }
  return out;
}

namespace {

std::shared_ptr<const hv::AnimationClipLibrary> humanoidClips(hv::Engine& e) {
  // Parsed once per engine; every character of that engine shares it.
  struct Clips {
    std::shared_ptr<const hv::AnimationClipLibrary> lib;
  };
  auto& clips = e.local<Clips>();
  if (!clips.lib) clips.lib = hv::AnimationClipLibrary::load(e.resources(), "AnimationClips/Humanoid");
  return clips.lib;
}

// The model a school NPC wears: the whole figure close up, and past a few metres only the
// pieces of the distant model, so a crowd costs little and a face seen up close still moves.
void addDetailLevels(hv::GameObject& root, const CharacterLook& look) {
  hv::Lod near, far;
  near.screenRelativeTransitionHeight = kFaceLodScreenHeight;
  far.screenRelativeTransitionHeight = 0;  // the distant model is never culled
  for (hv::MeshRenderer* r : root.getComponentsInChildren<hv::MeshRenderer>(true)) {
    near.renderers.push_back(hv::refOf(r));
    auto* piece = r->gameObject().getComponent<BodyPart>();
    if (!piece || !piece->nearOnly) far.renderers.push_back(hv::refOf(r));
  }
  auto* group = root.addComponent<hv::LodGroup>();
  group->size = look.height;
  group->localReferencePoint = {0, look.height * 0.5f, 0};
  group->setLods({std::move(near), std::move(far)});
}

void buildCharacter(hv::Engine& e, hv::GameObject& root, const std::string& path) {
  auto p = parseCharacterModelPath(path);
  if (!p) return;
  const CharacterLook look = characterLookFor(p->characterName);
  // A ragdoll carries no gloves of its own: the body keeps whatever the model wore. A living
  // distant model is the whole figure with its levels of detail; a distant ragdoll stays the
  // plain distant model.
  const bool lowDetail = p->lowDetail && p->ragdoll;
  buildCharacterModel(e, root, look, {lowDetail, p->gloves && !p->ragdoll});
  if (p->ragdoll) {
    hv::Ragdoll::build(root);
    return;
  }
  if (p->lowDetail) addDetailLevels(root, look);
  // Every living model can be animated: the game gives the animator its controller, and the
  // shared humanoid clips pose the bones.
  auto* animator = root.addComponent<hv::Animator>();
  animator->setClipLibrary(humanoidClips(e));
  // A face shows its expression and blinks on its own; the game only sets weights.
  root.addComponent<hv::BlendShapeProxy>();
  root.addComponent<FaceShapes>();
  root.addComponent<hv::AvatarBlinker>();
}

// The gloves rig: two hand bones merged onto the wearer's hands by name, and the glove pieces
// in their own holder following those bones, so the holder switches the gloves on and off.
void buildGlovesPrefab(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* armature = e.createObject("Armature", &root.transform());
  hv::GameObject* gloves = e.createObject(kGlovesHolder, &root.transform());
  const char* hands[2] = {hv::humanoid::kLeftHand, hv::humanoid::kRightHand};
  for (int side = 0; side < 2; ++side) {
    hv::GameObject* hand = e.createObject(hands[side], &armature->transform());
    hv::GameObject* g = e.createObject(side == 0 ? "Part_GloveLeft" : "Part_GloveRight", &gloves->transform());
    makeBodyPart(*g, PartShape::Box, {0.1f, 0.04f, 0.09f}, {0.92f, 0.92f, 0.9f}, nullptr);
    auto* f = g->addComponent<BoneFollower>();
    f->bone = hand->ref();
    f->offset = {(side == 0 ? -1.0f : 1.0f) * 0.045f, 0, 0};
  }
}

// The modesty skirt: a hips bone merged onto the wearer's hips, carrying a dark under-skirt.
void buildCensorSkirt(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* armature = e.createObject("Armature", &root.transform());
  hv::GameObject* hips = e.createObject(hv::humanoid::kHips, &armature->transform());
  hv::GameObject* skirt = e.createObject("Part_CensorSkirt", &hips->transform());
  skirt->transform().setLocalPosition({0, -0.1f, 0});
  makeBodyPart(*skirt, PartShape::Box, {0.3f, 0.16f, 0.22f}, {0.05f, 0.05f, 0.06f}, nullptr);
}

}  // namespace

void registerCharacterTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  hv::TemplateRegistry::addPrefix(kCharactersPrefix, buildCharacter,
                                  [](const std::string& p) { return parseCharacterModelPath(p).has_value(); });
  hv::TemplateRegistry::add(kGlovesPrefabPath, buildGlovesPrefab);
  hv::TemplateRegistry::add(kCensorSkirtPath, buildCensorSkirt);
}

namespace {
const bool registered = [] {
  registerCharacterTemplates();
  return true;
}();
}  // namespace

}  // namespace content::characters
