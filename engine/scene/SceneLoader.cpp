#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/scene/JsonFile.h"

namespace sx {

SceneLoader::SceneLoader(Engine& engine, std::string fileName, bool asTemplate)
    : engine_(engine), asTemplate_(asTemplate) {
  ctx_.engine = &engine;
  ctx_.file = std::move(fileName);
}

Json SceneLoader::parse(const std::string& text, const std::string& fileName) { return parseJsonText(text, fileName); }

Json SceneLoader::parseFile(const std::filesystem::path& file, const std::string& shownName) {
  return readJsonFile(file, shownName);
}

std::vector<GameObject*> SceneLoader::buildScene(const Json& doc) {
  if (!doc.is_object()) ctx_.fail("an object {\"objects\": [...]}", doc);
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") {
      LoadContext::Scope s(ctx_, it.key());
      ctx_.failMessage("unknown member of a scene, expected \"objects\"");
    }
  if (!doc.contains("objects")) ctx_.failMessage("missing \"objects\"");
  const Json& list = doc["objects"];
  LoadContext::Scope s(ctx_, "objects");
  if (!list.is_array()) ctx_.fail("an array of objects", list);
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope si(ctx_, i);
    roots_.push_back(buildObject(list[i], nullptr));
  }
  resolve(nullptr);
  return roots_;
}

GameObject* SceneLoader::buildPrefab(const Json& doc) {
  GameObject* root = buildObject(doc, nullptr);
  roots_.push_back(root);
  resolve(root);
  return root;
}

void SceneLoader::adopt() {
  engine_.adopt(staged_, asTemplate_);
  if (asTemplate_) return;
  for (GameObject* r : roots_)
    if (r->activeInHierarchy()) engine_.activateTree(r);
}

GameObject* SceneLoader::buildObject(const Json& j, Transform* parent) {
  Nesting nesting{++depth_};
  if (depth_ > kMaxNesting) ctx_.failMessage("objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
  if (!j.is_object()) ctx_.fail("an object entry", j);
  static const char* known[] = {"name", "tag", "layer", "active", "static", "position", "rotation", "scale",
                                "components", "children", "prefab"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok |= it.key() == k;
    if (!ok) {
      LoadContext::Scope s(ctx_, it.key());
      ctx_.failMessage("unknown member of an object entry");
    }
  }
  GameObject* go = nullptr;
  bool fromPrefab = j.contains("prefab");
  if (fromPrefab) {
    LoadContext::Scope s(ctx_, "prefab");
    if (!j["prefab"].is_string()) ctx_.fail("a prefab name", j["prefab"]);
    GameObject* tmpl = loadPrefabFor(ctx_, j["prefab"].get<std::string>());
    CopyMap map;
    std::vector<std::pair<Component*, const Component*>> comps;
    go = engine_.copyTree(*tmpl, parent, map, comps, staged_);
    for (auto& [dst, src] : comps)
      for (auto& f : src->type_->fields) f->copy(dst->type_->self(dst), src->type_->self(const_cast<Component*>(src)), map);
  } else {
    auto owned = std::make_unique<GameObject>(engine_, "GameObject");
    go = owned.get();
    go->template_ = true;  // no lifecycle while staged
    staged_.push_back(std::move(owned));
    if (parent) {
      go->transform_->parent_ = parent;
      parent->children_.push_back(go->transform_);
    }
  }
  auto read = [&](const char* key, auto& out) {
    if (!j.contains(key)) return;
    LoadContext::Scope s(ctx_, key);
    Codec<std::remove_reference_t<decltype(out)>>::load(j[key], out, ctx_);
  };
  read("name", go->name);
  read("tag", go->tag);
  if (j.contains("layer")) {
    LoadContext::Scope s(ctx_, "layer");
    const Json& l = j["layer"];
    if (l.is_string()) {
      int n = Layers::nameToLayer(l.get<std::string>());
      if (n < 0) ctx_.failMessage("unknown layer \"" + l.get<std::string>() + "\"");
      go->layer = n;
    } else if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < Layers::Count) {
      go->layer = l.get<int>();
    } else {
      ctx_.fail("a layer name or a number 0-31", l);
    }
  }
  read("active", go->activeSelf_);
  read("static", go->isStatic);
  Transform* t = go->transform_;
  read("position", t->localPosition_);
  read("rotation", t->localRotation_);
  read("scale", t->localScale_);
  t->markDirty();
  if (j.contains("components")) {
    LoadContext::Scope s(ctx_, "components");
    applyComponents(go, j["components"], fromPrefab);
  }
  if (j.contains("children")) {
    LoadContext::Scope s(ctx_, "children");
    const Json& kids = j["children"];
    if (!kids.is_array()) ctx_.fail("an array of objects", kids);
    for (size_t i = 0; i < kids.size(); ++i) {
      LoadContext::Scope si(ctx_, i);
      buildObject(kids[i], t);
    }
  }
  return go;
}

