/*
 * Turns parsed scene and prefab JSON into game objects in two phases. The build functions recurse
 * through the document and put new objects in staged_, where no lifecycle runs, while references
 * to other objects pile up in ctx_.pending. Once the whole document is built, resolve() looks up
 * those references by name path, and adopt() then hands the staged objects to the engine and
 * activates the roots unless they form a template. Throughout, ctx_ carries the current file and
 * JSON path, so a fail call can say where the mistake is; code after such a call relies on it not
 * returning. The Engine functions near the end drive these steps in order, and an error before
 * adopt() leaves the engine's live objects as they were.
 */
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/Tags.h"
#include "engine/core/Template.h"
#include "engine/scene/JsonFile.h"
#include "engine/ui/RectTransform.h"

namespace sx {

SceneLoader::SceneLoader(Engine& engine, std::string fileName, bool asTemplate)
    : engine_(engine), asTemplate_(asTemplate) {
  // loadPrefabFor() reads the engine from the context, so without this line an entry could not
  // name a prefab.
  ctx_.engine = &engine;
  ctx_.file = std::move(fileName);
}

Json SceneLoader::parse(const std::string& text, const std::string& fileName) { return parseJsonText(text, fileName); }

Json SceneLoader::parseFile(const std::filesystem::path& file, const std::string& shownName) {
  return readJsonFile(file, shownName);
}

namespace {

const std::vector<std::string>& layerNames() {
  // One shared list, refilled on each call so that it follows the current layers. The returned
  // reference shows new contents after the next call, so use it at once.
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < Layers::Count; ++i)
    if (auto n = Layers::layerToName(i); !n.empty()) names.push_back(n);
  return names;
}

// Needs an object, because it.key() has no meaning on other JSON values; the callers test
// is_object() first. The scope adds the unknown key to the path, so the error points at the member
// itself and not at the object around it.
void checkMembers(const Json& j, std::initializer_list<const char*> known, const char* what, LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok |= it.key() == k;
    if (!ok) {
      std::vector<std::string> names(known.begin(), known.end());
      LoadContext::Scope s(ctx, it.key());
      ctx.failMessage(std::string("unknown member of ") + what + ", expected one of " + candidates(it.key(), names));
    }
  }
}

// The objects below `from` whose names follow `path` ("." and empty parts stay in place).
void matchPath(Transform* from, std::string_view path, std::vector<GameObject*>& out) {
  // Strips leading "." and empty parts one at a time. In "./A//B" the "." goes first, "A" is
  // matched below, and the remaining "/B" loses its slash in the next call. A path that is empty
  // or just "." ends up naming `from` itself.
  while (!path.empty() && (path.substr(0, path.find('/')) == "." || path[0] == '/')) {
    size_t slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  if (path.empty()) {
    out.push_back(from->gameObject());
    return;
  }
  size_t slash = path.find('/');
  std::string_view part = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  // Siblings may share a name, so the search follows every matching child and can return several
  // objects. The callers decide what more than one match means.
  for (Transform* c : from->children())
    if (c->gameObject()->name == part) matchPath(c, rest, out);
}

}  // namespace

std::vector<GameObject*> SceneLoader::buildScene(const Json& doc) {
  // The type test has to come before checkMembers and contains(), which expect an object.
  if (!doc.is_object()) ctx_.fail("an object {\"objects\": [...]}", doc);
  checkMembers(doc, {"objects"}, "a scene", ctx_);
  if (!doc.contains("objects")) ctx_.failMessage("missing \"objects\"");
  LoadContext::Scope s(ctx_, "objects");
  buildEntries(doc["objects"], nullptr);
  // Runs after all entries are built, so an object may refer to one written further down in the
  // file. The null argument makes paths start at scene roots.
  resolve(nullptr);
  return roots_;
}

GameObject* SceneLoader::buildPrefab(const Json& doc) {
  // buildObject() accepts "places" as a known member but leaves applying it to buildEntries(),
  // which is not used for a prefab's root. Without this test the member would be ignored silently.
  if (doc.is_object() && doc.contains("places")) {
    LoadContext::Scope s(ctx_, "places");
    ctx_.failMessage("a prefab file is one object; place it many times where it is used");
  }
  GameObject* root = buildObject(doc, nullptr, nullptr, 0);
  roots_.push_back(root);
  // Passing the root keeps the lookup inside the prefab: its references cannot reach objects of
  // the scene that happens to be running.
  resolve(root);
  return root;
}

