/*
 * Draws the engine's cameras into an off-screen scene target and carries the result through the
 * screen effects to the window's framebuffer. init() must succeed before render(), which sizes the
 * targets, runs renderCamera() for each camera in depth order and then postChain() once. Within a
 * camera the order is shadow map, solid meshes, terrain, outlines, sky, multisample resolve,
 * decals, transparent meshes and effects, since the later steps test or read the depth the earlier
 * ones left. The passes share inst_ (the instances to upload), looks_ (rebuilt for each camera)
 * and currentScene_ (the scene program thought to be bound).
 */
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Light.h"
#include "platform/render/LodGroup.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OccluderShell.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/TrailRenderer.h"
#include "platform/sdl/GlShaders.h"

namespace hv {

namespace {

// The vertex that drawEffects() streams for sprites, trails and particles. init() describes these
// fields to fxVao_ as attributes 0, 1 and 2, so a change here needs the matching change there.
struct FxVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

// Six planes pointing inwards, taken from the view-projection matrix: its last row plus or minus
// row i gives the two planes of axis i. Dividing by the normal's length turns the plane equation
// into a distance in world units, which is what lets visible() compare it with a radius.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& m) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float* q = p[i * 2 + s];
        float sign = s == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c) q[c] = m.at(3, c) + sign * m.at(i, c);
        float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (l > 0)
          for (int k = 0; k < 4; ++k) q[k] /= l;
      }
  }
  // Rejects a sphere once it lies wholly behind one plane: at distance -2 a radius of 3 still
  // reaches in, a radius of 1 does not. A sphere near a corner of the view may pass although it is
  // outside, which costs a draw but loses nothing.
  bool visible(const Vec3& c, float r) const {
    for (const auto& q : p)
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
    return true;
  }
};

// Layers outside 0..31 have no bit in the mask and show in each camera; testing the range first
// also keeps the shift within 32 bits. A mask of 5 shows layers 0 and 2.
bool layerVisible(const Camera& cam, int layer) { return layer < 0 || layer > 31 || (cam.cullingMask & (1u << layer)) != 0; }

// The search matches part of a name and respects case. lookFor() takes 1 as unlit and 0 as lit,
// and lit materials get a different default smoothness.
int shaderMode(const std::string& s) {
  if (s == "Unlit" || s.find("unshaded") != std::string::npos || s.find("Unlit") != std::string::npos) return 1;
  return 0;
}

Mat4 lookFrom(const Vec3& eye, const Quat& rot) { return Mat4::view(eye, rot); }

// Below this size, in pixels (or shadow texels) and scaled by the quality's level-of-detail
// bias, a round piece is drawn with its coarser mesh: its facets are a pixel or two apart there,
// and a software rasteriser's vertex work is most of a crowded frame's.
constexpr float kLowDetailPixels = 40.0f;
// Below this a capsule (the limbs of a distant figure) is a few pixels thick and is drawn with
// the fewest facets: the crowd's limbs are most of a crowded frame's triangles.
constexpr float kLeastDetailPixels = 10.0f;

// With a bias of 1, a piece of 30 pixels gets the low mesh and one of 8 the least detailed, if the
// mesh has one. A bias of 2 makes the 30 count as 60 and keeps the full mesh. A missing coarse
// mesh falls back to the next finer one, so the result is never null for a mesh that is not.
std::shared_ptr<Mesh> lowDetailFor(const std::shared_ptr<Mesh>& m, float pixels, float bias) {
  if (pixels * bias >= kLowDetailPixels) return m;
  if (pixels * bias < kLeastDetailPixels)
    if (std::shared_ptr<Mesh> least = m->leastDetail()) return least;
  std::shared_ptr<Mesh> low = m->lowDetail();
  return low ? low : m;
}

// How far the corners of the unit box [-0.5, 0.5]^3 a matrix places reach from its centre, and
// a little more, so rounding never culls a box that touches the view.
float cornerReach(const Mat4& m) {
  // The first three columns are the box's edges in the world, and half the sum of their lengths
  // can't be less than the distance to a corner. For an unscaled box it gives 1.525 where the
  // corner is at 0.866.
  const Vec3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)}, z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  return 0.5f * (x.length() + y.length() + z.length()) * 1.01f + 0.01f;
}

float axis(const Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// Touching sides count as inside. Bounds with zero extents make this a test of a single point,
// which is how renderCamera() checks the camera's position.
bool inside(const Bounds& outer, const Bounds& b) {
  for (int k = 0; k < 3; ++k)
    if (axis(b.center, k) - axis(b.extents, k) < axis(outer.center, k) - axis(outer.extents, k) ||
        axis(b.center, k) + axis(b.extents, k) > axis(outer.center, k) + axis(outer.extents, k))
      return false;
  return true;
}

// A box on the screen, in normalised device coordinates.
struct ScreenRect {
  float x0, y0, x1, y1;
  // Edges that just touch count as overlapping, so doubtful cases are drawn.
  bool overlaps(const ScreenRect& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
// Wide enough to overlap any ordinary projected box, so a box whose projection is unknown counts
// as seen.
constexpr ScreenRect kWholeScreen{-1e30f, -1e30f, 1e30f, 1e30f};

// The screen box of a world box; the whole screen when a corner lies at or behind the camera's
// plane, where the corners' projections no longer bound it.
ScreenRect screenRect(const Mat4& vp, const Bounds& b) {
  // Starts inside out, so the first corner sets all four sides.
  ScreenRect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the sides of the corner: i = 5 is +x, -y, +z.
    const Vec3 p{b.center.x + ((i & 1) ? b.extents.x : -b.extents.x), b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
                 b.center.z + ((i & 4) ? b.extents.z : -b.extents.z)};
    const float w = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
    // Dividing by a w near zero or below it would throw the corner to a wrong place on the screen,
    // so one such corner gives up on the whole box.
    if (w <= 1e-4f) return kWholeScreen;
    const float x = (vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3)) / w;
    const float y = (vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3)) / w;
    r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
  }
  return r;
}

// True when the camera stands outside the side of the box the opening lies on (the side
// nearest to the opening's centre): only through such openings can a ray from the camera enter.
bool opensTowards(const Bounds& box, const Bounds& opening, const Vec3& cam) {
  // Finds the closest of the six sides, and `outside` follows whichever side is best so far. For a
  // box from 0 to 10 in x with an opening centred at x = 10, a camera at x = 12 gives true and one
  // at x = 5 false. On equal distances the side found first stays.
  float best = 1e30f;
  bool outside = true;
  for (int k = 0; k < 3; ++k) {
    const float c = axis(opening.center, k), lo = axis(box.center, k) - axis(box.extents, k), hi = axis(box.center, k) + axis(box.extents, k);
    if (std::fabs(c - lo) < best) {
      best = std::fabs(c - lo);
      outside = axis(cam, k) < lo;
    }
    if (std::fabs(c - hi) < best) {
      best = std::fabs(c - hi);
      outside = axis(cam, k) > hi;
    }
  }
  return outside;
}

// A scene stage with the choice of what it passes on after its #version line, where the
// program's defines go first.
std::string sceneStage(const char* src) {
  std::string s = src;
  std::size_t nl = s.find('\n');
  return s.insert(nl == std::string::npos ? s.size() : nl + 1, glsl::kSceneVaryings);
}

}  // namespace

// One material of one renderer, so a renderer with three materials gives three items with the same
// mesh and matrix. `look` is an index into looks_ and holds until the next camera's pass clears
// that list. `g` points into meshes_, so that container must not move its elements when another
// mesh is added.
struct GlRenderer::DrawItem {
  MeshRenderer* r;
  unsigned look;
  Color colour;
  GpuMesh* g;
  Mat4 model;
  float dist;
  // Read once per frame: the runs below compare them for every neighbour.
  bool receiveShadows;
};

GlRenderer::GlRenderer(Engine& e) : engine_(e) {}

