#pragma once
// Hit points of a vehicle or a building that can be knocked down. The attack volume lowers
// Health and then calls CheckHealth; at 0 or below the object is destroyed once: a vehicle pays
// 50, counts for the quest and starts its delayed removal; a building pays 150, falls into the
// ground while its Shaker jitters, raises its dust and goes 7 seconds later, counting for the
// quest only when a marker points at it.
#include "engine/core/Template.h"

namespace sx {

class QuestManager;
class AudioSource;

class VehicleHealth : public Behaviour {
public:
  int Health = 50;
  Template DustStorm;               // spawned where a building collapses, gone after 3 s
  Ref<GameObject> PointingTarget;   // the marker over a building the quest asks for
  bool temp = false;                // destroyed: later checks do nothing
  Ref<QuestManager> QM;
  Ref<AudioSource> source;          // the marker's sound, played at the collapse

  static void describe(Describe<VehicleHealth>& d);

  void Start() override;
  void CheckHealth();

private:
  void collapse();
  void wreck();
  void shakeCamera();
};

}  // namespace sx
