/*
 * Simulates advertising in three parts: a mediation service working by slot, the overlay that puts
 * advertisements on screen, and native ads that load over frames. An available interstitial goes
 * from AdMediation to AdOverlay, which keeps what is up in kind_ and builds invisible canvas
 * buttons for it. From that state draw() paints each time and endFrame() reveals the close button.
 * A press comes back through close(), while a video that plays through is ended by its caller.
 * Native ads stand apart: load() only marks one, and NativeAds::endFrame() runs the callbacks.
 */
#include "platform/AdMediation.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace sx {

AdMediation& AdMediation::of(Engine& engine) {
  if (auto* m = engine.module<AdMediation>()) return *m;
  return engine.addModule<AdMediation>(engine);
}

void AdMediation::initialize(bool consent) {
  initialized_ = true;
  consent_ = consent;
}

// Only an explicit false makes a slot unavailable after initialize(); a slot missing from the
// table counts as ready.
bool AdMediation::ready(const std::map<int, bool>& table, int slot) const {
  if (!initialized_) return false;
  auto it = table.find(slot);
  return it == table.end() || it->second;
}

bool AdMediation::isInterstitialAvailable(int slot) const { return ready(interstitialReady_, slot); }

void AdMediation::showInterstitial(int slot) {
  if (!isInterstitialAvailable(slot)) return;
  // Recorded before the overlay is asked, so the slot counts as shown even when the overlay is
  // disabled or busy and refuses it.
  shown_.push_back(slot);
  engine_.log().info("ad-mediation: interstitial at slot " + std::to_string(slot));
  AdOverlay::of(engine_).showInterstitial("slot " + std::to_string(slot));
}

bool AdMediation::isRewardedVideoAvailable(int slot) const { return ready(rewardedReady_, slot); }

void AdMediation::loadRewardedVideo(int slot) { loaded_.push_back(slot); }

int AdMediation::addRewardedVideoCompleted(std::function<void()> handler) {
  // Tokens count up from 1 and are not handed out again on removal, so a stale token cannot remove
  // a newer handler.
  int token = nextToken_++;
  (*handlers_)[token] = std::move(handler);
  return token;
}

void AdMediation::removeRewardedVideoCompleted(int token) { handlers_->erase(token); }

Subscription AdMediation::subscribeRewardedVideoCompleted(std::function<void()> handler) {
  int token = addRewardedVideoCompleted(std::move(handler));
  // Holds the handler table weakly: once the module and its table are gone, lock() fails and
  // ending the subscription does nothing.
  return Subscription([weak = std::weak_ptr<Handlers>(handlers_), token] {
    if (auto handlers = weak.lock()) handlers->erase(token);
  });
}

void AdMediation::reportRewardedVideoCompleted() {
  // Handlers may subscribe or unsubscribe while they run: work on a copy.
  Handlers handlers = *handlers_;
  // The count() test skips a handler that an earlier one removed during this same run. One added
  // during the run is not in the copy and waits for the next report.
  for (auto& [token, h] : handlers)
    if (handlers_->count(token) && h) h();
}

// ---- the overlay ----------------------------------------------------------------------------

