/*
 * Derives a world-space box from the object's position and uses it both for the inside test and to
 * place four box colliders around it. Start builds the walls once into walls_; enabling and
 * disabling later only switches those same objects. The box is recomputed on each call, while the
 * walls stay where Start put them.
 */
#include "game/world/utility/PlayArea.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace sx {
SX_COMPONENT(PlayArea);

void PlayArea::describe(Describe<PlayArea>& d) { d.SX_FIELD(center).SX_FIELD(size).SX_FIELD(wallThickness); }

void PlayArea::validate(const PlayArea& c, LoadContext& ctx) {
  // Negated so that a NaN side is refused too.
  if (!(c.size.x > 0 && c.size.y > 0 && c.size.z > 0)) {
    LoadContext::Scope s(ctx, "size");
    ctx.failMessage("every side must be above 0");
  }
  if (!(c.wallThickness > 0) || c.wallThickness > 1000) {
    LoadContext::Scope s(ctx, "wallThickness");
    ctx.failMessage("must be above 0 and at most 1000");
  }
}

Aabb PlayArea::box() const {
  Vector3 c = transform()->position() + center;
  Vector3 half = size * 0.5f;
  return {c - half, c + half};
}

bool PlayArea::contains(Vector3 p, float margin) const {
  Aabb b = box();
  // Edges count as inside; a margin above half a side leaves no point inside.
  return p.x >= b.min.x + margin && p.x <= b.max.x - margin && p.z >= b.min.z + margin && p.z <= b.max.z - margin;
}

std::vector<PlayArea*> PlayArea::active(Engine& engine) {
  std::vector<PlayArea*> out;
  for (PlayArea* a : engine.findObjectsOfType<PlayArea>())
    if (a->isActiveAndEnabled()) out.push_back(a);
  return out;
}

void PlayArea::OnEnable() {
  // Empty on the first enable, which comes before Start.
  for (Ref<GameObject>& w : walls_)
    if (w) w->setActive(true);
}

void PlayArea::Start() {
  // Walls in world space, as children of a plain object so that they do not scale with us.
  Aabb b = box();
  Vector3 c = b.center(), s = b.size();
  float t = wallThickness;
  struct Side {
    const char* name;
    Vector3 at, size;
  };
  // Centres sit half a thickness out, so inner faces lie on the box; north and south run longer to
  // close the corners. With the defaults at the origin, EdgeNorth is at z 52 and 108 long.
  const Side sides[] = {
      {"EdgeNorth", {c.x, c.y, b.max.z + t * 0.5f}, {s.x + 2 * t, s.y, t}},
      {"EdgeSouth", {c.x, c.y, b.min.z - t * 0.5f}, {s.x + 2 * t, s.y, t}},
      {"EdgeEast", {b.max.x + t * 0.5f, c.y, c.z}, {t, s.y, s.z}},
      {"EdgeWest", {b.min.x - t * 0.5f, c.y, c.z}, {t, s.y, s.z}},
  };
  for (const Side& side : sides) {
    GameObject* wall = engine().createObject(side.name);
    wall->isStatic = true;
    wall->layer = gameObject()->layer;
    wall->transform()->setPosition(side.at);
    wall->addComponent<BoxCollider>()->size = side.size;
    walls_.push_back(wall);
  }
}

void PlayArea::OnDisable() {
  for (Ref<GameObject>& w : walls_)
    if (w) w->setActive(false);
}

}  // namespace sx
