// The character shop: preview, items, prices, buying with coins, the video reward and the two
// level-set buttons.
#include <gtest/gtest.h>

#include "Screens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/gameStartPoint.h"
#include "game/frontend/inappurchase.h"
#include "platform/AdMediation.h"

namespace sx::test {
namespace {

// The fixture's line: skins skin_green (free), skin_red (500), skin_gold (1200); models Rex
// (the base creature), Roo, and one named like the third skin.
struct Shop {
  // Coins are credited in the empty scene, so the shop finds them when it first opens. The order
  // matters: load, one frame for the menu, open the panel, then one frame in which the shop sets
  // itself up. The shop pointer is good until the scene changes.
  explicit Shop(long long coins = 0) : s("Empty") {
    s.prefs().increaseFunds("coins", coins);
    s.load("MainMenu");
    s.step();
    s.get<gameStartPoint>("Switcher")->gotoInApp();
    s.step();  // the shop's first frame
    shop = s.get<inappurchase>("Canvas/Shop");
  }
  std::string text(const std::string& path) const { return s.get<Text>(path)->text; }
  long long coins() const { return s.prefs().getFunds("coins"); }
  // The skin is read from the base creature's renderer, the thing the player sees, not from the
  // stored selection.
  std::string skin() const { return s.get<MeshRenderer>("Display/Rex")->texture.name; }
  Screens s;
  inappurchase* shop = nullptr;
};

// Opening the shop writes both of these keys, so their absence shows that a closed panel does not
// run its first-frame setup.
TEST(Shop, NothingHappensWhileThePanelIsClosed) {
  Screens s("MainMenu");
  s.step(3);
  EXPECT_FALSE(s.prefs().has("skin_green"));
  EXPECT_FALSE(s.prefs().has("setTexture"));
}

TEST(Shop, TheFirstOpeningOnAFreshInstallOwnsSkinZeroShowsNoCoinsAndSelectsItemZero) {
  Shop t;
  EXPECT_EQ(t.s.prefs().getInt("skin_green"), 1) << "the first skin is always owned";
  EXPECT_FALSE(t.s.prefs().has("skin_red"));
  EXPECT_EQ(t.text("Canvas/Shop/Coins"), "0");
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(t.s.prefs().getInt("setTexture", -1), 0);
  EXPECT_EQ(t.skin(), "skin_green");
  EXPECT_FALSE(t.s.on("Canvas/Shop/Buy"));
  EXPECT_TRUE(t.s.on("Canvas/Shop/Play"));
  // Set once the first frame of the open shop has run. The test of incomplete layouts below clears
  // it before it expects the opening checks again.
  EXPECT_TRUE(t.shop->temp);
}

TEST(Shop, TheNameLabelAndTheBalanceFollowTheStores) {
  Screens s("Empty");
  s.prefs().setString("PlayerName", "Rexy");
  s.load("MainMenu");
  s.step();
  s.get<gameStartPoint>("Switcher")->gotoInApp();
  s.step();
  EXPECT_EQ(s.get<Text>("Canvas/Shop/Name")->text, "Rexy");
  s.prefs().increaseFunds("coins", 75);  // earned elsewhere: shown on the next frame
  s.step();
  EXPECT_EQ(s.get<Text>("Canvas/Shop/Coins")->text, "75");
  EXPECT_EQ(s.get<inappurchase>("Canvas/Shop")->scorecount, 75);
}

// 500 is the exact price and must be enough, leaving 0; 499 is one short, so nothing is taken and
// the video panel opens. Either way the purchase panel closes.
TEST(Shop, BuyingWithEnoughCoinsSucceedsAndWithFewerOffersTheVideo) {
  struct Case {
    long long coins;
    bool bought;
    long long left;
  };
  for (const Case& c : {Case{500, true, 0}, Case{499, false, 499}, Case{2000, true, 1500}}) {
    SCOPED_TRACE(c.coins);
    Shop t(c.coins);
    t.shop->ChooseTexture(1);  // skin_red, 500
    EXPECT_TRUE(t.s.on("Canvas/Shop/Buy"));
    EXPECT_FALSE(t.s.on("Canvas/Shop/Play"));
    EXPECT_EQ(t.text("Canvas/Shop/Price"), "500");
    t.shop->openBuyPnl();
    t.shop->openbuyy();
    EXPECT_EQ(t.coins(), c.left);
    EXPECT_EQ(t.s.prefs().has("skin_red"), c.bought);
    EXPECT_EQ(t.s.on("Canvas/Shop/Video"), !c.bought);
    EXPECT_FALSE(t.s.on("Canvas/Shop/BuyPanel"));
    EXPECT_EQ(t.s.on("Canvas/Shop/Play"), c.bought);
    // The coin label follows the balance from frame to frame, so it is read after a step, unlike
    // the stored balance.
    t.s.step();
    EXPECT_EQ(t.text("Canvas/Shop/Coins"), std::to_string(c.left));
  }
}

// There is no limit on the reward: 20 + 1000 = 1020, then 2020 and 3020. scorecount is updated in
// the call itself, without waiting for a frame.
TEST(Shop, AWatchedVideoPaysAThousandCoinsEveryTime) {
  Shop t(20);
  t.shop->getCoins();
  EXPECT_TRUE(t.s.on("Canvas/Shop/Video"));
  for (long long expected : {1020, 2020, 3020}) {
    t.shop->ifVideoWatched();
    EXPECT_EQ(t.coins(), expected);
    EXPECT_EQ(t.shop->scorecount, expected);
  }
  EXPECT_FALSE(t.s.on("Canvas/Shop/Video"));
  EXPECT_TRUE(t.s.on("Canvas/Shop/Buy"));
  EXPECT_FALSE(t.s.on("Canvas/Shop/Play"));
  t.shop->ifVideoNotWatched();
  EXPECT_EQ(t.coins(), 3020);
}

TEST(Shop, ChoosingASkinAfterAModelShowsTheBaseCreatureWearingIt) {
  Shop t;
  t.shop->ChoosePlayer(1);
  EXPECT_TRUE(t.s.on("Display/Roo"));
  // Skins and models share textureNo as their index, so choosing a model replaces the index of the
  // chosen skin.
  EXPECT_EQ(t.shop->textureNo, 1);
  t.shop->ChooseTexture(2);
  EXPECT_FALSE(t.s.on("Display/Roo")) << "the model shown before is hidden";
  EXPECT_TRUE(t.s.on("Display/Rex"));
  EXPECT_EQ(t.skin(), "skin_gold");
  EXPECT_EQ(t.text("Canvas/Shop/Price"), "1200");
  t.shop->ChoosePlayer(1);
  EXPECT_EQ(t.skin(), "skin_gold") << "a model leaves the skin as it was";
}

TEST(Shop, OwnedItemsShowPlayAndLockedOnesBuy) {
  struct Case {
    const char* what;
    bool model;  // ChoosePlayer, else ChooseTexture
    int item;
    int stored;  // under the item's key; -1 absent
    bool buy, play;
  };
  const Case cases[] = {
      {"free skin", false, 0, 1, false, true},   {"locked skin", false, 1, -1, true, false},
      {"bought skin", false, 1, 1, false, true}, {"locked model", true, 1, -1, true, false},
      {"owned model", true, 1, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shop t;
    // Ownership is looked up under the item's own name: the texture name for a skin, the object
    // name for a model.
    const char* key = c.model ? "Roo" : c.item == 0 ? "skin_green" : "skin_red";
    // Stored after the shop has opened, so choosing an item has to read the current value and not
    // one kept from the opening.
    if (c.stored >= 0) t.s.prefs().setInt(key, c.stored);
    if (c.model) t.shop->ChoosePlayer(c.item);
    else t.shop->ChooseTexture(c.item);
    EXPECT_EQ(t.s.on("Canvas/Shop/Buy"), c.buy);
    EXPECT_EQ(t.s.on("Canvas/Shop/Play"), c.play);
  }
}

// close() puts the buttons into the locked state first. A 7 taken as owned would switch Play on
// and Buy off.
TEST(Shop, AnOwnershipValueOtherThanZeroOrOneLeavesTheButtonsAsTheyAre) {
  Shop t;
  t.s.prefs().setInt("skin_red", 7);
  t.shop->close();  // buy on, play off
  t.shop->ChooseTexture(1);
  EXPECT_TRUE(t.s.on("Canvas/Shop/Buy"));
  EXPECT_FALSE(t.s.on("Canvas/Shop/Play"));
}

// Buying uses the index for both price and key: item 2 costs 1200, leaving 3800, and is stored as
// "skin_gold". The ownership check goes by the model's name, so the two meet here because the
// names are equal.
TEST(Shop, AModelIsBoughtUnderTheSkinKeyOfItsIndex) {
  Shop t(5000);
  t.shop->ChoosePlayer(2);  // the model named like the third skin
  t.shop->openbuyy();
  EXPECT_EQ(t.s.prefs().getInt("skin_gold"), 1);
  EXPECT_EQ(t.coins(), 3800);
  t.shop->ChoosePlayer(1);
  t.shop->ChoosePlayer(2);
  EXPECT_TRUE(t.s.on("Canvas/Shop/Play")) << "owned on the next visit because its name is the skin's";
}

// The index is written by the shop's frame, hence the step. Storing a selection does not grant it:
// the skin's own key stays absent.
TEST(Shop, TheSelectionIsStoredEveryFrameOwnedOrNot) {
  Shop t;
  t.shop->ChooseTexture(2);
  t.s.step();
  EXPECT_EQ(t.s.prefs().getInt("setTexture"), 2);
  EXPECT_FALSE(t.s.prefs().has("skin_gold"));
}

// The line has three items, so 3 is the first index past the end and -1 the one before the start.
// 9000 coins would cover each price, so an unchanged balance means that the range check refused
// the purchase, not a lack of money.
TEST(Shop, AnItemOutsideTheShopLineIsLoggedAndChangesNothing) {
  for (int bad : {-1, 3, 40}) {
    SCOPED_TRACE(bad);
    Shop t(9000);
    t.shop->ChooseTexture(1);
    // A refused choice must keep the earlier one whole: index, worn skin and price still belong to
    // item 1.
    for (auto op : {&inappurchase::ChooseTexture, &inappurchase::ChoosePlayer}) (t.shop->*op)(bad);
    EXPECT_EQ(t.shop->textureNo, 1);
    EXPECT_EQ(t.skin(), "skin_red");
    EXPECT_EQ(t.text("Canvas/Shop/Price"), "500");
    EXPECT_TRUE(t.s.logged("is not in the shop line (3 skins, 3 models, 3 prices)"));
    t.shop->textureNo = bad;  // as a damaged layout would leave it
    t.shop->openbuyy();
    t.shop->buy();
    EXPECT_EQ(t.coins(), 9000);
  }
}

// Covers two gaps in turn: a line without skins at the first opening, then no line at all. The log
// is not cleared in between, but the two messages differ, so each check stands for its own gap.
TEST(Shop, ALayoutWithoutSkinsSaysSoInsteadOfReadingPastTheEnd) {
  Screens s("MainMenu");
  auto* shop = s.get<inappurchase>("Canvas/Shop");
  shop->playerData[0].playerTexture.clear();
  s.step();
  s.get<gameStartPoint>("Switcher")->gotoInApp();
  s.step();
  EXPECT_TRUE(s.logged("Please assign the shop's skins"));
  shop->playerData.clear();
  shop->temp = false;
  s.step();
  EXPECT_TRUE(s.logged("Please assign the shop line 0"));
}

// A null stored value means that the handler leaves "sceneIndex" alone, so "previous" must
// survive. A slot of -1 means that no interstitial is shown.
TEST(Shop, TheLevelSetButtonsStoreTheirSceneAndShowTheirInterstitial) {
  struct Case {
    void (inappurchase::*op)();
    const char* stored;
    const char* scene;
    int slot;
  };
  const Case cases[] = {
      {&inappurchase::GoToCityLevelSelection, "STOMRAX", "LevelSelection-city", 0},
      {&inappurchase::GoToJungleLevelSelection, "jungle", "LevelSelection-jungle", 4},
      {&inappurchase::GotoHome, nullptr, "MainMenu", 4},
      {&inappurchase::play, nullptr, "Loading", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Shop t;
    t.s.prefs().addPurchase("no_ads");  // the shop's scene changes do not consult it
    t.s.prefs().setString("sceneIndex", "previous");
    (t.shop->*c.op)();
    EXPECT_EQ(t.s.prefs().getString("sceneIndex"), c.stored ? c.stored : "previous");
    AdMediation& ads = AdMediation::of(*t.s.engine);
    if (c.slot >= 0) EXPECT_EQ(ads.shownInterstitials(), std::vector<int>{c.slot});
    else EXPECT_TRUE(ads.shownInterstitials().empty());
    // Stored value and interstitial are checked before this step, as both happen in the call. The
    // scene changes here, and t.shop must not be used afterwards.
    t.s.step();
    EXPECT_EQ(t.s.scene(), c.scene);
  }
}

}  // namespace
}  // namespace sx::test
