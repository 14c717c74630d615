/*
 * Answers the menu's buttons by switching panels on and off and storing the player's choices in
 * the preferences. Awake has to run first: it claims the static instance, clears the demo flag and
 * finds the gameStartPoint through which gotoInApp opens the shop panel. No current panel is
 * recorded, so a handler sets the panels it affects itself. Advertisements go through
 * interstitial, which stays quiet once the no-ads item is bought.
 */
#include "game/frontend/MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/gameStartPoint.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/play/PrefKeys.h"
#include "platform/AdMediation.h"
#include "platform/Screen.h"
#include "platform/UrlOpener.h"

namespace sx {
SX_COMPONENT(MainMenu);

void MainMenu::describe(Describe<MainMenu>& d) {
  d.SX_FIELD(MainPanel)
      .SX_FIELD(Rate)
      .SX_FIELD(chooseGame)
      .SX_FIELD(Exit)
      .SX_FIELD(ChoosePlayerPnl)
      .SX_FIELD(getBonusPnl)
      .SX_FIELD(NamePnl)
      .SX_FIELD(PlayerName)
      .SX_FIELD(PlayerNameInApp)
      .SX_FIELD(volumeBtn)
      .SX_FIELD(playerImage)
      .SX_FIELD(SelectGameBtn)
      .SX_FIELD(volImg)
      .SX_FIELD(rateUrl)
      .SX_FIELD(moreGamesUrl)
      .SX_OP(ExitWindow)
      .SX_OP(RateNow)
      .SX_OP(Ratelater)
      .SX_OP(Exityes)
      .SX_OP(ExitNo)
      .SX_OP(play)
      .SX_OP(ChoosePlayer1)
      .SX_OP(ChoosePlayer2)
      .SX_OP(ChoosePlayer3)
      .SX_OP(PlayGame)
      .SX_OP(PlayFreeMode)
      .SX_OP(playDemo)
      .SX_OP(YesToBonus)
      .SX_OP(NoToBonus)
      .SX_OP(ExitPnl)
      .SX_OP(Ads)
      .SX_OP(ChangeName)
      .SX_OP(SaveName)
      .SX_OP(triggerAudio)
      .SX_OP(Hide)
      .SX_OP(MoreGames);
}

namespace {
// An empty reference is skipped, so a layout may leave out a panel without breaking the handlers.
void show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->setActive(on);
}
}  // namespace

void MainMenu::Awake() {
  // The instance is static and so shared between engines; a live menu counts as a rival only if it
  // belongs to this engine. A rival makes this one return before the steps below, which leaves its
  // start unset and initialised() false.
  MainMenu* live = instance.get();
  if (live && live != this && &live->engine() == &engine()) return;  // another menu runs this scene
  instance = this;
  initialised_ = true;
  Engine& e = engine();
  // Cleared whenever a menu is set up, so a demo begun earlier through playDemo does not carry
  // over into normal play.
  pref::set(e.prefs(), pref::demo, 0);
  Screen::of(e).setOrientation(ScreenOrientation::LandscapeLeft);
  e.time().setTimeScale(1);  // a level may have left the game paused
  start = e.findObjectOfType<gameStartPoint>(true);
  AdMediation::of(e).initialize(true);
}

void MainMenu::Update() {
  // The device back key. Read on release, so that a press spread over several frames counts
  // as well as the tap a phone delivers within one frame.
  if (engine().input().getKeyUp(KeyCode::Escape)) ExitWindow();
}

void MainMenu::interstitial(int slot) {
  AdMediation& ads = AdMediation::of(engine());
  if (ads.isInterstitialAvailable(slot) && !store::isPurchased(engine(), store::NoAds)) ads.showInterstitial(slot);
}

// When Awake found no gameStartPoint, this only logs a warning and the panels stay as they are.
void MainMenu::gotoInApp() {
  if (gameStartPoint* s = start.get()) s->gotoInApp();
  else engine().log().warning("Please assign the menu's panel switcher (gameStartPoint)", gameObject()->logPath());
}

