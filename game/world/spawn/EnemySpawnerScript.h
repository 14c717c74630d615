#pragma once
// Drops a batch of five enemies onto the ground near the player, one every `delay` seconds,
// once per scene start.
#include <vector>

#include "engine/core/Template.h"

namespace sx {

class LoadContext;

// One batch's settings.
struct EnemyData {
  std::vector<Template> Enemies;  // templates to choose from, all of them equally likely
  float Radius = 60;              // upper bound of the offset from the player on x and on z; 50 is the lower
  float delay = 2;                // seconds before each spawn

  static void describe(Describe<EnemyData>& d) { d.SX_FIELD(Enemies).SX_FIELD(Radius).SX_FIELD(delay); }
};

class EnemySpawnerScript : public Behaviour {
public:
  static constexpr int kBatch = 5;
  static constexpr float kMinOffset = 50;  // enemies land at least this far off on each axis
  static constexpr float kDropHeight = 20;  // searched for ground from this far above the player
  static constexpr float kGroundSearch = 1000;

  Ref<GameObject> Player;              // found by the tag "Player" when left empty
  std::vector<EnemyData> enemyToSpawn{1};  // only the first entry is used

  static void describe(Describe<EnemySpawnerScript>& d) { d.SX_FIELD(Player).SX_FIELD(enemyToSpawn); }
  static void validate(const EnemySpawnerScript& c, LoadContext& ctx);

  void Start() override;
  Routine spawnEnemy();
  // The ground below `position`, or `position` itself when there is none within reach.
  Vector3 DetectGround(Vector3 position);
};

}  // namespace sx
