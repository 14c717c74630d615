#pragma once
// Small level components that turn contact and taps into quest progress and feedback.
//
// GamePlay is the creature's body trigger: walking into a loose prop knocks it over and breaks
// it, walking into a soldier or a weakened enemy kills it outright. It also carries the popup
// template the status spawns at enemy deaths and experience gains.
// FoodScript plays its eating clip when the creature touches it during the first quest.
// questOpenClose slides the objective tray in and out and swaps its toggle button's picture.
// playAnimation keeps a display model in one animator state.
#include <array>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Template.h"
#include "engine/ui/Controls.h"

namespace sx {

class Collider;

class GamePlay : public Behaviour {
public:
  float f = 1.5f;          // push strength factor for knocked props
  Template PopUpsPrefab;   // score and damage popup

  // A knocked prop is pushed with f x forward x kPropForce and turned by forward x kPropTorque.
  static constexpr float kPropForce = 500, kPropTorque = 180;
  // Enemies at or below this health die on contact, whatever their name.
  static constexpr int kWeakHealth = 25;

  static void describe(Describe<GamePlay>& d) {
    d.SX_FIELD(f).SX_FIELD(PopUpsPrefab);
  }

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
};

class FoodScript : public Behaviour {
public:
  Ref<Animation> Eat;  // the food's own clip player

  static constexpr const char* kEatClip = "Kang|IdleB";

  static void describe(Describe<FoodScript>& d) { d.SX_FIELD(Eat); }

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
};

class questOpenClose : public Behaviour {
public:
  Ref<Animator> anim;                    // plays the slide states
  bool isOpen = true;                    // the tray is out
  std::array<std::string, 2> questTray;  // toggle picture: [0] while out, [1] while in
  Ref<Button> openCloseBtn;              // its Image shows the picture

  // The picture changes once the slide has run (seconds).
  static constexpr float kSwapSeconds = 1.5f;

  static void describe(Describe<questOpenClose>& d) {
    d.SX_FIELD(anim).SX_FIELD(isOpen).SX_FIELD(questTray).SX_FIELD(openCloseBtn).SX_OP(OpenClose);
  }

  void Awake() override;
  // Bound to the toggle button: every press slides and schedules its own picture change.
  void OpenClose();

private:
  Routine showPicture(int index);
};

class playAnimation : public Behaviour {
public:
  Ref<Animator> anim;

  static constexpr const char* kState = "Rex|Stand1B1";

  static void describe(Describe<playAnimation>& d) { d.SX_FIELD(anim); }

  void Awake() override;
  void Update() override;
};

}  // namespace sx
