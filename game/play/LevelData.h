#pragma once
// The level progress record: stars and unlocks per level, kept as compact JSON under one
// preferences key ("LevelData" unless the level manager names another).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/Describe.h"

namespace sx {

class Prefs;

class LevelData {
public:
  std::vector<int> Stars;       // stars of level n at n - 1, 0 = none
  int highScore = 0;            // kept and saved; nothing raises it
  std::vector<bool> Levels;     // level n unlocked at n - 1
  bool IsGameStartedFirstTime = false;  // true: rebuild the record at the next start

  LevelData() = default;
  LevelData(std::vector<int> stars, int high, std::vector<bool> levels, bool firstTime)
      : Stars(std::move(stars)), highScore(high), Levels(std::move(levels)), IsGameStartedFirstTime(firstTime) {}

  static void describe(Describe<LevelData>& d) {
    d.SX_FIELD(Stars)
        .SX_FIELD(highScore)
        .SX_FIELD(Levels)
        .SX_FIELD(IsGameStartedFirstTime);
  }

  void setStars(std::vector<int> v) { Stars = std::move(v); }
  const std::vector<int>& getStars() const { return Stars; }
  void setHighScore(int v) { highScore = v; }
  int getHighScore() const { return highScore; }
  void setLevels(std::vector<bool> v) { Levels = std::move(v); }
  const std::vector<bool>& getLevels() const { return Levels; }
  void setIsGameStartedFirstTime(bool v) { IsGameStartedFirstTime = v; }
  bool getIsGameStartedFirstTime() const { return IsGameStartedFirstTime; }

  // {"Stars":[...],"highScore":0,"Levels":[...],"IsGameStartedFirstTime":false}
  std::string toText() const;
  // No record for an empty text, a text that is not JSON, one whose members have the wrong
  // types, or one that lacks either array.
  static std::optional<LevelData> fromText(std::string_view text, std::string* why = nullptr);

  // The record stored under `key`, or none. One that cannot be read is moved aside (logged).
  static std::optional<LevelData> load(Prefs& prefs, std::string_view key);
  void save(Prefs& prefs, std::string_view key) const;
};

}  // namespace sx
