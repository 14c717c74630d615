#pragma once
// The app's life beside the game: the player leaving it (the window losing focus or being
// minimised, the phone sending the app to the background) and coming back. Leaving pauses the
// sound and commits the preferences at once (the process may be killed while away); coming back
// resumes the sound. Game code that must stop while the player is away (a level's fight) reads
// leaves() and pauses itself when the count moves on.
//
// installControls feeds it from the window's events; tests call leave() and enter().
#include <cstdint>

#include "engine/core/Engine.h"

namespace sx {

class AppLife final : public EngineModule {
public:
  explicit AppLife(Engine& engine) : engine_(engine) {}
  static AppLife& of(Engine& engine);

  void leave();
  void enter();
  bool away() const { return away_; }
  // Times the player has left since the engine started.
  uint64_t leaves() const { return leaves_; }

private:
  Engine& engine_;
  bool away_ = false;
  bool pausedSound_ = false;  // the sound was playing when the player left
  uint64_t leaves_ = 0;
};

}  // namespace sx
