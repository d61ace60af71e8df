/*
 * Holds the GLSL text from which the renderer's programs are built, from shading the scene to the
 * final copy. The geometry shaders fill colour and depth, and the screen-space ones take vUV from
 * a fullscreen triangle and read what earlier passes left behind. Decals, ambient occlusion and
 * motion blur rebuild positions from stored depth, so the inverse matrix they get must belong to
 * the projection that wrote it. Switches for the scene, occlusion and composite sources are
 * preprocessor defines. GLSL wants #version first, so they have to be inserted after that line,
 * and alike in both scene stages, or the outputs and inputs stop matching.
 */
#pragma once
// GLSL sources of the renderer's programs (OpenGL 3.3 core).
namespace hv::glsl {

// The scene's programs are built per combination of what a draw needs (SHADOW_TAPS, DIRT, FOG,
// UNLIT, TEXTURED, ALPHA_TEST, OUTLINE): a software rasteriser runs both sides of every branch,
// so a feature that is off must not be in the program at all.
// Which of the vertex's results a variant's pixels read: on a software rasteriser every value
// passed on is set up and interpolated for every triangle, so a variant passes only those.
// Set after the defines in both stages of every scene variant.
inline const char* kSceneVaryings = R"(#if !defined(OUTLINE) && (!defined(UNLIT) || defined(FOG) || defined(DIRT))
#define PASS_WORLD 1
#endif
#if !defined(OUTLINE) && !defined(UNLIT)
#define PASS_NORMAL 1
#endif
#if !defined(OUTLINE) && defined(TEXTURED)
#define PASS_UV 1
#endif
#if !defined(OUTLINE) && !defined(UNLIT) && SHADOW_TAPS > 0
#define PASS_LIGHT 1
#endif
)";

// The instance matrix takes attribute locations 3 to 6, one per column, which is why the colour
// sits at 7. Normals use cofactors because an uneven scale would tilt them: with a scale of (2, 1,
// 1) the cofactor columns are (1,0,0), (0,2,0) and (0,0,2), so the normal (1,1,0) turns towards
// (1,2,0) and stays perpendicular to the stretched surface. The outline variant pushes each vertex
// along that normal after the model transform, so uOutline is a width in world units, whatever the
// instance's scale.
inline const char* kSceneVs = R"(#version 330 core
layout(location=0) in vec3 aPos; layout(location=1) in vec3 aNormal; layout(location=2) in vec2 aUV;
layout(location=3) in mat4 aModel;
uniform mat4 uViewProj; uniform mat4 uLightVP; uniform float uOutline;
#ifndef OUTLINE
// Each instance's own colour: pieces of many colours are drawn in one run.
layout(location=7) in vec4 aColor;
flat out vec4 vColor;
#endif
#ifdef PASS_WORLD
out vec3 vWorld;
#endif
#ifdef PASS_NORMAL
out vec3 vNormal;
#endif
#ifdef PASS_UV
out vec2 vUV;
#endif
#ifdef PASS_LIGHT
out vec4 vLight;
#endif
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
#if defined(PASS_NORMAL) || defined(OUTLINE)
  // The normal through the cofactors of the model's 3 x 3 part: the inverse transpose up to a
  // scale the normalisation removes (the determinant's sign kept for mirrored parts).
  vec3 m0 = aModel[0].xyz, m1 = aModel[1].xyz, m2 = aModel[2].xyz;
  vec3 c0 = cross(m1, m2), c1 = cross(m2, m0), c2 = cross(m0, m1);
  vec3 n = normalize(c0 * aNormal.x + c1 * aNormal.y + c2 * aNormal.z) * (dot(m0, c0) < 0.0 ? -1.0 : 1.0);
#endif
#ifdef OUTLINE
  w.xyz += n * uOutline;
#else
  vColor = aColor;
#endif
#ifdef PASS_WORLD
  vWorld = w.xyz;
#endif
#ifdef PASS_NORMAL
  vNormal = n;
#endif
#ifdef PASS_UV
  vUV = aUV;
#endif
#ifdef PASS_LIGHT
  vLight = uLightVP * w;
#endif
  gl_Position = uViewProj * w;
})";

