#pragma once
// Draws the frame: the scene through every camera (instanced, frustum-culled, lit by the sun
// with a shadow map, ambient light and fog), then the canvases, then the immediate-mode GUI.
// It owns the window and its GL context:
//
//   std::string error;
//   auto window = Window::open(options, error);
//   Renderer& r = engine.addModule<Renderer>(engine, std::move(window));
//   if (!r.ok()) ... r.error()
//
// The engine calls render() once a frame after LateUpdate; the frame is left in the back
// buffer for a screenshot or for Window::swap().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Bounds.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/CameraViews.h"
#include "engine/render/Font.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/ParticleDrawer.h"
#include "engine/render/Shader.h"
#include "engine/render/Window.h"

namespace sx {

class MeshRenderer;
class Light;
class RenderSettings;
struct MeshData;
struct Model;

struct RenderStats {
  int drawCalls = 0;        // every draw call of the frame
  int shadowDrawCalls = 0;  // of which in the shadow map
  int sceneDrawCalls = 0;   // through the cameras
  int uiDrawCalls = 0;      // canvases and GUI
  int instancesDrawn = 0;   // renderers drawn through the cameras
  int culled = 0;           // renderers outside a camera's view
  long long triangles = 0;  // through the cameras
  long long shadowTriangles = 0;  // into the shadow map
};

class Renderer final : public EngineModule {
public:
  static constexpr int kShadowMapSize = 1024;
  static constexpr int kLayerSize = 128;        // surface textures are resampled to this
  static constexpr int kUIAtlasSize = 2048;  // the font and the UI sprites share one texture

  Renderer(Engine& engine, std::unique_ptr<Window> window);
  ~Renderer() override;

  // False when the window is missing or the shaders failed to build; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  Window* window() const { return window_.get(); }
  Vector2 framebufferSize() const;

  // Frames are drawn only while enabled: a headless run draws just the frame it saves.
  bool enabled = true;
  void render() override;
  void sceneUnloaded() override;

  void setQuality(const RenderQuality& q);
  const RenderQuality& quality() const { return quality_; }
  // Pixels the 3D view was last drawn at (smaller than the framebuffer under a render scale).
  Vector2 sceneSize() const { return sceneSize_; }

  // The framebuffer as RGBA bytes, top row first.
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
  bool saveScreenshot(const std::string& file, std::string& error) const;

  const RenderStats& stats() const { return stats_; }
  // Particles drawn through the cameras last frame.
  int particlesDrawn() const { return particlesDrawn_; }
  // What the canvases and GUI drew last frame.
  const UIMesh& uiMesh() const { return ui_; }
  Font& font() { return font_; }
  CanvasMapping canvasMapping() const { return CanvasMapping::forTarget(framebufferSize()); }

  // Drawn every frame after the canvases and before the immediate-mode GUI.
  using Overlay = std::function<void(CanvasPainter&)>;
  void addOverlay(Overlay o) { overlays_.push_back(std::move(o)); }

  void addMeshRenderer(MeshRenderer* r);
  void removeMeshRenderer(MeshRenderer* r);
  // Frees the GPU copy of a mesh that is about to go (meshes made in code; primitives and
  // models live as long as the renderer).
  void forgetMesh(const MeshData* m);

private:
  struct GpuMesh {
    unsigned vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  // Every copy of one mesh drawn in one pass: records of `stride` texels each (5 for a mesh of
  // one node, read as attributes).
  struct Entry {
    float distance;  // to the far side of its bounds: big things sort last
    MeshRenderer* renderer;
    const std::vector<Matrix4x4>* placements;
  };
  struct Batch {
    const MeshData* mesh = nullptr;
    const Model* model = nullptr;  // texture slots
    int stride = 0;
    int count = 0;
    size_t first = 0;  // texel of the first record
    float nearest = 0;
    std::vector<Entry> entries;
    std::vector<float> records;
  };
  struct Pass {
    std::vector<Batch> batches;
    std::unordered_map<const MeshData*, size_t> index;
    std::vector<size_t> order;  // batches nearest first
    void clear();
  };
  struct Environment;
  struct ShadowTarget {
    unsigned fbo = 0, texture = 0;
  };

