// The investigation screen's pieces: the policeman, the props the police bring onto the set
// (the chalk outline, the framed student's bag, the camera and the metal detector), and the
// screen itself (its canvas, the press-anywhere background, the text label and the fade its
// four clips drive).
#include <string>

#include "content/characters/CharacterLook.h"
#include "content/level/FixedPlaces.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

namespace S = content::places::Game1::PoliceSet;
using Screen = PoliceInvestigationScreenScript;

// The after-classes screen in PoliceTemplates.cpp sorts at 25 too, so this number alone does not
// decide which of the two lies on top.
constexpr int kInvestigationSorting = 25;
constexpr const char* kPolicemanLookName = "Policeman";
constexpr const char* kPolicemanController = "Animators/Policeman";
constexpr const char* kScreenClips = "UI/PoliceInvestigationClips";

// Position and scale are local to `parent`, so a piece follows whatever turn the parent carries.
// The prop builders below pass a box's full size as its scale and its middle as its position: a
// detector post 2.1 high sits at 1.05 to stand on zero. The material is created under the piece's
// own name.
hv::GameObject* piece(hv::Engine& e, hv::Transform& parent, const std::string& name, hv::PrimitiveType shape, hv::Vec3 pos, hv::Vec3 scale,
                      hv::Color color) {
  hv::GameObject* g = e.createObject(name, &parent);
  g->transform().setLocalPosition(pos);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(shape);
  r->setSharedMaterial(hv::Material::create("Lit", color, name));
  return g;
}

// The set places the props with the turns their original models needed; the shapes below are
// built upright, so each hangs under a child that undoes the set's turn and lifts it to `lift`
// above the prop's placed origin in world terms.
hv::Transform& upright(hv::Engine& e, hv::GameObject& root, const hv::Quat& placedRotation, hv::Vec3 lift) {
  // The child's turn in the world is the set's turn times its inverse, which cancels out, so
  // pieces under it can be laid out with y up. This holds only while the prop really is placed
  // with `placedRotation`; a new turn in the set's constants must be the one passed here as well.
  hv::GameObject* g = e.createObject("Upright", &root.transform());
  const hv::Quat undo = placedRotation.inverse();
  g->transform().setLocalRotation(undo);
  // The lift is turned back first because the root will turn it forward again: with a lift of {0,
  // 0.2, 0}, the undone vector times the placed turn gives {0, 0.2, 0} in the world. Setting
  // `lift` directly would push the prop along the tilted axis.
  g->transform().setLocalPosition(undo * lift);
  return g->transform();
}

// Dresses the shared character model as a policeman and puts a cap on him. If the model can't be
// instantiated the root stays empty, without even the cap; a model without an animator is still
// kept, only no controller is loaded.
void buildPoliceman(hv::Engine& e, hv::GameObject& root) {
  using content::characters::CharacterLook;
  // Starts from whatever look the name already gives and overrides only the fields below, so the
  // others keep their values.
  CharacterLook look = content::characters::characterLookFor(kPolicemanLookName);
  look.hair = content::characters::HairStyle::Short;
  look.hairColor = {0.1f, 0.08f, 0.06f, 1};
  look.uniformColor = {0.08f, 0.12f, 0.3f, 1};
  look.shirtColor = {0.55f, 0.68f, 0.85f, 1};
  look.accentColor = {0.05f, 0.05f, 0.08f, 1};
  look.legwearColor = {0.05f, 0.06f, 0.12f, 1};
  look.shoeColor = {0.03f, 0.03f, 0.03f, 1};
  look.skirt = false;
  look.height = 1.78f;
  // The look is stored under the name before the model is instantiated, so it is already in place
  // while the model is being built.
  content::characters::setCharacterLook(kPolicemanLookName, look);
  hv::GameObject* model = e.resources().instantiate("Characters/Policeman/Policeman", &root.transform());
  if (!model) return;
  if (auto* animator = model->getComponent<hv::Animator>()) animator->loadController(kPolicemanController);
  // The cap: a dark crown with a peak over the eyes.
  hv::Transform& cap = root.transform();
  // The cap hangs on the root, not on the model's head, so its height comes from `look.height`: at
  // 1.78 the crown sits at 1.79 and the peak at 1.74, pushed 0.11 forward. A change of height
  // moves both along.
  piece(e, cap, "CapCrown", hv::PrimitiveType::Cylinder, {0, look.height + 0.01f, 0}, {0.22f, 0.05f, 0.22f}, look.uniformColor);
  piece(e, cap, "CapPeak", hv::PrimitiveType::Box, {0, look.height - 0.04f, 0.11f}, {0.2f, 0.015f, 0.09f}, {0.02f, 0.02f, 0.02f, 1});
}

