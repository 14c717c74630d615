/*
 * Converts fields between JSON and C++ values, choosing the conversion at compile time from the
 * field's type. Containers hand each element to the codec of the element type, so nested types
 * work without code of their own. A bad value ends loading by an exception that carries the path
 * built up by the nested scopes. References cannot be resolved while reading: they queue a setter
 * holding the field's address, so a loaded object must stay where it is until those setters have
 * run. After a deep copy, remap walks the same structure and redirects the references in it.
 */
#pragma once
// How each kind of field is read from scene files, written to dumps and records, and re-pointed
// in a deep copy. A class adds its own kind by specialising Codec.
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/reflect/Context.h"

namespace sx {

// The second parameter exists only for enable_if, which lets one specialisation cover a whole
// family such as all integers or all enums. A specialisation supplies load, save and remap; the
// containers call all three on their elements.
template <class M, class = void>
struct Codec;  // no codec for this field type: add a specialisation

// Enum names, in value order from 0:  SX_ENUM(Elementala, "Normal", "Fire", "Ice")
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};
// Use it at global scope and end it with a semicolon. The array is static, so the returned span
// stays valid after the call. The position of a name is its value, so a gap or another order in
// the enum would pair names with the wrong values.
#define SX_ENUM(E, ...)                                                     \
  template <>                                                               \
  struct sx::EnumNames<E> {                                                 \
    static constexpr bool defined = true;                                   \
    static std::span<const char* const> names() {                           \
      static constexpr const char* n[] = {__VA_ARGS__};                     \
      return n;                                                             \
    }                                                                       \
  }

// Base for kinds that hold no references: a copy of the value is already right, so remap has
// nothing to do.
template <class M>
struct PlainCodec {
  static void remap(M&, const CopyMap&) {}
};

template <>
struct Codec<bool> : PlainCodec<bool> {
  static void load(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("a boolean", j);
    out = j.get<bool>();
  }
  static Json save(bool v, const SaveContext&) { return v; }
};

// Whole numbers that do not fit the field's type are errors: never wrapped, never saturated.
template <class I>
inline void loadInteger(const Json& j, I& out, LoadContext& ctx) {
  using L = std::numeric_limits<I>;
  // failMessage throws, so the assignments after the range checks run only for values that fit.
  auto outOfRange = [&] {
    ctx.failMessage("integer out of range (" + std::to_string(L::min()) + " to " + std::to_string(L::max()) + ")");
  };
  // The unsigned test comes first because is_number_integer() is also true for unsigned values,
  // and reading one above the long long maximum as signed would change it.
  if (j.is_number_unsigned()) {
    unsigned long long v = j.get<unsigned long long>();
    if (std::cmp_greater(v, L::max())) outOfRange();
    out = I(v);
  } else if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (std::cmp_less(v, L::min()) || std::cmp_greater(v, L::max())) outOfRange();
    out = I(v);
  } else if (j.is_number_float()) {
    // Whole numbers written as 3.0 are still integers.
    double d = j.get<double>();
    if (std::floor(d) != d) ctx.fail("an integer", j);
    // The upper bound is max + 1 (a power of two, exact as a double); min is exact too.
    if (!(d >= double(L::min()) && d < std::ldexp(1.0, L::digits))) outOfRange();
    // For an 8-bit unsigned field, digits is 8 and the limit is 256: 255.0 passes, 256.0 is
    // refused. The check must precede the cast, since converting an out-of-range double to an
    // integer is undefined.
    out = I(d);
  } else {
    ctx.fail("an integer", j);
  }
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> : PlainCodec<I> {
  static void load(const Json& j, I& out, LoadContext& ctx) { loadInteger(j, out, ctx); }
  static Json save(I v, const SaveContext&) { return v; }
};

// A number that a float cannot hold (beyond about 3.4e38) is an error, not infinity.
inline float toFloat(const Json& j, LoadContext& ctx) {
  // Read as a double first, so that the size can be checked before narrowing.
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    ctx.failMessage("number out of range for a float");
  return float(d);
}

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> : PlainCodec<F> {
  static void load(const Json& j, F& out, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("a number", j);
    if constexpr (std::is_same_v<F, float>) {
      out = toFloat(j, ctx);
    } else {
      out = F(j.get<double>());
      if (!std::isfinite(out)) ctx.failMessage("number out of range");
    }
  }
  static Json save(F v, const SaveContext&) {
    // JSON has no way to write infinity or NaN, so null takes their place.
    if (!std::isfinite(v)) return nullptr;
    return v;
  }
};

