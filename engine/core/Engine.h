#pragma once
// The engine: owns the objects of the running scene, the frame loop and every service.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneIndex.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"

namespace sx {

class Prefs;
class Input;
class DrawList;
class LoadContext;
class Template;
class PhysicsWorld;

// Where the last frame's time went, in seconds of the wall clock.
struct FrameTimes {
  double total = 0;
  double scripts = 0;  // starts, updates, routines and by-name calls of the game's components
  double physics = 0;  // the modules' fixed steps
  double render = 0;   // the modules' drawing
  double input = 0;    // input sources: the player's devices, a script, the automatic player
};

struct EngineConfig {
  std::filesystem::path content;  // empty: the installed or source content folder
  std::filesystem::path dataDir;  // empty: no saved preferences (an in-memory store)
  uint64_t seed = 0;
  bool headless = true;
};

// A subsystem that takes part in the frame (physics, rendering, sound).
class EngineModule {
public:
  virtual ~EngineModule() = default;
  virtual void fixedStep(float dt) {}  // after every FixedUpdate of one step
  virtual void render() {}             // after LateUpdate
  virtual void endFrame() {}           // after destruction, before a scene load
  virtual void sceneUnloaded() {}
};

class Engine {
public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game code is running in (the most recently created one).
  static Engine* current();
  static std::filesystem::path defaultContentDir();

  const EngineConfig& config() const { return config_; }
  const std::filesystem::path& contentDir() const { return config_.content; }
  Time& time() { return time_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  Prefs& prefs() { return *prefs_; }
  Input& input() { return *input_; }
  DrawList& gui() { return *gui_; }
  // The physics world, made on first use (defined with the physics module).
  PhysicsWorld& physics();

  template <class M>
  M* module() const {
    auto it = modules_.find(std::type_index(typeid(M)));
    return it == modules_.end() ? nullptr : static_cast<M*>(it->second.get());
  }
  template <class M, class... A>
  M& addModule(A&&... args) {
    auto m = std::make_unique<M>(std::forward<A>(args)...);
    M& ref = *m;
    moduleOrder_.push_back(m.get());
    modules_[std::type_index(typeid(M))] = std::move(m);
    return ref;
  }

  // Objects.
  GameObject* createObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Deep copy of a template or a live object with its children and components; references
  // inside the copy point into the copy. The copy's name ends in "(Clone)".
  GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
  // The same from a template field: an empty handle when the template names nothing.
  Ref<GameObject> instantiate(const Template& original, Vector3 position, Quaternion rotation,
                              Transform* parent = nullptr);
  // The same, from the template's pool of copies that were destroyed: a copy taken from the pool
  // is reset to the template (fields, names, pose, active flags) and starts over as a fresh copy
  // does (Awake, OnEnable, Start). Destroying the copy's root puts it back in the pool instead of
  // freeing it; handles to it (and to its children and components) read as gone from then on.
  // Short-lived copies made many times a second (attack volumes, hit sparks) keep off the heap.
  GameObject* instantiatePooled(const GameObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent = nullptr);
  Ref<GameObject> instantiatePooled(const Template& original, Vector3 position, Quaternion rotation,
                                    Transform* parent = nullptr);
  // A pool that runs dry while all its copies are out makes the one asked for and parks as many
  // again as are out (at most this many).
  static constexpr size_t kPoolGrowthMost = 16;
  // Makes `copies` more copies wait in the template's pool, so the calls that take them later
  // need no allocation: for copies that are never given back (a corpse stays), made when what
  // will need them is.
  void reservePooled(const GameObject& original, size_t copies = 1);
  void reservePooled(const Template& original, size_t copies = 1);
  // Copies of this template waiting in its pool.
  size_t pooledCount(const GameObject& original) const;
  // Destroyed at the end of this frame, or after `delay` scaled seconds.
  void destroy(Object* o, float delay = 0);
  // Kept through scene loads (roots only; a child's root is kept).
  void dontDestroyOnLoad(GameObject* go);

  // Finds among active scene objects: by name or by path ("Canvas/Panel").
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  // The same into a list the caller keeps (cleared first), so a lookup made in play allocates
  // nothing once the list is big enough.
  void findGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    if (!includeInactive) {
      GameObject* go = index_.firstWith<T>();
      return go ? go->getComponent<T>() : nullptr;
    }
    for (auto& o : objects_)
      if (o && !o->destroyQueued_ && (includeInactive || o->activeInHierarchy()))
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> v;
    if (!includeInactive) {
      index_.allOf(v);
      return v;
    }
    for (auto& o : objects_)
      if (o && !o->destroyQueued_) o->getComponents(v);
    return v;
  }
  // The same into a list the caller keeps (cleared first): no allocation once it is big enough.
  template <class T>
  void findObjectsOfType(std::vector<T*>& out) const {
    out.clear();
    index_.allOf(out);
  }
  // Every active scene object, in creation order, those destroyed this frame included until
  // they go; the list is the engine's own and changes as objects come and go.
  const std::vector<GameObject*>& activeObjects() const { return index_.active(); }
  // The first live scene object, in creation order, the predicate accepts; builds no list.
  template <class F>
  GameObject* findSceneObject(F&& accepts) const {
    for (auto& o : objects_)
      if (o && !o->destroyQueued_ && accepts(*o)) return o.get();
    return nullptr;
  }
  // Every live scene object in creation order (children included).
  std::vector<GameObject*> sceneObjects() const;
  std::vector<GameObject*> rootObjects() const;

