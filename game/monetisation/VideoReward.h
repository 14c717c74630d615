#pragma once
// A reward for a video: Watch plays the publisher's rewarded video, and `onWatched` runs when
// the video has played to its end; a skipped video pays nothing. One video pays once, however
// often the video side reports it.
#include "engine/core/GameObject.h"
#include "engine/ui/Binding.h"

namespace sx {

class VideoReward : public Behaviour {
public:
  UIEvent<> onWatched;

  static void describe(Describe<VideoReward>& d) { d.SX_FIELD(onWatched).SX_OP(Watch); }

  void Watch();
  bool waiting() const { return pending_; }

private:
  bool pending_ = false;
};

}  // namespace sx
