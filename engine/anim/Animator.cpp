/*
 * Plays a layered state machine over animation clips: each step moves the layers' clocks, lands or
 * starts fades, blends the resulting poses and last sends the events that were passed. Calls that
 * read or change the machine go through ready(), which rebuilds the run-time lists when the
 * controller has changed, so they work before the first Update. Parameter setters only store
 * values; advance() reads them when it tests transitions. params_ and layers_ run parallel to the
 * controller's own lists, so one index serves both.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace sx {

SX_COMPONENT(Animator);

void Animator::describe(Describe<Animator>& d) {
  d.SX_FIELD(controller)
      .SX_FIELD(speed)
      .SX_FIELD(applyRootMotion)
      .SX_FIELD(updateMode)
      .op("Play", &Animator::PlayNamed)
      .SX_OP(SetTrigger)
      .SX_OP(ResetTrigger);
}

// ---- set-up --------------------------------------------------------------------------------

bool Animator::ready() {
  const AnimatorController* c = controller.get();
  // The comparison is by address. keep_ holds the controller behind built_ alive, so another one
  // cannot appear at the same address and pass for it.
  if (c != built_) {
    // A new controller moves other transforms; the same one keeps the pose it started from.
    if (c != keep_.get()) rig_.clear();
    keep_ = controller.ptr;
    built_ = c;
    reset();
  }
  return c != nullptr;
}

// Fills both lists in controller order from the file's defaults, with no fade running; without a
// controller they stay empty. warned_ is left alone, so a rebuild does not repeat warnings already
// given.
void Animator::reset() {
  params_.clear();
  layers_.clear();
  if (!built_) return;
  for (auto& p : built_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  for (auto& l : built_->layers) {
    LayerRun run;
    run.state = l.defaultState;
    run.weight = l.weight;
    layers_.push_back(run);
  }
}

// Clearing only built_ makes the next ready() call reset(). keep_ still names the old controller,
// so re-enabling with the same one keeps the rig and the rest values it recorded before animating.
void Animator::OnDisable() { built_ = nullptr; }

// ---- parameters ----------------------------------------------------------------------------

Animator::ParamValue* Animator::param(std::string_view name, AnimatorParameterType type, const char* what, bool triggerReads) {
  if (!ready()) return nullptr;
  int i = built_->parameterIndex(name);
  bool ok = i >= 0;
  if (ok) {
    auto t = built_->parameters[size_t(i)].type;
    // Only GetBool asks for triggerReads, so a trigger can be read as a bool but not written
    // through SetBool.
    ok = t == type || (triggerReads && t == AnimatorParameterType::Trigger);
  }
  // Points into params_, so it must not be held across anything that may rebuild the list.
  if (ok) return &params_[size_t(i)];
  // Keyed by name alone: a name misused by both SetFloat and SetBool is reported once, for the
  // first call.
  if (warned_.insert(std::string(name)).second)
    engine().log().warning(std::string(what) + ": " + built_->name + " has no " +
                               (i < 0 ? "parameter" : "parameter of that type") + " \"" + std::string(name) + "\"",
                           gameObject()->path());
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float v) {
  if (auto* p = param(name, AnimatorParameterType::Float, "SetFloat")) p->f = v;
}
void Animator::SetInteger(std::string_view name, int v) {
  if (auto* p = param(name, AnimatorParameterType::Int, "SetInteger")) p->i = v;
}
void Animator::SetBool(std::string_view name, bool v) {
  if (auto* p = param(name, AnimatorParameterType::Bool, "SetBool")) p->b = v;
}
// The trigger stays set until a transition that tests it fires, ResetTrigger clears it or the
// machine is rebuilt.
void Animator::SetTrigger(std::string_view name) {
  if (auto* p = param(name, AnimatorParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = param(name, AnimatorParameterType::Trigger, "ResetTrigger")) p->b = false;
}
float Animator::GetFloat(std::string_view name) {
  auto* p = param(name, AnimatorParameterType::Float, "GetFloat");
  return p ? p->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) {
  auto* p = param(name, AnimatorParameterType::Int, "GetInteger");
  return p ? p->i : 0;
}
bool Animator::GetBool(std::string_view name) {
  auto* p = param(name, AnimatorParameterType::Bool, "GetBool", true);
  return p && p->b;
}
bool Animator::hasParameter(std::string_view name) { return ready() && built_->parameterIndex(name) >= 0; }

// ---- states --------------------------------------------------------------------------------

float Animator::clipTime(const AnimatorStateDef& s, double time) {
  float len = s.length();
  // State time is unwrapped and can grow large, so it is reduced as a double before narrowing to
  // float. fmod keeps the sign, and Repeat brings negatives back into range: with length 2, 5.5
  // gives 1.5 and -0.5 also gives 1.5.
  if (s.loop) return Mathf::Repeat(float(std::fmod(time, double(len))), len);
  return Mathf::Clamp(float(time), 0.0f, len);
}

void Animator::startTransition(LayerRun& run, const AnimatorLayerDef& def, int to, float duration, float normalizedTime) {
  // Normalised time counts in clip lengths: 0.5 into a 2 second state starts at 1 second.
  double start = double(normalizedTime) * def.states[size_t(to)].length();
  // A cut also drops a fade in progress. Setting both times to the start means no event or exit
  // time counts as passed by the jump itself.
  if (duration <= 0) {
    run.state = to;
    run.time = run.prevTime = start;
    run.next = -1;
    return;
  }
  // Asking for a fade while another runs replaces its target and restarts the fade; the state
  // being left stays the same.
  run.next = to;
  run.nextTime = run.nextPrevTime = start;
  run.fade = 0;
  run.fadeDuration = duration;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (!ready()) return false;
  for (int l = 0; l < int(layers_.size()); ++l) {
    // A layer index past the end matches nothing and ends in the warning below.
    if (layer >= 0 && l != layer) continue;
    int s = built_->layers[size_t(l)].stateIndex(state);
    if (s < 0) continue;
    startTransition(layers_[size_t(l)], built_->layers[size_t(l)], s, 0, std::isfinite(normalizedTime) ? normalizedTime : 0);
    return true;
  }
  engine().log().warning("Animator.Play: no state \"" + std::string(state) + "\"", gameObject()->logPath());
  return false;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
  if (!ready()) return false;
  for (int l = 0; l < int(layers_.size()); ++l) {
    if (layer >= 0 && l != layer) continue;
    int s = built_->layers[size_t(l)].stateIndex(state);
    if (s < 0) continue;
    // A zero, negative or non-finite duration becomes a cut in startTransition.
    startTransition(layers_[size_t(l)], built_->layers[size_t(l)], s, std::isfinite(duration) ? duration : 0,
                    std::isfinite(normalizedTime) ? normalizedTime : 0);
    return true;
  }
  engine().log().warning("Animator.CrossFade: no state \"" + std::string(state) + "\"", gameObject()->logPath());
  return false;
}

// Reads built_ and the layer unchecked; callers must have passed ready() and the range tests
// first.
AnimatorStateInfo Animator::info(int layer, int state, double time) const {
  AnimatorStateInfo i;
  const AnimatorLayerDef& def = built_->layers[size_t(layer)];
  const AnimatorStateDef& s = def.states[size_t(state)];
  i.name = s.name;
  i.fullPath = def.name + "." + s.name;
  i.length = s.length();
  i.normalizedTime = float(time / i.length);
  i.speed = s.speed;
  i.loop = s.loop;
  return i;
}

AnimatorStateInfo Animator::currentState(int layer) {
  if (!ready() || layer < 0 || layer >= int(layers_.size())) return {};
  const LayerRun& r = layers_[size_t(layer)];
  return info(layer, r.state, r.time);
}

AnimatorStateInfo Animator::nextState(int layer) {
  if (!ready() || layer < 0 || layer >= int(layers_.size())) return {};
  const LayerRun& r = layers_[size_t(layer)];
  if (r.next < 0) return {};
  return info(layer, r.next, r.nextTime);
}

bool Animator::isInTransition(int layer) {
  return ready() && layer >= 0 && layer < int(layers_.size()) && layers_[size_t(layer)].next >= 0;
}

int Animator::layerCount() { return ready() ? int(layers_.size()) : 0; }

std::string Animator::layerName(int layer) {
  if (!ready() || layer < 0 || layer >= int(layers_.size())) return {};
  return built_->layers[size_t(layer)].name;
}

float Animator::GetLayerWeight(int layer) {
  if (!ready() || layer < 0 || layer >= int(layers_.size())) return 0;
  // The base layer is posed at full weight whatever is stored, and SetLayerWeight refuses layer 0
  // to match.
  return layer == 0 ? 1.0f : layers_[size_t(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float w) {
  if (!ready() || layer <= 0 || layer >= int(layers_.size()) || !std::isfinite(w)) return;
  layers_[size_t(layer)].weight = Mathf::Clamp01(w);
}

int Animator::baseLayerClipCount() { return ready() ? built_->baseLayerClipCount() : 0; }

int Animator::currentClipCount(int layer) {
  if (!ready() || layer < 0 || layer >= int(layers_.size())) return 0;
  return built_->layers[size_t(layer)].states[size_t(layers_[size_t(layer)].state)].clip ? 1 : 0;
}

// ---- evaluation ----------------------------------------------------------------------------

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  using M = AnimatorConditionMode;
  // An empty list holds, leaving the exit time as the only gate. The loader has matched each mode
  // to its parameter's type, so the field read here is the one the setter writes.
  for (auto& c : t.conditions) {
    const ParamValue& p = params_[size_t(c.parameter)];
    bool isInt = built_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Int;
    float number = isInt ? float(p.i) : p.f;
    bool holds = false;
    switch (c.mode) {
      case M::If: holds = p.b; break;
      case M::IfNot: holds = !p.b; break;
      case M::Greater: holds = number > c.threshold; break;
      case M::Less: holds = number < c.threshold; break;
      // The threshold is a float in the file and is rounded to the nearest whole number: 2.6
      // compares as 3.
      case M::Equals: holds = p.i == int(std::lround(c.threshold)); break;
      case M::NotEqual: holds = p.i != int(std::lround(c.threshold)); break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t, const LayerRun& run, const AnimatorStateDef& s) const {
  double len = s.length();
  double now = run.time / len, before = run.prevTime / len;
  // These exits compare total time, so 1.5 on a looping state means half way through the second
  // loop, and the test stays true from then on.
  if (!s.loop || t.exitTime >= 1) return now >= t.exitTime;
  // A looping state offers an exit below 1 once per loop, as playback passes it.
  return std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
}

void Animator::advance(float dt) {
  if (!ready() || !std::isfinite(dt)) return;
  std::shared_ptr<const AnimatorController> hold = keep_;  // a message may swap the controller
  const AnimatorController& c = *hold;
  // A non-finite speed counts as 0, so the clocks stand still but transitions are still tried and
  // the pose is still written.
  dt *= std::isfinite(speed) ? speed : 0.0f;
  events_.clear();
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    const AnimatorLayerDef& def = c.layers[l];
    const AnimatorStateDef& s = def.states[size_t(run.state)];
    run.prevTime = run.time;
    run.time += double(dt) * s.speed;
    if (s.clip) s.clip->eventsBetween(run.prevTime, run.time, s.loop, events_);
    if (run.next >= 0) {
      const AnimatorStateDef& n = def.states[size_t(run.next)];
      run.nextPrevTime = run.nextTime;
      run.nextTime += double(dt) * n.speed;
      if (n.clip) n.clip->eventsBetween(run.nextPrevTime, run.nextTime, n.loop, events_);
      // The absolute value lets a fade finish under a negative speed, while the state clocks run
      // backwards.
      run.fade += std::fabs(dt);
      if (run.fade >= run.fadeDuration) {
        run.state = run.next;
        run.time = run.nextTime;
        // Carrying over the target's previous time too lets exitTimeReached see the stretch it
        // covered in this same step.
        run.prevTime = run.nextPrevTime;
        run.next = -1;
      }
    }
    // Transitions from the controller cannot interrupt a running fade; Play and CrossFade can. A
    // fade that landed just above falls through, so the new state may leave again in the same
    // step.
    if (run.next >= 0) continue;
    for (const AnimatorTransition& t : def.transitions) {
      if (t.from >= 0 && t.from != run.state) continue;
      if (t.from < 0 && t.to == run.state && !t.canTransitionToSelf) continue;
      if (!conditionsHold(t)) continue;
      if (t.hasExitTime && !exitTimeReached(t, run, def.states[size_t(run.state)])) continue;
      // Triggers are consumed only once everything else has passed, so one waiting for an exit
      // time stays set. Parameters are shared by the layers, so a later layer no longer sees a
      // trigger used here.
      for (auto& cond : t.conditions)
        if (c.parameters[size_t(cond.parameter)].type == AnimatorParameterType::Trigger) params_[size_t(cond.parameter)].b = false;
      startTransition(run, def, t.to, t.duration, t.offset);
      break;
    }
  }

  // Posing waits until every layer has moved. A fade started above has w = 0, so this step still
  // shows only the state being left.
  Transform* root = transform();
  rig_.beginFrame();
  for (size_t l = 0; l < layers_.size(); ++l) {
    const LayerRun& run = layers_[l];
    const AnimatorLayerDef& def = c.layers[l];
    // fadeDuration is above 0 whenever next is set, because startTransition turns other durations
    // into cuts. At 0.1 of 0.25 seconds, w is 0.4 and the old state gets 0.6.
    float w = run.next >= 0 ? Mathf::Clamp01(run.fade / run.fadeDuration) : 0.0f;
    rig_.beginLayer();
    const AnimatorStateDef& s = def.states[size_t(run.state)];
    if (s.clip) rig_.add(*s.clip, clipTime(s, run.time), 1 - w, root);
    if (run.next >= 0) {
      const AnimatorStateDef& n = def.states[size_t(run.next)];
      if (n.clip) rig_.add(*n.clip, clipTime(n, run.nextTime), w, root);
    }
    rig_.endLayer(l == 0 ? 1.0f : run.weight);
  }
  rig_.apply();

  if (events_.empty()) return;
  // The two lists trade places, so events found while these are sent have room, and neither
  // list needs new room once both are big enough.
  std::vector<const AnimationEvent*> due = std::move(spareEvents_);
  due.clear();
  due.swap(events_);
  GameObject* go = gameObject();
  // A receiver may call advance() again, which refills events_; the loop walks the local list and
  // is not disturbed. The event pointers lead into clips that hold keeps alive.
  for (const AnimationEvent* e : due)
    if (go->sendMessage(e->call, e->arg) == 0)
      engine().log().warning("animation event " + e->call + " has no receiver", go->logPath());
  due.clear();
  // A nested advance() may have stored a list of its own meanwhile, so the roomier one is kept.
  if (due.capacity() > spareEvents_.capacity()) spareEvents_ = std::move(due);
}

void Animator::Update() {
  const Time& t = engine().time();
  advance(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

}  // namespace sx
