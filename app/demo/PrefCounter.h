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
    d.field("key", &PrefCounter::key).field("rect", &PrefCounter::rect).op("Increment", &PrefCounter::Increment)
        .op("Add", &PrefCounter::Add);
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
