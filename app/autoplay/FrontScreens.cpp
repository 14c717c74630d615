#include "app/autoplay/FrontScreens.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace sx {

namespace {
// The level number a button's label reads, if it reads as one.
std::optional<int> levelNumber(const std::string& label) {
  int n = 0;
  auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), n);
  if (label.empty() || ec != std::errc() || end != label.data() + label.size() || n < 1) return std::nullopt;
  return n;
}
// A level selection is up: buttons read as level numbers.
bool showsLevels(const Sight& sight) {
  return std::any_of(sight.buttons().begin(), sight.buttons().end(),
                     [](const SeenButton& b) { return levelNumber(b.label).has_value(); });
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
  std::pair<std::string, int> level{set_, chosenLevel_};
  if (chosenLevel_ > 0 && std::find(won_.begin(), won_.end(), level) == won_.end()) won_.push_back(level);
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
    // Once the city is won, the shop's other set is the one to choose.
    const char* words = cityWon_ && std::string_view(rule.label) == "CITY" ? "JUNGLE" : rule.label;
    const SeenButton* b = sight.button(words);
    if (!b) continue;
    Showing& s = note(now, b->path, sight.now());
    if (!looking && !s.pressed) {
      looking = true;  // the foremost button has the eye, even while it is still being read
      if (sight.now() - s.since >= rule.after) {
        chosen = &s;
        label = words;
      }
    }
  }
  wonHere_.clear();
  for (const auto& [set, level] : won_)
    if (set == set_) wonHere_.push_back(level);
  if (const SeenButton* level = nextLevel(sight, wonHere_)) {
    allWonSince_ = -1;
    Showing& s = note(now, level->path, sight.now());
    if (!looking && !s.pressed && sight.now() - s.since >= kLevelAfter) {
      chosen = &s;
      label = "level " + level->label;
      chosenLevel_ = *levelNumber(level->label);
    }
  } else if (const SeenButton* page = sight.button(">")) {
    // Every level on this page is won: the next one is on a later page.
    allWonSince_ = -1;
    Showing& s = note(now, page->path, sight.now());
    if (!looking && sight.now() - s.since >= kLevelAfter) {
      chosen = &s;
      label = "next page";
      s.since = sight.now();  // the next page is read before it turns again
    }
  } else if (const SeenButton* home = sight.button("HOME"); home && set_ == "CITY" && showsLevels(sight)) {
    // Every city level shows its stars: back to the menu, and on to the jungle.
    if (allWonSince_ < 0) allWonSince_ = sight.now();
    Showing& s = note(now, home->path, sight.now());
    if (!looking && !s.pressed && sight.now() - allWonSince_ >= kLevelAfter) {
      chosen = &s;
      label = "HOME";
      cityWon_ = true;
    }
  } else {
    allWonSince_ = -1;
  }
  bool up = !now.empty();
  if (chosen && sight.now() - lastPress_ < kBetween) chosen = nullptr;
  if (chosen) {
    lastPress_ = sight.now();
    chosen->pressed = true;
    hands.click(chosen->path);
    pressed_ = label;
    if (label == "CITY" || label == "JUNGLE") set_ = label;
  }
  showing_ = std::move(now);
  if (up) hands.relax();
  return up;
}

}  // namespace sx
