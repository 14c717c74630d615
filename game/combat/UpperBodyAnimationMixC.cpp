/*
 * At start, ties each listed clip to one bone of the model, so that playing it moves only that
 * bone and its children.
 */
#include "game/combat/UpperBodyAnimationMixC.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(UpperBodyAnimationMixC);

void UpperBodyAnimationMixC::Start() {
  if (!mainModel)
    if (auto* status = getComponent<StatusC>()) mainModel = status->mainModel;
  Animation* a = mainModel ? mainModel->getComponent<Animation>() : nullptr;
  if (!a || !upperBody) {
    engine().log().warning("Please assign mainModel (with an Animation) and upperBody for the upper-body mix", gameObject()->logPath());
    return;
  }
  for (const std::string& clip : animationFile) {
    // The default list holds one empty name, so an unfilled component changes nothing; names the
    // Animation does not know are passed over.
    if (clip.empty()) break;
    if (AnimationState* s = a->state(clip)) s->AddMixingTransform(upperBody.get());
  }
}

}  // namespace sx
