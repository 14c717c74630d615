#pragma once
// The remove-ads offer panel. Only the part the level uses is here: the quest driver calls
// openPurchase() on every third quest, and it does nothing.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class RemoveAdsScript : public Behaviour {
public:
  std::string Product_id;           // store id of the remove-ads product
  Ref<GameObject> removeAdsBtn;     // button that opens the offer, optional
  Ref<GameObject> RemoveAdsPnl;     // the offer panel

  static void describe(Describe<RemoveAdsScript>& d) {
    d.SX_FIELD(Product_id)
        .SX_FIELD(removeAdsBtn)
        .SX_FIELD(RemoveAdsPnl)
        .SX_OP(openPurchase);
  }

  // Counted so tests can see the call; the offer itself is not opened from here.
  void openPurchase() { ++openPurchaseCalls; }
  int openPurchaseCalls = 0;
};

}  // namespace sx
