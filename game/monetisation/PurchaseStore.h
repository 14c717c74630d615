#pragma once
// The purchasing package's local store as the game uses it: funds per currency and purchase
// counts per product, kept by the engine beside the preferences.
#include <string_view>

namespace sx {

class Engine;

namespace store {

inline constexpr std::string_view Coins = "coins";    // the one currency
inline constexpr std::string_view NoAds = "no_ads";   // the remove-ads product

// The balance, as a 32-bit number (clamped should the store ever hold more).
int getFunds(Engine& engine, std::string_view currency);
// Adds a signed amount and keeps the new balance; negative spends. No lower bound.
void increaseFunds(Engine& engine, std::string_view currency, int amount);
// True when the product's purchase count is above 0.
bool isPurchased(Engine& engine, std::string_view product);
// The product's purchase count, 0 when never bought.
int getPurchase(Engine& engine, std::string_view product);
// Starts the store purchase; the outcome arrives later through the purchasing package's
// succeeded or failed event.
void purchaseProduct(Engine& engine, std::string_view product);

}  // namespace store
}  // namespace sx
