/*
 * Runs the SUPER attack through its buttons: call it when a crowd is in view, tap enemies one by
 * one, then strike with SMASH! or call it off. Which step comes next is read from the buttons and
 * hint on screen, while the taps, misses and times are remembered between frames. wanted() clears
 * the taps once those screens are gone, so it has to be asked between two attacks.
 */
#include "app/autoplay/SuperGoal.h"

#include <algorithm>
#include <charconv>

#include "app/autoplay/Hands.h"
#include "app/autoplay/KillGoal.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace sx {

namespace {
constexpr const char* kSuper = "SUPER";
constexpr const char* kSmash = "SMASH!";
constexpr const char* kCancel = "Call off";
constexpr double kGiveUp = 4;  // seconds of picking with nothing left to tap

// The whole label must be a number: "3" gives 3, while "x3", "3 left" or an empty label gives 0.
int storedCount(const Sight& sight) {
  const std::string& text = sight.label("Count");
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}
}  // namespace

std::vector<SuperGoal::OnScreen> SuperGoal::visible(const Sight& sight) const {
  std::vector<OnScreen> out;
  Camera* cam = Camera::main(engine_);
  if (!cam || !sight.creature()) return out;
  for (const Seen& e : KillGoal::counting(sight.tagged("Enemy"), sight.label("Objective"))) {
    // Aims one unit above the enemy's position.
    Vector3 s = cam->worldToScreenPoint(e.position + Vector3{0, 1, 0});
    // Drops points behind the camera or within 20 units of the screen's edge.
    if (s.z <= 0 || s.x < 20 || s.x > Camera::kScreenWidth - 20 || s.y < 20 || s.y > Camera::kScreenHeight - 20) continue;
    float d = Vector3::Distance(e.position, sight.creature()->position);
    if (d <= kNear) out.push_back({e.path, {s.x, s.y}, d});
  }
  std::sort(out.begin(), out.end(), [](const OnScreen& a, const OnScreen& b) { return a.distance < b.distance; });
  return out;
}

bool SuperGoal::picking(const Sight& sight) const { return sight.button(kCancel) && !sight.label("HintText").empty(); }

bool SuperGoal::wanted(const Sight& sight) {
  // An attack already begun is carried through even if the crowd has thinned below kCrowd.
  if (sight.button(kSmash) || picking(sight)) return true;
  tapped_.clear();
  pickingSince_ = -1;
  if (!sight.button(kSuper) || storedCount(sight) <= 0 || sight.now() - calledOff_ < kRetryAfter) return false;
  return int(visible(sight).size()) >= kCrowd;
}

void SuperGoal::act(const Sight& sight, Hands& hands) {
  hands.relax();
  if (!picking(sight)) {
    if (const SeenButton* smash = sight.button(kSmash)) {
      hands.click(smash->path);
      return;
    }
    if (const SeenButton* super = sight.button(kSuper)) hands.click(super->path);
    return;
  }
  if (pickingSince_ < 0) {
    // Picking has just begun, so the time towards kGiveUp and the misses start from zero.
    pickingSince_ = sight.now();
    misses_ = 0;
  }
  if (lastTap_ >= 0 && sight.now() - lastTap_ < kTapEvery) return;
  // A tap that picked brings up SMASH!; without it the enemies here carry no marks.
  if (!tapped_.empty() && !sight.button(kSmash)) ++misses_;
  if (misses_ >= kMisses) {
    if (const SeenButton* cancel = sight.button(kCancel)) {
      hands.click(cancel->path);
      calledOff_ = sight.now();
    }
    return;
  }
  if (int(tapped_.size()) < kMaxPicks)
    for (const OnScreen& e : visible(sight))
      if (!tapped_.count(e.path)) {
        hands.tap(e.at);
        // Remembered by path, so an enemy that moves is not tapped twice in one picking.
        tapped_.insert(e.path);
        lastTap_ = sight.now();
        return;
      }
  // Nothing more to tap: strike with what is picked, or give up when nothing could be.
  if (const SeenButton* smash = sight.button(kSmash)) {
    hands.click(smash->path);
  } else if (sight.now() - pickingSince_ > kGiveUp) {
    if (const SeenButton* cancel = sight.button(kCancel)) {
      hands.click(cancel->path);
      // Starts the kRetryAfter wait that wanted() checks before SUPER is called again.
      calledOff_ = sight.now();
    }
  }
}

}  // namespace sx
