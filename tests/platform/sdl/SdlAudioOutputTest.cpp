// The window's audio output on SDL's dummy device (no sound card, no display). The device
// plays in real time on its own thread, so nothing here waits on it: the checks read what the
// output prepared and holds for each voice while the world steps at a fixed frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Math.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// A second of a 440 Hz sine, as a 16-bit mono file at 44.1 kHz.
std::shared_ptr<AudioClip> sineClip(const char* name) {
  const int rate = 44100, frames = rate;
  std::vector<std::uint8_t> b;
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(36 + frames * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(frames * 2);
  for (int i = 0; i < frames; ++i) put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * kPi * 440.0 * i / rate))));
  return AudioClip::fromWav(name, b);
}

struct SdlAudio : ::testing::Test {
  TestWorld w{"sdl-audio"};
  AudioSystem& audio = *w.engine.system<AudioSystem>();
  SdlAudioOutput* out = nullptr;

  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // never the machine's speakers
    auto o = std::make_unique<SdlAudioOutput>();
    out = o.get();
    audio.setOutput(std::move(o));
    if (!out->open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
  }

  AudioSource* source(const char* name, std::shared_ptr<AudioClip> clip, float pitch, bool loop = false) {
    auto* s = w.make(name)->addComponent<AudioSource>();
    s->clip = std::move(clip);
    s->pitch = pitch;
    s->loop = loop;
    return s;
  }
};

TEST_F(SdlAudio, a_clip_at_pitch_two_holds_half_its_length_and_goes_with_its_voice) {
  auto clip = sineClip("Sine");
  ASSERT_TRUE(clip);
  AudioSource* s = source("Speaker", clip, 2.0f);
  s->play();
  std::uint64_t id = s->voiceId();
  ASSERT_TRUE(out->hasVoice(id));
  EXPECT_NEAR(out->voicePitch(id), 2.0f, 0.01f);
  EXPECT_NEAR(out->voiceSoundSeconds(id), 0.5, 0.003);
  w.step(29);
  EXPECT_TRUE(out->hasVoice(id));
  w.step();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(out->hasVoice(id));

  // A generated tone slows the same way.
  AudioSource* slow = source("Hum", AudioClip::makeTone("Hum", 0.5f, 220.0f), 0.5f);
  slow->play();
  EXPECT_NEAR(out->voiceSoundSeconds(slow->voiceId()), 1.0, 0.01);  // give the device's rate conversion a little
  EXPECT_NEAR(out->voicePitch(slow->voiceId()), 0.5f, 0.005f);
}

TEST_F(SdlAudio, pitch_changes_move_the_voice_to_the_new_pitch_and_prepared_pitches_are_reused) {
  auto music = AudioClip::makeTone("Music/Theme", 3.0f, 330.0f);
  AudioSource* s = source("Music", music, 1.0f, true);
  s->play();
  std::uint64_t id = s->voiceId();
  w.step(10);
  EXPECT_NEAR(out->voiceSoundSeconds(id), 1.0, 0.003);  // the tone's one-second loop, as it is
  EXPECT_EQ(out->pitchedChunkCount(), 0u);

  struct Move {
    float pitch;
    float heard;
    std::size_t prepared;  // pitched copies kept after the move
  };
  const Move moves[] = {
      {0.5f, 0.5f, 1},     // slower: a copy twice as long
      {0.502f, 0.5f, 1},   // within the step: nothing new
      {1.003f, 1.0f, 1},   // back to the clip's own sound
      {0.5f, 0.5f, 1},     // the copy from before
      {1.5f, 1.5f, 2},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << "pitch " << m.pitch);
    s->pitch = m.pitch;
    w.step();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_TRUE(out->hasVoice(id));
    EXPECT_NEAR(out->voicePitch(id), m.heard, m.heard * 0.01f);
    EXPECT_NEAR(out->voiceSoundSeconds(id), 1.0 / m.heard, 0.01 / m.heard);
    EXPECT_EQ(out->pitchedChunkCount(), m.prepared);
  }

  // Paused, a change waits for the resume.
  s->pause();
  s->pitch = 0.8f;
  w.step();
  EXPECT_NEAR(out->voicePitch(id), 1.5f, 0.015f);
  s->unPause();
  EXPECT_NEAR(out->voicePitch(id), 0.8f, 0.008f);
  EXPECT_TRUE(out->hasVoice(id));

  // Once nothing holds the clip, its copies go too.
  s->stop();
  s->clip.reset();
  music.reset();
  w.step(2);
  EXPECT_EQ(out->pitchedChunkCount(), 0u);
}

TEST_F(SdlAudio, unusable_pitches_play_at_one_with_one_warning_and_extremes_are_bounded) {
  hvtest::LogCounter warnings(LogLevel::Warning);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AudioSource* a = source("A", AudioClip::makeTone("A", 2.0f), nan);
  AudioSource* b = source("B", AudioClip::makeTone("B", 2.0f), -1.0f);
  AudioSource* fast = source("C", AudioClip::makeTone("C", 2.0f), 10.0f);
  a->play();
  b->play();
  fast->play();
  EXPECT_EQ(out->voicePitch(a->voiceId()), 1.0f);
  EXPECT_EQ(out->voicePitch(b->voiceId()), 1.0f);
  EXPECT_NEAR(out->voicePitch(fast->voiceId()), kMaxPlayPitch, 0.03f);
  EXPECT_EQ(warnings.count, 1);
}

}  // namespace
