/*
 * Keeps a transform's local values as the source and its world values as a cache built on demand.
 * Setters write the local side and mark the whole subtree stale; getters rebuild through the
 * parents when the cache is stale. World setters first convert into the parent's space. The same
 * marking puts watched transforms on a MovedTransforms list, which take() later drains, so each
 * listed transform and its list point at each other until one lets go.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace sx {

// Room for a crowded street's moves in one frame, up front.
MovedTransforms::MovedTransforms() {
  list_.reserve(1024);
  taking_.reserve(1024);
}

MovedTransforms::~MovedTransforms() {
  clear();
}

void MovedTransforms::add(Transform& t) {
  if (t.listed_) return;
  t.listed_ = true;
  // Remembered even for a transform nobody watches, so that its destructor can find the list and
  // remove the entry.
  t.movedList_ = this;
  list_.push_back(&t);
}

void MovedTransforms::clear() {
  for (Transform* t : list_) {
    t->listed_ = false;
    // A watched transform keeps its pointer, as markDirty() dereferences it on the next move.
    if (!t->watches_) t->movedList_ = nullptr;
  }
  list_.clear();
  // Entries here were already unlisted when take() swapped them in, so dropping them is enough.
  taking_.clear();
}

void Transform::watchMoves(MovedTransforms& to) {
  ++watches_;
  movedList_ = &to;
}

void Transform::unwatchMoves() {
  if (watches_ > 0) --watches_;
  // While still listed, the pointer stays for the destructor to use.
  if (!watches_ && !listed_) movedList_ = nullptr;
}

Transform::~Transform() {
  // The list must not keep a dangling entry (one being taken is blanked, not moved up).
  if (!movedList_) return;
  if (listed_) std::erase(movedList_->list_, this);
  std::replace(movedList_->taking_.begin(), movedList_->taking_.end(), this, static_cast<Transform*>(nullptr));
}

// Goes down the subtree even where it is dirty already, so versions and move lists miss no change.
// Moving a parent with two leaf children bumps three versions.
void Transform::markDirty() {
  ++worldVersion_;
  dirty_ = true;
  if (watches_ && !listed_) movedList_->add(*this);
  for (Transform* c : children_) c->markDirty();
}

void Transform::updateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    Quaternion pr = parent_->rotation();
    Vector3 ps = parent_->lossyScale();
    // The parent's getters refresh its own cache first, so this climbs to the nearest clean
    // ancestor. With an unrotated parent at x = 10 and scale 2, local x = 1 lands at 12.
    worldPosition_ = parent_->position() + pr * Vector3::Scale(ps, localPosition_);
    worldRotation_ = (pr * localRotation_).normalized();
    worldScale_ = Vector3::Scale(ps, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  markDirty();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  markDirty();
}

Vector3 Transform::position() const {
  updateWorld();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  updateWorld();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  updateWorld();
  return worldScale_;
}

// An axis scaled to nearly zero gives 0 instead of infinity or NaN, which would otherwise spread
// to all descendants.
static Vector3 safeDivide(Vector3 v, Vector3 s) {
  auto d = [](float a, float b) { return std::fabs(b) < 1e-8f ? 0.0f : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

void Transform::setPosition(Vector3 p) {
  // Undoes updateWorld() in reverse order: subtract the position, unrotate, then unscale. World x
  // = 12 under a parent at 10 with scale 2 gives local 1.
  if (parent_) localPosition_ = safeDivide(parent_->rotation().inverse() * (p - parent_->position()), parent_->lossyScale());
  else localPosition_ = p;
  markDirty();
}

void Transform::setRotation(Quaternion q) {
  localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
  markDirty();
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
  setPosition(p);
  setRotation(q);
}

Vector3 Transform::transformPoint(Vector3 p) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), p);
}
Vector3 Transform::inverseTransformPoint(Vector3 p) const {
  return safeDivide(rotation().inverse() * (p - position()), lossyScale());
}
Vector3 Transform::transformVector(Vector3 v) const { return rotation() * Vector3::Scale(lossyScale(), v); }

void Transform::translate(Vector3 d, Space relativeTo) {
  // Self turns the offset but does not scale it, so the distance stays in world units.
  setPosition(position() + (relativeTo == Space::Self ? rotation() * d : d));
}

void Transform::rotate(Vector3 e, Space relativeTo) {
  Quaternion q = Quaternion::Euler(e);
  // Multiplying on the right turns about the object's own axes; the world case multiplies on the
  // left.
  if (relativeTo == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotate(Vector3 axis, float degrees, Space relativeTo) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
  Vector3 d = target - position();
  // A target at this position gives no direction to face, so the rotation stays.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
  // Parenting to itself or a descendant would close a loop, and root() and markDirty() would never
  // end.
  if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
  GameObject* go = gameObject();
  // Read before the link changes, since the new parent may alter it; parentChanged() receives the
  // old state.
  bool wasActive = go && go->activeInHierarchy();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    if (p) {
      localPosition_ = safeDivide(p->rotation().inverse() * (wp - p->position()), p->lossyScale());
      localRotation_ = (p->rotation().inverse() * wr).normalized();
      // On an axis where the new parent's scale is zero, the old world scale can't be kept and the
      // local one becomes 0.
      localScale_ = safeDivide(ws, p->lossyScale());
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  markDirty();
  if (go) go->parentChanged(wasActive);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts and "." stay at the current level, so "/Panel//Button" equals "Panel/Button" and
    // an empty path returns this transform.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject()->name == part) {
        // The first child of that name wins; a later namesake is not tried if the rest of the path
        // fails.
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::setSiblingIndex(int i) {
  if (!parent_) return;
  auto& c = parent_->children_;
  std::erase(c, this);
  // Clamped after the removal, so the size is a valid index meaning last: with three children, 9
  // becomes 2.
  i = std::clamp(i, 0, int(c.size()));
  c.insert(c.begin() + i, this);
}

}  // namespace sx
