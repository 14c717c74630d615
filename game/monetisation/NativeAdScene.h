#pragma once
// A panel that carries a native advertisement. Only its creation and its dispose are here so
// far: the quest driver disposes the live panel's ad when the pause panel closes.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class NativeAdScene : public Behaviour {
public:
  Ref<GameObject> callToActionButton;  // hidden until an ad is loaded
  bool active = true;                  // a load is still due
  // The live panel.
  static inline Ref<NativeAdScene> ins;

  static void describe(Describe<NativeAdScene>& d) {
    d.SX_FIELD(callToActionButton).SX_FIELD(active).SX_OP(Dispose);
  }

  void Awake() override;
  // Releases the current ad, if any; the panel stays. The quest driver calls it when the pause
  // panel closes, and destruction does it too.
  void Dispose();
  void OnDestroy() override { Dispose(); }

  bool hasAd() const { return bool(nativeAd_); }
  int disposals() const { return disposals_; }

private:
  std::shared_ptr<void> nativeAd_;  // the loaded ad; loading comes with the native-ad SDK
  int disposals_ = 0;
};

}  // namespace sx