// SHADOW_TAPS is compared as a number, so it must be defined even when it is 0. Points outside the
// shadow map count as lit. The depth bias grows from 0.0008 to 0.003 as light grazes the surface,
// where a shadow texel spans more depth. Dirt covers the spots whose noise passes a threshold: a
// dirtiness of 0.4 blends in blood between 0.56 and 0.64. Emission is added before fog, so glowing
// parts fade with distance too. In linear fog f is the share of the surface's colour kept: from 10
// to 50, a distance of 30 gives 20 / 40 = 0.5.
inline const char* kSceneFs = R"(#version 330 core
#ifndef OUTLINE
flat in vec4 vColor;
#endif
#ifdef PASS_WORLD
in vec3 vWorld;
#endif
#ifdef PASS_NORMAL
in vec3 vNormal;
#endif
#ifdef PASS_UV
in vec2 vUV;
#endif
#ifdef PASS_LIGHT
in vec4 vLight;
#endif
uniform vec4 uColor; uniform vec3 uEmission; uniform sampler2D uTex; uniform int uHasTex;
uniform int uMode; uniform float uDirtiness; uniform vec3 uBloodColor; uniform float uCutoff; uniform int uAlphaTest;
uniform vec3 uLightDir; uniform vec3 uLightColor; uniform vec3 uAmbient;
uniform sampler2DShadow uShadow; uniform int uShadowOn; uniform float uShadowStrength; uniform float uShadowTexel;
uniform vec3 uCamPos; uniform int uFog; uniform vec3 uFogColor; uniform vec3 uFogParams; uniform float uSmoothness;
out vec4 oColor;
float hash(vec3 p) { p = fract(p * 0.3183099 + vec3(0.11, 0.17, 0.13)); p *= 17.0; return fract(p.x * p.y * p.z * (p.x + p.y + p.z)); }
float noise(vec3 x) {
  vec3 i = floor(x); vec3 f = fract(x); f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(i), hash(i + vec3(1,0,0)), f.x), mix(hash(i + vec3(0,1,0)), hash(i + vec3(1,1,0)), f.x), f.y),
             mix(mix(hash(i + vec3(0,0,1)), hash(i + vec3(1,0,1)), f.x), mix(hash(i + vec3(0,1,1)), hash(i + vec3(1,1,1)), f.x), f.y), f.z);
}
void main() {
#ifdef OUTLINE
  oColor = vec4(uColor.rgb, 1.0);
#else
  vec4 base = vColor;
#ifdef TEXTURED
  base *= texture(uTex, vUV);
#endif
#ifdef ALPHA_TEST
  if (base.a < uCutoff) discard;
#endif
#ifdef DIRT
  // Splatter: blotches of blood that grow over the surface as the dirtiness rises.
  float n = noise(vWorld * 7.0) * 0.65 + noise(vWorld * 23.0) * 0.35;
  float m = smoothstep(1.0 - uDirtiness - 0.04, 1.0 - uDirtiness + 0.04, n);
  base.rgb = mix(base.rgb, uBloodColor, m);
#endif
  vec3 c;
#ifdef UNLIT
  c = base.rgb;
#else
  vec3 N = normalize(vNormal); if (!gl_FrontFacing) N = -N;
  vec3 L = -uLightDir; float ndl = max(dot(N, L), 0.0);
  float sh = 1.0;
#ifdef PASS_LIGHT
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z < 1.0 && p.x > 0.0 && p.y > 0.0 && p.x < 1.0 && p.y < 1.0) {
    float bias = max(0.003 * (1.0 - ndl), 0.0008);
#if SHADOW_TAPS >= 9
    float s = 0.0;
    for (int x = -1; x <= 1; ++x) for (int y = -1; y <= 1; ++y) s += texture(uShadow, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    s /= 9.0;
#elif SHADOW_TAPS >= 4
    // Four filtered lookups half a texel around the point: a 3 x 3 tent for less than half the work.
    float s = 0.0;
    for (int x = 0; x < 2; ++x) for (int y = 0; y < 2; ++y) s += texture(uShadow, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - bias));
    s *= 0.25;
#else
    float s = texture(uShadow, vec3(p.xy, p.z - bias));
#endif
    sh = mix(1.0, s, uShadowStrength);
  }
