/*
 * Two ad panels share one life cycle: Awake hides the call-to-action button, Update turns a set
 * active flag into a single load, and the ad's callbacks fill the panel later. The texts arrive
 * with onLoaded, while the button appears only after onMediaDownloaded. All callbacks are attached
 * before load() is called, so no result can arrive unheard. Dispose ends the current ad and drops
 * it.
 */
#include "game/monetisation/NativeAdScene.h"

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/monetisation/PurchaseStore.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(NativeAdScene);
SX_COMPONENT(NativeBannerAdScene);

namespace {
void setText(const Ref<Text>& t, const std::string& s) {
  if (Text* text = t.get()) text->text = s;
}
// The call to action is the button's own label.
void setButtonText(const Ref<GameObject>& button, const std::string& s) {
  // The label is looked up among the button's children, because the button is held as a plain
  // object; a button without a text is left alone.
  if (GameObject* b = button.get())
    if (Text* t = b->getComponentInChildren<Text>(true)) t->text = s;
}
void show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->setActive(on);
}
}  // namespace

void NativeAdScene::Awake() {
  ins = this;
  engine().log().info("Native ad ready to load.", gameObject()->logPath());
  show(callToActionButton, false);
}

void NativeAdScene::Update() {
  // While NoAds is owned, the request stays set and is tested again each frame without loading
  // anything.
  if (!active || store::isPurchased(engine(), store::NoAds)) return;
  // Cleared before loading, so one request makes one ad, whether or not the load succeeds.
  active = false;
  load();
}

void NativeAdScene::load() {
  // The previous ad is let go before its successor is created and registers the same panel.
  nativeAd.reset();
  nativeAd = NativeAds::of(engine()).create(placementId);
  NativeAd& ad = *nativeAd;
  ad.registerPanel(gameObject());
  // Callbacks may run after this component is gone, so each resolves this reference and does
  // nothing when it is null.
  Ref<NativeAdScene> self = this;
  // The ad stores the callback itself, so capturing a shared pointer would make the ad keep itself
  // alive. With a weak one, reset() in load or Dispose can really release it.
  std::weak_ptr<NativeAd> weak = nativeAd;
  ad.onLoaded = [self, weak] {
    NativeAdScene* p = self.get();
    auto a = weak.lock();
    if (!p || !a) return;
    a->registerForClicks({p->mediaView, p->iconImage, p->callToActionButton});
    p->engine().log().info("Native ad loaded.");
    a->attachChoices(p->adChoices.get());
    const NativeAd::Texts& t = a->texts();
    setText(p->advertiserName, t.advertiserName);
    setText(p->socialContext, t.socialContext);
    setText(p->body, t.body);
    setText(p->sponsored, t.sponsored);
    setButtonText(p->callToActionButton, t.callToAction);
  };
  ad.onMediaDownloaded = [self] {
    if (NativeAdScene* p = self.get()) show(p->callToActionButton, true);
  };
  // A failure is only logged; the panel keeps what it showed, and another attempt needs active set
  // again.
  ad.onFailed = [self](const std::string& error) {
    if (NativeAdScene* p = self.get()) p->engine().log().info("Native ad failed to load with error: " + error);
  };
  ad.onImpression = [self] {
    if (NativeAdScene* p = self.get()) p->engine().log().info("Native ad logged impression.");
  };
  ad.onClicked = [self] {
    if (NativeAdScene* p = self.get()) p->engine().log().info("Native ad clicked.");
  };
  ad.load();
  engine().log().info("Native ad loading...", gameObject()->logPath());
}

void NativeAdScene::Dispose() {
  // Told to dispose first, while the pointer still holds it. With no ad loaded, the call still
  // counts and logs.
  if (nativeAd) nativeAd->dispose();
  nativeAd.reset();
  ++disposals_;
  engine().log().info("NativeAdTest was destroyed!", gameObject()->logPath());
}

void NativeBannerAdScene::Awake() {
  ins = this;
  engine().log().info("Native banner ad ready to load.", gameObject()->logPath());
  show(callToActionButton, false);
}

void NativeBannerAdScene::Update() {
  if (!active) return;
  active = false;
  load();
}

void NativeBannerAdScene::load() {
  nativeBannerAd.reset();
  nativeBannerAd = NativeAds::of(engine()).create(placementId, true);
  NativeAd& ad = *nativeBannerAd;
  ad.registerPanel(gameObject());
  Ref<NativeBannerAdScene> self = this;
  // Weak for the same reason as in the larger panel: the ad must not own itself through its
  // callback.
  std::weak_ptr<NativeAd> weak = nativeBannerAd;
  ad.onLoaded = [self, weak] {
    NativeBannerAdScene* p = self.get();
    auto a = weak.lock();
    if (!p || !a) return;
    // Only the icon and the button take clicks in this layout; the larger panel also registers its
    // media view.
    a->registerForClicks({p->iconImage, p->callToActionButton});
    p->engine().log().info("Native banner ad loaded.");
    a->attachChoices(p->adChoices.get());
    setText(p->advertiserName, a->texts().advertiserName);
    setText(p->sponsored, a->texts().sponsored);
    setButtonText(p->callToActionButton, a->texts().callToAction);
  };
  ad.onMediaDownloaded = [self] {
    if (NativeBannerAdScene* p = self.get()) {
      p->engine().log().info("Native banner ad media downloaded");
      // Until this point the button is hidden, even though onLoaded may already have set its
      // label.
      show(p->callToActionButton, true);
    }
  };
  ad.onFailed = [self](const std::string& error) {
    if (NativeBannerAdScene* p = self.get()) p->engine().log().info("Native banner ad failed to load with error: " + error);
  };
  ad.onImpression = [self] {
    if (NativeBannerAdScene* p = self.get()) p->engine().log().info("Native banner ad logged impression.");
  };
  ad.onClicked = [self] {
    if (NativeBannerAdScene* p = self.get()) p->engine().log().info("Native banner ad clicked.");
  };
  ad.load();
  engine().log().info("Native banner ad loading...", gameObject()->logPath());
}

void NativeBannerAdScene::Dispose() {
  if (nativeBannerAd) nativeBannerAd->dispose();
  nativeBannerAd.reset();
  engine().log().info("NativeBannerAdTest was destroyed!", gameObject()->logPath());
}

}  // namespace sx
