#pragma once
// Key-framed clips that move named child transforms, and the pose rig that applies them.
//
// Clips live in content/animators/NAME.json under "clips" (an animator file, or a file with
// only clips for the legacy Animation component):
//
//   "clips": {
//     "walk": {"length": 1.0, "loop": true,
//              "curves": [{"path": "LegL", "property": "localEulerAngles",
//                          "keys": [[0, [0, 0, 0]], [0.5, [30, 0, 0]], [1, [0, 0, 0]]]}],
//              "events": [{"time": 0.5, "call": "footstepSound", "arg": "left"}]}
//   }
//
// path: slash-separated child names from the animated object ("" or "." for the object itself).
// property: localPosition | localEulerAngles | localScale; keys: [time, [x, y, z]] with rising
// times, linearly interpolated, held before the first and after the last. length: seconds,
// the last key time when absent. events: a by-name operation sent to the animated object's
// components (GameObject::sendMessage) each time playback passes `time`, with the optional
// argument (number, string or boolean).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Value.h"

namespace sx {

enum class AnimProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct AnimationCurve3 {
  std::string path;
  AnimProperty property = AnimProperty::LocalPosition;
  std::vector<float> times;
  std::vector<Vector3> values;
  Vector3 sample(float t) const;
};

struct AnimationEvent {
  float time = 0;
  std::string call;
  Value arg;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationCurve3> curves;
  std::vector<AnimationEvent> events;  // by time

  // Appends the events passed while playback moved from `from` to `to` seconds (unwrapped;
  // looping clips pass their events once per loop). Half-open: [from, to).
  void eventsBetween(double from, double to, bool looping, std::vector<const AnimationEvent*>& out) const;
};

// The clips of one file, by name.
struct AnimationClipSet {
  std::string name;
  std::vector<std::shared_ptr<const AnimationClip>> clips;  // file order

  std::shared_ptr<const AnimationClip> find(std::string_view clipName) const;

  // Reads a "clips" object; throws LoadError with the JSON path.
  static void readClips(const Json& j, AnimationClipSet& out, LoadContext& ctx);
  // The "clips" of <content>/animators/NAME.json.
  static std::shared_ptr<const AnimationClipSet> loadAsset(Engine& engine, std::string_view name, std::string& error);
  static Asset<AnimationClipSet> asset(Engine& engine, std::string_view name, std::string* error = nullptr);
};

// Which transforms a curve may move (legacy mixing transforms); empty allows all.
struct MixingMask {
  struct Entry {
    std::string path;
    Ref<Transform> target;
    bool recursive = true;
    bool byPath = true;  // found from the root on first use
  };
  std::vector<Entry> entries;
  bool allows(const Transform* t, Transform* root);
};

// The transform properties a set of clips moves under one root, and this frame's pose of them.
// Layers are added from the lowest up; within a layer clips add by weight (normalised when
// the weights pass 1), and a layer replaces what is below it by its total weight. A channel
// nothing animated this frame goes back to its value from before it was first animated
// (writeDefaults), or is left alone.
class PoseRig {
public:
  bool writeDefaults = true;

  void clear();
  void beginFrame();
  void beginLayer();
  void add(const AnimationClip& clip, float clipTime, float weight, Transform* root, MixingMask* mask = nullptr);
  // Finds the clip's nodes under `root` ahead of its first add (which would otherwise do it).
  void prepare(const AnimationClip& clip, Transform* root) { bind(clip, root); }
  void endLayer(float layerWeight);
  void apply();

private:
  struct Channel {
    Ref<Transform> target;
    AnimProperty property;
    Vector3 rest;
    Vector3 value;
    Vector3 layerSum;
    float layerWeight = 0;
    bool animated = false;  // by some layer this frame
  };
  const std::vector<int>& bind(const AnimationClip& clip, Transform* root);
  static Vector3 read(const Transform& t, AnimProperty p);

  std::vector<Channel> channels_;
  std::unordered_map<const AnimationClip*, std::vector<int>> bound_;
  std::vector<int> touched_;  // channels the open layer added to
};

}  // namespace sx
