#pragma once
// Removes its object after a delay once it first runs (a disabled one: when first enabled).
// Without an effect the object goes after `duration` seconds; with one, the effect appears
// after 3 s, the box collider goes after 6 s and the object after 9 s.
#include "engine/core/Template.h"

namespace sx {

class DestroyObjectC : public Behaviour {
public:
  float duration = 0;      // seconds, without an effect
  Template DestroyEffect;  // a fire or smoke, spawned on the way out

  static void describe(Describe<DestroyObjectC>& d);
  static void validate(const DestroyObjectC& c, LoadContext& ctx);

  void Awake() override;
  void Start() override;

private:
  Routine run();
};

}  // namespace sx
