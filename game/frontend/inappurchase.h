#pragma once
// The shop panel: previews the creature on a display model, steps through the shop items (skins
// of the base creature and other creature models), shows prices and the coin balance, sells
// locked items for coins, pays coins for a watched video and leads on to the two level sets.
// The selected item's index is stored as "setTexture" every frame; a level reads it.
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace sx {

class MeshRenderer;
class Text;

// One shop line. An item index selects a skin, a model and a price at once.
struct playerSetting {
  Ref<MeshRenderer> PlayerBody;                 // the base creature; wears the skins
  std::vector<Asset<Texture>> playerTexture;    // skins; each name is also its ownership key
  std::vector<Ref<GameObject>> MeshEffectPlayer;  // display models; [0] the base creature. Names are ownership keys
  std::vector<int> prices;                      // coins

  static void describe(Describe<playerSetting>& d) {
    d.SX_FIELD(PlayerBody).SX_FIELD(playerTexture).SX_FIELD(MeshEffectPlayer).SX_FIELD(prices);
  }
};

class inappurchase : public Behaviour {
public:
  Ref<GameObject> buyy;      // buy button, shown while the selected item is locked
  Ref<GameObject> BuyPnl;    // buy confirmation
  Ref<GameObject> playbtn;   // play button, shown while the selected item is owned
  Ref<Text> scoretxt;        // the coin balance
  Ref<Text> Playerprice;     // the selected item's price
  Ref<Text> nameInInApp;     // the player's name
  int textureNo = 0;         // selected item
  Ref<GameObject> watchVideoPanel;
  int p = 0;                 // shop line in use; always 0
  int scorecount = 0;        // the coin balance as shown
  std::vector<playerSetting> playerData = std::vector<playerSetting>(3);
  bool temp = false;         // the first frame's set-up has run

  static void describe(Describe<inappurchase>& d);

  void Start() override;
  void Update() override;

  void openbuyy();
  void buy();
  void openBuyPnl();
  void BuyLater();
  void close();
  void getCoins();
  void watchVideo();
  void ifVideoWatched();
  void ifVideoNotWatched();
  void NowatchVideo();
  void ChooseTexture(int x);
  void ChoosePlayer(int x);
  void play();
  void GotoHome();
  void GoToCityLevelSelection();
  void GoToJungleLevelSelection();

private:
  // The shop line in use, or null (logged once) when the layout has none.
  playerSetting* line();
  // False, with a log line, for an index outside any of the line's three arrays.
  bool validItem(int x, const char* what);
  void showOwnership(int stored);
  void showBalance();
  void sceneInterstitial(int slot);
  bool lineWarned_ = false;
};

// Holds shop lines for a layout; the shop does not read it.
class InAppPlyersData : public Behaviour {
public:
  std::vector<playerSetting> playerData = std::vector<playerSetting>(3);
  static void describe(Describe<InAppPlyersData>& d) { d.SX_FIELD(playerData); }
};

}  // namespace sx
