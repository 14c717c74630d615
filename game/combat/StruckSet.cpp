/*
 * Resolves a touched object to the character that owns it and remembers struck characters by
 * object id, so later touches of the same character are turned away.
 */
#include "game/combat/StruckSet.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/combat/StatusC.h"

namespace sx {

GameObject& StruckSet::owner(GameObject& touched) {
  // A status on the touched object itself wins over one on a parent.
  if (touched.getComponent<StatusC>()) return touched;
  if (auto* status = touched.getComponentInParent<StatusC>()) return *status->gameObject();
  return touched;
}

GameObject& StruckSet::owner(Collider& touched) { return owner(*touched.gameObject()); }

bool StruckSet::struck(const GameObject& character) const {
  return std::find(struck_.begin(), struck_.end(), character.id()) != struck_.end();
}

bool StruckSet::strike(GameObject& character) {
  if (struck(character)) return false;
  struck_.push_back(character.id());
  return true;
}

}  // namespace sx
