// The remove-ads offer through the purchasing stand-in and its dialog.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/MainMenu.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/monetisation/RemoveAdsScript.h"
#include "platform/AdMediation.h"
#include "platform/Purchasing.h"

namespace sx {
namespace {

constexpr float frame = 1.0f / 60.0f;

struct Offer {
  explicit Offer(bool owned = false) {
    engine.addModule<UISystem>(engine);
    // Recorded before the script wakes, because that is when it decides whether to hide the button
    // and whether to listen at all.
    if (owned) engine.prefs().addPurchase("no_ads");
    button = engine.createObject("RemoveAds");
    panel = engine.createObject("Offer");
    GameObject* go = engine.createObject("Store");
    go->setActive(false);  // set up like a scene file, then woken
    script = go->addComponent<RemoveAdsScript>();
    script->Product_id = "no_ads";
    script->removeAdsBtn = button;
    script->RemoveAdsPnl = panel;
    go->setActive(true);
    engine.step(frame);
  }
  Purchasing& store() { return Purchasing::of(engine); }
  Engine engine;
  GameObject* button = nullptr;
  GameObject* panel = nullptr;
  RemoveAdsScript* script = nullptr;
};

TEST(RemoveAds, AnOwnedProductHidesTheButtonAndListensToNothing) {
  Offer o(true);
  EXPECT_FALSE(o.button->activeSelf());
  EXPECT_FALSE(o.script->listening());
  EXPECT_EQ(o.store().listenerCount(), 0u);
}

TEST(RemoveAds, APurchaseOutcomeClosesThePanelAndOnlySuccessHidesTheButton) {
  struct Case {
    PurchaseAnswer answer;
    bool bought;
  };
  for (const Case& c : {Case{PurchaseAnswer::Confirm, true}, Case{PurchaseAnswer::Cancel, false}, Case{PurchaseAnswer::Fail, false}}) {
    SCOPED_TRACE(int(c.answer));
    Offer o;
    EXPECT_TRUE(o.button->activeSelf());
    // Queued before the purchase so that it is answered without opening a dialog.
    o.store().answers.push_back(c.answer);
    o.script->PuchaseNow();
    EXPECT_TRUE(o.panel->activeSelf()) << "the outcome arrives later";
    o.engine.step(frame);
    EXPECT_FALSE(o.panel->activeSelf());
    EXPECT_EQ(o.button->activeSelf(), !c.bought);
    EXPECT_EQ(store::isPurchased(o.engine, "no_ads"), c.bought);
    EXPECT_FALSE(o.store().dialogOpen());
  }
}

TEST(RemoveAds, AnyProductBoughtClosesTheOffer) {
  Offer o;
  o.store().answers.push_back(PurchaseAnswer::Confirm);
  o.store().purchaseProduct("coin_pack");
  o.engine.step(frame);
  EXPECT_FALSE(o.panel->activeSelf());
  // The script reacts to a success of whatever product, so a hidden button does not prove that
  // "no_ads" is owned; the purchase record does.
  EXPECT_FALSE(o.button->activeSelf());
  EXPECT_FALSE(store::isPurchased(o.engine, "no_ads"));
}

TEST(RemoveAds, ADisabledOfferStopsListening) {
  Offer o;
  // The script registers two handlers with the store, and enabling and disabling must add and
  // remove them as a pair.
  EXPECT_EQ(o.store().listenerCount(), 2u);
  o.script->setEnabled(false);
  EXPECT_EQ(o.store().listenerCount(), 0u);
  o.store().answers.push_back(PurchaseAnswer::Fail);
  o.store().purchaseProduct("no_ads");
  o.engine.step(frame);
  // The failure would have closed the panel, so its staying open shows that the outcome reached no
  // handler.
  EXPECT_TRUE(o.panel->activeSelf());
  o.script->setEnabled(true);
  EXPECT_EQ(o.store().listenerCount(), 2u);
  o.engine.destroy(o.script->gameObject());
  // The step lets the destruction take effect before the handlers are counted.
  o.engine.step(frame);
  EXPECT_EQ(o.store().listenerCount(), 0u) << "a destroyed offer leaves no handler behind";
}

TEST(RemoveAds, AfterBuyingTheMenusPlacementsShowNothingWithoutARestart) {
  Offer o;
  auto* menu = o.engine.createObject("Menu")->addComponent<MainMenu>();
  AdMediation& ads = AdMediation::of(o.engine);
  menu->Ads();
  EXPECT_EQ(ads.shownAt(0), 1);
  o.store().answers.push_back(PurchaseAnswer::Confirm);
  o.script->PuchaseNow();
  o.engine.step(frame);
  // The same menu object is used before and after the purchase, so its placements must look up the
  // purchase at the time of the call and not remember an earlier answer.
  menu->Ads();
  menu->ExitNo();
  EXPECT_EQ(ads.shownAt(0), 1);
}

TEST(RemoveAds, OpenPurchaseChangesNothingOnScreen) {
  Offer o;
  // Closed first, because the offer starts with its panel open and an unwanted opening would not
  // show otherwise.
  o.panel->setActive(false);
  o.script->openPurchase();
  o.engine.step(frame);
  EXPECT_FALSE(o.panel->activeSelf());
  EXPECT_TRUE(o.button->activeSelf());
  EXPECT_FALSE(o.store().dialogOpen());
}

TEST(PurchaseDialog, ThePlayerAnswersInADialogOverTheGame) {
  struct Case {
    const char* click;
    bool bought;
  };
  for (const Case& c : {Case{"PurchaseDialog/Panel/Buy", true}, Case{"PurchaseDialog/Panel/Cancel", false}}) {
    SCOPED_TRACE(c.click);
    Offer o;
    std::vector<std::string> failures;
    // A second failure handler next to the script's own, recording the reason and how often a
    // failure is reported.
    o.store().addPurchaseFailed([&](const std::string& why) { failures.push_back(why); });
    o.script->PuchaseNow();
    EXPECT_TRUE(o.store().dialogOpen());
    o.engine.step(frame);
    EXPECT_TRUE(o.panel->activeSelf()) << "nothing happens until the player answers";
    EXPECT_TRUE(UISystem::of(o.engine).clickPath(c.click));
    o.engine.step(frame);
    EXPECT_FALSE(o.store().dialogOpen());
    EXPECT_EQ(o.engine.find("PurchaseDialog"), nullptr);
    EXPECT_FALSE(o.panel->activeSelf());
    EXPECT_EQ(store::isPurchased(o.engine, "no_ads"), c.bought);
    // Cancelling is reported exactly once, with this text, and buying reports no failure.
    EXPECT_EQ(failures, c.bought ? std::vector<std::string>{} : std::vector<std::string>{"Purchase cancelled."});
  }
}

TEST(PurchaseDialog, ASecondPurchaseWhileOneWaitsFailsAndAnAnswerWithNothingWaitingIsIgnored) {
  Offer o;
  std::vector<std::string> failures;
  o.store().addPurchaseFailed([&](const std::string& why) { failures.push_back(why); });
  o.store().purchaseProduct("no_ads");
  // The store keeps one purchase waiting at a time: this one is refused, and the dialog stays open
  // for the first.
  o.store().purchaseProduct("coin_pack");
  o.engine.step(frame);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_TRUE(o.store().dialogOpen());
  EXPECT_TRUE(o.engine.log().contains("\"coin_pack\" refused"));
  o.store().answer(PurchaseAnswer::Confirm);
  o.engine.step(frame);
  EXPECT_TRUE(store::isPurchased(o.engine, "no_ads"));
  o.store().answer(PurchaseAnswer::Confirm);  // nothing waits: ignored
  o.engine.step(frame);
  // A second confirmation would have raised the count to two if it had been applied to the
  // purchase already settled.
  EXPECT_EQ(o.engine.prefs().getPurchaseCount("no_ads"), 1);
}

}  // namespace
}  // namespace sx
