#pragma once
// The physics module: one Bullet world per engine, gravity (0, -9.81, 0). Colliders, bodies and
// controllers join it when enabled and leave it at once when disabled, deactivated or destroyed.
// After every FixedUpdate it steps once, writes dynamic bodies to their transforms, then sends:
//   1. OnTriggerEnter / OnTriggerExit to both objects of each pair of a trigger and another
//      collider, once per entry. At least one side must be a Rigidbody or a CharacterController:
//      two colliders without bodies never trigger each other.
//   2. OnCollisionEnter to both objects when two solid colliders start touching (one of them on
//      a dynamic body).
//   3. OnControllerColliderHit for the hits of the Moves made since the last step.
// Callbacks go to every component of the object (and of the collider's body object), disabled
// ones included, so a script can switch itself on from one. A collider disabled, deactivated or
// destroyed while touching or inside a trigger gets no exit and leaves no later event; enabled
// again while still inside, it enters afresh.
// Queries see the world as of the last step plus every transform moved since.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PairTable.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionObject;
class btCollisionShape;
struct btBroadphaseProxy;
class btPersistentManifold;
class btDiscreteDynamicsWorld;
class btConvexShape;
class btTransform;

namespace sx {

namespace phys {
// Bullet allocates from a BlockHeap (engine/core/BlockHeap.h) wherever the physics layer is
// linked, except under AddressSanitizer.
bool bulletUsesBlockHeap();
// Times Bullet's heap asked the system for memory so far.
std::size_t bulletHeapFresh();
}  // namespace phys

class PhysicsWorld final : public EngineModule {
public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Engine& engine() const { return engine_; }
  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g);

  // Nearest hit along a ray; direction need not be unit length.
  std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfiniteDistance,
                                    const QueryFilter& filter = {});
  std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfiniteDistance, const QueryFilter& filter = {}) {
    return raycast(ray.origin, ray.direction, maxDistance, filter);
  }
  // Every collider along a ray, nearest first, one hit each. The vector is cleared first; the
  // span form keeps the nearest out.size() and returns how many it wrote.
  size_t raycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                    std::vector<RaycastHit>& out);
  size_t raycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                    std::span<RaycastHit> out);
  // Nearest hit on the segment from a to b.
  std::optional<RaycastHit> linecast(Vector3 a, Vector3 b, const QueryFilter& filter = {});
  // Colliders touching or inside the sphere; `out` is cleared first. Returns the count.
  size_t overlapSphere(Vector3 center, float radius, const QueryFilter& filter, std::vector<Collider*>& out);
  bool checkSphere(Vector3 center, float radius, const QueryFilter& filter = {});
  // Swept shapes: the first collider the sphere or capsule (cap centres p1, p2) runs into.
  // Colliders already overlapping the start are not reported.
  std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction,
                                       float maxDistance = kInfiniteDistance, const QueryFilter& filter = {});
  std::optional<RaycastHit> capsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                        float maxDistance = kInfiniteDistance, const QueryFilter& filter = {});

  // Brings the Bullet world in step with moved transforms; queries and steps do it themselves.
  void syncTransforms() { sync(false); }

  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  size_t touchingPairs() const { return pairs_.size(); }
  btDiscreteDynamicsWorld& bulletWorld();

  void fixedStep(float dt) override;
  void sceneUnloaded() override;

private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;
  struct Bullet;
  struct Pair {
    ObjectId a, b;  // colliders, a on the object with the lower serial
    uint32_t serialA = 0, serialB = 0;
    const btPersistentManifold* manifold = nullptr;
    int manifolds = 0;
    bool reported = false;  // entered (or judged not to be reported)
    bool silent = false;    // never reported: no exit either
    bool dirty = false;
    bool trigger = false;
    Vector3 relativeVelocity;  // b's velocity minus a's at first touch
  };
  struct Event {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
    ObjectId a, b;
    uint32_t serialA, serialB;
    Vector3 point, normal;  // normal from b toward a
    Vector3 relativeVelocity;
  };
  struct PendingHit {
    ObjectId controller, collider;
    uint32_t controllerSerial, colliderSerial;
    Vector3 point, normal, moveDirection;
    float moveLength;
  };
  struct HitRecord {
    Collider* collider;
    float fraction;
    Vector3 normal;
  };

  static void contactStarted(btPersistentManifold* const& m);
  static void contactEnded(btPersistentManifold* const& m);
  static PhysicsWorld* worldOf(const btCollisionObject* o);
  static Collider* colliderOf(const btCollisionObject* o, int childIndex);
  void manifoldStarted(const btPersistentManifold* m);
  void manifoldEnded(const btPersistentManifold* m);

  // Brings Bullet in step with the transforms: all of them, or only those moved since.
  void sync(bool full);
  void syncMoved(Transform& t);
  void syncBody(Rigidbody* b);
  // Something of `t` changed that the next query must see, though it did not move.
  void noteMoved(Transform& t) { moved_.add(t); }
  void writeBack();
  void processContacts();
  void dispatchEvents();
  void dispatchHits();
  Collider* live(ObjectId id, uint32_t serial) const;
  template <class F>
  void deliver(Collider* c, F&& f);

  // Membership, called by the components.
  void addCollider(Collider* c);
  void removeCollider(Collider* c, bool quiet);
  void place(Collider* c);
  void addStandalone(Collider* c, int category);
  void removeStandalone(Collider* c, bool keep = false);
  void poseStandalone(Collider* c, bool moved);
  void rebuildCollider(Collider* c);
  void syncCollider(Collider* c);
  void addBody(Rigidbody* b);
  void removeBody(Rigidbody* b, bool quiet);
  void addBodyToBullet(Rigidbody* b);
  void removeBodyFromBullet(Rigidbody* b);
  void wakeAround(Vector3 min, Vector3 max);
  void queueHit(const PendingHit& h) { hits_.push_back(h); }
  uint32_t newSerial() { return nextSerial_++; }

  bool queryAccepts(const Collider* c, const QueryFilter& f) const;
  static bool mayHit(const PhysicsWorld* w, const btBroadphaseProxy* p, const QueryFilter& f);
  std::optional<RaycastHit> sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                  float distance, const QueryFilter& filter);
  void collectRay(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter);
  RaycastHit makeHit(Collider* c, Vector3 point, Vector3 normal, float distance) const;

  Engine& engine_;
  std::unique_ptr<Bullet> bt_;
  Vector3 gravity_{0, -9.81f, 0};
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  MovedTransforms moved_;  // transforms with a collider or body that moved
  long long fullFrame_ = -1;  // the frame of the last full pass
  uint32_t nextSerial_ = 1;
  bool inQuery_ = false;

  PairTable<Pair> pairs_;
  struct Counted {};
  PairTable<Counted> counted_;  // manifolds whose start was seen, by address
  std::vector<Collider*> belowScratch_, wasScratch_;
  std::vector<uint64_t> dirty_;
  std::vector<Event> events_;
  std::vector<PendingHit> hits_, delivering_;
  std::vector<HitRecord> rayScratch_;
  std::vector<Collider*> overlapScratch_;
};

}  // namespace sx
