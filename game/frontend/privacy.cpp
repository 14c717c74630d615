/*
 * Consent is kept as one preference: the panel shows only while it reads exactly 1, and agreeing
 * stores 2, so later starts leave it hidden.
 */
#include "game/frontend/privacy.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"
#include "platform/UrlOpener.h"

namespace sx {
SX_COMPONENT(privacy);

void privacy::Start() {
  if (priv_Policy) priv_Policy->setActive(pref::get(engine().prefs(), pref::Policy) == 1);
}

void privacy::Agree() {
  pref::set(engine().prefs(), pref::Policy, 2);
  if (priv_Policy) priv_Policy->setActive(false);
}

void privacy::link() { UrlOpener::of(engine()).open(policyUrl); }

void privacy::Exit() { engine().quit(); }

}  // namespace sx