#endif
  vec3 V = normalize(uCamPos - vWorld); vec3 H = normalize(L + V);
  float spec = pow(max(dot(N, H), 0.0), mix(8.0, 96.0, uSmoothness)) * uSmoothness * 0.6;
  c = base.rgb * (uAmbient + uLightColor * ndl * sh) + uLightColor * spec * sh * ndl;
#endif
  c += uEmission;
#ifdef FOG
  float d = length(uCamPos - vWorld);
  float f = uFog == 1 ? exp(-pow(uFogParams.x * d, 2.0)) : clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.001), 0.0, 1.0);
  c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
#endif
  oColor = vec4(c, base.a);
#endif
})";

// Uses the same position and matrix locations as the scene's vertex shader, but no colour, so an
// instance needs only 16 floats. The position is computed as vLight is in the scene's pass. Both
// must therefore get the same uLightVP, or the depths compared there belong to different places.
inline const char* kShadowVs = R"(#version 330 core
layout(location=0) in vec3 aPos; layout(location=3) in mat4 aModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * aModel * vec4(aPos, 1.0); })";

// Empty because the depth buffer is written without any fragment output. Nothing is discarded
// either, so a surface with alpha-tested holes casts the shadow of its whole geometry.
inline const char* kShadowFs = R"(#version 330 core
void main() {})";

// Builds its corners from gl_VertexID alone, so it is drawn as three vertices with no attributes,
// though a core context still needs a vertex array bound. IDs 0, 1 and 2 give vUV (0,0), (2,0) and
// (0,2), which land at (-1,-1), (3,-1) and (-1,3). That one triangle covers the viewport with vUV
// running from 0 to 1 across it, without the diagonal seam of a two-triangle quad.
inline const char* kFullscreenVs = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// The sky's triangle lies on the far plane: drawn after the opaque scene, the depth test leaves
// only the pixels nothing covers to shade.
inline const char* kSkyVs = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  // Just inside the far plane, where it is neither clipped nor in front of anything.
  vUV = p; gl_Position = vec4(p * 2.0 - 1.0, 0.999999, 1.0);
})";

// Each pixel is unprojected on the far plane, and the direction to it from the camera picks the
// colour, so uCamPos must match the camera inside uInvViewProj. Exponents below 1 make the
// gradient leave the horizon quickly: at a height of 0.1 the upper sky already has a share of
// about 0.28. The sun is a tight lobe around -uLightDir, down to about a tenth of its peak 5
// degrees away. It is added after the tint, which therefore does not colour it, and can exceed 1,
// which only a floating-point target keeps.
inline const char* kSkyFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor;
uniform mat4 uInvViewProj; uniform vec3 uCamPos; uniform vec3 uTop; uniform vec3 uHorizon; uniform vec3 uBottom; uniform vec3 uTint;
uniform vec3 uLightDir; uniform vec3 uLightColor;
void main() {
  vec4 a = uInvViewProj * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
  vec3 d = normalize(a.xyz / a.w - uCamPos);
  vec3 c = d.y > 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.55)) : mix(uHorizon, uBottom, pow(-d.y, 0.35));
  c *= uTint;
  c += uLightColor * pow(max(dot(d, -uLightDir), 0.0), 600.0) * 4.0;
  oColor = vec4(c, 1.0);
})";

// Positions arrive in world space with a colour per vertex, so pieces with different placements
// can share one draw, but any turning towards the camera must be done before the upload. Location
// 1 is a texture coordinate here and a normal in the scene's shader, so the two need separate
// vertex array setups.
inline const char* kFxVs = R"(#version 330 core
layout(location=0) in vec3 aPos; layout(location=1) in vec2 aUV; layout(location=2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV; out vec4 vColor; out vec3 vWorld;
void main() { vUV = aUV; vColor = aColor; vWorld = aPos; gl_Position = uViewProj * vec4(aPos, 1.0); })";

