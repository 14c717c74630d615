#pragma once
// Puts exactly one creature into a level: spawns it when the scene has none, else moves the one
// that came over to this scene's spawn point and leaves a single camera. Either way the
// creature's position is stored.
#include "engine/core/Template.h"

namespace sx {

class SpawnPlayerC : public Behaviour {
public:
  Template player;
  Ref<Transform> mainCam;
  static inline bool onLoadGame = false;  // a loaded game keeps the creature where it was saved

  static void describe(Describe<SpawnPlayerC>& d) { d.SX_FIELD(player).SX_FIELD(mainCam); }

  void Start() override;

private:
  void storePosition(const GameObject& creature);
};

// P or its button switches between the free third-person aim and the crosshair aim.
class SwitchAimModeC : public Behaviour {
public:
  float targetHeightNormal = 1.6f;
  float targetHeightRayCast = 1.2f;

  static void describe(Describe<SwitchAimModeC>& d) {
    d.SX_FIELD(targetHeightNormal).SX_FIELD(targetHeightRayCast).SX_OP(SwitchMode);
  }

  void Update() override;
  void SwitchMode();
};

// On a summoning skill's volume: replaces the volume with a pet for its shooter, killing the
// pet it had before.
class SpawnPetC : public Behaviour {
public:
  Template petPrefab;
  float additionY = 0.3f;

  static void describe(Describe<SpawnPetC>& d) { d.SX_FIELD(petPrefab).SX_FIELD(additionY); }

  void Start() override;
};

}  // namespace sx
