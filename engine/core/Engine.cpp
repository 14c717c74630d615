#include "engine/core/Engine.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/core/Tags.h"
#include "engine/core/Template.h"
#include "engine/gui/DrawList.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"

namespace sx {

namespace {
Engine* currentEngine = nullptr;

template <class F>
void guarded(Log& log, Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log.error(std::string(what) + " of " + c->type().name + " failed: " + e.what(), c->gameObject()->path());
  }
}
}  // namespace

Engine* Engine::current() { return currentEngine; }

std::filesystem::path Engine::defaultContentDir() {
  // Installed next to the binary, else the source tree's.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (auto dir : {exe.parent_path() / "content", exe.parent_path().parent_path() / "share" / "stomrax" / "content"})
      if (std::filesystem::exists(dir / "build.json")) return dir;
  }
  return STOMRAX_SOURCE_CONTENT;
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), previous_(currentEngine), random_(config_.seed), scheduler_(time_, log_) {
  currentEngine = this;
  if (config_.content.empty()) config_.content = defaultContentDir();
  prefs_ = std::make_unique<Prefs>(log_);
  if (!config_.dataDir.empty()) prefs_->open(config_.dataDir);
  input_ = std::make_unique<Input>();
  gui_ = std::make_unique<DrawList>();
  std::string err;
  if (!Layers::load(config_.content / "layers.json", &err)) log_.error(err);
  if (!Tags::load(config_.content / "tags.json", &err)) log_.error(err);
  loadBuildList(nullptr);
}

Engine::~Engine() {
  // Everything goes without callbacks; routines first, their frames may hold handles.
  for (auto& o : objects_)
    if (o)
      for (auto& c : o->components_) scheduler_.stopAll(c.get());
  objects_.clear();
  templates_.clear();
  moduleOrder_.clear();
  modules_.clear();
  if (prefs_) prefs_->commit();
  if (currentEngine == this) currentEngine = previous_;
}

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::newObject(std::string name, Transform* parent, bool asTemplate) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  go->template_ = asTemplate;
  GameObject* raw = go.get();
  auto& store = asTemplate ? templates_ : objects_;
  raw->storeIndex_ = store.size();
  store.push_back(std::move(go));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
  }
  rootsDirty_ = true;
  return raw;
}

GameObject* Engine::createObject(std::string name, Transform* parent) {
  GameObject* go = newObject(std::move(name), parent, false);
  if (go->activeInHierarchy()) activateTree(go);
  return go;
}

GameObject* Engine::copyTree(const GameObject& src, Transform* parent, CopyMap& map,
                             std::vector<std::pair<Component*, const Component*>>& comps,
                             std::vector<std::unique_ptr<GameObject>>& staged) {
  auto owned = std::make_unique<GameObject>(*this, src.name);
  GameObject* dst = owned.get();
  staged.push_back(std::move(owned));
  dst->template_ = true;  // no lifecycle until the whole copy exists
  dst->tag = src.tag;
  dst->layer = src.layer;
  dst->isStatic = src.isStatic;
  dst->activeSelf_ = src.activeSelf_;
  Transform* t = dst->transform_;
  t->localPosition_ = src.transform_->localPosition_;
  t->localRotation_ = src.transform_->localRotation_;
  t->localScale_ = src.transform_->localScale_;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
  }
  map.add(&src, dst);
  map.add(src.transform_, t);
  for (size_t i = 1; i < src.components_.size(); ++i) {
    const Component* sc = src.components_[i].get();
    if (sc->destroyQueued_ || !sc->type_->create) continue;
    std::unique_ptr<Component> c(sc->type_->create());
    c->gameObject_ = dst;
    c->type_ = sc->type_;
    c->enabled_ = sc->enabled_;
    map.add(sc, c.get());
    comps.emplace_back(c.get(), sc);
    dst->components_.push_back(std::move(c));
  }
  for (Transform* child : src.transform_->children_)
    if (!child->gameObject()->destroyQueued_) copyTree(*child->gameObject(), t, map, comps, staged);
  return dst;
}

