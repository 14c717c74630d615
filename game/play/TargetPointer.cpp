#include "game/play/TargetPointer.h"

#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "game/world/vehicles/Effects.h"
#include "game/world/vehicles/VehicleHealth.h"

namespace sx {
SX_COMPONENT(TargetPointer);

void TargetPointer::describe(Describe<TargetPointer>& d) { d.SX_FIELD(size).SX_FIELD(margin).SX_FIELD(color); }

void TargetPointer::validate(const TargetPointer& c, LoadContext& ctx) {
  if (!(c.size > 0 && c.size <= 360)) {
    LoadContext::Scope s(ctx, "size");
    ctx.failMessage("must be above 0 and at most 360 pixels");
  }
  if (!(c.margin >= 0 && c.margin <= 360)) {
    LoadContext::Scope s(ctx, "margin");
    ctx.failMessage("must be from 0 to 360 pixels");
  }
}

std::string TargetPointer::pictureFor(float degrees) {
  int k = int(std::lround(degrees / 22.5f)) % 16;
  if (k < 0) k += 16;
  return "pointer_" + std::to_string(k);
}

namespace {

// Where a thing is looked for on screen: a little above its feet.
Vector3 aimPoint(const GameObject& go) { return go.transform()->position() + Vector3{0, 1.5f, 0}; }

bool onScreen(const Camera& cam, Vector3 p) {
  Vector3 s = cam.worldToScreenPoint(p);
  return s.z > 0 && s.x >= 0 && s.x <= Camera::kScreenWidth && s.y >= 0 && s.y <= Camera::kScreenHeight;
}

}  // namespace

void TargetPointer::LateUpdate() {
  pointing_ = {};
  QuestManager* quest = QuestManager::ins.get();
  Camera* cam = Camera::main(engine());
  // Only while the quest is played: its buttons are up.
  if (!quest || !cam || !quest->GameBtns || !quest->GameBtns->activeInHierarchy() || !quest->Player) return;
  const int q = quest->currentQuest;
  auto goal = [&](const std::vector<int>& list) { return q >= 0 && q < int(list.size()) ? list[size_t(q)] : 0; };
  const bool kills = quest->enemyDead < goal(quest->EnemyKillInLevel);
  const bool wrecks = quest->objectDestroyed < goal(quest->ObjectsDestroyInLevel);
  if (!kills && !wrecks) return;

  Vector3 from = quest->Player->transform()->position();
  GameObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  bool anyInSight = false;
  auto consider = [&](GameObject* go) {
    if (!go || !go->activeInHierarchy()) return;
    if (onScreen(*cam, aimPoint(*go))) anyInSight = true;
    float d = Vector3::Distance(go->transform()->position(), from);
    if (d < best) {
      best = d;
      nearest = go;
    }
  };
  if (kills) {
    // The quest's own enemies first; a passer-by may count too, but is not what it asks for.
    // Without any of its own left (they come from elsewhere), whatever counts.
    Transform* own = q < int(quest->Quest.size()) && quest->Quest[size_t(q)] ? quest->Quest[size_t(q)]->transform() : nullptr;
    auto inside = [own](const GameObject* go) {
      for (const Transform* t = go->transform(); t; t = t->parent())
        if (t == own) return true;
      return false;
    };
    engine().findObjectsOfType(statuses_);
    for (bool ownOnly : {true, false}) {
      for (StatusC* s : statuses_) {
        GameObject* go = s->gameObject();
        if (!s->dead && s->health > 0 && go->compareTag("Enemy") && killCountsForQuest(q, go->name) && (!ownOnly || inside(go)))
          consider(go);
      }
      if (nearest) break;
    }
  }
  if (wrecks) {
    engine().findObjectsOfType(markers_);
    engine().findObjectsOfType(vehicles_);
    for (TargetMarker* m : markers_)
      if (m->isActiveAndEnabled() && m->target && !m->target->temp) consider(m->target->gameObject());
    for (VehicleHealth* v : vehicles_)
      if (!v->temp && v->gameObject()->compareTag("Vehicle")) consider(v->gameObject());
  }
  if (!nearest || anyInSight) return;

  // The way to it on screen, from the middle; behind the camera the picture is mirrored.
  Vector3 s = cam->worldToScreenPoint(aimPoint(*nearest));
  Vector2 centre{Camera::kScreenWidth * 0.5f, Camera::kScreenHeight * 0.5f};
  Vector2 way{s.x - centre.x, s.y - centre.y};  // y up
  if (s.z < 0) way = {-way.x, -way.y};
  if (std::abs(way.x) < 1e-3f && std::abs(way.y) < 1e-3f) way = {0, -1};  // straight behind: point down
  float halfW = centre.x - margin, halfH = centre.y - margin;
  float t = std::min(std::abs(way.x) > 1e-6f ? halfW / std::abs(way.x) : std::numeric_limits<float>::max(),
                     std::abs(way.y) > 1e-6f ? halfH / std::abs(way.y) : std::numeric_limits<float>::max());
  at_ = {centre.x + way.x * t, centre.y - way.y * t};
  angle_ = std::atan2(way.y, way.x) * Mathf::Rad2Deg;
  pointing_ = nearest;
}

void TargetPointer::OnGUI() {
  if (!pointing_) return;
  std::string picture = pictureFor(angle_);
  Rect r{at_.x - size * 0.5f, at_.y - size * 0.5f, size, size};
  // A dark copy under it keeps it readable over sky and dust alike.
  engine().gui().drawTexture({r.x + 3, r.y + 3, r.width, r.height}, picture, {0, 0, 0, 0.45f});
  engine().gui().drawTexture(r, picture, color);
}

}  // namespace sx