void SceneLoader::applyComponents(GameObject* go, const Json& list, bool fromPrefab) {
  if (!list.is_array()) ctx_.fail("an array of components", list);
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope si(ctx_, i);
    const Json& entry = list[i];
    if (!entry.is_object()) ctx_.fail("a component {\"type\": ...}", entry);
    if (!entry.contains("type") || !entry["type"].is_string()) {
      LoadContext::Scope s(ctx_, "type");
      ctx_.failMessage("missing component type name");
    }
    std::string typeName = entry["type"].get<std::string>();
    const TypeInfo* type = TypeInfo::byName(typeName);
    if (!type || !type->create) {
      LoadContext::Scope s(ctx_, "type");
      ctx_.failMessage("unknown component type \"" + typeName + "\"");
    }
    Component* c = nullptr;
    // A prefab instance overrides the fields of the component it already has.
    if (fromPrefab)
      for (auto& existing : go->components_)
        if (existing->type_ == type) c = existing.get();
    if (!c) {
      if (type == &TypeInfo::of<Transform>()) {
        c = go->transform_;
      } else {
        std::unique_ptr<Component> owned(type->create());
        owned->gameObject_ = go;
        owned->type_ = type;
        c = owned.get();
        go->components_.push_back(std::move(owned));
      }
    }
    applyFields(c, entry);
  }
}

void SceneLoader::applyFields(Component* c, const Json& entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    LoadContext::Scope s(ctx_, key);
    if (key == "enabled") {
      Codec<bool>::load(it.value(), c->enabled_, ctx_);
      continue;
    }
    const FieldBase* f = c->type_->field(key);
    if (!f) ctx_.failMessage("unknown field of " + c->type_->name);
    f->load(c->type_->self(c), it.value(), ctx_);
  }
  if (c->type_->validate) c->type_->validate(c->type_->self(c), ctx_);
}

GameObject* SceneLoader::findStaged(std::string_view path, GameObject* prefabRoot) const {
  if (prefabRoot) {
    Transform* t = prefabRoot->transform_->find(path);
    return t ? t->gameObject() : nullptr;
  }
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (GameObject* r : roots_)
    if (r->name == head)
      if (Transform* t = r->transform_->find(rest)) return t->gameObject();
  // Objects already in the scene (those kept through loads, or an additive load).
  for (GameObject* r : engine_.rootObjects())
    if (r->name == head)
      if (Transform* t = r->transform_->find(rest)) return t->gameObject();
  return nullptr;
}

void SceneLoader::resolve(GameObject* prefabRoot) {
  for (auto& p : ctx_.pending) {
    GameObject* target = findStaged(p.target, prefabRoot);
    std::string error;
    if (!target) error = "no object \"" + p.target + "\"";
    else if (!p.set(target, error) && error.empty()) error = "cannot refer to \"" + p.target + "\"";
    if (!error.empty()) {
      std::string saved = ctx_.path;
      ctx_.path = p.jsonPath;
      if (error.rfind("the object", 0) == 0) error = "\"" + p.target + "\": " + error;
      ctx_.failMessage(error);
    }
  }
  ctx_.pending.clear();
}

