/*
 * Keeps the list of playing voices and moves them by frame time or by a device that pulls mix().
 * One mutex guards the voices, volumes and pause, since mix() may run on a device thread. A voice
 * that ends is first marked finished, then taken out by removeFinished() at the end of the frame,
 * while the stop calls take theirs out at once. Backends are told of starts and stops after the
 * lock is released, from copies or moved-out voices.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace sx {

RecordingBackend::RecordingBackend() {
  constexpr size_t kUsualLength = 48;  // a clip's name or an object's path, mostly
  plays.reserve(kKept);
  spare_.resize(kKept);
  for (Play& p : spare_) {
    p.clip.reserve(kUsualLength);
    p.source.reserve(kUsualLength);
  }
}

// Fills the record from the spare entries first; once kKept are held, the rotation brings the
// oldest entry to the back to be overwritten, so start 1025 replaces start 1.
void RecordingBackend::play(const Voice& v) {
  if (plays.size() >= kKept) {
    std::rotate(plays.begin(), plays.begin() + 1, plays.end());
  } else if (!spare_.empty()) {
    plays.push_back(std::move(spare_.back()));
    spare_.pop_back();
  } else {
    plays.emplace_back();
  }
  // A reused entry still holds an older sound's values, so each field is written and the strings
  // are cleared when there is no clip or source.
  Play& p = plays.back();
  if (v.clip) p.clip.assign(v.clip->name);
  else p.clip.clear();
  p.volume = v.volume;
  p.pitch = v.pitch;
  p.loop = v.loop;
  p.oneShot = v.oneShot;
  p.frame = v.frame;
  p.position = v.position;
  // The source's object as it is named now, while it plays.
  if (auto* source = dynamic_cast<const Component*>(Object::find(v.source))) source->gameObject()->pathInto(p.source);
  else p.source.clear();
}

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<RecordingBackend>()) {
  // Room for a loud fight's sounds at once, so a new peak of them costs no allocation.
  constexpr size_t kUsualVoices = 128;
  voices_.reserve(kUsualVoices);
  finished_.reserve(kUsualVoices);
  stopped_.reserve(kUsualVoices);
}
// The backend may own a device thread that calls mix(): it goes first, while the voices and the
// mutex still exist.
AudioSystem::~AudioSystem() { backend_.reset(); }

AudioSystem& AudioSystem::of(Engine& engine) {
  if (auto* a = engine.module<AudioSystem>()) return *a;
  return engine.addModule<AudioSystem>(engine);
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  // Declared before the lock so that it is destroyed after the unlock: a backend whose destructor
  // waits for a device thread inside mix() would otherwise deadlock.
  std::unique_ptr<AudioBackend> old;
  std::lock_guard lock(mutex_);
  old = std::move(backend_);
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingBackend>();
}

float AudioSystem::listenerVolume() const {
  std::lock_guard lock(mutex_);
  return listenerVolume_;
}
void AudioSystem::setListenerVolume(float v) {
  std::lock_guard lock(mutex_);
  listenerVolume_ = std::isfinite(v) ? Mathf::Clamp01(v) : 1.0f;
}
float AudioSystem::musicVolume() const {
  std::lock_guard lock(mutex_);
  return musicVolume_;
}
float AudioSystem::effectsVolume() const {
  std::lock_guard lock(mutex_);
  return effectsVolume_;
}
void AudioSystem::setMusicVolume(float v) {
  std::lock_guard lock(mutex_);
  musicVolume_ = std::isfinite(v) ? Mathf::Clamp01(v) : 1.0f;
}
void AudioSystem::setEffectsVolume(float v) {
  std::lock_guard lock(mutex_);
  effectsVolume_ = std::isfinite(v) ? Mathf::Clamp01(v) : 1.0f;
}
bool AudioSystem::listenerPaused() const {
  std::lock_guard lock(mutex_);
  return listenerPaused_;
}
void AudioSystem::setListenerPaused(bool paused) {
  std::lock_guard lock(mutex_);
  listenerPaused_ = paused;
}

uint32_t AudioSystem::play(Voice v) {
  // 0 is never a voice's id, so callers can store it as "no voice". Refusing empty clips also
  // keeps the fmod by clip length in mix() and advance() from dividing by zero.
  if (!v.clip || v.clip->samples.empty()) return 0;
  v.frame = engine_.time().frameCount();
  v.finished = false;
  v.pitch = std::isfinite(v.pitch) ? std::clamp(v.pitch, 0.0f, 3.0f) : 1.0f;
  // Has no upper limit here; mix() clamps the sum instead.
  v.volume = std::isfinite(v.volume) ? std::max(v.volume, 0.0f) : 0.0f;
  Voice copy;
  {
    std::lock_guard lock(mutex_);
    v.id = nextId_++;
    // Skips 0 when the counter wraps.
    if (nextId_ == 0) nextId_ = 1;
    voices_.push_back(v);
    copy = voices_.back();
  }
  backend_->play(copy);
  return copy.id;
}

uint32_t AudioSystem::playClipAtPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume) {
  Voice v;
  v.clip = std::move(clip);
  v.volumeScale = volume;
  v.volume = volume;
  v.oneShot = true;
  v.position = position;
  return play(std::move(v));
}

void AudioSystem::stop(uint32_t id) {
  std::optional<Voice> stopped;
  {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size(); ++i)
      if (voices_[i].id == id) {
        stopped = std::move(voices_[i]);
        voices_.erase(voices_.begin() + long(i));
        break;
      }
  }
  if (stopped) backend_->stop(*stopped);
}

void AudioSystem::stopSource(ObjectId source) {
  // Kept between calls: a sound cut short on every pooled copy's return needs no new list.
  std::vector<Voice> stopped = std::move(stopped_);
  stopped.clear();
  {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size();) {
      if (voices_[i].source == source) {
        stopped.push_back(std::move(voices_[i]));
        // The next voice slides into slot i, so i stays put.
        voices_.erase(voices_.begin() + long(i));
      } else {
        ++i;
      }
    }
  }
  for (auto& v : stopped) backend_->stop(v);
  stopped.clear();
  stopped_ = std::move(stopped);
}

void AudioSystem::pauseSource(ObjectId source, bool paused) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.source == source) v.paused = paused;
}

void AudioSystem::seek(uint32_t id, float seconds) {
  std::lock_guard lock(mutex_);
  // Counts in clip time, whatever the pitch. A time past the end puts the cursor at the end, where
  // the next move finishes the voice or wraps a loop.
  for (auto& v : voices_)
    if (v.id == id && std::isfinite(seconds))
      v.cursor = std::clamp(double(seconds) * v.clip->rate, 0.0, double(v.clip->samples.size()));
}

std::optional<Voice> AudioSystem::voice(uint32_t id) const {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id && !v.finished) return v;
  return std::nullopt;
}

bool AudioSystem::sourcePlaying(ObjectId source) const {
  std::lock_guard lock(mutex_);
  // The listener's pause is not looked at: under it a source still counts as playing.
  for (auto& v : voices_)
    if (v.source == source && !v.finished && !v.paused) return true;
  return false;
}

int AudioSystem::voiceCount() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& v : voices_) n += !v.finished;
  return n;
}

void AudioSystem::mix(float* out, int frames, int rate) {
  if (!out || frames <= 0) return;
  // Comes before the other early returns so that they leave silence, not old buffer contents.
  std::fill(out, out + frames, 0.0f);
  if (rate <= 0) return;
  std::lock_guard lock(mutex_);
  if (listenerPaused_) return;
  for (Voice& v : voices_) {
    if (v.finished || v.paused) continue;
    const std::vector<float>& s = v.clip->samples;
    const double n = double(s.size());
    // Clip samples per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz device gives 0.5.
    // Pitch 0 gives 0, and the voice holds its place unheard.
    const double step = double(v.pitch) * v.clip->rate / rate;
    const float gain = v.volume * listenerVolume_ * (v.music ? musicVolume_ : effectsVolume_);
    if (step <= 0) continue;
    for (int i = 0; i < frames; ++i) {
      if (v.cursor >= n) {
        if (!v.loop) {
          v.finished = true;
          break;
        }
        // Keeps the part beyond the end, so a loop stays in time: with 100 samples, 100.5 becomes
        // 0.5.
        v.cursor = std::fmod(v.cursor, n);
      }
      size_t a = size_t(v.cursor);
      double frac = v.cursor - double(a);
      // The sample after the last is the first of the next loop, or silence.
      float next = a + 1 < s.size() ? s[a + 1] : (v.loop ? s[0] : 0.0f);
      // Linear interpolation: at cursor 10.25 between samples 0.2 and 0.6 the value is 0.3.
      out[i] += gain * float(s[a] + (next - s[a]) * frac);
      v.cursor += step;
    }
    // Catches a voice whose last step reached the end just as the buffer filled; it would
    // otherwise count as playing until the next mix().
    if (!v.loop && v.cursor >= n) v.finished = true;
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Runs with the mutex held, and the mutex is not recursive, so effectiveVolume() must not call
// back into this system. A change to the source's music flag is not picked up by voices already
// playing.
void AudioSystem::syncFromSources() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!v.source) continue;
    auto* src = dynamic_cast<AudioSource*>(Object::find(v.source));
    if (!src) {
      v.finished = true;  // the source went; its sounds go with it
      continue;
    }
    v.volume = v.volumeScale * src->effectiveVolume();
    // One-shots follow the source's volume but keep the pitch they started with.
    if (!v.oneShot) {
      v.pitch = std::isfinite(src->pitch) ? std::clamp(src->pitch, 0.0f, 3.0f) : 1.0f;
      v.loop = src->loop;
    }
  }
}

void AudioSystem::advance(double seconds) {
  std::lock_guard lock(mutex_);
  if (listenerPaused_ || seconds <= 0) return;
  for (Voice& v : voices_) {
    if (v.finished || v.paused) continue;
    double n = double(v.clip->samples.size());
    // 0.02 s of a 22050 Hz clip at pitch 2 moves the cursor by 882 samples.
    v.cursor += seconds * v.clip->rate * v.pitch;
    if (v.cursor >= n) {
      if (v.loop) v.cursor = std::fmod(v.cursor, n);
      else v.finished = true;
    }
  }
}

void AudioSystem::removeFinished() {
  std::vector<Voice>& done = finished_;
  done.clear();
  {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size();) {
      if (voices_[i].finished) {
        done.push_back(std::move(voices_[i]));
        voices_.erase(voices_.begin() + long(i));
      } else {
        ++i;
      }
    }
  }
  for (auto& v : done) backend_->stop(v);
  // Lets go of the clips now but keeps the list's capacity.
  done.clear();
}

void AudioSystem::endFrame() {
  // Goes first so that a voice whose source is gone is removed in this same frame. advance() is
  // skipped for a pulling device, since both would move the cursor and the sound would run too
  // fast.
  syncFromSources();
  if (!backend_->pullsMix()) advance(engine_.time().unscaledDeltaTime());
  removeFinished();
}

void AudioSystem::sceneUnloaded() {
  // Sounds placed in the world belong to the scene; a kept source keeps its sounds.
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
      if (!v.source) v.finished = true;
  }
  // Finishes the voices whose source can no longer be found, so they leave together with the ones
  // marked above.
  syncFromSources();
  removeFinished();
}

}  // namespace sx
