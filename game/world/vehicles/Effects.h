#pragma once
// Small scene effects of the vehicles and buildings.
//
// EffectPuff: a box or sphere of dust, smoke or flame that grows, rises and fades to endColor
// over `lifetime` seconds and then goes (0: it stays until its parent goes); inside an effect it
// hides, and the effect goes with its last puff. `flicker` makes a flame's size jump a little
// every frame.
// TargetMarker: the arrow hovering over a quest's target; it bobs and turns so the eye finds it.
// Once shown (its quest has begun) it becomes its building's PointingTarget, so the collapse
// counts for that quest only and plays the marker's sound.
#include "engine/core/GameObject.h"

namespace sx {

class MeshRenderer;
class VehicleHealth;

class EffectPuff : public Behaviour {
public:
  float lifetime = 2;   // seconds; 0 keeps it
  float grow = 2;       // size at the end, times the size at the start
  float rise = 0.5f;    // units per second, upwards
  Color endColor{0.8f, 0.8f, 0.8f, 1};
  float flicker = 0;    // 0..1 of its size, at random every frame

  static void describe(Describe<EffectPuff>& d);
  static void validate(const EffectPuff& c, LoadContext& ctx);

  void Start() override;
  void Update() override;
  void OnReuse() override;

private:
  Routine expire();

  float age_ = 0;
  Vector3 startScale_;
  Color startColor_;
  Ref<MeshRenderer> renderer_;
};

class TargetMarker : public Behaviour {
public:
  float bob = 0.6f;    // units up and down
  float spin = 90;     // degrees per second
  Ref<VehicleHealth> target;  // the building it points at

  static void describe(Describe<TargetMarker>& d);

  void Awake() override;
  void Start() override;
  void Update() override;

private:
  Vector3 rest_;
  float age_ = 0;
};

}  // namespace sx
