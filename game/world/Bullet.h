#pragma once
// Two small projectile helpers beside the movers of BulletShotC.h.
//
// Bullet: creeps forward a fixed step each frame for 10 seconds and clears away the objects
// named "Cube" it runs into (a shooting-range toy).
// BulletChildGetDamageC: a secondary volume (a blast's splash) that hits as hard as its master.
#include "engine/core/GameObject.h"

namespace sx {

class Collider;

class Bullet : public Behaviour {
public:
  static constexpr float kStep = 0.1f;      // units per frame, whatever the frame time
  static constexpr float kLifetime = 10;    // seconds

  static void describe(Describe<Bullet>&) {}

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

class BulletChildGetDamageC : public Behaviour {
public:
  Ref<GameObject> master;  // the object whose hit volume this one copies

  static void describe(Describe<BulletChildGetDamageC>& d) { d.SX_FIELD(master); }

  void Start() override;
};

}  // namespace sx
