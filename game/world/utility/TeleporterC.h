#pragma once
// A trigger volume that takes the player to another scene, at a named spawn point there.
// Mounts are told to go first, so the creature does not arrive riding something left behind.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class TeleporterC : public Behaviour {
public:
  std::string teleportToMap = "Level1";         // scene loaded on entry
  std::string spawnPointName = "PlayerSpawn1";  // where the player starts in that scene
  bool allowMountEnter = true;                  // false: ignored while the player is frozen

  static void describe(Describe<TeleporterC>& d) {
    d.SX_FIELD(teleportToMap).SX_FIELD(spawnPointName).SX_FIELD(allowMountEnter).SX_OP(ChangeMap);
  }

  void OnTriggerEnter(Collider& other) override;
  // Leaves for teleportToMap. A scene the build does not hold is logged and nothing changes,
  // so the player is not left with a spawn point of a scene it never reaches. The scene already
  // running is not reloaded: the player is moved to the spawn point of that name instead.
  void ChangeMap();

private:
  void leave(GameObject* player);
};

}  // namespace sx
