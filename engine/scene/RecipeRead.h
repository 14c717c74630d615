#pragma once
// Reading recipe files (sounds, animators, textures, models): members by name, with the file and JSON path in
// every error and the list of members a mistake could have meant.
#include <initializer_list>
#include <string>

#include "engine/reflect/Codec.h"
#include "engine/reflect/Describe.h"

namespace sx::recipe {

inline void onlyMembers(const Json& j, std::initializer_list<const char*> known, const std::string& what, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail(what + " object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok |= it.key() == k;
    if (ok) continue;
    std::string list;
    for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    LoadContext::Scope s(ctx, it.key());
    ctx.failMessage("unknown member of " + what + ", expected one of " + list);
  }
}

// A described record: every member must be one of its fields.
template <class R>
void record(const Json& j, R& out, const std::string& what, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail(what + " object", j);
  const TypeInfo& info = TypeInfo::of<R>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope s(ctx, it.key());
    const FieldBase* f = info.field(it.key());
    if (!f) {
      std::string list;
      for (auto& field : info.fields) list += (list.empty() ? "" : ", ") + field->name;
      ctx.failMessage("unknown member of " + what + ", expected one of " + list);
    }
    f->load(&out, it.value(), ctx);
  }
}

// An array of described records under `key`; absent is empty.
template <class R, class Check>
void records(const Json& doc, const char* key, std::vector<R>& out, const std::string& what, LoadContext& ctx, Check check) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  LoadContext::Scope s(ctx, key);
  if (!it->is_array()) ctx.fail("an array", *it);
  out.resize(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    LoadContext::Scope si(ctx, i);
    record((*it)[i], out[i], what, ctx);
    check(out[i], ctx);
  }
}

// A member that may be absent; true when it was there.
template <class T>
bool optional(const Json& j, const char* key, T& out, LoadContext& ctx) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  LoadContext::Scope s(ctx, key);
  Codec<T>::load(*it, out, ctx);
  return true;
}

template <class T>
void required(const Json& j, const char* key, T& out, LoadContext& ctx) {
  if (!optional(j, key, out, ctx)) ctx.failMessage(std::string("missing \"") + key + "\"");
}

}  // namespace sx::recipe
