// What the NPCs' endings show and sound like: the fire on a burning NPC, the sleeping effect
// over a knocked-out body, the charred look of a burned one, and the screams and gasps. The
// voices are synthesised until recorded ones exist: a scream is a rough sawtooth voice that
// climbs and breaks, a gasp a short breathy rush of noise over a faint tone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/scenes/SceneKit.h"
#include "core/GameScript.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

namespace {

// ---- particles -----------------------------------------------------------------------------

// What sets one emitter of these effects apart: each one rises from a small sphere, its colour
// fading out over its life.
struct Emitter {
  const char* name;
  float shapeRadius, startSpeed, gravityModifier, startLifetime, startSize, endSizeScale, rateOverTime;
  hv::Color startColor, fadeFrom, fadeTo;
  bool additive;
  hv::Vec3 localPosition;
};

hv::ParticleSystem* emitter(hv::Engine& e, hv::GameObject& parent, const Emitter& d) {
  hv::GameObject* g = e.createObject(d.name, &parent.transform());
  auto* p = g->addComponent<hv::ParticleSystem>();
  p->shape = hv::ParticleShape::Sphere;
  p->shapeRadius = d.shapeRadius;
  p->startSpeed = d.startSpeed;
  p->gravityModifier = d.gravityModifier;
  p->startLifetime = d.startLifetime;
  p->startSize = d.startSize;
  p->endSizeScale = d.endSizeScale;
  p->rateOverTime = d.rateOverTime;
  p->startColor = d.startColor;
  p->colorOverLifetimeEnabled = true;
  p->colorOverLifetime = hv::Gradient(d.fadeFrom, d.fadeTo);
  if (d.additive) p->material->setOverrideTag("Blend", "Additive");
  p->transform().setLocalPosition(d.localPosition);
  return p;
}

// Flames licking up from the chest, with sparks rising out of them. Particles live in world
// space, so a body that sways leaves its flames trailing behind. A negative gravity rises
// whichever way the bone points.
void buildFire(hv::Engine& e, hv::GameObject& root) {
  emitter(e, root, {"Flames", 0.28f, 0.3f, -0.22f, 0.8f, 0.42f, 0.3f, 110, {1.0f, 0.6f, 0.2f, 0.9f}, {1, 0.95f, 0.55f, 1},
                    {0.85f, 0.12f, 0.03f, 0}, true, {0, 0, 0}});
  emitter(e, root, {"Sparks", 0.2f, 0.6f, -0.25f, 1.2f, 0.05f, 1.0f, 14, {1.0f, 0.8f, 0.35f, 1}, {1, 1, 0.7f, 1}, {1, 0.3f, 0.05f, 0},
                    true, {0, 0, 0}});
  emitter(e, root, {"Smoke", 0.15f, 0.15f, -0.12f, 2.0f, 0.3f, 2.2f, 10, {0.12f, 0.11f, 0.1f, 0.55f}, {1, 1, 1, 0.8f}, {1, 1, 1, 0},
                    false, {0, 0.25f, 0}});
}
HV_REGISTER_TEMPLATE("Props/Fire", buildFire);

// Pale bubbles drifting slowly up from above the head of someone out cold.
void buildSleepEffect(hv::Engine& e, hv::GameObject& root) {
  emitter(e, root, {"Bubbles", 0.05f, 0.05f, -0.03f, 2.4f, 0.1f, 1.8f, 4, {0.85f, 0.93f, 1.0f, 1.0f}, {1, 1, 1, 1}, {1, 1, 1, 0}, true,
                    {0, 0.3f, 0}});
}
HV_REGISTER_TEMPLATE("Props/SleepEffect", buildSleepEffect);

// ---- voices --------------------------------------------------------------------------------

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.2831853f;

struct Noise {
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

std::int16_t pcm(float v) { return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32000.0f); }

// A scream: a sawtooth voice around `pitch` that climbs by half over its first third, wavers,
// and falls away at the end, with breath in it.
std::vector<std::int16_t> scream(float pitch, float seconds, std::uint32_t seed) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  Noise noise{seed};
  float phase = 0, breath = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / seconds;
    const float climb = u < 0.3f ? 1.0f + 0.5f * (u / 0.3f) : 1.5f - 0.35f * ((u - 0.3f) / 0.7f);
    const float vibrato = 1.0f + 0.03f * std::sin(kTwoPi * 6.5f * t);
    phase += pitch * climb * vibrato / kRate;
    phase -= std::floor(phase);
    const float saw = 2.0f * phase - 1.0f;
    const float body = 0.6f * saw + 0.4f * std::sin(kTwoPi * phase);
    breath += 0.2f * (noise.next() - breath);
    const float envelope = std::min(1.0f, t / 0.06f) * std::min(1.0f, (seconds - t) / 0.35f);
    out[static_cast<std::size_t>(i)] = pcm(0.55f * envelope * (body + 0.5f * breath));
  }
  return out;
}

// A gasp: a sharp intake of breath, noise through a soft filter that opens and closes, over a
// faint voiced tone.
std::vector<std::int16_t> gasp(float pitch, float seconds, std::uint32_t seed) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  Noise noise{seed};
  float low = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / seconds;
    const float opening = u < 0.25f ? u / 0.25f : 1.0f - (u - 0.25f) / 0.75f;
    low += (0.08f + 0.3f * opening) * (noise.next() - low);
    const float tone = 0.15f * std::sin(kTwoPi * pitch * (1.0f + 0.2f * u) * t);
    out[static_cast<std::size_t>(i)] = pcm(0.9f * opening * (low * 1.6f + tone));
  }
  return out;
}

struct Voices {
  std::shared_ptr<hv::AudioClip> screamMale, screamFemale, gaspMale, gaspFemale;
};

const Voices& voices() {
  static const Voices v{
      hv::AudioClip::fromSamples("Sounds/ScreamMale", scream(260.0f, 1.3f, 11), kRate),
      hv::AudioClip::fromSamples("Sounds/ScreamFemale", scream(560.0f, 1.3f, 12), kRate),
      hv::AudioClip::fromSamples("Sounds/GaspMale", gasp(180.0f, 0.45f, 13), kRate),
      hv::AudioClip::fromSamples("Sounds/GaspFemale", gasp(340.0f, 0.45f, 14), kRate),
  };
  return v;
}

}  // namespace

namespace scenekit {

void addEndingLooks(GameScript& hub) {
  const Voices& v = voices();
  hub.maleGasp = v.gaspMale;
  hub.gaspFemale = v.gaspFemale;
  hub.screamMale = v.screamMale;
  hub.screamFemale = v.screamFemale;
  // Charred rather than a flat void: the lit shading still shows the body's shape.
  hub.blackRenderMat = hv::Material::create("Lit", hv::Color{0.035f, 0.03f, 0.028f, 1}, "Burned");
}

}  // namespace scenekit
