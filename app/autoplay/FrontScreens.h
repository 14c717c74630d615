#pragma once
// The screens before a level, read by the words on their buttons: consent, the privacy policy,
// the start button, the main menu's offers and panels, the shop's city set and the level
// selection. A person accepts, claims a daily reward that pays, closes what is offered, turns
// down every purchase and goes to the city, or to the jungle once every city level is won; a
// name field on screen is tapped, typed into and saved; in the level selection the next level
// to play is the first one that can be pressed, shows no star and was not won in this sitting
// (the selection draws the stars of levels won since it was first opened only after a restart).
// A city selection with nothing left to play sends it home, and from the shop to the jungle.
#include <string>
#include <vector>

#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"

namespace sx {

class FrontScreens {
public:
  using Rule = PressRule;
  // In order of preference when several are on screen: what covers the screen comes first.
  static const std::vector<Rule>& rules();
  // Seconds a level button is looked at before it is pressed.
  static constexpr double kLevelAfter = 1.0;
  // Seconds between two presses: the screen a press opens is looked at first.
  static constexpr double kBetween = 0.5;
  // Seconds an empty field is looked at before it is tapped.
  static constexpr double kFieldAfter = 1.0;
  // What is typed into an empty name field.
  static constexpr const char* kName = "Rexy";

  // The level button to press among those on screen: the lowest level number that can be
  // pressed, has no star and is not in `won`, or null when every level shown has been won.
  static const SeenButton* nextLevel(const Sight& sight, const std::vector<int>& won = {});

  // Told when the level last chosen has been won (its Next pressed), to remember it.
  void levelWon();
  // The level set last chosen in the shop ("CITY", "JUNGLE"), empty before the first choice.
  const std::string& set() const { return set_; }
  // Told that every level of the city is won: the shop's JUNGLE is chosen from now on.
  void cityWon() { cityWon_ = true; }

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
  Showing& note(std::vector<Showing>& now, const std::string& path, double at) const;
  std::vector<Showing> showing_;
  std::string pressed_;
  // One step of filling the first field on screen and saving it: the step's press or tap, or
  // null when there is no field. `now` collects what is on screen.
  struct Step {
    bool busy = false;  // a field is on screen: it has the eye
    Showing* press = nullptr;
    std::string label;
  };
  Step fill(const Sight& sight, Hands& hands, std::vector<Showing>& now);

  double lastPress_ = -1e9;  // unscaled seconds
  std::string tapped_;       // the field tapped last, typed into on the next frame
  std::string typedInto_;    // the field typed into last
  int chosenLevel_ = 0;    // the level button pressed last, 0 before the first
  std::string set_;       // the level set chosen last
  bool cityWon_ = false;  // every city level is won: the road goes on in the jungle
  double allWonSince_ = -1;  // a level selection with nothing left to play has been up since
  // Levels won since the start of the run, by set: both sets count their levels from 1.
  std::vector<std::pair<std::string, int>> won_;
  std::vector<int> wonHere_;  // those of the set chosen last
};

}  // namespace sx
