#pragma once
// The way to what is left: while a quest is played and none of what it still counts is on
// screen (the enemies its kill goal counts, its own before passers-by; marked buildings and
// vehicles for a destroy goal), an arrow at the screen's edge points to the nearest of them,
// red as the buildings' markers.
// It draws itself in the immediate-mode GUI, so a level needs only this object.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class StatusC;
class TargetMarker;
class VehicleHealth;

class TargetPointer : public Behaviour {
public:
  float size = 84;     // the arrow's side, in pixels of the 1280x720 screen
  float margin = 60;   // from the screen's edges to the arrow's middle
  Color color{1.0f, 0.23f, 0.19f, 1};

  static void describe(Describe<TargetPointer>& d);
  static void validate(const TargetPointer& c, LoadContext& ctx);

  void LateUpdate() override;
  void OnGUI() override;

  // What it shows this frame, for tests: nothing, or the thing pointed at, where the arrow's
  // middle is (top-left origin) and which way it points (degrees, counter-clockwise from right).
  bool showing() const { return bool(pointing_); }
  GameObject* pointingAt() const { return pointing_.get(); }
  Vector2 at() const { return at_; }
  float angle() const { return angle_; }
  // The arrow picture for a direction: 16 of them, 22.5 degrees apart.
  static std::string pictureFor(float degrees);

private:
  Ref<GameObject> pointing_;
  // Kept from frame to frame, so looking for what is left allocates nothing.
  std::vector<StatusC*> statuses_;
  std::vector<TargetMarker*> markers_;
  std::vector<VehicleHealth*> vehicles_;
  Vector2 at_;
  float angle_ = 0;
};

}  // namespace sx
