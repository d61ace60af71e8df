#pragma once
// The forward renderer of the window: every enabled camera in depth order (culling by layer
// and frustum), the directional light's shadow map, skybox or solid clear, outlines, decals,
// transparent meshes, sprites, trails and particles, then the post chain (ambient occlusion,
// motion blur, depth of field, bloom, colour grading, FXAA) into the window's framebuffer.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sdl/GlProgram.h"

namespace hv {

class Engine;
class Camera;
class Mesh;
class Material;
class MaterialPropertyBlock;
class MeshRenderer;
struct Bitmap;

struct RenderStats {
  int drawCalls = 0;
  long triangles = 0;
  int culled = 0;
};

class GlRenderer {
 public:
  explicit GlRenderer(Engine& e);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Needs a current OpenGL 3.3 core context; false with the reason in `error`.
  bool init(std::string* error);
  // Draws the world into the default framebuffer of w x h pixels.
  void render(int w, int h);
  // The picture of a resource path ("" gives plain white), loaded once from content/ or
  // generated when the file is missing.
  GLuint texture(const std::string& path);
  const RenderStats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = ~0ull;
  };
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
  };
  struct DrawItem;
  // What a draw's program reads from its material (and property block) apart from the colour,
  // which every instance carries: pieces whose looks are equal are drawn in one run whatever
  // material they come from.
  struct Look {
    bool unlit = false, alphaTest = false, textured = false, outline = false;
    float dirt = 0, cutoff = 0.5f, smoothness = 0, outlineWidth = 0;
    Vec3 emission, blood;
    Color outlineColor;
    GLuint texture = 0;
    bool operator==(const Look&) const = default;
  };
  struct TargetKey {
    int w = 0, h = 0, samples = 0;
    bool hdr = true;
    int aoDivisor = 1;
    bool operator==(const TargetKey&) const = default;
  };
  // What one camera's pass sets in every scene program it uses.
  struct SceneFrame {
    Mat4 viewProj;
    Vec3 lightDir, camPos, fogParams;
    Color lightColor, ambient, fogColor;
    int fogMode = 0;
    float shadowStrength = 0;
    unsigned shadowBits = 0;
  };
  using VariantCache = std::unordered_map<unsigned, std::unique_ptr<GlProgram>>;
  // Scene program variants: what a draw needs, as bits.
  static constexpr unsigned kSceneShadow1 = 1, kSceneShadow4 = 2, kSceneShadow9 = 3, kSceneShadowMask = 3;
  static constexpr unsigned kSceneDirt = 4, kSceneFog = 8, kSceneUnlit = 16, kSceneTextured = 32, kSceneAlphaTest = 64,
                            kSceneOutline = 128;
  // Composite variants.
  static constexpr unsigned kPostAo = 1, kPostOn = 2, kPostBloom = 4, kPostGrade = 8, kPostWb = 16, kPostLgg = 32,
                            kPostCurves = 64;

  GpuMesh* gpu(const std::shared_ptr<Mesh>& m);
  GLuint upload(const Bitmap& img);
  void ensureTargets(int w, int h, int samples, bool hdr, int aoDivisor);
  void makeTarget(Target& t, int w, int h, GLenum colorFormat, bool depth);
  void freeTarget(Target& t);
  void renderCamera(Camera& cam, bool first, int w, int h);
  void shadowPass(Camera& cam, const Vec3& lightDir);
  // The program of a cache for a key, built on first use (null, with the error logged, when it
  // does not build). Ambient occlusion variants are keyed by their sample count.
  GlProgram* variant(VariantCache& cache, unsigned key, std::string* error);
  std::string variantDefines(const VariantCache& cache, unsigned key);
  // Makes the scene variant current, with this pass's shared uniforms set.
  GlProgram* useScene(unsigned key);
  // The index in this pass's looks of a material under an optional property block.
  unsigned lookFor(const Material& m, const MaterialPropertyBlock* block);
  static Color colourOf(const Material& m, const MaterialPropertyBlock* block);
  // Picks the scene variant for a look and sets its uniforms and texture.
  GlProgram* bindLook(const Look& look, bool receiveShadows);
  void drawEffects(Camera& cam, const Mat4& viewProj, int w, int h);
  void drawDecals(Camera& cam, const Mat4& viewProj, int w, int h);
  // The scene's targets are w x h; the last pass fills the window's outW x outH.
  void postChain(Camera* cam, int w, int h, int outW, int outH);
  void fullscreen(GlProgram& p);
  // Instances: model matrices (and in the scene's passes a colour each) are streamed once per
  // pass, then drawn in runs of one mesh.
  static constexpr std::size_t kShadowInstanceFloats = 16, kSceneInstanceFloats = 20;
  void uploadInstances();
  void pushInstance(const Mat4& model, const Color& colour);
  void drawInstances(GpuMesh* g, std::size_t first, std::size_t count, std::size_t floatsPerInstance = kSceneInstanceFloats);
  GLuint hueSatTexture();

  Engine& engine_;
  GlProgram shadow_, sky_, fx_, decal_, aoBlur_, bright_, blur_, dof_, motion_, fxaa_, copy_;
  VariantCache sceneVariants_, compositeVariants_, aoVariants_;
  SceneFrame sceneFrame_;
  std::uint64_t scenePass_ = 0;
  std::unordered_map<const GlProgram*, std::uint64_t> scenePassOf_;
  GlProgram* currentScene_ = nullptr;
  TargetKey targetKey_;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::string, GLuint> textures_;
  std::vector<float> inst_;
  std::vector<Look> looks_;
  std::unordered_map<const Material*, unsigned> lookOf_;
  // This frame's enabled mesh renderers, found once for every pass.
  std::vector<MeshRenderer*> renderers_;
  GLuint instVbo_ = 0;
  GLuint white_ = 0, dot_ = 0, emptyVao_ = 0, fxVao_ = 0, fxVbo_ = 0, hueSat_ = 0;
  std::uint64_t hueSatVersion_ = 0;
  const void* hueSatCurve_ = nullptr;
  Target msaa_, sceneT_, postA_, postB_, aoT_, aoB_, bloomA_, bloomB_, ldr_;
  // The scene's colour alone, for the decals: they read the scene's depth as a texture, which
  // must not be attached to the target they draw into.
  GLuint decalFbo_ = 0;
  GLuint msaaColorRb_ = 0, msaaDepthRb_ = 0;
  int samples_ = 1, width_ = 0, height_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  bool shadowsThisFrame_ = false;
  Mat4 lightVP_;
  Mat4 prevViewProj_;
  bool havePrev_ = false;
  float anisotropyMax_ = 1;
  RenderStats stats_;
  std::uint64_t frame_ = 0;
};

}  // namespace hv
