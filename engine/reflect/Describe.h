#pragma once
// One describe function per class names its fields and by-name operations once:
//
//   static void describe(Describe<StatusC>& d) {
//     d.SX_FIELD(maxHealth).SX_OP(Heal);
//   }
//
// Loading, copying, dumping, records as JSON, messages and button bindings all read it.
// SX_FIELD and SX_OP name a member once, as the field or operation of the same name:
//
//   d.SX_FIELD(maxHealth).SX_FIELD(deathBody).SX_OP(Heal);
#include <array>
#include <tuple>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/Codec.h"
#include "engine/reflect/Value.h"

// The describe function's parameter must be called d.
#define SX_FIELD(member) field(#member, &std::remove_cvref_t<decltype(d)>::Class::member)
#define SX_OP(member) op(#member, &std::remove_cvref_t<decltype(d)>::Class::member)

namespace sx {

class Component;
class Routine;

struct FieldBase {
  std::string name;
  virtual ~FieldBase() = default;
  virtual void load(void* obj, const Json& j, LoadContext& ctx) const = 0;
  virtual Json save(const void* obj, const SaveContext& ctx) const = 0;
  // Copies the value from src into dst, re-pointing references through the map.
  virtual void copy(void* dst, const void* src, const CopyMap& map) const = 0;
  // Re-points references in place.
  virtual void remap(void* obj, const CopyMap& map) const = 0;
  // Lists only: sized before their elements are read one by one (records over parallel lists).
  virtual bool isList() const { return false; }
  virtual void resizeList(void* obj, size_t n) const {}
  virtual void loadElement(void* obj, size_t i, const Json& j, LoadContext& ctx) const {}
};

template <class M>
struct ListTraits {
  static constexpr bool isList = false;
};
template <class E>
struct ListTraits<std::vector<E>> {
  static constexpr bool isList = !std::is_same_v<E, bool>;
  using Element = E;
};

template <class C, class M>
struct TypedField final : FieldBase {
  M C::*member;
  void load(void* obj, const Json& j, LoadContext& ctx) const override {
    Codec<M>::load(j, static_cast<C*>(obj)->*member, ctx);
  }
  Json save(const void* obj, const SaveContext& ctx) const override {
    return Codec<M>::save(static_cast<const C*>(obj)->*member, ctx);
  }
  void copy(void* dst, const void* src, const CopyMap& map) const override {
    M& d = static_cast<C*>(dst)->*member;
    d = static_cast<const C*>(src)->*member;
    Codec<M>::remap(d, map);
  }
  void remap(void* obj, const CopyMap& map) const override { Codec<M>::remap(static_cast<C*>(obj)->*member, map); }
  bool isList() const override { return ListTraits<M>::isList; }
  void resizeList(void* obj, size_t n) const override {
    if constexpr (ListTraits<M>::isList) (static_cast<C*>(obj)->*member).resize(n);
  }
  void loadElement(void* obj, size_t i, const Json& j, LoadContext& ctx) const override {
    if constexpr (ListTraits<M>::isList) Codec<typename ListTraits<M>::Element>::load(j, (static_cast<C*>(obj)->*member)[i], ctx);
  }
};

// Parallel lists written one record per entry: "quests": [{"objective": "...", "kills": 3}, ...]
// fills QuestObjective[i] and EnemyKillInLevel[i]. The lists stay what the class holds.
struct RecordList {
  std::string name;
  std::vector<std::pair<std::string, const FieldBase*>> columns;  // record member, list field
};

enum class CallResult { Done, NoSuchOperation, BadArgument };

struct OpBase {
  std::string name;
  int nameId = -1;
  virtual ~OpBase() = default;
  virtual CallResult call(void* obj, Component* self, const Value& arg) const = 0;
  virtual bool takesArgument() const = 0;
};

// Starts a routine returned by a by-name operation on its component.
void startRoutineFromCall(Component* self, Routine&& r);

template <class C, class R, class... A>
struct TypedOp final : OpBase {
  static_assert(sizeof...(A) <= 1, "by-name operations take at most one argument");
  R (C::*fn)(A...);
  bool takesArgument() const override { return sizeof...(A) == 1; }
  CallResult call(void* obj, Component* self, const Value& arg) const override {
    C* c = static_cast<C*>(obj);
    if constexpr (sizeof...(A) == 0) {
      if constexpr (std::is_same_v<R, void>) (c->*fn)();
      else finish(self, (c->*fn)());
    } else {
      using Param = std::tuple_element_t<0, std::tuple<A...>>;
      using P = std::remove_cvref_t<Param>;
      if constexpr (std::is_same_v<Param, const std::string&>) {
        // Text handed on as it is held: a call made on every hit copies nothing.
        if (auto* text = std::get_if<std::string>(&arg)) {
          if constexpr (std::is_same_v<R, void>) (c->*fn)(*text);
          else finish(self, (c->*fn)(*text));
          return CallResult::Done;
        }
      }
      auto v = valueAs<P>(arg);
      if (!v) return CallResult::BadArgument;
      if constexpr (std::is_same_v<R, void>) (c->*fn)(*v);
      else finish(self, (c->*fn)(*v));
    }
    return CallResult::Done;
  }
  template <class X>
  static void finish(Component* self, X&& result) {
    if constexpr (std::is_same_v<std::remove_cvref_t<X>, Routine>) startRoutineFromCall(self, std::move(result));
  }
};

// Everything the engine knows about one class.
struct TypeInfo {
  std::string name;
  std::vector<std::unique_ptr<FieldBase>> fields;
  std::vector<std::unique_ptr<OpBase>> ops;
  std::vector<RecordList> recordLists;
  unsigned hooks = 0;                       // lifecycle hooks the class overrides
  Component* (*create)() = nullptr;         // components only
  void* (*self)(Component*) = nullptr;      // address the field accessors expect
  bool (*isA)(const Component*) = nullptr;  // what a typed reference accepts
  // Checks a loaded object as a whole; throws through the context (static void validate(const T&, LoadContext&)).
  void (*validate)(const void*, LoadContext&) = nullptr;

