#include "game/monetisation/VideoReward.h"

#include "engine/core/Engine.h"
#include "game/monetisation/AndroidTool.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(VideoReward);

void VideoReward::Watch() {
  // One video at a time; a skipped one sends no report, so its wait ends with it.
  if (pending_ && AdOverlay::of(engine()).showing() == AdOverlay::Kind::Video) return;
  AndroidTool* bridge = AndroidTool::single();
  if (!bridge) return;
  pending_ = true;
  Ref<VideoReward> self = this;
  bridge->CallAdEvent(AndroidToolEnum::VideoClick, [self] {
    VideoReward* me = self.get();
    if (!me || !me->pending_) return;
    me->pending_ = false;
    me->onWatched.invoke(*me, "onWatched");
  });
}

}  // namespace sx
