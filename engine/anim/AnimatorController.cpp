/*
 * Reads an animator document into an AnimatorController and answers lookups by name on the result.
 * Reading goes from clips to parameters to layers, and within a layer from states to transitions,
 * because each part refers by name to what came before. Names become indices or shared clip
 * pointers on the way, so playback does not search for them. Anything unknown, duplicated or
 * ill-typed ends the load through LoadContext, whose nested scopes record where in the document
 * the reader stands.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/scene/Recipe.h"

#include <algorithm>
#include <set>

#include "engine/scene/RecipeRead.h"

namespace sx {

// An exact match wins over the layer-qualified form. The result is an index into states, or -1.
int AnimatorLayerDef::stateIndex(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return int(i);
  // "Base Layer.Idle" names the same state.
  if (stateName.size() > name.size() + 1 && stateName.substr(0, name.size()) == name && stateName[name.size()] == '.')
    return stateIndex(stateName.substr(name.size() + 1));
  // The size test above guarantees a character after the dot, and each recursion works on a
  // shorter string, so the search ends.
  return -1;
}

int AnimatorController::parameterIndex(std::string_view paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return int(i);
  return -1;
}

// Clips are told apart by pointer, so two states sharing one clip count once and states without a
// clip do not count.
int AnimatorController::baseLayerClipCount() const {
  if (layers.empty()) return 0;
  std::set<const AnimationClip*> seen;
  for (auto& s : layers[0].states)
    if (s.clip) seen.insert(s.clip.get());
  return int(seen.size());
}

namespace {

// The position in the table becomes the enum value, so a table must list its names in the enum's
// order. The function has no return after the last failure: ctx's fail calls are relied on not to
// come back.
template <class E, size_t N>
E readName(const Json& j, const char* const (&names)[N], const char* what, LoadContext& ctx) {
  if (!j.is_string()) ctx.fail(what, j);
  for (size_t i = 0; i < N; ++i)
    if (j.get_ref<const std::string&>() == names[i]) return E(i);
  std::string list;
  for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  ctx.failMessage("unknown name \"" + j.get<std::string>() + "\", expected one of " + list);
}

constexpr const char* kTypeNames[] = {"float", "int", "bool", "trigger"};
// readCondition also indexes both tables by enum value to word its error, so a reordered enum
// would give wrong messages as well as wrong parsing.
constexpr const char* kModeNames[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};

AnimatorParameter readParameter(const Json& j, LoadContext& ctx) {
  recipe::onlyMembers(j, {"name", "type", "default"}, "a parameter", ctx);
  AnimatorParameter p;
  recipe::required(j, "name", p.name, ctx);
  if (!j.contains("type")) ctx.failMessage("missing \"type\"");
  {
    // The braces end the scope here, so errors in \"default\" below are not reported under
    // \"type\".
    LoadContext::Scope s(ctx, "type");
    p.type = readName<AnimatorParameterType>(j["type"], kTypeNames, "a parameter type", ctx);
  }
  // The type decides which default is read and how it must be written in the file. A trigger takes
  // a bool, so it can start out set.
  switch (p.type) {
    case AnimatorParameterType::Float: recipe::optional(j, "default", p.defaultFloat, ctx); break;
    case AnimatorParameterType::Int: recipe::optional(j, "default", p.defaultInt, ctx); break;
    case AnimatorParameterType::Bool:
    case AnimatorParameterType::Trigger: recipe::optional(j, "default", p.defaultBool, ctx); break;
  }
  return p;
}

AnimatorCondition readCondition(const Json& j, const AnimatorController& c, LoadContext& ctx) {
  recipe::onlyMembers(j, {"param", "mode", "threshold"}, "a condition", ctx);
  AnimatorCondition cond;
  std::string param;
  recipe::required(j, "param", param, ctx);
  // The parameters must already be complete, since the index is stored for good and used unchecked
  // by Animator.
  cond.parameter = c.parameterIndex(param);
  if (cond.parameter < 0) {
    LoadContext::Scope s(ctx, "param");
    ctx.failMessage("no parameter \"" + param + "\"");
  }
  if (!j.contains("mode")) ctx.failMessage("missing \"mode\"");
  LoadContext::Scope s(ctx, "mode");
  cond.mode = readName<AnimatorConditionMode>(j["mode"], kModeNames, "a condition mode", ctx);
  using M = AnimatorConditionMode;
  using T = AnimatorParameterType;
  // Animator picks the field to compare from the mode, so a mismatch must be refused here: Equals
  // on a float parameter, for instance, would compare the int field, which SetFloat does not
  // write.
  T type = c.parameters[size_t(cond.parameter)].type;
  bool fits = false;
  switch (cond.mode) {
    case M::If: fits = type == T::Bool || type == T::Trigger; break;
    case M::IfNot: fits = type == T::Bool; break;
    case M::Greater:
    case M::Less: fits = type == T::Float || type == T::Int; break;
    case M::Equals:
    case M::NotEqual: fits = type == T::Int; break;
  }
  if (!fits)
    ctx.failMessage(std::string(kModeNames[int(cond.mode)]) + " does not apply to the " + kTypeNames[int(type)] +
                    " parameter \"" + param + "\"");
  recipe::optional(j, "threshold", cond.threshold, ctx);
  return cond;
}

// Turns a state name into its index, with -1 standing for any state.
int stateRef(const Json& j, const char* key, const AnimatorLayerDef& layer, bool anyAllowed, LoadContext& ctx) {
  std::string n;
  recipe::required(j, key, n, ctx);
  // Tested before the lookup, so in \"from\" the word means the wildcard even if a state has that
  // name. In \"to\" it is looked up like other names.
  if (anyAllowed && n == "Any") return -1;
  int i = layer.stateIndex(n);
  if (i < 0) {
    LoadContext::Scope s(ctx, key);
    ctx.failMessage("no state \"" + n + "\" in layer \"" + layer.name + "\"");
  }
  return i;
}

AnimatorTransition readTransition(const Json& j, const AnimatorLayerDef& layer, const AnimatorController& c, LoadContext& ctx) {
  recipe::onlyMembers(j, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"},
                         "a transition", ctx);
  AnimatorTransition t;
  t.from = stateRef(j, "from", layer, true, ctx);
  t.to = stateRef(j, "to", layer, false, ctx);
  if (j.contains("conditions")) {
    LoadContext::Scope s(ctx, "conditions");
    const Json& list = j["conditions"];
    if (!list.is_array()) ctx.fail("an array of conditions", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      t.conditions.push_back(readCondition(list[i], c, ctx));
    }
  }
  // Giving an exit time switches it on by itself, and the next line lets the file overrule that:
  // \"exitTime\": 0.9 alone yields true, but with \"hasExitTime\": false the time is ignored.
  t.hasExitTime = recipe::optional(j, "exitTime", t.exitTime, ctx);
  recipe::optional(j, "hasExitTime", t.hasExitTime, ctx);
  recipe::optional(j, "duration", t.duration, ctx);
  recipe::optional(j, "offset", t.offset, ctx);
  recipe::optional(j, "canTransitionToSelf", t.canTransitionToSelf, ctx);
  // Written as a negated comparison so that NaN is refused too; the duration test below does the
  // same.
  if (!(t.exitTime >= 0)) {
    LoadContext::Scope s(ctx, "exitTime");
    ctx.failMessage("expected an exit time of 0 or more");
  }
  if (!(t.duration >= 0)) {
    LoadContext::Scope s(ctx, "duration");
    ctx.failMessage("expected a duration of 0 or more seconds");
  }
  // An empty condition list counts as holding, so without an exit time such a transition would
  // fire whenever it was tried.
  if (t.conditions.empty() && !t.hasExitTime) ctx.failMessage("a transition needs conditions or an exit time");
  return t;
}

AnimatorLayerDef readLayer(const Json& j, size_t index, const AnimatorController& c, LoadContext& ctx) {
  recipe::onlyMembers(j, {"name", "weight", "defaultState", "states", "transitions"}, "a layer", ctx);
  AnimatorLayerDef layer;
  // The name is settled before the states are read, because stateIndex uses it to recognise names
  // such as \"Layer 1.Idle\".
  layer.name = index == 0 ? "Base Layer" : "Layer " + std::to_string(index);
  recipe::optional(j, "name", layer.name, ctx);
  recipe::optional(j, "weight", layer.weight, ctx);
  // Overrides whatever weight the file gave: the base layer plays at full weight.
  if (index == 0) layer.weight = 1;
  if (!j.contains("states")) ctx.failMessage("missing \"states\"");
  {
    LoadContext::Scope s(ctx, "states");
    const Json& list = j["states"];
    if (!list.is_array() || list.empty()) ctx.fail("a non-empty array of states", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      const Json& sj = list[i];
      recipe::onlyMembers(sj, {"name", "clip", "speed", "loop"}, "a state", ctx);
      AnimatorStateDef st;
      recipe::required(sj, "name", st.name, ctx);
      // Because stateIndex also accepts qualified names, \"Base Layer.Idle\" after \"Idle\" in
      // that layer is refused as a duplicate.
      if (layer.stateIndex(st.name) >= 0) {
        LoadContext::Scope sn(ctx, "name");
        ctx.failMessage("a second state \"" + st.name + "\"");
      }
      std::string clipName;
      // An absent or empty clip name makes a state without a clip, which Animator runs but adds no
      // pose for.
      if (recipe::optional(sj, "clip", clipName, ctx) && !clipName.empty()) {
        st.clip = c.clips.find(clipName);
        if (!st.clip) {
          LoadContext::Scope sc(ctx, "clip");
          ctx.failMessage("no clip \"" + clipName + "\" in \"clips\"");
        }
        // The clip's own setting is only the starting value, so this must come before the state's
        // \"loop\" is read, which overrides it.
        st.loop = st.clip->loop;
      }
      recipe::optional(sj, "speed", st.speed, ctx);
      recipe::optional(sj, "loop", st.loop, ctx);
      layer.states.push_back(std::move(st));
    }
  }
  std::string def;
  // Looked up only now that the states exist. When the key is absent, defaultState keeps its
  // initial value.
  if (recipe::optional(j, "defaultState", def, ctx)) {
    layer.defaultState = layer.stateIndex(def);
    if (layer.defaultState < 0) {
      LoadContext::Scope s(ctx, "defaultState");
      ctx.failMessage("no state \"" + def + "\"");
    }
  }
  if (j.contains("transitions")) {
    LoadContext::Scope s(ctx, "transitions");
    const Json& list = j["transitions"];
    if (!list.is_array()) ctx.fail("an array of transitions", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      layer.transitions.push_back(readTransition(list[i], layer, c, ctx));
    }
    // Animator fires the first transition that holds, so this order is the priority. Being stable,
    // it keeps file order in each group: A to B, Any to C, B to A, Any to D becomes Any to C, Any
    // to D, A to B, B to A.
    std::stable_partition(layer.transitions.begin(), layer.transitions.end(),
                          [](const AnimatorTransition& t) { return t.from < 0; });
  }
  return layer;
}

}  // namespace

// Builds the whole controller, or fails through ctx without returning a partial one.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& doc, std::string name, LoadContext& ctx) {
  recipe::onlyMembers(doc, {"parameters", "layers", "clips"}, "an animator", ctx);
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  // The name is moved here, so the copy into c->name has to come first.
  c->clips.name = std::move(name);
  if (doc.contains("clips")) AnimationClipSet::readClips(doc["clips"], c->clips, ctx);
  if (doc.contains("parameters")) {
    LoadContext::Scope s(ctx, "parameters");
    const Json& list = doc["parameters"];
    if (!list.is_array()) ctx.fail("an array of parameters", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      AnimatorParameter p = readParameter(list[i], ctx);
      // Conditions and setters find parameters by name and take the first match, so a second one
      // of the same name could never be reached.
      if (c->parameterIndex(p.name) >= 0) ctx.failMessage("a second parameter \"" + p.name + "\"");
      c->parameters.push_back(std::move(p));
    }
  }
  if (!doc.contains("layers")) ctx.failMessage("missing \"layers\"");
  LoadContext::Scope s(ctx, "layers");
  const Json& list = doc["layers"];
  if (!list.is_array() || list.empty()) ctx.fail("a non-empty array of layers", list);
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope si(ctx, i);
    // The layer reader gets the unfinished controller, and uses only its clips and parameters,
    // which are complete by now.
    c->layers.push_back(readLayer(list[i], i, *c, ctx));
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::loadAsset(Engine& engine, std::string_view name, std::string& error) {
  return loadRecipe<AnimatorController>(engine, "animators", "animator", name, error,
                                        [&](const Json& doc, LoadContext& ctx) { return fromJson(doc, std::string(name), ctx); });
}

Asset<AnimatorController> AnimatorController::asset(Engine& engine, std::string_view name, std::string* error) {
  Asset<AnimatorController> a;
  a.name = std::string(name);
  // The name is set whatever the load returns, so the handle still tells which animator was asked
  // for.
  a.ptr = engine.loadAsset<AnimatorController>(name, error);
  return a;
}

}  // namespace sx