void SceneLoader::adopt() {
  // The whole lot is handed over before the first root is activated. Templates stop after this
  // step and are never activated here, since they serve as sources for copies.
  engine_.adopt(staged_, asTemplate_);
  if (asTemplate_) return;
  // A root switched off by "active": false is left alone here.
  for (GameObject* r : roots_)
    if (r->activeInHierarchy()) engine_.activateTree(r);
}

// A list of entries: objects, includes, and entries placed many times.
void SceneLoader::buildEntries(const Json& list, Transform* parent) {
  if (!list.is_array()) ctx_.fail("an array of objects", list);
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope si(ctx_, i);
    const Json& entry = list[i];
    // Tested before "places", so an entry with both goes to include(), which refuses the extra
    // member.
    if (entry.is_object() && entry.contains("include")) {
      include(entry, parent);
      continue;
    }
    if (entry.is_object() && entry.contains("places")) {
      // Only a place's own fault is under "places"; the entry's other members keep their paths.
      const Json& places = entry["places"];
      if (!places.is_array()) {
        LoadContext::Scope sp(ctx_, "places");
        ctx_.fail("an array of places ([x, y, z], [x, y, z, yaw] or {\"position\": ...})", places);
      }
      // Each place builds the entry again from its JSON, children and components included, so the
      // results share no objects. An empty array builds nothing. Only parentless objects join
      // roots_; the others are reached through their parent.
      for (size_t p = 0; p < places.size(); ++p) {
        GameObject* go = buildObject(entry, parent, &places[p], p);
        if (!parent) roots_.push_back(go);
      }
      continue;
    }
    GameObject* go = buildObject(entry, parent, nullptr, 0);
    if (!parent) roots_.push_back(go);
  }
}

// {"include": "Folder/File"} stands for the entries of scenes/Folder/File.json, in its place.
void SceneLoader::include(const Json& entry, Transform* parent) {
  checkMembers(entry, {"include"}, "an include", ctx_);
  LoadContext::Scope s(ctx_, "include");
  const Json& name = entry["include"];
  if (!name.is_string()) ctx_.fail("the name of a file in scenes/", name);
  std::string n = name.get<std::string>();
  // The text is checked before any path is formed from it. The ".." test looks at the whole
  // string, so a name such as "a..b" is refused too.
  if (asTemplate_) ctx_.failMessage("prefabs cannot include files");
  if (n.empty() || n[0] == '/' || n.find("..") != std::string::npos || n.find('\\') != std::string::npos)
    ctx_.failMessage("bad file name \"" + n + "\"");
  std::string shown = "scenes/" + n + ".json";
  // includes_ holds the files still open above this one, and ctx_.file is the current one. Only a
  // cycle is refused: A including B which includes A fails, while A including B twice in a row
  // passes, because B is popped after the first time.
  if (std::find(includes_.begin(), includes_.end(), shown) != includes_.end() || shown == ctx_.file)
    ctx_.failMessage("\"" + n + "\" includes itself");
  // Includes and nested objects share one depth counter. An include at depth 1 puts its objects at
  // depth 2 and their children at depth 3, so a mixture of both cannot recurse past kMaxNesting.
  Nesting nesting{++depth_};
  if (depth_ > kMaxNesting) ctx_.failMessage("files included deeper than " + std::to_string(kMaxNesting) + " levels");
  auto file = engine_.contentDir() / "scenes" / (n + ".json");
  std::string why;
  // "no such file" is compared with the text isReadableFile() puts in `why`. The two must stay the
  // same word for word, here and in loadPrefab() and loadSceneNow(), or a missing file is reported
  // as an unreadable one.
  if (!isReadableFile(file, &why)) ctx_.failMessage(why == "no such file" ? "no file " + shown : shown + " cannot be read (" + why + ")");
  Json doc = parseFile(file, shown);
  // JSON paths in the included file start from its own top, so the outer file and path are set
  // aside and the path is emptied. Both are put back before the "include" scope ends, so that
  // scope finds the path as it left it.
  std::string outerFile = ctx_.file, outerPath = ctx_.path;
  includes_.push_back(outerFile);
  ctx_.file = shown;
  ctx_.path.clear();
  if (!doc.is_object()) ctx_.fail("an object {\"objects\": [...]}", doc);
  checkMembers(doc, {"objects"}, "an included file", ctx_);
  if (!doc.contains("objects")) ctx_.failMessage("missing \"objects\"");
  {
    LoadContext::Scope so(ctx_, "objects");
    // The parent is passed on unchanged: the included entries become siblings of the entries
    // around the include, or roots when there is no parent.
    buildEntries(doc["objects"], parent);
  }
  ctx_.file = outerFile;
  ctx_.path = outerPath;
  includes_.pop_back();
}

