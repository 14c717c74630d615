#pragma once
// Flags shared by the whole scene, and a per-object check of one event counter that spawns,
// shows, removes or messages a target once the counter reaches a value.
#include <array>
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class GlobalConditionC : public Behaviour {
public:
  static inline std::array<int, 20> eventVar{};
  static inline bool freezeAll = false;     // stops the creature and the AI
  static inline bool freezePlayer = false;  // also blocks new status effects
  static inline bool interacting = false;
  static inline int playerId = 0;

  int eventId = 1;         // entry of eventVar
  int conditionValue = 1;  // passes when the entry is at least this
  Ref<GameObject> targetObject;
  int eventAction = 0;     // 0 spawn, 1 activate, 2 destroy, 3 message
  std::string sendMsgTo;
  bool keepUpdate = false;
  bool checkFromStart = true;
  bool destroyWhenPass = true;

  static void describe(Describe<GlobalConditionC>& d) {
    d.SX_FIELD(eventId)
        .SX_FIELD(conditionValue)
        .SX_FIELD(targetObject)
        .SX_FIELD(eventAction)
        .SX_FIELD(sendMsgTo)
        .SX_FIELD(keepUpdate)
        .SX_FIELD(checkFromStart)
        .SX_FIELD(destroyWhenPass)
        .SX_OP(CheckCondition);
  }

  void Start() override;
  void Update() override;
  void CheckCondition();

  // Puts every shared flag back to its initial value (a new run, or a test).
  static void ResetShared();

private:
  bool warned_ = false;
};

}  // namespace sx
