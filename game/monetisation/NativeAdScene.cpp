#include "game/monetisation/NativeAdScene.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(NativeAdScene);

void NativeAdScene::Awake() {
  ins = this;
  engine().log().info("Native ad ready to load.", gameObject()->path());
  if (callToActionButton) callToActionButton->setActive(false);
}

void NativeAdScene::Dispose() {
  nativeAd_.reset();
  ++disposals_;
  engine().log().info("NativeAdTest was destroyed!", gameObject()->path());
}

}  // namespace sx
