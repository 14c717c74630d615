#pragma once
#include <string>

#include "engine/core/Engine.h"

namespace sx {

// A saved counter that a button raises: shows preferences living across runs.
class PrefCounter : public Behaviour {
public:
  std::string key = "DemoPresses";
  Rect rect{20, 70, 600, 40};

  static void describe(Describe<PrefCounter>& d) {
    d.SX_FIELD(key).SX_FIELD(rect).SX_OP(Increment)
        .SX_OP(Add);
  }
  void Awake() override;
  void OnGUI() override;
  void Increment() { Add(1); }
  void Add(int n);

private:
  void refresh();
  int value_ = 0;
  std::string label_;
};

}  // namespace sx
