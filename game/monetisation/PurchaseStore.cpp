/*
 * Passes balance, purchase-count and buy requests to the engine's preferences and the purchasing
 * package, keeping no state of its own.
 */
#include "game/monetisation/PurchaseStore.h"

#include <climits>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "platform/Purchasing.h"

namespace sx::store {

int getFunds(Engine& engine, std::string_view currency) {
  // Taken in 64 bits so the range tests come before the narrowing: a stored 3000000000 comes back
  // as INT_MAX instead of wrapping.
  long long f = engine.prefs().getFunds(currency);
  if (f > INT_MAX) return INT_MAX;
  if (f < INT_MIN) return INT_MIN;
  return int(f);
}

void increaseFunds(Engine& engine, std::string_view currency, int amount) {
  engine.prefs().increaseFunds(currency, amount);
}

bool isPurchased(Engine& engine, std::string_view product) { return engine.prefs().isPurchased(product); }

int getPurchase(Engine& engine, std::string_view product) { return engine.prefs().getPurchaseCount(product); }

void purchaseProduct(Engine& engine, std::string_view product) { Purchasing::of(engine).purchaseProduct(product); }

}  // namespace sx::store
