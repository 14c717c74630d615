#pragma once
// Flags shared by the whole scene. Only the static flags are here so far; the per-object event
// checks come with the health displays.
#include <array>

#include "engine/core/Component.h"

namespace sx {

class GlobalConditionC : public Behaviour {
public:
  static inline std::array<int, 20> eventVar{};
  static inline bool freezeAll = false;     // stops the creature and the AI
  static inline bool freezePlayer = false;  // also blocks new status effects
  static inline bool interacting = false;
  static inline int playerId = 0;

  static void describe(Describe<GlobalConditionC>&) {}
};

}  // namespace sx