// Swapping the arguments of atan measures the angle from the top: the right edge's middle gives d
// = (0.5, 0) and 90 degrees, the left one -90, wrapped to 270. A uArc of 180 thus keeps the right
// half. Draws that want the whole quad must set 360 or more, since a uniform left at its default
// of 0 would discard nearly everything. Pixels under 0.003 alpha, less than one step of 8 bits,
// are dropped before blending or any depth write.
inline const char* kFxFs = R"(#version 330 core
in vec2 vUV; in vec4 vColor; in vec3 vWorld; out vec4 oColor;
uniform sampler2D uTex; uniform vec4 uTint; uniform float uArc;
void main() {
  if (uArc < 360.0) {
    // Clockwise from the top, as the fill circles run.
    vec2 d = vUV - 0.5;
    float a = degrees(atan(d.x, d.y)); if (a < 0.0) a += 360.0;
    if (a > uArc) discard;
  }
  vec4 c = texture(uTex, vUV) * vColor * uTint;
  if (c.a < 0.003) discard;
  oColor = c;
})";

// The mesh only chooses which pixels the fragment shader examines and its own surface is not
// shown. It has to enclose the local box from -0.5 to 0.5 that is tested there, and uModel must be
// the inverse of uInvModel, or parts of the decal are cut off.
inline const char* kDecalVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
uniform mat4 uModel; uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); })";

// Finds the scene point behind the pixel from its depth and carries it into the decal's box, so
// the picture wraps onto whatever lies inside. uScreen must be the pixel size of the target, as
// gl_FragCoord counts pixels. The picture is projected along local z and fades near both ends of
// that axis: at l.z = 0.425, midway between 0.35 and 0.5, half the alpha is left. Without a
// texture it is a round spot: l.xy = (0.3, 0.4) has r = 1 and is fully clear.
inline const char* kDecalFs = R"(#version 330 core
out vec4 oColor;
uniform sampler2D uDepth; uniform sampler2D uTex; uniform int uHasTex; uniform vec2 uScreen;
uniform mat4 uInvViewProj; uniform mat4 uInvModel; uniform vec4 uColor; uniform float uFade;
void main() {
  vec2 uv = gl_FragCoord.xy / uScreen;
  float z = texture(uDepth, uv).r;
  vec4 w = uInvViewProj * vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0);
  vec3 l = (uInvModel * vec4(w.xyz / w.w, 1.0)).xyz;
  if (any(greaterThan(abs(l), vec3(0.5)))) discard;
  vec2 duv = l.xy + 0.5;
  vec4 c = uColor;
  if (uHasTex == 1) c *= texture(uTex, duv);
  else { float r = length(l.xy) * 2.0; c.a *= 1.0 - smoothstep(0.55, 1.0, r); }
  c.a *= uFade * (1.0 - smoothstep(0.35, 0.5, abs(l.z)));
  oColor = c;
})";

