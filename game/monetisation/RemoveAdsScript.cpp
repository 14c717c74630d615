/*
 * Shows or hides the remove-ads button by the stored purchase count and sends the buy request to
 * the purchasing package. The outcome comes back through events subscribed while the component is
 * enabled, and those handlers close the panel.
 */
#include "game/monetisation/RemoveAdsScript.h"

#include "game/monetisation/PurchaseStore.h"
#include "platform/Purchasing.h"

namespace sx {
SX_COMPONENT(RemoveAdsScript);
SX_COMPONENT(MyOfferScript);

void RemoveAdsScript::Start() {
  if (removeAdsBtn) removeAdsBtn->setActive(store::getPurchase(engine(), Product_id) <= 0);
}

// An owned product needs no events, so nothing is subscribed and listening_ stays false. Otherwise
// keepWhileEnabled ties both subscriptions to the enabled time, which matters because the
// callbacks capture this.
void RemoveAdsScript::OnEnable() {
  if (store::getPurchase(engine(), Product_id) > 0) return;
  Purchasing& p = Purchasing::of(engine());
  keepWhileEnabled(p.subscribePurchaseSucceeded([this](const std::string& id) { PurchaseSuccessful(id); }));
  keepWhileEnabled(p.subscribePurchaseFailed([this](const std::string& error) { PurchaseFailed(error); }));
  listening_ = true;
}

// The subscriptions end with the component's enabled time.
void RemoveAdsScript::OnDisable() { listening_ = false; }

void RemoveAdsScript::PuchaseNow() {
  if (Product_id.empty()) {
    engine().log().warning("Please assign the remove-ads product id", gameObject()->logPath());
    return;
  }
  store::purchaseProduct(engine(), Product_id);
}

void RemoveAdsScript::PurchaseSuccessful(std::string) {
  if (RemoveAdsPnl) RemoveAdsPnl->setActive(false);
  if (removeAdsBtn) removeAdsBtn->setActive(false);
}

void RemoveAdsScript::PurchaseFailed(std::string) {
  if (RemoveAdsPnl) RemoveAdsPnl->setActive(false);
}

}  // namespace sx
