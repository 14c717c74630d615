#include "app/demo/PrefCounter.h"

#include "engine/gui/DrawList.h"
#include "engine/prefs/Prefs.h"

namespace sx {

SX_COMPONENT(PrefCounter);

void PrefCounter::Awake() {
  value_ = engine().prefs().getInt(key, 0);
  refresh();
}

void PrefCounter::Add(int n) {
  // A saved count near the end of the int range stops there instead of wrapping.
  int next = 0;
  if (__builtin_add_overflow(value_, n, &next)) {
    engine().log().warning(key + " = " + std::to_string(value_) + " cannot change by " + std::to_string(n));
    return;
  }
  value_ = next;
  engine().prefs().setInt(key, value_);
  engine().log().info(key + " = " + std::to_string(value_));
  refresh();
}

void PrefCounter::refresh() { label_ = "Presses saved: " + std::to_string(value_); }

void PrefCounter::OnGUI() { engine().gui().label(rect, label_); }

}  // namespace sx
