#pragma once
// The creature's own sounds, played by its animation clips at the matching frames: footsteps,
// roars, the swing of an attack and the pound of a landing. Everything plays through one audio
// source the component adds to its object, as one-shots, so sounds overlap.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"

namespace sx {

class Footsteps : public Behaviour {
public:
  std::vector<Asset<AudioClip>> footstepSounds;
  float footstepsVol = 1;
  std::vector<Asset<AudioClip>> roarSounds;
  Asset<AudioClip> wooshSound;
  Asset<AudioClip> poundingSound;
  float vol = 1;            // the source's volume, and the roars'
  bool changePitch = true;  // footsteps, roars and swings at a random pitch from 1 to 1.3
  Ref<AudioSource> src;     // added when created

  static void describe(Describe<Footsteps>& d) {
    d.SX_FIELD(footstepSounds)
        .SX_FIELD(footstepsVol)
        .SX_FIELD(roarSounds)
        .SX_FIELD(wooshSound)
        .SX_FIELD(poundingSound)
        .SX_FIELD(vol)
        .SX_FIELD(changePitch)
        .SX_FIELD(src)
        .SX_OP(footstepSound)
        .SX_OP(playRoarSound)
        .SX_OP(makeWooshSound)
        .SX_OP(playPoundingSound);
  }

  void Awake() override;

  void footstepSound();
  // An empty roar list plays nothing, as an empty footstep list does.
  void playRoarSound();
  void makeWooshSound();
  void playPoundingSound();

private:
  void setPitch();
  void playOne(const std::vector<Asset<AudioClip>>& clips, float volume);
};

}  // namespace sx
