#pragma once
// How attack volumes move and how long they live. Each sits beside a BulletStatusC, which decides
// what a touch does; these only fly, stick to the shooter and go.
//
// BulletShotC: flies straight at Speed (units per second) along relativeDirection turned by its
// own rotation, for `duration` seconds; the first "Enemy" it enters stops it, unless its hit
// volume penetrates: then it flies on through every enemy, showing its effect on each once.
// BulletSetParentC: rides with its shooter for `duration` seconds (a bite, a swipe); a "Wall"
// stops it unless it penetrates.
#include "engine/core/Template.h"
#include "game/combat/StruckSet.h"

namespace sx {

class BulletShotC : public Behaviour {
public:
  float Speed = 20;                // units per second
  Vector3 relativeDirection{0, 0, 1};  // in the object's own space
  float duration = 1;              // seconds
  Template hitEffect;              // spawned on the enemy it stops at; the hit volume's when unset

  static void describe(Describe<BulletShotC>& d) {
    d.SX_FIELD(Speed).SX_FIELD(relativeDirection).SX_FIELD(duration).SX_FIELD(hitEffect);
  }

  // A content file with a negative or endless lifetime, or no finite speed, stops at load.
  static void validate(const BulletShotC& c, LoadContext& ctx);

  void OnReuse() override { struck_.clear(); }
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

private:
  StruckSet struck_;  // enemies it has shown its effect on
};

class BulletSetParentC : public Behaviour {
public:
  float duration = 1;      // seconds
  bool penetrate = false;  // walls neither stop it nor spawn the effect
  Template hitEffect;      // spawned where it meets a wall; the hit volume's when unset
  bool setRotation = false;
  Vector3 rotationSetTo;   // Euler degrees, forced at start when setRotation

  static void describe(Describe<BulletSetParentC>& d) {
    d.SX_FIELD(duration).SX_FIELD(penetrate).SX_FIELD(hitEffect).SX_FIELD(setRotation).SX_FIELD(rotationSetTo);
  }

  static void validate(const BulletSetParentC& c, LoadContext& ctx);

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace sx
