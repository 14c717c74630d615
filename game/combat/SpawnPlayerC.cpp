/*
 * Places the player's creature when a level starts, switches its aiming mode, and summons pets.
 * SpawnPlayerC looks the creature up by tag, and the result chooses between spawning one and
 * moving the existing one. The aim switch and the pet volume both work through the creature's
 * AttackTriggerC, which holds the camera, the aiming type and the current pet.
 */
#include "game/combat/SpawnPlayerC.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/combat/AIfriendC.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/StatusC.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(SpawnPlayerC);
SX_COMPONENT(SwitchAimModeC);
SX_COMPONENT(SpawnPetC);

void SpawnPlayerC::storePosition(const GameObject& creature) {
  Vector3 p = creature.transform()->position();
  Prefs& prefs = engine().prefs();
  pref::set(prefs, pref::PlayerX, p.x);
  pref::set(prefs, pref::PlayerY, p.y);
  pref::set(prefs, pref::PlayerZ, p.z);
}

void SpawnPlayerC::Start() {
  Engine& e = engine();
  GameObject* creature = e.findWithTag("Player");
  if (!creature) {
    Ref<GameObject> made = instantiate(player, transform()->position(), transform()->rotation());
    if (!made) {
      e.log().warning("Please assign the player template", gameObject()->logPath());
      return;
    }
    // The scene's camera has no target until the creature exists, so it is attached here.
    if (GameObject* cam = e.findWithTag("MainCamera")) {
      mainCam = cam->transform();
      if (auto* rig = cam->getComponent<ARPGcameraC>()) rig->target = made->transform();
    }
    storePosition(*made);
    e.input().setCursorLock(CursorLockMode::Locked);
    e.input().cursorVisible = false;
    return;
  }
  // The whole hierarchy is moved, since the tagged object may be a child of it.
  Transform* root = creature->transform()->root();
  if (auto* status = creature->getComponent<StatusC>()) {
    GameObject* point = status->spawnPointName.empty() ? nullptr : e.find(status->spawnPointName);
    if (point && !onLoadGame) root->setPositionAndRotation(point->transform()->position(), point->transform()->rotation());
  }
  storePosition(*creature);
  // Cleared after one use, so the next level change goes to its spawn point again.
  onLoadGame = false;
  auto* attack = creature->getComponent<AttackTriggerC>();
  if (attack && attack->Maincam) {
    // The creature brought its own camera along; the others with the tag belong to this scene and
    // go.
    GameObject* keep = attack->Maincam->gameObject();
    for (GameObject* cam : e.findGameObjectsWithTag("MainCamera"))
      if (cam != keep) e.destroy(cam);
  }
}

void SwitchAimModeC::Update() {
  if (engine().input().getKeyDown(KeyCode::P)) SwitchMode();
}

void SwitchAimModeC::SwitchMode() {
  auto* attack = getComponent<AttackTriggerC>();
  if (!attack) return;
  // The mode still switches without a camera rig; only the camera settings are skipped.
  ARPGcameraC* rig = attack->Maincam ? attack->Maincam->gameObject()->getComponent<ARPGcameraC>() : nullptr;
  if (attack->aimingType == AimType::Raycast) {
    attack->aimingType = AimType::Normal;
    if (rig) {
      rig->target = transform();
      rig->targetHeight = targetHeightNormal;
      rig->lockOn = false;
    }
  } else {
    attack->aimingType = AimType::Raycast;
    if (rig) {
      // Without a zoom point the rig keeps its present target and only the height and the lock
      // change.
      if (attack->cameraZoomPoint) rig->target = attack->cameraZoomPoint;
      rig->targetHeight = targetHeightRayCast;
      rig->lockOn = true;
    }
  }
}

void SpawnPetC::Start() {
  Engine& e = engine();
  auto* volume = getComponent<BulletStatusC>();
  GameObject* shooter = volume ? volume->shooter.get() : nullptr;
  auto* attack = shooter ? shooter->getComponent<AttackTriggerC>() : nullptr;
  if (!attack) {
    e.log().warning("Please assign a shooter with an attack controller to the pet volume", gameObject()->logPath());
    e.destroy(gameObject());
    return;
  }
  // The old pet dies before the new one is recorded, because the field holds just one.
  if (attack->pet)
    if (auto* old = attack->pet->getComponent<StatusC>()) old->Death();
  // Lifted by additionY above the volume's own position.
  Vector3 at = transform()->position() + Vector3(0, additionY, 0);
  if (Ref<GameObject> pet = instantiate(petPrefab, at, shooter->transform()->rotation())) {
    if (auto* ally = pet->getComponent<AIfriendC>()) ally->master = shooter->transform();
    attack->pet = pet;
  }
  // The volume goes even when the pet could not be made.
  e.destroy(gameObject());
}

}  // namespace sx
