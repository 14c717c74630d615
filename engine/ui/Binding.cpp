/*
 * Resolves the text of a UI event binding to an operation, runs it on the target object, and reads
 * and writes bindings as JSON. Loading and invoking both go through lookupBindingCall: load uses
 * it to refuse a bad name while the scene is read, and invoke looks the text up again at each call
 * because a Binding keeps only the string. Load reports problems through its LoadContext, while
 * invoke writes a log line about the owner and returns false.
 */
#include "engine/ui/Binding.h"

#include <climits>

#include "engine/core/Engine.h"

namespace sx {

namespace {
constexpr std::string_view kGameObject = "GameObject";
constexpr std::string_view kSetActive = "SetActive";
}  // namespace

// Splits at the first dot, so "A.B.C" means type "A" and operation "B.C". A call without a dot or
// with an empty side is refused: ".Heal" has dot == 0, and "StatusC." has dot 7 and size 8. On
// success `error` is left untouched.
std::optional<BindingCall> lookupBindingCall(std::string_view call, std::string& error) {
  size_t dot = call.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == call.size()) {
    error = "expected \"Type.Operation\", got \"" + std::string(call) + "\"";
    return std::nullopt;
  }
  std::string_view typeName = call.substr(0, dot);
  std::string_view opName = call.substr(dot + 1);
  if (typeName == kGameObject) {
    if (opName != kSetActive) {
      error = "GameObject has no operation \"" + std::string(opName) + "\" (it has SetActive)";
      return std::nullopt;
    }
    // Both pointers stay null here and this is still a success, so callers must test `type` before
    // they use `op`.
    return BindingCall{};
  }
  const TypeInfo* type = TypeInfo::byName(typeName);
  if (!type) {
    error = "no component type \"" + std::string(typeName) + "\"";
    return std::nullopt;
  }
  const OpBase* op = type->op(opName);
  if (!op) {
    error = std::string(typeName) + " has no operation \"" + std::string(opName) + "\"";
    return std::nullopt;
  }
  return BindingCall{type, op};
}

bool Binding::invoke(const Component& owner, std::string_view eventName, const Value& eventValue) const {
  Log& log = owner.engine().log();
  // A lambda, so the path text is built only when there is something to log.
  auto where = [&] { return owner.gameObject()->path() + " " + std::string(eventName) + ": "; };
  std::string error;
  auto resolved = lookupBindingCall(call, error);
  if (!resolved) {
    log.error(where() + error, owner.gameObject()->logPath());
    return false;
  }
  GameObject* go = target.get();
  if (!go) {
    log.warning(where() + "the target of " + call + " is missing", owner.gameObject()->logPath());
    return false;
  }
  // A fixed argument wins over the event's value: a slider binding with "arg": 3 passes 3 wherever
  // the slider stands.
  const Value& a = std::holds_alternative<std::monostate>(arg) ? eventValue : arg;
  if (!resolved->type) {
    auto on = valueAs<bool>(a);
    if (!on) {
      log.error(where() + call + " given " + describeValue(a) + ", expected true or false", owner.gameObject()->logPath());
      return false;
    }
    go->setActive(*on);
    return true;
  }
  const TypeInfo& type = *resolved->type;
  Component* c = componentOn(go, type.isA);
  if (!c) {
    log.warning(where() + go->path() + " has no " + type.name + " for " + call, owner.gameObject()->logPath());
    return false;
  }
  CallResult r = CallResult::Done;
  try {
    // A standard exception from the operation ends here, so the event's later bindings and
    // listeners still run.
    r = resolved->op->call(type.self(c), c, a);
  } catch (const std::exception& e) {
    log.error(where() + call + " failed: " + e.what(), owner.gameObject()->logPath());
    return false;
  }
  if (r == CallResult::BadArgument) {
    log.error(where() + call + " does not take " + describeValue(a), owner.gameObject()->logPath());
    return false;
  }
  // Any result other than Done or BadArgument gives false without a log line from this method.
  return r == CallResult::Done;
}

void Codec<Binding>::load(const Json& j, Binding& out, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("a binding {\"target\": path, \"call\": \"Type.Operation\"}", j);
  // A misspelt key such as "args" is refused; ignored, it would leave the binding passing the
  // event's value instead.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
      LoadContext::Scope s(ctx, it.key());
      ctx.failMessage("unknown member of a binding, expected \"target\", \"call\" or \"arg\"");
    }
  if (!j.contains("target")) ctx.failMessage("missing \"target\"");
  if (!j.contains("call")) ctx.failMessage("missing \"call\"");

  BindingCall resolved;
  {
    LoadContext::Scope s(ctx, "call");
    Codec<std::string>::load(j["call"], out.call, ctx);
    std::string error;
    auto r = lookupBindingCall(out.call, error);
    if (!r) ctx.failMessage(error);
    // Reads the optional without another test, so this relies on failMessage not returning.
    resolved = *r;
  }
  {
    LoadContext::Scope s(ctx, "target");
    Codec<Ref<GameObject>>::load(j["target"], out.target, ctx);
  }

  // Cleared first, so an `out` that is loaded again does not keep an older argument.
  out.arg = Value{};
  if (j.contains("arg")) {
    LoadContext::Scope s(ctx, "arg");
    const Json& a = j["arg"];
    if (a.is_boolean()) {
      out.arg = a.get<bool>();
    } else if (a.is_number_integer()) {
      // Unsigned values are compared as unsigned, because a huge one would turn negative as a long
      // long and pass for small. The test comes before the narrowing below: 3000000000 is above
      // INT_MAX (2147483647) and is refused.
      if (a.is_number_unsigned() ? a.get<unsigned long long>() > (unsigned long long)INT_MAX
                                 : (a.get<long long>() < INT_MIN || a.get<long long>() > INT_MAX))
        ctx.failMessage("integer out of range");
      out.arg = int(a.get<long long>());
    } else if (a.is_number_float()) {
      out.arg = toFloat(a, ctx);
    } else if (a.is_string()) {
      out.arg = a.get<std::string>();
    } else {
      ctx.fail("an integer, a number, a boolean or a string", a);
    }
    // `op` is null for GameObject.SetActive, whose argument is checked separately: there even the
    // integer 1 is refused.
    if (resolved.op && !resolved.op->takesArgument()) ctx.failMessage(out.call + " takes no argument");
    if (!resolved.type && !std::holds_alternative<bool>(out.arg))
      ctx.failMessage("GameObject.SetActive takes true or false");
  } else if (!resolved.type) {
    ctx.failMessage("GameObject.SetActive needs \"arg\": true or false");
  }
}

Json Codec<Binding>::save(const Binding& b, const SaveContext& sc) {
  Json j = Json::object();
  j["target"] = Codec<Ref<GameObject>>::save(b.target, sc);
  j["call"] = b.call;
  struct V {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(bool v) const { return v; }
    Json operator()(int v) const { return v; }
    Json operator()(float v) const { return v; }
    Json operator()(const std::string& v) const { return v; }
    Json operator()(Vector3 v) const { return Json::array({v.x, v.y, v.z}); }
    Json operator()(ObjectId) const { return nullptr; }
  };
  Json a = std::visit(V{}, b.arg);
  // An empty argument comes out of the visitor as null and the key is left out. Load would refuse
  // a written null, but takes a missing key as "use the event's value".
  if (!a.is_null()) j["arg"] = std::move(a);
  return j;
}

}  // namespace sx
