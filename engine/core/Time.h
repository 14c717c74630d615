#pragma once
// Frame time. Scaled time stops at time scale 0; unscaled time always runs.

namespace sx {

class Time {
public:
  static constexpr float fixedDeltaTime = 0.02f;   // seconds of scaled time per physics step
  static constexpr float maximumDeltaTime = 0.333f;  // most scaled time caught up in one frame

  // Inside a fixed step this is the fixed step, as physics code expects.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  long long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

private:
  friend class Engine;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, fixedAccumulator_ = 0;
  long long frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace sx
