/*
 * Turns the component's fields into Voice values for the AudioSystem, which owns and moves the
 * sounds; the component keeps just the id of its clip's voice and a start time. That id serves
 * restart, time and seek, while stop, pause and isPlaying go by object id and so cover one-shots
 * too. Calls that start a sound add the audio module if it is absent; those that stop, pause or
 * query get by without it. The AudioListener helpers forward to the same system.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"

namespace sx {

SX_COMPONENT(AudioSource);
SX_COMPONENT(AudioListener);

float AudioSource::effectiveVolume() const {
  if (mute || !std::isfinite(volume)) return 0;
  return Mathf::Clamp01(volume);
}

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    engine().log().warning("Can not play a disabled audio source", gameObject()->logPath());
    return;
  }
  AudioSystem& audio = AudioSystem::of(engine());
  // Stops by voice id, so this source's one-shots sound on. The id may belong to a clip that has
  // already ended; then nothing matches.
  if (voice_) audio.stop(voice_);
  Voice v;
  v.clip = clip.ptr;
  v.volume = effectiveVolume();
  v.pitch = pitch;
  v.loop = loop;
  v.music = music;
  v.source = id();
  v.position = transform()->position();
  // A start time of 0.5 s in a 22050 Hz clip gives cursor 11025.
  v.cursor = double(startAt_) * clip->rate;
  startAt_ = 0;
  voice_ = audio.play(std::move(v));
}

// Also drops a time set earlier, so setTime() has to come after Stop() to count.
void AudioSource::Stop() {
  voice_ = 0;
  startAt_ = 0;
  if (auto* audio = engine().module<AudioSystem>()) audio->stopSource(id());
}

void AudioSource::Pause() {
  // Marks just the voices that exist now: a one-shot started later is heard.
  if (auto* audio = engine().module<AudioSystem>()) audio->pauseSource(id(), true);
}

void AudioSource::UnPause() {
  if (auto* audio = engine().module<AudioSystem>()) audio->pauseSource(id(), false);
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& c, float volumeScale) { PlayOneShot(c.ptr, volumeScale); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
  if (!c) {
    engine().log().warning("PlayOneShot was called with no clip", gameObject()->logPath());
    return;
  }
  if (!isActiveAndEnabled()) {
    engine().log().warning("Can not play a disabled audio source", gameObject()->logPath());
    return;
  }
  Voice v;
  v.clip = std::move(c);
  // Kept apart from the volume because syncFromSources() multiplies it by the source's current
  // volume each frame: a scale of 0.5 at volume 0.8 plays at 0.4.
  v.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
  v.volume = v.volumeScale * effectiveVolume();
  v.music = music;
  v.pitch = pitch;
  v.oneShot = true;
  v.source = id();
  v.position = transform()->position();
  AudioSystem::of(engine()).play(std::move(v));
}

void AudioSource::PlayOneShotNamed(std::string soundName) {
  std::string err;
  auto c = engine().loadAsset<AudioClip>(soundName, &err);
  if (!c) {
    engine().log().error("PlayOneShot: " + err, gameObject()->logPath());
    return;
  }
  PlayOneShot(std::move(c));
}

bool AudioSource::isPlaying() const {
  auto* audio = engine().module<AudioSystem>();
  return audio && audio->sourcePlaying(id());
}

float AudioSource::time() const {
  // voice_ is not cleared when a clip ends by itself; the lookup then comes back empty and
  // startAt_, which Play() reset, is returned.
  if (voice_)
    if (auto* audio = engine().module<AudioSystem>())
      if (auto v = audio->voice(voice_)) return v->seconds();
  return startAt_;
}

void AudioSource::setTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  seconds = std::max(seconds, 0.0f);
  if (voice_)
    if (auto* audio = engine().module<AudioSystem>())
      if (audio->voice(voice_)) {
        audio->seek(voice_, seconds);
        return;
      }
  startAt_ = clip ? std::min(seconds, clip->length()) : seconds;
}

void AudioSource::playClipAtPoint(Engine& engine, const Asset<AudioClip>& c, Vector3 position, float volume) {
  playClipAtPoint(engine, c.ptr, position, volume);
}

void AudioSource::playClipAtPoint(Engine& engine, std::shared_ptr<const AudioClip> c, Vector3 position, float volume) {
  if (!c) return;
  AudioSystem::of(engine).playClipAtPoint(std::move(c), position, volume);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// ---- listener ------------------------------------------------------------------------------

float AudioListener::volume(Engine& engine) { return AudioSystem::of(engine).listenerVolume(); }
void AudioListener::setVolume(Engine& engine, float v) { AudioSystem::of(engine).setListenerVolume(v); }
bool AudioListener::pause(Engine& engine) { return AudioSystem::of(engine).listenerPaused(); }
void AudioListener::setPause(Engine& engine, bool paused) { AudioSystem::of(engine).setListenerPaused(paused); }

}  // namespace sx
