#pragma once
// A bar floating over a character that shows its health once it has been hurt, turned to face
// the camera every sixth frame. The bar is drawn by a SpriteRenderer whose "_Health" parameter
// eases towards the character's health fraction.
//
// Layout: the character (StatusC, HealthBar1) > a holder that turns to the camera > the bar's
// frame (may hold a name Text) > the bar with the SpriteRenderer.
#include "engine/camera/Camera.h"
#include "engine/ui/Graphic.h"
#include "game/world/utility/SpriteRenderer.h"

namespace sx {

class StatusC;

class HealthBar1 : public Behaviour {
public:
  Ref<Text> NameText;                    // cleared at start
  Ref<GameObject> _healthSlider;         // the bar; the first Text under its parent is the name
  Ref<SpriteRenderer> _spriteRenderer;   // draws the bar
  int _currentHealth = 0;                // last health shown
  float _maxHealth = 0;                  // the character's maxHealth, taken at start
  Ref<StatusC> statusC;                  // found on first use
  float _showHealth = 0;                 // written to "_Health"
  Ref<Camera> _mainCamera;               // the camera the bar faces
  int isLockAt = 0;                      // frames until the bar turns to the camera again

  static void describe(Describe<HealthBar1>& d) {
    d.SX_FIELD(NameText)
        .SX_FIELD(_healthSlider)
        .SX_FIELD(_spriteRenderer)
        .SX_FIELD(_currentHealth)
        .SX_FIELD(_maxHealth)
        .SX_FIELD(statusC)
        .SX_FIELD(_showHealth)
        .SX_FIELD(_mainCamera)
        .SX_FIELD(isLockAt);
  }

  void Start() override;
  void Update() override;

private:
  StatusC* status();
};

}  // namespace sx
