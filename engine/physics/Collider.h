#pragma once
// Colliders give objects a shape for contacts, triggers and queries. A collider with a Rigidbody
// on its object or a parent is part of that body; otherwise it is static, or moved by its
// transform (moving the transform keeps the physics world in step). Sizes scale with the
// transform's lossy scale. Shape fields edited at run time take effect at the next physics step.
//
// Scene fields, every collider: "isTrigger", "friction" (0.6), "bounciness" (0).
//   BoxCollider:     "center" [0,0,0], "size" [1,1,1]
//   SphereCollider:  "center", "radius" 0.5
//   CapsuleCollider: "center", "radius" 0.5, "height" 2, "direction" 0/1/2 = X/Y/Z (1)
//   MeshCollider:    "primitive" ("Cube", "Plane", "Quad", "Sphere", "Cylinder") or "vertices"
//                    [[x,y,z]...] with "indices" [i0,i1,i2...]; "convex" false
// Zero or negative sizes are load errors.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionObject;
class btCollisionShape;
class btTriangleMesh;
class btBvhTriangleMeshShape;

namespace sx {

class PhysicsWorld;

class Collider : public Behaviour {
public:
  bool isTrigger = false;
  Vector3 center;  // offset of the shape in the object's space (not used by MeshCollider)
  float friction = 0.6f;
  float bounciness = 0.0f;

  Collider();
  ~Collider() override;
  static void describe(Describe<Collider>& d);
  static void validate(const Collider& c, LoadContext& ctx);

  // The body this collider is part of; null for static and trigger-only colliders.
  Rigidbody* attachedRigidbody() const { return body_; }
  // Enabled, on an active object and taking part in the simulation.
  bool inWorld() const { return world_ != nullptr; }
  PhysicsWorld* world() const { return world_; }
  // World-space box around the shape (empty when not in the world).
  Aabb bounds() const;

  void OnEnable() override;
  void OnDisable() override;

protected:
  static constexpr int kMaxParams = 10;
  // The Bullet shape for this lossy scale; `convex` when it must be convex (moving bodies).
  virtual std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) = 0;
  // The numbers the shape is made from; a change rebuilds it. Returns how many were written.
  virtual int shapeParams(float* out) const = 0;
  // Where the shape sits in the object's space (scaled).
  virtual Vector3 shapeOffset(Vector3 scale) const { return Vector3::Scale(center, scale); }
  // For destructors of subclasses whose members the shape points into.
  void leaveWorldQuietly();
  // How the shape's offset turns with its object: a controller's capsule stays upright and
  // where it is when the object leans (a body tilted by the ground), turning with its heading only.
  Quaternion offsetTurn(Quaternion objectRotation) const;

private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  friend class CharacterController;
  struct Placement;

  Rigidbody* findBody() const;
  bool paramsChanged() const;
  void takeParams();

  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;  // part of this body's shape
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object when not part of a body
  uint32_t serial_ = 0;                        // changes on every registration
  int category_ = 0;
  size_t slot_ = 0;
  uint32_t version_ = ~0u;  // transform version last seen
  bool controller_ = false;
  bool trigger_ = false;  // isTrigger as applied
  bool refusedPose_ = false;
  bool placed_ = false;  // has had its place (a body or its own object) worked out
  Vector3 scale_{1, 1, 1};
  Vector3 relPos_;  // pose relative to the body when part of one
  Quaternion relRot_;
  float params_[kMaxParams] = {};
  int paramCount_ = 0;
  // A standalone collider switched off keeps its Bullet object and shape, and takes them again
  // when switched on unchanged (same kind, parameters and scale).
  bool kept_ = false;
  int keptCategory_ = 0;
  Vector3 keptScale_;
  float keptParams_[kMaxParams] = {};
  int keptCount_ = 0;
};

class BoxCollider final : public Collider {
public:
  Vector3 size{1, 1, 1};
  static void describe(Describe<BoxCollider>& d);
  static void validate(const BoxCollider& c, LoadContext& ctx);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;
};

class SphereCollider final : public Collider {
public:
  float radius = 0.5f;
  static void describe(Describe<SphereCollider>& d);
  static void validate(const SphereCollider& c, LoadContext& ctx);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;
};

class CapsuleCollider final : public Collider {
public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis: 0 X, 1 Y, 2 Z
  static void describe(Describe<CapsuleCollider>& d);
  static void validate(const CapsuleCollider& c, LoadContext& ctx);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;
};

// A triangle mesh for static level geometry; on a moving body (or when `convex`) its convex hull.
class MeshCollider final : public Collider {
public:
  std::string primitive;  // built-in mesh name, or empty to use vertices/indices
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle
  bool convex = false;

  MeshCollider();
  ~MeshCollider() override;
  static void describe(Describe<MeshCollider>& d);
  static void validate(const MeshCollider& c, LoadContext& ctx);
  // Names accepted by `primitive`.
  static const std::vector<std::string>& primitiveNames();
  // Vertices and indices of a built-in mesh; false for an unknown name.
  static bool primitiveMesh(const std::string& name, std::vector<Vector3>& verts, std::vector<int>& tris);
  // Call after editing vertices or indices of a collider in the world.
  void refreshMesh() { ++meshRevision_; }

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;
  Vector3 shapeOffset(Vector3) const override { return {}; }

private:
  std::unique_ptr<btTriangleMesh> mesh_;
  std::unique_ptr<btBvhTriangleMeshShape> bvh_;  // unscaled; scaled copies wrap it
  int builtRevision_ = -1;
  int meshRevision_ = 0;
};

}  // namespace sx
