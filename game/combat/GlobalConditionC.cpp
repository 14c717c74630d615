/*
 * Compares one entry of a shared event table with a threshold and acts on a target once it is
 * reached. Start and Update both lead to CheckCondition, depending on their switches. The table
 * and flags are static, so all instances see the same values until ResetShared clears them.
 */
#include "game/combat/GlobalConditionC.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(GlobalConditionC);

void GlobalConditionC::ResetShared() {
  eventVar.fill(0);
  freezeAll = freezePlayer = interacting = false;
  playerId = 0;
}

void GlobalConditionC::Start() {
  if (checkFromStart) CheckCondition();
}

void GlobalConditionC::Update() {
  if (keepUpdate) CheckCondition();
}

void GlobalConditionC::CheckCondition() {
  if (gameObject()->destroyQueued()) return;  // passed already this frame
  if (eventId < 0 || eventId >= int(eventVar.size())) {
    // An event outside the table can never pass; say so once instead of reading past it.
    if (!warned_) {
      warned_ = true;
      engine().log().warning("Please assign an eventId from 0 to " + std::to_string(eventVar.size() - 1) + " on " +
                                 gameObject()->name,
                             gameObject()->path());
    }
    return;
  }
  // Reaching or exceeding the value passes: with conditionValue 2, an entry of 2 or 3 passes and 1
  // does not. With keepUpdate on and destroyWhenPass off, the action repeats each frame while this
  // holds.
  if (eventVar[size_t(eventId)] < conditionValue) return;
  switch (eventAction) {
    case 0:
      if (targetObject) {
        GameObject* spawned =
            engine().instantiate(*targetObject, transform()->position(), transform()->rotation());
        // The message goes to the new copy, not to the template it was made from.
        if (!sendMsgTo.empty()) spawned->sendMessage(sendMsgTo);
      }
      break;
    case 1:
      if (targetObject) {
        targetObject->setActive(true);
        if (!sendMsgTo.empty()) targetObject->sendMessage(sendMsgTo);
      }
      break;
    case 2:
      if (targetObject) engine().destroy(targetObject.get());
      break;
    case 3:
      if (targetObject && !sendMsgTo.empty()) targetObject->sendMessage(sendMsgTo);
      break;
    default: break;
  }
  // Applies even when the target is unset or the action is unknown, since passing depends on the
  // counter alone.
  if (destroyWhenPass) engine().destroy(gameObject());
}

}  // namespace sx
