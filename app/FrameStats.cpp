/*
 * Adds up what the frames cost and turns the sums into a line of text, for the whole run and for
 * the last second. frameDone feeds both sums after each engine step, and describe formats either
 * of them. The overlay shows text made when a second closed, so it stays empty until the first one
 * has.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/Renderer.h"

namespace sx {

// runGame passes -1 for a run without an end, which the clamp turns into room for 1000 frames.
FrameStats::FrameStats(Engine& engine, Renderer* renderer, long long expectedFrames) : engine_(engine), renderer_(renderer) {
  // Room up front: keeping the figures costs the frames nothing.
  frameTimes_.reserve(size_t(std::clamp(expectedFrames, 1000LL, 10000000LL)));
}

void FrameStats::frameDone() {
  const FrameTimes& t = engine_.frameTimes();
  for (Sums* s : {&all_, &second_}) {
    s->frames++;
    s->total += t.total;
    s->physics += t.physics;
    s->scripts += t.scripts;
    s->render += t.render;
    s->input += t.input;
    // Drawn frames are counted apart, so that a headless run that draws just its screenshot still
    // reports that frame's draw calls undiluted.
    if (renderer_ && renderer_->enabled) {
      s->drawn++;
      s->drawCalls += renderer_->stats().drawCalls;
      s->triangles += renderer_->stats().triangles + renderer_->stats().shadowTriangles;
    }
  }
  frameTimes_.push_back(t.total);
  double now = engine_.time().unscaledTime();
  // Closes on the first frame at or past a second: at 0.4 s a frame it spans three frames, 1.2 s.
  if (now - secondStarted_ >= 1) {
    recent_ = describe(second_, nullptr);
    second_ = {};
    secondStarted_ = now;
  }
}

std::string FrameStats::describe(const Sums& s, const std::vector<double>* frameTimes) {
  // Also keeps `ms` from dividing by zero.
  if (s.frames == 0) return "no frames";
  auto ms = [&](double seconds) { return 1000.0 * seconds / double(s.frames); };
  char line[400];
  std::string out;
  if (frameTimes && !frameTimes->empty()) {
    std::vector<double> sorted = *frameTimes;
    std::sort(sorted.begin(), sorted.end());
    // With 100 frames the median is index 50 and the 99 % figure index 99, the slowest.
    double median = sorted[sorted.size() / 2];
    double slow = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    std::snprintf(line, sizeof line, "%lld frames, frame %.3f ms median, %.3f ms mean, %.3f ms at 99 %%; ", s.frames,
                  1000 * median, ms(s.total), 1000 * slow);
  } else {
    std::snprintf(line, sizeof line, "frame %.2f ms (%.0f a second); ", ms(s.total), s.total > 0 ? double(s.frames) / s.total : 0.0);
  }
  out += line;
  std::snprintf(line, sizeof line, "per frame: physics %.3f ms, scripts %.3f ms, drawing %.3f ms, input %.3f ms", ms(s.physics),
                ms(s.scripts), ms(s.render), ms(s.input));
  out += line;
  if (s.drawn > 0) {
    std::snprintf(line, sizeof line, "; frames drawn: %lld, each %.0f draw calls and %.0f triangles", s.drawn,
                  double(s.drawCalls) / double(s.drawn), double(s.triangles) / double(s.drawn));
    out += line;
  } else {
    out += "; nothing drawn";
  }
  return out;
}

std::string FrameStats::summary() const { return describe(all_, &frameTimes_); }

void FrameStats::draw(CanvasPainter& p) const {
  if (!shown || recent_.empty()) return;
  // Along the top edge (canvas units, origin bottom-left).
  p.rect({10, 676, 1260, 34}, {0, 0, 0, 0.7f});
  p.text(recent_, {18, 676, 1250, 34}, 15, TextAnchor::MiddleLeft, {1, 1, 0.6f, 1});
}

}  // namespace sx
