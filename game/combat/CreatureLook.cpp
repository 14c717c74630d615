/*
 * Polls the stored shop selection each frame and redresses the creature's renderer when the index
 * differs from the last one tried.
 */
#include "game/combat/CreatureLook.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(CreatureLook);

void CreatureLook::Start() { wear(pref::get(engine().prefs(), pref::setTexture)); }

void CreatureLook::Update() {
  int chosen = pref::get(engine().prefs(), pref::setTexture);
  if (chosen != worn_) wear(chosen);
}

void CreatureLook::wear(int chosen) {
  // Recorded before the checks, so a missing renderer or skin is logged once per selection, not
  // every frame.
  worn_ = chosen;
  MeshRenderer* r = body ? body.get() : getComponent<MeshRenderer>();
  if (!r) {
    engine().log().warning("Please assign the creature's renderer", gameObject()->logPath());
    return;
  }
  if (chosen < 0 || chosen >= int(skins.size()) || !skins[size_t(chosen)]) {
    engine().log().warning("CreatureLook: no skin for shop item " + std::to_string(chosen) + "; the creature keeps its own",
                           gameObject()->logPath());
    return;
  }
  r->texture = skins[size_t(chosen)];
  // Written even without a matching tint, so the previous item's does not linger: with two colors,
  // item 2 gets white.
  r->color = size_t(chosen) < colors.size() ? colors[size_t(chosen)] : Color::white();
}

}  // namespace sx
