/*
 * Finds the engine's Screen module, adding one on first request.
 */
#include "platform/Screen.h"

namespace sx {

Screen& Screen::of(Engine& engine) {
  if (auto* m = engine.module<Screen>()) return *m;
  return engine.addModule<Screen>();
}

}  // namespace sx