// The OpenGL context that made these objects must still be current here. Deleting the name 0 does
// nothing in OpenGL, so members that were never created need no test.
GlRenderer::~GlRenderer() {
  for (auto& [id, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [n, t] : textures_) glDeleteTextures(1, &t);
  for (Target* t : {&msaa_, &sceneT_, &postA_, &postB_, &aoT_, &aoB_, &bloomA_, &bloomB_, &ldr_}) freeTarget(*t);
  if (decalFbo_) glDeleteFramebuffers(1, &decalFbo_);
  if (msaaColorRb_) glDeleteRenderbuffers(1, &msaaColorRb_);
  if (msaaDepthRb_) glDeleteRenderbuffers(1, &msaaDepthRb_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  // texture() returns white_ and dot_ without storing them in textures_, so the loop above has not
  // deleted them.
  GLuint own[] = {white_, dot_, hueSat_};
  glDeleteTextures(3, own);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteBuffers(1, &instVbo_);
  glDeleteVertexArrays(1, &fxVao_);
  glDeleteBuffers(1, &fxVbo_);
}

// Needs a current OpenGL context. It stops at the first program that does not build and returns
// false before the buffers below exist, so render() must not follow a failed init().
bool GlRenderer::init(std::string* error) {
  using namespace glsl;
  struct P {
    GlProgram* p;
    const char* name;
    const char* vs;
    const char* fs;
  } progs[] = {{&shadow_, "shadow", kShadowVs, kShadowFs},
               {&sky_, "sky", kSkyVs, kSkyFs},               {&fx_, "effects", kFxVs, kFxFs},
               {&decal_, "decal", kDecalVs, kDecalFs},
               {&aoBlur_, "ao blur", kFullscreenVs, kBlurAoFs}, {&bright_, "bloom prefilter", kFullscreenVs, kBrightFs},
               {&blur_, "blur", kFullscreenVs, kBlurFs},     {&dof_, "depth of field", kFullscreenVs, kDofFs},
               {&motion_, "motion blur", kFullscreenVs, kMotionFs},
               {&fxaa_, "fxaa", kFullscreenVs, kFxaaFs},     {&copy_, "copy", kFullscreenVs, kCopyFs}};
  for (auto& p : progs)
    if (!p.p->build(p.name, p.vs, p.fs, error)) return false;
  // The variants built on demand are proven here once: the plainest and the fullest of each.
  for (unsigned key : {0u, kSceneShadow9 | kSceneDirt | kSceneFog | kSceneTextured | kSceneAlphaTest, kSceneUnlit, kSceneOutline})
    if (!variant(sceneVariants_, key, error)) return false;
  for (unsigned key : {0u, kPostAo | kPostGrade | kPostBloom | kPostWb | kPostLgg | kPostCurves | kPostOn})
    if (!variant(compositeVariants_, key, error)) return false;
  // Key 12 is the number of samples used for occlusion at full size. The program with 8 samples is
  // built when postChain() first asks for it.
  if (!variant(aoVariants_, 12, error)) return false;
  white_ = upload(Bitmap::solid(4, 4, Color::white()));
  dot_ = upload(Bitmap::softDot(64));
  // A core profile context refuses to draw with no vertex array bound, even when the shader reads
  // no attributes; fullscreen() binds this empty one.
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instVbo_);
  glGenVertexArrays(1, &fxVao_);
  glGenBuffers(1, &fxVbo_);
  // An attribute pointer records the buffer bound when it is set, so fxVbo_ is bound first.
  // drawEffects() can then refill that buffer without describing the layout again.
  glBindVertexArray(fxVao_);
  glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, color)));
  glBindVertexArray(0);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropyMax_);
  return true;
}

// Expects four channels, as both the row length and the format passed to OpenGL assume. The new
// texture is left bound on whichever texture unit is active, so callers choose the unit before
// calling.
GLuint GlRenderer::upload(const Bitmap& img) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Pictures are stored top row first; OpenGL's first row is the bottom one.
  std::vector<std::uint8_t> flipped(img.pixels.size());
  std::size_t row = static_cast<std::size_t>(img.width) * 4;
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.pixels[static_cast<std::size_t>(img.height - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (anisotropyMax_ > 1) {
    // The quality level is read at upload time, so a texture already in the cache keeps the
    // anisotropy it was made with.
    float a = std::min(anisotropyMax_, static_cast<float>(QualitySettings::of(engine_).current().anisotropy));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
  }
  return t;
}

// Gives the texture for a resource path, loading it on first use. An empty path gives plain white
// and never touches the disk.
GLuint GlRenderer::texture(const std::string& path) {
  if (path.empty()) return white_;
  if (path == "builtin/dot") return dot_;
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  namespace fs = std::filesystem;
  const std::string& dir = engine_.resources().contentDir();
  std::vector<std::string> candidates;
  bool hasExt = fs::path(path).has_extension();
  for (const char* sub : {"/", "/textures/", "/sprites/"}) {
    // For "icons/heart" this tries icons/heart.png in the content directory itself, then under
    // textures, then under sprites. A path that has an extension is used as it is.
    candidates.push_back(dir + sub + path + (hasExt ? "" : ".png"));
  }
  Bitmap img;
  std::string err;
  for (auto& c : candidates) {
    std::error_code ec;
    if (!fs::exists(c, ec)) continue;
    img = Bitmap::loadFile(c, &err);
    if (img.empty()) Log::warning("texture {}: {}", path, err);
    // The first file that exists ends the search, even if it could not be decoded.
    break;
  }
  if (img.empty()) {
    Log::warning("texture {} not found under {}; drawn as a checker", path, dir);
    img = Bitmap::missing();
  }
  GLuint t = upload(img);
  // The checker is cached like a real picture, so a missing file is searched for and logged once,
  // not each frame.
  textures_[path] = t;
  return t;
}

// Returns the uploaded copy of a mesh, uploading again only when the mesh's version differs from
// the copy's. A mesh with no indices gives null, which callers must expect. The pointer leads into
// meshes_ and holds until render() clears out unused copies.
GlRenderer::GpuMesh* GlRenderer::gpu(const std::shared_ptr<Mesh>& m) {
  if (!m || m->indices().empty()) return nullptr;
  GpuMesh& g = meshes_[m->id()];
  if (g.version == m->version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Does not keep the mesh alive; render() later checks whether it has expired to release the
  // buffers.
  g.source = m;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices().size() * sizeof(MeshVertex)), m->vertices().data(), GL_STATIC_DRAW);
  // The vertex array records the index buffer bound while it is itself bound. This has to come
  // after binding g.vao, and the array is unbound at the end so that later index buffers do not
  // replace this one.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  // Indices are 32 bits wide, matching the GL_UNSIGNED_INT of the draw calls.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices().size() * 4), m->indices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m->indices().size());
  g.version = m->version();
  return &g;
}

// Frees what the target held and builds it anew at the given size, leaving its framebuffer bound.
// A format of 0 makes a target with no colour picture, and `depth` adds a depth texture that later
// passes can sample.
void GlRenderer::makeTarget(Target& t, int w, int h, GLenum fmt, bool depth) {
  freeTarget(t);
  t.w = w;
  t.h = h;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (fmt) {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    // Of the formats passed in this code only GL_R8 has a single channel; the others have four.
    GLenum base = fmt == GL_R8 ? GL_RED : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(fmt), w, h, 0, base, fmt == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  } else {
    // With no colour attachment, drawing and reading colour must be switched off or the
    // framebuffer may count as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  if (depth) {
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Unfiltered, because a blend of two depths belongs to neither surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
  }
}

void GlRenderer::freeTarget(Target& t) {
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteTextures(1, &t.depth);
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  // Zeroing the names makes a second call do nothing, so makeTarget() can call this on a target
  // that was never made.
  t = {};
}

void GlRenderer::ensureTargets(int w, int h, int samples, bool hdr, int aoDivisor) {
  const TargetKey key{w, h, samples, hdr, aoDivisor};
  // Called each frame, so the usual case must return here. The key holds the sample count that was
  // asked for, not the one obtained: after a failed multisampled target samples_ is 1, yet the key
  // still matches and the attempt is not repeated each frame.
  if (key == targetKey_ && sceneT_.fbo) return;
  targetKey_ = key;
  width_ = w;
  height_ = h;
  samples_ = samples;
  const GLenum colour = hdr ? GL_RGBA16F : GL_RGBA8;
  makeTarget(sceneT_, w, h, colour, true);
  if (!decalFbo_) glGenFramebuffers(1, &decalFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, decalFbo_);
  // makeTarget() has just replaced the scene's colour texture, so it is attached again. This
  // framebuffer has no depth attachment, which is what allows decals to sample the scene's depth
  // while drawing.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneT_.color, 0);
  makeTarget(postA_, w, h, colour, false);
  makeTarget(postB_, w, h, colour, false);
  // A 1920 x 1080 scene with a divisor of 2 gives 960 x 540. The lower limit of 1 keeps a tiny
  // window from asking for a texture of size zero.
  makeTarget(aoT_, std::max(1, w / aoDivisor), std::max(1, h / aoDivisor), GL_R8, false);
  makeTarget(aoB_, std::max(1, w / aoDivisor), std::max(1, h / aoDivisor), GL_R8, false);
  // Bloom works at a quarter of the width and height, and in half floats whatever the scene's
  // format, so that sums brighter than 1 are not cut off between its passes.
  makeTarget(bloomA_, std::max(1, w / 4), std::max(1, h / 4), GL_RGBA16F, false);
  makeTarget(bloomB_, std::max(1, w / 4), std::max(1, h / 4), GL_RGBA16F, false);
  makeTarget(ldr_, w, h, GL_RGBA8, false);
  freeTarget(msaa_);
  if (msaaColorRb_) glDeleteRenderbuffers(1, &msaaColorRb_);
  if (msaaDepthRb_) glDeleteRenderbuffers(1, &msaaDepthRb_);
  msaaColorRb_ = msaaDepthRb_ = 0;
  if (samples > 1) {
    glGenFramebuffers(1, &msaa_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_.fbo);
    glGenRenderbuffers(1, &msaaColorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colour, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorRb_);
    glGenRenderbuffers(1, &msaaDepthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepthRb_);
    // The same depth format as the scene target, since OpenGL copies depth between framebuffers
    // only when the formats match.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepthRb_);
    msaa_.w = w;
    msaa_.h = h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::warning("multisampled target unavailable; drawing without multisampling");
      // With msaa_.fbo back at 0, renderCamera() draws straight into the scene target.
      freeTarget(msaa_);
      samples_ = 1;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Replaces the whole buffer with inst_. It must run after inst_ is filled and before
// drawInstances(), whose `first` counts instances in the latest upload.
void GlRenderer::uploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst_.size() * sizeof(float)), inst_.data(), GL_STREAM_DRAW);
}

