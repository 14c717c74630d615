#include "platform/AndroidActivity.h"

namespace sx {

AndroidActivity& AndroidActivity::of(Engine& engine) {
  if (auto* m = engine.module<AndroidActivity>()) return *m;
  return engine.addModule<AndroidActivity>(engine);
}

void AndroidActivity::call(std::string_view method, std::string_view arg) {
  double now = engine_.time().unscaledTime();
  calls_.push_back({std::string(method), std::string(arg), now});
  if (method == "GameVideo1" && watchToEnd) pending_.push_back({std::string(arg), now + videoSeconds, repliesPerVideo});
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
    if (pending_[i].due <= now + 1e-9) {
      due.push_back(pending_[i]);
      pending_.erase(pending_.begin() + long(i));
    } else {
      ++i;
    }
  }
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
