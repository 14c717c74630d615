#pragma once
// The sound card: an SDL audio device whose callback pulls the AudioSystem's mixer, on the
// device's own thread and clock. Without a device (no sound card, no driver, or
// SDL_AUDIODRIVER naming one that does not exist) the game runs silent on the recording
// backend and says so in one log line.
//
// Declare it after the Engine, so that the device is closed before the engine and its audio
// system go:
//   Engine engine(config);
//   SdlAudio sound(engine);
// Without a sound card (CI, tests) SDL_AUDIODRIVER=dummy gives a device that plays into nothing
// on a real-time clock.
#include <memory>
#include <vector>

namespace sx {

class Engine;
struct SdlAudioDevice;

struct SdlAudioOptions {
  int rate = 44100;         // Hz asked for; the device may give another (rate())
  int bufferFrames = 1024;  // per callback, a power of two: smaller answers sooner, larger gaps less
};

class SdlAudio {
public:
  // Opens the default output device and makes it the audio system's backend (adding the audio
  // system when the engine has none); on failure logs one warning and leaves the silent one.
  explicit SdlAudio(Engine& engine, SdlAudioOptions options = {});
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool isOpen() const;
  int rate() const;  // frames per second the device plays; 0 when not open

  // Closes the device, waiting for a callback in progress, and hands the voices back to the
  // silent backend, which moves them on by frame time. Safe to call twice.
  void close();

  // While paused the device does not pull the mixer and the voices stand still. Returns once
  // no callback is running.
  void setPaused(bool paused);

  // Keeps a copy of the next `frames` frames the device plays, replacing any earlier capture;
  // a level meter, and how tests hear the output.
  void capture(int frames);
  // The frames kept so far (mono, -1..1), also after close().
  std::vector<float> captured() const;

private:
  Engine& engine_;
  std::shared_ptr<SdlAudioDevice> device_;
};

}  // namespace sx
