#pragma once
// Every key the game keeps in the preferences store, with the value it reads as while absent.
// Code reads and writes through these, so a key's spelling and default live in one place.
#include <limits>
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"

namespace sx::pref {

struct IntKey {
  std::string_view name;
  int fallback;
  // Saved values outside [lo, hi] read as the fallback: the game does arithmetic on them.
  int lo = std::numeric_limits<int>::min();
  int hi = std::numeric_limits<int>::max();
};
// Far more levels and shop items than any set has, far from overflowing what is done with them.
inline constexpr int kMaxLevelNumber = 100000;
inline constexpr int kMaxShopItem = 10000;
struct StringKey {
  std::string_view name;
  std::string_view fallback;
};
struct FloatKey {
  std::string_view name;  // written only; nothing reads these back
};

// Level flow.
inline constexpr IntKey CurrentLevel{"CurrentLevel", 0, 0, kMaxLevelNumber};  // 1-based level to play
inline constexpr IntKey Complete{"Complete", 0, 0, kMaxLevelNumber};          // level being played, for its stars
inline constexpr IntKey setTexture{"setTexture", 0, 0, kMaxShopItem};         // shop item index of the skin
inline constexpr IntKey jungleLock{"jungleLock", 0};      // 1: jungle set unlocked
inline constexpr IntKey currentQuest{"currentQuest", 0};  // stored quest index
inline constexpr StringKey sceneIndex{"sceneIndex", ""};  // level scene to open
// The scenes "sceneIndex" may name: the level scenes of the two level sets.
inline constexpr const char* kLevelScenes[] = {"STOMRAX", "jungle"};
inline bool isLevelScene(std::string_view scene) {
  for (const char* s : kLevelScenes)
    if (scene == s) return true;
  return false;
}
inline constexpr StringKey LevelRecord{"LevelData", ""};  // the level progress record as JSON

// Combat.
inline constexpr IntKey S_Atk{"S_Atk", 1};                // super attacks left
inline constexpr IntKey AttackCount0{"AttackCount0", 2};  // attack label counts
inline constexpr IntKey AttackCount1{"AttackCount1", 2};

// Menu and start-up screens.
inline constexpr StringKey PlayerName{"PlayerName", ""};
inline constexpr IntKey Started{"Started", 0};
inline constexpr IntKey demo{"demo", 0};
inline constexpr IntKey Player{"Player", 0};
inline constexpr IntKey YinSi{"YinSi", 0};    // 1: privacy consent given
inline constexpr IntKey Policy{"Policy", 1};  // 1: privacy-policy panel still shows

// Last known position of the creature.
inline constexpr FloatKey PlayerX{"PlayerX"};
inline constexpr FloatKey PlayerY{"PlayerY"};
inline constexpr FloatKey PlayerZ{"PlayerZ"};

inline int get(const Prefs& p, IntKey k) { return p.getIntInRange(k.name, k.fallback, k.lo, k.hi); }
inline void set(Prefs& p, IntKey k, int v) { p.setInt(k.name, v); }
inline std::string get(const Prefs& p, StringKey k) { return p.getString(k.name, k.fallback); }
inline void set(Prefs& p, StringKey k, std::string_view v) { p.setString(k.name, v); }
inline void set(Prefs& p, FloatKey k, float v) { p.setFloat(k.name, v); }

// "AttackCount" followed by the label's digit (0 or 1).
inline IntKey attackCount(int label) { return label == 1 ? AttackCount1 : AttackCount0; }

// Ownership flags keyed by a skin texture's or a shop model's name as authored: 1 = owned.
inline bool owned(const Prefs& p, std::string_view assetName) { return p.getInt(assetName, 0) == 1; }
inline void setOwned(Prefs& p, std::string_view assetName) { p.setInt(assetName, 1); }

}  // namespace sx::pref
