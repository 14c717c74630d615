/*
 * Pairs each departure with one return, using away_ to ignore repeated calls of either kind.
 */
#include "platform/AppLife.h"

#include "engine/audio/AudioListener.h"
#include "engine/prefs/Prefs.h"

namespace sx {

AppLife& AppLife::of(Engine& engine) {
  if (auto* m = engine.module<AppLife>()) return *m;
  return engine.addModule<AppLife>(engine);
}

void AppLife::leave() {
  // A second call would find the sound already paused and clear pausedSound_, leaving the game
  // silent on return.
  if (away_) return;
  away_ = true;
  ++leaves_;
  // A sound the game had paused itself stays paused on return.
  pausedSound_ = !AudioListener::pause(engine_);
  if (pausedSound_) AudioListener::setPause(engine_, true);
  engine_.prefs().commit();
  engine_.log().info("the player left the game: sound paused");
}

void AppLife::enter() {
  if (!away_) return;
  away_ = false;
  if (pausedSound_) AudioListener::setPause(engine_, false);
  pausedSound_ = false;
  engine_.log().info("the player came back");
}

}  // namespace sx