// Sixteen floats of matrix and four of colour, so kSceneInstanceFloats has to be 20. The order is
// the one drawInstances() reads back.
void GlRenderer::pushInstance(const Mat4& model, const Color& colour) {
  inst_.insert(inst_.end(), model.m, model.m + 16);
  inst_.insert(inst_.end(), {colour.r, colour.g, colour.b, colour.a});
}

// Draws `count` copies of a mesh, starting at instance `first` of the last upload. The start is
// expressed as a byte offset in the attribute pointers, so they are set again for each draw:
// instance 3 at 20 floats begins at byte 240, its colour at 304. Attributes 3 to 6 carry the
// matrix's columns and 7 the colour.
void GlRenderer::drawInstances(GpuMesh* g, std::size_t first, std::size_t count, std::size_t floatsPerInstance) {
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
  const auto stride = static_cast<GLsizei>(floatsPerInstance * sizeof(float));
  const std::size_t base = first * floatsPerInstance * sizeof(float);
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(3 + c);
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 16));
    // A divisor of 1 moves on once per instance instead of once per vertex.
    glVertexAttribDivisor(3 + c, 1);
  }
  // The shadow pass streams matrices alone; the mesh's vertex array must not point past them.
  if (floatsPerInstance > 16) {
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 64));
    glVertexAttribDivisor(7, 1);
  } else {
    glDisableVertexAttribArray(7);
  }
  glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  stats_.drawCalls++;
  stats_.triangles += static_cast<long>(g->count / 3) * static_cast<long>(count);
}

// Draws three vertices that have no attributes, so the vertex shader has to place them itself. The
// program must already be in use with its uniforms set; the parameter is not read.
void GlRenderer::fullscreen(GlProgram&) {
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  stats_.drawCalls++;
}

// Tells the three caches apart by address. Scene and composite keys are sets of bits, but for
// occlusion the key is the sample count itself. A scene key of kSceneShadow4 and kSceneFog gives
// "SHADOW_TAPS=4 FOG", which GlProgram turns into two #define lines.
std::string GlRenderer::variantDefines(const VariantCache& cache, unsigned key) {
  std::string d;
  auto add = [&](unsigned bit, const char* name) {
    if (key & bit) d += std::string(d.empty() ? "" : " ") + name;
  };
  if (&cache == &sceneVariants_) {
    const unsigned taps = key & kSceneShadowMask;
    d = "SHADOW_TAPS=" + std::to_string(taps == kSceneShadow9 ? 9 : taps == kSceneShadow4 ? 4 : taps == kSceneShadow1 ? 1 : 0);
    add(kSceneDirt, "DIRT");
    add(kSceneFog, "FOG");
    add(kSceneUnlit, "UNLIT");
    add(kSceneTextured, "TEXTURED");
    add(kSceneAlphaTest, "ALPHA_TEST");
    add(kSceneOutline, "OUTLINE");
  } else if (&cache == &compositeVariants_) {
    add(kPostAo, "USE_AO");
    add(kPostOn, "POST");
    add(kPostBloom, "USE_BLOOM");
    add(kPostGrade, "GRADE");
    add(kPostWb, "WB");
    add(kPostLgg, "LGG");
    add(kPostCurves, "CURVES");
  } else {
    d = "AO_SAMPLES=" + std::to_string(key);
  }
  return d;
}

// Looks up the program for a key and builds it when it is first asked for. The cache owns the
// program through a pointer, so the raw pointer returned stays good as the cache grows. Callers
// must handle null.
GlProgram* GlRenderer::variant(VariantCache& cache, unsigned key, std::string* error) {
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();
  using namespace glsl;
  const bool scene = &cache == &sceneVariants_, composite = &cache == &compositeVariants_;
  const std::string defines = variantDefines(cache, key);
  auto p = std::make_unique<GlProgram>();
  std::string err;
  if (!p->build(scene ? "scene" : composite ? "composite" : "ambient occlusion", scene ? sceneStage(kSceneVs) : kFullscreenVs,
                scene ? sceneStage(kSceneFs) : composite ? kCompositeFs : kAoFs, &err, defines)) {
    // A variant that does not build is a fault in the shaders: said once, then drawn without.
    Log::error("the renderer's program ({}) did not build: {}", defines, err);
    if (error) *error = err;
    // Remembering the failure as null keeps later frames from compiling it again.
    cache[key] = nullptr;
    return nullptr;
  }
  GlProgram* raw = p.get();
  cache[key] = std::move(p);
  return raw;
}

// Makes the scene program for a key current. renderCamera() must have filled sceneFrame_ and
// raised scenePass_ first, and code that binds another kind of program has to clear currentScene_,
// or the switch below is wrongly skipped.
GlProgram* GlRenderer::useScene(unsigned key) {
  GlProgram* p = variant(sceneVariants_, key, nullptr);
  if (!p) return nullptr;
  if (p != currentScene_) {
    p->use();
    currentScene_ = p;
  }
  // What the camera's pass shares is set once per program and pass.
  if (scenePassOf_[p] != scenePass_) {
    scenePassOf_[p] = scenePass_;
    const SceneFrame& f = sceneFrame_;
    p->set("uViewProj", f.viewProj);
    p->set("uLightVP", lightVP_);
    p->set("uLightDir", f.lightDir);
    p->setRgb("uLightColor", f.lightColor);
    p->setRgb("uAmbient", f.ambient);
    p->set("uCamPos", f.camPos);
    p->set("uFog", f.fogMode);
    p->setRgb("uFogColor", f.fogColor);
    p->set("uFogParams", f.fogParams);
    p->set("uShadowStrength", f.shadowStrength);
    // The width of one texel in texture coordinates, 1/2048 for a map of 2048; 0 while no map has
    // been made.
    p->set("uShadowTexel", shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
    p->set("uTex", 0);
    p->set("uShadow", 1);
    p->set("uOutline", 0.0f);
  }
  return p;
}

// The property block wins over the material, with white as the last resort. Colour travels with
// each instance and is no part of a Look, so pieces that differ only in colour can share a draw.
Color GlRenderer::colourOf(const Material& m, const MaterialPropertyBlock* b) {
  return b && b->hasColor("_Color") ? b->getColor("_Color") : m.getColor("_Color", Color::white());
}

// Reduces a material and an optional property block to an index into looks_. Without a block the
// answer depends on the material alone and is remembered by its address; with one it may differ
// for each renderer and is worked out each time.
unsigned GlRenderer::lookFor(const Material& m, const MaterialPropertyBlock* b) {
  if (!b) {
    if (auto it = lookOf_.find(&m); it != lookOf_.end()) return it->second;
  }
  // Each value comes from the block if it has it, then from the material, then from the default
  // given.
  auto f = [&](const char* n, float def) { return b && b->hasFloat(n) ? b->getFloat(n) : m.getFloat(n, def); };
  auto c = [&](const char* n, Color def) { return b && b->hasColor(n) ? b->getColor(n) : m.getColor(n, def); };
  const int mode = shaderMode(m.shader());
  Look l;
  l.unlit = mode == 1;
  l.dirt = clamp01(f("_Dirtiness", 0));
  l.alphaTest = m.isAlphaTested() || f("_AlphaClip", 0) > 0.5f || f("_AlphaCutoffEnable", 0) > 0.5f;
  l.textured = !m.mainTexture.empty();
  const Color em = c("_EmissionColor", Color::black());
  l.emission = Vec3{em.r, em.g, em.b};
  const Color blood = c("_BloodColor", Color{0.42f, 0.02f, 0.03f});
  l.blood = Vec3{blood.r, blood.g, blood.b};
  // "_AlphaCutoff" counts only when neither the block nor the material sets "_Cutoff"; with
  // neither name set the result is 0.5.
  l.cutoff = m.hasFloat("_AlphaCutoff") && !(b && b->hasFloat("_Cutoff")) && !m.hasFloat("_Cutoff") ? f("_AlphaCutoff", 0.5f) : f("_Cutoff", 0.5f);
  l.smoothness = f("_Smoothness", mode == 0 ? 0.15f : 0.0f);
  l.texture = texture(m.mainTexture);
  l.outline = m.hasOutline();
  if (l.outline) {
    l.outlineWidth = f("_OutlineWidth", 0.012f);
    l.outlineColor = c("_OutlineColor", Color{0.05f, 0.03f, 0.05f, 1});
  }
  // Different materials with equal values end up with the same index, which lets their meshes be
  // drawn together. The list is searched from the start, so its length matters when many looks are
  // in play.
  unsigned index = 0;
  while (index < looks_.size() && !(looks_[index] == l)) ++index;
  if (index == looks_.size()) looks_.push_back(l);
  if (!b) lookOf_[&m] = index;
  return index;
}

// Picks the program variant with just the features this look needs, then sets the look's own
// values. An unlit look leaves out shadows even when asked to receive them. Null means the variant
// did not build and the caller must skip the draw.
GlProgram* GlRenderer::bindLook(const Look& l, bool receiveShadows) {
  unsigned key = 0;
  if (l.unlit) key |= kSceneUnlit;
  else if (receiveShadows && shadowsThisFrame_) key |= sceneFrame_.shadowBits;
  if (l.dirt > 0) key |= kSceneDirt;
  if (sceneFrame_.fogMode != 0) key |= kSceneFog;
  if (l.textured) key |= kSceneTextured;
  if (l.alphaTest) key |= kSceneAlphaTest;
  GlProgram* p = useScene(key);
  if (!p) return nullptr;
  // Several looks can share one program, so these are sent on each call and not once per pass.
  p->set("uEmission", l.emission);
  p->set("uDirtiness", l.dirt);
  p->set("uBloodColor", l.blood);
  p->set("uCutoff", l.cutoff);
  p->set("uSmoothness", l.smoothness);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, l.texture);
  return p;
}

