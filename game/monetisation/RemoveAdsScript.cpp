#include "game/monetisation/RemoveAdsScript.h"

#include "game/monetisation/PurchaseStore.h"
#include "platform/Purchasing.h"

namespace sx {
SX_COMPONENT(RemoveAdsScript);
SX_COMPONENT(MyOfferScript);

void RemoveAdsScript::Start() {
  if (removeAdsBtn) removeAdsBtn->setActive(store::getPurchase(engine(), Product_id) <= 0);
}

void RemoveAdsScript::OnEnable() {
  if (listening() || store::getPurchase(engine(), Product_id) > 0) return;
  Purchasing& p = Purchasing::of(engine());
  succeededToken_ = p.addPurchaseSucceeded([this](const std::string& id) { PurchaseSuccessful(id); });
  failedToken_ = p.addPurchaseFailed([this](const std::string& error) { PurchaseFailed(error); });
}

void RemoveAdsScript::OnDisable() {
  if (!listening()) return;
  if (auto* p = engine().module<Purchasing>()) {
    p->removePurchaseSucceeded(succeededToken_);
    p->removePurchaseFailed(failedToken_);
  }
  succeededToken_ = failedToken_ = 0;
}

void RemoveAdsScript::PuchaseNow() {
  if (Product_id.empty()) {
    engine().log().warning("Please assign the remove-ads product id", gameObject()->path());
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
