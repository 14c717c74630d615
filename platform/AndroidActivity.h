#pragma once
// Stand-in for the publisher's Android activity, which runs the publisher's advertising SDK.
// The bridge calls its methods by name ("GameVideo1", "ChaPing", "ShowBanner", "Hide"); every
// call is recorded. "GameVideo1" plays a simulated rewarded video and then replies
// AdSuccessCallBack(its argument) by name to the object "AndroidObj", as the real side does;
// "ChaPing" shows an interstitial and "ShowBanner" the banner. What is shown goes on screen
// through AdOverlay (platform/AdMediation.h); skipping the video there forfeits its reply.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace sx {

class AndroidActivity final : public EngineModule {
public:
  struct Call {
    std::string method;
    std::string arg;
    double at = 0;  // unscaled seconds
  };

  explicit AndroidActivity(Engine& engine) : engine_(engine) {}
  static AndroidActivity& of(Engine& engine);

  // Settings of the simulated video.
  double videoSeconds = 2.0;   // real seconds from "GameVideo1" to the reply
  bool watchToEnd = true;      // false: the player closes the video early, no reply
  int repliesPerVideo = 1;     // the real side has been seen to report more than once

  void call(std::string_view method, std::string_view arg = {});

  const std::vector<Call>& calls() const { return calls_; }
  int count(std::string_view method) const;
  // Videos still playing.
  size_t pendingVideos() const { return pending_.size(); }

  void endFrame() override;

private:
  struct Pending {
    std::string arg;
    double due = 0;
    int replies = 1;
    int id = 0;
  };
  Engine& engine_;
  std::vector<Call> calls_;
  std::vector<Pending> pending_;
  int nextVideo_ = 1;
};

}  // namespace sx
