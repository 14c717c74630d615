/*
 * Reads clips from JSON and mixes their curves into the transforms of an object. Loading goes from
 * loadAsset down through readClips, readClip and readCurve, whose checks give playback rising key
 * times and lengths above zero. In playback a PoseRig binds each curve to a channel, one per
 * transform and property, which clips share. A frame runs beginFrame, then for each layer from the
 * lowest up beginLayer, add for each clip and endLayer, and last apply, which writes the results
 * to the transforms.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/scene/Recipe.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/scene/RecipeRead.h"
#include "engine/scene/SceneLoader.h"

namespace sx {

Vector3 AnimationCurve3::sample(float t) const {
  if (times.empty()) return {};
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // The two returns above leave t strictly inside the keys, so hi is at least 1 and in range. With
  // keys at 0, 1 and 3 and t = 2, hi is 2, lo is 1 and f is 0.5.
  size_t hi = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  size_t lo = hi - 1;
  float span = times[hi] - times[lo];
  float f = span > 0 ? (t - times[lo]) / span : 0;
  return values[lo] + (values[hi] - values[lo]) * f;
}

void AnimationClip::eventsBetween(double from, double to, bool looping, std::vector<const AnimationEvent*>& out) const {
  // The range takes in from but not to, so an event on the border of two frames fires once, in the
  // later one. Time that stands still or runs backwards fires nothing.
  if (events.empty() || !(to > from)) return;
  if (!looping) {
    // An event on the last frame fires when playback reaches the end.
    for (auto& e : events)
      if ((e.time >= from && e.time < to) || (e.time == length && from < length && to >= length)) out.push_back(&e);
    return;
  }
  double len = length;
  // At most a few loops a frame are worth announcing.
  double firstLoop = std::floor(from / len);
  // With a length of 2, a step from 3.5 to 4.5 visits loops 1 and 2, so an event at 0.25 is tried
  // at 2.25 and 4.25 and fires at the latter. The cap allows five loops in one call.
  double lastLoop = std::min(std::floor(to / len), firstLoop + 4);
  for (double k = firstLoop; k <= lastLoop; ++k)
    for (auto& e : events) {
      double at = k * len + e.time;
      if (at >= from && at < to) out.push_back(&e);
    }
}

std::shared_ptr<const AnimationClip> AnimationClipSet::find(std::string_view clipName) const {
  for (auto& c : clips)
    if (c->name == clipName) return c;
  return nullptr;
}

namespace {

AnimProperty readProperty(const Json& j, LoadContext& ctx) {
  LoadContext::Scope s(ctx, "property");
  if (!j.is_string()) ctx.fail("a property name", j);
  const std::string& p = j.get_ref<const std::string&>();
  if (p == "localPosition") return AnimProperty::LocalPosition;
  if (p == "localEulerAngles") return AnimProperty::LocalEulerAngles;
  if (p == "localScale") return AnimProperty::LocalScale;
  ctx.failMessage("unknown property \"" + p + "\", expected localPosition, localEulerAngles or localScale");
}

AnimationCurve3 readCurve(const Json& j, LoadContext& ctx) {
  recipe::onlyMembers(j, {"path", "property", "keys"}, "a curve", ctx);
  AnimationCurve3 c;
  recipe::optional(j, "path", c.path, ctx);
  if (!j.contains("property")) ctx.failMessage("missing \"property\"");
  c.property = readProperty(j["property"], ctx);
  if (!j.contains("keys")) ctx.failMessage("missing \"keys\"");
  LoadContext::Scope sk(ctx, "keys");
  const Json& keys = j["keys"];
  if (!keys.is_array() || keys.empty()) ctx.fail("a non-empty array of [time, [x, y, z]] keys", keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    LoadContext::Scope si(ctx, i);
    const Json& k = keys[i];
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) ctx.fail("a key [time, [x, y, z]]", k);
    float t = 0;
    {
      LoadContext::Scope st(ctx, 0);
      t = toFloat(k[0], ctx);
    }
    // Strictly rising times are what the binary search in sample needs: 0, 0.5, 0.5 is refused.
    // Writing the test as a negation catches NaN too.
    if (!(t >= 0) || (!c.times.empty() && t <= c.times.back()))
      ctx.failMessage("key times must start at 0 or later and rise");
    Vector3 v;
    {
      LoadContext::Scope sv(ctx, 1);
      Codec<Vector3>::load(k[1], v, ctx);
    }
    c.times.push_back(t);
    c.values.push_back(v);
  }
  return c;
}

Value readArg(const Json& j, LoadContext& ctx) {
  LoadContext::Scope s(ctx, "arg");
  if (j.is_boolean()) return j.get<bool>();
  // Integers are tested first because is_number is true for them as well; 3 arrives as an int and
  // 3.0 as a float.
  if (j.is_number_integer()) {
    int i = 0;
    loadInteger(j, i, ctx);
    return i;
  }
  if (j.is_number()) return toFloat(j, ctx);
  if (j.is_string()) return j.get<std::string>();
  if (j.is_null()) return {};
  ctx.fail("a number, string or boolean", j);
}

std::shared_ptr<AnimationClip> readClip(const std::string& name, const Json& j, LoadContext& ctx) {
  recipe::onlyMembers(j, {"length", "loop", "curves", "events"}, "a clip", ctx);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  recipe::optional(j, "loop", clip->loop, ctx);
  float lastKey = 0;
  if (j.contains("curves")) {
    LoadContext::Scope s(ctx, "curves");
    const Json& list = j["curves"];
    if (!list.is_array()) ctx.fail("an array of curves", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      clip->curves.push_back(readCurve(list[i], ctx));
      lastKey = std::max(lastKey, clip->curves.back().times.back());
    }
  }
  bool hasLength = j.contains("length");
  if (hasLength) {
    LoadContext::Scope s(ctx, "length");
    Codec<float>::load(j["length"], clip->length, ctx);
    if (!(clip->length > 0 && clip->length <= 3600)) ctx.failMessage("expected a length of more than 0 and at most 3600 seconds");
  } else {
    // Curves ending at 0.8 and 1.2 give 1.2; a single key at 0 gives 1.
    clip->length = lastKey > 0 ? lastKey : 1.0f;  // a still pose still takes time
  }
  if (j.contains("events")) {
    LoadContext::Scope s(ctx, "events");
    const Json& list = j["events"];
    if (!list.is_array()) ctx.fail("an array of events", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      const Json& e = list[i];
      recipe::onlyMembers(e, {"time", "call", "arg"}, "an event", ctx);
      AnimationEvent ev;
      recipe::required(e, "time", ev.time, ctx);
      recipe::required(e, "call", ev.call, ctx);
      if (ev.call.empty()) {
        LoadContext::Scope sc(ctx, "call");
        ctx.failMessage("expected an operation name");
      }
      if (!(ev.time >= 0 && ev.time <= clip->length)) {
        LoadContext::Scope st(ctx, "time");
        ctx.failMessage("expected a time within the clip's length");
      }
      if (e.contains("arg")) ev.arg = readArg(e["arg"], ctx);
      // Names are interned so sendMessage finds them even before any class declares them.
      internName(ev.call);
      clip->events.push_back(std::move(ev));
    }
    // A stable sort keeps events of equal time in file order, which is then the order they are
    // collected in.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

}  // namespace

void AnimationClipSet::readClips(const Json& j, AnimationClipSet& out, LoadContext& ctx) {
  LoadContext::Scope s(ctx, "clips");
  if (!j.is_object()) ctx.fail("an object of clips by name", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope sc(ctx, it.key());
    out.clips.push_back(readClip(it.key(), it.value(), ctx));
  }
}

std::shared_ptr<const AnimationClipSet> AnimationClipSet::loadAsset(Engine& engine, std::string_view name, std::string& error) {
  return loadRecipe<AnimationClipSet>(engine, "animators", "animator", name, error, [&](const Json& doc, LoadContext& ctx) {
    if (!doc.is_object()) ctx.fail("an object with \"clips\"", doc);
    auto set = std::make_shared<AnimationClipSet>();
    set->name = std::string(name);
    if (!doc.contains("clips")) ctx.failMessage("missing \"clips\"");
    readClips(doc["clips"], *set, ctx);
    return set;
  });
}

Asset<AnimationClipSet> AnimationClipSet::asset(Engine& engine, std::string_view name, std::string* error) {
  Asset<AnimationClipSet> a;
  a.name = std::string(name);
  a.ptr = engine.loadAsset<AnimationClipSet>(name, error);
  return a;
}

// ---- mixing transforms ---------------------------------------------------------------------

bool MixingMask::allows(const Transform* t, Transform* root) {
  if (entries.empty()) return true;
  for (auto& e : entries) {
    // Paths are looked up on first use and the result is kept; one not found is tried again at the
    // next call, so a child added later is picked up.
    if (!e.target && e.byPath && root) e.target = root->find(e.path);
    Transform* m = e.target.get();
    if (!m) continue;
    if (t == m || (e.recursive && t->isChildOf(m))) return true;
  }
  return false;
}

// ---- pose rig ------------------------------------------------------------------------------

Vector3 PoseRig::read(const Transform& t, AnimProperty p) {
  switch (p) {
    case AnimProperty::LocalPosition: return t.localPosition();
    case AnimProperty::LocalEulerAngles: return t.localEulerAngles();
    case AnimProperty::LocalScale: return t.localScale();
  }
  return {};
}

// Bindings are keyed by the clip's address, so they must be cleared before another set of clips is
// bound.
void PoseRig::clear() {
  channels_.clear();
  bound_.clear();
  touched_.clear();
}

// Returns one channel number per curve, in curve order, with -1 where the path leads nowhere. The
// search runs once per clip; a child that appears later is not found until clear.
const std::vector<int>& PoseRig::bind(const AnimationClip& clip, Transform* root) {
  auto it = bound_.find(&clip);
  if (it != bound_.end()) return it->second;
  std::vector<int> ids;
  ids.reserve(clip.curves.size());
  for (auto& curve : clip.curves) {
    Transform* t = root ? root->find(curve.path) : nullptr;
    int id = -1;
    if (t) {
      // Clips that animate the same property of the same transform get the same channel, which is
      // where their weights meet.
      for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].target.get() == t && channels_[i].property == curve.property) id = int(i);
      if (id < 0) {
        Channel c;
        c.target = t;
        c.property = curve.property;
        c.rest = c.value = read(*t, curve.property);
        channels_.push_back(c);
        id = int(channels_.size() - 1);
      }
    }
    ids.push_back(id);
  }
  return bound_.emplace(&clip, std::move(ids)).first->second;
}

void PoseRig::beginFrame() {
  for (auto& c : channels_) {
    // Each frame blends up from the values read at binding, not from the last frame's result.
    c.value = c.rest;
    c.animated = false;
  }
}

void PoseRig::beginLayer() {
  for (int i : touched_) {
    channels_[size_t(i)].layerSum = {};
    channels_[size_t(i)].layerWeight = 0;
  }
  touched_.clear();
}

void PoseRig::add(const AnimationClip& clip, float clipTime, float weight, Transform* root, MixingMask* mask) {
  if (!(weight > 0)) return;
  const std::vector<int>& ids = bind(clip, root);
  for (size_t k = 0; k < ids.size(); ++k) {
    int id = ids[k];
    if (id < 0) continue;
    Channel& c = channels_[size_t(id)];
    if (!c.target || (mask && !mask->allows(c.target.get(), root))) continue;
    // A weight of 0 marks the first share in this layer, so the channel is listed once; the check
    // at the top, which turns away weights of 0, makes that hold.
    if (c.layerWeight == 0) touched_.push_back(id);
    c.layerSum += clip.curves[k].sample(clipTime) * weight;
    c.layerWeight += weight;
  }
}

void PoseRig::endLayer(float layerWeight) {
  layerWeight = Mathf::Clamp01(layerWeight);
  for (int i : touched_) {
    Channel& c = channels_[size_t(i)];
    float w = c.layerWeight;
    // Dividing by the summed weight gives an average: 10 at weight 0.5 and 20 at 1.5 make 35 / 2 =
    // 17.5. The sum is above 0 since only channels that add touched are visited.
    Vector3 v = c.layerSum / w;  // the layer's own pose
    if (w > 1) w = 1;
    // Without defaults to fall back on, a lone layer poses fully whatever its weight.
    if (!writeDefaults && !c.animated) w = 1;
    w *= layerWeight;
    // With a value of 10 from the layers below, a v of 20 and a w of 0.25 give 12.5; at a w of 1
    // the lower layers are fully covered.
    c.value = c.value * (1 - w) + v * w;
    c.animated = true;
    c.layerSum = {};
    c.layerWeight = 0;
  }
  touched_.clear();
}

void PoseRig::apply() {
  for (auto& c : channels_) {
    Transform* t = c.target.get();
    // A destroyed transform is passed over and, with writeDefaults off, one that no clip drove
    // this frame keeps the pose it has.
    if (!t || (!writeDefaults && !c.animated)) continue;
    // Unchanged values are not written: a write moves the transform's version, which physics follows.
    switch (c.property) {
      case AnimProperty::LocalPosition:
        if (!(t->localPosition() == c.value)) t->setLocalPosition(c.value);
        break;
      case AnimProperty::LocalEulerAngles: {
        // Rotations are mixed as plain angles and become a quaternion only here, so halfway
        // between 350 and 10 degrees is 180.
        Quaternion q = Quaternion::Euler(c.value);
        if (!(t->localRotation() == q)) t->setLocalRotation(q);
        break;
      }
      case AnimProperty::LocalScale:
        if (!(t->localScale() == c.value)) t->setLocalScale(c.value);
        break;
    }
  }
}

}  // namespace sx
