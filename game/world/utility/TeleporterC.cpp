/*
 * Trigger entry and ChangeMap both end in leave, which does the work in a fixed order: check the
 * build list, store the spawn point's name in the player's StatusC, message the mounts, then
 * either move the player or load the scene.
 */
#include "game/world/utility/TeleporterC.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(TeleporterC);

void TeleporterC::OnTriggerEnter(Collider& other) {
  if (!other.gameObject()->compareTag("Player")) return;
  if (!allowMountEnter && GlobalConditionC::freezePlayer) return;
  leave(other.gameObject());
}

// The player may be null here: leave then skips the StatusC step but still loads another scene.
void TeleporterC::ChangeMap() { leave(engine().findWithTag("Player")); }

void TeleporterC::leave(GameObject* player) {
  Engine& e = engine();
  const auto& build = e.buildList();
  if (std::find(build.begin(), build.end(), teleportToMap) == build.end()) {
    e.log().error("Teleporter: scene \"" + teleportToMap + "\" is not in the build", gameObject()->logPath());
    return;
  }
  if (player)
    if (auto* status = player->getComponentInParent<StatusC>()) status->spawnPointName = spawnPointName;
  for (GameObject* mount : e.findGameObjectsWithTag("Mount")) mount->sendMessage("DestroySelf");
  // A pad leading into the scene already running moves the player to the spawn point there:
  // reloading would throw away the quest under way.
  if (teleportToMap == e.activeSceneName()) {
    if (GameObject* spawn = e.find(spawnPointName); spawn && player) {
      // The root is moved, not the object that touched, or the rest of the body would stay behind.
      GameObject* body = player->transform()->root()->gameObject();
      body->transform()->setPositionAndRotation(spawn->transform()->position(), spawn->transform()->rotation());
    } else {
      e.log().warning("Teleporter: no spawn point \"" + spawnPointName + "\" in this scene", gameObject()->logPath());
    }
    return;
  }
  e.loadScene(teleportToMap);
}

}  // namespace sx
