/*
 * Tests sound from recipe to mixed samples: clips are synthesised from JSON files, sources and
 * one-shots turn them into voices, and the AudioSystem mixes those voices into a buffer. Playback
 * can be moved on in two ways, by simulating frames or by pulling samples with render(), and the
 * tests pick whichever shows the rule in question. Timing is read from the source, loudness from
 * the samples, and the order of plays from the recording backend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// The engine is declared before the reference to its audio system because members are initialised
// in that order.
class Audio : public ::testing::Test {
protected:
  Engine engine{configFor("content")};
  AudioSystem& audio = AudioSystem::of(engine);

  // A failed load is reported but null is still returned, since a fatal assertion cannot be used
  // in a function that returns a value. A caller that dereferences the clip should check it first.
  std::shared_ptr<const AudioClip> clip(const std::string& name) {
    std::string err;
    auto c = engine.loadAsset<AudioClip>(name, &err);
    EXPECT_TRUE(c) << err;
    return c;
  }
  AudioSource* speaker(const std::string& clipName) {
    auto* s = engine.createObject("Speaker")->addComponent<AudioSource>();
    s->clip = AudioClip::asset(engine, clipName);
    return s;
  }
  // Rendering also moves the voices on by the frames asked for, so two calls in a row hear
  // successive stretches of a clip.
  std::vector<float> render(int frames, int rate = 22050) {
    std::vector<float> out(size_t(frames), -9.0f);  // mix must overwrite, not add to, what is there
    audio.mix(out.data(), frames, rate);
    return out;
  }
};

TEST_F(Audio, ClipsAreSynthesisedFromRecipes) {
  struct Case {
    const char* name;
    int rate;
    float seconds, minPeak, maxPeak, silentTail;
  } cases[] = {
      {"beep", 22050, 0.5f, 0.79f, 0.8f, 0},
      {"flat", 22050, 0.5f, 0.6f, 0.6f, 0},
      {"chirp", 44100, 0.36f, 0.5f, 0.5f, 0},     // two segments, defaults from the top level
      {"hiss", 22050, 0.3f, 0.2f, 0.4f, 0.05f},  // bare list: noise, then silence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = clip(c.name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, c.name);
    EXPECT_EQ(a->rate, c.rate);
    // The length may be off by one sample, as a duration need not be a whole number of samples.
    EXPECT_NEAR(a->length(), c.seconds, 1.0f / float(c.rate));
    EXPECT_GE(a->peak(), c.minPeak - 1e-6f);
    EXPECT_LE(a->peak(), c.maxPeak + 1e-6f);
    // For hiss, 0.05 s at 22050 Hz is 1102.5, cut down to the last 1102 samples. A tail of 0 makes
    // the loop below check nothing.
    size_t tail = size_t(c.silentTail * float(c.rate));
    for (size_t i = a->samples.size() - tail; i < a->samples.size(); ++i) ASSERT_EQ(a->samples[i], 0.0f) << i;
  }
  // Noise is seeded: another engine makes the same samples.
  Engine other{configFor("content")};
  EXPECT_EQ(other.loadAsset<AudioClip>("hiss")->samples, clip("hiss")->samples);
}

// Loads the game's own content instead of the test content, hence a separate engine. The limits
// are loose: they catch a clip that is empty or silent without fixing how it sounds.
TEST(ShippedSounds, Load) {
  EngineConfig cfg;
  cfg.content = STOMRAX_SOURCE_CONTENT;
  Engine game{cfg};
  for (const char* name : {"click", "coin"}) {
    std::string err;
    auto c = game.loadAsset<AudioClip>(name, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_GT(c->length(), 0.02f) << name;
    EXPECT_GT(c->peak(), 0.1f) << name;
  }
}

// A recipe that is malformed or absent gives a null clip and a message. The text is searched for
// within the message, so wording around it may vary, but the file name and the path to the bad
// member must be there.
TEST_F(Audio, RecipeErrorsNameTheFileAndPath) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"bad_wave", "sounds/bad_wave.json: wave: unknown wave \"sin\""},
      {"bad_segment", "sounds/bad_segment.json: segments[1].duration: expected a number, got a string"},
      {"bad_member", "sounds/bad_member.json: pitch: unknown member of a sound recipe"},
      {"broken", "sounds/broken.json:2:15: syntax error"},
      {"absent", "sounds/absent.json: no such sound file"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(engine.loadAsset<AudioClip>(c.name, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(Audio, SourcePlaysForItsLengthOverPitchInUnscaledTime) {
  engine.time().setTimeScale(0);  // sound ignores the game's pause
  AudioSource* s = speaker("beep");  // 0.5 s
  struct Case {
    float pitch, seconds;
  } cases[] = {{1, 0.5f}, {2, 0.25f}, {0.5f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // Checks three frames before the expected end and three frames after it, so rounding to whole
    // frames does not matter. At pitch 2 the 0.5 s clip ends after 0.25 s.
    float before = c.seconds - 3 * frame;
    simulate(engine, before);
    EXPECT_TRUE(s->isPlaying());
    // The position counts seconds of the clip and not of the clock, so it advances at the pitch.
    // It also shows that Play() started again from the beginning, as the same source is used for
    // all cases.
    EXPECT_NEAR(s->time(), before * c.pitch, 1e-3f);
    simulate(engine, 6 * frame);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(Audio, PauseStopAndLoop) {
  AudioSource* s = speaker("beep");
  s->Play();
  simulate(engine, 0.1);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  float held = s->time();
  simulate(engine, 0.2);
  EXPECT_FLOAT_EQ(s->time(), held);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  s->PlayOneShot(clip("flat"));
  s->Stop();  // takes the one-shot with it
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);

  s->loop = true;
  s->Play();
  // 1.6 s over a 0.5 s clip is three full loops and 0.1 s, and the position wraps with the loop
  // instead of growing.
  simulate(engine, 1.6);  // three loops and a bit
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1f, 2e-3f);

  // Disabling the source ends its playback, and a later Play() is refused with a log message.
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(engine.log().contains("Can not play a disabled audio source"));
}

TEST_F(Audio, EveryPlayIsRecorded) {
  GameObject* go = engine.createObject("Radio");
  // The object is inactive while the source is set up, so the clip and loop flag are in place when
  // activation starts it. No frame has been stepped yet, which is why that play is expected at
  // frame 0.
  go->setActive(false);
  auto* onAwake = go->addComponent<AudioSource>();
  onAwake->clip = AudioClip::asset(engine, "chirp");
  onAwake->loop = true;
  go->setActive(true);  // playOnAwake

  simulate(engine, 3 * frame);
  AudioSource* s = speaker("beep");
  s->playOnAwake = false;
  s->volume = 0.8f;
  s->Play();
  s->PlayOneShot(clip("flat"), 0.5f);
  AudioSource::playClipAtPoint(engine, clip("flat"), {1, 2, 3}, 0.7f);
  EXPECT_TRUE(s->isPlaying());

  using P = RecordingBackend::Play;
  // No frame is stepped after the three plays above, so they share the current frame number.
  const long long f = engine.time().frameCount();
  // In order of play. A one-shot's own volume multiplies the source's, 0.8 * 0.5 = 0.4, while a
  // clip played at a point has no source name and carries its position.
  std::vector<P> expected = {
      {"chirp", 1, 1, true, false, 0, "Radio", {}},
      {"beep", 0.8f, 1, false, false, f, "Speaker", {}},
      {"flat", 0.4f, 1, false, true, f, "Speaker", {}},
      {"flat", 0.7f, 1, false, true, f, "", {1, 2, 3}},
  };
  ASSERT_TRUE(audio.recording());
  const auto& plays = audio.recording()->plays;
  ASSERT_EQ(plays.size(), expected.size());
  for (size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plays[i].clip, expected[i].clip);
    EXPECT_FLOAT_EQ(plays[i].volume, expected[i].volume);
    EXPECT_FLOAT_EQ(plays[i].pitch, expected[i].pitch);
    EXPECT_EQ(plays[i].loop, expected[i].loop);
    EXPECT_EQ(plays[i].oneShot, expected[i].oneShot);
    EXPECT_EQ(plays[i].frame, expected[i].frame);
    EXPECT_EQ(plays[i].source, expected[i].source);
    EXPECT_EQ(plays[i].position, expected[i].position);
  }
}

TEST_F(Audio, OverlappingOneShotsMixAsTheirClampedSum) {
  AudioSource* s = speaker("beep");
  // 4410 samples are 0.2 s at 22050 Hz, well inside both 0.5 s clips, so neither runs out during
  // the comparison.
  const int n = 4410;
  s->PlayOneShot(clip("beep"));
  std::vector<float> a = render(n);
  // Stopping between renders makes the clips start from their first sample again, which lets the
  // separate and joint renders be compared sample by sample.
  s->Stop();
  s->PlayOneShot(clip("flat"));
  std::vector<float> b = render(n);
  s->Stop();
  s->PlayOneShot(clip("beep"));
  s->PlayOneShot(clip("flat"));
  std::vector<float> both = render(n);

  float loudest = 0;
  for (int i = 0; i < n; ++i) {
    loudest = std::max(loudest, a[size_t(i)] + b[size_t(i)]);
    ASSERT_NEAR(both[size_t(i)], std::clamp(a[size_t(i)] + b[size_t(i)], -1.0f, 1.0f), 1e-6f) << i;
  }
  // Flat is 0.6 and beep peaks near 0.8, so the raw sum can reach about 1.4. Without this check
  // the clamp could go untested.
  EXPECT_GT(loudest, 1.0f) << "the case must reach the clamp";
  EXPECT_NEAR(b[100], 0.6f, 1e-6f);
}

// The read position moves by pitch * clip rate / output rate per frame, so pitch 0.5 and a doubled
// output rate both step by 0.5 and give the same samples. At position 3.5 a loop blends the last
// sample with the first: (0.75 + 0) / 2 = 0.375.
TEST_F(Audio, LoopsWrapAndPitchResamples) {
  auto ramp = std::make_shared<AudioClip>();
  ramp->name = "ramp";
  ramp->samples = {0, 0.25f, 0.5f, 0.75f};
  struct Case {
    bool loop;
    float pitch;
    int rate;
    std::vector<float> out;
  } cases[] = {
      {true, 1, 22050, {0, .25f, .5f, .75f, 0, .25f, .5f, .75f, 0, .25f}},
      {true, 0.5f, 22050, {0, .125f, .25f, .375f, .5f, .625f, .75f, .375f, 0, .125f}},
      {true, 1, 44100, {0, .125f, .25f, .375f, .5f, .625f, .75f, .375f, 0, .125f}},
      {false, 1, 22050, {0, .25f, .5f, .75f, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " pitch " << c.pitch << " rate " << c.rate);
    Voice v;
    v.clip = ramp;
    v.loop = c.loop;
    v.pitch = c.pitch;
    uint32_t id = audio.play(v);
    std::vector<float> out = render(int(c.out.size()), c.rate);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << i;
    EXPECT_EQ(bool(audio.voice(id)), c.loop);  // a clip that ran out is over
    // A looping voice would go on sounding in the next case's output.
    audio.stop(id);
  }
}

TEST_F(Audio, ListenerVolumeScalesAndPauseHolds) {
  AudioSource* s = speaker("flat");  // 0.6 throughout
  s->volume = 0.5f;
  s->loop = true;
  s->Play();
  // 0.6 from the clip times the source's 0.5. Listener volume is applied on top when mixing, so
  // the changes below are heard without stepping a frame.
  EXPECT_NEAR(render(8)[4], 0.3f, 1e-6f);
  AudioListener::setVolume(engine, 0.5f);
  EXPECT_NEAR(render(8)[4], 0.15f, 1e-6f);
  // Volumes above 1 are limited to 1, which is also why the level is back at 0.3 after the pause.
  AudioListener::setVolume(engine, 2);
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 1);

  AudioListener::setPause(engine, true);
  float held = s->time();
  simulate(engine, 0.1);
  // While paused the mix is silent, and neither frames nor rendering move the position.
  EXPECT_EQ(render(8), std::vector<float>(8, 0.0f));
  EXPECT_FLOAT_EQ(s->time(), held);
  AudioListener::setPause(engine, false);
  EXPECT_NEAR(render(8)[4], 0.3f, 1e-6f);

  s->mute = true;
  engine.step(frame);  // sources are read once a frame
  EXPECT_EQ(render(8), std::vector<float>(8, 0.0f));
  // Mute silences the voice but leaves it playing.
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// Music alone gives 0.6 * 0.5 = 0.3 and the effect 0.6 * 0.25 = 0.15. The group volumes scale
// those parts separately, so music 0 with effects 0.4 leaves 0.15 * 0.4 = 0.06, and the listener
// volume scales the sum.
TEST_F(Audio, MusicAndEffectsHaveTheirOwnVolumesAndTheListenerMutesBoth) {
  AudioSource* music = speaker("flat");  // 0.6 throughout
  music->music = true;
  music->volume = 0.5f;
  music->loop = true;
  AudioSource* effect = speaker("flat");
  effect->volume = 0.25f;
  effect->loop = true;
  struct Case {
    float music, effects, listener, heard;
  } cases[] = {
      {1, 1, 1, 0.3f + 0.15f},
      {0.5f, 1, 1, 0.15f + 0.15f},
      {1, 0, 1, 0.3f},
      {0, 0.4f, 1, 0.06f},
      {1, 1, 0, 0},  // the menu's sound toggle
  };
  music->Play();
  effect->Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << " " << c.effects << " " << c.listener);
    audio.setMusicVolume(c.music);
    audio.setEffectsVolume(c.effects);
    AudioListener::setVolume(engine, c.listener);
    EXPECT_NEAR(render(8)[4], c.heard, 1e-6f);
  }
  // The last case left the music volume at 1, and NaN must not get through to the mix, where it
  // would spoil the samples it touched.
  audio.setMusicVolume(std::nanf(""));
  EXPECT_EQ(audio.musicVolume(), 1);
}

}  // namespace
}  // namespace sx::test
