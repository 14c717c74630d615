#pragma once
// Panels that carry a native advertisement of the native-ad SDK. A panel loads once in its
// lifetime, the first frame it is shown (NativeAdScene only while "no_ads" is not bought), fills
// its texts when the ad arrives and shows its call-to-action button once the media is there.
// The quest driver disposes the live panel's ad when play resumes; destruction does it too.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace sx {

class NativeAd;

class NativeAdScene : public Behaviour {
public:
  std::string placementId = "stomrax_native";
  Ref<Text> advertiserName, socialContext, body, sponsored;
  Ref<GameObject> mediaView, iconImage;
  Ref<GameObject> callToActionButton;  // hidden until the ad's media has arrived
  Ref<GameObject> adChoices;
  bool active = true;  // a load is still due
  // The live panel.
  static inline Ref<NativeAdScene> ins;

  static void describe(Describe<NativeAdScene>& d) {
    d.SX_FIELD(placementId)
        .SX_FIELD(advertiserName)
        .SX_FIELD(socialContext)
        .SX_FIELD(body)
        .SX_FIELD(sponsored)
        .SX_FIELD(mediaView)
        .SX_FIELD(iconImage)
        .SX_FIELD(callToActionButton)
        .SX_FIELD(adChoices)
        .SX_FIELD(active)
        .SX_OP(Dispose);
  }

  void Awake() override;
  void Update() override;
  // Releases the current ad, if any; the panel stays.
  void Dispose();
  void OnDestroy() override { Dispose(); }

  bool hasAd() const { return bool(nativeAd); }
  int disposals() const { return disposals_; }
  std::shared_ptr<NativeAd> nativeAd;  // owned: released by Dispose

private:
  void load();
  int disposals_ = 0;
};

class NativeBannerAdScene : public Behaviour {
public:
  std::string placementId = "stomrax_native_banner";
  Ref<Text> advertiserName, sponsored;
  Ref<GameObject> iconImage, callToActionButton, adChoices;
  bool active = true;
  static inline Ref<NativeBannerAdScene> ins;

  static void describe(Describe<NativeBannerAdScene>& d) {
    d.SX_FIELD(placementId)
        .SX_FIELD(advertiserName)
        .SX_FIELD(sponsored)
        .SX_FIELD(iconImage)
        .SX_FIELD(callToActionButton)
        .SX_FIELD(adChoices)
        .SX_FIELD(active)
        .SX_OP(Dispose);
  }

  void Awake() override;
  void Update() override;
  void Dispose();
  void OnDestroy() override { Dispose(); }

  std::shared_ptr<NativeAd> nativeBannerAd;

private:
  void load();
};

}  // namespace sx
