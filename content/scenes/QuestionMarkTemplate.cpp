// The question mark raised over a puzzled NPC: a flat yellow glyph of a few blocks, unlit so it
// reads in any light. The glyph is drawn to be read from in front, along its +Z, because its
// component turns +Z toward the player's camera.
#include "npc/QuestionMarkDistractedScript.h"
#include "content/SharedMaterials.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

constexpr hv::Color kMarkYellow{1.0f, 0.85f, 0.1f, 1};
constexpr float kStroke = 0.05f;

struct Stroke {
  const char* name;
  float u, v;  // centre as the viewer sees it: u to the right, v up
  float width, height;
};

// The hook, the stem and the dot, about 0.36 m tall around the mark's origin.
constexpr Stroke kGlyph[] = {
    {"HookTop", 0.0f, 0.155f, 0.17f, kStroke},     {"HookTip", -0.085f, 0.115f, kStroke, 0.08f},
    {"HookSide", 0.085f, 0.09f, kStroke, 0.13f},   {"HookTurn", 0.035f, 0.03f, 0.1f, kStroke},
    {"Stem", 0.0f, -0.035f, kStroke, 0.08f},       {"Dot", 0.0f, -0.145f, 0.06f, 0.06f},
};

void buildQuestionMark(hv::Engine& e, hv::GameObject& root) {
  auto material = content::sharedMaterial(e, "Unlit", "QuestionMark", kMarkYellow);
  for (const Stroke& s : kGlyph) {
    hv::GameObject* piece = e.createObject(s.name, &root.transform());
    // Seen from +Z looking back, the viewer's right is the mark's -X.
    piece->transform().setLocalPosition({-s.u, s.v, 0});
    piece->transform().setLocalScale({s.width, s.height, kStroke});
    auto* r = piece->addComponent<hv::MeshRenderer>();
    r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
    r->setSharedMaterial(material);
  }
  root.addComponent<QuestionMarkDistractedScript>();
}
HV_REGISTER_TEMPLATE("Props/QuestionMark", buildQuestionMark);

}  // namespace
