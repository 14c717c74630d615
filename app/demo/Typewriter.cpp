/*
 * Start empties the shown text and launches a routine that refills it character by character,
 * while OnGUI draws what has arrived so far.
 */
#include "app/demo/Typewriter.h"

#include "engine/gui/DrawList.h"

namespace sx {

SX_COMPONENT(Typewriter);

void Typewriter::Start() {
  shown.clear();
  shown.reserve(text.size());
  startRoutine(type());
}

Routine Typewriter::type() {
  for (char c : text) {
    shown += c;
    co_await seconds(secondsPerCharacter);
  }
  engine().log().info("typed \"" + text + "\"");
}

void Typewriter::OnGUI() { engine().gui().label(rect, shown); }

}  // namespace sx
