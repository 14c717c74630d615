#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/Engine.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// SDL and the sound libraries read their settings when audio starts; each test sets its own
// and puts back the old. A null value unsets the variable.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// Everything written to the process's standard error while it lives, libraries' writes included.
class StderrCapture {
public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

std::shared_ptr<AudioClip> level(const char* name, float value, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->rate = 22050;
  c->samples.assign(size_t(seconds * float(c->rate)), value);
  return c;
}

// Frames the device plays for the whole clip.
int deviceFrames(const AudioClip& c, int rate) { return int(double(c.samples.size()) * rate / c.rate); }

// Largest distance from `want` over [from, to) of the output.
float worst(const std::vector<float>& out, int from, int to, float want) {
  float w = 0;
  for (int i = std::max(from, 0); i < std::min(to, int(out.size())); ++i) w = std::max(w, std::fabs(out[size_t(i)] - want));
  return w;
}

bool waitFor(const SdlAudio& sound, size_t frames) {
  for (int waited = 0; waited < 5000; waited += 5) {
    if (sound.captured().size() >= frames) return true;
    SDL_Delay(5);
  }
  return false;
}

TEST(SdlAudio, TwoOverlappingOneShotsSumInTheDeviceOutput) {
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  SdlAudio sound(engine);
  ASSERT_TRUE(sound.isOpen()) << (engine.log().lines().empty() ? "" : engine.log().lines().back().text);
  AudioSystem& audio = *engine.module<AudioSystem>();
  EXPECT_TRUE(audio.backend().pullsMix());
  int rate = sound.rate();
  ASSERT_GT(rate, 0);

  auto quiet = level("quiet", 0.25f, 0.05f);
  auto loud = level("loud", 0.5f, 0.1f);
  int quietEnd = deviceFrames(*quiet, rate), loudEnd = deviceFrames(*loud, rate);
  int total = loudEnd + rate / 20;

  // Paused, so that both start on the same sample.
  sound.setPaused(true);
  audio.playClipAtPoint(quiet, {});
  audio.playClipAtPoint(loud, {});
  sound.capture(total);
  sound.setPaused(false);
  ASSERT_TRUE(waitFor(sound, size_t(total)));
  std::vector<float> out = sound.captured();

  const int edge = 2;  // frames of interpolation at each clip's end
  EXPECT_LT(worst(out, 0, quietEnd - edge, 0.75f), 1e-5) << "both together";
  EXPECT_LT(worst(out, quietEnd + edge, loudEnd - edge, 0.5f), 1e-5) << "the longer one alone";
  EXPECT_LT(worst(out, loudEnd + edge, total, 0.0f), 1e-5) << "silence after both";

  // The device's clock played them out: a frame that takes no time finds them finished.
  engine.step(0);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST(SdlAudio, ClosingHandsTheVoicesBackToTheFrameClock) {
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  SdlAudio sound(engine);
  ASSERT_TRUE(sound.isOpen());
  AudioSystem& audio = *engine.module<AudioSystem>();
  sound.close();
  EXPECT_FALSE(sound.isOpen());
  ASSERT_NE(audio.recording(), nullptr);

  audio.playClipAtPoint(level("blip", 0.5f, 0.1f), {});
  engine.step(kFrame);
  EXPECT_EQ(audio.voiceCount(), 1);
  for (int i = 0; i < 10; ++i) engine.step(kFrame);
  EXPECT_EQ(audio.voiceCount(), 0);
  sound.close();  // twice is harmless
}

TEST(SdlAudio, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
  ScopedEnv missing("SDL_AUDIODRIVER", "nonexistent");
  Engine engine;
  SdlAudio sound(engine);
  EXPECT_FALSE(sound.isOpen());
  EXPECT_EQ(sound.rate(), 0);
  EXPECT_EQ(engine.log().count("sound:"), 1);
  EXPECT_EQ(engine.log().count("running silent"), 1);

  AudioSystem& audio = *engine.module<AudioSystem>();
  ASSERT_NE(audio.recording(), nullptr);
  audio.playClipAtPoint(level("blip", 0.5f, 0.1f), {});
  for (int i = 0; i < 12; ++i) engine.step(kFrame);
  EXPECT_EQ(audio.recording()->plays.size(), 1u);
  EXPECT_EQ(audio.voiceCount(), 0);  // played out on frame time
  sound.setPaused(true);
  sound.capture(100);
  EXPECT_TRUE(sound.captured().empty());
  EXPECT_EQ(engine.log().count("sound:"), 1);
}

// No driver named and no sound card: every driver is tried without the sound libraries' own
// messages reaching stderr, and the log has one line. ALSA reads an empty configuration (no
// card), and the sound servers' sockets point nowhere, so this holds on any machine; should a
// driver still find a device, the one line says which.
TEST(SdlAudio, WithoutASoundCardOnlyTheOneLogLineIsPrinted) {
  std::string emptyConfig = testing::TempDir() + "/empty-alsa.conf";
  std::ofstream(emptyConfig).flush();
  ScopedEnv noDriver("SDL_AUDIODRIVER", nullptr);
  ScopedEnv noCard("ALSA_CONFIG_PATH", emptyConfig.c_str());
  ScopedEnv noPulse("PULSE_SERVER", "unix:/nonexistent/pulse");
  ScopedEnv noPipewire("PIPEWIRE_REMOTE", "/nonexistent/pipewire");
  Engine engine;
  std::string printed;
  {
    StderrCapture err;
    SdlAudio sound(engine);
    sound.close();
    printed = err.text();
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(engine.log().count("sound:"), 1);
  if (engine.log().contains("running silent")) {
    EXPECT_TRUE(engine.log().contains("alsa:")) << "each driver is tried in turn";
  }
}

}  // namespace
}  // namespace sx
