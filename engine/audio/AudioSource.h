#pragma once
// A component that plays clips through the engine's AudioSystem.
//
// Scene entry: {"type": "AudioSource", "clip": "coin", "volume": 0.8, "pitch": 1,
//               "loop": false, "playOnAwake": false, "mute": false, "music": false}
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace sx {

class AudioSource : public Component {
public:
  Asset<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // 0..3
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  bool music = false;  // heard at the player's music volume instead of the effects volume

  static void describe(Describe<AudioSource>& d) {
    d.SX_FIELD(clip)
        .SX_FIELD(volume)
        .SX_FIELD(pitch)
        .SX_FIELD(loop)
        .SX_FIELD(playOnAwake)
        .SX_FIELD(mute)
        .SX_FIELD(music)
        .SX_OP(Play)
        .SX_OP(Stop)
        .SX_OP(Pause)
        .SX_OP(UnPause)
        .op("PlayOneShot", &AudioSource::PlayOneShotNamed);
  }

  // Plays `clip` from the start (or from the time set while stopped); a playing clip restarts.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip over whatever is playing, at volume x volumeScale; Stop() ends it too.
  void PlayOneShot(const Asset<AudioClip>& c, float volumeScale = 1);
  void PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
  // By-name form for messages, animation events and buttons: a sound name from content/sounds.
  void PlayOneShotNamed(std::string soundName);

  // The clip or a one-shot is playing (a paused clip is not).
  bool isPlaying() const;
  // Seconds into the clip; set while stopped, it is where the next Play() starts.
  float time() const;
  void setTime(float seconds);

  // A one-shot at a world position that belongs to no source; it plays to its end.
  static void playClipAtPoint(Engine& engine, const Asset<AudioClip>& c, Vector3 position, float volume = 1);
  static void playClipAtPoint(Engine& engine, std::shared_ptr<const AudioClip> c, Vector3 position, float volume = 1);

  // Volume as heard before the listener's: 0 when muted.
  float effectiveVolume() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  uint32_t voice_ = 0;  // the clip's voice, 0 when none
  float startAt_ = 0;
};

}  // namespace sx