  // Templates (prefabs) from content/prefabs, by name or resource path ("Prefab/UIPrefab/ChestTouch").
  GameObject* loadPrefab(std::string_view name, std::string* error = nullptr);
  // Prefabs and assets are read from their files again when next asked for (copies already
  // made keep what they were made from).
  void forgetLoadedFiles() {
    prefabs_.clear();
    assets_.clear();
  }

  // The frame loop.
  void step(float dt);
  void run(int frames, float dt);
  const FrameTimes& frameTimes() const { return frameTimes_; }
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  // The most recent fatal content error (a scene that failed to load).
  const std::string& fatalError() const { return fatalError_; }
  void clearFatalError() { fatalError_.clear(); }
  // A mistake in the content folder's own files (layers.json, tags.json, build.json), found at start.
  const std::string& contentError() const { return contentError_; }

  // Scenes. Requests take effect at the end of the frame; the last request of a frame wins.
  bool loadBuildList(std::string* error = nullptr);
  const std::vector<std::string>& buildList() const { return buildList_; }
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Loads a scene at once (start-up and tests); false and a message on failure.
  bool loadSceneNow(std::string_view name, std::string* error = nullptr);
  const std::string& activeSceneName() const { return sceneName_; }
  int activeSceneIndex() const;
  // Builds objects from a scene-format JSON document into the running scene, as a scene
  // load does but keeping what is there. Throws LoadError.
  std::vector<GameObject*> loadObjects(const Json& doc, std::string_view fileName);

  // Assets made from small recipes in content/ (sounds, animators...), loaded once by name.
  // T provides: static std::shared_ptr<const T> loadAsset(Engine&, std::string_view, std::string& error).
  template <class T>
  std::shared_ptr<const T> loadAsset(std::string_view name, std::string* error = nullptr) {
    // The key is written into kept storage: an asset asked for on every hit costs no allocation.
    thread_local std::string key;
    key.assign(typeid(T).name()).append(":").append(name);
    if (auto it = assets_.find(key); it != assets_.end()) return std::static_pointer_cast<const T>(it->second);
    std::string err;
    std::shared_ptr<const T> a = T::loadAsset(*this, name, err);
    if (!a) {
      if (error) *error = err;
      return nullptr;
    }
    // Written again: loading may have asked for other assets through the same storage.
    assets_[std::string(typeid(T).name()) + ":" + std::string(name)] = a;
    return a;
  }

  // Input sources run each frame after the input state is reset and before updates.
  void addInputSource(std::function<void(Engine&)> source) { inputSources_.push_back(std::move(source)); }