void Engine::adopt(std::vector<std::unique_ptr<GameObject>>& staged, bool asTemplates) {
  auto& store = asTemplates ? templates_ : objects_;
  for (auto& go : staged) {
    go->template_ = asTemplates;
    go->storeIndex_ = store.size();
    store.push_back(std::move(go));
  }
  staged.clear();
  rootsDirty_ = true;
}

GameObject* Engine::instantiateAt(const GameObject& original, Transform* parent, const Vector3* position,
                                  const Quaternion* rotation) {
  CopyMap map;
  std::vector<std::pair<Component*, const Component*>> comps;
  std::vector<std::unique_ptr<GameObject>> staged;
  GameObject* root = copyTree(original, nullptr, map, comps, staged);
  root->name = original.name + "(Clone)";
  for (auto& [dst, src] : comps)
    for (auto& f : src->type_->fields)
      f->copy(dst->type_->self(dst), src->type_->self(const_cast<Component*>(src)), map);
  Transform* t = root->transform_;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
  } else if (!position) {
    // Without a parent the copy stands where the original stands in the world.
    t->localPosition_ = original.transform_->position();
    t->localRotation_ = original.transform_->rotation();
  }
  t->markDirty();
  // Placed before Awake runs, as the copy's components expect.
  if (position) t->setPosition(*position);
  if (rotation) t->setRotation(*rotation);
  adopt(staged, false);
  if (root->activeInHierarchy()) activateTree(root);
  return root;
}

GameObject* Engine::instantiate(const GameObject& original, Transform* parent) {
  return instantiateAt(original, parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return instantiateAt(original, parent, &position, &rotation);
}

Ref<GameObject> Engine::instantiate(const Template& original, Vector3 position, Quaternion rotation,
                                    Transform* parent) {
  const GameObject* go = original.get();
  if (!go) return {};
  return instantiateAt(*go, parent, &position, &rotation);
}

void Engine::destroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0) {
    delayedDestroys_.push_back({o->id(), time_.time() + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    if (go->template_) {
      log_.error("a template cannot be destroyed", go->path());
      return;
    }
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    destroyQueue_.push_back(go->id());
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) {
      log_.error("a transform cannot be destroyed on its own", c->gameObject()->path());
      return;
    }
    if (c->gameObject()->template_ || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    destroyQueue_.push_back(c->id());
  }
}

void Engine::dontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  go->transform_->root()->gameObject()->surviveLoads_ = true;
}

void Engine::runDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  double now = time_.time();
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= now) {
      Object* o = Object::find(delayedDestroys_[i].target);
      delayedDestroys_[i] = delayedDestroys_.back();
      delayedDestroys_.pop_back();
      destroy(o, 0);
    } else {
      ++i;
    }
  }
}

void Engine::destroyQueued() {
  while (!destroyQueue_.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(destroyQueue_);
    for (ObjectId id : batch) {
      Object* o = Object::find(id);
      if (auto* go = dynamic_cast<GameObject*>(o)) destroyTree(go);
      else if (auto* c = dynamic_cast<Component*>(o)) destroyComponent(c);
    }
  }
}

void Engine::destroyComponent(Component* c) {
  GameObject* go = c->gameObject_;
  if (c->enableCalled_) disableComponent(c);
  scheduler_.stopAll(c);
  leaveHooks(c);
  if (c->startQueued_) std::erase(pendingStart_, c);
  if (c->awoken_) guarded(log_, c, "OnDestroy", [&] { c->OnDestroy(); });
  endSubscriptions(c);
  auto& list = go->components_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) {
      list.erase(list.begin() + long(i));
      break;
    }
}

