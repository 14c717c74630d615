#pragma once
// What every AI's target search looks through: the objects tagged "Player" or "Ally" of this
// frame with their colliders, gathered once per frame however many characters search in it, so
// a search costs a few distance checks instead of a sphere query against the whole city. It
// also keeps the time spent searching, for the benchmark.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Math.h"

namespace sx {

class Collider;
class GameObject;

class TargetIndex final : public EngineModule {
public:
  explicit TargetIndex(Engine& engine) : engine_(engine) {
    targets_.reserve(16);
    scratch_.reserve(8);
  }
  // The engine's index, made on first use.
  static TargetIndex& of(Engine& engine);

  // The nearest (by squared distance) player or ally with a solid collider reaching into the
  // sphere, or null.
  GameObject* nearest(Vector3 centre, float radius);

  double searchSeconds = 0;  // time spent in nearest() since the engine started
  long long searches = 0;

  // Pointers are good for one frame only: objects go at its end.
  void endFrame() override { forget(); }
  void sceneUnloaded() override { forget(); }

private:
  void gather();
  void forget() {
    frame_ = -1;
    targets_.clear();
  }
  Engine& engine_;
  long long frame_ = -1;
  std::vector<GameObject*> targets_;
  std::vector<Collider*> scratch_;
};

}  // namespace sx
