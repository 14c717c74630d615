#pragma once
// Destroy what the objective asks for: the buildings a marker hovers over, then vehicles. It
// walks to the foot of the nearest marker (or up to the nearest vehicle, parked ones first),
// faces the building or vehicle and bites until it is done: a marker is gone once its building
// has fallen, a vehicle is a wreck once it burns.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay/Goal.h"
#include "app/autoplay/Steering.h"

namespace sx {

class DestroyGoal : public Goal {
public:
  // How near the foot of a marker it stands, and how near a vehicle, units.
  static constexpr float kMarkerReach = 3.5f, kVehicleReach = 4.5f;
  // Against any wall of the marked building is as good as its front: it is this near its middle.
  static constexpr float kAgainstBuilding = 8;
  static constexpr float kAimCone = 25;
  static constexpr double kPressEvery = 0.33;
  // A vehicle with flames this near is a wreck.
  static constexpr float kWreckFlames = 3;
  // Gives up on one vehicle after this long in reach (it may have driven off round a corner).
  static constexpr double kGiveUpAfter = 12;

  explicit DestroyGoal(Random& random) : steering_(random) {}

  const char* name() const override { return "destroy"; }
  bool wanted(const Sight& sight) override;
  void act(const Sight& sight, Hands& hands) override;

  // What the objective asks to destroy.
  static bool asksForBuildings(std::string_view objective);
  static bool asksForVehicles(std::string_view objective);

private:
  struct Aim {
    Vector3 standAt;  // where to walk
    float reach;
    Vector3 face;     // what to bite
    std::string path;
    bool building;
  };
  std::optional<Aim> choose(const Sight& sight);
  void watchVehicles(const Sight& sight);

  Steering steering_;
  double lastPress_ = -1;
  std::string current_;
  double inReachSince_ = -1;
  std::vector<std::string> givenUp_;
  std::map<std::string, Vector3> lastSeenAt_;  // vehicles, to tell parked from driving
  std::map<std::string, bool> still_;
};

}  // namespace sx
