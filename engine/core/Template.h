/*
 * Holds a handle to a game object that is to be copied, and converts it to and from JSON. Loading
 * sends a string to loadPrefabFor() and an object path to the Ref codec; saving picks the form by
 * asking the target whether it is a template.
 */
#pragma once
// A field naming something to copy: a prefab from content/prefabs or an object of the scene.
#include "engine/core/GameObject.h"
#include "engine/reflect/Codec.h"

namespace sx {

class Template {
public:
  Template() = default;
  Template(GameObject* go) : object_(go) {}
  GameObject* get() const { return object_.get(); }
  GameObject* operator->() const { return object_.get(); }
  explicit operator bool() const { return bool(object_); }
  operator GameObject*() const { return object_.get(); }
  Ref<GameObject>& ref() { return object_; }
  const Ref<GameObject>& ref() const { return object_; }
  // An empty template reads as the origin, so callers need no check of their own.
  Vector3 position() const { return object_ ? object_->transform()->position() : Vector3{}; }
  Quaternion rotation() const { return object_ ? object_->transform()->rotation() : Quaternion{}; }

private:
  // A handle, not ownership: it turns empty when the target is destroyed.
  Ref<GameObject> object_;
};

GameObject* loadPrefabFor(LoadContext& ctx, const std::string& name);

// "Name" is a prefab; {"object": "path"} an object of the same file.
template <>
struct Codec<Template> {
  static void load(const Json& j, Template& out, LoadContext& ctx) {
    // Cleared first, so null leaves the field empty whatever it held before.
    out = Template();
    if (j.is_null()) return;
    if (j.is_string()) {
      out = Template(loadPrefabFor(ctx, j.get<std::string>()));
      return;
    }
    // The size test turns away objects with extra keys, which then reach the failure below.
    if (j.is_object() && j.size() == 1 && j.contains("object")) {
      LoadContext::Scope s(ctx, "object");
      Codec<Ref<GameObject>>::load(j["object"], out.ref(), ctx);
      return;
    }
    ctx.fail("a prefab name, {\"object\": path} or null", j);
  }
  static Json save(const Template& t, const SaveContext& sc) {
    GameObject* go = t.get();
    if (!go) return nullptr;
    // Written as the root's name, the string form that load() resolves as a prefab.
    if (go->isTemplate()) return go->transform()->root()->gameObject()->name;
    return Json{{"object", sc.pathOf(go)}};
  }
  static void remap(Template& t, const CopyMap& map) { Codec<Ref<GameObject>>::remap(t.ref(), map); }
};

}  // namespace sx
