#pragma once
// The privacy-consent screen, first scene of every launch. Its object's second child is the
// consent dialog. Once the player has accepted, later launches accept by themselves and the
// screen moves on two seconds later without showing the dialog.
#include "engine/core/GameObject.h"

namespace sx {

class YinSi : public Behaviour {
public:
  static void describe(Describe<YinSi>& d) { d.SX_OP(Accept).SX_OP(Refuse).SX_OP(Next); }

  void Awake() override;
  void Start() override;

  void Accept();
  // The dialog stays open; nothing is stored.
  void Refuse() {}
  // Opens the scene that follows consent (build position 1).
  void Next();

private:
  // The publisher's second location check and its timed interstitials, woken on every launch.
  void initAdManager1();
};

}  // namespace sx