void Engine::destroyTree(GameObject* go) {
  if (go->activeInHierarchy()) deactivateTree(go);
  std::vector<GameObject*> tree{go};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* c : tree[i]->transform_->children_) tree.push_back(c->gameObject());
  for (GameObject* o : tree) {
    o->destroyQueued_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      scheduler_.stopAll(c);
      leaveHooks(c);
      if (c->startQueued_) {
        std::erase(pendingStart_, c);
        c->startQueued_ = false;
      }
      if (c->awoken_ && !c->destroyQueued_) {
        c->destroyQueued_ = true;
        guarded(log_, c, "OnDestroy", [&] { c->OnDestroy(); });
      }
      endSubscriptions(c);
    }
  }
  if (Transform* p = go->transform_->parent_) std::erase(p->children_, go->transform_);
  go->transform_->parent_ = nullptr;
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) eraseObject(*it);
  rootsDirty_ = true;
}

void Engine::eraseObject(GameObject* go) {
  auto& store = go->template_ ? templates_ : objects_;
  if (go->storeIndex_ < store.size() && store[go->storeIndex_].get() == go) {
    store[go->storeIndex_].reset();
    objectsDirty_ = true;
  }
}

void Engine::compactObjects() {
  if (!objectsDirty_) return;
  objectsDirty_ = false;
  for (auto* store : {&objects_, &templates_}) {
    std::erase_if(*store, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (size_t i = 0; i < store->size(); ++i) (*store)[i]->storeIndex_ = i;
  }
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (!nameOrPath.empty() && nameOrPath[0] == '/') nameOrPath.remove_prefix(1);
  for (auto& o : objects_) {
    if (!o || o->destroyQueued_ || !o->activeInHierarchy()) continue;
    if (!isPath) {
      if (o->name == nameOrPath) return o.get();
      continue;
    }
    if (o->transform_->parent_) continue;
    size_t slash = nameOrPath.find('/');
    if (o->name != nameOrPath.substr(0, slash)) continue;
    if (Transform* t = o->transform_->find(nameOrPath.substr(slash + 1)))
      if (t->gameObject()->activeInHierarchy()) return t->gameObject();
  }
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyQueued_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> v;
  for (auto& o : objects_)
    if (o && !o->destroyQueued_ && o->tag == tag && o->activeInHierarchy()) v.push_back(o.get());
  return v;
}

std::vector<GameObject*> Engine::sceneObjects() const {
  std::vector<GameObject*> v;
  for (auto& o : objects_)
    if (o && !o->destroyQueued_) v.push_back(o.get());
  return v;
}

std::vector<GameObject*> Engine::rootObjects() const {
  std::vector<GameObject*> v;
  for (auto& o : objects_)
    if (o && !o->destroyQueued_ && !o->transform_->parent_) v.push_back(o.get());
  return v;
}

// ---- lifecycle -----------------------------------------------------------------------------

void Engine::activateTree(GameObject* go) {
  for (size_t i = 0; i < go->components_.size(); ++i) {
    if (!go->activeInHierarchy()) return;  // switched off again by a callback
    Component* c = go->components_[i].get();
    if (c->destroyQueued_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      guarded(log_, c, "Awake", [&] { c->Awake(); });
    }
    if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) enableComponent(c);
  }
  std::vector<Transform*> kids = go->transform_->children_;
  for (Transform* k : kids) {
    GameObject* child = k->gameObject();
    if (child->activeSelf_ && child->activeInHierarchy()) activateTree(child);
  }
}

void Engine::deactivateTree(GameObject* go) {
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    scheduler_.stopAll(c);
    if (c->enableCalled_) disableComponent(c);
  }
  std::vector<Transform*> kids = go->transform_->children_;
  for (Transform* k : kids)
    if (k->gameObject()->activeSelf_) deactivateTree(k->gameObject());
}

void Engine::enableComponent(Component* c) {
  c->enableCalled_ = true;
  guarded(log_, c, "OnEnable", [&] { c->OnEnable(); });
  if (!c->enableCalled_) return;  // disabled again inside OnEnable
  if (c->started_) joinHooks(c);
  else if (!c->startQueued_) {
    c->startQueued_ = true;
    pendingStart_.push_back(c);
  }
}

