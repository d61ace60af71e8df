// Every setting the game makes on the renderer must show in the picture. Each case renders a
// small yard in a real window, changes one setting, renders again and compares the pictures
// where the change must show. Runs under Xvfb with Mesa's software renderer (see CMake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/InterfaceLayer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OccluderShell.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Terrain.h"

using namespace hv;

namespace {

// The right and bottom edges are excluded, as the loops stop before x1 and y1. The box region, for
// example, is 40 by 45, so 1800 pixels. A region must not be empty, since the measures below
// divide by the number of samples.
struct Region {
  int x0, y0, x1, y1;  // pixels from the top left of a 320 x 180 picture
};
constexpr Region kAll{0, 0, 320, 180};
constexpr Region kSky{0, 0, 320, 30};
constexpr Region kBox{140, 70, 180, 115};
constexpr Region kShadowSide{110, 82, 138, 98};  // where the box casts its shadow

struct Yard {
  // Declared before the backend, so it is built first and destroyed last; the backend is made from
  // this engine and must not outlive it.
  Engine engine;
  std::unique_ptr<Backend> backend;
  // These point at components that belong to objects the engine created. They stay null if no
  // window opened, so a test must check the backend before using them.
  Camera* cam = nullptr;
  Light* sun = nullptr;
  MeshRenderer* box = nullptr;
  MeshRenderer* floor = nullptr;
  PostProcessVolume* volume = nullptr;
  DecalProjector* decal = nullptr;

  static EngineConfig config() {
    EngineConfig c;
    c.headless = false;
    c.seed = 3;
    // The process id keeps test programs running at the same time from sharing one data folder.
    c.dataDir = "/tmp/halvoreth-window-test-" + std::to_string(::getpid());
    return c;
  }
  Yard() : engine(config()) {
    BackendOptions o;
    o.width = 320;
    o.height = 180;
    backend = BackendRegistry::window()(engine, o);
    // Leaves the yard empty when there is no window, and the tests' assertion on the backend then
    // reports it.
    if (!backend) return;
    QualitySettings::of(engine).setVSyncCount(0);
    // No interface over the yard: the pictures show the world alone.
    static const UiDrawList none;
    // The source is set for the whole program, not for this yard. The list it points to is static,
    // so it stays valid for as long as the source may be asked.
    InterfaceLayer::setSource([] { return &none; });
    // Kept off so that pictures of a still yard compare cleanly; the motion blur case turns it on
    // for itself.
    RenderPipeline::of(engine).motionBlur.setActive(false);
    GameObject* c = engine.createObject("Main Camera");
    c->setTag("MainCamera");
    c->transform().setPosition({0, 3, -6});
    c->transform().lookAt(Vec3{0, 0.5f, 0});
    cam = c->addComponent<Camera>();
    GameObject* l = engine.createObject("Sun");
    // The yaw sends the light toward negative x, so the shadow falls to the left of the box on
    // screen, just where the shadow region ends at 138 and the box region starts at 140.
    l->transform().setEulerAngles({40, -60, 0});
    sun = l->addComponent<Light>();
    sun->color = Color::white();
    GameObject* v = engine.createObject("Volume");
    volume = v->addComponent<PostProcessVolume>();
    volume->profile = PostProcessProfile::makeDefault();
    floor = make("Floor", PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2}, {0.6f, 0.6f, 0.6f});
    // Centred at 0.75 with a height of 1.5, so it stands exactly on the floor and reaches 0.75 to
    // each side of the origin.
    box = make("Box", PrimitiveType::Box, {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, {0.2f, 0.8f, 0.3f});
    GameObject* d = engine.createObject("Pool");
    d->transform().setPosition({-1.8f, 0.0f, -1.0f});
    // Turned to project straight down, so the dark red patch lands on the floor to the left of the
    // box.
    d->transform().setEulerAngles({90, 0, 0});
    decal = d->addComponent<DecalProjector>();
    decal->material->setColor({0.5f, 0.0f, 0.0f, 0.9f});
    decal->size = {1.5f, 1.5f, 0.5f};
    decal->pivot = {0, 0, 0};
  }
  MeshRenderer* make(const char* name, PrimitiveType t, Vec3 p, Vec3 s, Color c) {
    GameObject* g = engine.createObject(name);
    g->transform().setPosition(p);
    g->transform().setLocalScale(s);
    auto* r = g->addComponent<MeshRenderer>();
    r->mesh = Mesh::primitive(t);
    // The box and the floor get a material each, so a case that edits the box's shared material
    // does not recolour the floor.
    r->setSharedMaterial(Material::create("Lit", c, name));
    return r;
  }
  // Clears the program-wide source so the empty interface does not carry over to whatever runs
  // after this yard.
  ~Yard() { InterfaceLayer::setSource({}); }
  Bitmap frame() {
    // The order matters: the window's events first, then the step, then the end of the frame, and
    // only then the capture of what was drawn.
    backend->pumpEvents();
    engine.step(1.0 / 60.0);
    backend->endFrame();
    return ScreenCapture::capture(3);
  }
};

// Averages over channel samples, not pixels, so a change in one channel is diluted by the other
// two: a shift of 30 in red alone scores 10.
double meanDiff(const Bitmap& a, const Bitmap& b, Region r) {
  double s = 0;
  long n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      for (int c = 0; c < 3; ++c, ++n) s += std::abs(static_cast<int>(a.at(x, y)[c]) - static_cast<int>(b.at(x, y)[c]));
  return s / static_cast<double>(n);
}

// Mean of a channel (0 r, 1 g, 2 b), 3 luminance, 4 saturation (max - min).
double mean(const Bitmap& img, Region r, int what) {
  double s = 0;
  long n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++n) {
      const std::uint8_t* p = img.at(x, y);
      // The channel number must be 0 or more here, because a negative one would index before the
      // pixel. Pure red at 255 has a luminance of about 76 and a saturation of 255, while any grey
      // has a saturation of 0.
      if (what < 3) s += p[what];
      else if (what == 3) s += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      else s += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
  return s / static_cast<double>(n);
}

// Counts a pixel once, however many of its channels moved. A difference of 6 is still ignored and
// 7 counts, which keeps slight shading noise out of the total.
int changedPixels(const Bitmap& a, const Bitmap& b, Region r) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(a.at(x, y)[c]) - static_cast<int>(b.at(x, y)[c])) > 6) {
          n++;
          break;
        }
  return n;
}

