#pragma once
// Shows exactly one of the menu scene's two panels: the main menu or the shop. Also shows the
// jungle level set's lock until the quest driver has unlocked that set.
#include "engine/core/GameObject.h"

namespace sx {

class gameStartPoint : public Behaviour {
public:
  Ref<GameObject> MainMenu;    // the main-menu panel root
  Ref<GameObject> InApp;       // the shop panel root
  Ref<GameObject> jungleLock;  // shown while the jungle set is locked

  static void describe(Describe<gameStartPoint>& d) {
    d.SX_FIELD(MainMenu).SX_FIELD(InApp).SX_FIELD(jungleLock).SX_OP(gotoInApp).SX_OP(gotoMainMenu);
  }

  void Start() override;
  void gotoInApp();
  void gotoMainMenu();
};

}  // namespace sx
