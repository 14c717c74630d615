#pragma once
// The main-menu panel of the menu scene: the player's name, quick play, the character choice,
// the sound toggle, the rating and exit dialogs (the back key opens the rating dialog first),
// the privacy policy and an advertisement button. Every way on leads to the shop panel or to
// the loading screen.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class Text;
class Button;
class InputField;
class gameStartPoint;

class MainMenu : public Behaviour {
public:
  // The live menu: the first one that was created in the current menu scene.
  static inline Ref<MainMenu> instance;

  Ref<GameObject> MainPanel, Rate, chooseGame, Exit, ChoosePlayerPnl, getBonusPnl, NamePnl;
  Ref<InputField> PlayerName;    // the name-entry field
  Ref<Text> PlayerNameInApp;     // the player's name on the shop panel
  Ref<Button> volumeBtn;         // the sound toggle
  std::vector<std::string> playerImage;  // portraits by character choice 0, 1, 2
  Ref<Button> SelectGameBtn;     // shows the chosen character
  std::vector<std::string> volImg;       // [0] sound off, [1] sound on
  Ref<gameStartPoint> start;     // the panel switcher, found at creation
  std::string rateUrl;           // the store page to rate the game on; empty opens nothing
  std::string moreGamesUrl;      // the studio's other games; empty opens nothing

  static void describe(Describe<MainMenu>& d);

  void Awake() override;
  void Update() override;

  void ExitWindow();
  void RateNow();
  void Ratelater();
  void Exityes();
  void ExitNo();
  void play();
  void ChoosePlayer1() { choosePlayer(0); }
  void ChoosePlayer2() { choosePlayer(1); }
  void ChoosePlayer3() { choosePlayer(2); }
  void PlayGame();
  void PlayFreeMode();
  void playDemo();
  void YesToBonus();
  void NoToBonus();
  void ExitPnl();
  void Ads();
  void ChangeName();
  void SaveName();
  void triggerAudio();
  void Hide();
  void MoreGames();

  // False for a second menu of the same scene, which skipped the creation steps.
  bool initialised() const { return initialised_; }

private:
  void choosePlayer(int index);
  void gotoInApp();
  void interstitial(int slot);
  void setButtonSprite(const Ref<Button>& button, const std::vector<std::string>& sprites, int index, const char* what);
  bool initialised_ = false;
};

}  // namespace sx
