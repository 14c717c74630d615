#pragma once
// What the renderer may trade for frames on a slow device; the game's graphics setting picks
// one of the two presets and hands it to Renderer::setQuality, which takes it from the next frame.
namespace sx {

struct RenderQuality {
  bool shadows = true;   // off: no shadow map is drawn or sampled
  float farDetail = 1;   // >1 draws the coarser copy of a mesh sooner (at this many times its size on screen)
  float renderScale = 1; // share of the window's pixels the 3D view is drawn at, 0.25..1; the UI stays sharp

  static RenderQuality high() { return {}; }
  static RenderQuality low() { return {false, 2.5f, 0.7f}; }
  bool operator==(const RenderQuality&) const = default;
};

}  // namespace sx
