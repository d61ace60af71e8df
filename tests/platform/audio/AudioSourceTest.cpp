/*
 * Plays sounds through an engine whose audio goes to a recorder, then asks the recorder what was
 * started, what still sounds and how loud it is. Fixture tests build a source, set its fields,
 * call play or playOneShot and step the world in frames of a sixtieth of a second, so durations
 * can be checked to the frame. Changes to volume, mixer or position are read from the recorder
 * after a further step. The last three tests leave the fixture out: they build clips from files,
 * bytes or samples and check length, caching and the handling of bad input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/data/Resources.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// Member order matters: audio is fetched from the engine inside w, and rec from audio, so w has to
// be built first. Both initialisers dereference a pointer, so the test engine must have an audio
// system with a recording output.
struct AudioWorld : ::testing::Test {
  TestWorld w{"audio"};
  AudioSystem& audio = *w.engine.system<AudioSystem>();
  RecordingAudioOutput& rec = *audio.recording();

  // The source belongs to its game object. A test that wants it gone destroys the object through
  // the engine and must not use the pointer afterwards.
  AudioSource* source(const char* name, Vec3 at = {}) {
    GameObject* g = w.make(name);
    g->transform().setPosition(at);
    return g->addComponent<AudioSource>();
  }
};

// Builds a 16-bit PCM WAV in memory: a 44-byte header, then the samples. For example, wav16(8000,
// 2, 4000) has 4000 * 2 * 2 = 16000 data bytes and lasts half a second. Tests below patch header
// bytes by offset, so the field order here has to stay as it is.
std::vector<std::uint8_t> wav16(int rate, int channels, int frames) {
  std::vector<std::uint8_t> b;
  // WAV numbers are little-endian, so the low byte goes out first whatever the host's byte order.
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
  std::uint32_t dataSize = static_cast<std::uint32_t>(frames * channels * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 leading bytes: 44 header bytes less 8 is 36, plus the data.
  put32(36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The format chunk holds 16 bytes, the six fields that follow, and format code 1 means plain
  // PCM.
  put32(16);
  put16(1);
  put16(static_cast<std::uint16_t>(channels));
  put32(static_cast<std::uint32_t>(rate));
  // Bytes per second, followed by bytes per frame; both have to agree with the rate and channel
  // count above.
  put32(static_cast<std::uint32_t>(rate * channels * 2));
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(dataSize);
  // A rising ramp rather than silence. It wraps in 16 bits after 1024 samples, since 1024 * 64 =
  // 65536.
  for (int i = 0; i < frames * channels; ++i) put16(static_cast<std::uint16_t>(i * 64));
  return b;
}

TEST_F(AudioWorld, a_clip_stops_playing_after_its_length_divided_by_pitch) {
  struct Case {
    float length, pitch;
    int frames;  // at 60 frames a second
  };
  // Frames are length / pitch * 60: a 2 second clip at pitch 1.25 lasts 1.6 seconds, which is 96
  // frames.
  const Case cases[] = {{1.0f, 1.0f, 60}, {1.0f, 2.0f, 30}, {0.5f, 0.5f, 60}, {2.0f, 1.25f, 96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
    AudioSource* s = source("Speaker");
    s->clip = AudioClip::makeTone("Beep", c.length);
    s->pitch = c.pitch;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // Stopping one frame short and then stepping once more pins the end to an exact frame, so
    // ending early fails as well as ending late.
    w.step(c.frames - 1);
    EXPECT_TRUE(s->isPlaying());
    w.step();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(rec.sounding(rec.plays().back().voice));
    w.engine.destroy(&s->gameObject());
  }
  // One finish per case: destroying a source whose clip has already ended adds none.
  EXPECT_EQ(rec.finishedCount(), 4);
}

TEST_F(AudioWorld, music_keeps_time_while_the_game_is_paused_and_a_loop_never_ends) {
  AudioSource* music = source("Music");
  music->clip = AudioClip::makeTone("Music/Theme", 1.0f);
  music->loop = true;
  music->play();
  // A time scale of 0 stops game time, so the progress checked below can only come from real time.
  w.engine.setTimeScale(0);
  w.step(90);
  EXPECT_TRUE(music->isPlaying());
  // 90 frames are 1.5 seconds; the 1 second loop has wrapped once and stands at 0.5.
  EXPECT_NEAR(music->time(), 0.5f, 1e-3f);
  music->pause();
  EXPECT_FALSE(music->isPlaying());
  // Half a second passes while paused. Had the position kept moving, it would have reached the
  // loop's end instead of staying at 0.5.
  w.step(30);
  music->unPause();
  EXPECT_NEAR(music->time(), 0.5f, 1e-3f) << "a paused clip holds its place";
  music->stop();
  EXPECT_FALSE(music->isPlaying());
  // Only stop() counts here; neither the pause nor the loop's wrap is recorded as a stop.
  EXPECT_EQ(rec.stoppedCount(), 1);
}

TEST_F(AudioWorld, one_shots_are_recorded_layer_over_the_clip_and_end_with_stop) {
  AudioSource* ui = source("UISound");
  ui->volume = 0.8f;
  auto click = AudioClip::makeTone("UI/Click", 0.25f);
  // A frame runs first so that the start time compared below is not merely the clock's initial
  // value.
  w.step();
  // The one-shot's scale multiplies the source's volume: 0.8 * 0.5 = 0.4. The next call gives no
  // scale and plays at the full 0.8.
  ui->playOneShot(click, 0.5f);
  ui->playOneShot(click);
  ASSERT_EQ(rec.countOf("UI/Click"), 2);
  AudioPlayRecord first = rec.playsOf("UI/Click")[0];
  EXPECT_EQ(first.source, "UISound");
  EXPECT_TRUE(first.oneShot);
  EXPECT_NEAR(first.volume, 0.4f, 1e-6f);
  EXPECT_NEAR(rec.playsOf("UI/Click")[1].volume, 0.8f, 1e-6f);
  EXPECT_NEAR(first.time, w.engine.time().unscaledTime, 1e-9);
  EXPECT_NEAR(first.clipLength, 0.25, 1e-6);
  EXPECT_TRUE(ui->isPlaying()) << "a one-shot alone counts as playing";
  // 0.25 seconds are 15 frames, after which both clicks have ended and the source counts as idle.
  w.step(15);
  EXPECT_FALSE(ui->isPlaying());
  EXPECT_EQ(rec.finishedCount(), 2);

  ui->clip = AudioClip::makeTone("Ambience", 10.0f);
  ui->play();
  ui->playOneShot(click);
  ui->play();  // restarting the clip leaves the one-shot sounding
  // The two are the restarted clip and the click. A restart replaces the clip's earlier voice,
  // otherwise three would sound.
  EXPECT_EQ(rec.soundingCount(), 2);
  ui->stop();
  EXPECT_EQ(rec.soundingCount(), 0);
}

TEST_F(AudioWorld, disabling_or_muting_a_source_silences_it) {
  AudioSource* s = source("Radio");
  s->clip = AudioClip::makeTone("Song", 5.0f);
  s->play();
  s->mute = true;
  // Mute is set after the sound began, so this also shows that a running voice picks up the change
  // on the next step.
  w.step();
  EXPECT_FLOAT_EQ(rec.currentVolume(s->voiceId()), 0.0f);
  EXPECT_TRUE(s->isPlaying()) << "muted sound still runs its course";
  // Disabling takes effect at once; no step is needed before the source reports silence.
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  // The counter is created just before the refused play(), so it catches that call's warning and
  // nothing earlier.
  hvtest::LogCounter warnings(LogLevel::Warning);
  s->play();
  EXPECT_EQ(warnings.count, 1);
  EXPECT_EQ(rec.soundingCount(), 0);
  // Enabling a play-on-awake source starts it.
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioWorld, mixer_parameters_in_decibels_scale_their_group_and_its_children) {
  auto mixer = AudioMixer::makeDefault();
  AudioSource* music = source("Music");
  music->outputAudioMixerGroup = mixer->findGroup("Music");
  music->clip = AudioClip::makeTone("Music/Theme", 60.0f);
  AudioSource* voice = source("NPC");
  voice->outputAudioMixerGroup = mixer->findGroup("Voices");
  voice->clip = AudioClip::makeTone("Gasp", 60.0f);
  music->play();
  voice->play();

  // Decibels become a gain by 10^(dB / 20). 20 * log10(0.5) is about -6.0206 dB, which brings the
  // music back to a gain of 0.5.
  EXPECT_TRUE(mixer->setFloat("MusicVolume", 20.0f * std::log10(0.5f)));
  EXPECT_TRUE(mixer->setFloat("SFXVolume", -6.0f));
  w.step();
  EXPECT_NEAR(rec.currentVolume(music->voiceId()), 0.5f, 1e-4f);
  // The voice's own group was not touched; its gain of about 0.501 comes entirely from the -6 dB
  // set on the parent.
  EXPECT_NEAR(rec.currentVolume(voice->voiceId()), std::pow(10.0f, -6.0f / 20.0f), 1e-4f) << "Voices sits under SFX";
  float db = 0;
  EXPECT_TRUE(mixer->getFloat("MusicVolume", db));
  EXPECT_NEAR(db, -6.0206f, 1e-3f);

  // Minus infinity is accepted and stored as the lowest level, and that level must give a gain of
  // exactly 0, not just a small one.
  EXPECT_TRUE(mixer->setFloat("MasterVolume", -INFINITY)) << "a slider at 0 gives minus infinity";
  w.step();
  EXPECT_FLOAT_EQ(rec.currentVolume(music->voiceId()), 0.0f);
  EXPECT_TRUE(mixer->getFloat("MasterVolume", db));
  EXPECT_FLOAT_EQ(db, AudioMixer::kMinDb);

  hvtest::LogCounter warnings(LogLevel::Warning);
  // An unknown name and a NaN are both refused, with one warning each. NaN must not be stored,
  // because it would spread through each gain multiplied by it.
  EXPECT_FALSE(mixer->setFloat("Volume", 0));
  EXPECT_FALSE(mixer->setFloat("MusicVolume", NAN));
  EXPECT_EQ(warnings.count, 2);
  EXPECT_TRUE(mixer->getFloat("MusicVolume", db));
  EXPECT_NEAR(db, -6.0206f, 1e-3f) << "a refused value changes nothing";
  EXPECT_FALSE(mixer->getFloat("Volume", db));
  // A finite value above the range is clamped and reported as success, unlike the refused ones
  // above.
  EXPECT_TRUE(mixer->setFloat("SFXVolume", 100.0f));
  EXPECT_TRUE(mixer->getFloat("SFXVolume", db));
  EXPECT_FLOAT_EQ(db, AudioMixer::kMaxDb);

  // A parameter named like its group, as the volume sliders address them.
  auto custom = std::make_shared<AudioMixer>("Settings");
  auto sfx = custom->addGroup("SFX");
  EXPECT_TRUE(custom->exposeVolume("SFX", sfx));
  EXPECT_FALSE(custom->exposeVolume("SFX", custom->master())) << "a name belongs to one group";
  // The group has to come from the same mixer; here the name is still free, so only the foreign
  // group can cause the refusal.
  EXPECT_FALSE(custom->exposeVolume("Other", mixer->master())) << "another mixer's group";
}

TEST_F(AudioWorld, three_d_volume_falls_off_with_distance_and_is_gone_beyond_the_maximum) {
  GameObject* ears = w.make("Main Camera");
  ears->addComponent<AudioListener>();
  struct Case {
    AudioRolloff rolloff;
    float distance, expected;
  };
  // With full volume up to 1 m and a maximum of 8 m, linear gives 1 - (d - 1) / 7, so 4.5 m is
  // 0.5. Logarithmic gives 1 / d, so 8 m is still 0.125, and anything beyond drops straight to 0.
  const Case cases[] = {
      {AudioRolloff::Linear, 0.5f, 1.0f},       {AudioRolloff::Linear, 1.0f, 1.0f}, {AudioRolloff::Linear, 4.5f, 0.5f},
      {AudioRolloff::Linear, 8.0f, 0.0f},       {AudioRolloff::Linear, 9.0f, 0.0f}, {AudioRolloff::Logarithmic, 2.0f, 0.5f},
      {AudioRolloff::Logarithmic, 8.0f, 0.125f}, {AudioRolloff::Logarithmic, 8.5f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance);
    AudioSource* s = source("NPC", {0, 0, c.distance});
    s->spatialBlend = 1;
    s->maxDistance = 8;
    s->rolloffMode = c.rolloff;
    // The volume is worked out on request from the current positions and fields, without play() or
    // a step.
    EXPECT_NEAR(s->audibleVolume(), c.expected, 1e-5f);
    s->spatialBlend = 0;
    EXPECT_NEAR(s->audibleVolume(), 1.0f, 1e-5f) << "2D ignores distance";
    w.engine.destroy(&s->gameObject());
  }
  // The output follows a source walking away, and hears it on the right.
  AudioSource* npc = source("Walker", {2, 0, 0});
  npc->spatialBlend = 1;
  npc->maxDistance = 8;
  npc->rolloffMode = AudioRolloff::Linear;
  npc->clip = AudioClip::makeTone("Steps", 30.0f);
  npc->play();
  w.step();
  float near = rec.currentVolume(npc->voiceId());
  // The walker stands straight out along +x from the listener, so the pan is almost fully right.
  EXPECT_GT(rec.currentPan(npc->voiceId()), 0.99f);
  npc->transform().setPosition({6, 0, 0});
  w.step();
  EXPECT_LT(rec.currentVolume(npc->voiceId()), near);
  // At 6 m the linear rolloff leaves 1 - 5/7, about 0.286, down from 1 - 1/7, about 0.857, at 2 m.
  EXPECT_NEAR(rec.currentVolume(npc->voiceId()), 1.0f - 5.0f / 7.0f, 1e-4f);
}

// A shuffle player of one track as the scenes' music runs: load, play once at half volume,
// wait for the end, release, two real seconds of quiet, again.
struct Jukebox : Component {
  // Must be set before the routine first runs, since the routine uses it without a null check; the
  // test does so before its first step.
  AudioSource* source = nullptr;
  void start() override { startRoutine(loop(this)); }
  // The routine holds self as a bare pointer across its waits, so the component has to be alive
  // whenever it resumes.
  static Routine loop(Jukebox* self) {
    for (;;) {
      auto* audio = self->engine().system<AudioSystem>();
      auto track = audio->loadClip("Music/Only");
      self->source->playOneShot(track, 0.5f);
      // Turns true once the source has gone quiet, and that is what ends the wait.
      auto playing = [self] { return !self->source->isPlaying(); };
      co_await WaitUntil(playing);
      // The release needs the handle to name the clip, so it comes before the reset. Once both are
      // done this routine no longer keeps the clip alive during the quiet, and the next round
      // loads it afresh.
      audio->releaseClip(track);
      track.reset();
      co_await WaitRealSeconds(2.0);
    }
  }
};

TEST_F(AudioWorld, a_one_track_shuffle_repeats_with_a_two_second_gap_even_while_paused) {
  AudioSystem::defineClip("Music/Only", 3.0f);
  GameObject* g = w.make("GameAudio");
  auto* box = g->addComponent<Jukebox>();
  box->source = g->addComponent<AudioSource>();
  w.engine.setTimeScale(0);
  // Twelve seconds hold plays at about 0, 5 and 10 seconds, enough for two gaps.
  w.step(60 * 12);
  auto plays = rec.playsOf("Music/Only");
  ASSERT_GE(plays.size(), 3u);
  // Start to start is 3 seconds of clip plus 2 of quiet, with three frames of slack for waits that
  // end on frame boundaries.
  for (std::size_t i = 1; i < plays.size(); ++i) EXPECT_NEAR(plays[i].time - plays[i - 1].time, 5.0, 3.0 / 60.0);
  EXPECT_NEAR(plays[0].volume, 0.5f, 1e-6f);
  // At 12 seconds the third play is still running, so one cached clip is allowed.
  EXPECT_LE(audio.cachedClipCount(), 1) << "each track is released after it played";
}

TEST(AudioClips, clips_load_from_wav_files_by_path_and_missing_ones_stand_in_with_a_warning) {
  auto content = hvtest::freshDir("audio-content");
  // A clip name maps to audio/<name>.wav under the content directory, so the slash in
  // "Music/Theme" is a real folder.
  std::filesystem::create_directories(content + "/audio/Music");
  auto bytes = wav16(8000, 2, 4000);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // engine looks for them. Binary mode keeps Windows from altering newline bytes.
  std::ofstream(content + "/audio/Music/Theme.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Carries the RIFF and WAVE marks but no usable chunks, so it is found and opened and then fails
  // in parsing.
  std::ofstream(content + "/audio/Music/Broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
  auto config = hvtest::testConfig("audio-clips");
  config.contentDir = content;
  Engine engine(config);
  AudioSystem& audio = *engine.system<AudioSystem>();

  auto theme = audio.loadClip("Music/Theme");
  EXPECT_EQ(theme->name(), "Music/Theme");
  EXPECT_NEAR(theme->length(), 0.5f, 1e-6f);
  EXPECT_EQ(theme->channels(), 2);
  EXPECT_FALSE(theme->generated());
  EXPECT_EQ(audio.loadClip("Music/Theme"), theme) << "loaded once while cached";

  {
    hvtest::LogCounter warnings(LogLevel::Warning);
    auto missing = audio.loadClip("Music/Nowhere");
    EXPECT_EQ(warnings.count, 1);
    // A missing file still yields a clip of fixed length, so callers that wait for a sound to end
    // keep working.
    EXPECT_FLOAT_EQ(missing->length(), AudioSystem::kMissingClipLength);
  }
  {
    hvtest::LogCounter errors(LogLevel::Error);
    EXPECT_TRUE(audio.loadClip("Music/Broken")->generated());
    // A name that climbs out of the content directory gets a generated clip and an error, just as
    // the broken file does.
    EXPECT_TRUE(audio.loadClip("../../etc/passwd")->generated());
    EXPECT_EQ(errors.count, 2);
  }
  AudioSystem::defineClip("Music/Defined", 42.0f);
  EXPECT_FLOAT_EQ(audio.loadClip("Music/Defined")->length(), 42.0f);

  // Releasing unused assets drops what nobody holds; the held clip stays cached.
  int cached = audio.cachedClipCount();
  // Five different names have been requested by now but only four are cached, so one of the
  // requests left no entry.
  EXPECT_EQ(cached, 4);
  engine.resources().unloadUnusedAssets();
  // The survivor is the theme, which the local variable still holds.
  EXPECT_EQ(audio.cachedClipCount(), 1);
  // An explicit release drops the cache entry even though the clip is held; shared ownership keeps
  // the clip itself valid.
  EXPECT_TRUE(audio.releaseClip(theme));
  EXPECT_EQ(audio.cachedClipCount(), 0);
  EXPECT_NEAR(theme->length(), 0.5f, 1e-6f) << "a holder keeps its clip";
}

TEST(AudioClips, wav_reading_refuses_what_is_not_a_sound_and_keeps_what_a_cut_file_has) {
  std::string error;
  EXPECT_EQ(AudioClip::fromWav("x", {}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  auto full = wav16(10000, 1, 1000);
  auto cut = full;
  // The header still promises 2000 data bytes but 1000 remain: 500 samples at 10000 Hz, or 0.05
  // seconds. Length must follow the bytes present, not the header.
  cut.resize(cut.size() - 1000);  // half the samples gone
  auto clip = AudioClip::fromWav("cut", cut, &error);
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->length(), 0.05f, 1e-6f);
  auto badRate = full;
  // Bytes 24 to 27 are the sample rate; a rate of 0 would make the length a division by zero.
  badRate[24] = badRate[25] = badRate[26] = badRate[27] = 0;
  EXPECT_EQ(AudioClip::fromWav("rate", badRate, &error), nullptr);
  auto floats = full;
  // Byte 20 is the low byte of the format code, which wav16 writes as 1.
  floats[20] = 7;  // an unknown sample format
  EXPECT_EQ(AudioClip::fromWav("fmt", floats, &error), nullptr);
  EXPECT_NE(error.find("format"), std::string::npos);
}

TEST(AudioClips, a_clip_made_of_samples_lasts_its_whole_frames_and_drops_a_half_frame) {
  auto mono = AudioClip::fromSamples("Mono", std::vector<std::int16_t>(11025, 100), 22050);
  EXPECT_NEAR(mono->length(), 0.5f, 1e-6f);
  EXPECT_FALSE(mono->generated());
  // 44101 values make 22050 whole stereo frames with one value left over.
  auto stereo = AudioClip::fromSamples("Stereo", std::vector<std::int16_t>(44101, 5), 44100, 2);
  EXPECT_EQ(stereo->samples().size(), 44100u) << "an odd sample of a stereo clip is no frame";
  EXPECT_NEAR(stereo->length(), 0.5f, 1e-6f);
  // A rate and channel count of 0 fall back to 44100 Hz mono instead of failing.
  auto bad = AudioClip::fromSamples("Bad", std::vector<std::int16_t>(100, 0), 0, 0);
  EXPECT_EQ(bad->frequency(), 44100);
  EXPECT_EQ(bad->channels(), 1);
}

}  // namespace
