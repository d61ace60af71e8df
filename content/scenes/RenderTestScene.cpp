// A small lit yard for checking the window's picture: a floor, rows of boxes, capsule figures
// with outlines, a bloodied crate, a shadow blob, a fire, a fill circle, a trail and a panel of
// interface over it. "RenderTestSceneNoUi" is the same yard without the interface, so a test
// can tell what the interface changed.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/InterfaceLayer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hv {
namespace {

// Gives the interface back to the toolkit when the scene goes.
class ClearInterfaceOnExit : public Component {
 public:
  // The source is set by a static call and not on the scene, so without this reset the empty list
  // from the yard without interface would stay in force for whatever scene comes next.
  void onDestroy() override { InterfaceLayer::setSource({}); }
};

// Circles the object around where it started, leaving its trail.
class Circler : public Component {
 public:
  Vec3 centre;
  // The speed is in radians a second, so a lap takes 6.28 / 2, about 3.1 seconds, on a circle 3
  // units across.
  float radius = 1.5f, speed = 2.0f, angle = 0;
  // Taken when the component starts, so the object has to be at its place by then; a later move
  // from outside is overwritten by the next update.
  void start() override { centre = transform().position(); }
  void update() override {
    // Scaling by the frame time keeps the pace the same at any frame rate. The first update lands
    // near angle 0, which is a jump of radius along +X from the centre: for the runner at (-4,
    // 1.5, 4) that is about (-2.5, 1.5, 4). The height stays as it was.
    angle += speed * engine().time().deltaTime;
    transform().setPosition(centre + Vec3{std::cos(angle) * radius, 0, std::sin(angle) * radius});
  }
};

// The caller's material pointer is handed on, so several boxes can hold one material. The object
// has no parent, so its local scale is also its scale in the world.
GameObject* box(Engine& e, const std::string& name, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m,
                PrimitiveType t = PrimitiveType::Box) {
  GameObject* g = e.createObject(name);
  g->transform().setPosition(pos);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<MeshRenderer>();
  r->mesh = Mesh::primitive(t);
  r->setSharedMaterial(std::move(m));
  return g;
}

void buildYard(Engine& e, bool withUi) {
  Engine::AwakeBatch batch(e);
  RenderSettings& rs = RenderSettings::of(e);
  rs.skybox = RenderSettings::daySkybox();
  rs.ambientLight = {0.45f, 0.47f, 0.55f, 1};

  GameObject* camObj = e.createObject("Main Camera");
  camObj->setTag("MainCamera");
  camObj->transform().setPosition({0, 7, -15});
  // Aimed after it is placed, because the direction is worked out from where the camera stands:
  // 6.5 down over 15 forward, a tilt of about 23 degrees.
  camObj->transform().lookAt(Vec3{0, 0.5f, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->farClipPlane = 200;
  cam->antialiasing = AntialiasingMode::FastApproximate;

  GameObject* sun = e.createObject("Directional Light");
  sun->transform().setEulerAngles({50, -30, 0});
  auto* light = sun->addComponent<Light>();
  light->intensity = 1.1f;

  GameObject* vol = e.createObject("Post Process Volume");
  auto* v = vol->addComponent<PostProcessVolume>();
  v->profile = PostProcessProfile::makeDefault();

  box(e, "Floor", {0, 0, 0}, {4, 1, 4}, Material::create("Lit", {0.55f, 0.58f, 0.52f}, "Floor"), PrimitiveType::Plane);
  Color palette[] = {{0.80f, 0.30f, 0.25f}, {0.25f, 0.55f, 0.80f}, {0.90f, 0.75f, 0.30f}, {0.35f, 0.70f, 0.40f}};
  std::shared_ptr<Material> mats[4];
  for (int i = 0; i < 4; ++i) mats[i] = Material::create("Lit", palette[i], "Box" + std::to_string(i));
  // Seven columns by three rows. The + 3 keeps the colour index from going below zero: x = -3, z =
  // 0 gives 0 and x = 3, z = 2 gives 8 % 4 = 0; neighbours in a row or column get different
  // colours. The centres stay at height 0.5 while the rows grow to 1, 1.3 and 1.6, so the taller
  // boxes reach a little below the floor.
  for (int x = -3; x <= 3; ++x)
    for (int z = 0; z < 3; ++z)
      box(e, "Box", {static_cast<float>(x) * 2.2f, 0.5f, static_cast<float>(z) * 2.5f + 2}, {1, 1 + 0.3f * static_cast<float>(z), 1},
          mats[static_cast<std::size_t>((x + 3 + z) % 4)]);

  auto bloody = Material::create("bloodSplatterableSG", {0.85f, 0.85f, 0.8f}, "Crate");
  bloody->setFloat("_Dirtiness", 0.6f);
  box(e, "Bloody Crate", {-4, 0.6f, -3}, {1.2f, 1.2f, 1.2f}, bloody);

  auto outlined = Material::create("unshadedAlphaWithOutlinesSG", {0.95f, 0.80f, 0.70f}, "Skin");
  outlined->setColor("_OutlineColor", {0.05f, 0.02f, 0.08f});
  outlined->setFloat("_OutlineWidth", 0.04f);
  for (int i = 0; i < 3; ++i) {
    GameObject* figure = box(e, "Figure", {static_cast<float>(i) * 1.6f - 1.6f, 1, -3}, {0.6f, 0.9f, 0.6f}, outlined, PrimitiveType::Capsule);
    GameObject* blob = e.createObject("Shadow Blob", &figure->transform());
    // The figure's height scale of 0.9 applies to this offset too, which puts the blob at 1 - 0.9
    // = 0.1, just above the floor.
    blob->transform().setLocalPosition({0, -1.0f, 0});
    blob->transform().setEulerAngles({90, 0, 0});
    auto* d = blob->addComponent<DecalProjector>();
    d->size = {1.2f, 1.2f, 0.6f};
    d->pivot = {0, 0, 0};
  }

  GameObject* fire = e.createObject("Fire");
  fire->transform().setPosition({4, 0.2f, -3});
  fire->transform().setEulerAngles({-90, 0, 0});
  auto* ps = fire->addComponent<ParticleSystem>();
  ps->startColor = {1.0f, 0.55f, 0.15f, 0.9f};
  ps->startSize = 0.35f;
  ps->startSpeed = 1.5f;
  // At 60 a second, each living 0.8 seconds, about 48 particles are alive once the fire has
  // settled.
  ps->rateOverTime = 60;
  ps->startLifetime = 0.8f;
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime = Gradient({1, 1, 0.6f, 1}, {0.8f, 0.1f, 0.05f, 0});
  ps->material->setOverrideTag("Blend", "Additive");

  GameObject* ring = e.createObject("Fill Circle");
  ring->transform().setPosition({0, 3.2f, -3});
  ring->transform().lookAt(camObj->transform().position());
  // lookAt has turned +Z to the camera; this half turn swings it away again, leaving the sprite's
  // -Z side to the viewer.
  ring->transform().rotate({0, 180, 0});
  auto* sr = ring->addComponent<SpriteRenderer>();
  sr->color = {0.3f, 0.9f, 1.0f, 0.9f};
  sr->material = Material::create("RadialFill", Color::white(), "Fill");
  sr->material->setFloat("_Arc1", 250);

  GameObject* runner = e.createObject("Runner");
  runner->transform().setPosition({-4, 1.5f, 4});
  runner->addComponent<Circler>();
  auto* tr = runner->addComponent<TrailRenderer>();
  tr->startWidth = 0.3f;
  tr->colorGradient = Gradient({1, 1, 1, 1}, {1, 0.2f, 0.8f, 0});

  if (withUi) {
    // The interface through the toolkit: a panel with a caption at the bottom left and a
    // radial fill at the top right (screen rects from the bottom left).
    GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* panel = e.createObject("Panel", &canvas->transform());
    RectTransform::of(*panel).anchorAt({0, 0}, {420, 130}, {40, 30});
    panel->addComponent<Image>()->color = {0.85f, 0.20f, 0.55f, 1};
    GameObject* caption = e.createObject("Caption", &panel->transform());
    RectTransform::of(*caption).anchorAt({0, 0.5f}, {380, 50}, {20, 0});
    auto* text = caption->addComponent<Text>();
    text->fontSize = 32;
    // Latin, Cyrillic and Greek in one line, so a font that lacks one of the scripts shows it in
    // the picture.
    text->setText("Hello Привет Γειά");
    GameObject* dial = e.createObject("Dial", &canvas->transform());
    RectTransform::of(*dial).anchorAt({1, 1}, {120, 120}, {-60, -40});
    auto* fill = dial->addComponent<Image>();
    fill->color = {1, 0.9f, 0.2f, 1};
    fill->type = ImageType::Filled;
    fill->fillMethod = UiFillMethod::Radial360;
    fill->setFillAmount(0.7f);
  } else {
    // Static because the source hands out a pointer to it long after this function has returned.
    static const UiDrawList none;
    InterfaceLayer::setSource([] { return &none; });
    e.createObject("No Interface")->addComponent<ClearInterfaceOnExit>();
  }
}

void buildWithUi(Engine& e, Scene&) { buildYard(e, true); }
void buildWithoutUi(Engine& e, Scene&) { buildYard(e, false); }

HV_REGISTER_SCENE("RenderTestScene", buildWithUi);
HV_REGISTER_SCENE("RenderTestSceneNoUi", buildWithoutUi);

}  // namespace
}  // namespace hv
