#pragma once
// Brings one enemy back near a random spawn point shortly after it appears (a body left by a
// dead enemy carries it), then removes its own object.
#include <string>

#include "engine/core/Template.h"

namespace sx {

class LoadContext;

class RespawnMonsterC : public Behaviour {
public:
  static constexpr float kWait = 1.5f;  // seconds before the enemy comes back

  Template enemy;
  std::string pointName = "SpawnPoint";  // tag of the spawn points
  float delay = 1.5f;                    // seconds before this object goes
  float randomPoint = 10;                // upper bound of the offset from the point on x and on z

  static void describe(Describe<RespawnMonsterC>& d) {
    d.SX_FIELD(enemy).SX_FIELD(pointName).SX_FIELD(delay).SX_FIELD(randomPoint);
  }
  static void validate(const RespawnMonsterC& c, LoadContext& ctx);

  void Start() override;
  Routine Delay();
};

}  // namespace sx