void Engine::disableComponent(Component* c) {
  c->enableCalled_ = false;
  leaveHooks(c);
  guarded(log_, c, "OnDisable", [&] { c->OnDisable(); });
  endSubscriptions(c);
}

void Engine::endSubscriptions(Component* c) {
  // Ending one may run code that keeps another: take the list out first.
  std::vector<Subscription> ending;
  ending.swap(c->subscriptions_);
  ending.clear();
}

void Engine::componentAdded(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go->activeInHierarchy()) return;
  c->awoken_ = true;
  guarded(log_, c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) enableComponent(c);
}

void Engine::componentEnabledChanged(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go->activeInHierarchy() || c->destroyQueued_) return;
  if (c->enabled_ && !c->enableCalled_) {
    if (!c->awoken_) {
      c->awoken_ = true;
      guarded(log_, c, "Awake", [&] { c->Awake(); });
    }
    enableComponent(c);
  } else if (!c->enabled_ && c->enableCalled_) {
    disableComponent(c);
  }
}

void Engine::objectActiveChanged(GameObject* go, bool wasActive) {
  bool now = go->activeInHierarchy();
  if (now && !wasActive) activateTree(go);
  else if (!now && wasActive) deactivateTree(go);
}

void Engine::joinHooks(Component* c) {
  unsigned mask = c->type_->hooks;
  for (int h = 0; h < HookListCount; ++h)
    if ((mask & (1u << h)) && c->hookSlot_[h] < 0) {
      c->hookSlot_[h] = int(hooks_[h].size());
      hooks_[h].push_back(c);
    }
}

void Engine::leaveHooks(Component* c) {
  for (int h = 0; h < HookListCount; ++h)
    if (c->hookSlot_[h] >= 0) {
      hooks_[h][size_t(c->hookSlot_[h])] = nullptr;
      c->hookSlot_[h] = -1;
      hooksDirty_[h] = true;
    }
}

void Engine::runHook(int h) {
  auto& list = hooks_[h];
  if (hooksDirty_[h]) {
    // Keeps the order in which components joined.
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->hookSlot_[h] = int(i);
    hooksDirty_[h] = false;
  }
  size_t n = list.size();  // components joining now start next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    try {
      switch (h) {
        case 0: c->Update(); break;
        case 1: c->LateUpdate(); break;
        case 2: c->FixedUpdate(); break;
        case 3: c->OnGUI(); break;
      }
    } catch (const std::exception& e) {
      log_.error(c->type().name + " failed: " + e.what(), c->gameObject()->path());
    }
  }
}

void Engine::runStarts() {
  if (pendingStart_.empty()) return;
  startBatch_.clear();
  std::swap(startBatch_, pendingStart_);
  for (size_t i = 0; i < startBatch_.size(); ++i) {
    Component* c = startBatch_[i];
    if (!c->startQueued_) continue;  // destroyed meanwhile
    c->startQueued_ = false;
    if (c->started_ || !c->enableCalled_) continue;
    c->started_ = true;
    guarded(log_, c, "Start", [&] { c->Start(); });
    if (c->enableCalled_) joinHooks(c);
  }
  startBatch_.clear();
}

// ---- by-name calls -------------------------------------------------------------------------

void Engine::invoke(Component* c, const OpBase* op, float delay, float interval) {
  invokes_.push_back(Invoke{c, op, time_.time() + double(delay), interval});
}

void Engine::cancelInvoke(Component* c, int nameId) {
  for (auto& i : invokes_)
    if (i.target.get() == c && (nameId < 0 || i.op->nameId == nameId)) i.cancelled = true;
}

bool Engine::isInvoking(const Component* c, int nameId) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.target.get() == c && i.op->nameId == nameId) return true;
  return false;
}