// A missing button returns silently, while an index outside the list is logged and the button
// keeps its picture. With two portraits assigned, ChoosePlayer3 passes index 2, which is refused.
void MainMenu::setButtonSprite(const Ref<Button>& button, const std::vector<std::string>& sprites, int index, const char* what) {
  Button* b = button.get();
  if (!b) return;
  if (index < 0 || index >= int(sprites.size())) {
    engine().log().warning(std::string("Please assign ") + what + " " + std::to_string(index), gameObject()->logPath());
    return;
  }
  if (Image* img = b->getComponent<Image>()) img->setSprite(sprites[size_t(index)]);
}

// First step of leaving: Ratelater goes on from here to the exit dialog, where Exityes quits and
// ExitNo returns to the main panel.
void MainMenu::ExitWindow() {
  show(Exit, false);
  show(Rate, true);
  show(MainPanel, false);
}

void MainMenu::RateNow() {
  UrlOpener::of(engine()).open(rateUrl);
  show(MainPanel, true);
  show(Rate, false);
  show(Exit, false);
}

void MainMenu::Ratelater() {
  show(Rate, false);
  show(Exit, true);
  show(MainPanel, false);
  interstitial(4);
}

void MainMenu::Exityes() { engine().quit(); }

void MainMenu::ExitNo() {
  show(MainPanel, true);
  show(Exit, false);
  interstitial(0);
}

void MainMenu::play() {
  show(Rate, false);
  show(Exit, false);
  show(MainPanel, false);
  show(ChoosePlayerPnl, true);
}

void MainMenu::choosePlayer(int index) {
  // The choice is stored before the portrait is looked up, so a missing picture does not stop it
  // from counting.
  pref::set(engine().prefs(), pref::Player, index);
  setButtonSprite(SelectGameBtn, playerImage, index, "the portrait of character");
  show(ChoosePlayerPnl, false);
  show(chooseGame, true);
}

void MainMenu::PlayGame() { gotoInApp(); }
void MainMenu::PlayFreeMode() { gotoInApp(); }

// Overwrites the stored character and skin with 0, whatever was chosen before, and goes to the
// loading screen without passing the shop panel.
void MainMenu::playDemo() {
  Prefs& p = engine().prefs();
  pref::set(p, pref::demo, 1);
  pref::set(p, pref::Player, 0);
  pref::set(p, pref::setTexture, 0);
  engine().loadScene("Loading");
}

void MainMenu::YesToBonus() {
  gotoInApp();
  show(getBonusPnl, false);
}
void MainMenu::NoToBonus() {
  gotoInApp();
  show(getBonusPnl, false);
}

void MainMenu::ExitPnl() {
  show(getBonusPnl, false);
  show(MainPanel, true);
}

void MainMenu::Ads() { interstitial(0); }

void MainMenu::ChangeName() {
  show(NamePnl, true);
  // The field starts from the stored name, and filling it this way does not raise its change
  // event.
  if (InputField* f = PlayerName.get()) f->setTextWithoutNotify(pref::get(engine().prefs(), pref::PlayerName));
}

void MainMenu::SaveName() {
  Prefs& p = engine().prefs();
  // Without a name field an empty name is stored.
  std::string name = PlayerName ? PlayerName->text() : std::string();
  pref::set(p, pref::PlayerName, name);
  if (Text* t = PlayerNameInApp.get()) t->text = name;
  // Started tells the first save from later ones. The first sets it to 1 and leads on to the shop
  // panel; a later one only closes the name panel.
  if (pref::get(p, pref::Started) != 0) {
    show(NamePnl, false);
    return;
  }
  pref::set(p, pref::Started, 1);
  show(NamePnl, false);
  gotoInApp();
}

void MainMenu::triggerAudio() {
  Engine& e = engine();
  // The listener's volume is itself the toggle's state. Any level above 0 counts as on: 0.4 goes
  // to 0, and the next press gives 1, not 0.4.
  if (AudioListener::volume(e) > 0) {
    AudioListener::setVolume(e, 0);
    setButtonSprite(volumeBtn, volImg, 0, "the sound-off image");
  } else {
    AudioListener::setVolume(e, 1);
    setButtonSprite(volumeBtn, volImg, 1, "the sound-on image");
  }
}

void MainMenu::Hide() {
  if (AndroidTool* bridge = AndroidTool::single()) bridge->YinSiButton();
}

}  // namespace sx

namespace sx {
void MainMenu::MoreGames() { UrlOpener::of(engine()).open(moreGamesUrl); }
}  // namespace sx
