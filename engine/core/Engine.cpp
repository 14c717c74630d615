/*
 * Owns the scene's objects and runs them frame by frame. Objects live in slots of one store,
 * templates in another; activation fires Awake and OnEnable at once, while Start and the per-frame
 * hooks are reached through lists that step() walks in a fixed order. Destroying or changing scene
 * during a frame just leaves a request, carried out near the end of step(), so code still running
 * does not lose the objects it holds. Pooled copies take a side path: destroying one parks it, and
 * the next request for its original revives it under new ids. Slots emptied on the way stay null
 * until compactObjects closes the gaps, so walks over the stores check for null.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/core/Tags.h"
#include "engine/core/Template.h"
#include "engine/gui/DrawList.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Recipe.h"

namespace sx {

namespace {
// The engine most recently built or stepped. Each engine remembers the one it displaced, and its
// destructor puts that one back if it is itself still current.
Engine* currentEngine = nullptr;

// Runs one callback and turns a std::exception into a log line naming the step, the component's
// type and its object, so one failing component does not stop the walk it is part of. Other thrown
// types pass through. The component is read again after the failure, so it must outlive its own
// callback; destroy() merely queuing its target is what provides for that.
template <class F>
void guarded(Log& log, Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log.error(std::string(what) + " of " + c->type().name + " failed: " + e.what(), c->gameObject()->logPath());
  }
}
}  // namespace

Engine* Engine::current() { return currentEngine; }

std::filesystem::path Engine::defaultContentDir() {
  // Installed next to the binary, else the source tree's.
  std::error_code ec;
  // The link gives the path of the running binary. For /opt/game/bin/app the loop tries
  // /opt/game/bin/content first, then the shared folder under /opt/game. A folder counts just when
  // it holds build.json, so an unrelated "content" folder is passed over.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (auto dir : {exe.parent_path() / "content", exe.parent_path().parent_path() / "share" / "stomrax" / "content"})
      if (std::filesystem::exists(dir / "build.json", ec)) return dir;
  }
  return STOMRAX_SOURCE_CONTENT;
}

// previous_ takes the old current engine before the body overwrites it. Bad content does not stop
// construction: layers, tags and the build list are each tried, and contentError_ keeps the first
// message for the owner to look at.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), previous_(currentEngine), random_(config_.seed), scheduler_(time_, log_) {
  currentEngine = this;
  // Lists a fight fills and empties every frame, with room for its peaks up front.
  treeScratch_.reserve(256);
  destroyQueue_.reserve(256);
  destroyBatch_.reserve(256);
  delayedDestroys_.reserve(1024);
  // Has to be settled before the loads below, which build their paths from it.
  if (config_.content.empty()) config_.content = defaultContentDir();
  prefs_ = std::make_unique<Prefs>(log_);
  if (!config_.dataDir.empty()) prefs_->open(config_.dataDir);
  input_ = std::make_unique<Input>();
  gui_ = std::make_unique<DrawList>();
  std::string err;
  if (!Layers::load(config_.content / "layers.json", &err)) {
    log_.error(err);
    contentError_ = err;
  }
  if (!Tags::load(config_.content / "tags.json", &err)) {
    log_.error(err);
    if (contentError_.empty()) contentError_ = err;
  }
  if (!loadBuildList(&err) && contentError_.empty()) contentError_ = err;
}

// Slots may be null here, left by objects destroyed or parked since the last compaction. Pools are
// forgotten before the objects go, because copies in use point at records the pools own.
Engine::~Engine() {
  // Everything goes without callbacks; routines first, their frames may hold handles.
  for (auto& o : objects_)
    if (o)
      for (auto& c : o->components_) scheduler_.stopAll(c.get());
  forgetPools();
  objects_.clear();
  templates_.clear();
  moduleOrder_.clear();
  modules_.clear();
  if (prefs_) prefs_->commit();
  // An engine that has since been displaced by a newer one leaves the newer one current.
  if (currentEngine == this) currentEngine = previous_;
}

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::newObject(std::string name, Transform* parent, bool asTemplate) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  go->template_ = asTemplate;
  GameObject* raw = go.get();
  auto& store = asTemplate ? templates_ : objects_;
  // The object's own slot number, which lets eraseObject and returnToPool reach it without a
  // search. It stays right between compactions because slots are emptied, not removed.
  raw->storeIndex_ = store.size();
  store.push_back(std::move(go));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
  }
  rootsDirty_ = true;
  return raw;
}

// Under an inactive parent nothing is activated; the object then gets its callbacks when the
// hierarchy above it is switched on.
GameObject* Engine::createObject(std::string name, Transform* parent) {
  GameObject* go = newObject(std::move(name), parent, false);
  if (go->activeInHierarchy()) activateTree(go);
  return go;
}

// Copies one object and, by recursion, its children into staged, parents first. Described fields
// are not copied here: comps collects pairs of copy and source, and map pairs old with new, so
// that the caller can copy fields once every object a field might refer to has its counterpart.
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
  // Slot 0 is the transform, which the new object already has and whose pose was copied by hand
  // above. Components on their way out, and types with no way to create them, are left out of the
  // copy.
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

// Moves the finished copy into its store and sets its real template flag. With 5 slots taken,
// three staged objects get slots 5, 6 and 7.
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

// The order is the point: build the whole tree, copy fields through the full map, set parent and
// pose, enter the store, then activate. Awake therefore sees a complete, placed object. With keep
// given, the map and the component pairs are written into that record, so that a later revival can
// repeat the field copy without building anything.
GameObject* Engine::instantiateAt(const GameObject& original, Transform* parent, const Vector3* position,
                                  const Quaternion* rotation, PooledCopy* keep) {
  CopyMap ownMap;
  std::vector<std::pair<Component*, const Component*>> ownComps;
  CopyMap& map = keep ? keep->map : ownMap;
  auto& comps = keep ? keep->comps : ownComps;
  std::vector<std::unique_ptr<GameObject>> staged;
  // Copied with no parent and attached further down. The parent may lie inside the original, and
  // attaching first would add the copy to a child list that copyTree is still walking.
  GameObject* root = copyTree(original, nullptr, map, comps, staged);
  if (keep) recordPooled(*keep, original, root, staged);
  root->name = original.name + "(Clone)";
  for (auto& [dst, src] : comps)
    for (auto& f : src->type_->fields)
      f->copy(dst->type_->self(dst), src->type_->self(const_cast<Component*>(src)), map);
  Transform* t = root->transform_;
  // With a parent and no position, the copy keeps the original's local pose, now relative to the
  // new parent.
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
  } else if (!position) {
    // Without a parent the copy stands where the original stands in the world.
    t->localPosition_ = original.transform_->position();
    t->localRotation_ = original.transform_->rotation();
  }
  // Parent and local pose were written straight into the fields, so the transform has to be told
  // that they changed.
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
  // An empty template gives an empty reference rather than an error.
  if (!go) return {};
  return instantiateAt(*go, parent, &position, &rotation);
}

// ---- pooled copies ---------------------------------------------------------------------------

void Engine::recordPooled(PooledCopy& keep, const GameObject& original, GameObject* root,
                          const std::vector<std::unique_ptr<GameObject>>& staged) {
  // Notes what poolShapeIntact and reviveFromPool need later: for each copied object its source,
  // both ids and the component count. sources grows while it is walked, which lists the original's
  // tree level by level; each copy is then matched to its source through the map.
  keep.root = root;
  keep.members.reserve(staged.size());
  keep.parked.reserve(staged.size());
  std::vector<const GameObject*> sources{&original};
  for (size_t i = 0; i < sources.size(); ++i)
    for (Transform* child : sources[i]->transform_->children_) sources.push_back(child->gameObject());
  for (auto& go : staged) {
    const GameObject* from = nullptr;
    for (const GameObject* src : sources)
      if (keep.map(const_cast<GameObject*>(src)) == go.get()) from = src;
    // A copy with no source found is stored with a null one, and poolShapeIntact then rejects the
    // whole record.
    keep.members.push_back({go.get(), go->id(), from, from ? from->id() : ObjectId{}, go->components_.size()});
  }
  keep.compSources.reserve(keep.comps.size());
  keep.compIds.reserve(keep.comps.size());
  for (auto& [dst, src] : keep.comps) {
    // compSources[i] and compIds[i] belong to comps[i]; the three lists must stay in step.
    keep.compSources.push_back(src->id());
    keep.compIds.push_back(dst->id());
  }
  // The root alone points to the record, so parking starts when the root is destroyed, not when
  // one of its parts is.
  root->pooled_ = &keep;
}

// Builds copies ahead of need without touching the scene. Described fields are left at their
// defaults, since reviveFromPool copies them when the copy is taken out. An original already
// queued for destruction gets no copies.
void Engine::reservePooled(const GameObject& original, size_t copies) {
  if (original.destroyQueued_) return;
  Pool& pool = pools_[CopyMap::key(original.id())];
  for (size_t i = 0; i < copies; ++i) {
    // Made parked: no lifecycle runs until instantiatePooled takes it out as a fresh copy.
    auto record = std::make_unique<PooledCopy>();
    record->original = original.id();
    std::vector<std::unique_ptr<GameObject>> staged;
    GameObject* root = copyTree(original, nullptr, record->map, record->comps, staged);
    recordPooled(*record, original, root, staged);
    root->name = original.name + "(Clone)";  // named as it will be, so taking it out needs no room
    // Ownership moves to the record. The objects still carry the template flag copyTree gave them,
    // which keeps them out of the lifecycle.
    for (auto& go : staged) record->parked.push_back(std::move(go));
    record->idle = true;
    pool.idle.push_back(record.get());
    pool.copies.push_back(std::move(record));
  }
  // Taken out together later, the parked copies join the scene's lists at once: room for them is
  // made at the end of the frame, once for all the copies parked in it.
  if (copies > 0) roomPending_ = true;
}

void Engine::roomForTaking() {
  roomPending_ = false;
  // Adds up what would join if the idle copies were all taken in one frame. Two idle copies of 3
  // objects with 4 components each ask for 6 more object slots and 24 more places per list. Each
  // hook list gets the full component count, an upper bound, as few types use all the hooks.
  size_t objects = 0, components = 0;
  for (auto& [key, pool] : pools_)
    for (PooledCopy* p : pool.idle) {
      objects += p->members.size();
      for (const PooledCopy::Member& m : p->members) components += m.components;
    }
  objects_.reserve(objects_.size() + objects);
  for (auto& hook : hooks_) hook.reserve(hook.size() + components);
  pendingStart_.reserve(pendingStart_.size() + components);
  // runStarts swaps these two lists, so both need the same room.
  startBatch_.reserve(pendingStart_.capacity());
}

void Engine::reservePooled(const Template& original, size_t copies) {
  if (const GameObject* go = original.get()) reservePooled(*go, copies);
}

// Takes the copy parked last, dropping those whose shape no longer fits, and builds a new one when
// none is left. Destroying the result parks it again, so the caller uses it like any other copy.
GameObject* Engine::instantiatePooled(const GameObject& original, Vector3 position, Quaternion rotation,
                                      Transform* parent) {
  // No pool is opened for an original that is about to go.
  if (original.destroyQueued_) return instantiateAt(original, parent, &position, &rotation);
  Pool& pool = pools_[CopyMap::key(original.id())];
  while (!pool.idle.empty()) {
    PooledCopy* p = pool.idle.back();
    pool.idle.pop_back();
    if (poolShapeIntact(*p)) {
      reviveFromPool(*p, parent, position, rotation);
      return p->root;
    }
    // Its original changed shape since: the parked copy is of no more use.
    std::erase_if(pool.copies, [&](const std::unique_ptr<PooledCopy>& c) { return c.get() == p; });
  }
  // The idle list is empty at this point, so each copy still recorded is in use. With 3 in use,
  // this call makes a fourth and parks 3 more, or kPoolGrowthMost if that is less.
  const size_t out = pool.copies.size();
  auto record = std::make_unique<PooledCopy>();
  record->original = original.id();
  GameObject* root = instantiateAt(original, parent, &position, &rotation, record.get());
  pool.copies.push_back(std::move(record));
  // Dry with copies out: more of them are alive at once than ever before. As many again wait
  // from now on, so a rising peak makes copies a few times, not at every new high.
  if (out > 0) reservePooled(original, std::min(out, kPoolGrowthMost));
  // Room for the whole pool to come back, so that parking a copy need not allocate.
  pool.idle.reserve(pool.copies.size());
  return root;
}

Ref<GameObject> Engine::instantiatePooled(const Template& original, Vector3 position, Quaternion rotation,
                                          Transform* parent) {
  const GameObject* go = original.get();
  if (!go) return {};
  return instantiatePooled(*go, position, rotation, parent);
}

// Counts parked copies, not those in use; 0 when the original has no pool.
size_t Engine::pooledCount(const GameObject& original) const {
  auto it = pools_.find(CopyMap::key(original.id()));
  return it == pools_.end() ? 0 : it->second.idle.size();
}

// Tells whether a copy still matches its original as recorded. Ids are looked up first and the
// result is compared with the stored pointer, so an object that is gone fails the test without
// being read. The component counts then catch additions on either side.
bool Engine::poolShapeIntact(const PooledCopy& p) const {
  for (const PooledCopy::Member& m : p.members) {
    if (!m.from || Object::find(m.fromId) != m.from || Object::find(m.id) != m.object) return false;
    if (m.object->components_.size() != m.components || m.from->components_.size() != m.components) return false;
  }
  // A component destroyed and another added leave the count as it was: each recorded one is
  // looked up by its id, never read before it is known to stand.
  for (size_t i = 0; i < p.comps.size(); ++i) {
    if (Object::find(p.compIds[i]) != p.comps[i].first) return false;
    if (Object::find(p.compSources[i]) != p.comps[i].second || p.comps[i].first->destroyQueued_) return false;
  }
  return true;
}

// When returnToPool gives up after switching the copy off, destroyTree switches it off again;
// components already disabled have enableCalled_ cleared, so they do not get a second OnDisable.
void Engine::destroyOrPool(GameObject* go) {
  if (go->pooled_ && returnToPool(go)) return;
  destroyTree(go);
}

// Ends one use of a copy: switches it off, sends foreign children away, gives its components
// OnDestroy, renews the ids and moves the objects from the store into the record. False means that
// it was not parked and the caller must destroy it.
bool Engine::returnToPool(GameObject* root) {
  auto* p = static_cast<PooledCopy*>(root->pooled_);
  if (!pools_.contains(CopyMap::key(p->original)) || p->idle || !poolShapeIntact(*p)) return false;
  if (root->activeInHierarchy()) deactivateTree(root);
  auto isMember = [&](const GameObject* o) {
    for (const PooledCopy::Member& m : p->members)
      if (m.object == o) return true;
    return false;
  };
  // What others put under the copy goes its own way; the copy keeps only its own objects.
  for (const PooledCopy::Member& m : p->members) {
    auto& kids = m.object->transform_->children_;
    // i stays put after a foreign child, because destroying or parking that child takes it out of
    // this very list.
    for (size_t i = 0; i < kids.size();) {
      GameObject* child = kids[i]->gameObject();
      if (isMember(child)) {
        ++i;
        continue;
      }
      child->destroyQueued_ = true;
      destroyOrPool(child);
    }
  }
  if (!poolShapeIntact(*p)) return false;  // a callback above took the copy apart
  for (PooledCopy::Member& m : p->members) {
    GameObject* o = m.object;
    for (auto& owned : o->components_) {
      Component* c = owned.get();
      scheduler_.stopAll(c);
      leaveHooks(c);
      if (c->startQueued_) {
        std::erase(pendingStart_, c);
        c->startQueued_ = false;
      }
      // The memory stays, but the component sees the end of a life. Clearing awoken_ and started_
      // below is what makes Awake and Start run again after the next revival.
      if (c->awoken_) guarded(log_, c, "OnDestroy", [&] { c->OnDestroy(); });
      endSubscriptions(c);
      c->awoken_ = c->started_ = false;
      c->destroyQueued_ = false;
      c->renewId();  // handles to the old use read as gone
    }
    o->renewId();
    // The record must follow the renewed ids, here and for compIds below, or the next
    // poolShapeIntact would take the copy for destroyed.
    m.id = o->id();
    o->destroyQueued_ = false;
  }
  for (size_t i = 0; i < p->comps.size(); ++i) p->compIds[i] = p->comps[i].first->id();
  if (Transform* parent = root->transform_->parent_) {
    std::erase(parent->children_, root->transform_);
    root->transform_->parent_ = nullptr;
  }
  for (PooledCopy::Member& m : p->members) {
    GameObject* o = m.object;
    if (o->storeIndex_ < objects_.size() && objects_[o->storeIndex_].get() == o) {
      // Leaves a null slot behind instead of shifting the store, so the other objects' slot
      // numbers hold until compactObjects.
      p->parked.push_back(std::move(objects_[o->storeIndex_]));
      objectsDirty_ = true;
    }
    o->template_ = true;  // no lifecycle while parked
  }
  rootsDirty_ = true;
  p->idle = true;
  // Looked up again: callbacks above may have made other pools.
  pools_[CopyMap::key(p->original)].idle.push_back(p);
  return true;
}

// Makes a parked copy look newly made: values from the original, OnReuse, back into the store,
// then parent, pose and activation. Taking the values now rather than at parking time means that
// changes to the original since then are carried over.
void Engine::reviveFromPool(PooledCopy& p, Transform* parent, Vector3 position, Quaternion rotation) {
  // Names, flags and pose as the original has them now, then every described field.
  for (PooledCopy::Member& m : p.members) {
    GameObject* o = m.object;
    const GameObject* from = m.from;
    o->name = from->name;
    o->tag = from->tag;
    o->layer = from->layer;
    o->isStatic = from->isStatic;
    o->activeSelf_ = from->activeSelf_;
    Transform* t = o->transform_;
    t->localPosition_ = from->transform_->localPosition_;
    t->localRotation_ = from->transform_->localRotation_;
    t->localScale_ = from->transform_->localScale_;
    t->markDirty();
  }
  p.root->name += "(Clone)";
  for (auto& [dst, src] : p.comps) {
    dst->enabled_ = src->enabled_;
    for (auto& f : src->type_->fields)
      f->copy(dst->type_->self(dst), src->type_->self(const_cast<Component*>(src)), p.map);
  }
  // A second pass, so that OnReuse finds the fields of the whole copy restored, not just its own
  // component's. The objects are still parked at this moment.
  for (auto& pair : p.comps) {
    Component* dst = pair.first;
    guarded(log_, dst, "OnReuse", [dst] { dst->OnReuse(); });
  }
  for (auto& go : p.parked) {
    go->template_ = false;
    go->storeIndex_ = objects_.size();
    objects_.push_back(std::move(go));
  }
  p.parked.clear();
  p.idle = false;
  Transform* t = p.root->transform_;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
  }
  t->markDirty();
  // Set after the parent, so that the given place holds under it, and before activation, so that
  // Awake finds it.
  t->setPosition(position);
  t->setRotation(rotation);
  rootsDirty_ = true;
  if (p.root->activeInHierarchy()) activateTree(p.root);
}

// Called when a pooled root is really deleted. The plain pointer leaves the idle list before the
// record it points to is freed; p must not be used after that.
void Engine::dropPooled(GameObject* root) {
  auto* p = static_cast<PooledCopy*>(root->pooled_);
  root->pooled_ = nullptr;
  auto pool = pools_.find(CopyMap::key(p->original));
  if (pool == pools_.end()) return;
  std::erase(pool->second.idle, p);
  std::erase_if(pool->second.copies, [&](const std::unique_ptr<PooledCopy>& c) { return c.get() == p; });
}

// Copies in use live on as ordinary objects that are destroyed for good. Parked ones belong to
// their records and go with them.
void Engine::forgetPools() {
  for (auto& [key, pool] : pools_)
    for (auto& p : pool.copies)
      if (!p->idle) p->root->pooled_ = nullptr;
  pools_.clear();
}

// Queues an object or component, or books it for later; nothing is torn down here. A delay runs in
// scaled time: 2.5 asked for at time 10 comes due at 12.5, and not while time stands still. The id
// is kept rather than the pointer, so a target that is gone by then, or a pooled copy since parked
// and given a new id, is simply not found.
void Engine::destroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0) {
    delayedDestroys_.push_back({o->id(), time_.time() + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    if (go->template_) {
      log_.error("a template cannot be destroyed", go->logPath());
      return;
    }
    // One entry per object, however often it is destroyed in the frame.
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    destroyQueue_.push_back(go->id());
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) {
      log_.error("a transform cannot be destroyed on its own", c->gameObject()->logPath());
      return;
    }
    if (c->gameObject()->template_ || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    destroyQueue_.push_back(c->id());
  }
}

void Engine::dontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the root because unloadScene looks at roots alone; the whole tree around the
  // object survives with it.
  go->transform_->root()->gameObject()->surviveLoads_ = true;
}

void Engine::runDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  double now = time_.time();
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= now) {
      Object* o = Object::find(delayedDestroys_[i].target);
      // The last entry fills the gap and i stays, so that entry is examined next. Order is not
      // kept.
      delayedDestroys_[i] = delayedDestroys_.back();
      delayedDestroys_.pop_back();
      destroy(o, 0);
    } else {
      ++i;
    }
  }
}

void Engine::destroyQueued() {
  // OnDestroy may queue more, so this repeats until nothing is left; the swap lets new entries
  // gather in one list while the other is walked. Targets are looked up by id because an earlier
  // entry may have taken them along, as when a parent and its child are both queued.
  while (!destroyQueue_.empty()) {
    // Both lists keep their room, so a steady frame's destruction allocates nothing.
    destroyBatch_.clear();
    destroyBatch_.swap(destroyQueue_);
    for (size_t i = 0; i < destroyBatch_.size(); ++i) {
      Object* o = Object::find(destroyBatch_[i]);
      if (auto* go = dynamic_cast<GameObject*>(o)) destroyOrPool(go);
      else if (auto* c = dynamic_cast<Component*>(o)) destroyComponent(c);
    }
  }
  destroyBatch_.clear();
}

void Engine::destroyComponent(Component* c) {
  GameObject* go = c->gameObject_;
  // Leaves each list that holds the bare pointer before the erase below frees the component.
  // OnDisable comes before OnDestroy, and both run while it is still attached to its object.
  index_.componentDeactivated(c);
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
  // OnDestroy may destroy more trees: this call's objects sit after what callers above hold.
  std::vector<GameObject*>& tree = treeScratch_;
  // A nested call made while the list holds 3 objects starts at 3 and cuts the list back to 3 when
  // it is done, leaving the outer call's entries as they were. Hence indexes, not iterators: the
  // list may move.
  const size_t first = tree.size();
  tree.push_back(go);
  for (size_t i = first; i < tree.size(); ++i)
    for (Transform* c : tree[i]->transform_->children_) tree.push_back(c->gameObject());
  for (size_t i = first; i < tree.size(); ++i) {
    GameObject* o = tree[i];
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
  // Parents were listed before their children, so going backwards frees children first.
  for (size_t i = tree.size(); i-- > first;) eraseObject(tree[i]);
  tree.resize(first);
  rootsDirty_ = true;
}

void Engine::eraseObject(GameObject* go) {
  if (go->pooled_) dropPooled(go);
  auto& store = go->template_ ? templates_ : objects_;
  if (go->storeIndex_ < store.size() && store[go->storeIndex_].get() == go) {
    // Empties the slot without removing it, which keeps the other storeIndex_ values right while
    // code further up may be walking the store.
    store[go->storeIndex_].reset();
    objectsDirty_ = true;
  }
}

void Engine::compactObjects() {
  if (!objectsDirty_) return;
  objectsDirty_ = false;
  for (auto* store : {&objects_, &templates_}) {
    // Closes the gaps in order and renumbers: slots A, null, C become A, C, with C now at 1. Run
    // between walks over the stores, not inside one.
    std::erase_if(*store, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (size_t i = 0; i < store->size(); ++i) (*store)[i]->storeIndex_ = i;
  }
}

// Searches active objects. A plain name matches an object at any depth; for "Arena/Gate/Lamp" a
// root called Arena is sought and asked for "Gate/Lamp". When that root lacks the path or the
// object found is inactive, the search goes on with the next root of the same name.
GameObject* Engine::find(std::string_view nameOrPath) const {
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (!nameOrPath.empty() && nameOrPath[0] == '/') nameOrPath.remove_prefix(1);
  for (GameObject* o : index_.active()) {
    if (o->destroyQueued_) continue;
    if (!isPath) {
      if (o->name == nameOrPath) return o;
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
  if (const auto* list = index_.tagged(tag))
    for (GameObject* o : *list)
      if (!o->destroyQueued_) return o;
  return nullptr;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> v;
  findGameObjectsWithTag(tag, v);
  return v;
}

void Engine::findGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  // Cleared but not shrunk, so a caller that passes the same vector again reuses its room.
  out.clear();
  if (const auto* list = index_.tagged(tag))
    for (GameObject* o : *list)
      if (!o->destroyQueued_) out.push_back(o);
}

// Includes inactive objects, unlike find() and the tag lookups; null slots and objects queued for
// destruction are skipped.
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
  // Listed first: a callback below that switches the object off again takes it out.
  index_.objectActivated(go);
  // The components are listed before the first Awake runs, so one component's Awake can already
  // look up its neighbours.
  for (size_t i = 1; i < go->components_.size(); ++i)
    if (!go->components_[i]->destroyQueued_) index_.componentActivated(go->components_[i].get());
  // The size is read anew each turn because a callback may add components. Those were woken in
  // componentAdded, and their flags keep them from being woken twice.
  for (size_t i = 0; i < go->components_.size(); ++i) {
    if (!go->activeInHierarchy()) return;  // switched off again by a callback
    Component* c = go->components_[i].get();
    if (c->destroyQueued_) continue;
    // Once per life, even for a disabled component; switching the object off and on again later
    // repeats OnEnable alone.
    if (!c->awoken_) {
      c->awoken_ = true;
      guarded(log_, c, "Awake", [&] { c->Awake(); });
    }
    if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) enableComponent(c);
  }
  if (go->transform_->children_.empty()) return;
  // Callbacks may reparent: walk a snapshot, kept per depth so its room is reused.
  if (kidsScratch_.size() <= walkDepth_) kidsScratch_.resize(walkDepth_ + 1);
  const size_t depth = walkDepth_++;
  kidsScratch_[depth].assign(go->transform_->children_.begin(), go->transform_->children_.end());
  // By index: deeper walks may move the lists.
  for (size_t i = 0; i < kidsScratch_[depth].size(); ++i) {
    GameObject* child = kidsScratch_[depth][i]->gameObject();
    if (child->activeSelf_ && child->activeInHierarchy()) activateTree(child);
  }
  --walkDepth_;
}

void Engine::deactivateTree(GameObject* go) {
  index_.objectDeactivated(go);
  for (size_t i = 1; i < go->components_.size(); ++i) index_.componentDeactivated(go->components_[i].get());
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    // Routines stop here for disabled components too. Disabling a single component goes through
    // disableComponent, which leaves its routines running.
    scheduler_.stopAll(c);
    if (c->enableCalled_) disableComponent(c);
  }
  if (go->transform_->children_.empty()) return;
  if (kidsScratch_.size() <= walkDepth_) kidsScratch_.resize(walkDepth_ + 1);
  const size_t depth = walkDepth_++;
  kidsScratch_[depth].assign(go->transform_->children_.begin(), go->transform_->children_.end());
  for (size_t i = 0; i < kidsScratch_[depth].size(); ++i)
    if (GameObject* child = kidsScratch_[depth][i]->gameObject(); child->activeSelf_) deactivateTree(child);
  --walkDepth_;
}

// The flag is set before the callback so that an OnEnable that disables the component again can
// clear it. A component that has started rejoins its hooks at once; a new one waits for Start.
// Made during Update of frame 5, it gets Awake and OnEnable there, then Start and its first Update
// in frame 6.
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
  // On an inactive object nothing happens yet; activateTree wakes the component when the object is
  // switched on.
  if (!go->activeInHierarchy()) return;
  index_.componentActivated(c);
  c->awoken_ = true;
  guarded(log_, c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) enableComponent(c);
}

void Engine::componentEnabledChanged(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go->activeInHierarchy() || c->destroyQueued_) return;
  if (c->enabled_ && !c->enableCalled_) {
    // Reached when another component's callback enables this one before activateTree has come to
    // it. Awake is brought forward, and the walk then finds the flag set.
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
  // Nothing runs when the state in the hierarchy stays the same, as when an object is switched on
  // under an inactive parent.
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
      // Nulled, not erased: runHook may be in the middle of this list, and erasing would shift a
      // neighbour past its turn. The next runHook closes the gap.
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
      log_.error(c->type().name + " failed: " + e.what(), c->gameObject()->logPath());
    }
  }
}

void Engine::runStarts() {
  if (pendingStart_.empty()) return;
  startBatch_.clear();
  // Starts queued from here on land in the emptied list and wait for the next frame.
  std::swap(startBatch_, pendingStart_);
  // Two rounds: the components that place their objects first, then the rest.
  for (bool first : {true, false})
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      if (c->startsFirst_ != first || !c->startQueued_) continue;  // its round, and not destroyed meanwhile
      c->startQueued_ = false;
      // Disabled before its turn. Its queue flag is already cleared, so enableComponent can queue
      // it again later.
      if (c->started_ || !c->enableCalled_) continue;
      c->started_ = true;
      guarded(log_, c, "Start", [&] { c->Start(); });
      // Joining after Start is what keeps Update from running before it.
      if (c->enableCalled_) joinHooks(c);
    }
  startBatch_.clear();
}

// ---- by-name calls -------------------------------------------------------------------------

void Engine::invoke(Component* c, const OpBase* op, float delay, float interval) {
  // Due in scaled time. An interval of 0 means a single call.
  invokes_.push_back(Invoke{c, op, time_.time() + double(delay), interval});
}

void Engine::cancelInvoke(Component* c, int nameId) {
  // Marked, not removed, because an invoked operation may cancel while runInvokes is walking the
  // list. A negative nameId cancels all of the component's calls.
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
    // The entry is settled before the call, which may grow the list and move it. A repeat counts
    // from its due time, not from now: every 0.5 s, due at 1.0 and run at 1.02, it comes due next
    // at 1.5. One entry runs at most once per frame.
    if (invokes_[i].interval > 0) invokes_[i].due += invokes_[i].interval;
    else {
      invokes_[i].cancelled = true;
      anyDone = true;
    }
    try {
      op->call(c->type_->self(c), c, Value{});
    } catch (const std::exception& e) {
      log_.error("invoked " + op->name + " failed: " + e.what(), c->gameObject()->logPath());
    }
  }
  if (anyDone) std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

// ---- the frame -----------------------------------------------------------------------------

namespace {
using Clock = std::chrono::steady_clock;
// Also moves the mark forward, so successive calls split the frame into adjoining spans.
double secondsSince(Clock::time_point& mark) {
  Clock::time_point now = Clock::now();
  double s = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return s;
}
}  // namespace

void Engine::step(float dt) {
  currentEngine = this;
  // Written this way round so that NaN becomes 0 as well as negative values.
  if (!(dt >= 0)) dt = 0;
  time_.frameCount_++;
  time_.unscaledDeltaTime_ = dt;
  time_.unscaledTime_ += dt;
  // The cap and the time scale apply to game time; unscaledTime_ takes the full dt. With a scale
  // of 0.5, a dt of 0.02 below the cap moves time on by 0.01.
  time_.deltaTime_ = std::min(dt, Time::maximumDeltaTime) * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  FrameTimes times;
  const Clock::time_point start = Clock::now();
  Clock::time_point mark = start;
  runStarts();

  if (time_.timeScale_ > 0) {
    time_.fixedAccumulator_ += time_.deltaTime_;
    // Game time is spent in whole steps and the rest carries over: with a step of 0.02 and 0.05
    // saved up, two steps run and 0.01 stays. The small tolerance lets a sum that rounding left
    // just short of a step still count as one.
    while (time_.fixedAccumulator_ >= Time::fixedDeltaTime - 1e-7) {
      time_.fixedAccumulator_ -= Time::fixedDeltaTime;
      time_.fixedTime_ += Time::fixedDeltaTime;
      time_.inFixedStep_ = true;
      runHook(2);
      times.scripts += secondsSince(mark);
      for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->fixedStep(Time::fixedDeltaTime);
      times.physics += secondsSince(mark);
      time_.inFixedStep_ = false;
      scheduler_.afterFixedStep();
    }
  }
  times.scripts += secondsSince(mark);

  // After the fixed steps, so FixedUpdate sees the input as the last frame left it, while Update
  // sees this frame's.
  input_->beginFrame();
  for (auto& source : inputSources_) source(*this);
  times.input += secondsSince(mark);

  runHook(0);
  scheduler_.afterUpdate();
  runInvokes();
  // Only queues what is due, so those objects still get this frame's LateUpdate and OnGUI.
  runDelayedDestroys();

  runHook(1);

  // Emptied before the OnGUI calls, so that the modules render this frame's drawing alone.
  gui_->clear();
  runHook(3);
  times.scripts += secondsSince(mark);
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->render();
  times.render += secondsSince(mark);

  scheduler_.endOfFrame();
  times.scripts += secondsSince(mark);
  // After the end-of-frame routines, so what they destroy goes in the same frame. Compaction
  // follows destruction, and pool room is reckoned after that, from store sizes without gaps.
  destroyQueued();
  compactObjects();
  if (roomPending_) roomForTaking();
  prefs_->commit();
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->endFrame();

  // Last, when no callback of the old scene is still running. The total below includes the load;
  // the time from the destruction onwards appears in no other figure.
  applySceneRequest();
  times.total = std::chrono::duration<double>(Clock::now() - start).count();
  frameTimes_ = times;
}

void Engine::run(int frames, float dt) {
  // A quit request lets the current step finish and is noticed before the next.
  for (int i = 0; i < frames && !quit_; ++i) step(dt);
}

// ---- scenes --------------------------------------------------------------------------------

bool Engine::loadBuildList(std::string* error) {
  // Cleared first and filled from a finished list at the end, so a failure leaves it empty, not
  // half read. Expects a form such as {"scenes": ["Menu", "Arena"]}. Names are checked for their
  // form here; whether the scene files exist is not.
  buildList_.clear();
  const std::string shown = (config_.content / "build.json").string();
  try {
    std::string why;
    if (!isFolder(config_.content, &why)) throw LoadError("content folder " + config_.content.string() + ": " + why);
    LoadContext ctx;
    ctx.file = shown;
    Json j = readJsonFile(config_.content / "build.json", shown);
    if (!j.is_object()) ctx.fail("an object {\"scenes\": [names...]}", j);
    if (!j.contains("scenes")) ctx.failMessage("missing \"scenes\"");
    LoadContext::Scope s(ctx, "scenes");
    const Json& list = j["scenes"];
    if (!list.is_array()) ctx.fail("an array of scene names", list);
    if (list.empty()) ctx.failMessage("lists no scenes");
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(ctx, i);
      if (!list[i].is_string()) ctx.fail("a scene name", list[i]);
      const std::string& n = list[i].get_ref<const std::string&>();
      if (badAssetName(n)) ctx.failMessage("bad scene name \"" + n + "\"");
      names.push_back(n);
    }
    buildList_ = std::move(names);
    return true;
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
}

int Engine::activeSceneIndex() const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == sceneName_) return int(i);
  // The running scene need not be in the build list.
  return -1;
}

void Engine::loadScene(std::string_view name) {
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
    log_.error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build list");
    return;
  }
  // Just noted; applySceneRequest loads it at the end of the frame. Of several requests in one
  // frame the last one wins.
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
  // Cleared before loading, so a request made while the new scene loads stands for the next frame.
  sceneRequested_ = false;
  std::string err;
  if (!loadSceneNow(requestedScene_, &err)) {
    log_.error(err);
    fatalError_ = err;
  }
}

void Engine::unloadScene() {
  forgetPools();  // what the scene destroys now goes for good
  // Roots are enough, since destroyTree takes the children along. Roots marked by
  // dontDestroyOnLoad stay with their whole tree.
  for (auto& o : objects_)
    if (o && !o->transform_->parent_ && !o->surviveLoads_ && !o->destroyQueued_) {
      o->destroyQueued_ = true;
      destroyQueue_.push_back(o->id());
    }
  destroyQueued();
  delayedDestroys_.clear();
  compactObjects();
  // The modules hear of it once the objects are gone and the stores compacted.
  for (size_t m = 0; m < moduleOrder_.size(); ++m) moduleOrder_[m]->sceneUnloaded();
}

bool Engine::findSceneFile(std::string_view name, std::filesystem::path& out, std::string* why) const {
  // "Arena" becomes scenes/Arena.json in the content folder. out is set even when the file cannot
  // be read, so the caller can still name the path.
  out = config_.content / "scenes" / (std::string(name) + ".json");
  return isReadableFile(out, why);
}

}  // namespace sx
