#pragma once
// On a hit volume: releases `continuous` further volumes, one every `continuousDelay` seconds,
// each armed with this volume's attacker and side, then goes.
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace sx {

class BulletMultipleSpawnC : public Behaviour {
public:
  Template spawnPrefab;
  std::vector<Ref<Transform>> randomSpawnPoint = std::vector<Ref<Transform>>(1);
  int continuous = 3;
  float continuousDelay = 0.5f;
  bool setRotation = false;  // level the volume before the first release
  std::string shooterTag = "Player";
  Ref<GameObject> shooter;
  float wait = 0;
  int sp = 0;  // released so far
  int playerAttack = 5;

  static void describe(Describe<BulletMultipleSpawnC>& d);

  void Start() override;
  void Update() override;
  void SpawnBullet();
};

}  // namespace sx
