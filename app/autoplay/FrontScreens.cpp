#include "app/autoplay/FrontScreens.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace sx {

namespace {
// The level number a button's label reads, if it reads as one.
std::optional<int> levelNumber(const std::string& label) {
  int n = 0;
  auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), n);
  if (label.empty() || ec != std::errc() || end != label.data() + label.size() || n < 1) return std::nullopt;
  return n;
}
}  // namespace

const std::vector<FrontScreens::Rule>& FrontScreens::rules() {
  // A purchase is refused before anything else; the daily reward is claimed before its panel
  // is closed; the rating and exit dialogs are left by "Later" and "No".
  static const std::vector<Rule> r = {
      {"Cancel", 0.8}, {"Accept", 1.0}, {"Agree", 1.0}, {"Claim", 1.0}, {"Close", 0.8}, {"Later", 0.8},
      {"No", 0.8},     {"START", 0.8},  {"SHOP", 0.8},  {"CITY", 0.8},
  };
  return r;
}

const SeenButton* FrontScreens::nextLevel(const Sight& sight, const std::vector<int>& won) {
  const SeenButton* best = nullptr;
  int bestNumber = 0;
  for (const SeenButton& b : sight.buttons()) {
    std::optional<int> n = levelNumber(b.label);
    if (!n || b.stars > 0 || std::find(won.begin(), won.end(), *n) != won.end()) continue;
    if (!best || *n < bestNumber) {
      best = &b;
      bestNumber = *n;
    }
  }
  return best;
}

void FrontScreens::levelWon() {
  if (chosenLevel_ > 0 && std::find(won_.begin(), won_.end(), chosenLevel_) == won_.end()) won_.push_back(chosenLevel_);
}

FrontScreens::Showing& FrontScreens::note(std::vector<Showing>& now, const std::string& path, double at) const {
  auto was = std::find_if(showing_.begin(), showing_.end(), [&](const Showing& s) { return s.path == path; });
  now.push_back(was != showing_.end() ? *was : Showing{path, at, false});
  return now.back();
}

FrontScreens::Step FrontScreens::fill(const Sight& sight, Hands& hands, std::vector<Showing>& now) {
  Step step;
  if (sight.fields().empty()) return step;
  step.busy = true;
  const SeenField& field = sight.fields().front();
  Showing& seen = note(now, field.path, sight.now());
  if (field.text.empty() && typedInto_ != field.path) {
    if (tapped_ == field.path) {
      // Focused by last frame's tap: type.
      hands.type(kName);
      typedInto_ = field.path;
      pressed_ = "keys " + std::string(kName);
    } else if (sight.now() - seen.since >= kFieldAfter && sight.now() - lastPress_ >= kBetween) {
      hands.tap(field.at);
      tapped_ = field.path;
      lastPress_ = sight.now();
      pressed_ = "name field";
    }
    return step;
  }
  // Typed (or it would not take the letters): save what is there.
  if (const SeenButton* save = sight.button("Save")) {
    Showing& s = note(now, save->path, sight.now());
    if (!s.pressed && sight.now() - s.since >= kBetween) {
      step.press = &s;
      step.label = "Save";
    }
  }
  return step;
}

bool FrontScreens::act(const Sight& sight, Hands& hands) {
  // What is on screen now, each with how long it has been there; the first usable one wins.
  std::vector<Showing> now;
  now.reserve(rules().size() + 3);
  pressed_.clear();
  Step field = fill(sight, hands, now);
  Showing* chosen = field.press;
  bool looking = field.busy;
  std::string label = field.label;
  for (const Rule& rule : rules()) {
    const SeenButton* b = sight.button(rule.label);
    if (!b) continue;
    Showing& s = note(now, b->path, sight.now());
    if (!looking && !s.pressed) {
      looking = true;  // the foremost button has the eye, even while it is still being read
      if (sight.now() - s.since >= rule.after) {
        chosen = &s;
        label = rule.label;
      }
    }
  }
  if (const SeenButton* level = nextLevel(sight, won_)) {
    Showing& s = note(now, level->path, sight.now());
    if (!looking && !s.pressed && sight.now() - s.since >= kLevelAfter) {
      chosen = &s;
      label = "level " + level->label;
      chosenLevel_ = *levelNumber(level->label);
    }
  } else if (const SeenButton* page = sight.button(">")) {
    // Every level on this page is won: the next one is on a later page.
    Showing& s = note(now, page->path, sight.now());
    if (!looking && sight.now() - s.since >= kLevelAfter) {
      chosen = &s;
      label = "next page";
      s.since = sight.now();  // the next page is read before it turns again
    }
  }
  bool up = !now.empty();
  if (chosen && sight.now() - lastPress_ < kBetween) chosen = nullptr;
  if (chosen) {
    lastPress_ = sight.now();
    chosen->pressed = true;
    hands.click(chosen->path);
    pressed_ = label;
  }
  showing_ = std::move(now);
  if (up) hands.relax();
  return up;
}

}  // namespace sx