// Later steps override earlier ones: prefab or blank object, name, members, place, "inside", then
// "set". A place's position therefore beats the entry's own, and "inside" and "set" can reach
// children that the entry itself has just added.
GameObject* SceneLoader::buildObject(const Json& j, Transform* parent, const Json* place, size_t placeIndex) {
  Nesting nesting{++depth_};
  if (depth_ > kMaxNesting) ctx_.failMessage("objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
  if (!j.is_object()) ctx_.fail("an object entry", j);
  checkMembers(j,
               {"name", "tag", "layer", "active", "static", "position", "rotation", "scale", "rect", "components",
                "children", "prefab", "places", "inside", "set"},
               "an object entry", ctx_);
  GameObject* go = nullptr;
  bool fromPrefab = j.contains("prefab");
  if (fromPrefab) {
    LoadContext::Scope s(ctx_, "prefab");
    if (!j["prefab"].is_string()) ctx_.fail("a prefab name", j["prefab"]);
    // The returned object is the template shared by all instances, so it is only read here;
    // changes go to the copy.
    GameObject* tmpl = loadPrefabFor(ctx_, j["prefab"].get<std::string>());
    CopyMap map;
    std::vector<std::pair<Component*, const Component*>> comps;
    go = engine_.copyTree(*tmpl, parent, map, comps, staged_);
    // Field values are copied in a second pass, after copyTree() has made the whole tree and
    // filled `map`. A field that refers to another object of the prefab can then be translated
    // through it, whatever the order of the objects.
    for (auto& [dst, src] : comps)
      for (auto& f : src->type_->fields) f->copy(dst->type_->self(dst), src->type_->self(const_cast<Component*>(src)), map);
  } else {
    auto owned = std::make_unique<GameObject>(engine_, "GameObject");
    go = owned.get();
    go->template_ = true;  // no lifecycle while staged
    staged_.push_back(std::move(owned));
    // Linked by hand on both sides, child to parent and parent to child. The prefab branch leaves
    // this to copyTree(), which is given the parent.
    if (parent) {
      go->transform_->parent_ = parent;
      parent->children_.push_back(go->transform_);
    }
  }
  // Remembered for resolve(), which names the places of objects that share a path. For a prefab
  // instance only the root is entered; origin() finds its inner objects by climbing to it.
  origins_[go] = (ctx_.file.empty() ? "" : ctx_.file + " ") + ctx_.path;
  if (j.contains("name")) {
    LoadContext::Scope s(ctx_, "name");
    Codec<std::string>::load(j["name"], go->name, ctx_);
  }
  // The name before numbering, which applyPlace() needs as the stem for "Coin1", "Coin2" and so
  // on.
  std::string baseName = go->name;
  applyMembers(go, j, fromPrefab);
  if (place) {
    LoadContext::Scope sp(ctx_, "places");
    LoadContext::Scope s(ctx_, placeIndex);
    applyPlace(go, *place, placeIndex, baseName);
  }
  if (j.contains("inside")) {
    LoadContext::Scope s(ctx_, "inside");
    applyInside(go, j["inside"]);
  }
  if (j.contains("set")) {
    LoadContext::Scope s(ctx_, "set");
    applySet(go, j["set"]);
  }
  return go;
}

// The members an entry and an "inside" override share.
void SceneLoader::applyMembers(GameObject* go, const Json& j, bool fromPrefab) {
  // An absent member leaves the value as it is, which lets an instance keep what it copied from
  // its prefab. The codec is chosen from the type of the variable passed in.
  auto read = [&](const char* key, auto& out) {
    if (!j.contains(key)) return;
    LoadContext::Scope s(ctx_, key);
    Codec<std::remove_reference_t<decltype(out)>>::load(j[key], out, ctx_);
  };
  if (j.contains("tag")) {
    // Read through a string, since go->tag has its own type. The tag is assigned before it is
    // checked, which does no harm: a failure abandons the staged object.
    std::string tag = go->tag.str();
    read("tag", tag);
    go->tag = tag;
    if (!Tags::known(tag)) {
      LoadContext::Scope s(ctx_, "tag");
      ctx_.failMessage("unknown tag \"" + tag + "\" (not in tags.json), expected one of " + candidates(tag, Tags::names()));
    }
  }
  if (j.contains("layer")) {
    LoadContext::Scope s(ctx_, "layer");
    const Json& l = j["layer"];
    if (l.is_string()) {
      int n = Layers::nameToLayer(l.get<std::string>());
      if (n < 0)
        ctx_.failMessage("unknown layer \"" + l.get<std::string>() + "\" (not in layers.json), expected one of " +
                         candidates(l.get<std::string>(), layerNames()));
      go->layer = n;
    } else if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < Layers::Count) {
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
  // The three values above are written straight into the fields, so the transform has to be told
  // once that they changed.
  t->markDirty();
  if (j.contains("rect")) {
    LoadContext::Scope s(ctx_, "rect");
    applyRect(go, j["rect"]);
  }
  if (j.contains("components")) {
    LoadContext::Scope s(ctx_, "components");
    // fromPrefab decides between editing a component the object already has and adding another
    // one.
    applyComponents(go, j["components"], fromPrefab);
  }
  if (j.contains("children")) {
    LoadContext::Scope s(ctx_, "children");
    // Adds to the children already there; children copied from a prefab are not replaced.
    buildEntries(j["children"], t);
  }
}

// One of "places": [x, y, z], [x, y, z, yaw] or {"position", "yaw" | "rotation", "scale", "name"}.
void SceneLoader::applyPlace(GameObject* go, const Json& place, size_t index, const std::string& baseName) {
  Transform* t = go->transform_;
  // Numbering starts at 1: the entry "Coin" with three places gives Coin1, Coin2 and Coin3. A
  // "name" in the place itself replaces this below.
  go->name = baseName + std::to_string(index + 1);
  if (place.is_array()) {
    if (place.size() != 3 && place.size() != 4) ctx_.fail("[x, y, z] or [x, y, z, yaw]", place);
    float f[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < place.size(); ++i) {
      LoadContext::Scope s(ctx_, i);
      Codec<float>::load(place[i], f[i], ctx_);
    }
    t->localPosition_ = {f[0], f[1], f[2]};
    // [1, 0, 2, 90] moves the object to (1, 0, 2) and turns it 90 degrees about y. With three
    // numbers the rotation from the entry or prefab stays.
    if (place.size() == 4) t->localRotation_ = Quaternion::Euler(0, f[3], 0);
  } else if (place.is_object()) {
    checkMembers(place, {"position", "yaw", "rotation", "scale", "name"}, "a place", ctx_);
    auto read = [&](const char* key, auto& out) {
      if (!place.contains(key)) return;
      LoadContext::Scope s(ctx_, key);
      Codec<std::remove_reference_t<decltype(out)>>::load(place[key], out, ctx_);
    };
    read("position", t->localPosition_);
    read("rotation", t->localRotation_);
    read("scale", t->localScale_);
    read("name", go->name);
    // Applied after "rotation", so yaw wins when both are given, and it replaces the whole
    // rotation instead of adding to it.
    if (place.contains("yaw")) {
      float yaw = 0;
      read("yaw", yaw);
      t->localRotation_ = Quaternion::Euler(0, yaw, 0);
    }
  } else {
    ctx_.fail("[x, y, z], [x, y, z, yaw] or {\"position\": ...}", place);
  }
  // Needed again although applyMembers() did it, because the place has written the fields directly
  // since then.
  t->markDirty();
}

// "stretch", {"stretch": inset | [x, y]} or {"anchor": "TopLeft", "pos": [x, y], "size": [w, h], "pivot": [x, y]}.
void SceneLoader::applyRect(GameObject* go, const Json& rect) {
  RectTransform* rt = go->getComponent<RectTransform>();
  // An instance whose prefab already has a RectTransform edits that one, so members missing from
  // the JSON keep the prefab's values. Otherwise one is added, with its owner and type set by
  // hand.
  if (!rt) {
    auto owned = std::make_unique<RectTransform>();
    owned->gameObject_ = go;
    owned->type_ = &TypeInfo::of<RectTransform>();
    rt = owned.get();
    go->components_.push_back(std::move(owned));
  }
  // The anchors span the whole parent, and the inset counts on both sides, hence the factor of 2.
  // An inset of {10, 20} gives a sizeDelta of {-20, -40}, which in an 800 by 600 parent leaves 780
  // by 560.
  auto stretch = [&](Vector2 inset) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {-2 * inset.x, -2 * inset.y};
  };
  if (rect.is_string() && rect.get<std::string>() == "stretch") {
    stretch({});
    return;
  }
  if (!rect.is_object()) ctx_.fail("\"stretch\", {\"stretch\": inset} or {\"anchor\": ..., \"pos\": [x, y], \"size\": [w, h]}", rect);
  checkMembers(rect, {"stretch", "anchor", "pos", "size", "pivot"}, "a rect", ctx_);
  if (rect.contains("stretch")) {
    // "pos" and "pivot" are still allowed beside "stretch"; the reads at the end apply them to
    // both forms.
    if (rect.contains("anchor") || rect.contains("size")) ctx_.failMessage("a rect either stretches or has an anchor and a size");
    LoadContext::Scope s(ctx_, "stretch");
    Vector2 inset;
    // An array gives x and y separately; a single number is used for both.
    if (rect["stretch"].is_array()) Codec<Vector2>::load(rect["stretch"], inset, ctx_);
    else Codec<float>::load(rect["stretch"], inset.x, ctx_), inset.y = inset.x;
    stretch(inset);
  } else {
    static const std::vector<std::pair<std::string, Vector2>> anchors = {
        {"TopLeft", {0, 1}}, {"Top", {0.5f, 1}},      {"TopRight", {1, 1}},   {"Left", {0, 0.5f}},
        {"Center", {0.5f, 0.5f}}, {"Right", {1, 0.5f}}, {"BottomLeft", {0, 0}}, {"Bottom", {0.5f, 0}},
        {"BottomRight", {1, 0}}};
    if (!rect.contains("anchor")) ctx_.failMessage("missing \"anchor\" (or \"stretch\")");
    LoadContext::Scope s(ctx_, "anchor");
    const Json& a = rect["anchor"];
    std::vector<std::string> names;
    const Vector2* at = nullptr;
    // One pass both finds the anchor and collects the names for the error text. `at` may point
    // into the list because the list is static.
    for (auto& [n, v] : anchors) {
      names.push_back(n);
      if (a.is_string() && a.get<std::string>() == n) at = &v;
    }
    if (!at) {
      if (!a.is_string()) ctx_.fail("an anchor name", a);
      ctx_.failMessage("unknown anchor \"" + a.get<std::string>() + "\", expected one of " + candidates(a.get<std::string>(), names));
    }
    // Both anchors on one point means the rect does not grow with its parent. The position is
    // reset so that an offset meant for a prefab's former anchor does not carry over; a size or
    // pivot that is not given stays.
    rt->anchorMin = rt->anchorMax = *at;
    rt->anchoredPosition = {0, 0};
  }
  auto read = [&](const char* key, Vector2& out) {
    if (!rect.contains(key)) return;
    LoadContext::Scope s(ctx_, key);
    Codec<Vector2>::load(rect[key], out, ctx_);
  };
  read("pos", rt->anchoredPosition);
  read("size", rt->sizeDelta);
  read("pivot", rt->pivot);
}

// {"path inside": {members}}: the same members as an entry, on an object of the instance.
void SceneLoader::applyInside(GameObject* go, const Json& inside) {
  if (!inside.is_object()) ctx_.fail("an object {\"Path/Inside\": {members}}", inside);
  for (auto it = inside.begin(); it != inside.end(); ++it) {
    LoadContext::Scope s(ctx_, it.key());
    // Looked up anew for each key, so an override that renames its object affects what the keys
    // after it can match. An empty path or "." means the instance root.
    GameObject* target = findInside(go, it.key());
    const Json& m = it.value();
    if (!m.is_object()) ctx_.fail("an object of members", m);
    checkMembers(m, {"name", "tag", "layer", "active", "static", "position", "rotation", "scale", "rect", "components", "children", "set"},
                 "an inside override", ctx_);
    if (m.contains("name")) {
      LoadContext::Scope sn(ctx_, "name");
      Codec<std::string>::load(m["name"], target->name, ctx_);
    }
    // Passing true makes "components" edit the components already on the target by type, even if
    // the target was not copied from a prefab.
    applyMembers(target, m, true);
    if (m.contains("set")) {
      LoadContext::Scope ss(ctx_, "set");
      applySet(target, m["set"]);
    }
  }
}

// {"Path/Inside/Type.field": value, "Type.field": value}: fields of components anywhere inside.
void SceneLoader::applySet(GameObject* go, const Json& set) {
  if (!set.is_object()) ctx_.fail("an object {\"Path/Type.field\": value}", set);
  for (auto it = set.begin(); it != set.end(); ++it) {
    const std::string& key = it.key();
    LoadContext::Scope s(ctx_, key);
    // Split at the last slash, then at the first dot after it: "Body/Arm/Light.range" gives the
    // object "Body/Arm", the type "Light" and the field "range". Dots in object names do no harm,
    // as they come before the last slash.
    size_t slash = key.rfind('/');
    std::string_view objPath = slash == std::string::npos ? std::string_view() : std::string_view(key).substr(0, slash);
    std::string_view last = slash == std::string::npos ? std::string_view(key) : std::string_view(key).substr(slash + 1);
    size_t dot = last.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size())
      ctx_.failMessage("expected \"Path/Type.field\" or \"Type.field\"");
    std::string typeName(last.substr(0, dot)), fieldName(last.substr(dot + 1));
    GameObject* target = findInside(go, objPath);
    const TypeInfo* type = TypeInfo::byName(typeName);
    Component* c = nullptr;
    // isA() lets a base type's name stand for a derived component, and the first match wins. The
    // field is then looked up in the component's actual type, so fields of the derived type can be
    // set this way too.
    if (type)
      for (auto& comp : target->components_)
        if (type->isA(comp.get())) {
          c = comp.get();
          break;
        }
    if (!c) {
      std::vector<std::string> have;
      for (auto& comp : target->components_) have.push_back(comp->type_->name);
      ctx_.failMessage("\"" + target->name + "\" has no " + typeName + ", it has " + candidates(typeName, have));
    }
    // "enabled" is a member of Component and is not looked up among the described fields.
    if (fieldName == "enabled") {
      Codec<bool>::load(it.value(), c->enabled_, ctx_);
      continue;
    }
    const FieldBase* f = c->type_->field(fieldName);
    if (!f) {
      std::vector<std::string> names;
      for (auto& fb : c->type_->fields) names.push_back(fb->name);
      ctx_.failMessage("unknown field \"" + fieldName + "\" of " + c->type_->name + ", expected one of " + candidates(fieldName, names));
    }
    f->load(c->type_->self(c), it.value(), ctx_);
    // Runs after every single key, so each value must be valid together with the others as they
    // stand at that moment. applyFields() differs: it validates once, after the whole entry.
    if (c->type_->validate) c->type_->validate(c->type_->self(c), ctx_);
  }
}

