#pragma once
// Limits chosen legacy clips to the upper body, so that attacks play over the walk cycle.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace sx {

class UpperBodyAnimationMixC : public Behaviour {
public:
  Ref<GameObject> mainModel;  // the model with the Animation; the status's model when unset
  Ref<Transform> upperBody;   // where the upper body starts; it and its children are moved
  std::vector<std::string> animationFile = std::vector<std::string>(1);  // clips, up to the first empty one

  static void describe(Describe<UpperBodyAnimationMixC>& d) {
    d.SX_FIELD(mainModel).SX_FIELD(upperBody).SX_FIELD(animationFile);
  }

  void Start() override;
};

}  // namespace sx
