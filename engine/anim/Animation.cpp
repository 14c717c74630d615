/*
 * Plays named clips on an object's child transforms, blending them by layer and weight. Public
 * calls only change per-clip states or the queue; each Update passes deltaTime to advance, which
 * moves times and fades, collects events, writes the pose through the rig, stops what ended,
 * starts a queued clip and sends the events last. States are built lazily: entry points go through
 * ready(), directly or by way of state(), and it rebuilds everything when the clip set changes.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace sx {

SX_COMPONENT(Animation);

void Animation::describe(Describe<Animation>& d) {
  d.SX_FIELD(clips)
      .SX_FIELD(clip)
      .SX_FIELD(playAutomatically)
      .SX_FIELD(wrapMode)
      .op("Play", &Animation::PlayNamed)
      .op("CrossFade", &Animation::CrossFadeNamed)
      .op("PlayQueued", &Animation::PlayQueuedNamed)
      .op("Stop", &Animation::StopAll);
}

// ---- states --------------------------------------------------------------------------------

void AnimationState::AddMixingTransform(std::string_view path, bool recursive) {
  mask_.entries.push_back({std::string(path), nullptr, recursive, true});
}

void AnimationState::AddMixingTransform(Transform* t, bool recursive) {
  // A null transform adds no entry, and a state with no entries at all moves every transform its
  // clip names.
  if (t) mask_.entries.push_back({{}, t, recursive, false});
}

void AnimationState::RemoveMixingTransform(std::string_view path) {
  // Entries added by transform carry an empty path, so the byPath test keeps an empty path from
  // removing them.
  std::erase_if(mask_.entries, [&](const MixingMask::Entry& e) { return e.byPath && e.path == path; });
}

// Rebuilds states, queue and rig when the clip set differs from the one they were built for, and
// returns false when there is none. A rebuild destroys the states, so pointers from state() last
// only until the set changes.
bool Animation::ready() {
  const AnimationClipSet* set = clips.get();
  if (set != built_) {
    // Owning the set keeps its address from being reused, so comparing raw pointers is enough to
    // detect a swap.
    keep_ = clips.ptr;
    built_ = set;
    states_.clear();
    queue_.clear();
    rig_.clear();
    rig_.writeDefaults = false;
    if (set)
      for (auto& c : set->clips) {
        auto s = std::make_unique<AnimationState>();
        s->name = c->name;
        s->clip = c;
        states_.push_back(std::move(s));
      }
    // Every clip finds its nodes now, not on its first play in the middle of a fight; the lists
    // a frame fills get their room now too (one pass of each clip's events, each clip ending).
    size_t events = 0;
    for (auto& s : states_) {
      rig_.prepare(*s->clip, transform());
      events += s->clip->events.size();
    }
    events_.reserve(events);
    spareEvents_.reserve(events);
    ending_.reserve(states_.size());
    layers_.reserve(states_.size());
  }
  return built_ != nullptr;
}

AnimationState* Animation::state(std::string_view name) {
  if (!ready()) return nullptr;
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

int Animation::clipCount() { return ready() ? int(states_.size()) : 0; }

// The state's own mode wins, then the component's, then the clip's loop flag; the result is never
// Default.
WrapMode Animation::wrapOf(const AnimationState& s) const {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (wrapMode != WrapMode::Default) return wrapMode;
  return s.clip && s.clip->loop ? WrapMode::Loop : WrapMode::Once;
}

// Maps the unwrapped time into the clip. With length 1 and time 1.25, Loop gives 0.25, PingPong
// 0.75, and Once or ClampForever 1.
float Animation::sampleTime(const AnimationState& s) const {
  float len = s.length();
  if (len <= 0) return 0;
  switch (wrapOf(s)) {
    case WrapMode::Loop: return Mathf::Repeat(s.time, len);
    case WrapMode::PingPong: return Mathf::PingPong(s.time, len);
    default: return Mathf::Clamp(s.time, 0.0f, len);
  }
}

void Animation::stopState(AnimationState& s) {
  s.enabled = false;
  s.time = 0;
  s.weight = 0;
  s.fadeSpeed_ = 0;
  s.stopWhenFaded_ = false;
}

namespace {
void warnMissing(Component& c, std::string_view name) {
  c.engine().log().warning("Animation: no clip \"" + std::string(name) + "\"", c.gameObject()->logPath());
}
}  // namespace

bool Animation::Play(std::string_view name) {
  AnimationState* s = state(name);
  if (!s) {
    warnMissing(*this, name);
    return false;
  }
  // Only the same layer is cut off; other layers keep playing. The started state's time is left
  // alone, and stopState has already zeroed it for a stopped clip.
  for (auto& o : states_)
    if (o.get() != s && o->layer == s->layer && o->enabled) stopState(*o);
  s->enabled = true;
  s->weight = 1;
  s->fadeSpeed_ = 0;
  s->stopWhenFaded_ = false;
  return true;
}

bool Animation::Play() {
  if (clip.empty()) return false;
  return Play(clip);
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
  // Written as a negation so that NaN, as well as zero or less, falls back to an immediate Play.
  if (!(fadeLength > 0)) return Play(name);
  AnimationState* s = state(name);
  if (!s) {
    warnMissing(*this, name);
    return false;
  }
  for (auto& o : states_)
    if (o.get() != s && o->layer == s->layer && o->enabled) {
      o->fadeTarget_ = 0;
      o->fadeSpeed_ = 1 / fadeLength;
      o->stopWhenFaded_ = true;
    }
  // A state already playing keeps its weight, so a reversed fade continues without a jump: from
  // 0.4 with fadeLength 0.5 the speed is 2 per second and full weight comes after 0.3 seconds.
  if (!s->enabled) {
    s->enabled = true;
    s->weight = 0;
  }
  s->fadeTarget_ = 1;
  s->fadeSpeed_ = 1 / fadeLength;
  s->stopWhenFaded_ = false;
  return true;
}

bool Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  AnimationState* s = state(name);
  if (!s) {
    warnMissing(*this, name);
    return false;
  }
  if (!s->enabled) {
    s->enabled = true;
    s->weight = 0;
  }
  s->fadeTarget_ = Mathf::Clamp01(targetWeight);
  // Fading to 0 here leaves the state enabled, so its time keeps running and it still counts as
  // playing.
  s->stopWhenFaded_ = false;
  if (fadeLength > 0) {
    s->fadeSpeed_ = 1 / fadeLength;
  } else {
    s->weight = s->fadeTarget_;
    s->fadeSpeed_ = 0;
  }
  return true;
}

bool Animation::PlayQueued(std::string_view name) {
  if (!state(name)) {
    warnMissing(*this, name);
    return false;
  }
  if (!isPlaying()) return Play(name);
  queue_.emplace_back(name);
  return true;
}

void Animation::Stop() {
  if (!ready()) return;
  for (auto& s : states_) stopState(*s);
  queue_.clear();
}

// Unlike Stop(), this leaves the queue, so a waiting clip can start on the next advance.
void Animation::Stop(std::string_view name) {
  if (AnimationState* s = state(name)) stopState(*s);
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = state(name)) s->time = 0;
}

bool Animation::IsPlaying(std::string_view name) {
  AnimationState* s = state(name);
  return s && s->enabled;
}

bool Animation::isPlaying() {
  if (!ready()) return false;
  for (auto& s : states_)
    if (s->enabled) return true;
  return false;
}

// ---- evaluation ----------------------------------------------------------------------------

void Animation::pose() {
  Transform* root = transform();
  std::vector<int>& layers = layers_;
  layers.clear();
  for (auto& s : states_)
    if (s->enabled && s->weight > 0) layers.push_back(s->layer);
  // The rig takes layers from the lowest up, each once: 2, 0, 0 becomes 0, 2.
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  rig_.beginFrame();
  for (int layer : layers) {
    rig_.beginLayer();
    for (auto& s : states_)
      if (s->enabled && s->layer == layer && s->weight > 0)
        rig_.add(*s->clip, sampleTime(*s), s->weight, root, s->mask_.entries.empty() ? nullptr : &s->mask_);
    rig_.endLayer(1);
  }
  rig_.apply();
}

void Animation::Sample() {
  if (ready()) pose();
}

void Animation::advance(float dt) {
  if (!ready() || !std::isfinite(dt)) return;
  std::shared_ptr<const AnimationClipSet> hold = keep_;  // a message may swap the clips
  events_.clear();
  std::vector<AnimationState*>& ending = ending_;
  ending.clear();
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled) continue;
    float before = s.time;
    s.time += dt * s.speed;
    WrapMode w = wrapOf(s);
    // Uses the unwrapped times from before and after the step, and does so for states at zero
    // weight too.
    s.clip->eventsBetween(before, s.time, w == WrapMode::Loop, events_);
    if (s.fadeSpeed_ > 0) {
      // The absolute value lets fades progress toward their target even when dt is negative.
      s.weight = Mathf::MoveTowards(s.weight, s.fadeTarget_, s.fadeSpeed_ * std::fabs(dt));
      if (s.weight == s.fadeTarget_) s.fadeSpeed_ = 0;
      if (s.stopWhenFaded_ && s.weight <= 0) ending.push_back(&s);
    }
    if (w == WrapMode::Once && s.time >= s.length()) ending.push_back(&s);
  }
  // A clip that ends still shows its last frame.
  pose();
  // Must come before the queue check, which would otherwise still see the ended states as playing.
  for (AnimationState* s : ending) stopState(*s);
  if (!queue_.empty() && !isPlaying()) {
    // Copied out because erasing the front destroys the string.
    std::string next = queue_.front();
    queue_.erase(queue_.begin());
    Play(next);
    // The second pose shows the queued clip in this same frame, over the last frame of the one
    // that ended.
    pose();
  }

  if (events_.empty()) return;
  // The two lists trade places, so events found while these are sent have room, and neither
  // list needs new room once both are big enough.
  std::vector<const AnimationEvent*> due = std::move(spareEvents_);
  due.clear();
  due.swap(events_);
  GameObject* go = gameObject();
  for (const AnimationEvent* e : due)
    if (go->sendMessage(e->call, e->arg) == 0)
      engine().log().warning("animation event " + e->call + " has no receiver", go->logPath());
  due.clear();
  // A receiver may have called advance itself and left a list here, so the larger of the two is
  // kept.
  if (due.capacity() > spareEvents_.capacity()) spareEvents_ = std::move(due);
}

void Animation::Start() {
  // A clip started before Start runs is not replaced by the default one.
  if (playAutomatically && !clip.empty() && ready() && !isPlaying()) Play(clip);
}

void Animation::Update() { advance(engine().time().deltaTime()); }

}  // namespace sx