// AO_SAMPLES must be defined as a whole number above zero, since it sizes the loop and divides the
// sum. A sample is covered when the scene at its pixel has a smaller view z by more than 3% of the
// radius, so the test means "in front" where view z grows away from the camera. The range term
// fades distant occluders: a depth gap of two radii counts half. Squaring t crowds the samples
// near the point. The result is 1 for open: 4 of 16 fully covered at intensity 1 gives 0.75, and
// the sky returns 1 at once.
inline const char* kAoFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor;
uniform sampler2D uDepth; uniform mat4 uInvProj; uniform mat4 uProj; uniform float uRadius; uniform float uIntensity;
vec3 viewPos(vec2 uv) { float z = texture(uDepth, uv).r; vec4 p = uInvProj * vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0); return p.xyz / p.w; }
// A 4 x 4 ordered pattern of sample turns: the 4 x 4 blur after this pass sees every turn once,
// so the pattern averages out to a smooth shade instead of leaving grain.
const float kTurns[16] = float[](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
  // On the centre of a depth texel: drawn at half resolution, a pixel's centre falls between
  // four of them, and the neighbours below could round to the pixel itself.
  vec2 size = vec2(textureSize(uDepth, 0));
  vec2 uv = (floor(vUV * size) + 0.5) / size;
  float z = texture(uDepth, uv).r;
  if (z >= 1.0) { oColor = vec4(1.0); return; }
  vec3 P = viewPos(uv);
  // The surface's normal from the neighbour on the same surface: on a seam the screen-space
  // derivative would mix two surfaces and tilt the samples into the wall behind.
  vec2 t = 1.0 / size;
  vec3 r = viewPos(uv + vec2(t.x, 0.0)) - P, l = P - viewPos(uv - vec2(t.x, 0.0));
  vec3 u = viewPos(uv + vec2(0.0, t.y)) - P, d = P - viewPos(uv - vec2(0.0, t.y));
  vec3 N = normalize(cross(abs(r.z) < abs(l.z) ? r : l, abs(u.z) < abs(d.z) ? u : d));
  if (dot(N, P) > 0.0) N = -N;
  ivec2 q = ivec2(gl_FragCoord.xy) & 3;
  float cell = kTurns[q.y * 4 + q.x];
  float occ = 0.0; float rot = (cell + 0.5) / 16.0 * 6.2831;
  const int K = AO_SAMPLES;
  for (int i = 0; i < K; ++i) {
    float t = (float(i) + 0.5) / float(K);
    float a = rot + float(i) * 2.39996;
    float h = fract(float(i) * 0.618 + cell * 0.0625);
    vec3 dir = normalize(vec3(cos(a) * sqrt(1.0 - h * h), sin(a) * sqrt(1.0 - h * h), h * 2.0 - 1.0));
    // Samples stay in the hemisphere above the surface, so flat ground never occludes itself.
    if (dot(dir, N) < 0.0) dir = -dir;
    vec3 S = P + (dir * (0.2 + 0.8 * t * t) + N * 0.05) * uRadius;
    vec4 c = uProj * vec4(S, 1.0); vec2 suv = c.xy / c.w * 0.5 + 0.5;
    vec3 Q = viewPos(suv);
    float range = smoothstep(0.0, 1.0, uRadius / max(abs(P.z - Q.z), 1e-3));
    occ += (Q.z < S.z - 0.03 * uRadius ? 1.0 : 0.0) * range;
  }
  oColor = vec4(vec3(clamp(1.0 - occ / float(K) * uIntensity, 0.0, 1.0)), 1.0);
})";

// uTexel must be one texel of the occlusion picture, so the offsets of -1.5 to 1.5 span its 4 x 4
// pattern. Depth differences are judged relative to distance: at a depth of 2, a gap of 0.05 gives
// 1 / (1 + 0.05 * 40 / 2) = 0.5. The floor of 0.5 keeps the division from blowing up close to the
// camera. Weights are above zero, so n can be divided by.
inline const char* kBlurAoFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform sampler2D uDepth; uniform mat4 uInvProj; uniform vec2 uTexel;
float viewZ(vec2 uv) { float z = texture(uDepth, uv).r; vec4 p = uInvProj * vec4(0.0, 0.0, z * 2.0 - 1.0, 1.0); return p.z / p.w; }
void main() {
  // Over the 4 x 4 block of the sample pattern, weighted by closeness in depth, so the shade of
  // a wall does not bleed onto the floor in front of it or the sky behind it.
  float zc = viewZ(vUV);
  float s = 0.0, n = 0.0;
  for (int x = -2; x <= 1; ++x)
    for (int y = -2; y <= 1; ++y) {
      vec2 uv = vUV + (vec2(x, y) + 0.5) * uTexel;
      float w = 1.0 / (1.0 + abs(viewZ(uv) - zc) * 40.0 / max(abs(zc), 0.5));
      s += texture(uSrc, uv).r * w; n += w;
    }
  oColor = vec4(vec3(s / n), 1.0);
})";

inline const char* kBrightFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform float uThreshold; uniform vec2 uTexel;
void main() {
  vec3 c = vec3(0.0);
  for (int x = 0; x < 2; ++x) for (int y = 0; y < 2; ++y) c += texture(uSrc, vUV + (vec2(x, y) - 0.5) * uTexel).rgb;
  c *= 0.25;
  float b = max(c.r, max(c.g, c.b));
  float knee = uThreshold * 0.5;
  float soft = clamp(b - uThreshold + knee, 0.0, 2.0 * knee); soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, b - uThreshold) / max(b, 1e-4);
  oColor = vec4(c * w, 1.0);
})";