  const FieldBase* field(std::string_view n) const {
    for (auto& f : fields)
      if (f->name == n) return f.get();
    return nullptr;
  }
  const RecordList* recordList(std::string_view n) const {
    for (auto& r : recordLists)
      if (r.name == n) return &r;
    return nullptr;
  }
  const OpBase* op(int nameId) const {
    for (auto& o : ops)
      if (o->nameId == nameId) return o.get();
    return nullptr;
  }
  const OpBase* op(std::string_view n) const {
    int id = findName(n);
    return id < 0 ? nullptr : op(id);
  }

  template <class T>
  static const TypeInfo& of();
  // Registered component types by name.
  static const TypeInfo* byName(std::string_view name);
  static void registerComponent(const TypeInfo& info);
  static std::vector<const TypeInfo*> allComponents();
};

template <class T>
class Describe {
public:
  using Class = T;
  explicit Describe(TypeInfo& info) : info_(info) {}

  template <class C, class M>
  Describe& field(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    auto f = std::make_unique<TypedField<C, M>>();
    f->name = std::string(name);
    f->member = member;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C, class R, class... A>
  Describe& op(std::string_view name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    auto o = std::make_unique<TypedOp<C, R, A...>>();
    o->name = std::string(name);
    o->nameId = internName(name);
    o->fn = fn;
    info_.ops.push_back(std::move(o));
    return *this;
  }

  // Declares records over list fields declared before: .records("quests", {{"objective", "QuestObjective"}}).
  Describe& records(std::string_view name, std::initializer_list<std::pair<const char*, const char*>> columns) {
    RecordList r;
    r.name = std::string(name);
    for (auto& [member, fieldName] : columns) {
      const FieldBase* f = info_.field(fieldName);
      if (!f || !f->isList()) throw std::logic_error("records \"" + r.name + "\": \"" + fieldName + "\" is not a list field");
      r.columns.emplace_back(member, f);
    }
    info_.recordLists.push_back(std::move(r));
    return *this;
  }

  // Takes over the fields and operations of a base class (single inheritance).
  template <class B>
  Describe& base() {
    static_assert(std::is_base_of_v<B, T>);
    Describe<B> d(info_);
    B::describe(d);
    return *this;
  }

private:
  TypeInfo& info_;
};

template <class T>
concept Described = requires(Describe<T>& d) { T::describe(d); };
template <class T>
concept Validated = requires(const T& t, LoadContext& c) { T::validate(t, c); };

// Plain records and components alike; components get their hooks and factory in Component.h.
template <class T>
void fillComponentInfo(TypeInfo& info);

template <class T>
const TypeInfo& TypeInfo::of() {
  static const TypeInfo info = [] {
    TypeInfo i;
    if constexpr (Described<T>) {
      Describe<T> d(i);
      T::describe(d);
    }
    if constexpr (Validated<T>) i.validate = [](const void* o, LoadContext& c) { T::validate(*static_cast<const T*>(o), c); };
    if constexpr (std::is_base_of_v<Component, T>) fillComponentInfo<T>(i);
    return i;
  }();
  return info;
}

template <class T>
std::string componentTypeName() {
  return TypeInfo::of<T>().name;
}

// Plain records as compact JSON in declaration order, and back. Reading keeps the defaults of
// members that are missing; it fails (returns false) when the text is not JSON or a member has
// the wrong type.
template <Described R>
Json recordToJsonValue(const R& r) {
  SaveContext sc;
  Json j = Json::object();
  for (auto& f : TypeInfo::of<R>().fields) j[f->name] = f->save(&r, sc);
  return j;
}
template <Described R>
std::string toJson(const R& r) {
  return recordToJsonValue(r).dump();
}
// Parses saved text with the same limits as content files (depth, number range); never throws.
bool parseSavedJson(std::string_view text, Json& out, std::string* error);

template <Described R>
bool fromJson(std::string_view text, R& out, std::string* error = nullptr) {
  Json j;
  if (!parseSavedJson(text, j, error)) return false;
  if (!j.is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  LoadContext ctx;
  ctx.lenient = true;
  R tmp = out;
  try {
    Codec<R>::load(j, tmp, ctx);
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
  out = std::move(tmp);
  return true;
}

// Codec for nested plain records.
template <Described R>
  requires(!std::is_base_of_v<Component, R>)
struct Codec<R> {
  static void load(const Json& j, R& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("an object", j);
    const TypeInfo& info = TypeInfo::of<R>();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldBase* f = info.field(it.key());
      LoadContext::Scope s(ctx, it.key());
      if (!f) {
        if (ctx.lenient) continue;
        ctx.failMessage("unknown field of " + demangledName());
      }
      f->load(&out, it.value(), ctx);
    }
  }
  static Json save(const R& r, const SaveContext& sc) {
    Json j = Json::object();
    for (auto& f : TypeInfo::of<R>().fields) j[f->name] = f->save(&r, sc);
    return j;
  }
  static void remap(R& r, const CopyMap& map) {
    for (auto& f : TypeInfo::of<R>().fields) f->remap(&r, map);
  }
  static std::string demangledName() { return TypeInfo::of<R>().name.empty() ? "record" : TypeInfo::of<R>().name; }
};

}  // namespace sx
