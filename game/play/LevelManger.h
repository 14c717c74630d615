#pragma once
// The level manager: keeps the level progress record (unlocks and stars) and records a
// completed level. The first one created is shared and survives scene changes, so a level
// scene's quest driver can report to it. Building the level buttons comes with the
// level-selection screens.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/play/LevelData.h"

namespace sx {

class LevelManger : public Behaviour {
public:
  static inline Ref<LevelManger> ins;  // the shared manager

  LevelData data;                      // the record last loaded or saved
  std::string fileName = "LevelData";  // preferences key of the record
  int TotalLevels = 0;
  Ref<Transform> parentFirst, parentSecond;
  Template IconPrefab;
  std::vector<int> Stars;    // stars of level n at n - 1
  int highScore = 0;
  std::vector<bool> Levels;  // level n unlocked at n - 1
  bool IsGameStartedFirstTime = false;
  int currentLevel = 0;  // highest unlocked level, computed at creation and at a reset
  bool zigzag = false, icons = false;
  std::vector<std::string> icon;  // button pictures, one column layout

  static void describe(Describe<LevelManger>& d) {
    d.SX_FIELD(fileName)
        .SX_FIELD(TotalLevels)
        .SX_FIELD(parentFirst)
        .SX_FIELD(parentSecond)
        .SX_FIELD(IconPrefab)
        .SX_FIELD(Stars)
        .SX_FIELD(highScore)
        .SX_FIELD(Levels)
        .SX_FIELD(IsGameStartedFirstTime)
        .SX_FIELD(currentLevel)
        .SX_FIELD(zigzag)
        .SX_FIELD(icons)
        .SX_FIELD(icon)
        .SX_OP(LevelCompleted)
        .SX_OP(Save)
        .SX_OP(Load)
        .SX_OP(MakeSingleton)
        .SX_OP(InitializVariables);
  }

  void Awake() override;

  // Records the level stored under "Complete": unlocks the next one, sets its stars, saves and
  // reloads the active scene.
  void LevelCompleted(int star);
  // Writes the manager's numbers as the record under fileName.
  void Save();
  // Reads the record under fileName into `data`; false when there is none.
  bool Load();
  void MakeSingleton();
  // Takes the numbers from the record, or builds a first-run record when there is none.
  void InitializVariables();

private:
  void computeCurrentLevel();
};

}  // namespace sx