  // Called by objects and components.
  void componentAdded(Component* c);
  void componentEnabledChanged(Component* c);
  void objectActiveChanged(GameObject* go, bool wasActive);
  void tagChanged(GameObject* go, std::string_view old) { index_.tagChanged(go, old); }
  void rootsChanged() { rootsDirty_ = true; }
  // Delayed and repeating by-name calls.
  void invoke(Component* c, const OpBase* op, float delay, float interval);
  void cancelInvoke(Component* c, int nameId);  // -1: all of that component
  bool isInvoking(const Component* c, int nameId) const;
  // Objects still waiting for their first Start.
  size_t pendingStarts() const { return pendingStart_.size(); }

private:
  friend class SceneLoader;
  struct Invoke {
    Ref<Component> target;
    const OpBase* op;
    double due;
    float interval;  // <= 0: once
    bool cancelled = false;
  };
  struct DelayedDestroy {
    ObjectId target;
    double due;
  };
  // A copy made by instantiatePooled, with what it takes to make it look fresh again.
  struct PooledCopy {
    ObjectId original;
    GameObject* root = nullptr;
    CopyMap map;  // template objects to the copy's
    std::vector<std::pair<Component*, const Component*>> comps;
    std::vector<ObjectId> compSources;  // ids of comps' originals, to tell they still stand
    std::vector<ObjectId> compIds;      // ids of comps' copies, the same for this use
    struct Member {
      GameObject* object;
      ObjectId id;               // the copy's current use
      const GameObject* from;    // the original it mirrors
      ObjectId fromId;
      size_t components;         // the transform included; a copy changed since cannot be reset
    };
    std::vector<Member> members;                       // root first
    std::vector<std::unique_ptr<GameObject>> parked;   // owned here while in the pool
    bool idle = false;
  };
  struct Pool {
    std::vector<std::unique_ptr<PooledCopy>> copies;
    std::vector<PooledCopy*> idle;
  };

  GameObject* newObject(std::string name, Transform* parent, bool asTemplate);
  GameObject* instantiateAt(const GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, PooledCopy* keep = nullptr);
  void roomForTaking();
  void recordPooled(PooledCopy& keep, const GameObject& original, GameObject* root,
                    const std::vector<std::unique_ptr<GameObject>>& staged);
  bool returnToPool(GameObject* root);
  bool poolShapeIntact(const PooledCopy& p) const;
  void reviveFromPool(PooledCopy& p, Transform* parent, Vector3 position, Quaternion rotation);
  void forgetPools();
  void dropPooled(GameObject* root);
  void destroyOrPool(GameObject* go);
  void adopt(std::vector<std::unique_ptr<GameObject>>& staged, bool asTemplates);
  void activateTree(GameObject* go);
  void deactivateTree(GameObject* go);
  void enableComponent(Component* c);
  void disableComponent(Component* c);
  void endSubscriptions(Component* c);
  void joinHooks(Component* c);
  void leaveHooks(Component* c);
  void runHook(int hook);
  void runStarts();
  void runInvokes();
  void runDelayedDestroys();
  void destroyQueued();
  void destroyTree(GameObject* go);
  void destroyComponent(Component* c);
  void eraseObject(GameObject* go);
  void compactObjects();
  void applySceneRequest();
  void unloadScene();
  GameObject* copyTree(const GameObject& src, Transform* parent, CopyMap& map,
                       std::vector<std::pair<Component*, const Component*>>& comps,
                       std::vector<std::unique_ptr<GameObject>>& staged);
  bool findSceneFile(std::string_view name, std::filesystem::path& out, std::string* why = nullptr) const;

  EngineConfig config_;
  Engine* previous_ = nullptr;
  Time time_;
  Log log_;
  Random random_;
  Scheduler scheduler_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<DrawList> gui_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> modules_;
  std::vector<EngineModule*> moduleOrder_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // live scene objects, creation order
  mutable SceneIndex index_;                          // what of them is active
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::unordered_map<std::string, GameObject*> prefabs_;
  bool objectsDirty_ = false;
  bool rootsDirty_ = true;
  std::vector<Component*> hooks_[HookListCount];
  bool hooksDirty_[HookListCount] = {};
  std::vector<Component*> pendingStart_, startBatch_;
  std::vector<ObjectId> destroyQueue_, destroyBatch_;
  std::vector<GameObject*> treeScratch_;
  std::vector<std::vector<Transform*>> kidsScratch_;  // one list per depth of a tree walk
  size_t walkDepth_ = 0;
  std::unordered_map<uint64_t, Pool> pools_;  // by template id
  bool roomPending_ = false;                   // copies were parked this frame
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Invoke> invokes_;

  std::unordered_map<std::string, std::shared_ptr<const void>> assets_;
  std::vector<std::function<void(Engine&)>> inputSources_;
  std::vector<std::string> loadingPrefabs_;
  // Prefabs placed inside prefabs, at most this deep: copies are made recursively.
  static constexpr size_t kMaxPrefabNesting = 16;

  std::vector<std::string> buildList_;
  std::string sceneName_;
  std::string requestedScene_;
  bool sceneRequested_ = false;
  std::string fatalError_;
  std::string contentError_;
  bool quit_ = false;
  FrameTimes frameTimes_;
};

}  // namespace sx
