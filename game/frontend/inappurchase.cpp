/*
 * Runs the shop: `p` picks a line of goods and textureNo the item in it, and both are used as
 * indexes throughout. Choosing an item shows its price and then either the buy or the play button,
 * depending on the ownership kept in the preferences. Buying goes through openbuyy, which
 * completes the purchase when the balance covers it and otherwise offers a video for coins. Update
 * reads the balance from the store and saves the chosen item on each frame, so scorecount is only
 * a copy that the store overrules.
 */
#include "game/frontend/inappurchase.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/play/PrefKeys.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(inappurchase);
SX_COMPONENT(InAppPlyersData);

void inappurchase::describe(Describe<inappurchase>& d) {
  d.SX_FIELD(buyy)
      .SX_FIELD(BuyPnl)
      .SX_FIELD(playbtn)
      .SX_FIELD(scoretxt)
      .SX_FIELD(Playerprice)
      .SX_FIELD(nameInInApp)
      .SX_FIELD(textureNo)
      .SX_FIELD(watchVideoPanel)
      .SX_FIELD(p)
      .SX_FIELD(scorecount)
      .SX_FIELD(playerData)
      .SX_FIELD(temp)
      .SX_OP(openbuyy)
      .SX_OP(buy)
      .SX_OP(openBuyPnl)
      .SX_OP(BuyLater)
      .SX_OP(close)
      .SX_OP(getCoins)
      .SX_OP(watchVideo)
      .SX_OP(ifVideoWatched)
      .SX_OP(ifVideoNotWatched)
      .SX_OP(NowatchVideo)
      .SX_OP(ChooseTexture)
      .SX_OP(ChoosePlayer)
      .SX_OP(play)
      .SX_OP(GotoHome)
      .SX_OP(GoToCityLevelSelection)
      .SX_OP(GoToJungleLevelSelection);
}

namespace {
constexpr int kVideoCoins = 1000;  // paid for a watched video

// The shown balance moves as the store's does: at the ends of the int range it stays there.
int addSaturated(int balance, int64_t amount) {
  // The sum is made in 64 bits, where it cannot overflow, and then clamped: INT_MAX plus 1000
  // stays INT_MAX.
  return int(std::clamp<int64_t>(int64_t(balance) + amount, INT_MIN, INT_MAX));
}

void show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->setActive(on);
}
void setText(const Ref<Text>& t, std::string s) {
  if (Text* text = t.get()) text->text = std::move(s);
}
}  // namespace

playerSetting* inappurchase::line() {
  if (p >= 0 && p < int(playerData.size())) return &playerData[size_t(p)];
  // Warns once per component, because validItem and Update can come here again and again with the
  // same bad `p`.
  if (!lineWarned_) engine().log().warning("Please assign the shop line " + std::to_string(p), gameObject()->logPath());
  lineWarned_ = true;
  return nullptr;
}

// An item counts only if it has a skin, a model and a price: with 4 skins, 3 models and 4 prices,
// item 3 is refused. After a true answer callers dereference line() and index all three lists
// without further checks.
bool inappurchase::validItem(int x, const char* what) {
  playerSetting* l = line();
  if (!l) return false;
  if (x >= 0 && x < int(l->playerTexture.size()) && x < int(l->MeshEffectPlayer.size()) && x < int(l->prices.size())) return true;
  engine().log().warning(std::string(what) + ": item " + std::to_string(x) + " is not in the shop line (" +
                             std::to_string(l->playerTexture.size()) + " skins, " + std::to_string(l->MeshEffectPlayer.size()) +
                             " models, " + std::to_string(l->prices.size()) + " prices)",
                         gameObject()->path());
  return false;
}

void inappurchase::showBalance() {
  scorecount = store::getFunds(engine(), store::Coins);
  setText(scoretxt, std::to_string(scorecount));
}

void inappurchase::sceneInterstitial(int slot) {
  AdMediation& ads = AdMediation::of(engine());
  if (ads.isInterstitialAvailable(slot)) ads.showInterstitial(slot);
}

void inappurchase::Start() {
  temp = false;
  show(playbtn, true);
  textureNo = 0;
  setText(nameInInApp, pref::get(engine().prefs(), pref::PlayerName));
}

void inappurchase::Update() {
  Prefs& prefs = engine().prefs();
  if (!temp) {
    show(buyy, false);
    p = 0;
    showBalance();
    textureNo = 0;
    if (playerSetting* l = line()) {
      if (l->playerTexture.empty()) {
        engine().log().warning("Please assign the shop's skins", gameObject()->logPath());
      } else {
        if (MeshRenderer* body = l->PlayerBody.get()) body->texture = l->playerTexture[0];
        pref::setOwned(prefs, l->playerTexture[0].name);  // the first skin is always owned
      }
    }
    temp = true;
  }
  // Read on every frame, so coins added or spent elsewhere show up here without a notice.
  showBalance();
  pref::set(prefs, pref::setTexture, textureNo);
}