struct Case {
  // Serves as the test's name and as part of the picture's file name, so it must be unique and use
  // only letters, digits and underscores.
  const char* name;
  std::function<void(Yard&)> change;
  Region where;
  // Mean difference per channel in the region, or (when negative) at least that many pixels
  // changed visibly: edge filters touch few pixels, but those clearly.
  double minDiff;
  // Optional direction: metric `what` in `where` must rise (+1) or fall (-1).
  int what = -1;
  // Zero means no direction is checked, and the metric is then never read, so its default of -1
  // does no harm.
  int direction = 0;
  // Set up before the first picture, for changes that undo an earlier one.
  std::function<void(Yard&)> prepare = {};
};

// Holds nothing of its own; it ties the case table to the test body, which runs once for each row.
class RenderedSetting : public ::testing::TestWithParam<Case> {};

TEST_P(RenderedSetting, changes_the_picture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Yard y;
  ASSERT_TRUE(y.backend) << "the window did not open";
  const Case& c = GetParam();
  if (c.prepare) c.prepare(y);
  // The first frame is thrown away and the second kept, here and after the change, so that a
  // setting has one whole frame to take hold before it is judged.
  y.frame();
  Bitmap before = y.frame();
  c.change(y);
  y.frame();
  Bitmap after = y.frame();
  if (const char* dump = std::getenv("HV_WINDOW_TEST_DUMP")) {
    ScreenCapture::writePng(before, std::string(dump) + "/" + c.name + "-before.png");
    ScreenCapture::writePng(after, std::string(dump) + "/" + c.name + "-after.png");
  }
  if (c.minDiff >= 0) {
    EXPECT_GE(meanDiff(before, after, c.where), c.minDiff) << c.name << ": the picture barely changed";
  } else {
    // The sign of the threshold chooses the measure, so it is turned round here: -40 asks for at
    // least 40 visibly changed pixels.
    EXPECT_GE(changedPixels(before, after, c.where), -c.minDiff) << c.name << ": too few pixels changed";
  }
  // A difference alone would also pass if the setting worked backwards, so most rows say which way
  // a metric has to move.
  if (c.direction != 0) {
    double a = mean(before, c.where, c.what), b = mean(after, c.where, c.what);
    if (c.direction > 0) EXPECT_GT(b, a) << c.name;
    else EXPECT_LT(b, a) << c.name;
  }
}

