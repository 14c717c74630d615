/*
 * Engine callbacks drive three independent pieces: enabling an object requests the banner, a
 * countdown tops up the rewarded slot, and a per-frame query copies that slot's readiness onto a
 * button.
 */
#include "game/monetisation/AdPlacements.h"

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "game/monetisation/GameAdManager.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(MainBanner);
SX_COMPONENT(LoadRewarded);
SX_COMPONENT(adAvailable);

void MainBanner::OnEnable() { GameAdManager::MainBanner(); }

void LoadRewarded::Start() {
  for (LoadRewarded* other : engine().findObjectsOfType<LoadRewarded>(true))
    if (other != this && other->gameObject() != gameObject()) {
      engine().destroy(gameObject());
      return;
    }
  // Zero replaces the declared 10, so the first Update checks at once instead of waiting.
  interval = 0;
  engine().dontDestroyOnLoad(gameObject());
}

void LoadRewarded::Update() {
  if (interval > 0) {
    interval -= engine().time().deltaTime();
    return;
  }
  // Rearmed before the readiness test, so a ready video also waits the full interval before the
  // next look.
  interval = kEvery;
  AdMediation& ads = AdMediation::of(engine());
  if (ads.isRewardedVideoAvailable(kSlot)) return;
  engine().log().info("rewarded video available: False");
  ads.loadRewardedVideo(kSlot);
}

void adAvailable::Update() {
  auto* button = getComponent<Selectable>();
  if (!button) return;
  AdMediation& ads = AdMediation::of(engine());
  if (ads.isRewardedVideoAvailable(LoadRewarded::kSlot))
    button->setInteractable(true);
  else if (!ads.isRewardedVideoAvailable(LoadRewarded::kSlot))
    button->setInteractable(false);
}

}  // namespace sx
