#pragma once
// The level manager of a level-selection scene: builds one button per level, keeps the level
// progress record (unlocks and stars), records a completed level, resets progress and returns to
// the main menu. The first one created is shared and survives scene changes, so a level scene's
// quest driver can report to it; the buttons always read the shared one. Each level set keeps
// its own record (fileName): a manager of another set replaces the shared one.
//
// `Levels` sits on every level button, whose object name is its level number ("1", "2"...): it
// shows the level's lock, number, stars and the marker of the level reached, and starts it.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/play/LevelData.h"

namespace sx {

class Button;
class Text;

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
        .SX_OP(Completed)
        .SX_OP(Reset)
        .SX_OP(MainMenu)
        .SX_OP(Save)
        .SX_OP(Load)
        .SX_OP(MakeSingleton)
        .SX_OP(InitializeLevel)
        .SX_OP(InitializeIcon)
        .SX_OP(InitializVariables);
  }

  void Awake() override;
  void Start() override;

  // Records the level stored under "Complete": unlocks the next one, sets its stars, saves and
  // reloads the active scene.
  void LevelCompleted(int star);
  // The same for currentLevel.
  void Completed(int star);
  // Back to level 1 only, no stars; the next manager created rebuilds the record once more.
  void Reset();
  // To the main menu, with an interstitial unless advertising was bought off.
  void MainMenu();
  // Writes the manager's numbers as the record under fileName.
  void Save();
  // Reads the record under fileName into `data`; false when there is none.
  bool Load();
  void MakeSingleton();
  // Level buttons in two containers, odd levels in the first (the zigzag layout).
  void InitializeLevel();
  // Level buttons with pictures, all in the first container.
  void InitializeIcon();
  // Takes the numbers from the record, or builds a first-run record when there is none.
  void InitializVariables();

  // The level unlocked and its stars, or nothing for a level outside the record.
  bool unlocked(int level) const;
  int starsOf(int level) const;

private:
  void computeCurrentLevel();
  void freshProgress(bool firstTimeFlag);
  void buildButton(int level, Transform* parent, float scale);
  void record(int level, int star);
};

class Levels : public Behaviour {
public:
  bool Unlock = false;            // as last shown
  Ref<Button> btn;                // interactable only when unlocked
  Ref<Text> LevelNo;              // the number; its object shows only when unlocked
  std::vector<Ref<GameObject>> Stars;  // the first k show for k stars
  Ref<GameObject> CurrentLevel;   // the marker of the level reached
  Ref<GameObject> LockIcon;

  static void describe(Describe<Levels>& d) {
    d.SX_FIELD(Unlock)
        .SX_FIELD(btn)
        .SX_FIELD(LevelNo)
        .SX_FIELD(Stars)
        .SX_FIELD(CurrentLevel)
        .SX_FIELD(LockIcon)
        .SX_OP(Play)
        .SX_OP(InitializeLevel)
        .SX_OP(InitializeIcons);
  }

  void Start() override;
  // Starts this button's level: "CurrentLevel" and "Complete", then the loading screen.
  void Play();
  void InitializeLevel();
  void InitializeIcons();

  // The level named by the object, or nothing (logged) for a name that is not a level of the
  // shared manager.
  std::optional<int> level() const;

private:
  void show(LevelManger& manager, int n);
};

}  // namespace sx
