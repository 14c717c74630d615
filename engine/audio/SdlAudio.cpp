#include "engine/audio/SdlAudio.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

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

#if defined(__linux__) && !defined(__ANDROID__)
extern "C" {
// ALSA's error callback; its messages would go to stderr.
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err, const char* fmt, ...);
static void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

// Without a sound card ALSA writes a dozen lines of its own to stderr before SDL gives up; the
// one warning below already says why. SDL loads the same libasound, so a handler set here holds
// for it. The library stays loaded for the process: unloading it would forget the handler.
void quietAlsa() {
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    void* sym = lib ? dlsym(lib, "snd_lib_error_set_handler") : nullptr;
    if (!sym) return false;
    int (*setHandler)(AlsaErrorHandler) = nullptr;
    std::memcpy(&setHandler, &sym, sizeof sym);
    setHandler(&ignoreAlsaError);
    return true;
  }();
  (void)done;
}
#else
void quietAlsa() {}
#endif

// The drivers to try in turn, "" standing for SDL's own choice. SDL on its own stops at the
// first driver that loads, even when it has no device (ALSA without a card), so each is tried
// until one opens. A driver SDL_AUDIODRIVER names is the only one tried. Left out otherwise:
// the ones that play into nothing or into a file, and sndio, which without its server opens
// the card through ALSA again and prints its own failure to stderr.
std::vector<std::string> driversToTry() {
  const char* named = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if ((named && *named) || SDL_WasInit(SDL_INIT_AUDIO)) return {""};
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    std::string name = SDL_GetAudioDriver(i);
    if (name != "dummy" && name != "disk" && name != "sndio") drivers.push_back(name);
  }
  if (drivers.empty()) drivers.push_back("");
  return drivers;
}

}  // namespace

SdlAudio::SdlAudio(Engine& engine, SdlAudioOptions options) : engine_(engine) {
  AudioSystem& audio = AudioSystem::of(engine);
  quietAlsa();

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

  std::string why;  // every driver's reason, for the one warning
  for (const std::string& driver : driversToTry()) {
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started) {
      d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (d->id != 0) break;
    }
    why += (why.empty() ? "" : "; ") + (driver.empty() ? std::string() : driver + ": ") + SDL_GetError();
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (d->id == 0) {
    engine.log().warning("sound: no audio device (" + why + "); running silent");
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
