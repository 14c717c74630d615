#include "game/combat/CreatureLook.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(CreatureLook);

MeshRenderer* CreatureLook::renderer() { return body ? body.get() : getComponent<MeshRenderer>(); }

void CreatureLook::Start() {
  if (MeshRenderer* r = renderer()) {
    ownModel_ = r->model;
    haveOwn_ = true;
  }
  wear(pref::get(engine().prefs(), pref::setTexture));
}

void CreatureLook::Update() {
  int chosen = pref::get(engine().prefs(), pref::setTexture);
  if (chosen != worn_) wear(chosen);
}

void CreatureLook::wear(int chosen) {
  worn_ = chosen;
  MeshRenderer* r = renderer();
  if (!r) {
    engine().log().warning("Please assign the creature's renderer", gameObject()->logPath());
    return;
  }
  if (!haveOwn_) {
    ownModel_ = r->model;
    haveOwn_ = true;
  }
  if (chosen < 0 || chosen >= int(skins.size()) || !skins[size_t(chosen)]) {
    engine().log().warning("CreatureLook: no skin for shop item " + std::to_string(chosen) + "; the creature keeps its own",
                           gameObject()->logPath());
    return;
  }
  const size_t i = size_t(chosen);
  r->texture = skins[i];
  r->color = i < colors.size() ? colors[i] : Color::white();
  r->setModel(i < models.size() && models[i] ? models[i] : ownModel_);
}

}  // namespace sx