// Returns exactly one object or fails; neither a missing nor an ambiguous path is let through. For
// a missing path the message lists the root's direct children, even when a deeper part was the one
// not found.
GameObject* SceneLoader::findInside(GameObject* root, std::string_view path) {
  std::vector<GameObject*> found;
  matchPath(root->transform_, path, found);
  if (found.empty()) {
    std::vector<std::string> names;
    for (Transform* c : root->transform_->children()) names.push_back(c->gameObject()->name);
    ctx_.failMessage("no object \"" + std::string(path) + "\" inside \"" + root->name + "\"" +
                     (names.empty() ? std::string(", which has no children") : ", its children are " + candidates(path, names)));
  }
  if (found.size() > 1) ctx_.failMessage("\"" + std::string(path) + "\" matches " + std::to_string(found.size()) + " objects inside \"" + root->name + "\"");
  return found[0];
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
    // A type that exists but has no create function cannot be added from JSON, so it gets the same
    // error as an unknown name.
    if (!type || !type->create) {
      LoadContext::Scope s(ctx_, "type");
      std::vector<std::string> names;
      for (const TypeInfo* t : TypeInfo::allComponents()) names.push_back(t->name);
      ctx_.failMessage("unknown component type \"" + typeName + "\", expected one of " + candidates(typeName, names));
    }
    Component* c = nullptr;
    // A prefab instance overrides the fields of the component it already has.
    if (fromPrefab)
      for (auto& existing : go->components_)
        if (existing->type_ == type) {
          c = existing.get();
          break;
        }
    if (!c) {
      // The object already has its Transform, so an entry of that type edits it instead of adding
      // a second one.
      if (type == &TypeInfo::of<Transform>()) {
        c = go->transform_;
      } else {
        // gameObject_ and type_ must be set before applyFields(), which finds the fields through
        // c->type_. The raw pointer stays good after the move, because only ownership passes to
        // components_.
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
    // A record list is another way to write several list fields at once, so its name is tried
    // before the plain fields.
    if (const RecordList* records = c->type_->recordList(key)) {
      applyRecords(c, *records, entry, it.value());
      continue;
    }
    const FieldBase* f = c->type_->field(key);
    if (!f) {
      std::vector<std::string> names;
      for (auto& fb : c->type_->fields) names.push_back(fb->name);
      for (auto& r : c->type_->recordLists) names.push_back(r.name);
      ctx_.failMessage("unknown field \"" + key + "\" of " + c->type_->name + ", expected one of " + candidates(key, names));
    }
    f->load(c->type_->self(c), it.value(), ctx_);
  }
  // Done after the loop, so values that depend on each other may come in any order. It also runs
  // for an entry that has nothing but a type.
  if (c->type_->validate) c->type_->validate(c->type_->self(c), ctx_);
}

// Spreads an array of records over parallel lists, one per column. With members a and b, [{"a": 1,
// "b": 2}, {"a": 3}] gives the list of a as 1, 3, while the second element of b stays as
// resizeList() left it.
void SceneLoader::applyRecords(Component* c, const RecordList& records, const Json& entry, const Json& list) {
  std::vector<std::string> members;
  for (auto& [member, field] : records.columns) {
    members.push_back(member);
    // Both forms would write the same list, and the later one would overwrite the earlier.
    if (entry.contains(field->name))
      ctx_.failMessage("give either \"" + records.name + "\" or \"" + field->name + "\", not both");
  }
  if (!list.is_array()) ctx_.fail("an array of records {\"" + candidates("", members) + "\"}", list);
  void* self = c->type_->self(c);
  // Every list is sized before any element is read: deferred references keep element addresses.
  for (auto& col : records.columns) col.second->resizeList(self, list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    LoadContext::Scope si(ctx_, i);
    const Json& rec = list[i];
    if (!rec.is_object()) ctx_.fail("a record {\"" + members[0] + "\": ...}", rec);
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      LoadContext::Scope sm(ctx_, it.key());
      const FieldBase* f = nullptr;
      for (auto& [member, field] : records.columns)
        if (member == it.key()) f = field;
      if (!f) ctx_.failMessage("unknown member of a record of " + records.name + ", expected one of " + candidates(it.key(), members));
      f->loadElement(self, i, it.value(), ctx_);
    }
  }
}

