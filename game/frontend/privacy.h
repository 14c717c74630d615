#pragma once
// The privacy-policy panel: shown until the player agrees once, then never again.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class privacy : public Behaviour {
public:
  Ref<GameObject> priv_Policy;  // the panel
  std::string policyUrl;        // the policy's web page; empty opens nothing

  static void describe(Describe<privacy>& d) { d.SX_FIELD(priv_Policy).SX_FIELD(policyUrl).SX_OP(Agree).SX_OP(link).SX_OP(Exit); }

  void Start() override;
  void Agree();
  void link();
  void Exit();
};

}  // namespace sx