// ---- engine entry points -------------------------------------------------------------------

GameObject* loadPrefabFor(LoadContext& ctx, const std::string& name) {
  if (!ctx.engine) ctx.failMessage("prefabs cannot be named here");
  std::string err;
  GameObject* p = ctx.engine->loadPrefab(name, &err);
  if (!p) ctx.failMessage(err);
  return p;
}

GameObject* Engine::loadPrefab(std::string_view name, std::string* error) {
  std::string key(name);
  if (auto it = prefabs_.find(key); it != prefabs_.end()) return it->second;
  auto fail = [&](const std::string& m) -> GameObject* {
    if (error) *error = m;
    return nullptr;
  };
  if (key.empty() || key.find("..") != std::string::npos || key[0] == '/') return fail("bad prefab name \"" + key + "\"");
  if (std::find(loadingPrefabs_.begin(), loadingPrefabs_.end(), key) != loadingPrefabs_.end())
    return fail("prefab \"" + key + "\" contains itself");
  if (loadingPrefabs_.size() >= kMaxPrefabNesting)
    return fail("prefab \"" + key + "\": prefabs nested deeper than " + std::to_string(kMaxPrefabNesting) + " levels");
  auto file = config_.content / "prefabs" / (key + ".json");
  std::string shown = "prefabs/" + key + ".json";
  std::string why;
  if (!isReadableFile(file, &why))
    return fail(why == "no such file" ? "no prefab \"" + key + "\" (" + shown + ")" : shown + ": cannot be read (" + why + ")");
  loadingPrefabs_.push_back(key);
  try {
    SceneLoader loader(*this, shown, true);
    GameObject* root = loader.buildPrefab(SceneLoader::parseFile(file, shown));
    loader.adopt();
    loadingPrefabs_.pop_back();
    prefabs_[key] = root;
    return root;
  } catch (const LoadError& e) {
    loadingPrefabs_.pop_back();
    return fail(e.what());
  }
}

std::vector<GameObject*> Engine::loadObjects(const Json& doc, std::string_view fileName) {
  SceneLoader loader(*this, std::string(fileName), false);
  auto roots = loader.buildScene(doc);
  loader.adopt();
  return roots;
}

bool Engine::loadSceneNow(std::string_view name, std::string* error) {
  std::filesystem::path file;
  std::string shown = "scenes/" + std::string(name) + ".json";
  std::string why;
  if (!findSceneFile(name, file, &why)) {
    if (error) *error = why == "no such file" ? shown + ": no such scene file" : shown + ": cannot be read (" + why + ")";
    return false;
  }
  try {
    SceneLoader loader(*this, shown, false);
    loader.buildScene(SceneLoader::parseFile(file, shown));
    unloadScene();
    sceneName_ = std::string(name);
    loader.adopt();
    return true;
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
}

Json dumpScene(Engine& engine) {
  SaveContext sc;
  Json objects = Json::array();
  for (GameObject* go : engine.sceneObjects()) {
    Json o;
    o["path"] = go->path();
    o["tag"] = go->tag;
    o["active"] = go->activeInHierarchy();
    o["position"] = Codec<Vector3>::save(go->transform()->position(), sc);
    Json comps = Json::array();
    for (auto& c : go->components()) {
      if (dynamic_cast<Transform*>(c.get())) continue;
      Json cj;
      cj["type"] = c->type().name;
      cj["enabled"] = c->enabled();
      for (auto& f : c->type().fields) cj[f->name] = f->save(c->type().self(c.get()), sc);
      comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    objects.push_back(std::move(o));
  }
  Json d;
  d["scene"] = engine.activeSceneName();
  d["objects"] = std::move(objects);
  return d;
}

}  // namespace sx
