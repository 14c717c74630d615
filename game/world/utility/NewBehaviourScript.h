#pragma once
// A diagnostic for designers: every frame, one log line per UI element waiting for a layout or
// a graphic rebuild, naming the element's object and the canvas it draws in. Drop it on any
// object while hunting what makes a canvas rebuild every frame.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class NewBehaviourScript : public Behaviour {
public:
  static void describe(Describe<NewBehaviourScript>&) {}

  void Awake() override;
  void Update() override;

private:
  void report(const std::vector<Ref<Component>>& queue);
  const std::vector<Ref<Component>>* layout_ = nullptr;   // the UI system's, left as they are
  const std::vector<Ref<Component>>* graphic_ = nullptr;
};

}  // namespace sx
