#include "engine/audio/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace sx {

// Shared by SdlAudio, the backend the audio system owns, and the device thread.
struct SdlAudioDevice {
  AudioSystem* audio = nullptr;
  SDL_AudioDeviceID id = 0;
  int rate = 0;
  std::atomic<bool> open{false};

  std::atomic<bool> capturing{false};
  std::mutex captureMutex;
  std::vector<float> captured;
  size_t captureWanted = 0;

  static void SDLCALL callback(void* user, Uint8* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(user);
    // Mono float was asked for without allowing a format change, so SDL converts for us.
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / int(sizeof(float));
    d->audio->mix(out, frames, d->rate);
    if (d->capturing.load(std::memory_order_acquire)) d->keep(out, frames);
  }

  void keep(const float* out, int frames) {
    std::lock_guard lock(captureMutex);
    size_t n = std::min(size_t(frames), captureWanted - captured.size());
    captured.insert(captured.end(), out, out + n);
    if (captured.size() >= captureWanted) capturing.store(false, std::memory_order_release);
  }
};

namespace {

// What the audio system holds while the device plays: it only tells the system that the
// device's clock, not the frame, moves the voices.
class DeviceBackend final : public AudioBackend {
public:
  explicit DeviceBackend(std::shared_ptr<SdlAudioDevice> d) : device(std::move(d)) {}
  bool pullsMix() const override { return device->open.load(); }
  std::shared_ptr<SdlAudioDevice> device;
};

int powerOfTwoIn(int v, int lo, int hi) {
  int p = lo;
  while (p < v && p < hi) p *= 2;
  return p;
}

}  // namespace

SdlAudio::SdlAudio(Engine& engine, SdlAudioOptions options) : engine_(engine) {
  AudioSystem& audio = AudioSystem::of(engine);
  auto silent = [&](const std::string& why) {
    engine.log().warning("sound: no audio device (" + why + "); running silent");
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    silent(SDL_GetError());
    return;
  }

  auto d = std::make_shared<SdlAudioDevice>();
  d->audio = &audio;
  SDL_AudioSpec want{};
  SDL_AudioSpec got{};
  want.freq = std::clamp(options.rate, 8000, 192000);
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = Uint16(powerOfTwoIn(options.bufferFrames, 64, 16384));
  want.callback = &SdlAudioDevice::callback;
  want.userdata = d.get();
  d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (d->id == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    silent(why);
    return;
  }
  d->rate = got.freq;
  d->open = true;
  audio.setBackend(std::make_unique<DeviceBackend>(d));
  device_ = std::move(d);
  SDL_PauseAudioDevice(device_->id, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  engine.log().info("sound: " + std::string(driver ? driver : "?") + " device at " + std::to_string(device_->rate) +
                    " Hz");
}

SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::isOpen() const { return device_ && device_->open; }
int SdlAudio::rate() const { return isOpen() ? device_->rate : 0; }

void SdlAudio::close() {
  if (!isOpen()) return;
  // Not while holding anything the callback may wait for: closing waits for the callback, and
  // the callback waits for the audio system's lock.
  SDL_CloseAudioDevice(device_->id);
  device_->open = false;
  if (AudioSystem* audio = engine_.module<AudioSystem>()) {
    auto* mine = dynamic_cast<DeviceBackend*>(&audio->backend());
    if (mine && mine->device == device_) audio->setBackend(nullptr);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setPaused(bool paused) {
  if (isOpen()) SDL_PauseAudioDevice(device_->id, paused ? 1 : 0);
}

void SdlAudio::capture(int frames) {
  if (!isOpen()) return;
  std::lock_guard lock(device_->captureMutex);
  device_->captured.clear();
  device_->captureWanted = size_t(std::max(frames, 0));
  // Reserved here so that the device thread never allocates.
  device_->captured.reserve(device_->captureWanted);
  device_->capturing.store(frames > 0, std::memory_order_release);
}

std::vector<float> SdlAudio::captured() const {
  if (!device_) return {};
  std::lock_guard lock(device_->captureMutex);
  return device_->captured;
}

}  // namespace sx
