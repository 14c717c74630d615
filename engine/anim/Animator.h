#pragma once
// Runs an AnimatorController on its object: parameters, one state per layer, transitions,
// cross-fades, clip poses on the child transforms and animation events.
//
// Scene entry: {"type": "Animator", "controller": "spinner", "speed": 1,
//               "applyRootMotion": false, "updateMode": "Normal"}
//
// Each Update: every layer's state time moves by deltaTime x speed x the state's speed (unscaled
// time in UnscaledTime mode), a finished cross-fade lands, then the layer's transitions are
// tried (Any-state first, in file order; the first that holds fires and consumes its
// triggers), then the pose is written and the events passed are sent as messages.
// While a cross-fade runs the current state is still the one it leaves; nextState() is the
// target. Disabling the component resets parameters and states when it is next used.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace sx {

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };

struct AnimatorStateInfo {
  std::string name;      // empty when there is no state
  std::string fullPath;  // "Base Layer.Idle"
  float normalizedTime = 0;  // loops count up: 2.5 is half way through the third loop
  float length = 0;          // seconds of the state's clip
  float speed = 1;
  bool loop = false;
  bool isName(std::string_view n) const { return !name.empty() && (n == name || n == fullPath); }
};

class Animator : public Component {
public:
  Asset<AnimatorController> controller;
  float speed = 1;
  bool applyRootMotion = false;  // kept for scene files; there is no root motion
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  static void describe(Describe<Animator>& d);

  // Parameters. A name the controller lacks, or of another type, writes nothing (one warning).
  void SetFloat(std::string_view name, float v);
  void SetInteger(std::string_view name, int v);
  void SetBool(std::string_view name, bool v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name);
  int GetInteger(std::string_view name);
  bool GetBool(std::string_view name);  // triggers read as set or not
  bool hasParameter(std::string_view name);

  // Jumps to a state now; layer -1 finds the first layer that has it. False when none does.
  bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
  // Fades from the current state into `state` over `duration` seconds.
  bool CrossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = 0);
  // By-name form for messages and buttons.
  void PlayNamed(std::string state) { Play(state); }

  AnimatorStateInfo currentState(int layer = 0);
  AnimatorStateInfo nextState(int layer = 0);
  bool isInTransition(int layer = 0);
  int layerCount();
  std::string layerName(int layer);
  float GetLayerWeight(int layer);
  void SetLayerWeight(int layer, float w);
  // Distinct clips of the base layer's states; clips the current state plays (0 or 1).
  int baseLayerClipCount();
  int currentClipCount(int layer = 0);

  // Moves the machine by `dt` seconds (before speed) and writes the pose; Update calls it.
  void advance(float dt);

  void Update() override;
  void OnDisable() override;

private:
  struct LayerRun {
    int state = 0;
    double time = 0, prevTime = 0;  // seconds into the state, unwrapped
    int next = -1;
    double nextTime = 0, nextPrevTime = 0;
    float fade = 0, fadeDuration = 0;
    float weight = 1;
  };
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };

  bool ready();
  void reset();
  // triggerReads: a trigger parameter answers as a bool.
  ParamValue* param(std::string_view name, AnimatorParameterType type, const char* what, bool triggerReads = false);
  bool conditionsHold(const AnimatorTransition& t) const;
  bool exitTimeReached(const AnimatorTransition& t, const LayerRun& run, const AnimatorStateDef& s) const;
  void startTransition(LayerRun& run, const AnimatorLayerDef& def, int to, float duration, float normalizedTime);
  AnimatorStateInfo info(int layer, int state, double time) const;
  static float clipTime(const AnimatorStateDef& s, double time);

  const AnimatorController* built_ = nullptr;
  std::shared_ptr<const AnimatorController> keep_;  // what the runtime state was built for
  std::vector<ParamValue> params_;
  std::vector<LayerRun> layers_;
  PoseRig rig_;
  std::set<std::string, std::less<>> warned_;
  std::vector<const AnimationEvent*> events_;
  std::vector<const AnimationEvent*> spareEvents_;  // the room of the list last sent
};

}  // namespace sx

SX_ENUM(sx::AnimatorUpdateMode, "Normal", "AnimatePhysics", "UnscaledTime");
