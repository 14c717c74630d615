#pragma once
// The legacy clip player: named clips from one file, each with its own state (time, speed,
// layer, weight, wrap mode, mixing transforms), played, faded and queued by name.
//
// Scene entry: {"type": "Animation", "clips": "door", "clip": "open",
//               "playAutomatically": true, "wrapMode": "Default"}
// clips: an animator-style file content/animators/NAME.json (only its "clips" are read).
// clip: the clip Play() and playAutomatically start.
//
// Each Update the playing states move by deltaTime x speed, fades move their weights, a
// finished Once clip stops (rewound), and the pose is written: layers from the lowest up, a
// higher layer replacing the lower ones on the transforms it animates; within a layer weights
// blend. A state with mixing transforms moves only those transforms (and their children when
// recursive). Transforms no playing clip animates keep whatever pose they have.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace sx {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

class AnimationState {
public:
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
  int layer = 0;
  float weight = 0;
  WrapMode wrapMode = WrapMode::Default;  // Default: the component's, then the clip's loop flag
  float time = 0;                         // seconds since it started, unwrapped
  bool enabled = false;                   // playing

  float length() const { return clip ? clip->length : 0.0f; }
  float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
  void setNormalizedTime(float t) { time = t * length(); }
  // Limits the state to a child (by path from the animated object) or a transform.
  void AddMixingTransform(std::string_view path, bool recursive = true);
  void AddMixingTransform(Transform* t, bool recursive = true);
  void RemoveMixingTransform(std::string_view path);

private:
  friend class Animation;
  MixingMask mask_;
  float fadeTarget_ = 1;
  float fadeSpeed_ = 0;  // weight per second; 0 = no fade
  bool stopWhenFaded_ = false;
};

class Animation : public Component {
public:
  Asset<AnimationClipSet> clips;
  std::string clip;  // the default clip
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;

  static void describe(Describe<Animation>& d);

  // Stops the others of its layer and plays it; a clip already playing is not rewound.
  bool Play(std::string_view name);
  bool Play();  // the default clip
  // Fades the clip in and the others of its layer out over fadeLength seconds.
  bool CrossFade(std::string_view name, float fadeLength = 0.3f);
  // Fades a clip's weight toward targetWeight without touching the others.
  bool Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
  // Plays the clip once everything playing now has stopped (at once when nothing plays).
  bool PlayQueued(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  void Rewind(std::string_view name);
  bool IsPlaying(std::string_view name);
  bool isPlaying();

  AnimationState* state(std::string_view name);
  AnimationState* operator[](std::string_view name) { return state(name); }
  int clipCount();
  // Writes the pose of the playing clips now, without moving time.
  void Sample();

  // By-name forms for messages and buttons.
  void PlayNamed(std::string name) { Play(name); }
  void CrossFadeNamed(std::string name) { CrossFade(name); }
  void PlayQueuedNamed(std::string name) { PlayQueued(name); }
  void StopAll() { Stop(); }

  // Moves the playing clips by dt seconds and writes the pose; Update calls it.
  void advance(float dt);

  void Start() override;
  void Update() override;

private:
  bool ready();
  WrapMode wrapOf(const AnimationState& s) const;
  float sampleTime(const AnimationState& s) const;
  void stopState(AnimationState& s);
  void pose();

  const AnimationClipSet* built_ = nullptr;
  std::shared_ptr<const AnimationClipSet> keep_;
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<std::string> queue_;
  PoseRig rig_;
  // The layers posed this frame and the states ending in it, kept so a steady frame allocates nothing.
  std::vector<int> layers_;
  std::vector<AnimationState*> ending_;
  std::vector<const AnimationEvent*> events_;
  std::vector<const AnimationEvent*> spareEvents_;  // the room of the list last sent
};

}  // namespace sx

SX_ENUM(sx::WrapMode, "Default", "Once", "Loop", "PingPong", "ClampForever");
