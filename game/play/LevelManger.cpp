#include "game/play/LevelManger.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(LevelManger);

void LevelManger::Awake() {
  MakeSingleton();
  InitializVariables();
}

void LevelManger::MakeSingleton() {
  LevelManger* shared = ins.get();
  if (shared && shared != this && &shared->engine() == &engine()) {
    engine().destroy(gameObject());
    return;
  }
  ins = this;
  engine().dontDestroyOnLoad(gameObject());
}

bool LevelManger::Load() {
  std::optional<LevelData> record = LevelData::load(engine().prefs(), fileName);
  if (!record) return false;
  data = std::move(*record);
  return true;
}

void LevelManger::Save() {
  data = LevelData(Stars, highScore, Levels, IsGameStartedFirstTime);
  data.save(engine().prefs(), fileName);
}

void LevelManger::InitializVariables() {
  bool loaded = Load();
  IsGameStartedFirstTime = loaded ? data.IsGameStartedFirstTime : true;
  if (IsGameStartedFirstTime) {
    int n = std::max(TotalLevels, 0);
    Stars.assign(size_t(n), 0);
    highScore = 0;
    IsGameStartedFirstTime = false;
    Levels.assign(size_t(n), false);
    if (n > 0) Levels[0] = true;
    Save();
    Load();
  } else {
    Stars = data.Stars;
    highScore = data.highScore;
    Levels = data.Levels;
    IsGameStartedFirstTime = data.IsGameStartedFirstTime;
  }
  computeCurrentLevel();
}

void LevelManger::computeCurrentLevel() {
  currentLevel = 1;
  for (size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i]) currentLevel = int(i) + 1;
}

void LevelManger::LevelCompleted(int star) {
  int c = pref::get(engine().prefs(), pref::Complete);
  // A record shorter than TotalLevels (saved by an older layout) is not written past its end.
  if (c >= 0 && c < TotalLevels && c < int(Levels.size())) Levels[size_t(c)] = true;
  if (c >= 1 && c <= TotalLevels && c <= int(Stars.size())) Stars[size_t(c - 1)] = star;
  Save();
  engine().loadScene(engine().activeSceneName());
}

}  // namespace sx
