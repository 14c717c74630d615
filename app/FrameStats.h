#pragma once
// Frame statistics (--stats): what each frame cost (its time, the physics and script time in it,
// draw calls and triangles), summed over the run and printed at exit; in a window the last
// second's figures are shown over the game while F3 is toggled on.
#include <string>
#include <vector>

namespace sx {

class Engine;
class Renderer;
class CanvasPainter;

class FrameStats {
public:
  FrameStats(Engine& engine, Renderer* renderer, long long expectedFrames);
  // After each frame.
  void frameDone();
  // The run's figures, one line: frame time (median, mean, slowest 1 %), then per frame the
  // physics, script, drawing and input time, the draw calls and the triangles.
  std::string summary() const;
  // The last second's figures, for the overlay.
  const std::string& recent() const { return recent_; }
  bool shown = false;
  void draw(CanvasPainter& p) const;

private:
  struct Sums {
    double total = 0, physics = 0, scripts = 0, render = 0, input = 0;
    long long drawCalls = 0, triangles = 0, drawn = 0;
    long long frames = 0;
  };
  static std::string describe(const Sums& s, const std::vector<double>* frameTimes);
  Engine& engine_;
  Renderer* renderer_;
  std::vector<double> frameTimes_;
  Sums all_, second_;
  double secondStarted_ = 0;
  std::string recent_;
};

}  // namespace sx
