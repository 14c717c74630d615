#pragma once
// Spins a minigun's barrels up while "Fire1" is held and down when it is let go, over
// `SpinUpTime` either way; shells and flash run only at full spin and stop on release.
#include "engine/core/GameObject.h"

namespace sx {

class GunFxC;
class LoadContext;

class MinigunInteract : public Behaviour {
public:
  Ref<Transform> Barrels;
  Ref<GunFxC> FxShells, FxMuzzle;
  float MaxSpinRate = 1500;  // degrees per second at full spin
  float SpinUpTime = 2;      // seconds from rest to full spin, and back
  float SpinUpTimer = 0;     // 0 to SpinUpTime
  bool Firing = false;       // the button this frame
  float theta = 0;           // degrees turned this frame
  bool playing = false;      // effects running

  static void describe(Describe<MinigunInteract>& d) {
    d.SX_FIELD(Barrels).SX_FIELD(FxShells).SX_FIELD(FxMuzzle).SX_FIELD(MaxSpinRate).SX_FIELD(SpinUpTime)
        .SX_FIELD(SpinUpTimer).SX_FIELD(Firing).SX_FIELD(theta).SX_FIELD(playing);
  }
  static void validate(const MinigunInteract& c, LoadContext& ctx);

  void Update() override;
};

// Shells and flash for as long as "Fire1" is held.
class FirearmInteract : public Behaviour {
public:
  Ref<GunFxC> FxShells, FxMuzzle;
  bool Firing = false;
  bool playing = false;

  static void describe(Describe<FirearmInteract>& d) {
    d.SX_FIELD(FxShells).SX_FIELD(FxMuzzle).SX_FIELD(Firing).SX_FIELD(playing);
  }

  void Update() override;
};

}  // namespace sx
