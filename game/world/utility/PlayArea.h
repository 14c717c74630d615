#pragma once
// The box a level is played in. When it comes on it stands an invisible static wall on each of
// its four sides, so the creature, enemies and passers-by stay inside; the world drawn beyond
// it is scenery only. An area inside a quest's object bounds that quest alone (it is on only
// while the quest is); one on the scene bounds every quest. Sizes are units, the box centred
// on the object's position plus `center`, its floor at the bottom of `size`.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class Engine;

class PlayArea : public Behaviour {
public:
  Vector3 center;                  // offset of the box from the object
  Vector3 size{100, 60, 100};      // the inside of the box; the walls are as tall as it
  float wallThickness = 4;         // thick enough that a fast body does not tunnel through

  static void describe(Describe<PlayArea>& d);
  static void validate(const PlayArea& c, LoadContext& ctx);

  // The inside of the box in world space (the object is not expected to turn).
  Aabb box() const;
  // Inside on the ground plan (x and z); `margin` shrinks the box on every side.
  bool contains(Vector3 p, float margin = 0) const;
  // The areas that are on in the engine's scene.
  static std::vector<PlayArea*> active(Engine& engine);

  void Start() override;  // the walls are made here, from the box as it is then
  void OnEnable() override;
  void OnDisable() override;

private:
  std::vector<Ref<GameObject>> walls_;
};

}  // namespace sx
