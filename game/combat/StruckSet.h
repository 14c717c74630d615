#pragma once
// The characters one volume has already struck. A character is struck once, whichever of its
// colliders the volume touches: the creature's controller capsule and its trigger shell are one
// body to a bite, a punch or a shot, not two.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class Collider;

class StruckSet {
public:
  StruckSet() { struck_.reserve(16); }

  // Who a touch of this collider strikes: the object that carries the character's status (the
  // collider's own object or the nearest parent with one), else the collider's object.
  static GameObject& owner(Collider& touched);
  static GameObject& owner(GameObject& touched);

  // True the first time the character is met, and remembers it; false after that.
  bool strike(GameObject& character);
  bool struck(const GameObject& character) const;
  // A fresh volume (a pooled copy taken again) has struck nobody.
  void clear() { struck_.clear(); }
  size_t size() const { return struck_.size(); }

private:
  std::vector<ObjectId> struck_;
};

}  // namespace sx