// The lift subtracts the outline's own placed height, so whatever that height is, the strokes end
// up 0.01 above the floor top. Being 0.005 thick, the box strokes keep 0.0075 of clearance under
// them.
void buildCrimeContour(hv::Engine& e, hv::GameObject& root) {
  // A chalk outline of a body lying on its front, arms out, just above the set's floor.
  hv::Transform& flat = upright(e, root, S::kCrimeContourRotation, {0, S::kFloorTop + 0.01f - S::kCrimeContour.y, 0});
  const hv::Color chalk{0.95f, 0.95f, 0.92f, 1};
  struct Line {
    const char* name;
    hv::Vec3 at;
    hv::Vec3 size;
  };
  // Laid out in the flat child's frame, x across the body and z along it with the head at the
  // positive end. The strokes are sized to meet: the torso runs from z 0.65 down to -0.05, where
  // the legs begin, and they end at -0.85 on the feet line. Each arm starts at the torso's x of
  // 0.2 and reaches out to 0.7.
  const Line lines[] = {{"Head", {0, 0, 0.85f}, {0.28f, 0.005f, 0.28f}},    {"TorsoL", {-0.2f, 0, 0.3f}, {0.02f, 0.005f, 0.7f}},
                        {"TorsoR", {0.2f, 0, 0.3f}, {0.02f, 0.005f, 0.7f}},  {"ArmL", {-0.45f, 0, 0.55f}, {0.5f, 0.005f, 0.02f}},
                        {"ArmR", {0.45f, 0, 0.55f}, {0.5f, 0.005f, 0.02f}},  {"LegL", {-0.12f, 0, -0.45f}, {0.02f, 0.005f, 0.8f}},
                        {"LegR", {0.12f, 0, -0.45f}, {0.02f, 0.005f, 0.8f}}, {"Feet", {0, 0, -0.85f}, {0.26f, 0.005f, 0.02f}}};
  // The name is compared through a std::string because `l.name` is a plain pointer, and == on two
  // pointers would compare addresses, not letters. The head alone is round.
  for (const Line& l : lines)
    piece(e, flat, l.name, l.name == std::string("Head") ? hv::PrimitiveType::Cylinder : hv::PrimitiveType::Box, l.at, l.size, chalk);
}

void buildBag(hv::Engine& e, hv::GameObject& root) {
  // Half the bag's 0.4 height, so its underside rests at the placed origin. Change the two
  // together.
  hv::Transform& up = upright(e, root, S::kFramedBagRotation, {0, 0.2f, 0});
  piece(e, up, "Bag", hv::PrimitiveType::Box, {}, {0.36f, 0.4f, 0.16f}, {0.35f, 0.22f, 0.12f, 1});
  // The bag's front face is at z 0.08 and the flap spans 0.075 to 0.095, so it stands proud of the
  // face instead of sharing its plane. Its upper edge, 0.12 plus 0.08, is level with the bag's top
  // at 0.2.
  piece(e, up, "Flap", hv::PrimitiveType::Box, {0, 0.12f, 0.085f}, {0.34f, 0.16f, 0.02f}, {0.28f, 0.17f, 0.09f, 1});
  piece(e, up, "Handle", hv::PrimitiveType::Box, {0, 0.23f, 0}, {0.16f, 0.04f, 0.03f}, {0.1f, 0.1f, 0.1f, 1});
}

void buildCameraProp(hv::Engine& e, hv::GameObject& root) {
  // No lift here: the placed origin is the height of the housing, and the stand hangs from it down
  // to -0.6.
  hv::Transform& up = upright(e, root, S::kCameraPropRotation, {});
  const hv::Color white{0.92f, 0.92f, 0.92f, 1};
  piece(e, up, "Stand", hv::PrimitiveType::Box, {0, -0.3f, 0}, {0.05f, 0.6f, 0.05f}, {0.5f, 0.5f, 0.55f, 1});
  piece(e, up, "Housing", hv::PrimitiveType::Box, {0, 0, 0.08f}, {0.16f, 0.14f, 0.34f}, white);
  piece(e, up, "Lens", hv::PrimitiveType::Cylinder, {0, 0, 0.26f}, {0.08f, 0.02f, 0.08f}, {0.1f, 0.1f, 0.12f, 1});
}

