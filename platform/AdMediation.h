#pragma once
// Stand-in for the ad-mediation SDK: interstitials and rewarded videos chosen by ad slot (a small
// integer naming a configured placement: 0, 1, 2 and 4 interstitials, 3 the rewarded video).
//
// Nothing is fetched. Whether a slot has an advertisement ready is a setting (every slot is
// ready by default once the SDK is initialised), so tests and scripts decide availability.
// Showing an interstitial records its slot and puts it over the game (AdOverlay below).
//
// Also here: the overlay both advertising stand-ins show their advertisements in, and the
// native-ad SDK stand-in.
#include <functional>
#include <map>
#include <memory>
#include <string>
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

// Advertisements as a player meets them: an interstitial covering the screen whose "Close"
// button comes after a short count, a rewarded video with a countdown and a "Skip" button (it
// pays only when it plays to its end), and a banner strip along the bottom. Drawn through the
// GUI draw list above everything; the buttons are interface buttons on the canvas "AdOverlay",
// so a player, a --script click ("AdOverlay/Close", "AdOverlay/Skip") or a test can press them.
// One advertisement at a time: an interstitial asked for while another is up is not shown.
class AdOverlay final : public EngineModule {
public:
  enum class Kind { None, Interstitial, Video };

  explicit AdOverlay(Engine& engine) : engine_(engine) {}
  static AdOverlay& of(Engine& engine);

  // Settings.
  bool enabled = true;      // false: nothing is put on screen (the calls are still recorded)
  double closeAfter = 2.0;  // unscaled seconds before an interstitial can be closed

  // An interstitial from `source` ("slot 4", "publisher"); false when it could not be shown.
  bool showInterstitial(const std::string& source);
  // A rewarded video of `seconds`; `skipped` runs when the player skips it. The caller ends it
  // with endVideo() when it has played through. A video takes the place of an interstitial.
  bool showVideo(const std::string& source, double seconds, std::function<void()> skipped);
  void endVideo();
  void showBanner(const std::string& source);

  Kind showing() const { return kind_; }
  bool bannerShowing() const { return banner_; }
  int shownCount() const { return shown_; }
  // The player's close (or skip) button.
  void close();

  // Paints what is up into the frame's GUI draw list.
  void draw();
  void endFrame() override;

private:
  void ensurePainter();
  void open(Kind kind, const std::string& source);
  void shut();

  Engine& engine_;
  Kind kind_ = Kind::None;
  std::string source_;
  double since_ = 0, length_ = 0;  // unscaled seconds
  std::function<void()> skipped_;
  bool banner_ = false;
  std::string bannerSource_;
  int shown_ = 0;
  Ref<GameObject> root_, button_, painter_;
};

// Stand-in for the native-ad SDK: an ad for a placement loads at the end of the frame of its
// load() (or fails, by setting), then its media a frame later. Nothing is fetched.
class NativeAds;

class NativeAd {
public:
  struct Texts {
    std::string advertiserName = "Rampage Studios";
    std::string socialContext = "4.7 stars, 1M players";
    std::string body = "Smash a whole city with your own monster.";
    std::string sponsored = "Sponsored";
    std::string callToAction = "Install";
  };

  NativeAd(std::string placement, bool banner) : placement_(std::move(placement)), banner_(banner) {}
  const std::string& placement() const { return placement_; }
  bool banner() const { return banner_; }

  std::function<void()> onLoaded, onMediaDownloaded, onImpression, onClicked;
  std::function<void(const std::string&)> onFailed;

  void registerPanel(GameObject* panel) { panel_ = panel; }
  void load();
  bool loaded() const { return loaded_; }
  // Once loaded: these objects open the advertiser when pressed.
  void registerForClicks(std::vector<Ref<GameObject>> objects) { clickable_ = std::move(objects); }
  void attachChoices(GameObject* choices) { choices_ = choices; }
  const Texts& texts() const { return texts_; }
  bool disposed() const { return disposed_; }
  void dispose();

private:
  friend class NativeAds;
  NativeAds* owner_ = nullptr;
  std::string placement_;
  bool banner_ = false;
  bool loading_ = false, loaded_ = false, disposed_ = false;
  int mediaIn_ = -1;  // frames until the media arrives
  Texts texts_;
  Ref<GameObject> panel_, choices_;
  std::vector<Ref<GameObject>> clickable_;
};

class NativeAds final : public EngineModule {
public:
  explicit NativeAds(Engine& engine) : engine_(engine) {}
  static NativeAds& of(Engine& engine);

  // Settings: the next loads fail with this error text when it is not empty.
  std::string failWith;
  NativeAd::Texts texts;

  std::shared_ptr<NativeAd> create(const std::string& placement, bool banner = false);
  int loads() const { return loads_; }
  int live() const;

  void endFrame() override;

private:
  friend class NativeAd;
  Engine& engine_;
  std::vector<std::weak_ptr<NativeAd>> ads_;
  std::vector<std::shared_ptr<NativeAd>> frameAds_;  // endFrame's working copy
  int loads_ = 0;
};

}  // namespace sx
