#pragma once
// Position, rotation and scale in a hierarchy. World values are cached and recomputed when the
// transform or one of its parents changed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

enum class Space { World, Self };

class Transform;

// Transforms that moved since the list was last taken, each listed once: lets a system that
// follows a few transforms of many (physics) look only at those that moved.
class MovedTransforms {
public:
  MovedTransforms();
  MovedTransforms(const MovedTransforms&) = delete;
  MovedTransforms& operator=(const MovedTransforms&) = delete;
  ~MovedTransforms();
  // Lists `t` unless it is listed already.
  void add(Transform& t);
  bool empty() const { return list_.empty(); }
  // Calls f on each listed transform, unlisting it first; what moves meanwhile is listed again
  // and taken in the same call.
  template <class F>
  void take(F&& f);
  // Unlists everything.
  void clear();

private:
  friend class Transform;
  std::vector<Transform*> list_, taking_;
};

class Transform final : public Component {
public:
  static void describe(Describe<Transform>&) {}

  // Local values, relative to the parent.
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vector3 p);
  void setLocalRotation(Quaternion q);
  void setLocalScale(Vector3 s);
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }

  // World values.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void setPosition(Vector3 p);
  void setRotation(Quaternion q);
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  void setPositionAndRotation(Vector3 p, Quaternion q);

  // Directions of the object's axes in world space: +Z, +X, +Y.
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void setForward(Vector3 f) { setRotation(Quaternion::LookRotation(f)); }

  Vector3 transformPoint(Vector3 p) const;
  Vector3 inverseTransformPoint(Vector3 p) const;
  Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
  Vector3 transformVector(Vector3 v) const;

  void translate(Vector3 d, Space relativeTo = Space::Self);
  void rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  void rotateAround(Vector3 point, Vector3 axis, float degrees);
  void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { lookAt(target.position(), worldUp); }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale unless worldPositionStays is false.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* getChild(int i) const { return i >= 0 && i < childCount() ? children_[size_t(i)] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // Child by name or slash-separated path ("Panel/Button").
  Transform* find(std::string_view path) const;
  Transform* root();
  bool isChildOf(const Transform* other) const;
  int siblingIndex() const;
  void setSiblingIndex(int i);

  // Bumped whenever the world placement changes; physics follows moved transforms with it.
  uint32_t worldVersion() const { return worldVersion_; }
  // While watched, every move of this transform (or a parent) lists it in `to`. Counted: each
  // watch is matched by one unwatch; all watches of a transform name the same list.
  void watchMoves(MovedTransforms& to);
  void unwatchMoves();

  ~Transform() override;

private:
  friend class Engine;
  friend class SceneLoader;
  friend class GameObject;
  void markDirty();
  void updateWorld() const;

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_{1, 1, 1};
  mutable bool dirty_ = true;
  uint32_t worldVersion_ = 0;
  uint32_t watches_ = 0;
  MovedTransforms* movedList_ = nullptr;  // set while watched or listed
  bool listed_ = false;
  friend class MovedTransforms;
};

template <class F>
void MovedTransforms::take(F&& f) {
  for (int round = 0; round < 8 && !list_.empty(); ++round) {
    taking_.swap(list_);
    for (Transform* t : taking_) t->listed_ = false;
    for (size_t i = 0; i < taking_.size(); ++i)
      if (Transform* t = taking_[i]) f(*t);
    taking_.clear();
  }
}

}  // namespace sx