void SceneLoader::findStaged(std::string_view path, GameObject* prefabRoot, std::vector<GameObject*>& out) const {
  // In a prefab, paths start below the root and leave out its name. In a scene, the first part is
  // the name of a root object.
  if (prefabRoot) {
    matchPath(prefabRoot->transform_, path, out);
    return;
  }
  // A leading slash is optional: "/Hud/Bar" and "Hud/Bar" mean the same.
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (GameObject* r : roots_)
    if (r->name == head) matchPath(r->transform_, rest, out);
  // References are resolved while the old scene is still loaded. When that scene is about to be
  // replaced, just those of its roots that survive loads count below; a reference to another would
  // point at an object about to go.
  if (!out.empty()) return;
  // Else objects already in the scene (those kept through loads, or an additive load): the
  // file's own objects come first, as a manager kept from the last scene gives way to the new one's.
  for (GameObject* r : engine_.rootObjects())
    if (r->name == head && (!replacing_ || r->surviveLoads_)) matchPath(r->transform_, rest, out);
}

// Where an object was written: its own entry, or the entry of the instance it belongs to.
std::string SceneLoader::origin(const GameObject* go) const {
  std::string inside;
  // Climbs until an ancestor has an entry of its own, collecting names on the way. For Arm below
  // Body in an instance, it returns the place of the instance's entry followed by "/Body/Arm". A
  // root reached without finding an entry was not built by this loader.
  for (const Transform* t = go->transform_; t; t = t->parent_) {
    auto it = origins_.find(t->gameObject());
    if (it != origins_.end()) return it->second + inside;
    inside = "/" + t->gameObject()->name + inside;
    if (!t->parent_) return "the running scene";
  }
  return {};
}