template <>
struct Codec<std::string> : PlainCodec<std::string> {
  static void load(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("a string", j);
    out = j.get<std::string>();
  }
  static Json save(const std::string& v, const SaveContext&) { return v; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
  // Accepts a number or, for enums with registered names, a name. Numbers go through loadInteger
  // with the underlying type, so one too large for that type is refused before the cast to the
  // enum.
  static void load(const Json& j, E& out, LoadContext& ctx) {
    if (j.is_number()) {
      std::underlying_type_t<E> v{};
      loadInteger(j, v, ctx);
      if constexpr (EnumNames<E>::defined) {
        // Only the named values exist: anything else would index past their tables.
        const auto count = EnumNames<E>::names().size();
        // With three names, 0 to 2 pass and 3 or -1 fail; the cmp functions compare correctly even
        // when v is signed and count is not.
        if (std::cmp_less(v, 0) || std::cmp_greater_equal(v, count))
          ctx.failMessage("enum value " + std::to_string(v) + " out of range (0 to " + std::to_string(count - 1) + ")");
      }
      out = E(v);
      return;
    }
    if constexpr (EnumNames<E>::defined) {
      if (j.is_string()) {
        auto names = EnumNames<E>::names();
        // The match is exact, including case. With the names "Normal", "Fire", "Ice", the string
        // "Ice" is found at index 2 and becomes the value 2.
        for (size_t i = 0; i < names.size(); ++i)
          if (j.get<std::string>() == names[i]) {
            out = E(i);
            return;
          }
        std::string all;
        for (auto* n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        ctx.failMessage("unknown name \"" + j.get<std::string>() + "\", expected one of " + all);
      }
      ctx.fail("a name or an integer", j);
    } else {
      ctx.fail("an integer", j);
    }
  }
  static Json save(E v, const SaveContext&) {
    if constexpr (EnumNames<E>::defined) {
      auto names = EnumNames<E>::names();
      // A negative value turns into a huge index here, so it fails the bounds test and is written
      // as a number, like any other value without a name.
      size_t i = size_t(v);
      if (i < names.size()) return names[i];
    }
    return int(v);
  }
};

// Fixed-size float tuples: vectors, colours, rectangles.
template <size_t N>
inline void loadFloats(const Json& j, float* out, LoadContext& ctx, const char* expected) {
  // Callers pass a local array and assign the field only after this returns, so a bad element
  // leaves the field's old value in place. The length must be exactly N.
  if (!j.is_array() || j.size() != N) ctx.fail(expected, j);
  for (size_t i = 0; i < N; ++i) {
    LoadContext::Scope s(ctx, i);
    if (!j[i].is_number()) ctx.fail("a number", j[i]);
    out[i] = toFloat(j[i], ctx);
  }
}

template <>
struct Codec<Vector2> : PlainCodec<Vector2> {
  static void load(const Json& j, Vector2& v, LoadContext& ctx) {
    float f[2];
    loadFloats<2>(j, f, ctx, "an array of 2 numbers");
    v = {f[0], f[1]};
  }
  static Json save(Vector2 v, const SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vector3> : PlainCodec<Vector3> {
  static void load(const Json& j, Vector3& v, LoadContext& ctx) {
    float f[3];
    loadFloats<3>(j, f, ctx, "an array of 3 numbers");
    v = {f[0], f[1], f[2]};
  }
  static Json save(Vector3 v, const SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> : PlainCodec<Quaternion> {
  static void load(const Json& j, Quaternion& q, LoadContext& ctx) {
    float f[3];
    loadFloats<3>(j, f, ctx, "an array of 3 angles in degrees");
    q = Quaternion::Euler(f[0], f[1], f[2]);
  }
  // The angles are worked out from the quaternion, so they can differ from the ones loaded while
  // describing the same rotation.
  static Json save(Quaternion q, const SaveContext&) {
    Vector3 e = q.eulerAngles();
    return Json::array({e.x, e.y, e.z});
  }
};

// Colours as [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> : PlainCodec<Color> {
  static void load(const Json& j, Color& c, LoadContext& ctx);
  static Json save(Color c, const SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct Codec<Rect> : PlainCodec<Rect> {
  static void load(const Json& j, Rect& r, LoadContext& ctx) {
    float f[4];
    loadFloats<4>(j, f, ctx, "an array of 4 numbers [x, y, width, height]");
    r = {f[0], f[1], f[2], f[3]};
  }
  static Json save(Rect r, const SaveContext&) { return Json::array({r.x, r.y, r.width, r.height}); }
};

template <class E>
struct Codec<std::vector<E>> {
  // The old contents are dropped once the value is known to be an array. Until the deferred
  // references are set, the vector must not grow or shrink, or their stored addresses would
  // dangle.
  static void load(const Json& j, std::vector<E>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("an array", j);
    // Sized first: deferred references keep the address of their element.
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(ctx, i);
      // vector<bool> packs its elements into bits, so there is no bool& to hand to the codec; a
      // local takes the value first.
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        Codec<bool>::load(j[i], b, ctx);
        out[i] = b;
      } else {
        Codec<E>::load(j[i], out[i], ctx);
      }
    }
  }
  static Json save(const std::vector<E>& v, const SaveContext& sc) {
    Json a = Json::array();
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<E, bool>) a.push_back(bool(v[i]));
      else a.push_back(Codec<E>::save(v[i], sc));
    }
    return a;
  }
  static void remap(std::vector<E>& v, const CopyMap& map) {
    if constexpr (!std::is_same_v<E, bool>)
      for (auto& e : v) Codec<E>::remap(e, map);
  }
};

template <class E, size_t N>
struct Codec<std::array<E, N>> {
  static void load(const Json& j, std::array<E, N>& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.fail("an array of " + std::to_string(N), j);
    for (size_t i = 0; i < N; ++i) {
      LoadContext::Scope s(ctx, i);
      Codec<E>::load(j[i], out[i], ctx);
    }
  }
  static Json save(const std::array<E, N>& v, const SaveContext& sc) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(Codec<E>::save(e, sc));
    return a;
  }
  static void remap(std::array<E, N>& v, const CopyMap& map) {
    for (auto& e : v) Codec<E>::remap(e, map);
  }
};

// References to objects and components: written as object paths, re-pointed in copies.
GameObject* asGameObject(Object* o);
// A plain function pointer carries the type test, so this function need not be a template.
Component* componentOn(GameObject* go, bool (*isA)(const Component*));
template <class T>
std::string componentTypeName();  // defined with TypeInfo

// A reference to a component is saved as the path of its game object; the component is found again
// by its type when loading.
template <class T>
struct Codec<Ref<T>> {
  static void load(const Json& j, Ref<T>& out, LoadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("an object path or null", j);
    // The setter keeps this address and writes through it later, so the Ref must neither move nor
    // be destroyed before then.
    Ref<T>* slot = &out;
    ctx.defer(j.get<std::string>(), [slot](GameObject* go, std::string& error) {
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
        *slot = go;
        return true;
      } else {
        // dynamic_cast also accepts classes derived from T. The unary plus turns the lambda into
        // the function pointer that componentOn expects.
        auto isA = +[](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        Component* c = componentOn(go, isA);
        if (!c) {
          error = "the object has no " + componentTypeName<T>();
          return false;
        }
        *slot = static_cast<T*>(dynamic_cast<T*>(c));
        return true;
      }
    });
  }
  static Json save(const Ref<T>& r, const SaveContext& sc) {
    if (!r) return nullptr;
    return sc.pathOf(r.get());
  }
  static void remap(Ref<T>& r, const CopyMap& map) {
    // An empty reference is left alone. If the mapped object is not a T, the cast yields null and
    // the reference becomes empty.
    if (T* p = r.get()) r = static_cast<T*>(dynamic_cast<T*>(map(p)));
  }
};

}  // namespace sx
