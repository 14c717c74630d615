#pragma once
// The remove-ads offer panel. Its button shows only while the product is not owned; buying goes
// through the purchasing package, whose events close the panel (and hide the button on success).
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace sx {

class RemoveAdsScript : public Behaviour {
public:
  std::string Product_id;           // store id of the remove-ads product ("no_ads" silences the placements)
  Ref<GameObject> removeAdsBtn;     // button that opens the offer, optional
  Ref<GameObject> RemoveAdsPnl;     // the offer panel

  static void describe(Describe<RemoveAdsScript>& d) {
    d.SX_FIELD(Product_id)
        .SX_FIELD(removeAdsBtn)
        .SX_FIELD(RemoveAdsPnl)
        .SX_OP(PuchaseNow)
        .SX_OP(PurchaseSuccessful)
        .SX_OP(PurchaseFailed)
        .SX_OP(openPurchase);
  }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // The buy button: asks the purchasing package for Product_id.
  void PuchaseNow();
  // Any product bought: the panel and the button close. The id is not looked at.
  void PurchaseSuccessful(std::string error);
  // Failed or cancelled: the panel closes, nothing else is said.
  void PurchaseFailed(std::string error);

  // The quest driver calls this every third quest; it opens nothing. Counted so tests can see
  // the call arrive.
  void openPurchase() { ++openPurchaseCalls; }
  int openPurchaseCalls = 0;

  bool listening() const { return listening_; }

private:
  bool listening_ = false;
};

class MyOfferScript : public Behaviour {
public:
  std::string productId;
  Ref<Text> DescriptionField, PriceField;
  Ref<Image> IconField;
  Ref<GameObject> OfferPanel;

  static void describe(Describe<MyOfferScript>& d) {
    d.SX_FIELD(productId).SX_FIELD(DescriptionField).SX_FIELD(PriceField).SX_FIELD(IconField).SX_FIELD(OfferPanel).SX_OP(updateOffer);
  }

  // Special offers are not sold: the panel keeps what its layout shows.
  void updateOffer() {}
};

}  // namespace sx