void SceneLoader::resolve(GameObject* prefabRoot) {
  std::vector<GameObject*> found;
  // Must run before adopt(), and after the lists that hold references have their final size, since
  // a pending reference writes to a stored address.
  for (auto& p : ctx_.pending) {
    found.clear();
    findStaged(p.target, prefabRoot, found);
    std::string error;
    if (found.empty()) {
      error = "no object \"" + p.target + "\"";
    } else if (found.size() > 1) {
      error = "\"" + p.target + "\" matches " + std::to_string(found.size()) + " objects, written at ";
      // Joins the places as in "X, Y and Z": a comma before the middle ones and "and" before the
      // last.
      for (size_t i = 0; i < found.size(); ++i) error += (i ? i + 1 == found.size() ? " and " : ", " : "") + origin(found[i]);
    } else if (!p.set(found[0], error) && error.empty()) {
      error = "cannot refer to \"" + p.target + "\"";
    }
    if (!error.empty()) {
      // By now the context has left the spot where the reference was written, so the file and path
      // saved with it are put back for the message.
      ctx_.path = p.jsonPath;
      ctx_.file = p.file;
      // A message that starts with "the object" does not say which one, so the target's name goes
      // in front. That wording is matched literally.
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
  // The prefab's own error text is raised again in the caller's context, which adds where the
  // prefab was named.
  if (!p) ctx.failMessage(err);
  return p;
}

// Each prefab is built once and kept as a template that the engine owns; later calls return the
// same pointer. Failures are not stored, so a prefab that failed is read again on the next call.
GameObject* Engine::loadPrefab(std::string_view name, std::string* error) {
  std::string key(name);
  if (auto it = prefabs_.find(key); it != prefabs_.end()) return it->second;
  auto fail = [&](const std::string& m) -> GameObject* {
    if (error) *error = m;
    return nullptr;
  };
  if (key.empty() || key.find("..") != std::string::npos || key[0] == '/') return fail("bad prefab name \"" + key + "\"");
  // Building a prefab can call this function again for the prefabs it names, and loadingPrefabs_
  // lists those still in progress. If A uses B and B uses A, the list is A, B when A is asked for
  // again, and the load fails instead of recursing.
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
    // A loader of its own gives the prefab its own context, so errors inside it name the prefab's
    // file and not the scene that uses it.
    SceneLoader loader(*this, shown, true);
    GameObject* root = loader.buildPrefab(SceneLoader::parseFile(file, shown));
    loader.adopt();
    loadingPrefabs_.pop_back();
    // Entered after adopt(), when the engine has taken over the objects the pointer leads to. The
    // entry in loadingPrefabs_ is removed here and on a LoadError alike, or the name would seem to
    // contain itself from then on.
    prefabs_[key] = root;
    return root;
  } catch (const LoadError& e) {
    loadingPrefabs_.pop_back();
    return fail(e.what());
  }
}

// Adds to the running scene: replacingScene() is not called, so references may also find objects
// already there. A LoadError goes on to the caller, with nothing from the document adopted.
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
    // Has to come before buildScene(), which resolves the references and needs to know which old
    // objects will remain.
    loader.replacingScene();
    loader.buildScene(SceneLoader::parseFile(file, shown));
    // The old scene goes after the new one has been built and its references resolved, so a
    // mistake in the file leaves the old one running. The name changes before adopt(), so code run
    // by activation already sees the new scene's name.
    unloadScene();
    sceneName_ = std::string(name);
    loader.adopt();
    return true;
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
}

// Writes a flat report of the current state, not a file to load again: buildScene() would refuse
// its "scene" member. "active" is the state in the hierarchy, so an object under an inactive
// parent shows false whatever its own flag says.
Json dumpScene(Engine& engine) {
  SaveContext sc;
  Json objects = Json::array();
  for (GameObject* go : engine.sceneObjects()) {
    Json o;
    o["path"] = go->path();
    o["tag"] = go->tag.str();
    o["active"] = go->activeInHierarchy();
    o["position"] = Codec<Vector3>::save(go->transform()->position(), sc);
    Json comps = Json::array();
    for (auto& c : go->components()) {
      // Left out of the component list; the object's position is already written above.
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