// One axis of a Gaussian blur: run it once with uDir along x and again along y, each time into a
// target other than uSrc. Two runs take 18 reads where the full 9 x 9 square would take 81. The
// weights, counting the outer four twice, add up to 1, so brightness is kept; changed weights must
// do the same.
inline const char* kBlurFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform vec2 uDir;
void main() {
  const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  vec3 c = texture(uSrc, vUV).rgb * w[0];
  for (int i = 1; i < 5; ++i) { c += texture(uSrc, vUV + uDir * float(i)).rgb * w[i]; c += texture(uSrc, vUV - uDir * float(i)).rgb * w[i]; }
  oColor = vec4(c, 1.0);
})";

// uNear and uFar must be the planes of the projection that wrote the depth, or the distances come
// out wrong. Blur starts beyond uStart, and nearer pixels stay sharp: with a range of 10 to 30 and
// uMaxRadius 1, a distance of 20 gives a radius of 3 texels. The square root spreads the 16 taps
// evenly over the disc. A tap counts only if its own blur reaches half its distance from the
// centre, which keeps sharp foreground from smearing into the background. The centre always
// counts, so n is at least 1.
inline const char* kDofFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform sampler2D uDepth;
uniform vec2 uTexel; uniform float uNear; uniform float uFar; uniform float uStart; uniform float uEnd; uniform float uMaxRadius;
float linear(float z) { float n = z * 2.0 - 1.0; return 2.0 * uNear * uFar / (uFar + uNear - n * (uFar - uNear)); }
void main() {
  float d = linear(texture(uDepth, vUV).r);
  float coc = clamp((d - uStart) / max(uEnd - uStart, 1e-3), 0.0, 1.0) * uMaxRadius * 6.0;
  vec3 c = texture(uSrc, vUV).rgb; float n = 1.0;
  if (coc > 0.3) {
    for (int i = 0; i < 16; ++i) {
      float a = float(i) * 2.39996; float r = sqrt((float(i) + 0.5) / 16.0) * coc;
      vec2 o = vec2(cos(a), sin(a)) * r * uTexel;
      float sd = linear(texture(uDepth, vUV + o).r);
      float sc = clamp((sd - uStart) / max(uEnd - uStart, 1e-3), 0.0, 1.0) * uMaxRadius * 6.0;
      float w = sc >= r * 0.5 ? 1.0 : 0.0;
      c += texture(uSrc, vUV + o).rgb * w; n += w;
    }
  }
  oColor = vec4(c / n, 1.0);
})";

// Projects each pixel's world point with the previous frame's matrix and blurs along the
// difference. Depth tells nothing of an object's own movement, so only the camera's motion leaves
// a streak. Streaks are capped at 0.05 of the picture: a shift of 0.1 is halved. The taps run from
// -0.5 to just under 0.5 of the streak, centred on the pixel. When both matrices are equal, v
// vanishes and the picture passes through.
inline const char* kMotionFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform sampler2D uDepth;
uniform mat4 uInvViewProj; uniform mat4 uPrevViewProj; uniform float uIntensity;
void main() {
  float z = texture(uDepth, vUV).r;
  vec4 w = uInvViewProj * vec4(vUV * 2.0 - 1.0, z * 2.0 - 1.0, 1.0); w /= w.w;
  vec4 p = uPrevViewProj * w; vec2 prev = p.xy / p.w * 0.5 + 0.5;
  vec2 v = (vUV - prev) * uIntensity;
  float len = length(v); if (len > 0.05) v *= 0.05 / len;
  // A per-pixel offset along the streak turns the taps' separate copies into one smear.
  float jitter = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  vec3 c = vec3(0.0);
  const int N = 12;
  for (int i = 0; i < N; ++i) c += texture(uSrc, vUV - v * ((float(i) + jitter) / float(N) - 0.5)).rgb;
  oColor = vec4(c / float(N), 1.0);
})";