// 0 means not owned and 1 owned; with any other stored number both buttons stay as they are.
void inappurchase::showOwnership(int stored) {
  if (stored == 0) {
    show(buyy, true);
    show(playbtn, false);
  } else if (stored == 1) {
    show(buyy, false);
    show(playbtn, true);
  }
}

void inappurchase::ChooseTexture(int x) {
  if (!validItem(x, "ChooseTexture")) return;
  playerSetting& l = *line();
  if (textureNo >= 0 && textureNo < int(l.MeshEffectPlayer.size())) show(l.MeshEffectPlayer[size_t(textureNo)], false);
  textureNo = x;
  show(l.MeshEffectPlayer[0], true);
  if (MeshRenderer* body = l.PlayerBody.get()) body->texture = l.playerTexture[size_t(x)];
  setText(Playerprice, std::to_string(l.prices[size_t(x)]));
  // A skin without an entry reads as 0 and so is offered for sale.
  showOwnership(engine().prefs().getInt(l.playerTexture[size_t(x)].name, 0));
}

void inappurchase::ChoosePlayer(int x) {
  if (!validItem(x, "ChoosePlayer")) return;
  playerSetting& l = *line();
  // The old model has to be hidden before textureNo changes, as that index is the only record of
  // it. Hiding first also lets the same item be chosen twice and stay visible. The range check
  // covers an index left from a longer list.
  if (textureNo >= 0 && textureNo < int(l.MeshEffectPlayer.size())) show(l.MeshEffectPlayer[size_t(textureNo)], false);
  textureNo = x;
  show(l.MeshEffectPlayer[size_t(x)], true);
  setText(Playerprice, std::to_string(l.prices[size_t(x)]));
  GameObject* model = l.MeshEffectPlayer[size_t(x)].get();
  // Ownership is looked up under the model's name, so without a model the buttons are left alone.
  if (!model) {
    engine().log().warning("Please assign shop model " + std::to_string(x), gameObject()->logPath());
    return;
  }
  showOwnership(engine().prefs().getInt(model->name, 0));
}

void inappurchase::openbuyy() {
  if (!validItem(textureNo, "openbuyy")) return;
  // A balance equal to the price is enough: 500 coins buy an item that costs 500.
  if (scorecount >= line()->prices[size_t(textureNo)]) {
    buy();
    return;
  }
  show(watchVideoPanel, true);
  show(BuyPnl, false);
}

void inappurchase::buy() {
  if (!validItem(textureNo, "buy")) return;
  playerSetting& l = *line();
  int price = l.prices[size_t(textureNo)];
  show(playbtn, true);
  show(buyy, false);
  show(BuyPnl, false);
  pref::setOwned(engine().prefs(), l.playerTexture[size_t(textureNo)].name);
  // The copy moves along with the store, so another press before the next Update is already
  // measured against the lower balance: 1500 less 600 leaves 900.
  scorecount = addSaturated(scorecount, -int64_t(price));
  store::increaseFunds(engine(), store::Coins, -price);
}

void inappurchase::openBuyPnl() { show(BuyPnl, true); }

void inappurchase::BuyLater() {
  show(BuyPnl, false);
  show(buyy, true);
}

void inappurchase::close() {
  show(buyy, true);
  show(playbtn, false);
}

void inappurchase::getCoins() { show(watchVideoPanel, true); }
// Only closes the offer; the coins are paid in ifVideoWatched.
void inappurchase::watchVideo() { show(watchVideoPanel, false); }

void inappurchase::ifVideoWatched() {
  show(buyy, true);
  show(playbtn, false);
  show(watchVideoPanel, false);
  // Raises the shown copy and the store by the same amount, so the next Update finds them in step.
  scorecount = addSaturated(scorecount, kVideoCoins);
  store::increaseFunds(engine(), store::Coins, kVideoCoins);
}

void inappurchase::ifVideoNotWatched() {
  show(buyy, true);
  show(playbtn, false);
}

void inappurchase::NowatchVideo() {
  show(watchVideoPanel, false);
  show(buyy, true);
  show(playbtn, false);
}

void inappurchase::play() { engine().loadScene("Loading"); }

void inappurchase::GotoHome() {
  engine().loadScene("MainMenu");
  sceneInterstitial(4);
}

void inappurchase::GoToCityLevelSelection() {
  // The level set is stored before the load is requested, so that the next scene can already read
  // it.
  pref::set(engine().prefs(), pref::sceneIndex, "STOMRAX");
  engine().loadScene("LevelSelection-city");
  sceneInterstitial(0);
}

void inappurchase::GoToJungleLevelSelection() {
  pref::set(engine().prefs(), pref::sceneIndex, "jungle");
  engine().loadScene("LevelSelection-jungle");
  sceneInterstitial(4);
}

}  // namespace sx
