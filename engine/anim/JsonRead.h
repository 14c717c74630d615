/*
 * Reads single members of a JSON object into typed values through Codec, with the member's key
 * pushed on the context so that errors show where they arose. onlyMembers rejects stray keys,
 * while optional and required fill one value per call.
 */
#pragma once
// Small readers for the animator files: members by name with the JSON path in every error.
#include <initializer_list>
#include <string>

#include "engine/reflect/Codec.h"

namespace sx::json_read {

inline void onlyMembers(const Json& j, std::initializer_list<const char*> known, const char* what, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail(std::string(what) + " object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok |= it.key() == k;
    if (ok) continue;
    std::string list;
    for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    LoadContext::Scope s(ctx, it.key());
    ctx.failMessage("unknown member of " + std::string(what) + ", expected one of " + list);
  }
}

// An absent key leaves out untouched and returns false, so whatever the caller put there
// beforehand serves as the default.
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
  // optional has not pushed the key in this case, so the message has to name it.
  if (!optional(j, key, out, ctx)) ctx.failMessage(std::string("missing \"") + key + "\"");
}

}  // namespace sx::json_read
