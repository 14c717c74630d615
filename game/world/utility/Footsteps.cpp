/*
 * Awake adds the audio source and keeps it in src, replacing any value loaded there. The sound
 * methods then fire one-shots through it, and stay silent when the source or the clip is missing.
 */
#include "game/world/utility/Footsteps.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(Footsteps);

void Footsteps::Awake() {
  auto* source = gameObject()->addComponent<AudioSource>();
  source->volume = vol;
  source->loop = false;
  source->playOnAwake = false;
  src = source;
}

void Footsteps::setPitch() {
  // Written back to 1 when changePitch is off, so switching it off undoes the last random pitch.
  if (src) src->pitch = changePitch ? engine().random().range(1.0f, 1.3f) : 1.0f;
}

void Footsteps::playOne(const std::vector<Asset<AudioClip>>& clips, float volume) {
  if (!src || clips.empty()) return;
  const Asset<AudioClip>& clip = clips[size_t(engine().random().range(0, int(clips.size())))];
  // An empty slot in the list makes that call silent.
  if (clip) src->PlayOneShot(clip, volume);
}

void Footsteps::footstepSound() {
  setPitch();
  playOne(footstepSounds, footstepsVol);
}

void Footsteps::playRoarSound() {
  setPitch();
  playOne(roarSounds, vol);
}

void Footsteps::makeWooshSound() {
  setPitch();
  if (src && wooshSound) src->PlayOneShot(wooshSound, 1);
}

void Footsteps::playPoundingSound() {
  if (src && poundingSound) src->PlayOneShot(poundingSound, 1);
}

}  // namespace sx
