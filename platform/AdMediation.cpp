#include "platform/AdMediation.h"

#include <algorithm>

namespace sx {

AdMediation& AdMediation::of(Engine& engine) {
  if (auto* m = engine.module<AdMediation>()) return *m;
  return engine.addModule<AdMediation>(engine);
}

void AdMediation::initialize(bool consent) {
  initialized_ = true;
  consent_ = consent;
}

bool AdMediation::ready(const std::map<int, bool>& table, int slot) const {
  if (!initialized_) return false;
  auto it = table.find(slot);
  return it == table.end() || it->second;
}

bool AdMediation::isInterstitialAvailable(int slot) const { return ready(interstitialReady_, slot); }

void AdMediation::showInterstitial(int slot) {
  if (!isInterstitialAvailable(slot)) return;
  shown_.push_back(slot);
  engine_.log().info("ad-mediation: interstitial at slot " + std::to_string(slot));
}

bool AdMediation::isRewardedVideoAvailable(int slot) const { return ready(rewardedReady_, slot); }

void AdMediation::loadRewardedVideo(int slot) { loaded_.push_back(slot); }

int AdMediation::addRewardedVideoCompleted(std::function<void()> handler) {
  int token = nextToken_++;
  (*handlers_)[token] = std::move(handler);
  return token;
}

void AdMediation::removeRewardedVideoCompleted(int token) { handlers_->erase(token); }

Subscription AdMediation::subscribeRewardedVideoCompleted(std::function<void()> handler) {
  int token = addRewardedVideoCompleted(std::move(handler));
  return Subscription([weak = std::weak_ptr<Handlers>(handlers_), token] {
    if (auto handlers = weak.lock()) handlers->erase(token);
  });
}

void AdMediation::reportRewardedVideoCompleted() {
  // Handlers may subscribe or unsubscribe while they run: work on a copy.
  Handlers handlers = *handlers_;
  for (auto& [token, h] : handlers)
    if (handlers_->count(token) && h) h();
}

int AdMediation::shownAt(int slot) const { return int(std::count(shown_.begin(), shown_.end(), slot)); }

}  // namespace sx