  bool buildShaders();
  void createTargets();
  const GpuMesh& gpuMesh(const MeshData* m);
  int layerOf(const Texture* t);
  void growLayers(int layers);
  void uploadLayer(int layer, const Texture& t);
  SpriteRef sprite(const std::string& name);
  unsigned ownTexture(const Texture* t);
  // Which renderers a pass takes: through a camera, or the shadow casters that settled or
  // that still move.
  enum class Select { Visible, SettledCasters, MovingCasters };
  // Camera passes sort front to back, so the depth test spares hidden pixels their shading.
  // Through a camera, what looks smaller than kFarRadiusPixels draws its far mesh; 0 pixels
  // per radian (the shadow map, orthographic views) never does.
  void collect(Pass& pass, const Frustum& frustum, Select select, Vector3 eye, unsigned layers, float pixelsPerRadian = 0);
  // The instance records of a collected pass, for upload().
  void writeRecords(Pass& pass, bool shadowCasters);
  bool createShadowTarget(ShadowTarget& t);
  // The shadow map to sample this frame, drawn as needed.
  unsigned drawShadows(const Matrix4x4& lightViewProjection, bool redrawSettled);
  void upload();
  int drawPass(const Pass& pass, bool depthOnly);
  Matrix4x4 shadowSetup(const CameraView& main, const Environment& env, Frustum& frustum);
  void scenePass(const CameraView& view, const Pass& pass, int width, int height, const Environment& env, const Matrix4x4& shadowMatrix,
                 unsigned shadowMap);
  void uiPass(int width, int height);
  int drawParticles(const CameraView& view, const Matrix4x4& viewProjection, int width, int height, const Environment& env);
  UIState uiState();

  Engine& engine_;
  std::unique_ptr<Window> window_;
  std::string error_;
  // Each pass has a program for meshes of one node (records as instanced attributes) and
  // one for meshes with moving nodes (records fetched from the instance texture).
  struct Programs {
    ShaderProgram byTexture, byAttributes;
    // Calls f(program) on both, each in use in turn: for the uniforms of a pass.
    template <class F>
    void each(F&& f) const {
      for (const ShaderProgram* p : {&byTexture, &byAttributes}) {
        p->use();
        f(*p);
      }
    }
  };
  Programs lit_, depth_;
  ShaderProgram uiProgram_;
  unsigned vao_ = 0, uiVbo_ = 0, instanceVbo_ = 0;
  unsigned uiAtlas_ = 0;
  // The casters that have stood still are drawn into `settledShadow_` and kept there while
  // they and the light's projection stay as they were; each frame the moving ones are drawn
  // over a copy of it in `shadow_`.
  ShadowTarget settledShadow_, shadow_;
  bool shadowCacheValid_ = false;
  Matrix4x4 cachedLightViewProjection_;
  std::vector<ObjectId> settledCasters_, cachedCasters_;
  uint64_t frame_ = 0;
  bool flushEarly_ = false;  // a software rasteriser: see kFlushTriangles
  unsigned instanceTexture_ = 0, layerTexture_ = 0;
  int instanceRows_ = 0, layerCapacity_ = 0;
  uint64_t fontGeneration_ = 0;

  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::vector<const Texture*> layers_;  // surface textures by layer; layer 0 is plain white
  std::unordered_map<const Texture*, int> layerIndex_;
  std::unordered_map<const Texture*, unsigned> ownTextures_;  // sprites too large for the atlas
  struct SpriteEntry {
    std::shared_ptr<const Texture> texture;  // null: missing (said once)
    SpriteRef ref;
  };
  std::unordered_map<std::string, SpriteEntry> sprites_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // sprite packing in the UI atlas
  std::vector<uint8_t> fontRows_;

  std::vector<Ref<MeshRenderer>> renderers_;
  std::vector<Pass> passes_;  // [0] settled casters, [1] moving casters, then one per camera
  std::vector<float> staging_;

  // The 3D view drawn small and stretched over the window, under a render scale below 1.
  struct SceneTarget {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  bool sceneTargetFor(int width, int height);
  void releaseSceneTarget();
  RenderQuality quality_;
  SceneTarget scaled_;
  Vector2 sceneSize_;

  RenderStats stats_;
  ParticleDrawer particles_;
  int particlesDrawn_ = 0;
  Font font_;
  CanvasDraw canvasDraw_;
  UIMesh ui_;
  std::vector<Overlay> overlays_;

  // The UI as drawn: batched, with images of texts and sprites in the atlas's top-right quarter.
  UIImages uiImages_{Font::kAtlasSize, 0, kUIAtlasSize - Font::kAtlasSize, Font::kAtlasSize, kUIAtlasSize};
  UIBatcher uiBatcher_;
  UIMesh uiDrawn_;
  std::vector<UIVertex> uiSent_;  // what the vertex buffer holds
  ShaderProgram uiPlain_, uiExact_;
  bool uiProgramsTried_ = false;
};

}  // namespace sx
