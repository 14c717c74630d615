#pragma once
// A state machine description from content/animators/NAME.json:
//
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0},
//                   {"name": "Jump", "type": "trigger"}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "idle"},
//                           {"name": "Walk", "clip": "walk", "speed": 1.5, "loop": true}],
//                "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.1,
//                                 "conditions": [{"param": "Speed", "mode": "Greater", "threshold": 0.1}]},
//                                {"from": "Any", "to": "Jump", "conditions": [{"param": "Jump", "mode": "If"}]},
//                                {"from": "Land", "to": "Idle", "exitTime": 0.9}]}],
//    "clips": { ...see AnimationClip.h... }}
//
// parameters: type float | int | bool | trigger; default 0 / false.
// layers: the first is the base layer (always full weight); later layers have "weight" (1)
//   and override the base on the transforms they animate. defaultState: the first state when
//   absent.
// states: name, clip (a name in "clips", or none for an empty one-second state), speed (1),
//   loop (the clip's).
// transitions: from a state name or "Any" (Any-state transitions are tried first), to a state;
//   all conditions must hold: If / IfNot (bool, trigger), Greater / Less (float, int),
//   Equals / NotEqual (int) against threshold. exitTime: the normalised time from which it may
//   fire (once per loop when below 1 in a looping state); hasExitTime is true when exitTime is
//   given. duration: seconds of cross-fade. offset: normalised start time in the target state.
//   canTransitionToSelf (false): lets an Any-state transition restart the state it is in.
//   A transition needs conditions or an exit time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace sx {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = -1;  // index in the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 = Any
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
  float offset = 0;
  bool canTransitionToSelf = false;
};

struct AnimatorStateDef {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
  bool loop = false;
  float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorLayerDef {
  std::string name;
  float weight = 1;
  int defaultState = 0;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;  // Any-state ones first, each group in file order

  int stateIndex(std::string_view stateName) const;
};

class AnimatorController {
public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayerDef> layers;
  AnimationClipSet clips;

  int parameterIndex(std::string_view paramName) const;
  // Distinct clips the base layer's states play.
  int baseLayerClipCount() const;

  // Throws LoadError naming ctx.file and the JSON path.
  static std::shared_ptr<AnimatorController> fromJson(const Json& doc, std::string name, LoadContext& ctx);
  static std::shared_ptr<const AnimatorController> loadAsset(Engine& engine, std::string_view name, std::string& error);
  static Asset<AnimatorController> asset(Engine& engine, std::string_view name, std::string* error = nullptr);
};

}  // namespace sx
