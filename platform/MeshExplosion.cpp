#include "platform/MeshExplosion.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Codec.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/scene/JsonFile.h"

namespace sx {
SX_COMPONENT(MeshExplosion);

namespace {

// The physics world's broadphase groups (engine/physics/BulletBridge.h). A fragment is a
// dynamic body that pairs with solid level geometry only: born inside its prop's box and its
// neighbours, it would otherwise be shot out of them, and a cloud of them colliding with each
// other costs more than it shows.
constexpr int kGroupStatic = 1 << 0, kGroupDynamic = 1 << 2;
constexpr int kFragmentMask = kGroupStatic;

constexpr float kDensity = 300;         // kg per cubic metre: light, splintery street furniture
constexpr float kMinMass = 0.2f, kMaxMass = 40;
constexpr float kThinnest = 0.08f;      // metres; a flat part still gets a body this thick
constexpr int kMostCuts = 4;
constexpr float kLowest = -60;          // metres; a fragment that fell out of the city goes
constexpr float kSpin = 8;              // rad/s, at most, about a random axis
constexpr float kMostInherited = 15;    // m/s of the object's own flight a fragment takes on

btVector3 bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 sxv(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

// Size of a primitive at scale 1 (a cylinder is two units tall, like the renderer's).
Vector3 unitSize(PrimitiveMesh kind) {
  if (auto m = primitiveMesh(kind)) {
    Vector3 s = m->bounds.max - m->bounds.min;
    if (!m->bounds.empty()) return s;
  }
  return {1, 1, 1};
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The body points at the shape, so the shape is declared first and destroyed last. live means the
// slot is in use and ageing, while inWorld records whether Bullet holds the body, so that it is
// removed exactly once. scale is the full size from which the fade is worked out.
struct MeshExplosion::Fragment {
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btRigidBody> body;
  Ref<GameObject> view;
  Vector3 scale{1, 1, 1};
  float age = 0;
  bool live = false;
  bool inWorld = false;
};

void MeshExplosion::describe(Describe<MeshExplosion>& d) {
  d.SX_FIELD(poolSize)
      .SX_FIELD(maxPerObject)
      .SX_FIELD(lifetime)
      .SX_FIELD(fadeTime)
      .SX_FIELD(speed)
      .SX_FIELD(maxPiece)
      .op("Shatter", &MeshExplosion::ShatterNamed);
}

void MeshExplosion::validate(const MeshExplosion& m, LoadContext& ctx) {
  // The conditions say what must hold, so a NaN fails them too. The scope adds the field to the
  // load context while the message is reported.
  auto check = [&](bool ok, const char* field, const char* message) {
    if (ok) return;
    LoadContext::Scope s(ctx, field);
    ctx.failMessage(message);
  };
  check(m.poolSize >= 1 && m.poolSize <= 4096, "poolSize", "must be 1 to 4096");
  check(m.maxPerObject >= 1 && m.maxPerObject <= 64, "maxPerObject", "must be 1 to 64");
  check(m.lifetime > 0 && m.lifetime <= 120, "lifetime", "must be more than 0 and at most 120 seconds");
  check(m.fadeTime >= 0 && m.fadeTime <= m.lifetime, "fadeTime", "must be 0 to lifetime");
  check(m.speed >= 0 && m.speed <= 100, "speed", "must be 0 to 100");
  // cut divides by maxPiece, so the lower limit also keeps zero out.
  check(m.maxPiece >= 0.1f && m.maxPiece <= 100, "maxPiece", "must be 0.1 to 100");
}

MeshExplosion::MeshExplosion() = default;

// The bodies are taken out before the members are destroyed, or the physics world would keep
// pointers to freed bodies.
MeshExplosion::~MeshExplosion() { leaveWorld(); }

MeshExplosion& MeshExplosion::of(Engine& engine) {
  if (auto* m = engine.findObjectOfType<MeshExplosion>()) return *m;
  return *engine.createObject("MeshExplosion")->addComponent<MeshExplosion>();
}

void MeshExplosion::Awake() { makePool(); }

void MeshExplosion::Start() {
  // The level's models are read now, not on the frame the first copy of each shatters.
  for (MeshRenderer* r : engine().findObjectsOfType<MeshRenderer>(true))
    if (r->model.get() && !r->transform()->isChildOf(transform())) partsOf(r->model.name);
}

void MeshExplosion::makePool() {
  if (!pool_.empty()) return;
  physics_ = &engine().physics();
  pool_.reserve(size_t(poolSize));
  for (int i = 0; i < poolSize; ++i) {
    auto f = std::make_unique<Fragment>();
    f->shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    f->shape->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, f->shape.get(), inertia);
    info.m_friction = 0.7f;
    info.m_restitution = 0.25f;
    info.m_linearDamping = 0.05f;
    info.m_angularDamping = 0.3f;
    f->body = std::make_unique<btRigidBody>(info);
    GameObject* view = engine().createObject("Fragment" + std::to_string(i + 1), transform());
    view->addComponent<MeshRenderer>();
    view->setActive(false);
    f->view = view;
    pool_.push_back(std::move(f));
  }
  // Every fragment visits the world once, so the broadphase's blocks for all of them exist before
  // the first shatter instead of being asked for at the peak of a fight.
  btDiscreteDynamicsWorld& world = physics_->bulletWorld();
  for (auto& f : pool_) world.addRigidBody(f->body.get(), kGroupDynamic, kFragmentMask);
  for (auto& f : pool_) world.removeRigidBody(f->body.get());
}

int MeshExplosion::activeCount() const {
  return int(std::count_if(pool_.begin(), pool_.end(), [](const auto& f) { return f->live; }));
}

int MeshExplosion::movingCount() const {
  // Bullet puts bodies at rest to sleep, so live fragments lying still are not counted here.
  return int(std::count_if(pool_.begin(), pool_.end(), [](const auto& f) { return f->live && f->body->isActive(); }));
}

const std::vector<MeshExplosion::Part>& MeshExplosion::partsOf(const std::string& model) {
  // The empty entry goes in before the file is read, so a model without usable parts is remembered
  // as well and not read again at the next shatter.
  auto [it, fresh] = parts_.try_emplace(model);
  if (!fresh) return it->second;
  // The renderer drew this recipe already, so it reads; what cannot be used is skipped whole.
  const std::string shown = "models/" + model + ".json";
  try {
    Json doc = readJsonFile(engine().contentDir() / "models" / (model + ".json"), shown);
    LoadContext ctx;
    ctx.file = shown;
    const Json* parts = doc.is_object() && doc.contains("parts") ? &doc["parts"] : nullptr;
    if (!parts || !parts->is_array()) return it->second;
    LoadContext::Scope ps(ctx, "parts");
    for (size_t i = 0; i < parts->size(); ++i) {
      const Json& j = (*parts)[i];
      if (!j.is_object()) continue;
      LoadContext::Scope is(ctx, i);
      Part p;
      // A missing key leaves the Part's default untouched; the type of the target field picks the
      // codec.
      auto read = [&](const char* key, auto& out) {
        if (!j.contains(key)) return;
        LoadContext::Scope ks(ctx, key);
        Codec<std::decay_t<decltype(out)>>::load(j[key], out, ctx);
      };
      read("mesh", p.mesh);
      read("position", p.position);
      read("rotation", p.rotation);
      read("scale", p.scale);
      read("color", p.color);
      if (j.contains("texture") && j["texture"].is_string()) p.texture = j["texture"].get<std::string>();
      if (j.contains("node") && j["node"].is_string()) p.node = j["node"].get<std::string>();
      if (p.mesh != PrimitiveMesh::None) it->second.push_back(p);
    }
  } catch (const LoadError& e) {
    engine().log().warning(std::string("mesh explosion: ") + e.what() + "; the model breaks as one block");
    // Parts read before the error are dropped too. An empty list is what makes piecesOf fall back
    // to one block, where a partial list would lose the rest of the model.
    it->second.clear();
  }
  return it->second;
}

void MeshExplosion::piecesOf(const MeshRenderer& r, std::vector<Piece>& out) {
  Transform* t = r.transform();
  const Vector3 lossy = t->lossyScale();
  const Quaternion rot = t->rotation();
  auto place = [&](PrimitiveMesh mesh, Vector3 local, Quaternion localRot, Vector3 scale, Color color, std::string_view tex) {
    Piece p;
    p.mesh = mesh;
    p.position = t->transformPoint(local);
    p.rotation = rot * localRot;
    p.scale = Vector3::Scale(lossy, scale);
    p.color = color;
    p.texture = tex;
    out.push_back(std::move(p));
  };
  if (const Model* model = r.model.get()) {
    const std::vector<Part>& parts = partsOf(r.model.name);
    if (parts.empty()) {
      // One block the size of the model.
      Bounds b = model->bounds;
      if (b.empty()) return;
      place(PrimitiveMesh::Box, (b.min + b.max) * 0.5f, {}, b.max - b.min, r.color, {});
      return;
    }
    for (const Part& part : parts) {
      Vector3 at = part.position;
      if (!part.node.empty())
        for (const Model::Node& n : model->nodes)
          if (n.name == part.node) at = n.rest.multiplyPoint3x4(part.position);
      std::string_view tex = part.texture.empty() ? std::string_view(r.texture.name) : std::string_view(part.texture);
      place(part.mesh, at, part.rotation, part.scale, times(r.color, part.color), tex);
    }
  } else if (r.mesh != PrimitiveMesh::None) {
    place(r.mesh, {}, {}, {1, 1, 1}, r.color, r.texture.name);
  }
}

// Splits a piece along its longest side into equal lengths and leaves the other two sides whole.
// On a tie the first axis in x, y, z order is taken.
void MeshExplosion::cut(const Piece& p, std::vector<Piece>& out) const {
  Vector3 size = Vector3::Scale(unitSize(p.mesh), p.scale);
  float sides[3] = {std::abs(size.x), std::abs(size.y), std::abs(size.z)};
  int axis = int(std::max_element(sides, sides + 3) - sides);
  // With maxPiece 2, a side of 5 gives 3 pieces. A side of 12 would need 6 but gets 4 of length 3,
  // so pieces can stay longer than maxPiece.
  int n = std::clamp(int(std::ceil(sides[axis] / maxPiece)), 1, kMostCuts);
  Vector3 dir = axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward();
  Vector3 worldDir = p.rotation * dir;
  for (int i = 0; i < n; ++i) {
    Piece q = p;
    // For three pieces the offsets are -1/3, 0 and 1/3 of the side, which keeps the row centred on
    // the original piece.
    float offset = (float(i) + 0.5f) / float(n) - 0.5f;  // of the side's length
    q.position = p.position + worldDir * (offset * sides[axis]);
    (axis == 0 ? q.scale.x : axis == 1 ? q.scale.y : q.scale.z) /= float(n);
    out.push_back(std::move(q));
  }
}

int MeshExplosion::Shatter(GameObject& target) {
  if (pool_.empty()) makePool();
  if (pool_.empty() || !physics_) return 0;
  scratch_.clear();
  cutScratch_.clear();
  renderScratch_.clear();
  target.getComponentsInChildren(renderScratch_);
  for (MeshRenderer* r : renderScratch_) {
    // Disabled renderers are skipped and shattered ones are disabled below, so a second call on
    // the same object launches nothing unless its renderers were enabled again.
    if (!r->enabled() || r->transform()->isChildOf(transform())) continue;  // fragments stay whole
    piecesOf(*r, scratch_);
    r->setEnabled(false);  // the object is its fragments now
  }
  for (const Piece& p : scratch_) cut(p, cutScratch_);
  if (cutScratch_.empty()) return 0;

  // The biggest pieces fly; crumbs are left out when there are too many.
  auto volume = [](const Piece& p) {
    Vector3 size = Vector3::Scale(unitSize(p.mesh), p.scale);
    return std::abs(size.x * size.y * size.z);
  };
  // Limiting the count to the pool size keeps one shatter from taking back slots it has just
  // launched.
  size_t count = std::min(cutScratch_.size(), size_t(std::min(maxPerObject, int(pool_.size()))));
  // Stable, and in place: std::stable_sort would ask for a buffer on every shatter.
  for (size_t i = 1; i < cutScratch_.size(); ++i)
    for (size_t j = i; j > 0 && volume(cutScratch_[j]) > volume(cutScratch_[j - 1]); --j) std::swap(cutScratch_[j], cutScratch_[j - 1]);

  Vector3 centre;
  for (size_t i = 0; i < count; ++i) centre += cutScratch_[i].position;
  centre = centre * (1.0f / float(count));
  // A knocked prop's fragments keep its flight; a kinematic one's velocity is only where its
  // transform was last put, so it gives none.
  Vector3 inherited;
  if (Rigidbody* body = target.getComponent<Rigidbody>(); body && !body->isKinematic) inherited = body->velocity();
  // Non-finite values are dropped before the length is limited, since a NaN would pass that
  // comparison. A velocity of 30 m/s is cut to 15 in the same direction.
  if (!inherited.isFinite()) inherited = {};
  if (inherited.magnitude() > kMostInherited) inherited = inherited.normalized() * kMostInherited;

  for (size_t i = 0; i < count; ++i) {
    Fragment& f = *pool_[next_];
    // The ring hands out the slot launched longest ago. With 100 slots and next_ at 98, three
    // pieces take 98, 99 and 0, and any of these still in flight ends early.
    next_ = (next_ + 1) % pool_.size();
    launch(f, cutScratch_[i], centre, inherited);
  }
  return int(count);
}

void MeshExplosion::launch(Fragment& f, const Piece& p, Vector3 centre, Vector3 inherited) {
  // A live slot is retired first, because its body must be out of the world before its shape, mass
  // and pose are changed.
  if (f.live) retire(f);
  MeshRenderer* renderer = f.view ? f.view->getComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;  // someone removed this slot's object: the slot stays empty
  Random& rng = engine().random();
  btDiscreteDynamicsWorld& world = physics_->bulletWorld();

  Vector3 size = Vector3::Scale(unitSize(p.mesh), p.scale);
  // Mirrored scales are negative, so the absolute size is used. The minimum thickness applies to
  // the body alone; the view keeps the piece's own scale.
  size = {std::max(std::abs(size.x), kThinnest), std::max(std::abs(size.y), kThinnest), std::max(std::abs(size.z), kThinnest)};
  f.shape->setLocalScaling(bt(size));
  // A half-metre cube weighs 0.125 * 300 = 37.5 kg; a one-metre cube would weigh 300 and is held
  // to 40.
  float mass = std::clamp(size.x * size.y * size.z * kDensity, kMinMass, kMaxMass);
  btVector3 inertia;
  f.shape->calculateLocalInertia(mass, inertia);
  btRigidBody& b = *f.body;
  b.setMassProps(mass, inertia);
  b.updateInertiaTensor();
  btTransform pose(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w), bt(p.position));
  b.setWorldTransform(pose);
  // The body is reused, so its interpolation pose and velocity are overwritten as well; they would
  // otherwise still hold values from the previous flight.
  b.setInterpolationWorldTransform(pose);

  Vector3 out = p.position - centre;
  // A piece at the centre, such as the only one of its object, has no outward direction and gets a
  // random one.
  out = out.magnitude() > 1e-3f ? out.normalized() : rng.onUnitSphere();
  // The lift turns a level direction into one about 39 degrees upward. The sum cannot be zero,
  // because a unit vector and one of length 0.8 never cancel.
  out = (out + Vector3(0, 0.8f, 0)).normalized();
  Vector3 v = out * (speed * rng.range(0.6f, 1.2f)) + inherited;
  b.setLinearVelocity(bt(v));
  b.setInterpolationLinearVelocity(bt(v));
  b.setAngularVelocity(bt(rng.onUnitSphere() * rng.range(0.0f, kSpin)));
  b.clearForces();
  // The body may have fallen asleep in its last flight, so it is woken and its rest timer starts
  // again from zero.
  b.forceActivationState(ACTIVE_TAG);
  b.setDeactivationTime(0);
  // The body is added once its size, mass and pose are set, so the broadphase starts with the
  // right box.
  world.addRigidBody(&b, kGroupDynamic, kFragmentMask);
  f.inWorld = true;

  MeshRenderer& r = *renderer;
  r.mesh = p.mesh;
  r.model = {};
  r.color = p.color;
  r.texture = {};
  if (!p.texture.empty()) {
    r.texture.name = p.texture;
    r.texture.ptr = engine().loadAsset<Texture>(p.texture);
    // When the texture cannot be loaded its name is cleared too, and the fragment keeps just its
    // colour.
    if (!r.texture.ptr) r.texture = {};
  }
  f.scale = p.scale;
  GameObject& view = *f.view;
  view.transform()->setPositionAndRotation(p.position, p.rotation);
  view.transform()->setLocalScale(p.scale);
  // The view is shown only after it has been placed, so a reused slot does not appear at its old
  // position.
  view.setActive(true);
  f.age = 0;
  f.live = true;
}

// Frees the slot for reuse but keeps its body and view; nothing is deallocated here.
void MeshExplosion::retire(Fragment& f) {
  if (f.inWorld && physics_) physics_->bulletWorld().removeRigidBody(f.body.get());
  f.inWorld = false;
  f.live = false;
  // A scene being unloaded takes the views with it.
  if (GameObject* v = f.view.get(); v && !gameObject()->destroyQueued()) v->setActive(false);
}

void MeshExplosion::Update() {
  const float dt = engine().time().deltaTime();
  for (auto& fp : pool_) {
    Fragment& f = *fp;
    if (!f.live) continue;
    f.age += dt;
    const btTransform& pose = f.body->getWorldTransform();
    Vector3 at = sxv(pose.getOrigin());
    // Finiteness needs its own test, because a NaN height is not below kLowest. A view removed by
    // other code ends the fragment as well.
    if (f.age >= lifetime || at.y < kLowest || !at.isFinite() || !f.view) {
      retire(f);
      continue;
    }
    Transform* t = f.view->transform();
    const float left = lifetime - f.age;
    // With a fadeTime of 2 and 0.5 seconds left the view is a quarter of its full size. A fadeTime
    // of 0 never divides, as left is above 0 here. Shrinking comes before the sleep test, so
    // fragments at rest fade too.
    if (left < fadeTime) t->setLocalScale(f.scale * (left / fadeTime));
    // A fragment Bullet put to sleep has not moved since its last pose.
    if (!f.body->isActive()) continue;
    btQuaternion q = pose.getRotation();
    t->setPositionAndRotation(at, Quaternion(float(q.x()), float(q.y()), float(q.z()), float(q.w())));
  }
}

void MeshExplosion::OnDisable() {
  for (auto& f : pool_)
    if (f->live) retire(*f);
}

// Unlike retire, this leaves the views alone, so it does not depend on them when the component is
// being destroyed. physics_ is null if the pool was never made, and then there is nothing to
// remove.
void MeshExplosion::leaveWorld() {
  if (!physics_) return;
  for (auto& f : pool_)
    if (f->inWorld) {
      physics_->bulletWorld().removeRigidBody(f->body.get());
      f->inWorld = false;
    }
}

}  // namespace sx