// Draws the scene's depth as the light sees it into shadowTex_ and leaves the matrix in lightVP_.
// It changes the bound framebuffer, the viewport and inst_, so renderCamera() calls it before
// setting up its own target and instances.
void GlRenderer::shadowPass(Camera& cam, const Vec3& lightDir) {
  QualitySettings& q = QualitySettings::of(engine_);
  int size = q.current().shadowResolution;
  // The texture is made again only when the quality's resolution changes; the framebuffer is kept
  // and given the new one.
  if (size != shadowSize_) {
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of comparing depths instead of the depth itself, and the
    // linear filter then blends those results, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
  }
  // The map covers a square ahead of the camera. A distance of 50 puts its centre 25 ahead with a
  // radius of 30, so with the light overhead and a level view it reaches from 5 behind the camera
  // to 55 in front.
  float dist = std::min(q.current().shadowDistance, cam.farClipPlane);
  Vec3 centre = cam.transform().position() + cam.transform().forward() * (dist * 0.5f);
  float radius = dist * 0.6f;
  // A light pointing almost straight up or down is nearly parallel to the usual up vector, which
  // would leave the rotation undefined, so forward stands in for it.
  Quat rot = Quat::lookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  // Snapping the centre to whole shadow texels keeps edges from crawling as the camera moves.
  Mat4 view = lookFrom(centre - lightDir * 150.0f, rot);
  float texel = 2 * radius / static_cast<float>(size);
  Vec3 lc = view.transformPoint(centre);
  Vec3 snapped{std::floor(lc.x / texel) * texel, std::floor(lc.y / texel) * texel, lc.z};
  // The light's eye sits 150 before the centre, so depths of 1 to 300 take in casters from 149 in
  // front of it to 150 beyond it.
  Mat4 proj = Mat4::orthographic(snapped.x - radius, snapped.x + radius, snapped.y - radius, snapped.y + radius, 1.0f, 300.0f);
  lightVP_ = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Both sides are drawn, so open meshes such as planes cast a shadow whichever way they face the
  // light.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light, so a lit surface does not shadow itself
  // through rounding.
  glPolygonOffset(1.5f, 2.0f);
  shadow_.use();
  shadow_.set("uLightVP", lightVP_);
  Frustum fr(lightVP_);
  std::vector<std::pair<GpuMesh*, Mat4>> casters;
  for (MeshRenderer* r : renderers_) {
    // Renderers set to cast shadows only pass this test, although renderCamera() leaves them out
    // of the picture.
    if (r->shadowCasting == ShadowCasting::Off || r->culledByLod || !r->mesh) continue;
    Mat4 model = r->transform().localToWorldMatrix();
    Bounds b = r->worldBounds(model);
    const float reach = b.extents.length();
    if (!fr.visible(b.center, reach)) continue;
    // A caster smaller than a texel of the map only flickers in and out of it.
    const float texels = 2 * reach / texel;
    if (texels < 1) continue;
    if (GpuMesh* g = gpu(lowDetailFor(r->mesh, texels, q.current().lodBias))) casters.emplace_back(g, model);
  }
  // Sorting by address serves only to put equal meshes side by side; for a depth map the order of
  // drawing does not matter.
  std::sort(casters.begin(), casters.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Instances are written in the order of the sorted casters, so an index into one is an index
  // into the other.
  inst_.clear();
  for (auto& c : casters) inst_.insert(inst_.end(), c.second.m, c.second.m + 16);
  uploadInstances();
  for (std::size_t i = 0; i < casters.size();) {
    std::size_t j = i;
    while (j < casters.size() && casters[j].first == casters[i].first) ++j;
    drawInstances(casters[i].first, i, j - i, kShadowInstanceFloats);
    i = j;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowsThisFrame_ = true;
}

// Draws one frame for a window of w by h pixels. A window without area, such as a minimised one,
// stops here with the statistics already cleared.
void GlRenderer::render(int w, int h) {
  frame_++;
  stats_ = {};
  if (w <= 0 || h <= 0) return;
  QualitySettings& q = QualitySettings::of(engine_);
  std::vector<Camera*> cams = engine_.findObjectsOfType<Camera>();
  // Cameras of equal depth keep the order in which they were found, so overlays do not swap places
  // between frames.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  Camera* mainCam = Camera::main();

  int samples = 1;
  if (!cams.empty()) {
    // The first camera decides for the frame. Its multisample mode asks for at least 4 samples: a
    // quality of 2 becomes 4, and 8 stays 8. The driver's limit is applied afterwards.
    samples = cams.front()->antialiasing == AntialiasingMode::Multisample ? std::max(4, q.current().msaaSamples) : q.current().msaaSamples;
    GLint maxS = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxS);
    samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxS)));
  }
  const QualityLevel& level = q.current();
  // From here w and h are the size the scene is drawn at, while outW and outH keep the window's. A
  // scale of 0.5 turns 1920 x 1080 into 960 x 540, and adding 0.5 rounds to the nearest pixel.
  const int outW = w, outH = h;
  const float scale = std::clamp(level.renderScale, 0.25f, 1.0f);
  w = std::max(1, static_cast<int>(static_cast<float>(w) * scale + 0.5f));
  h = std::max(1, static_cast<int>(static_cast<float>(h) * scale + 0.5f));
  ensureTargets(w, h, samples, level.highDynamicRange, std::max(1, level.ambientOcclusionDivisor));

  // Nothing the game runs changes between the cameras' passes, so the shadow pass and every
  // camera share one list of the renderers.
  renderers_ = engine_.findObjectsOfType<MeshRenderer>();
  // Level of detail follows the main camera.
  if (mainCam)
    for (LodGroup* g : engine_.findObjectsOfType<LodGroup>()) g->apply(*mainCam, q.current().lodBias);

  // With no camera nothing else would clear the scene target, and postChain() would show the last
  // frame again.
  if (cams.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneT_.fbo);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool first = true;
  for (Camera* c : cams) {
    renderCamera(*c, first, w, h);
    first = false;
  }
  // The effects follow the main camera, or the one drawn last if there is no main camera.
  postChain(mainCam ? mainCam : (cams.empty() ? nullptr : cams.back()), w, h, outW, outH);
  if (mainCam) {
    // Stored after postChain(), whose motion blur needs the matrix of the frame before this one.
    prevViewProj_ = mainCam->projectionMatrix() * mainCam->viewMatrix();
    havePrev_ = true;
  }
  // Uploaded copies of meshes nobody holds any more are released now and then.
  if (frame_ % 600 == 0)
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      // This runs after the cameras are done, because their draw lists hold pointers into meshes_.
      if (it->second.source.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
}

