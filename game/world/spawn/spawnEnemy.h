#pragma once
// Spawns an enemy at one of its spawn points every `spawnTime` seconds until `SpawnLimit`
// spawns; reaching the limit stops every spawner of this kind in the scene, since they share
// one stop flag. Each one that starts opens spawning again for all.
#include <vector>

#include "engine/core/Template.h"

namespace sx {

class LoadContext;
class QuestManager;

class spawnEnemy : public Behaviour {
public:
  std::vector<Template> enemy;               // templates to choose from
  float spawnTime = 15;                      // seconds before the first spawn and between spawns
  std::vector<Ref<Transform>> spawnPoints;
  static inline bool stopEnemy = false;      // shared by every spawner
  int SpawnLimit = 0;                        // spawns after which every spawner stops
  Ref<QuestManager> questManager;
  int count = 0;                             // spawns made by this one

  static void describe(Describe<spawnEnemy>& d) {
    d.SX_FIELD(enemy).SX_FIELD(spawnTime).SX_FIELD(spawnPoints).SX_FIELD(SpawnLimit).SX_FIELD(questManager).SX_FIELD(count)
        .SX_OP(Spawn);
  }
  static void validate(const spawnEnemy& c, LoadContext& ctx);

  void Start() override;
  void Spawn();

private:
  bool warned_ = false;
};

}  // namespace sx
