#pragma once
// Stand-in for the ad-mediation SDK: interstitials and rewarded videos chosen by ad slot (a small
// integer naming a configured placement: 0, 1, 2 and 4 interstitials, 3 the rewarded video).
//
// Nothing is fetched. Whether a slot has an advertisement ready is a setting (every slot is
// ready by default once the SDK is initialised), so tests and scripts decide availability.
// Showing an interstitial records its slot; headless that is all it does.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace sx {

class AdMediation final : public EngineModule {
public:
  explicit AdMediation(Engine& engine) : engine_(engine) {}

  // The engine's SDK, installed on first use.
  static AdMediation& of(Engine& engine);

  // Consent decides nothing here yet; no advertisement is available before this call.
  void initialize(bool consent);
  bool initialized() const { return initialized_; }
  bool consent() const { return consent_; }

  // Settings: whether a slot has an advertisement ready.
  void setInterstitialReady(int slot, bool ready) { interstitialReady_[slot] = ready; }
  void setRewardedReady(int slot, bool ready) { rewardedReady_[slot] = ready; }

  bool isInterstitialAvailable(int slot) const;
  // Shows the slot's interstitial if one is available; never waits.
  void showInterstitial(int slot);
  bool isRewardedVideoAvailable(int slot) const;
  void loadRewardedVideo(int slot);

  // The rewarded-video-completed event. add() returns a token for remove().
  int addRewardedVideoCompleted(std::function<void()> handler);
  void removeRewardedVideoCompleted(int token);
  // add() with its remove() tied to the result; it may outlive the SDK.
  Subscription subscribeRewardedVideoCompleted(std::function<void()> handler);
  // The SDK reporting a rewarded video watched to its end: runs every handler.
  void reportRewardedVideoCompleted();

  // What happened, for tests.
  const std::vector<int>& shownInterstitials() const { return shown_; }
  const std::vector<int>& loadedRewardedVideos() const { return loaded_; }
  int shownAt(int slot) const;

private:
  bool ready(const std::map<int, bool>& table, int slot) const;

  Engine& engine_;
  bool initialized_ = false;
  bool consent_ = false;
  std::map<int, bool> interstitialReady_, rewardedReady_;
  std::vector<int> shown_, loaded_;
  using Handlers = std::map<int, std::function<void()>>;
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
  int nextToken_ = 1;
};

}  // namespace sx
