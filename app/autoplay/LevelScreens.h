#pragma once
// The screens around play in a level, read by the words on their buttons: the briefing's Start,
// the result's Next, the revive offer, the failure's Retry and the pause panel's Resume. Each
// button is pressed once it has been on screen for a person's moment; the result is looked at
// a little longer, the revive is tried by video before it is refused. The end panel after the
// last quest is only read, unless the road goes on in another level set: then it is left by Home.
#include <string>
#include <vector>

#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"

namespace sx {

class LevelScreens {
public:
  using Rule = PressRule;
  // The title of the panel after the last quest, where play stops.
  static constexpr const char* kRoadsEnd = "Every quest is won!";
  // In order of preference when several are on screen.
  static const std::vector<Rule>& rules();

  // Seconds the end panel is read before Home, when the road goes on.
  static constexpr double kEndRead = 3.0;
  // Whether an end panel is left by Home (the city's, on a road that goes on to the jungle).
  void goOnAfterTheEnd(bool on) { goOn_ = on; }

  // True while one of these screens is up: then it has the player's attention.
  bool act(const Sight& sight, Hands& hands);
  // The button pressed on the last act(), or empty while only reading.
  const std::string& pressed() const { return pressed_; }

private:
  struct Showing {
    std::string path;
    double since = 0;
    bool pressed = false;
  };
  std::vector<Showing> showing_;
  std::string pressed_;
  bool goOn_ = false;
  double endSince_ = -1;  // the end panel has been read since
};

}  // namespace sx
