#pragma once
// The automatic player (--autoplay): each frame it looks at the game as a person would (Sight),
// lets an advertisement, the level's screens or those before a level have its attention when one
// is up, else the first goal with something to do in sight, and acts through a player's controls
// only (Hands).
// It never writes a game field or calls a component, so what it completes a person can
// complete. Its choices come from its own generator seeded with --seed, so with the fixed
// frame time a run repeats.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/Ads.h"
#include "app/autoplay/FrontScreens.h"
#include "app/autoplay/Goal.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/LevelScreens.h"
#include "app/autoplay/Sight.h"
#include "app/autoplay/SkillUse.h"
#include "engine/core/Object.h"
#include "engine/random/Random.h"

namespace sx {

class Engine;
class GameObject;

class Autoplay {
public:
  Autoplay(Engine& engine, uint64_t seed);
  // Installs the player as an input source of the engine.
  void install();
  // One frame: look, decide, act. Runs during the frame's input.
  void frame();

  // What it is about ("Start", "kill", "score", "idle"), for the log and tests.
  const std::string& doing() const { return doing_; }

private:
  void setDoing(const std::string& what);

  Engine& engine_;
  Random random_;
  Hands hands_;
  Ads ads_;
  LevelScreens screens_;
  FrontScreens front_;
  std::vector<std::unique_ptr<Goal>> goals_;
  SkillUse skills_;
  Sight sight_;  // its storage is kept from frame to frame
  Ref<GameObject> creature_;  // the player's own, known once it has been seen tagged "Player"
  std::string doing_ = "idle";
};

}  // namespace sx