// Each row gives name, change, region, threshold, metric, direction and preparation, in that
// order. The first one asks for a mean difference of at least 40 in the sky and a lower luminance.
// Rows that need a preparation but no direction fill the gap with -1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Window, RenderedSetting,
    ::testing::Values(
        Case{"night_skybox", [](Yard& y) { RenderSettings::of(y.engine).skybox = RenderSettings::nightSkybox(); }, kSky, 40, 3, -1},
        Case{"solid_clear_colour", [](Yard& y) {
               // The colour needs the solid clear mode beside it, since a sky drawn over the
               // background would hide it.
               y.cam->clearFlags = CameraClearFlags::SolidColor;
               y.cam->backgroundColor = {1, 0, 0, 1};
             }, kSky, 40, 0, +1},
        Case{"light_colour", [](Yard& y) { y.sun->color = {1, 0.2f, 0.1f}; }, kAll, 8, 2, -1},
        Case{"ambient_light", [](Yard& y) { RenderSettings::of(y.engine).ambientLight = Color::black(); }, kAll, 4, 3, -1},
        Case{"shadows_off_at_quality_0", [](Yard& y) { QualitySettings::of(y.engine).setLevel(0); }, kShadowSide, 3, 3, +1},
        Case{"light_without_shadows", [](Yard& y) { y.sun->shadows = LightShadows::None; }, kShadowSide, 3, 3, +1},
        Case{"layer_culled", [](Yard& y) {
               y.box->gameObject().setLayer(18);
               // Clears just the bit for layer 18. Both lines are needed: the box must be on that
               // layer, and the camera must stop drawing it.
               y.cam->cullingMask &= ~(1u << 18);
             }, kBox, 20},
        Case{"far_clip_plane", [](Yard& y) { y.cam->farClipPlane = 2.0f; }, kBox, 20},
        Case{"blood_on_the_material", [](Yard& y) { y.box->sharedMaterial()->setFloat("_Dirtiness", 0.8f); }, kBox, 10, 0, +1},
        Case{"property_block_colour", [](Yard& y) {
               // The block goes on the renderer and leaves the material green, so red in the
               // picture proves that the block wins over the material.
               MaterialPropertyBlock b;
               b.setColor("_Color", {0.9f, 0.1f, 0.1f});
               y.box->setPropertyBlock(b);
             }, kBox, 20, 0, +1},
        // A nearer box of another colour but the same look is drawn in one run with the box:
        // each keeps its own colour.
        Case{"material_colour_in_a_run_of_pieces", [](Yard& y) { y.box->sharedMaterial()->setColor({0.9f, 0.1f, 0.1f}); }, kBox, 20, 0, +1,
             [](Yard& y) { y.make("Near", PrimitiveType::Box, {-1.6f, 0.3f, -2.5f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.2f, 0.9f}); }},
        Case{"outline_shader", [](Yard& y) { y.box->sharedMaterial()->setShader("unshadedAlphaWithOutlinesSG"); }, kBox, 5},
        Case{"sanity_curve_greys_green", [](Yard& y) {
               TextureCurve& c = y.volume->profile->get<ColorCurves>()->hueVsSat;
               for (int k : {1, 2}) {
                 // The key is a copy, so changing its value does nothing to the curve until it is
                 // moved back in.
                 TextureCurveKey key = c.key(k);
                 key.value = 0.04f;
                 c.moveKey(k, key);
               }
             }, kBox, 5, 4, -1},
        Case{"curves_without_override", [](Yard& y) { y.volume->profile->get<ColorCurves>()->hueVsSatOverride = false; },
             kBox, 3, 4, -1, [](Yard& y) {
               // Raises the two keys first, so that switching the override off has something to
               // take away and the box's saturation must fall.
               TextureCurve& c = y.volume->profile->get<ColorCurves>()->hueVsSat;
               for (int k : {1, 2}) {
                 TextureCurveKey key = c.key(k);
                 key.value = 1.0f;
                 c.moveKey(k, key);
               }
             }},
        Case{"saturation_adjustment", [](Yard& y) { y.volume->profile->get<ColorAdjustments>()->saturation = -100; }, kBox, 10, 4, -1},
        Case{"post_exposure", [](Yard& y) { y.volume->profile->get<ColorAdjustments>()->postExposure = 1; }, kAll, 10, 3, +1},
        Case{"colour_grading_off", [](Yard& y) { y.volume->profile->get<ColorAdjustments>()->active = false; }, kAll, 5, 4, -1,
             [](Yard& y) { y.volume->profile->get<ColorAdjustments>()->saturation = 80; }},
        Case{"white_balance", [](Yard& y) { y.volume->profile->get<WhiteBalance>()->temperature = 80; }, kAll, 5, 0, +1},
        Case{"lift_gamma_gain", [](Yard& y) { y.volume->profile->get<LiftGammaGain>()->gain = {1, 1, 1, 0.5f}; }, kAll, 5, 3, +1},
        Case{"bloom_intensity", [](Yard& y) {
               Bloom* b = y.volume->profile->get<Bloom>();
               // The threshold is lowered along with the raised intensity so that the yard's
               // ordinary tones are bright enough to bloom.
               b->threshold = 0.3f;
               b->intensity = 2.0f;
             }, kAll, 3, 3, +1},
        Case{"depth_of_field", [](Yard& y) {
               DepthOfField* d = y.volume->profile->get<DepthOfField>();
               d->active = true;
               // The box stands about 6.5 m away, beyond the end of this range, so it is blurred
               // along with what lies behind it.
               d->gaussianStart = 1;
               d->gaussianEnd = 4;
             }, kAll, 1},
        Case{"volume_disabled", [](Yard& y) { y.volume->setEnabled(false); }, kBox, 10, 4, +1,
             [](Yard& y) { y.volume->profile->get<ColorAdjustments>()->saturation = -100; }},
        Case{"ambient_occlusion_off", [](Yard& y) { RenderPipeline::of(y.engine).ambientOcclusion.setActive(false); }, kAll, 0.3, 3, +1},
        Case{"motion_blur_while_turning", [](Yard& y) {
               RenderPipeline::of(y.engine).motionBlur.setActive(true);
               RenderPipeline::of(y.engine).motionBlur.intensity = 1;
               y.cam->transform().rotate({0, 6, 0});
               y.frame();
               y.cam->transform().rotate({0, 6, 0});
             }, kAll, 1},
        Case{"fxaa", [](Yard& y) { y.cam->antialiasing = AntialiasingMode::FastApproximate; }, kAll, -40},
        Case{"msaa", [](Yard& y) { y.cam->antialiasing = AntialiasingMode::Multisample; }, kAll, -40, -1, 0,
             [](Yard& y) { QualitySettings::of(y.engine).setLevel(2); }},
        Case{"decal_faded_out", [](Yard& y) { y.decal->fadeFactor = 0; }, {40, 100, 140, 170}, 5, 0, +1},
        Case{"grass_density", [](Yard& y) { y.engine.findObjectOfType<Terrain>()->detailObjectDensity = 0.1f; }, kAll, 1, -1, 0,
             [](Yard& y) {
               // The field runs from -10 to 10 both ways, 400 square metres, which at 16 blades
               // each makes 6400. It lies slightly above the floor so the two surfaces do not
               // coincide.
               Terrain* t = y.engine.createObject("Field")->addComponent<Terrain>();
               t->transform().setPosition({-10, 0.01f, -10});
               t->size = {20, 0, 20};
               t->bladesPerSquareMetre = 16;
             }},
        Case{"grass_distance", [](Yard& y) { y.engine.findObjectOfType<Terrain>()->detailObjectDistance = 4; }, {0, 30, 320, 90}, 1, -1, 0,
             [](Yard& y) {
               // The same field as in the density case. The region compared covers the upper
               // middle of the picture, where the grass lies farther than 4 m from the camera and
               // so must vanish.
               Terrain* t = y.engine.createObject("Field")->addComponent<Terrain>();
               t->transform().setPosition({-10, 0.01f, -10});
               t->size = {20, 0, 20};
               t->bladesPerSquareMetre = 16;
             }},
        Case{"overlay_camera_draws_its_layer", [](Yard& y) {
               GameObject* c = y.engine.createObject("Overlay Camera");
               // Copies the main camera's position and rotation so that the box lands on the same
               // pixels as before.
               c->transform().setPosition(y.cam->transform().position());
               c->transform().setRotation(y.cam->transform().rotation());
               Camera* o = c->addComponent<Camera>();
               o->depth = 1;
               // Clearing depth alone keeps the main camera's picture, so the box is added to the
               // yard instead of replacing it.
               o->clearFlags = CameraClearFlags::Depth;
               o->cullingMask = 1u << 18;
             }, kBox, 20, 1, +1,
             [](Yard& y) {
               // Takes the box away from the main camera first, so green can return to its region
               // only through the overlay camera.
               y.box->gameObject().setLayer(18);
               y.cam->cullingMask &= ~(1u << 18);
             }},
        Case{"sprite_fill_arc", [](Yard& y) {
               MaterialPropertyBlock b;
               // The preparation sets 360 on the material and this block sets 90 on the renderer;
               // the red in the region has to drop.
               b.setFloat("_Arc1", 90);
               y.engine.findObjectOfType<SpriteRenderer>()->setPropertyBlock(b);
             }, {120, 20, 200, 80}, 5, 0, -1,
             [](Yard& y) {
               GameObject* g = y.engine.createObject("Fill");
               g->transform().setPosition({0, 2.6f, 0});
               // Shares the camera's rotation so the sprite lies flat to the view and is not seen
               // at a slant.
               g->transform().setRotation(y.cam->transform().rotation());
               auto* sr = g->addComponent<SpriteRenderer>();
               sr->color = {1, 0.1f, 0.1f, 1};
               sr->material = Material::create("RadialFill", Color::white(), "Fill");
               sr->material->setFloat("_Arc1", 360);
             }},
        Case{"particles_stopped_and_cleared", [](Yard& y) { y.engine.findObjectOfType<ParticleSystem>()->stop(true); }, kAll, 0.5, -1, 0,
             [](Yard& y) {
               GameObject* g = y.engine.createObject("Fire");
               g->transform().setPosition({1.5f, 0.2f, -1.5f});
               g->transform().setEulerAngles({-90, 0, 0});
               auto* ps = g->addComponent<ParticleSystem>();
               ps->startColor = {1, 0.5f, 0.1f, 1};
               ps->startSize = 0.4f;
               ps->rateOverTime = 200;
               // Runs the system half a second ahead: at 200 a second that is about 100 particles,
               // so the first picture has something for the stop to clear.
               ps->simulate(0.5f);
             }},
        Case{"fog", [](Yard& y) {
               RenderSettings& rs = RenderSettings::of(y.engine);
               rs.fog = true;
               // White fog over a darker box can only brighten it, which is why luminance must
               // rise.
               rs.fogColor = {1, 1, 1};
               rs.fogDensity = 0.2f;
             }, kBox, 10, 3, +1}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// How grainy a region is: the mean distance of each pixel's luminance from its four
// neighbours' mean. A smooth shade scores near 0, speckle high.
double grain(const Bitmap& img, Region r) {
  // Uses the same weights as the luminance metric above, so both measures judge brightness alike.
  auto lum = [&](int x, int y) {
    const std::uint8_t* p = img.at(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  double s = 0;
  long n = 0;
  // Stays one pixel inside the region so that all four neighbours lie within it. A pixel of 100
  // among neighbours of 90 scores 10, while one on an even slope, with 98 and 102 on either side,
  // scores 0.
  for (int y = r.y0 + 1; y < r.y1 - 1; ++y)
    for (int x = r.x0 + 1; x < r.x1 - 1; ++x, ++n)
      s += std::abs(lum(x, y) - 0.25 * (lum(x - 1, y) + lum(x + 1, y) + lum(x, y - 1) + lum(x, y + 1)));
  return s / static_cast<double>(n);
}

// Close to the box's front foot: the floor along it and the box's lower front, where the
// occlusion shades.
constexpr Region kFoot{90, 85, 250, 130};

TEST(RenderedLook, ambient_occlusion_shades_the_foot_of_a_wall_smoothly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Yard y;
  ASSERT_TRUE(y.backend) << "the window did not open";
  // Moves in close so that the foot of the box fills a large part of the picture.
  y.cam->transform().setPosition({0.5f, 1.1f, -2.2f});
  y.cam->transform().lookAt(Vec3{0, 0.2f, -0.75f});
  // Both pictures are taken from the same place, so the occlusion is the one thing that differs
  // between them.
  RenderPipeline::of(y.engine).ambientOcclusion.setActive(false);
  y.frame();
  Bitmap off = y.frame();
  RenderPipeline::of(y.engine).ambientOcclusion.setActive(true);
  y.frame();
  Bitmap on = y.frame();
  if (const char* dump = std::getenv("HV_WINDOW_TEST_DUMP")) {
    ScreenCapture::writePng(off, std::string(dump) + "/ao-off.png");
    ScreenCapture::writePng(on, std::string(dump) + "/ao-on.png");
  }
  EXPECT_LT(mean(on, kFoot, 3), mean(off, kFoot, 3)) << "the occlusion darkens the foot";
  // Compares the gain in grain, not the grain itself, because the edges of the box inside the
  // region score even without occlusion.
  EXPECT_LT(grain(on, kFoot) - grain(off, kFoot), 0.25) << "the shade is speckled";
}

// The lean levels leave out costly passes, not what the yard looks like: the sky, the lit box,
// the floor and the occlusion at the box's foot are there at every level.
// A shell round the yard's box (its walls left out, so that what it skips shows as missing):
// the box is drawn while an opening on a side the camera stands outside of overlaps it on the
// screen, or while the camera stands inside the shell, and left out otherwise.
TEST(RenderedLook, a_shell_leaves_out_only_what_none_of_its_openings_facing_the_camera_shows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // One shell to try: its volume, the openings in it, and whether the yard's box must still be
  // drawn.
  struct ShellCase {
    const char* name;
    Bounds box;
    std::vector<Bounds> openings;
    bool drawn;
  };
  // Given as centre and half size, so it spans -1 to 1 sideways and 0 to 2 in height and encloses
  // the whole yard box. The last case relies on this too: its depth runs from -7 to 1, which takes
  // in the camera at -6.
  const Bounds around{{0, 1, 0}, {1, 1, 1}};
  const ShellCase cases[] = {
      {"window_facing_the_camera", around, {{{0.3f, 1, -1}, {0.3f, 0.4f, 0.1f}}}, true},
      {"window_beside_the_box_on_screen", around, {{{-0.9f, 1.8f, -1}, {0.1f, 0.1f, 0.1f}}}, false},
      {"window_on_the_far_side", around, {{{0, 1, 1}, {0.5f, 0.5f, 0.1f}}}, false},
      // Through a hole in its top the box would show only much farther back: left out.
      {"roof_hole_behind_the_box_on_screen", around, {{{0, 2, 0}, {0.5f, 0.1f, 0.5f}}}, false},
      {"no_opening", around, {}, false},
      {"camera_inside", {{0, 1, -3}, {4, 3, 4}}, {}, true},
  };
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new yard for each case, so no earlier shell can hide the box.
    Yard y;
    ASSERT_TRUE(y.backend) << "the window did not open";
    y.frame();
    Bitmap before = y.frame();
    auto* shell = y.engine.createObject("Shell")->addComponent<OccluderShell>();
    shell->box = c.box;
    shell->openings = c.openings;
    y.frame();
    Bitmap after = y.frame();
    if (const char* dump = std::getenv("HV_WINDOW_TEST_DUMP")) ScreenCapture::writePng(after, std::string(dump) + "/shell-" + c.name + ".png");
    // The two limits lie far apart, 1 against 20, so a box that is only partly drawn or slightly
    // altered satisfies neither.
    if (c.drawn) EXPECT_LT(meanDiff(before, after, kBox), 1.0);
    else EXPECT_GT(meanDiff(before, after, kBox), 20.0);
  }
}

TEST(RenderedLook, every_quality_level_draws_the_same_yard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Yard y;
  ASSERT_TRUE(y.backend) << "the window did not open";
  y.cam->transform().setPosition({0.5f, 1.1f, -2.2f});
  y.cam->transform().lookAt(Vec3{0, 0.2f, -0.75f});
  // The picture without occlusion is the baseline that shows, further down, whether a level still
  // shades the foot.
  RenderPipeline::of(y.engine).ambientOcclusion.setActive(false);
  y.frame();
  const Bitmap unshaded = y.frame();
  RenderPipeline::of(y.engine).ambientOcclusion.setActive(true);
  Bitmap levels[QualitySettings::kLevelCount];
  for (int i = 0; i < QualitySettings::kLevelCount; ++i) {
    QualitySettings::of(y.engine).setLevel(i);
    y.frame();
    levels[i] = y.frame();
    if (const char* dump = std::getenv("HV_WINDOW_TEST_DUMP")) ScreenCapture::writePng(levels[i], std::string(dump) + "/level-" + std::to_string(i) + ".png");
  }
  // The highest level is the reference, and the loop stops before it because comparing it with
  // itself would tell nothing.
  const Bitmap& ultra = levels[QualitySettings::kLevelCount - 1];
  for (int i = 0; i + 1 < QualitySettings::kLevelCount; ++i) {
    EXPECT_LT(meanDiff(levels[i], ultra, kAll), 6) << "level " << i << " looks unlike the others";
    EXPECT_LT(meanDiff(levels[i], ultra, kSky), 3) << "level " << i << " lost the sky";
    // Asks for at least one step of luminance below the baseline, so that a tiny rendering
    // difference does not pass for occlusion.
    EXPECT_LT(mean(levels[i], kFoot, 3), mean(unshaded, kFoot, 3) - 1) << "level " << i << " lost the occlusion at the foot";
  }
}

TEST(RenderedLook, depth_of_field_keeps_what_is_nearer_than_its_start_sharp) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Yard y;
  ASSERT_TRUE(y.backend) << "the window did not open";
  y.frame();
  Bitmap before = y.frame();
  DepthOfField* d = y.volume->profile->get<DepthOfField>();
  d->active = true;
  // The box stands about 6.5 m from the camera; the blur begins behind it.
  d->gaussianStart = 8;
  // With the blur running from 8 to 14, the box at about 6.5 m must stay as it was, while the band
  // above it on screen shows the distance and has to change.
  d->gaussianEnd = 14;
  y.frame();
  Bitmap after = y.frame();
  EXPECT_LT(meanDiff(before, after, kBox), 0.5) << "the subject in focus was blurred";
  EXPECT_GT(meanDiff(before, after, {0, 30, 320, 60}), 0.2) << "the distance behind it is not blurred at all";
}

TEST(RenderedLook, motion_blur_is_off_in_the_default_look) {
  // Builds a bare engine because the yard switches motion blur off itself and would hide the
  // default. No window is opened, so there is no display check either.
  Engine e(Yard::config());
  EXPECT_FALSE(RenderPipeline::of(e).motionBlur.isActive()) << "it would smear the followed player with the world";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Limits what the log echoes to errors, so ordinary engine messages do not bury the test
  // results.
  Log::setEchoLevel(LogLevel::Error);
  return RUN_ALL_TESTS();
}