void buildMetalDetectorProp(hv::Engine& e, hv::GameObject& root) {
  // The lift brings y 0 of the frame down to the set's floor top, so the heights below read as
  // heights above the floor.
  hv::Transform& up = upright(e, root, S::kDetectorPropRotation, {0, S::kFloorTop - S::kDetectorProp.y, 0});
  const hv::Color metal{0.55f, 0.56f, 0.6f, 1};
  piece(e, up, "PostL", hv::PrimitiveType::Box, {-0.5f, 1.05f, 0}, {0.1f, 2.1f, 0.4f}, metal);
  piece(e, up, "PostR", hv::PrimitiveType::Box, {0.5f, 1.05f, 0}, {0.1f, 2.1f, 0.4f}, metal);
  // The bar spans 2.09 to 2.21, biting 0.01 into the posts, and its 1.1 width matches their outer
  // edges at 0.55 to either side. The gap left to walk through is 0.9 wide.
  piece(e, up, "Top", hv::PrimitiveType::Box, {0, 2.15f, 0}, {1.1f, 0.12f, 0.4f}, metal);
  piece(e, up, "Light", hv::PrimitiveType::Sphere, {0, 2.25f, 0}, {0.08f, 0.08f, 0.08f}, {0.9f, 0.1f, 0.1f, 1});
}

// Builds the screen switched off at two levels: the root and, inside it, the background. Both have
// to be activated before the text can be seen.
void buildScreen(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* canvas = root.addComponent<hv::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kInvestigationSorting;
  auto* screen = root.addComponent<Screen>();
  screen->policeInvestigationCanvas = root.ref();

  // A press anywhere lands on the background and bubbles up to the screen.
  hv::GameObject* background = e.createObject("PoliceInvestigationBackground", &root.transform());
  hv::RectTransform::of(*background).stretchToParent();
  // Invisible, yet still the image that presses hit: unlike the panel, the label and the fade, it
  // leaves `raycastTarget` alone.
  background->addComponent<hv::Image>()->color = {0, 0, 0, 0};
  hv::GameObject* panel = e.createObject("TextPanel", &background->transform());
  hv::RectTransform::of(*panel).anchorAt({0.5f, 0.0f}, {1100, 150}, {0, 40});
  auto* panelImage = panel->addComponent<hv::Image>();
  panelImage->color = {0.04f, 0.05f, 0.1f, 0.85f};
  panelImage->raycastTarget = false;
  hv::GameObject* label = e.createObject("InvestigationText", &panel->transform());
  auto& labelRect = hv::RectTransform::of(*label);
  labelRect.stretchToParent();
  // On a rect stretched to its parent the size is a difference from the parent's: 1100 by 150 less
  // 60 and 30 leaves the text 1040 by 120.
  labelRect.sizeDelta = {-60, -30};
  auto* text = label->addComponent<hv::Text>();
  text->fontSize = 26;
  text->alignment = hv::UiTextAlign::Center;
  text->raycastTarget = false;
  screen->investigationText = hv::refOf(text);
  screen->policeInvestigationCanvasBackground = background->ref();
  background->setActive(false);

  // Covers every change of the set; the clips fade it in and out.
  hv::GameObject* fade = e.createObject("Fade", &root.transform());
  hv::RectTransform::of(*fade).stretchToParent();
  auto* black = fade->addComponent<hv::Image>();
  black->color = {0, 0, 0, 1};
  black->raycastTarget = false;
  auto* group = fade->addComponent<hv::CanvasGroup>();
  // The image itself is opaque black and the group's alpha hides it, so that one value carries the
  // whole fade. It starts at 0 to leave the set in view.
  group->alpha = 0;
  group->blocksRaycasts = false;

  // The set's own kidnapping box, parked under the set until a kidnapped student is found.
  hv::GameObject* box = e.createObject("InvestigationKidnappingBox");
  box->transform().setPositionAndRotation(S::kParkingSpot, S::kParkingSpotRotation);
  piece(e, box->transform(), "Crate", hv::PrimitiveType::Box, {0, 0.45f, 0}, {1.4f, 0.9f, 0.9f}, {0.55f, 0.38f, 0.22f, 1});
  screen->visualObjectsReferences.kidnappingBox = box->ref();

  auto* clips = root.addComponent<hv::ClipPlayer>();
  clips->loadClips(std::string(kScreenClips));
  screen->screenBackground = hv::refOf(clips);
  // Comes last, once the components are added and the screen's references are filled in.
  root.setActive(false);
}

}  // namespace

// The paths come from the screen script's own constants, so the names it declares and the names
// registered here can't drift apart.
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kPolicemanPath, buildPoliceman);
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kCrimeContourPath, buildCrimeContour);
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kBagPath, buildBag);
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kCameraPropPath, buildCameraProp);
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kMetalDetectorPath, buildMetalDetectorProp);
HV_REGISTER_TEMPLATE(PoliceInvestigationScreenScript::kTemplatePath, buildScreen);