void Engine::runInvokes() {
  if (invokes_.empty()) return;
  double now = time_.time();
  bool anyDone = false;
  for (size_t i = 0; i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled) {
      anyDone = true;
      continue;
    }
    Component* c = invokes_[i].target.get();
    if (!c || c->destroyQueued_) {
      invokes_[i].cancelled = true;
      anyDone = true;
      continue;
    }
    if (invokes_[i].due > now) continue;
    const OpBase* op = invokes_[i].op;
    if (invokes_[i].interval > 0) invokes_[i].due += invokes_[i].interval;
    else {
      invokes_[i].cancelled = true;
      anyDone = true;
    }
    try {
      op->call(c->type_->self(c), c, Value{});
    } catch (const std::exception& e) {
      log_.error("invoked " + op->name + " failed: " + e.what(), c->gameObject()->path());
    }
  }
  if (anyDone) std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

// ---- the frame -----------------------------------------------------------------------------

void Engine::step(float dt) {
  currentEngine = this;
  if (!(dt >= 0)) dt = 0;
  time_.frameCount_++;
  time_.unscaledDeltaTime_ = dt;
  time_.unscaledTime_ += dt;
  time_.deltaTime_ = std::min(dt, Time::maximumDeltaTime) * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  runStarts();

  if (time_.timeScale_ > 0) {
    time_.fixedAccumulator_ += time_.deltaTime_;
    while (time_.fixedAccumulator_ >= Time::fixedDeltaTime - 1e-7) {
      time_.fixedAccumulator_ -= Time::fixedDeltaTime;
      time_.fixedTime_ += Time::fixedDeltaTime;
      time_.inFixedStep_ = true;
      runHook(2);
      for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->fixedStep(Time::fixedDeltaTime);
      time_.inFixedStep_ = false;
      scheduler_.afterFixedStep();
    }
  }

  input_->beginFrame();
  for (auto& source : inputSources_) source(*this);

  runHook(0);
  scheduler_.afterUpdate();
  runInvokes();
  runDelayedDestroys();

  runHook(1);

  gui_->clear();
  runHook(3);
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->render();

  scheduler_.endOfFrame();
  destroyQueued();
  compactObjects();
  prefs_->commit();
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->endFrame();

  applySceneRequest();
}

void Engine::run(int frames, float dt) {
  for (int i = 0; i < frames && !quit_; ++i) step(dt);
}

// ---- scenes --------------------------------------------------------------------------------

bool Engine::loadBuildList(std::string* error) {
  buildList_.clear();
  auto file = config_.content / "build.json";
  std::ifstream in(file);
  if (!in) {
    if (error) *error = file.string() + ": missing";
    return false;
  }
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    if (error) *error = file.string() + ": expected {\"scenes\": [names...]}";
    return false;
  }
  for (auto& s : j["scenes"])
    if (s.is_string()) buildList_.push_back(s.get<std::string>());
  return true;
}

int Engine::activeSceneIndex() const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == sceneName_) return int(i);
  return -1;
}

void Engine::loadScene(std::string_view name) {
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
    log_.error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build list");
    return;
  }
  requestedScene_ = std::string(name);
  sceneRequested_ = true;
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || size_t(buildIndex) >= buildList_.size()) {
    log_.error("Scene at build position " + std::to_string(buildIndex) + " couldn't be loaded: the build list has " +
               std::to_string(buildList_.size()) + " scenes");
    return;
  }
  loadScene(buildList_[size_t(buildIndex)]);
}

void Engine::applySceneRequest() {
  if (!sceneRequested_) return;
  sceneRequested_ = false;
  std::string err;
  if (!loadSceneNow(requestedScene_, &err)) {
    log_.error(err);
    fatalError_ = err;
  }
}

void Engine::unloadScene() {
  for (auto& o : objects_)
    if (o && !o->transform_->parent_ && !o->surviveLoads_ && !o->destroyQueued_) {
      o->destroyQueued_ = true;
      destroyQueue_.push_back(o->id());
    }
  destroyQueued();
  delayedDestroys_.clear();
  compactObjects();
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->sceneUnloaded();
}

bool Engine::findSceneFile(std::string_view name, std::filesystem::path& out) const {
  out = config_.content / "scenes" / (std::string(name) + ".json");
  return std::filesystem::exists(out);
}

}  // namespace sx
