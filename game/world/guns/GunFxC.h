#pragma once
// A gun's running effect (muzzle flash, ejected shells), started and stopped by the weapon
// drivers. While it plays its object's renderers show (flickering, for a flash) and, when it has
// a `piece`, a copy is thrown out every `interval` seconds and lasts `life` seconds.
#include "engine/core/Template.h"

namespace sx {

class LoadContext;

class GunFxC : public Behaviour {
public:
  bool flicker = false;    // shown every other frame while playing
  Template piece;          // thrown out while playing (a shell)
  float interval = 0.08f;  // seconds between pieces
  float life = 1;          // seconds a piece lasts
  Vector3 throwSpeed{1.5f, 2, 0};  // units per second, in the effect's own space
  int plays = 0;           // times started

  static void describe(Describe<GunFxC>& d) {
    d.SX_FIELD(flicker).SX_FIELD(piece).SX_FIELD(interval).SX_FIELD(life).SX_FIELD(throwSpeed).SX_FIELD(plays)
        .SX_OP(Play).SX_OP(Stop);
  }
  static void validate(const GunFxC& c, LoadContext& ctx);

  void Start() override;
  void Update() override;
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }

private:
  void show(bool on);
  bool playing_ = false;
  float sincePiece_ = 0;
  int frames_ = 0;
};

}  // namespace sx