namespace {
constexpr float kReferenceWidth = UISystem::kReferenceWidth, kReferenceHeight = UISystem::kReferenceHeight;
constexpr int kOverlaySortOrder = 2000;  // above the game's canvases and the store's dialog
// Where things sit, in the draw list's top-left 1280x720 coordinates.
constexpr Rect kCard{240, 110, 800, 470};
constexpr Rect kClose{860, 120, 160, 76};  // thumb-sized on a 20:9 phone too
constexpr Rect kBanner{280, 652, 720, 62};

// An invisible interface button over a rectangle of the draw list: the draw list paints it,
// the canvas makes it pressable and readable by its label.
GameObject* overlayButton(Engine& e, GameObject* root, const char* name, Rect at) {
  GameObject* b = e.createObject(name, root->transform());
  auto* rt = b->addComponent<RectTransform>();
  // The draw list stretches its reference screen over the window: so do these anchors.
  rt->anchorMin = {at.x / kReferenceWidth, 1 - (at.y + at.height) / kReferenceHeight};
  // Anchors measure y from the bottom, so the rectangle's top edge gives the maximum. For kClose,
  // x runs from 860/1280 = 0.672 to 1020/1280 = 0.797 and y from 1 - 196/720 = 0.728 to 1 -
  // 120/720 = 0.833.
  rt->anchorMax = {(at.x + at.width) / kReferenceWidth, 1 - at.y / kReferenceHeight};
  // Zero offset and zero size delta leave the button exactly on its anchors at any window size.
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {0, 0};
  b->addComponent<Image>()->color = Color(1, 1, 1, 0);
  b->addComponent<Button>();
  GameObject* l = e.createObject("Label", b->transform());
  auto* lr = l->addComponent<RectTransform>();
  lr->anchorMin = {0, 0};
  lr->anchorMax = {1, 1};
  lr->sizeDelta = {0, 0};
  auto* t = l->addComponent<Text>();
  t->text = name;
  t->color = Color(1, 1, 1, 0);
  return b;
}
}  // namespace

// Paints the overlay during the frame's OnGUI, after the game's own (it is made later than them).
class AdOverlayGui final : public Behaviour {
public:
  static void describe(Describe<AdOverlayGui>& d) {}
  void OnGUI() override { AdOverlay::of(engine()).draw(); }
};
SX_COMPONENT(AdOverlayGui);

void AdOverlay::ensurePainter() {
  // One painter serves the banner and every advertisement, and survives scene changes.
  if (painter_) return;
  GameObject* go = engine_.createObject("AdScreen");
  go->addComponent<AdOverlayGui>();
  engine_.dontDestroyOnLoad(go);
  painter_ = go;
}

AdOverlay& AdOverlay::of(Engine& engine) {
  if (auto* m = engine.module<AdOverlay>()) return *m;
  return engine.addModule<AdOverlay>(engine);
}

bool AdOverlay::showInterstitial(const std::string& source) {
  if (!enabled || kind_ != Kind::None) return false;
  open(Kind::Interstitial, source);
  return true;
}

bool AdOverlay::showVideo(const std::string& source, double seconds, std::function<void()> skipped) {
  if (!enabled || kind_ == Kind::Video) return false;
  // Only an interstitial can be up here. It goes through shut() rather than close(), so its
  // removal is not logged as a player's press.
  if (kind_ != Kind::None) shut();
  length_ = seconds;
  skipped_ = std::move(skipped);
  open(Kind::Video, source);
  return true;
}

void AdOverlay::endVideo() {
  if (kind_ != Kind::Video) return;
  // Dropped before shutting, so a video that played through cannot report itself skipped later.
  skipped_ = nullptr;
  shut();
}

void AdOverlay::showBanner(const std::string& source) {
  if (!enabled) return;
  // The banner is kept apart from kind_, so it neither blocks a full-screen advertisement nor
  // gives way to one.
  banner_ = true;
  bannerSource_ = source;
  ensurePainter();
}

// Callers make sure nothing else is up, because root_ and button_ are overwritten here. The start
// is taken in unscaled time, so the countdown runs on while the game's time is stopped.
void AdOverlay::open(Kind kind, const std::string& source) {
  Engine& e = engine_;
  ensurePainter();
  kind_ = kind;
  source_ = source;
  since_ = e.time().unscaledTime();
  ++shown_;
  GameObject* root = e.createObject("AdOverlay");
  root->addComponent<Canvas>()->sortOrder = kOverlaySortOrder;
  e.dontDestroyOnLoad(root);  // an advertisement stays up over a scene change
  root_ = root;
  GameObject* shade = e.createObject("Shade", root->transform());
  auto* rt = shade->addComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  shade->addComponent<Image>()->color = Color(0, 0, 0, 0);  // catches every tap beneath
  // What a person reads first: the draw list paints it, this names it for readers of the canvas.
  GameObject* title = e.createObject("Advertisement", root->transform());
  auto* tt = title->addComponent<Text>();
  tt->text = kind == Kind::Video ? "Rewarded video" : "Advertisement";
  tt->color = Color(1, 1, 1, 0);
  GameObject* button = overlayButton(e, root, kind == Kind::Video ? "Skip" : "Close", kClose);
  button_ = button;
  // The listener holds a bare this, so the overlay must outlive the canvas it builds.
  button->getComponent<Button>()->onClick.addListener([this] { close(); });
  // An interstitial's close button comes after its count.
  if (kind == Kind::Interstitial && closeAfter > 0) button->setActive(false);
  e.log().info(std::string("advertisement: ") + (kind == Kind::Video ? "rewarded video" : "interstitial") + " (" +
               source + ")");
}

