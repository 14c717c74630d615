#pragma once
// A field naming an asset made from a recipe in content/ (a sound, an animator, a sprite).
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/reflect/Codec.h"

namespace sx {

template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<const T> ptr;
  const T* get() const { return ptr.get(); }
  const T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return bool(ptr); }
};

template <class T>
struct Codec<Asset<T>> : PlainCodec<Asset<T>> {
  static void load(const Json& j, Asset<T>& out, LoadContext& ctx) {
    out = {};
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("an asset name or null", j);
    out.name = j.get<std::string>();
    if (!ctx.engine) return;  // records read from text keep the name only
    std::string err;
    out.ptr = ctx.engine->template loadAsset<T>(out.name, &err);
    if (!out.ptr) ctx.failMessage(err);
  }
  static Json save(const Asset<T>& a, const SaveContext&) {
    if (a.name.empty()) return nullptr;
    return a.name;
  }
};

}  // namespace sx
