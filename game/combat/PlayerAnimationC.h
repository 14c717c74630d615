#pragma once
// Animates the creature with legacy clips on its model: side, forward, backward or idle by the
// stick, cross-faded while it stands on ground; idle while the scene is frozen. The run and
// walk buttons only change how fast the clips play.
#include <string>

#include "engine/core/Component.h"

namespace sx {

class GamePlay;
class Animation;

class PlayerAnimationC : public Behaviour {
public:
  float runMaxAnimationSpeed = 0;   // playback speed of run, right and left
  float backMaxAnimationSpeed = 0;  // playback speed of back
  float sprintAnimationSpeed = 1.5f;  // not read
  Ref<GameObject> player;     // the creature's root; this object when unset
  Ref<GameObject> mainModel;  // the model with the Animation; this object when unset
  Ref<GamePlay> gamePlay;     // looked up; not used
  std::string idle, run, right, left, back, jump, jumpUp, hurt, doubleJump;  // clip names
  static inline bool isRunning = false;
  Ref<GameObject> runBtn, walkBtn;

  static void describe(Describe<PlayerAnimationC>& d);

  void Start() override;
  void Update() override;

  void AnimationSpeedSet();
  void DoubleJumpAnimation();
  void runBtnPressed();
  void walkBtnPressed();

private:
  Animation* legacy() const;
  void setSpeed(const std::string& clip, float speed);
};

}  // namespace sx