// Takes down the canvas only. The skip callback is left alone, and close() and endVideo() each
// deal with it first.
void AdOverlay::shut() {
  if (GameObject* r = root_.get()) engine_.destroy(r);
  root_ = nullptr;
  kind_ = Kind::None;
}

void AdOverlay::close() {
  if (kind_ == Kind::None) return;
  // The callback is moved out and runs last, when kind_ is None again, so it may open another
  // advertisement at once without having its new state wiped here.
  std::function<void()> skipped = std::move(skipped_);
  skipped_ = nullptr;
  bool video = kind_ == Kind::Video;
  shut();
  engine_.log().info(video ? "advertisement: video skipped" : "advertisement: closed");
  if (video && skipped) skipped();
}

void AdOverlay::endFrame() {
  if (kind_ == Kind::None) return;
  if (!root_) {  // taken away with its objects (a test's or a tool's reset)
    // Without this reset kind_ would stay set and every later interstitial would be refused.
    kind_ = Kind::None;
    return;
  }
  // The 1e-9 allows for rounding in the subtraction: 1.9999999999 seconds already counts as 2.
  if (kind_ == Kind::Interstitial && engine_.time().unscaledTime() - since_ >= closeAfter - 1e-9)
    if (GameObject* close = button_.get())
      if (!close->activeSelf()) close->setActive(true);
}

void AdOverlay::draw() {
  DrawList& gui = engine_.gui();
  if (banner_) {
    gui.drawTexture(kBanner, "ui_panel", Color(0.95f, 0.75f, 0.2f));
    gui.label({kBanner.x + 24, kBanner.y + 16, kBanner.width - 48, 32}, "AD  Rampage City: smash it all, free!",
              Color(0.15f, 0.1f, 0.05f), 26);
  }
  if (kind_ == Kind::None) return;
  double t = engine_.time().unscaledTime() - since_;
  gui.box({0, 0, kReferenceWidth, kReferenceHeight}, {}, Color(1, 1, 1, 1.2f));
  gui.drawTexture(kCard, "ui_panel", kind_ == Kind::Video ? Color(0.25f, 0.45f, 0.9f) : Color(0.98f, 0.82f, 0.28f));
  Color ink = kind_ == Kind::Video ? Color::white() : Color(0.15f, 0.1f, 0.05f);
  gui.label({kCard.x + 40, kCard.y + 30, 500, 40}, "Advertisement", ink, 30);
  gui.label({kCard.x + 40, kCard.y + 140, 720, 60}, "RAMPAGE CITY", ink, 64);
  gui.label({kCard.x + 40, kCard.y + 230, 720, 40}, "Stomp, smash and roar: your monster awaits.", ink, 30);
  gui.label({kCard.x + 40, kCard.y + kCard.height - 50, 400, 30}, source_, ink, 20);
  if (kind_ == Kind::Interstitial) {
    // Rounding up keeps the count from reading 0 while closing is still barred: with closeAfter at
    // 2, t = 0.3 shows 2 and t = 1.2 shows 1.
    if (t < closeAfter)
      gui.label({kClose.x, kClose.y + 22, kClose.width, 30}, "Close in " + std::to_string(int(std::ceil(closeAfter - t))), ink, 24);
    else {
      gui.drawTexture(kClose, "ui_button", Color(0.85f, 0.22f, 0.2f));
      gui.label({kClose.x + 30, kClose.y + 22, kClose.width, 32}, "X  Close", Color::white(), 26);
    }
  } else {
    // The video stays up until its caller ends it, so t may pass length_ and both values are
    // capped. With a length of 8 and t = 2, 6 seconds are left and the bar is 0.25 * 720 = 180
    // wide. A length of zero draws a full bar instead of dividing by zero.
    double left = std::max(0.0, length_ - t);
    float done = length_ > 0 ? float(std::min(1.0, t / length_)) : 1.0f;
    Rect bar{kCard.x + 40, kCard.y + 330, 720, 30};
    gui.box(bar, {}, Color(1, 1, 1, 1));
    gui.drawTexture({bar.x, bar.y, bar.width * done, bar.height}, "ui_panel", Color(0.4f, 0.95f, 0.45f));
    gui.label({kCard.x + 40, kCard.y + 380, 720, 36}, "Reward in " + std::to_string(int(std::ceil(left))) + " s", ink, 30);
    gui.drawTexture(kClose, "ui_button", Color(0.2f, 0.2f, 0.25f));
    gui.label({kClose.x + 50, kClose.y + 22, kClose.width, 32}, "Skip", Color::white(), 26);
  }
}