// Draws one camera's view on top of what earlier cameras left in the scene target. `first` marks
// the camera that must clear the target and may use multisampling.
void GlRenderer::renderCamera(Camera& cam, bool first, int w, int h) {
  QualitySettings& q = QualitySettings::of(engine_);
  RenderSettings& rs = RenderSettings::of(engine_);
  Mat4 view = cam.viewMatrix(), proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  Vec3 camPos = cam.transform().position();

  Light* light = Light::mainDirectional();
  // Without a light the direction is a fixed slant and the colour black, so the shaders still get
  // a valid vector.
  Vec3 lightDir = light ? light->transform().forward() : Vec3{0.3f, -1.0f, 0.4f}.normalized();
  Color lc = light ? light->color * light->intensity : Color{0, 0, 0, 1};
  bool shadows = light && light->shadows != LightShadows::None && q.shadowsEnabled() && cam.rendererIndex == 0;
  // Cleared for each camera, so one that draws no shadow map does not read the map made for
  // another view.
  shadowsThisFrame_ = false;
  if (shadows) shadowPass(cam, lightDir);

  // The resolve below overwrites the whole scene target, so only the first camera may go through
  // the multisampled one; later cameras draw onto the resolved picture.
  bool useMsaa = first && samples_ > 1 && msaa_.fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, useMsaa ? msaa_.fbo : sceneT_.fbo);
  glViewport(0, 0, w, h);
  // glClear leaves depth untouched while depth writes are off, so they are switched on before
  // clearing.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  bool skybox = cam.clearFlags == CameraClearFlags::Skybox && rs.skybox;
  // The first camera clears whatever its flags say, as the target still holds the previous frame.
  // A later camera with the Depth flag keeps the colours below it and clears depth alone.
  if (first || cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor) {
    Color bg = cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox ? cam.backgroundColor : Color::black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Opaque and transparent lists.
  Frustum fr(viewProj);
  const float tanHalfFov = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
  // Buildings the camera stands well outside of (the near plane cuts no wall), with the screen
  // boxes of the openings it could look in through.
  struct ShellView {
    Bounds box;
    std::vector<ScreenRect> openings;
  };
  std::vector<ShellView> shells;
  for (OccluderShell* s : engine_.findObjectsOfType<OccluderShell>()) {
    // A near plane at 0.1 gives a margin of 0.25. A camera inside the box grown by that much gets
    // no culling from this building.
    const float margin = 2.0f * cam.nearClipPlane + 0.05f;
    if (inside(Bounds{s->box.center, s->box.extents + Vec3{margin, margin, margin}}, Bounds{camPos, {}})) continue;
    ShellView v{s->box, {}};
    for (const Bounds& o : s->openings) {
      if (!opensTowards(s->box, o, camPos)) continue;
      const ScreenRect r = screenRect(viewProj, o);
      // An opening off the screen can show nothing, so it is left out of the list.
      if (r.overlaps({-1, -1, 1, 1})) v.openings.push_back(r);
    }
    // A building left with no openings is still added: it then hides whatever lies wholly inside
    // it.
    shells.push_back(std::move(v));
  }
  // A piece wholly inside such a building shows only where one of those openings is on screen.
  auto shutIn = [&](const Bounds& b) {
    for (const ShellView& v : shells) {
      // A piece that reaches through a wall could be seen from outside, so this building does not
      // hide it.
      if (!inside(v.box, b)) continue;
      const ScreenRect r = screenRect(viewProj, b);
      // Compares flat rectangles without regard to depth, so some hidden pieces are still drawn.
      // With no openings none_of is true and the piece is culled.
      if (std::none_of(v.openings.begin(), v.openings.end(), [&](const ScreenRect& o) { return o.overlaps(r); })) return true;
    }
    return false;
  };
  std::vector<DrawItem> opaque, transparent;
  // Materials may change between frames (and be freed): their looks are found again each pass.
  looks_.clear();
  lookOf_.clear();
  for (MeshRenderer* r : renderers_) {
    if (r->culledByLod || !r->mesh || r->shadowCasting == ShadowCasting::ShadowsOnly) continue;
    if (!layerVisible(cam, r->layer())) continue;
    Mat4 model = r->transform().localToWorldMatrix();
    Bounds b = r->worldBounds(model);
    float radius = b.extents.length();
    float dist = Vec3::distance(b.center, camPos);
    // Cheap tests come first: the far plane by distance, then the view's planes, then the
    // buildings, which need eight projected corners for each box.
    if (dist - radius > cam.farClipPlane || !fr.visible(b.center, radius) || (!shells.empty() && shutIn(b))) {
      stats_.culled++;
      continue;
    }
    // How tall the piece stands on the target, in pixels.
    const float pixels = cam.orthographic ? radius / std::max(cam.orthographicSize, 1e-4f) * static_cast<float>(h)
                                          : radius / std::max(dist * tanHalfFov, 1e-4f) * static_cast<float>(h);
    // A radius of 1 with a 60 degree view and 1080 rows is about 94 pixels at a distance of 20 and
    // keeps its full mesh; at 100 it is about 19 and gets the low one.
    GpuMesh* g = gpu(lowDetailFor(r->mesh, pixels, q.current().lodBias));
    if (!g) continue;
    // A null block lets lookFor() use its remembered answer for the material.
    const MaterialPropertyBlock* block = r->hasPropertyBlock() ? &r->propertyBlock() : nullptr;
    // Each material draws the whole mesh again, since there is one index range per mesh. Empty
    // slots are passed over.
    for (const auto& m : r->sharedMaterials()) {
      if (!m) continue;
      (m->isTransparent() ? transparent : opaque).push_back({r, lookFor(*m, block), colourOf(*m, block), g, model, dist, r->receiveShadows});
    }
  }

  // The new number makes useScene() send the values below to each program once more. They must all
  // be set before the first bindLook().
  scenePass_++;
  currentScene_ = nullptr;
  sceneFrame_.viewProj = viewProj;
  sceneFrame_.lightDir = lightDir;
  sceneFrame_.lightColor = lc;
  sceneFrame_.ambient = rs.ambientLight * rs.ambientIntensity;
  sceneFrame_.camPos = camPos;
  // 0 is no fog, 1 exponential and 2 linear; bindLook() leaves the fog code out of the program at
  // 0.
  sceneFrame_.fogMode = rs.fog ? (rs.fogMode == FogMode::Exponential ? 1 : 2) : 0;
  sceneFrame_.fogColor = rs.fogColor;
  sceneFrame_.fogParams = Vec3{rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance};
  sceneFrame_.shadowStrength = light ? light->shadowStrength : 0.0f;
  const int taps = q.current().shadowTaps;
  sceneFrame_.shadowBits = taps >= 9 ? kSceneShadow9 : taps >= 4 ? kSceneShadow4 : kSceneShadow1;
  // The shadow map stays on unit 1 for the scene's passes, while looks change the texture on unit
  // 0.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_CULL_FACE);
  // Front faces are wound clockwise here, the opposite of OpenGL's default.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  // Values no real look or flag can have, meaning that nothing known is bound and the next run
  // must bind its look.
  unsigned lastLook = ~0u;
  int lastShadow = -1;
  // Draws items [i, j) of one list, which share mesh, look and shadow flag, as instances.
  auto drawRun = [&](const std::vector<DrawItem>& items, std::size_t i, std::size_t j) {
    const DrawItem& d = items[i];
    const Look& look = looks_[d.look];
    int receive = shadowsThisFrame_ && d.receiveShadows ? 1 : 0;
    if (d.look != lastLook || receive != lastShadow) {
      // The program did not build, so the run is left out; lastLook keeps its old value and stays
      // true to what is bound.
      if (!bindLook(look, receive == 1)) return;
      lastLook = d.look;
      lastShadow = receive;
    }
    // Thin or open meshes (planes, quads, cut-out cards) are seen from both sides.
    bool twoSided = d.r->mesh->name == "Plane" || d.r->mesh->name == "Quad" || look.alphaTest;
    if (twoSided) glDisable(GL_CULL_FACE);
    // i counts items as well as instances, which holds because fillInstances() writes one instance
    // for each item in list order.
    drawInstances(d.g, i, j - i);
    if (twoSided) glEnable(GL_CULL_FACE);
  };
  // Matrix and colour may differ within a run, as they belong to the instance.
  auto sameRun = [](const DrawItem& a, const DrawItem& b) { return a.look == b.look && a.g == b.g && a.receiveShadows == b.receiveShadows; };
  auto fillInstances = [&](const std::vector<DrawItem>& items) {
    inst_.clear();
    for (const DrawItem& d : items) pushInstance(d.model, d.colour);
    uploadInstances();
  };
  // Both lists are drawn in runs of neighbours: a run of instances is drawn in their order, so
  // batching the far-to-near transparent list blends exactly as one draw each would.
  auto drawList = [&](const std::vector<DrawItem>& items) {
    fillInstances(items);
    // Items with looks A A B A give three draws, of two, one and one.
    for (std::size_t i = 0; i < items.size();) {
      std::size_t j = i + 1;
      while (j < items.size() && sameRun(items[i], items[j])) ++j;
      drawRun(items, i, j);
      i = j;
    }
  };
  // Changing the look costs the most, so it sorts first, then the mesh. Within a run near pieces
  // go first, so that the depth test can reject what they cover.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.look != b.look) return a.look < b.look;
    if (a.g != b.g) return a.g < b.g;
    return a.dist < b.dist;
  });
  drawList(opaque);

  // Terrains: the ground, then the grass blades near the camera in one run.
  for (Terrain* t : engine_.findObjectsOfType<Terrain>()) {
    if (!layerVisible(cam, t->gameObject().layer())) continue;
    Vec3 o = t->transform().position();
    // Reuses inst_ and so overwrites the solid list's instances, which have to be filled in again
    // before the outlines.
    inst_.clear();
    // A terrain's position is its corner while the plane is centred, hence the shift by half the
    // size. The division by 10 takes the plane as 10 wide: 100 metres need a scale of 10.
    Mat4 ground = Mat4::trs({o.x + t->size.x * 0.5f, o.y, o.z + t->size.z * 0.5f}, Quat::identity(), {t->size.x / 10.0f, 1, t->size.z / 10.0f});
    // The ground is instance 0 and the blades follow from 1, so one upload serves both draws. It
    // is pushed even without a material to keep those numbers fixed.
    pushInstance(ground, t->groundMaterial ? colourOf(*t->groundMaterial, nullptr) : Color::white());
    const Color grass = t->grassMaterial ? colourOf(*t->grassMaterial, nullptr) : Color::white();
    for (const Terrain::Blade& b : t->bladesNear(camPos)) {
      Mat4 m = Mat4::trs(b.position, Quat::euler(0, b.yawDeg, 0), {0.06f, b.height, 0.06f});
      pushInstance(m, grass);
    }
    uploadInstances();
    lastLook = ~0u;
    if (t->groundMaterial && bindLook(looks_[lookFor(*t->groundMaterial, nullptr)], true)) {
      glDisable(GL_CULL_FACE);
      drawInstances(gpu(Mesh::primitive(PrimitiveType::Plane)), 0, 1);
      glEnable(GL_CULL_FACE);
    }
    // Less the ground's instance: 200 floats at 20 each are 10 instances and 9 blades.
    std::size_t blades = inst_.size() / kSceneInstanceFloats - 1;
    if (blades > 0 && t->grassMaterial) {
      // Built on first use and kept by the static pointer, so its uploaded copy does not expire
      // between frames.
      static std::shared_ptr<Mesh> blade = [] {
        // Two crossed cards, 1 x 1 from the ground up; the instance scales them to a blade.
        auto m = std::make_shared<Mesh>();
        m->name = "Quad";
        auto q = Mesh::quad(1.0f);
        // Raised by half its height, the card stands on the ground, and scaling it by a blade's
        // height stretches it upwards only.
        m->append(*q, Mat4::trs({0, 0.5f, 0}, Quat::identity(), Vec3::one()));
        m->append(*q, Mat4::trs({0, 0.5f, 0}, Quat::euler(0, 90, 0), Vec3::one()));
        return m;
      }();
      if (bindLook(looks_[lookFor(*t->grassMaterial, nullptr)], true)) {
        glDisable(GL_CULL_FACE);
        drawInstances(gpu(blade), 1, blades);
        glEnable(GL_CULL_FACE);
      }
    }
    // The terrain bound looks that drawRun() did not record, so what it remembers no longer holds.
    lastLook = ~0u;
    lastShadow = -1;
  }
  // The outline runs below read the opaque list's instances again.
  if (!engine_.findObjectsOfType<Terrain>().empty()) fillInstances(opaque);

  // Outlines: the back faces pushed out along the normals, in the outline colour.
  glCullFace(GL_FRONT);
  GlProgram* outline = nullptr;
  for (std::size_t i = 0; i < opaque.size(); ++i) {
    const DrawItem& d = opaque[i];
    const Look& look = looks_[d.look];
    if (!look.outline) continue;
    // The solid list is already sorted, so the runs are the same as in its own drawing and the
    // instance numbers still match.
    std::size_t j = i + 1;
    while (j < opaque.size() && sameRun(opaque[i], opaque[j])) ++j;
    // Fetched when the first outlined piece turns up, so a scene without outlines never switches
    // program.
    if (!outline && !(outline = useScene(kSceneOutline))) break;
    outline->set("uOutline", look.outlineWidth);
    outline->set("uColor", look.outlineColor);
    lastLook = ~0u;
    lastShadow = -1;
    drawInstances(d.g, i, j - i);
    // The loop adds one itself, so this lands on the first item after the run.
    i = j - 1;
  }
  // The value would stay in the program, so it goes back to the 0 that useScene() sets for a pass.
  if (outline) outline->set("uOutline", 0.0f);
  glCullFace(GL_BACK);

  if (skybox) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky comes after the solid pieces, so the depth test spares the pixels they cover. It
    // writes no depth, which leaves empty pixels at the cleared value for the passes that read
    // depth later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky_.use();
    // The sky's program has replaced the scene's, so useScene() must bind again.
    currentScene_ = nullptr;
    sky_.set("uInvViewProj", viewProj.inverse());
    sky_.set("uCamPos", camPos);
    // The fallback colours apply to a sky material that was not made by makeSkybox() and lacks
    // these names.
    sky_.setRgb("uTop", rs.skybox->getColor("_TopColor", {0.3f, 0.5f, 0.9f}));
    sky_.setRgb("uHorizon", rs.skybox->getColor("_HorizonColor", {0.8f, 0.85f, 0.95f}));
    sky_.setRgb("uBottom", rs.skybox->getColor("_BottomColor", {0.4f, 0.4f, 0.4f}));
    sky_.setRgb("uTint", rs.skybox->color());
    sky_.set("uLightDir", lightDir);
    sky_.setRgb("uLightColor", lc);
    fullscreen(sky_);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  if (useMsaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneT_.fbo);
    // Merges the samples into the scene target. Depth has to come along, since decals, transparent
    // meshes and the screen effects use the scene's depth texture, and OpenGL allows only
    // GL_NEAREST for it.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneT_.fbo);
  drawDecals(cam, viewProj, w, h);

  // Transparent meshes, far to near.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneT_.fbo);
  // The distance is that of the whole piece's centre, so large pieces that cross each other have
  // one order for all their pixels.
  std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.dist > b.dist; });
  if (!transparent.empty()) {
    // Decals may have bound their own program in between.
    currentScene_ = nullptr;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent pieces are hidden by solid ones but must not hide each other, so they test depth
    // and do not write it.
    glDepthMask(GL_FALSE);
    lastLook = ~0u;
    lastShadow = -1;
    drawList(transparent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  drawEffects(cam, viewProj, w, h);
  // Left off for what follows; the next camera switches it on itself.
  glDisable(GL_CULL_FACE);
}

// Blends decals onto the solid picture by drawing a box for each. It runs after the multisample
// resolve, because it reads the scene's depth texture, and before the transparent meshes, which
// therefore receive no decals.
void GlRenderer::drawDecals(Camera& cam, const Mat4& viewProj, int w, int h) {
  struct Placed {
    DecalProjector* d;
    Mat4 box;
  };
  std::vector<Placed> decals;
  Vec3 camPos = cam.transform().position();
  const Frustum fr(viewProj);
  for (DecalProjector* d : engine_.findObjectsOfType<DecalProjector>()) {
    if (!d->material || !layerVisible(cam, d->gameObject().layer()) || Vec3::distance(d->transform().position(), camPos) >= d->drawDistance)
      continue;
    // A decal faded out or of a clear colour blends nothing onto the picture, and one whose box
    // lies wholly outside the view covers no pixel: neither changes a pixel, so neither is drawn
    // (and with none left the scene is not split for them).
    if (clamp01(d->fadeFactor) <= 0 || d->material->color().a <= 0) continue;
    const Mat4 m = d->boxMatrix();
    // The matrix takes the unit box's centre, the origin, to the decal's centre in the world.
    if (!fr.visible(m.transformPoint(Vec3{}), cornerReach(m))) continue;
    decals.push_back({d, m});
  }
  if (decals.empty()) return;
  // The decals test no depth, so they draw into the scene's colour alone and read the scene's
  // depth texture directly: a copy of the depth first would cost the game thread a whole
  // screen's copy every frame on a software rasteriser, for the same values.
  glBindFramebuffer(GL_FRAMEBUFFER, decalFbo_);
  GpuMesh* box = gpu(Mesh::primitive(PrimitiveType::Box));
  decal_.use();
  decal_.set("uViewProj", viewProj);
  decal_.set("uInvViewProj", viewProj.inverse());
  decal_.set("uScreen", Vec2{static_cast<float>(w), static_cast<float>(h)});
  // Unit 1 carries the scene's depth during the decals and unit 0 the decal's picture.
  decal_.set("uDepth", 1);
  decal_.set("uTex", 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sceneT_.depth);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  // Drawing the back faces keeps a decal visible when the camera is inside its box, and a box
  // shows just one back face at each pixel, so nothing is blended twice.
  glCullFace(GL_FRONT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(box->vao);
  for (const auto& [d, m] : decals) {
    decal_.set("uModel", m);
    decal_.set("uInvModel", m.inverse());
    decal_.set("uColor", d->material->color());
    decal_.set("uFade", clamp01(d->fadeFactor));
    // Unit 0 is chosen before texture() is called: a first use uploads and binds on the active
    // unit, and on unit 1 that would push out the depth.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(d->material->mainTexture));
    decal_.set("uHasTex", d->material->mainTexture.empty() ? 0 : 1);
    glDrawElements(GL_TRIANGLES, box->count, GL_UNSIGNED_INT, nullptr);
    stats_.drawCalls++;
  }
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // The transparent meshes after this read their shadows from the second unit again; the scene's
  // depth left there would be attached to the target they draw into.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
}

// Gathers vertices in v and sends them off in batches: quad() or the trail loop adds triangles and
// flush() draws them and empties the list. A flush is needed wherever the texture, tint or
// blending changes.
void GlRenderer::drawEffects(Camera& cam, const Mat4& viewProj, int, int) {
  Vec3 camPos = cam.transform().position();
  Vec3 right = cam.transform().right(), up = cam.transform().up();
  std::vector<FxVertex> v;
  auto quad = [&](Vec3 c, Vec3 r, Vec3 u, Color col, bool fx, bool fy) {
    // A flip swaps the texture coordinates and leaves the corners alone: with fx set, the left
    // edge reads the picture's right side.
    float u0 = fx ? 1.0f : 0.0f, u1 = fx ? 0.0f : 1.0f, v0 = fy ? 1.0f : 0.0f, v1 = fy ? 0.0f : 1.0f;
    FxVertex a{c - r - u, {u0, v0}, col}, b{c - r + u, {u0, v1}, col}, cc{c + r + u, {u1, v1}, col}, d{c + r - u, {u1, v0}, col};
    v.insert(v.end(), {a, b, cc, a, cc, d});
  };
  auto flush = [&](GLuint tex, Color tint, float arc, bool additive) {
    if (v.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(FxVertex)), v.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    fx_.set("uTint", tint);
    fx_.set("uArc", arc);
    // Additive blending keeps all of what is behind and adds to it, so such particles can only
    // brighten.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    stats_.drawCalls++;
    v.clear();
  };

  fx_.use();
  fx_.set("uViewProj", viewProj);
  fx_.set("uTex", 0);
  glBindVertexArray(fxVao_);
  glEnable(GL_BLEND);
  // Effects are hidden by the scene's depth but leave none of their own, so overlapping ones
  // blend.
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // Sprites, far to near.
  std::vector<SpriteRenderer*> sprites;
  for (SpriteRenderer* s : engine_.findObjectsOfType<SpriteRenderer>())
    if (layerVisible(cam, s->gameObject().layer())) sprites.push_back(s);
  // The sorting order comes before distance, so a higher number is drawn later and on top even
  // when it is farther away.
  std::sort(sprites.begin(), sprites.end(), [&](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return Vec3::distance(a->transform().position(), camPos) > Vec3::distance(b->transform().position(), camPos);
  });
  const Frustum fr(viewProj);
  for (SpriteRenderer* s : sprites) {
    const Transform& t = s->transform();
    Vec3 sc = t.lossyScale();
    // Half the size along each of the object's own axes, scaled with it; quad() goes this far to
    // both sides of the centre.
    Vec3 r = t.right() * (s->size.x * 0.5f * sc.x), u = t.up() * (s->size.y * 0.5f * sc.y);
    // A sprite wholly outside the view (the map's icons high above every head) gives no pixel;
    // its corners lie within |r| + |u| of its centre, and the margin keeps rounding off the edge.
    if (!fr.visible(t.position(), (r.length() + u.length()) * 1.01f + 0.01f)) continue;
    quad(t.position(), r, u, s->color, s->flipX, s->flipY);
    float arc = 360.0f;
    const Material* m = s->material.get();
    if (m && m->shader() == "RadialFill")
      arc = s->propertyBlock().hasFloat("_Arc1") ? s->propertyBlock().getFloat("_Arc1") : m->getFloat("_Arc1", 360.0f);
    Color tint = m ? m->color() : Color::white();
    // A colour in the block replaces the material's tint, while the sprite's own colour still
    // travels in the vertices.
    if (s->propertyBlock().hasColor("_Color")) tint = s->propertyBlock().getColor("_Color");
    // Each sprite is its own draw, which keeps the sorted order. Its own picture comes first, then
    // the material's, and with neither texture() gives white.
    flush(texture(s->sprite.empty() && m ? m->mainTexture : s->sprite), tint, arc, false);
  }

  // Trails: a ribbon turned towards the camera.
  for (TrailRenderer* tr : engine_.findObjectsOfType<TrailRenderer>()) {
    if (!layerVisible(cam, tr->gameObject().layer())) continue;
    const auto& pts = tr->points();
    int n = static_cast<int>(pts.size());
    if (n < 2) continue;
    auto sideAt = [&](int i) {
      // The direction at a point runs between its two neighbours, which evens out the bends; at
      // either end the point itself stands in for the missing one.
      Vec3 a = pts[static_cast<std::size_t>(std::max(0, i - 1))].position, b = pts[static_cast<std::size_t>(std::min(n - 1, i + 1))].position;
      Vec3 tangent = (b - a).normalized();
      Vec3 toCam = (camPos - pts[static_cast<std::size_t>(i)].position).normalized();
      Vec3 s = Vec3::cross(tangent, toCam).normalized();
      // A trail running straight at the camera has no sideways direction, so the camera's up is
      // used instead of a zero vector.
      return s.sqrLength() < kEpsilon ? up : s;
    };
    for (int i = 0; i + 1 < n; ++i) {
      // Point 0 is the oldest; the gradient runs from the newest.
      float ta = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1), tb = 1.0f - static_cast<float>(i + 1) / static_cast<float>(n - 1);
      // With three points, a start width of 0.1 and an end width of 0, the half widths from oldest
      // to newest are 0, 0.025 and 0.05.
      float wa = lerpUnclamped(tr->startWidth, tr->endWidth, ta) * 0.5f, wb = lerpUnclamped(tr->startWidth, tr->endWidth, tb) * 0.5f;
      Vec3 pa = pts[static_cast<std::size_t>(i)].position, pb = pts[static_cast<std::size_t>(i + 1)].position;
      Vec3 sa = sideAt(i) * wa, sb = sideAt(i + 1) * wb;
      Color ca = tr->colorGradient.evaluate(ta), cb = tr->colorGradient.evaluate(tb);
      FxVertex a{pa - sa, {ta, 0}, ca}, b{pa + sa, {ta, 1}, ca}, c{pb + sb, {tb, 1}, cb}, d{pb - sb, {tb, 0}, cb};
      v.insert(v.end(), {a, b, c, a, c, d});
    }
    Color tint = tr->material ? tr->material->color() : Color::white();
    flush(tr->material && !tr->material->mainTexture.empty() ? texture(tr->material->mainTexture) : white_, tint, 360.0f, false);
  }

  // Particles: camera-facing quads, far to near within a system.
  for (ParticleSystem* ps : engine_.findObjectsOfType<ParticleSystem>()) {
    if (!layerVisible(cam, ps->gameObject().layer()) || ps->particleCount() == 0) continue;
    // Pointers are sorted because the system's own list is read-only here. They are used up before
    // this loop ends, while the list is unchanged.
    std::vector<const Particle*> order;
    order.reserve(ps->particleCount());
    for (const Particle& p : ps->particles()) order.push_back(&p);
    std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
      // Squared distances give the same order without a root for each comparison.
      return (a->position - camPos).sqrLength() > (b->position - camPos).sqrLength();
    });
    for (const Particle* p : order) quad(p->position, right * (p->size * 0.5f), up * (p->size * 0.5f), p->color, false, false);
    const Material* m = ps->material.get();
    bool additive = m && m->getTag("Blend") == "Additive";
    // A whole system goes out in one draw. Without a picture the soft dot is used, where a trail
    // would use plain white.
    flush(m && !m->mainTexture.empty() ? texture(m->mainTexture) : dot_, m ? m->color() : Color::white(), 360.0f, additive);
  }

  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Makes the texture and its sampling rules once; postChain() fills it in when the curve changes.
