/*
 * Keeps Bullet's world in step with the engine's colliders and bodies, runs the fixed step, turns
 * contact changes into callbacks and answers ray, overlap and sweep queries. A solid collider
 * below a rigid body becomes part of that body's compound; controllers, triggers and the rest each
 * get a collision object of their own. A step copies transforms in, simulates, writes poses back
 * and only then sorts out contacts and runs callbacks. Bullet's contact callbacks merely count
 * manifolds per pair and queue the pair as dirty, so game code never runs inside the simulation.
 * Events and hits hold object ids with serials, which are looked up again just before each
 * delivery. Queries call sync() first, so they see transforms changed since the last step.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HeightField.h"
#include "engine/physics/Rigidbody.h"

namespace sx {

using namespace phys;

namespace {
// Queries accept an infinite distance, but Bullet needs a finite end point; nothing further than
// 100000 units along the way is reported.
constexpr float kMaxQueryDistance = 1e5f;

// The smaller serial goes in the high half, so the order of the sides does not matter: (7, 3) and
// (3, 7) both give 3 << 32 | 7. PairTable reserves key 0 for empty slots, so the two serials must
// not both be 0.
uint64_t pairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }
// For a collider that is part of a body this is the body's serial, not the collider's. The round
// trip through int keeps all 32 bits.
uint32_t serialOf(const btCollisionObject* o) { return uint32_t(o->getUserIndex3()); }

// The solver's working lists start with room for a crowded street's contacts (a shattered
// building's fragments on top of a fight), so a new peak of them does not grow the lists in play.
struct RoomySolver : btSequentialImpulseConstraintSolver {
  static constexpr int kBodies = 1024, kContacts = 1024;
  RoomySolver() {
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    // The friction lists get twice the contacts' room, enough for two friction directions per
    // contact.
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
  }
};

// The broadphase's pair list and its hash table grow together, by doubling, only as pairs are
// added; pairs of stand-in proxies, added and removed once, leave room for a city's pairs.
void roomForPairs(btOverlappingPairCache& cache, btDispatcher& dispatcher) {
  constexpr int kPairs = 4096;
  // Index 0 is the common partner of the others, hence one proxy more than there are pairs. Ids
  // must differ, because the pair cache hashes and orders pairs by them.
  std::vector<btBroadphaseProxy> proxies(kPairs + 1);
  for (int i = 0; i <= kPairs; ++i) {
    proxies[size_t(i)].m_uniqueId = i + 1;
    // All bits set in both group and mask let the pair through the cache's collision filter; a
    // filtered pair would not be added and would make no room.
    proxies[size_t(i)].m_collisionFilterGroup = -1;
    proxies[size_t(i)].m_collisionFilterMask = -1;
  }
  for (int i = 1; i <= kPairs; ++i) cache.addOverlappingPair(&proxies[0], &proxies[size_t(i)]);
  // The proxies die with this function, so each pair has to leave the cache again or it would keep
  // pointers to freed memory. Bullet's arrays keep their capacity when emptied, which is the room
  // wanted here.
  for (int i = 1; i <= kPairs; ++i) cache.removeOverlappingPair(&proxies[0], &proxies[size_t(i)], &dispatcher);
}

}  // namespace

// The member order matters: each part is built from those above it, and destruction runs in
// reverse. The world therefore goes before the solver, broadphase and dispatcher it points to, and
// before fieldContacts, which must outlive the collision algorithms.
struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  phys::FieldContacts fieldContacts{dispatcher};
  btDbvtBroadphase broadphase;
  RoomySolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Bullet() { roomForPairs(*broadphase.getOverlappingPairCache(), dispatcher); }
};

// Defined here so that the core engine does not depend on the physics library.
PhysicsWorld& Engine::physics() {
  // Made on first use, so an engine that never asks for physics has no Bullet world.
  if (auto* w = module<PhysicsWorld>()) return *w;
  return addModule<PhysicsWorld>(*this);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bt_(std::make_unique<Bullet>()) {
  // Links the heap that serves Bullet (set before main): objects come and go without the system.
  (void)phys::bulletUsesBlockHeap();
  bt_->world.setGravity(toBt(gravity_));
  // Still things keep their boxes; whatever moves updates its own box.
  bt_->world.setForceUpdateAllAabbs(false);
  // A box that moved is paired with its neighbours at the next step, not at every move: a
  // character moves its capsule several times a frame and only the step reads the pairs.
  bt_->broadphase.m_deferedcollide = true;
  // These hooks are globals of Bullet, shared by all worlds in the process, which is why both
  // functions are static and find their world through the objects in the manifold.
  gContactStartedCallback = &PhysicsWorld::contactStarted;
  gContactEndedCallback = &PhysicsWorld::contactEnded;
  // Room up front, so a steady step allocates nothing.
  pairs_.reserve(4096);
  counted_.reserve(4096);
  dirty_.reserve(1024);
  events_.reserve(256);
  hits_.reserve(1024);  // a hundred characters, each blocked by a few things
  // Swapped with hits_ at each delivery, so both lists need the same room.
  delivering_.reserve(1024);
  rayScratch_.reserve(64);
}

// Each removal takes the last entry off its list, which ends the loops. Colliders go first, so
// they leave their bodies while those still exist; the quiet flag also drops the Bullet objects
// that would otherwise be kept for a later return.
PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the module let go of it without callbacks.
  while (!colliders_.empty()) removeCollider(colliders_.back(), true);
  while (!bodies_.empty()) removeBody(bodies_.back(), true);
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bt_->world; }

// A refused value leaves the old gravity in force, both here and in Bullet.
void PhysicsWorld::setGravity(Vector3 g) {
  if (!g.isFinite()) {
    engine_.log().error("PhysicsWorld: refused a non-finite gravity");
    return;
  }
  gravity_ = g;
  bt_->world.setGravity(toBt(g));
  for (Rigidbody* b : bodies_)
    if (b->applied_.useGravity && b->dynamic()) {
      // Bullet's own setGravity passes over sleeping bodies, so each dynamic body that uses
      // gravity is given the new value here and woken; otherwise a resting one would go on
      // ignoring the change.
      b->body_->setGravity(toBt(g));
      b->body_->activate(true);
    }
}

// ---- membership -----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider* c) {
  c->world_ = this;
  // Remembered as a flag, so later code can tell controllers apart with a plain test and cast
  // statically.
  c->controller_ = dynamic_cast<CharacterController*>(c) != nullptr;
  c->serial_ = newSerial();
  // The collider's index in colliders_, which lets removeCollider() take it out without a search.
  c->slot_ = colliders_.size();
  colliders_.push_back(c);
  c->takeParams();
  Transform* t = c->transform();
  t->watchMoves(moved_);
  moved_.add(*t);  // fields set just after adding count before the next query
  c->version_ = t->worldVersion();
  c->scale_ = t->lossyScale();
  if (c->controller_) static_cast<CharacterController*>(c)->needsRecover_ = true;
  if (!finite(c->scale_) || !finite(t->position()) || !finite(t->rotation())) {
    engine_.log().error("Collider: refused a non-finite position, rotation or scale", c->gameObject()->logPath());
    // The collider stays registered but unplaced. The flag keeps syncCollider() from logging the
    // same thing again, and once the pose is finite syncCollider() places the collider, because
    // placed_ is still false.
    c->refusedPose_ = true;
    return;
  }
  place(c);
}

void PhysicsWorld::removeCollider(Collider* c, bool quiet) {
  // Out of Bullet while still ours, so ending contacts are counted off.
  if (c->body_) c->body_->detach(c, quiet);
  // Unless quiet, the object and shape stay with the collider, so switching it on again with the
  // same settings can skip building them.
  removeStandalone(c, !quiet);
  size_t i = c->slot_;
  // The last entry fills the gap: removing B from [A, B, C, D] leaves [A, D, C] with D's slot now
  // 1. Removing the last entry assigns it to itself, so the slot is written before pop_back()
  // while the index is still valid.
  colliders_[i] = colliders_.back();
  colliders_[i]->slot_ = i;
  colliders_.pop_back();
  c->transform()->unwatchMoves();
  c->world_ = nullptr;
  c->placed_ = false;
}

// Decides where a collider lives and moves it there: into a body's compound, or into an object of
// its own with one of four categories. It can be called again at any time; when the collider is
// already in the right place nothing is touched and its contacts go on.
void PhysicsWorld::place(Collider* c) {
  c->placed_ = true;
  // Controllers and triggers are never part of a compound, even below a body.
  Rigidbody* want = c->controller_ || c->trigger_ ? nullptr : c->findBody();
  int cat = 0;
  // A trigger below a body still gets its own object, but in a category that counts as moving,
  // since it rides with the body.
  if (!want) cat = c->controller_ ? CatController : !c->trigger_ ? CatStatic : c->findBody() ? CatBodyTrigger : CatStaticTrigger;
  if (want && c->body_ == want) return;
  // A kept object does not count as placed, as it is out of Bullet's world and has to be added
  // again.
  if (!want && !c->body_ && c->object_ && !c->kept_ && c->category_ == cat) return;
  if (c->body_) c->body_->detach(c, false);
  else if (!c->kept_ || want) removeStandalone(c);  // a kept object is out of Bullet already
  if (want) want->attach(c);
  else addStandalone(c, cat);
}

// Builds the collider's own Bullet object, or takes the kept one back, then poses it and adds it
// to the world.
void PhysicsWorld::addStandalone(Collider* c, int cat) {
  // The kept object is used again only if the category, the scale and every shape parameter equal
  // those saved when it was taken out; any difference means the old shape no longer fits.
  const bool reuse = c->kept_ && c->object_ && c->shape_ && c->keptCategory_ == cat && c->keptScale_ == c->scale_ &&
                     c->keptCount_ == c->paramCount_ &&
                     std::equal(c->params_, c->params_ + c->paramCount_, c->keptParams_);
  c->kept_ = false;
  c->category_ = cat;
  std::unique_ptr<btCollisionObject> o;
  if (reuse) {
    o = std::move(c->object_);
  } else {
    // The object goes first because it holds a plain pointer to the shape.
    c->object_.reset();
    c->shape_.reset();
    c->shape_ = c->makeShape(c->scale_, c->trigger_);
    // Without a shape the collider has no object; poseStandalone() and removeStandalone() both
    // accept that.
    if (!c->shape_) return;
    o = std::make_unique<btCollisionObject>();
  }
  o->setCollisionShape(c->shape_.get());
  bool moving = cat == CatController || cat == CatBodyTrigger;
  // Kinematic objects are moved by the engine and not by the solver; things not expected to move
  // are static and start asleep.
  int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c->trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setFriction(c->friction);
  o->setRestitution(c->bounciness);
  o->setUserPointer(c);
  o->setUserIndex(kTag);
  o->setUserIndex2(kKindCollider);
  o->setUserIndex3(int(c->serial_));
  o->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c->object_ = std::move(o);
  // Posed before it is added, so Bullet computes its first box at the right place. There is no
  // broadphase proxy yet, so this call only sets the transforms and wakes nothing.
  poseStandalone(c, false);
  bt_->world.addCollisionObject(c->object_.get(), cat, maskFor(cat));
}

// With keep set, the object and shape stay on the collider together with the settings they were
// built from, for addStandalone() to compare. Otherwise both are freed.
void PhysicsWorld::removeStandalone(Collider* c, bool keep) {
  // Leaving Bullet ends the object's manifolds, so its pairs count off and nothing stale is left.
  if (c->object_ && c->object_->getBroadphaseHandle()) bt_->world.removeCollisionObject(c->object_.get());
  if (keep && c->object_ && c->shape_ && !c->body_) {
    c->kept_ = true;
    c->keptCategory_ = c->category_;
    c->keptScale_ = c->scale_;
    c->keptCount_ = c->paramCount_;
    std::copy(c->params_, c->params_ + c->paramCount_, c->keptParams_);
    return;
  }
  c->kept_ = false;
  c->object_.reset();
  // While body_ is set the shape is in use by that body's compound, so only the standalone object
  // may go.
  if (!c->body_) c->shape_.reset();
}

// Moves the collider's own object to where its transform says. `moved` is false for the first
// placing, which must not wake anything.
void PhysicsWorld::poseStandalone(Collider* c, bool moved) {
  btCollisionObject* o = c->object_.get();
  if (!o) return;
  Transform* t = c->transform();
  Quaternion q = t->rotation();
  Vector3 centre = t->position() + c->offsetTurn(q) * c->shapeOffset(c->scale_);
  // A controller's capsule stays upright: the turn of its transform moves the offset centre but
  // does not tilt the shape.
  btTransform tr = toBt(centre, c->controller_ ? Quaternion{} : q);
  btBroadphaseProxy* proxy = o->getBroadphaseHandle();
  btVector3 oldMin(0, 0, 0), oldMax(0, 0, 0);
  if (proxy) {
    oldMin = proxy->m_aabbMin;
    oldMax = proxy->m_aabbMax;
  }
  o->setWorldTransform(tr);
  o->setInterpolationWorldTransform(tr);
  // Not in the world yet: adding the object will compute its box.
  if (!proxy) return;
  // The constructor switched off Bullet's update of all boxes, so a still object's box changes
  // only through this call. Without it, queries and pairs would go on using the old place.
  bt_->world.updateSingleAabb(o);
  if (moved && o->isStaticObject()) {
    // Something static that moves stays awake, so resting bodies it meets get looked at; solid
    // ones also wake the bodies around them.
    o->forceActivationState(ACTIVE_TAG);
  }
  // The woken region joins the old box and the new one, as bodies may have rested where the
  // collider was. One moving from x 0..2 to 5..7 wakes everything dynamic within 0..7. Triggers
  // have other categories and support nothing, so they do not come here.
  if (moved && c->category_ == CatStatic) {
    btVector3 mn = proxy->m_aabbMin, mx = proxy->m_aabbMax;
    mn.setMin(oldMin);
    mx.setMax(oldMax);
    wakeAround(toSx(mn), toSx(mx));
  }
}

void PhysicsWorld::wakeAround(Vector3 mn, Vector3 mx) {
  // Bodies resting on something that moved must notice.
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      // Forced activation also restarts the sleep timer, giving the body time to start falling
      // before it can doze off again.
      if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } waker;
  bt_->broadphase.aabbTest(toBt(mn), toBt(mx), waker);
}

// Swaps in a new shape after a change of scale or settings. The serials stay the same, so a pair
// that the next step finds touching again goes on as before and sends no second enter.
void PhysicsWorld::rebuildCollider(Collider* c) {
  if (Rigidbody* b = c->body_) {
    // The order matters: the body leaves Bullet before its compound changes, and the compound lets
    // go of its children before the shape is freed, since it only holds plain pointers to them.
    removeBodyFromBullet(b);
    b->clearCompound();
    c->shape_.reset();
    c->shape_ = c->makeShape(c->scale_, true);
    b->rebuildShape();
  } else {
    removeStandalone(c);
    addStandalone(c, c->category_);
  }
}

void PhysicsWorld::addBody(Rigidbody* b) {
  b->world_ = this;
  b->serial_ = newSerial();
  b->slot_ = bodies_.size();
  bodies_.push_back(b);
  b->transform()->watchMoves(moved_);
  moved_.add(*b->transform());
  // A body that was removed and comes back takes up its kept compound, which saves an allocation.
  b->compound_ = b->keptCompound_ ? std::move(b->keptCompound_) : std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound_.get());
  if (b->keptBody_) {
    // Built afresh in the same memory: no motion or sleep state carries over.
    btRigidBody* kept = b->keptBody_.release();
    // The memory is released from its owner, the old body is destroyed in place, and a new one is
    // built at the same address. The reset below then owns it again, so it must not be freed in
    // between.
    kept->~btRigidBody();
    b->body_.reset(new (kept) btRigidBody(info));
  } else {
    b->body_ = std::make_unique<btRigidBody>(info);
  }
  b->body_->setUserPointer(b);
  b->body_->setUserIndex(kTag);
  b->body_->setUserIndex2(kKindBody);
  b->body_->setUserIndex3(int(b->serial_));
  b->applied_ = {};
  b->compoundUsed_ = true;
  b->com_ = {};
  b->refresh();
  b->version_ = b->transform()->worldVersion();
  // Colliders below now belong to this body (or, triggers, ride with it).
  belowScratch_.clear();
  b->gameObject()->getComponentsInChildren(belowScratch_);
  // Colliders not yet placed are left alone; they look for their body when they are placed
  // themselves.
  for (size_t i = 0; i < belowScratch_.size(); ++i)
    if (Collider* c = belowScratch_[i]; c->world_ == this && c->placed_) place(c);
  if (!b->inBullet_) b->rebuildShape();
  // Makes the first writeBack() write a dynamic body's pose even if it is already asleep by then.
  b->wasActive_ = true;
}

// Takes a body out and finds new homes for its colliders. Unless quiet, the Bullet body and
// compound are kept for addBody() to use again; quiet removal frees everything and places nothing.
void PhysicsWorld::removeBody(Rigidbody* b, bool quiet) {
  removeBodyFromBullet(b);
  b->clearCompound();
  std::vector<Collider*>& was = wasScratch_;
  // A copy is taken because attached_ is emptied before the colliders are dealt with.
  was.assign(b->attached_.begin(), b->attached_.end());
  b->attached_.clear();
  for (Collider* c : was) c->body_ = nullptr;
  size_t i = b->slot_;
  bodies_[i] = bodies_.back();
  bodies_[i]->slot_ = i;
  bodies_.pop_back();
  b->transform()->unwatchMoves();
  b->world_ = nullptr;
  if (quiet) {
    // The body points to the compound, so it is freed first; the colliders' shapes follow further
    // down, when no compound refers to them any more.
    b->body_.reset();
    b->compound_.reset();
  } else {
    b->keptBody_ = std::move(b->body_);
    b->keptCompound_ = std::move(b->compound_);
  }
  if (quiet) {
    for (Collider* c : was) c->shape_.reset();
    was.clear();
    return;
  }
  // What was part of the body, or rode with it, finds its new place.
  belowScratch_.clear();
  b->gameObject()->getComponentsInChildren(belowScratch_);
  for (size_t i = 0; i < belowScratch_.size(); ++i)
    if (Collider* c = belowScratch_[i]; c->world_ == this && c->placed_) place(c);
  // Catches former parts that the search below the body's object did not reach. Those already
  // placed by the loop above have a body or an object and are skipped.
  for (size_t i = 0; i < was.size(); ++i)
    if (Collider* c = was[i]; c->world_ == this && !c->body_ && !c->object_) place(c);
  was.clear();
}

void PhysicsWorld::addBodyToBullet(Rigidbody* b) {
  // Harmless to call twice, and for a body that has not been built.
  if (b->inBullet_ || !b->body_) return;
  int cat = b->applied_.isKinematic ? CatKinematic : CatDynamic;
  bt_->world.addRigidBody(b->body_.get(), cat, maskFor(cat));
  b->inBullet_ = true;
}

void PhysicsWorld::removeBodyFromBullet(Rigidbody* b) {
  if (!b->inBullet_) return;
  bt_->world.removeRigidBody(b->body_.get());
  b->inBullet_ = false;
}

// ---- keeping in step ------------------------------------------------------------------------

void PhysicsWorld::sync(bool full) {
  // Shapes and settings typed into fields are looked at in full once a frame and at each step;
  // in between only what moved, or was added, is.
  long long frame = engine_.time().frameCount();
  if (!full && frame == fullFrame_) {
    // Only transforms reported since the last call are visited, so repeated queries in one frame
    // cost little.
    moved_.take([this](Transform& t) { syncMoved(t); });
    return;
  }
  fullFrame_ = frame;
  // The full pass below looks at everything, so the list of moved transforms has nothing to add.
  moved_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(colliders_[i]);
  for (size_t i = 0; i < bodies_.size(); ++i) syncBody(bodies_[i]);
}

void PhysicsWorld::syncMoved(Transform& t) {
  // Colliders before bodies, as the full pass has it: a body's shape is built from them.
  const auto& comps = t.gameObject()->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* c = dynamic_cast<Collider*>(comps[i].get()); c && c->world_ == this) {
      syncCollider(c);
      // The collider's body may sit on another object that did not move and so would not be
      // visited; its shape is rebuilt now. A body on this same object is handled by the loop
      // below.
      if (Rigidbody* b = c->body_; b && b->shapeDirty_ && b->transform() != &t) b->rebuildShape();
    }
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* b = dynamic_cast<Rigidbody*>(comps[i].get()); b && b->world_ == this) syncBody(b);
}

void PhysicsWorld::syncBody(Rigidbody* b) {
  // Settings come first, then the shape, then the pose, so the pose is applied to a body that is
  // already up to date.
  b->refresh();
  if (b->shapeDirty_) b->rebuildShape();
  b->syncFromTransform();
}

// Compares one collider with what was last applied and does the least that brings Bullet up to
// date: place it anew, rebuild its shape, move its object, or mark its body's shape as dirty.
void PhysicsWorld::syncCollider(Collider* c) {
  Transform* t = c->transform();
  bool params = c->paramsChanged();
  uint32_t v = t->worldVersion();
  if (!params && v == c->version_) return;
  // Stored even when the pose is refused below, so a bad pose is not examined again until the
  // transform or the settings change. Until then the collider stays at its last good pose.
  c->version_ = v;
  Vector3 s = t->lossyScale(), p = t->position();
  Quaternion q = t->rotation();
  if (!finite(s) || !finite(p) || !finite(q)) {
    if (!c->refusedPose_)
      engine_.log().error("Collider: refused a non-finite position, rotation or scale", c->gameObject()->logPath());
    c->refusedPose_ = true;
    return;
  }
  c->refusedPose_ = false;
  // Compared before takeParams() takes the new fields in. A controller never counts as a trigger,
  // whatever its field says.
  bool triggerChanged = c->trigger_ != (c->isTrigger && !c->controller_);
  if (params) c->takeParams();
  if (!c->placed_ || triggerChanged) {
    // A different kind of collider now: its old contacts end without callbacks.
    if (c->body_) c->body_->detach(c, false);
    removeStandalone(c);
    // The new serial makes live() fail for the old pair, so it ends without an exit and a later
    // touch is reported as a new one.
    if (triggerChanged) c->serial_ = newSerial();
    c->scale_ = s;
    place(c);
  } else if (params || !(s == c->scale_)) {
    c->scale_ = s;
    rebuildCollider(c);
  } else if (!c->body_) {
    if (c->controller_ && c->object_) {
      // An upright capsule only turned: nothing to place or push out of.
      Vector3 centre = p + c->offsetTurn(q) * c->shapeOffset(c->scale_);
      if ((toSx(c->object_->getWorldTransform().getOrigin()) - centre).sqrMagnitude() < 1e-12f) return;
      poseStandalone(c, true);
      static_cast<CharacterController*>(c)->needsRecover_ = true;  // put somewhere by hand
    } else {
      poseStandalone(c, true);
    }
  } else if (c->gameObject() != c->body_->gameObject()) {
    // A child collider moved on its body.
    Transform* bt = c->body_->transform();
    // The pose relative to the body is what the compound stores. When body and child move together
    // it stays the same, and the shape need not be rebuilt.
    Quaternion qi = bt->rotation().inverse();
    Vector3 rp = qi * (p - bt->position());
    Quaternion rr = (qi * q).normalized();
    // The limits are 0.0001 units of distance and about 0.16 degrees of turn, which keeps rounding
    // in the transforms from causing rebuilds. The absolute value is needed because q and -q are
    // the same rotation.
    if ((rp - c->relPos_).sqrMagnitude() > 1e-8f || std::fabs(Quaternion::Dot(rr, c->relRot_)) < 0.999999f)
      c->body_->shapeDirty_ = true;
  }
}

void PhysicsWorld::writeBack() {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody* b = bodies_[i];
    if (!b->inBullet_) continue;
    bool write;
    if (b->dynamic()) {
      // One more write as it falls asleep: the last step moved it too.
      bool active = b->body_->isActive();
      write = active || b->wasActive_;
      // Kept for the next step: a body active in the last step and asleep now is written once
      // more, and after that not until it wakes.
      b->wasActive_ = active;
    } else {
      // A kinematic body follows its transform, so it is written back only when it was given a
      // target position or rotation.
      write = b->hasTargetPos_ || b->hasTargetRot_;
    }
    if (!write) continue;
    b->writeToTransform();
  }
}

// The order is fixed: transforms go in, the simulation runs, and poses come out before any
// callback, so game code sees objects where this step left them. Controller hits come last.
void PhysicsWorld::fixedStep(float dt) {
  sync(true);
  // With zero substeps Bullet simulates exactly dt in one step, with no time carried over and no
  // interpolation; the fixed rate is the caller's business.
  bt_->world.stepSimulation(dt, 0);
  writeBack();
  processContacts();
  dispatchEvents();
  dispatchHits();
}

// Reports still waiting are dropped and not delivered into the next scene.
void PhysicsWorld::sceneUnloaded() {
  hits_.clear();
  events_.clear();
}

// ---- contacts -------------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::worldOf(const btCollisionObject* o) {
  // Objects without the engine's tag, such as the temporary probe of overlapSphere(), belong to no
  // world.
  if (!o || o->getUserIndex() != kTag) return nullptr;
  if (o->getUserIndex2() == kKindBody) return static_cast<Rigidbody*>(o->getUserPointer())->world_;
  return static_cast<Collider*>(o->getUserPointer())->world_;
}

// For a body, `child` is the index of the part within its compound; for a standalone collider it
// is not used.
Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int child) {
  if (!o || o->getUserIndex() != kTag) return nullptr;
  if (o->getUserIndex2() == kKindBody) return static_cast<Rigidbody*>(o->getUserPointer())->colliderAt(child);
  return static_cast<Collider*>(o->getUserPointer());
}

namespace {
// Only the linear velocity counts, so spin adds nothing at the contact point. Anything that is
// neither a rigid body nor a controller is taken to be at rest.
Vector3 velocityOf(const btCollisionObject* o) {
  if (const btRigidBody* rb = btRigidBody::upcast(o)) return toSx(rb->getLinearVelocity());
  if (o->getUserIndex() == kTag && o->getUserIndex2() == kKindCollider)
    if (auto* cc = dynamic_cast<CharacterController*>(static_cast<Collider*>(o->getUserPointer()))) return cc->velocity();
  return {};
}
}  // namespace

void PhysicsWorld::contactStarted(btPersistentManifold* const& m) {
  PhysicsWorld* w = worldOf(m->getBody0());
  if (!w || w != worldOf(m->getBody1()) || w->inQuery_) return;
  // Each manifold is counted at most once, by its address, so starts and ends stay balanced
  // however often Bullet calls.
  if (!w->counted_.tryEmplace(uint64_t(reinterpret_cast<uintptr_t>(m))).second) return;
  w->manifoldStarted(m);
}

void PhysicsWorld::contactEnded(btPersistentManifold* const& m) {
  PhysicsWorld* w = worldOf(m->getBody0());
  // A manifold that was never counted, for instance one from a query, is not in the table and must
  // not lower the pair's count.
  if (!w || !w->counted_.erase(uint64_t(reinterpret_cast<uintptr_t>(m)))) return;
  w->manifoldEnded(m);
}

void PhysicsWorld::manifoldStarted(const btPersistentManifold* m) {
  const btCollisionObject* o0 = m->getBody0();
  const btCollisionObject* o1 = m->getBody1();
  uint64_t key = pairKey(serialOf(o0), serialOf(o1));
  auto [entry, fresh] = pairs_.tryEmplace(key);
  Pair& p = *entry;
  // The callback comes with the first point of a manifold already stored; its indices tell which
  // parts of a compound touched.
  const btManifoldPoint& pt = m->getContactPoint(0);
  Collider* c0 = colliderOf(o0, pt.m_index0);
  Collider* c1 = colliderOf(o1, pt.m_index1);
  // The side with the lower serial is always `a`. processContacts() relies on this for the sign of
  // the normal.
  if (serialOf(o1) < serialOf(o0)) {
    std::swap(c0, c1);
    std::swap(o0, o1);
  }
  auto sameCollider = [](ObjectId id, uint32_t serial, const Collider* c) {
    return c ? c->id() == id && c->serial_ == serial : !id;
  };
  if (!fresh && p.manifolds == 0 && !(sameCollider(p.a, p.serialA, c0) && sameCollider(p.b, p.serialB, c1))) {
    // The body stayed but a collider on it was switched off and on (or replaced) since the pair
    // last touched: what touches now is a new pair, not the old one going on.
    const bool queued = p.dirty;
    // The queued flag survives the reset, as the key is still in dirty_ and would otherwise be
    // listed twice.
    p = Pair{};
    p.dirty = queued;
    fresh = true;
  }
  if (fresh) {
    if (c0) p.a = c0->id(), p.serialA = c0->serial_;
    if (c1) p.b = c1->id(), p.serialB = c1->serial_;
    p.trigger = (c0 && c0->trigger_) || (c1 && c1->trigger_);
    // This is b's velocity minus a's, as the receiver a should see it: with a at 2 and b at -3
    // along an axis it is -5. Bullet finds contacts before it solves them, so this is the speed
    // before the collision changes it.
    p.relativeVelocity = velocityOf(o1) - velocityOf(o0);
  }
  // Two bodies can share several manifolds, for example through several parts of a compound. The
  // pair touches as long as the count is above zero: 0, 1, 2, 1 is a single touch.
  ++p.manifolds;
  p.manifold = m;
  if (!p.dirty) {
    p.dirty = true;
    dirty_.push_back(key);
  }
}

void PhysicsWorld::manifoldEnded(const btPersistentManifold* m) {
  const uint64_t key = pairKey(serialOf(m->getBody0()), serialOf(m->getBody1()));
  Pair* entry = pairs_.find(key);
  if (!entry) return;
  Pair& p = *entry;
  --p.manifolds;
  // Bullet reuses or frees the manifold after this, so the pointer may not be kept.
  if (p.manifold == m) p.manifold = nullptr;
  if (!p.dirty) {
    p.dirty = true;
    dirty_.push_back(key);
  }
}

// An id alone is not enough: a collider that was switched off and on has the same id but a new
// serial, and counts as a different one here.
Collider* PhysicsWorld::live(ObjectId id, uint32_t serial) const {
  auto* c = static_cast<Collider*>(Object::find(id));
  return c && c->world_ == this && c->serial_ == serial ? c : nullptr;
}

namespace {
// The body a collider moves with, if any; parts of one owner never report each other.
const Rigidbody* ownerOf(const Collider* c) { return c->attachedRigidbody(); }
}  // namespace

// Compares each changed pair's state after the step with what was reported before. A pair that
// parted and met again within the step is still touching and sends nothing; one that met and
// parted unreported is simply erased. No callback runs here, so the table and the queue change
// only by this loop's own hand.
void PhysicsWorld::processContacts() {
  for (uint64_t key : dirty_) {
    Pair* entry = pairs_.find(key);
    if (!entry) continue;
    Pair& p = *entry;
    p.dirty = false;
    bool touching = p.manifolds > 0;
    Collider* a = live(p.a, p.serialA);
    Collider* b = live(p.b, p.serialB);
    if (!a || !b) {
      // One side was switched off or destroyed: no exit, nothing later.
      if (touching) p.reported = p.silent = true;
      else pairs_.erase(key);
      continue;
    }
    if (touching && !p.reported) {
      // Set for silent pairs too, so the decision is made once per touch and holds until the two
      // part.
      p.reported = true;
      // A trigger is not attached to a body, so the one it rides with has to be looked up.
      const Rigidbody* oa = a->trigger_ ? a->findBody() : ownerOf(a);
      const Rigidbody* ob = b->trigger_ ? b->findBody() : ownerOf(b);
      // Parts of one object or body never report each other; solid pairs need a dynamic body.
      p.silent = a->gameObject() == b->gameObject() || (oa && oa == ob) ||
                 (!p.trigger && !((oa && !oa->applied_.isKinematic) || (ob && !ob->applied_.isKinematic)));
      // The silent pair stays in the table until its manifolds are gone, and then leaves without
      // an exit.
      if (p.silent) continue;
      Event ev{p.trigger ? Event::TriggerEnter : Event::CollisionEnter, p.a, p.b, p.serialA, p.serialB, {}, {}, p.relativeVelocity};
      if (const btPersistentManifold* m = p.manifold; m && m->getNumContacts() > 0) {
        // The smallest distance is the deepest point, as overlap is negative: among 0.01, -0.03
        // and -0.01 the second is taken.
        int deepest = 0;
        for (int i = 1; i < m->getNumContacts(); ++i)
          if (m->getContactPoint(i).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = i;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        // The two surfaces overlap at the contact, so the point halfway between them is reported.
        ev.point = toSx((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
        // Bullet's normal points from body 1 toward body 0; ours from b toward a.
        bool aIsBody0 = serialOf(m->getBody0()) <= serialOf(m->getBody1());
        ev.normal = toSx(pt.m_normalWorldOnB) * (aIsBody0 ? 1.0f : -1.0f);
      }
      events_.push_back(ev);
    } else if (!touching) {
      if (p.reported && !p.silent && p.trigger)
        events_.push_back({Event::TriggerExit, p.a, p.b, p.serialA, p.serialB, {}, {}, {}});
      pairs_.erase(key);
    }
  }
  dirty_.clear();
}

// Calls f for each component of the collider's object, then of its body's object if that is
// another one. A callback that throws a std::exception is logged, and the remaining components
// still get theirs.
template <class F>
void PhysicsWorld::deliver(Collider* c, F&& f) {
  auto to = [&](GameObject* go) {
    // By index: a callback may add components.
    for (size_t i = 0; i < go->components().size(); ++i) {
      Component* comp = go->components()[i].get();
      try {
        f(comp);
      } catch (const std::exception& e) {
        engine_.log().error(comp->type().name + " physics callback failed: " + e.what(), go->logPath());
      }
    }
  };
  GameObject* go = c->gameObject();
  to(go);
  if (Rigidbody* rb = c->trigger_ ? c->findBody() : c->attachedRigidbody(); rb && rb->gameObject() != go) to(rb->gameObject());
}

void PhysicsWorld::dispatchEvents() {
  if (events_.empty()) return;
  // The first pass delivers trigger events, the second collisions, so all triggers of a step come
  // before its collisions.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < events_.size(); ++i) {
      // A copy, since a callback can lead to sceneUnloaded(), which empties events_; the loop then
      // ends at its next size check.
      const Event ev = events_[i];
      bool trigger = ev.kind != Event::CollisionEnter;
      if (trigger != (pass == 0)) continue;
      Collider* a = live(ev.a, ev.serialA);
      Collider* b = live(ev.b, ev.serialB);
      if (!a || !b) continue;
      if (ev.kind == Event::TriggerEnter) {
        deliver(a, [&](Component* c) { c->OnTriggerEnter(*b); });
        // The first side's callbacks may have switched off or destroyed either collider, so both
        // are looked up again before the other side is told.
        if ((a = live(ev.a, ev.serialA)) && (b = live(ev.b, ev.serialB))) deliver(b, [&](Component* c) { c->OnTriggerEnter(*a); });
      } else if (ev.kind == Event::TriggerExit) {
        deliver(a, [&](Component* c) { c->OnTriggerExit(*b); });
        if ((a = live(ev.a, ev.serialA)) && (b = live(ev.b, ev.serialB))) deliver(b, [&](Component* c) { c->OnTriggerExit(*a); });
      } else {
        auto report = [](Collider* self, Collider* other, Vector3 point, Vector3 normal, Vector3 relVel) {
          Collision col;
          col.collider = other;
          col.gameObject = other->gameObject();
          col.transform = other->transform();
          col.rigidbody = other->attachedRigidbody();
          col.thisCollider = self;
          col.point = point;
          col.normal = normal;
          col.relativeVelocity = relVel;
          return col;
        };
        Collision forA = report(a, b, ev.point, ev.normal, ev.relativeVelocity);
        deliver(a, [&](Component* c) { c->OnCollisionEnter(forA); });
        if ((a = live(ev.a, ev.serialA)) && (b = live(ev.b, ev.serialB))) {
          // The same contact seen from b: normal and velocity change sign, the point does not. If
          // a is pushed up, b is pushed down.
          Collision forB = report(b, a, ev.point, -ev.normal, -ev.relativeVelocity);
          deliver(b, [&](Component* c) { c->OnCollisionEnter(forB); });
        }
      }
    }
  }
  events_.clear();
}

void PhysicsWorld::dispatchHits() {
  if (hits_.empty()) return;
  delivering_.swap(hits_);  // hits from Moves made inside callbacks wait for the next step
  for (const PendingHit& h : delivering_) {
    auto* cc = static_cast<CharacterController*>(live(h.controller, h.controllerSerial));
    Collider* col = live(h.collider, h.colliderSerial);
    // Either side may have gone since the Move that recorded the hit; such a hit is dropped.
    if (!cc || !col) continue;
    ControllerColliderHit hit;
    hit.controller = cc;
    hit.collider = col;
    hit.gameObject = col->gameObject();
    hit.transform = col->transform();
    hit.rigidbody = col->attachedRigidbody();
    hit.point = h.point;
    hit.normal = h.normal;
    hit.moveDirection = h.moveDirection;
    hit.moveLength = h.moveLength;
    GameObject* go = cc->gameObject();
    for (size_t i = 0; i < go->components().size(); ++i) {
      Component* comp = go->components()[i].get();
      try {
        comp->OnControllerColliderHit(hit);
      } catch (const std::exception& e) {
        engine_.log().error(comp->type().name + " physics callback failed: " + e.what(), go->logPath());
      }
    }
  }
  // Emptied but not shrunk, so the two lists trade places every time without new allocations.
  delivering_.clear();
}

// ---- queries --------------------------------------------------------------------------------

bool PhysicsWorld::queryAccepts(const Collider* c, const QueryFilter& f) const {
  if (!c || c->world_ != this) return false;
  int layer = c->gameObject()->layer;
  // The range is checked first, because shifting a 32-bit value by 32 or more is undefined. Layer
  // 3 with mask 8 passes: 8 >> 3 leaves bit 0 set.
  if (layer < 0 || layer >= 32 || !((f.layerMask >> unsigned(layer)) & 1u)) return false;
  return f.hitTriggers || !c->trigger_;
}

// Standalone colliders are judged whole; a body's parts one by one as they are hit.
bool PhysicsWorld::mayHit(const PhysicsWorld* w, const btBroadphaseProxy* p, const QueryFilter& f) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (o->getUserIndex() != kTag) return false;
  if (o->getUserIndex2() == kKindCollider) return w->queryAccepts(static_cast<const Collider*>(o->getUserPointer()), f);
  // A compound may mix layers, so the body as a whole is let through and queryAccepts() decides
  // about the part that was hit.
  return true;
}

RaycastHit PhysicsWorld::makeHit(Collider* c, Vector3 point, Vector3 normal, float distance) const {
  RaycastHit h;
  h.point = point;
  h.normal = normal;
  h.distance = distance;
  h.collider = c;
  h.gameObject = c->gameObject();
  h.transform = c->transform();
  h.rigidbody = c->attachedRigidbody();
  return h;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter) {
  Vector3 d = direction.normalized();
  // The negated test refuses NaN as well as zero and negative distances. A unit direction has a
  // squared length of 1, so 0.5 tells it from one too short to normalise.
  if (!origin.isFinite() || d.sqrMagnitude() < 0.5f || !(maxDistance > 0)) return std::nullopt;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  sync(false);
  struct First : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* w;
    const QueryFilter* f;
    Collider* hit = nullptr;
    btVector3 normal{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* p) const override { return mayHit(w, p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      Collider* c = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      // Returning the current limit unchanged lets the ray go on, so a collider the filter refuses
      // does not hide those behind it.
      if (!w->queryAccepts(c, *f) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      // Shortens the ray to this hit, so Bullet can skip whatever lies further away.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hit = c;
      normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.w = this;
  cb.f = &filter;
  bt_->world.rayTest(toBt(origin), toBt(origin + d * dist), cb);
  if (!cb.hit) return std::nullopt;
  float at = dist * float(cb.m_closestHitFraction);
  return makeHit(cb.hit, origin + d * at, toSx(cb.normal).normalized(), at);
}

// Fills rayScratch_ with the ray's hits, nearest first. Each call overwrites the list, so callers
// copy out what they need at once.
void PhysicsWorld::collectRay(Vector3 origin, Vector3 d, float dist, const QueryFilter& filter) {
  rayScratch_.clear();
  sync(false);
  struct All : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* w;
    const QueryFilter* f;
    std::vector<HitRecord>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return mayHit(w, p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      Collider* c = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      if (!w->queryAccepts(c, *f)) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      float t = float(r.m_hitFraction);
      for (HitRecord& h : *out)
        if (h.collider == c) {  // one hit per collider: the nearest
          if (t < h.fraction) h = {c, t, toSx(n)};
          // The limit is never lowered here, so the ray runs its full length and reports
          // everything on it.
          return m_closestHitFraction;
        }
      out->push_back({c, t, toSx(n)});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
  } cb;
  cb.w = this;
  cb.f = &filter;
  cb.out = &rayScratch_;
  bt_->world.rayTest(toBt(origin), toBt(origin + d * dist), cb);
  // Bullet reports hits in the order of its tree, not by distance.
  std::sort(rayScratch_.begin(), rayScratch_.end(), [](const HitRecord& x, const HitRecord& y) { return x.fraction < y.fraction; });
}

size_t PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                                std::vector<RaycastHit>& out) {
  out.clear();
  Vector3 d = direction.normalized();
  if (!origin.isFinite() || d.sqrMagnitude() < 0.5f || !(maxDistance > 0)) return 0;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  collectRay(origin, d, dist, filter);
  for (const HitRecord& h : rayScratch_) out.push_back(makeHit(h.collider, origin + d * (dist * h.fraction), h.normal.normalized(), dist * h.fraction));
  return out.size();
}

// Writes into the caller's span without growing it and returns the number written: with 3 slots
// and 8 hits, the 3 nearest. Slots beyond that are left as they were.
size_t PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                                std::span<RaycastHit> out) {
  Vector3 d = direction.normalized();
  if (!origin.isFinite() || d.sqrMagnitude() < 0.5f || !(maxDistance > 0)) return 0;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  collectRay(origin, d, dist, filter);
  size_t n = std::min(out.size(), rayScratch_.size());
  for (size_t i = 0; i < n; ++i) {
    const HitRecord& h = rayScratch_[i];
    out[i] = makeHit(h.collider, origin + d * (dist * h.fraction), h.normal.normalized(), dist * h.fraction);
  }
  return n;
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vector3 a, Vector3 b, const QueryFilter& filter) {
  Vector3 d = b - a;
  float len = d.magnitude();
  if (!(len > 1e-6f)) return std::nullopt;
  // The length serves as the maximum distance, so nothing beyond b is hit; raycast() normalises
  // the direction itself.
  return raycast(a, d, len, filter);
}

size_t PhysicsWorld::overlapSphere(Vector3 center, float radius, const QueryFilter& filter, std::vector<Collider*>& out) {
  out.clear();
  if (!center.isFinite() || !(radius >= 0) || !std::isfinite(radius)) return 0;
  sync(false);
  // A radius of zero is allowed and tests as good as a point, but the shape needs some size.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(toBt(center, Quaternion{}));
  struct Collect : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* w;
    const QueryFilter* f;
    const btCollisionObject* probe;
    std::vector<Collider*>* out;
    bool needsCollision(btBroadphaseProxy* p) const override { return mayHit(w, p, *f); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
      // Bullet also reports near misses within its contact margin; a positive distance means a
      // gap, not an overlap.
      if (cp.getDistance() > 0) return 0;
      // Bullet may hand over the two objects in either order, so the probe has to be recognised
      // first.
      bool probeIsA = a->getCollisionObject() == probe;
      Collider* c = probeIsA ? colliderOf(b->getCollisionObject(), indexB) : colliderOf(a->getCollisionObject(), indexA);
      // One collider can give several contact points but belongs in the list only once.
      if (w->queryAccepts(c, *f) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return 0;
    }
  } cb;
  cb.w = this;
  cb.f = &filter;
  cb.probe = &probe;
  cb.out = &out;
  // While this is set, contactStarted() ignores what it is told, so a query's contacts do not
  // become game events.
  inQuery_ = true;
  bt_->world.contactTest(&probe, cb);
  inQuery_ = false;
  return out.size();
}

bool PhysicsWorld::checkSphere(Vector3 center, float radius, const QueryFilter& filter) {
  // Uses a list kept in the world, so a check allocates only when it finds more than ever before.
  return overlapSphere(center, radius, filter, overlapScratch_) > 0;
}

// Moves a convex shape from one pose to another and returns the nearest hit. `distance` must be
// the length of that motion, since the hit's fraction is multiplied by it: 0.25 of 8 gives 2.
std::optional<RaycastHit> PhysicsWorld::sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                              float distance, const QueryFilter& filter) {
  sync(false);
  struct First : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* w;
    const QueryFilter* f;
    Collider* hit = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* p) const override { return mayHit(w, p, *f); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      Collider* c = colliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      // Already overlapping at the start: not a hit along the way.
      if (!w->queryAccepts(c, *f) || r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      hit = c;
      normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Despite its name, this point is already in world space and needs no turning, unlike the
      // normal.
      point = r.m_hitPointLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.w = this;
  cb.f = &filter;
  bt_->world.convexSweepTest(&shape, from, to, cb);
  if (!cb.hit) return std::nullopt;
  return makeHit(cb.hit, toSx(cb.point), toSx(cb.normal).normalized(), distance * float(cb.m_closestHitFraction));
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   const QueryFilter& filter) {
  Vector3 d = direction.normalized();
  if (!origin.isFinite() || d.sqrMagnitude() < 0.5f || !(maxDistance > 0) || !(radius > 0) || !std::isfinite(radius))
    return std::nullopt;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  return sweep(sphere, toBt(origin, {}), toBt(origin + d * dist, {}), dist, filter);
}

std::optional<RaycastHit> PhysicsWorld::capsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                    float maxDistance, const QueryFilter& filter) {
  Vector3 d = direction.normalized();
  if (!p1.isFinite() || !p2.isFinite() || d.sqrMagnitude() < 0.5f || !(maxDistance > 0) || !(radius > 0) ||
      !std::isfinite(radius))
    return std::nullopt;
  Vector3 axis = p2 - p1;
  float len = axis.magnitude();
  // Ends this close give no usable axis to turn toward, and the shape is practically a sphere
  // anyway.
  if (len < 1e-5f) return sphereCast((p1 + p2) * 0.5f, radius, direction, maxDistance, filter);
  float dist = std::min(maxDistance, kMaxQueryDistance);
  Vector3 mid = (p1 + p2) * 0.5f;
  Quaternion q = Quaternion::FromToRotation(Vector3::up(), axis);
  // Bullet measures a capsule's height between the cap centres and lays it along Y. Centres 1
  // apart with radius 0.5 make a capsule 2 tall, so the radius is not added to len.
  btCapsuleShape capsule(radius, len);
  return sweep(capsule, toBt(mid, q), toBt(mid + d * dist, q), dist, filter);
}

}  // namespace sx