// ---- native ads -------------------------------------------------------------------------------

NativeAds& NativeAds::of(Engine& engine) {
  if (auto* m = engine.module<NativeAds>()) return *m;
  return engine.addModule<NativeAds>(engine);
}

std::shared_ptr<NativeAd> NativeAds::create(const std::string& placement, bool banner) {
  auto ad = std::make_shared<NativeAd>(placement, banner);
  ad->owner_ = this;
  // The ad takes its own copy, so later changes to the texts setting reach only ads created
  // afterwards.
  ad->texts_ = texts;
  // The list holds ads weakly: the caller's pointer keeps an ad alive, and entries whose ad is
  // gone are swept out here.
  std::erase_if(ads_, [](const std::weak_ptr<NativeAd>& w) { return w.expired(); });
  ads_.push_back(ad);
  return ad;
}

int NativeAds::live() const {
  int n = 0;
  for (auto& w : ads_)
    if (auto a = w.lock(); a && !a->disposed()) ++n;
  return n;
}

void NativeAd::load() {
  // A request is ignored while one is under way, after success and after dispose(). A failed ad
  // has none of these flags set, so it may be loaded again.
  if (disposed_ || loading_ || loaded_) return;
  loading_ = true;
  if (owner_) ++owner_->loads_;
}

void NativeAd::dispose() {
  disposed_ = true;
  loading_ = false;
  clickable_.clear();
  panel_ = nullptr;
  choices_ = nullptr;
}

// An ad loaded during frame N gets onLoaded and onImpression at the end of N, with mediaIn_ set to
// 1. At the end of N + 1 that drops to 0 and onMediaDownloaded runs, once only.
void NativeAds::endFrame() {
  // Handlers may dispose ads or create new ones: work on strong copies.
  std::vector<std::shared_ptr<NativeAd>>& now = frameAds_;  // kept, so a frame allocates nothing
  now.clear();
  for (auto& w : ads_)
    if (auto a = w.lock()) now.push_back(std::move(a));
  for (auto& ad : now) {
    // A handler of an ad earlier in the list may have disposed this one.
    if (ad->disposed_) continue;
    if (ad->loading_) {
      // Cleared before the handlers run, so onFailed may call load() again; that attempt is
      // settled at the end of the next frame.
      ad->loading_ = false;
      if (!failWith.empty()) {
        if (ad->onFailed) ad->onFailed(failWith);
        continue;
      }
      ad->loaded_ = true;
      ad->mediaIn_ = 1;
      if (ad->onLoaded) ad->onLoaded();
      // onLoaded may dispose its own ad, and then no impression is reported.
      if (!ad->disposed_ && ad->onImpression) ad->onImpression();
    } else if (ad->mediaIn_ > 0 && --ad->mediaIn_ == 0) {
      if (ad->onMediaDownloaded) ad->onMediaDownloaded();
    }
  }
  now.clear();  // no ad is kept alive past its frame
}

// Repeats count: after slots 4, 1 and 4, slot 4 gives 2.
int AdMediation::shownAt(int slot) const { return int(std::count(shown_.begin(), shown_.end(), slot)); }

}  // namespace sx