// It repeats sideways because hue is a circle, so the filter blends the last entry with the first.
GLuint GlRenderer::hueSatTexture() {
  if (!hueSat_) {
    glGenTextures(1, &hueSat_);
    glBindTexture(GL_TEXTURE_2D, hueSat_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return hueSat_;
}

// Turns the scene target into the window's picture: occlusion, motion blur, depth of field and
// bloom as needed, then one composite pass and possibly a last smoothing or stretching pass.
void GlRenderer::postChain(Camera* cam, int w, int h, int outW, int outH) {
  RenderPipeline& pipe = RenderPipeline::of(engine_);
  PostProcessVolume* vol = PostProcessVolume::active(engine_);
  bool post = vol && cam && cam->renderPostProcessing;
  // A null profile leaves all the effect pointers below null, and on() treats null as off, so one
  // test here switches off the whole volume.
  PostProcessProfile* prof = post ? vol->profile.get() : nullptr;
  auto on = [&](auto* e) { return e && e->active; };
  Bloom* bloom = prof ? prof->get<Bloom>() : nullptr;
  DepthOfField* dof = prof ? prof->get<DepthOfField>() : nullptr;
  ColorAdjustments* ca = prof ? prof->get<ColorAdjustments>() : nullptr;
  LiftGammaGain* lgg = prof ? prof->get<LiftGammaGain>() : nullptr;
  WhiteBalance* wb = prof ? prof->get<WhiteBalance>() : nullptr;
  ColorCurves* curves = prof ? prof->get<ColorCurves>() : nullptr;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  Vec2 texel{1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
  // `src` names the latest version of the picture. A pass may not read the texture it is writing,
  // so passes alternate between two targets and then point `src` at the result.
  GLuint src = sceneT_.color;
  Target* pp[2] = {&postA_, &postB_};
  int next = 0;
  Mat4 proj = cam ? cam->projectionMatrix() : Mat4::identity();
  Mat4 viewProj = cam ? proj * cam->viewMatrix() : Mat4::identity();

  const QualityLevel& level = QualitySettings::of(engine_).current();
  GlProgram* ao = nullptr;
  // Drawn smaller, a pixel of the occlusion covers several of the screen, so fewer turns of the
  // sample pattern are needed for the same smoothness.
  if (cam && pipe.ambientOcclusion.active && level.ambientOcclusionDivisor > 0)
    ao = variant(aoVariants_, level.ambientOcclusionDivisor > 1 ? 8 : 12, nullptr);
  bool useAo = ao != nullptr;
  if (useAo) {
    glBindFramebuffer(GL_FRAMEBUFFER, aoT_.fbo);
    glViewport(0, 0, aoT_.w, aoT_.h);
    ao->use();
    ao->set("uDepth", 0);
    ao->set("uInvProj", proj.inverse());
    ao->set("uProj", proj);
    ao->set("uRadius", pipe.ambientOcclusion.radius);
    ao->set("uIntensity", pipe.ambientOcclusion.intensity * 1.6f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneT_.depth);
    fullscreen(*ao);
    // The blur reads aoT_ and writes aoB_, and aoB_ is the one the composite reads.
    glBindFramebuffer(GL_FRAMEBUFFER, aoB_.fbo);
    aoBlur_.use();
    aoBlur_.set("uSrc", 0);
    aoBlur_.set("uDepth", 1);
    aoBlur_.set("uInvProj", proj.inverse());
    aoBlur_.set("uTexel", Vec2{1.0f / static_cast<float>(aoT_.w), 1.0f / static_cast<float>(aoT_.h)});
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneT_.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, aoT_.color);
    fullscreen(aoBlur_);
  }

  // There is no earlier camera matrix in the first frame, so havePrev_ keeps the blur off until
  // one is stored.
  if (cam && level.screenEffects && pipe.motionBlur.active && havePrev_ && pipe.motionBlur.intensity > 0) {
    Target* t = pp[next++ % 2];
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, w, h);
    motion_.use();
    motion_.set("uSrc", 0);
    motion_.set("uDepth", 1);
    motion_.set("uInvViewProj", viewProj.inverse());
    motion_.set("uPrevViewProj", prevViewProj_);
    // The streak is what the camera moved in a 60th of a second: a slow frame must not smear
    // the picture over its whole, longer turn.
    const float frameSeconds = std::max(engine_.time().unscaledDeltaTime, 1e-4f);
    // A frame of 1/30 second halves the strength; at 60 frames a second or more the factor is 1.
    motion_.set("uIntensity", pipe.motionBlur.intensity * std::min(1.0f, (1.0f / 60.0f) / frameSeconds));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneT_.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src);
    fullscreen(motion_);
    src = t->color;
  }

  if (level.screenEffects && on(dof)) {
    Target* t = pp[next++ % 2];
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, w, h);
    dof_.use();
    dof_.set("uSrc", 0);
    dof_.set("uDepth", 1);
    dof_.set("uTexel", texel);
    // `cam` can't be null here, because an effect exists only when `post` is true and that
    // requires a camera.
    dof_.set("uNear", cam->nearClipPlane);
    dof_.set("uFar", cam->farClipPlane);
    dof_.set("uStart", dof->gaussianStart);
    dof_.set("uEnd", dof->gaussianEnd);
    dof_.set("uMaxRadius", dof->maxRadius);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneT_.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src);
    fullscreen(dof_);
    src = t->color;
  }

  bool useBloom = level.screenEffects && on(bloom) && bloom->intensity > 0;
  if (useBloom) {
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
    glViewport(0, 0, bloomA_.w, bloomA_.h);
    bright_.use();
    bright_.set("uSrc", 0);
    bright_.set("uThreshold", bloom->threshold);
    bright_.set("uTexel", texel);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src);
    fullscreen(bright_);
    blur_.use();
    blur_.set("uSrc", 0);
    // Widens the step between blur samples: a scatter of 0.6 gives 1.9 texels.
    float spread = 1.0f + bloom->scatter * 1.5f;
    // Each round blurs sideways from A into B and then upright from B back into A, so the result
    // ends in bloomA_, where the composite looks for it.
    for (int pass = 0; pass < 2; ++pass) {
      glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
      blur_.set("uDir", Vec2{spread / static_cast<float>(bloomA_.w), 0});
      glBindTexture(GL_TEXTURE_2D, bloomA_.color);
      fullscreen(blur_);
      glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
      blur_.set("uDir", Vec2{0, spread / static_cast<float>(bloomA_.h)});
      glBindTexture(GL_TEXTURE_2D, bloomB_.color);
      fullscreen(blur_);
    }
  }

  bool fxaa = cam && cam->antialiasing == AntialiasingMode::FastApproximate;
  bool useWb = on(wb) && (wb->temperature != 0 || wb->tint != 0);
  bool useCurves = on(curves) && curves->hueVsSatOverride;
  unsigned key = 0;
  // Occlusion belongs to the pipeline and not to the volume, so it applies even when
  // post-processing is off.
  if (useAo) key |= kPostAo;
  if (post) {
    key |= kPostOn;
    if (useBloom) key |= kPostBloom;
    if (on(ca) || useWb) key |= kPostGrade;
    if (useWb) key |= kPostWb;
    if (on(lgg)) key |= kPostLgg;
    if (useCurves) key |= kPostCurves;
  }
  GlProgram* compositeP = variant(compositeVariants_, key, nullptr);
  if (!compositeP) return;
  GlProgram& composite = *compositeP;
  // A scene drawn smaller is graded at its own size and only then stretched to the window: the
  // grade's per-pixel work is most of this pass, and a plain stretch of the result looks the same.
  // Without a grade (the occlusion's shade alone, or nothing) the pass is two lookups, about
  // what the stretch costs by itself: it is drawn at the window's size straight away, which
  // saves the smaller picture's pass, its target and the wait for it.
  const bool graded = (key & (kPostBloom | kPostGrade | kPostLgg | kPostCurves)) != 0;
  const bool stretch = !fxaa && (w != outW || h != outH) && graded;
  // Framebuffer 0 is the window. Smoothing and stretching both need the finished picture as a
  // texture, so in those cases it goes to ldr_ first.
  glBindFramebuffer(GL_FRAMEBUFFER, fxaa || stretch ? ldr_.fbo : 0);
  if (fxaa || stretch) glViewport(0, 0, w, h);
  else glViewport(0, 0, outW, outH);
  composite.use();
  composite.set("uSrc", 0);
  composite.set("uAo", 1);
  composite.set("uBloom", 2);
  composite.set("uHueSat", 3);
  if (useBloom) {
    composite.setRgb("uBloomTint", bloom->tint);
    composite.set("uBloomIntensity", bloom->intensity);
  }
  if (on(ca)) {
    composite.set("uExposure", ca->postExposure);
    composite.set("uContrast", ca->contrast);
    composite.setRgb("uFilter", ca->colorFilter);
    composite.set("uHueShift", ca->hueShift);
    composite.set("uSaturation", ca->saturation);
  } else {
    // The grading code also runs when only white balance is on, and the program would still hold
    // an earlier frame's values, so neutral ones are sent.
    composite.set("uExposure", 0.0f);
    composite.set("uContrast", 0.0f);
    composite.setRgb("uFilter", Color::white());
    composite.set("uHueShift", 0.0f);
    composite.set("uSaturation", 0.0f);
  }
  if (useWb) {
    // Warmer raises red and lowers blue; tint moves green against magenta; brightness kept.
    float t = wb->temperature / 100.0f, g = wb->tint / 100.0f;
    // A temperature of 40 gives scales of 1.1, 1 and 0.9. Dividing by their weighted brightness,
    // 1.014, leaves about 1.085, 0.986 and 0.888, so white shifts in hue and keeps its brightness.
    Vec3 s{1 + 0.25f * t, 1 - 0.25f * g, 1 - 0.25f * t};
    float l = 0.2126f * s.x + 0.7152f * s.y + 0.0722f * s.z;
    composite.set("uWbScale", s / l);
  }
  if (on(lgg)) {
    composite.set("uLift", lgg->lift);
    composite.set("uGamma", lgg->gamma);
    composite.set("uGain", lgg->gain);
  }
  if (useCurves) {
    GLuint tex = hueSatTexture();
    // The table is made again when another curve is in use or the curve's version went up, which
    // setDirty() and key edits do.
    if (hueSatCurve_ != &curves->hueVsSat || hueSatVersion_ != curves->hueVsSat.version()) {
      float lut[256];
      // Samples the curve at the centres of the 256 texels, from about 0.002 to 0.998, where the
      // texture returns the stored value exactly.
      for (int i = 0; i < 256; ++i) lut[i] = clamp(curves->hueVsSat.evaluate((static_cast<float>(i) + 0.5f) / 256.0f), 0.0f, 1.0f);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, 256, 1, 0, GL_RED, GL_FLOAT, lut);
      hueSatCurve_ = &curves->hueVsSat;
      hueSatVersion_ = curves->hueVsSat.version();
    }
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, tex);
  }
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, bloomA_.color);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, aoB_.color);
  // Unit 0 is selected last because the smoothing pass below binds its source without choosing a
  // unit.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src);
  fullscreen(composite);

  if (fxaa) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, outW, outH);
    fxaa_.use();
    fxaa_.set("uSrc", 0);
    // The step is one pixel of the drawn picture, not of the window, because that is the texture
    // being read; the viewport above does any stretching.
    fxaa_.set("uTexel", texel);
    glBindTexture(GL_TEXTURE_2D, ldr_.color);
    fullscreen(fxaa_);
  } else if (stretch) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, outW, outH);
    copy_.use();
    copy_.set("uSrc", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ldr_.color);
    fullscreen(copy_);
  }
  // Depth writes go back on for the next frame's clears.
  glDepthMask(GL_TRUE);
}

}  // namespace hv
