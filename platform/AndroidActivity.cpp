/*
 * Records each named call with its unscaled time and turns three of the names into something on
 * screen. A video call also queues a pending reply, which leaves the queue in one of two ways: the
 * overlay's callback erases it by id, or endFrame finds it due and sends it to the receiver.
 */
#include "platform/AndroidActivity.h"

#include "platform/AdMediation.h"

namespace sx {

AndroidActivity& AndroidActivity::of(Engine& engine) {
  if (auto* m = engine.module<AndroidActivity>()) return *m;
  return engine.addModule<AndroidActivity>(engine);
}

void AndroidActivity::call(std::string_view method, std::string_view arg) {
  double now = engine_.time().unscaledTime();
  calls_.push_back({std::string(method), std::string(arg), now});
  AdOverlay& overlay = AdOverlay::of(engine_);
  if (method == "GameVideo1" && watchToEnd) {
    int id = nextVideo_++;
    pending_.push_back({std::string(arg), now + videoSeconds, repliesPerVideo, id});
    // Skipping it on screen forfeits the reply.
    overlay.showVideo("publisher video " + std::string(arg), videoSeconds, [this, id] {
      std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    });
  } else if (method == "ChaPing") {
    overlay.showInterstitial("publisher");
  } else if (method == "ShowBanner") {
    overlay.showBanner("publisher");
  }
}

int AndroidActivity::count(std::string_view method) const {
  int n = 0;
  for (auto& c : calls_) n += c.method == method;
  return n;
}

void AndroidActivity::endFrame() {
  if (pending_.empty()) return;
  double now = engine_.time().unscaledTime();
  std::vector<Pending> due;
  for (size_t i = 0; i < pending_.size();) {
    // The small tolerance keeps rounding in the added times from delaying a due reply by a frame.
    if (pending_[i].due <= now + 1e-9) {
      due.push_back(pending_[i]);
      pending_.erase(pending_.begin() + long(i));
    } else {
      ++i;
    }
  }
  if (!due.empty() && pending_.empty()) AdOverlay::of(engine_).endVideo();
  // Due entries have already left pending_, so a receiver that asks for another video from its
  // callback can grow that queue without disturbing this loop.
  for (auto& p : due) {
    for (int r = 0; r < p.replies; ++r) {
      // Looked up each time: a reply may arrive after the receiver is gone.
      GameObject* receiver = engine_.find("AndroidObj");
      if (!receiver) {
        engine_.log().warning("android: no AndroidObj to receive AdSuccessCallBack");
        break;
      }
      receiver->sendMessage("AdSuccessCallBack", Value(p.arg));
    }
  }
}

}  // namespace sx
