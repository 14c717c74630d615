#pragma once
// The sound module: the voices that are playing, the listener's volume and pause, and a
// software mixer a device can pull from.
//
// Time: sounds run on unscaled time (a paused game still plays its menu clicks). Each frame the
// system takes the volume and pitch of every source that is playing, then moves the voices on
// by the frame's unscaled time, unless the backend pulls mix() from a device, whose clock then
// moves them. mix() always moves the voices it renders.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace sx {

class AudioSource;

// One playing sound.
struct Voice {
  uint32_t id = 0;
  std::shared_ptr<const AudioClip> clip;
  float volumeScale = 1;  // a one-shot's own scale
  float volume = 1;       // volumeScale x the source's volume, 0 when muted; the listener's comes on top
  float pitch = 1;        // playback speed, 0..3; resampled, so it also shifts the tone
  bool loop = false;
  bool oneShot = false;
  bool paused = false;
  bool music = false;      // heard at the music volume; everything else at the effects volume
  ObjectId source;         // the AudioSource playing it; none for playClipAtPoint
  Vector3 position;        // world position when it started
  long long frame = 0;     // engine frame it started on
  double cursor = 0;       // clip samples played, fractional
  bool finished = false;

  float seconds() const { return clip && clip->rate > 0 ? float(cursor / clip->rate) : 0.0f; }
};

// Where voices go. A device backend (SDL) is told of starts and stops and calls
// AudioSystem::mix from its own thread.
class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual void play(const Voice&) {}
  virtual void stop(const Voice&) {}
  // True when a device calls mix() on its own clock.
  virtual bool pullsMix() const { return false; }
};

// The default: no device, no sound, and a record of every start for tests.
class RecordingBackend final : public AudioBackend {
public:
  struct Play {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    long long frame = 0;
    std::string source;  // object path, empty for playClipAtPoint
    Vector3 position;
  };
  // The latest starts, oldest first: a long run keeps the last kKept, each new one written into
  // the storage of the one it drops, so a sound costs no allocation.
  static constexpr size_t kKept = 1024;
  std::vector<Play> plays;
  int stops = 0;

  RecordingBackend();
  void play(const Voice& v) override;
  void stop(const Voice&) override { ++stops; }

private:
  std::vector<Play> spare_;  // room made up front, taken as the record fills
};

class AudioSystem final : public EngineModule {
public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // The engine's audio module, added on first use. The app adds it at start-up so that it is
  // never added while the engine runs its modules.
  static AudioSystem& of(Engine& engine);

  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The recording backend when that is the one in use.
  RecordingBackend* recording() { return dynamic_cast<RecordingBackend*>(backend_.get()); }

  // The listener: a master volume 0..1 and a pause of every voice.
  float listenerVolume() const;
  void setListenerVolume(float v);
  bool listenerPaused() const;
  void setListenerPaused(bool paused);
  // The player's two volumes 0..1, under the listener's: music and every other sound.
  float musicVolume() const;
  float effectsVolume() const;
  void setMusicVolume(float v);
  void setEffectsVolume(float v);

  // Starts a voice (id, clip, volume, pitch, loop, oneShot, source are read); returns its id.
  uint32_t play(Voice v);
  // A one-shot at a world position, owned by no source.
  uint32_t playClipAtPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume = 1);
  void stop(uint32_t id);
  void stopSource(ObjectId source);
  // Pauses or resumes every voice of a source.
  void pauseSource(ObjectId source, bool paused);
  void seek(uint32_t id, float seconds);
  // A copy of the voice's state; empty once it has finished or was stopped.
  std::optional<Voice> voice(uint32_t id) const;
  bool sourcePlaying(ObjectId source) const;
  int voiceCount() const;

  // Adds `frames` mono frames at `rate` Hz into silence in `out`: overlapping voices add, loops
  // wrap, pitch resamples, gain is voice volume x listener volume, the sum is clamped to
  // [-1, 1]. Safe to call from a device thread.
  void mix(float* out, int frames, int rate);

  void endFrame() override;
  void sceneUnloaded() override;

private:
  void syncFromSources();
  void advance(double seconds);
  void removeFinished();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  mutable std::mutex mutex_;  // voices and listener, shared with a device thread
  std::vector<Voice> voices_;
  std::vector<Voice> finished_;  // removeFinished's list, kept so a sound's end costs no allocation
  std::vector<Voice> stopped_;   // stopSource's, for the same reason
  uint32_t nextId_ = 1;
  float listenerVolume_ = 1;
  float musicVolume_ = 1, effectsVolume_ = 1;
  bool listenerPaused_ = false;
};

}  // namespace sx
