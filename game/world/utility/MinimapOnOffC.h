#pragma once
// The minimap's switch: M on the keyboard, or a button calling OnOffCamera, shows and hides the
// minimap camera's object.
#include "engine/core/GameObject.h"

namespace sx {

class MinimapOnOffC : public Behaviour {
public:
  Ref<GameObject> minimapCam;  // the minimap camera's object

  static void describe(Describe<MinimapOnOffC>& d) { d.SX_FIELD(minimapCam).SX_OP(OnOffCamera); }

  void Update() override;
  void OnOffCamera();
};

// Locks and hides the cursor when the scene starts, for play with the mouse.
class LockMouseC : public Behaviour {
public:
  static void describe(Describe<LockMouseC>&) {}
  void Start() override;
};

}  // namespace sx