// Built per combination of USE_AO, POST, USE_BLOOM, GRADE, WB, LGG and CURVES.
inline const char* kCompositeFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor;
uniform sampler2D uSrc; uniform sampler2D uAo; uniform sampler2D uBloom; uniform sampler2D uHueSat;
uniform vec3 uBloomTint; uniform float uBloomIntensity;
uniform float uExposure; uniform float uContrast; uniform vec3 uFilter; uniform float uHueShift; uniform float uSaturation;
uniform vec4 uLift; uniform vec4 uGamma; uniform vec4 uGain;
uniform vec3 uWbScale;
vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y); float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 hsv2rgb(vec3 c) { vec3 p = abs(fract(c.xxx + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0); return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y); }
float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
void main() {
  vec3 c = texture(uSrc, vUV).rgb;
#ifdef USE_AO
  c *= texture(uAo, vUV).r;
#endif
#ifdef POST
#ifdef USE_BLOOM
  c += texture(uBloom, vUV).rgb * uBloomTint * uBloomIntensity;
#endif
#ifdef GRADE
  c *= exp2(uExposure);
#ifdef WB
  c *= uWbScale;
#endif
  c *= uFilter;
  c = max((c - 0.4) * (1.0 + uContrast / 100.0) + 0.4, 0.0);
  vec3 hsv = rgb2hsv(max(c, 0.0)); hsv.x = fract(hsv.x + uHueShift / 360.0); c = hsv2rgb(hsv);
  float l = luma(c); c = max(mix(vec3(l), c, 1.0 + uSaturation / 100.0), 0.0);
#endif
#ifdef LGG
  vec3 lift = (uLift.rgb - 1.0) * 0.2 + uLift.a * 0.5;
  vec3 gain = uGain.rgb * (1.0 + uGain.a);
  vec3 gam = 1.0 / max(uGamma.rgb * (1.0 + uGamma.a), vec3(0.05));
  c = c * gain + lift * (1.0 - clamp(c, 0.0, 1.0));
  c = pow(max(c, 0.0), gam);
#endif
#ifdef CURVES
  vec3 hsvC = rgb2hsv(clamp(c, 0.0, 1.0));
  float sat = texture(uHueSat, vec2(hsvC.x, 0.5)).r * 2.0;
  float lc = luma(c); c = max(mix(vec3(lc), c, sat), 0.0);
#endif
  c = c / (1.0 + max(luma(c) - 1.0, 0.0) * 0.5);
#endif
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
})";

// The direction is the brightness gradient turned by 90 degrees, so the blur runs along an edge
// and not across it. With one row at 0 and the opposite at 1, dir is (2, 0), red is 0.0625 and the
// scaled 32 is clamped to 8 texels. The wide average b then reads 4 texels to each side and a
// about 1.3. If b falls outside the brightness range of the neighbourhood, it has crossed another
// edge and a is used. On flat areas dir is zero and the pixel is unchanged. The source needs
// linear filtering, as taps fall between texels.
inline const char* kFxaaFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc; uniform vec2 uTexel;
float l(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 nw = texture(uSrc, vUV + vec2(-1.0, -1.0) * uTexel).rgb, ne = texture(uSrc, vUV + vec2(1.0, -1.0) * uTexel).rgb;
  vec3 sw = texture(uSrc, vUV + vec2(-1.0, 1.0) * uTexel).rgb, se = texture(uSrc, vUV + vec2(1.0, 1.0) * uTexel).rgb;
  vec3 m = texture(uSrc, vUV).rgb;
  float lnw = l(nw), lne = l(ne), lsw = l(sw), lse = l(se), lm = l(m);
  float lmin = min(lm, min(min(lnw, lne), min(lsw, lse))), lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), ((lnw + lsw) - (lne + lse)));
  float red = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  float rcp = 1.0 / (min(abs(dir.x), abs(dir.y)) + red);
  dir = clamp(dir * rcp, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uSrc, vUV + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uSrc, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uSrc, vUV + dir * -0.5).rgb + texture(uSrc, vUV + dir * 0.5).rgb);
  float lb = l(b);
  oColor = vec4((lb < lmin || lb > lmax) ? a : b, 1.0);
})";

// vUV spans the whole source whatever the viewport's size, so the same program also stretches or
// shrinks the picture, with the source texture's own filtering. Alpha is forced to 1, so the
// source's alpha does not reach the target.
inline const char* kCopyFs = R"(#version 330 core
in vec2 vUV; out vec4 oColor; uniform sampler2D uSrc;
void main() { oColor = vec4(texture(uSrc, vUV).rgb, 1.0); })";

}  // namespace hv::glsl
