#include "app/autoplay/LevelScreens.h"

#include <algorithm>

namespace sx {

const std::vector<LevelScreens::Rule>& LevelScreens::rules() {
  static const std::vector<Rule> r = {
      {"Resume", 0.5}, {"Start", 0.8}, {"Next", 3.0}, {"Watch video", 1.0}, {"No thanks", 8.0}, {"Retry", 2.0},
  };
  return r;
}

bool LevelScreens::act(const Sight& sight, Hands& hands) {
  // Forget buttons that left the screen; note the ones that came.
  std::vector<Showing> now;
  bool up = false;
  for (const Rule& rule : rules()) {
    const SeenButton* b = sight.button(rule.label);
    if (!b) continue;
    up = true;
    auto was = std::find_if(showing_.begin(), showing_.end(), [&](const Showing& s) { return s.path == b->path; });
    now.push_back(was != showing_.end() ? *was : Showing{b->path, sight.now(), false});
  }
  showing_ = std::move(now);
  pressed_.clear();
  // The last quest's end panel closes the road: a person puts the stick down and reads it, and
  // goes home from it when another level set waits.
  if (sight.label("Title") == kRoadsEnd) {
    if (endSince_ < 0) endSince_ = sight.now();
    const SeenButton* home = sight.button("Home");
    hands.relax();
    if (goOn_ && home && sight.now() - endSince_ >= kEndRead) {
      hands.click(home->path);
      pressed_ = "Home";
      endSince_ = -1;
    }
    return true;
  }
  endSince_ = -1;
  if (!up) return false;

  hands.relax();
  for (const Rule& rule : rules()) {
    const SeenButton* b = sight.button(rule.label);
    if (!b) continue;
    auto s = std::find_if(showing_.begin(), showing_.end(), [&](const Showing& x) { return x.path == b->path; });
    if (s->pressed || sight.now() - s->since < rule.after) continue;
    s->pressed = true;
    hands.click(s->path);
    pressed_ = rule.label;
    break;
  }
  return true;
}

}  // namespace sx
