/*
 * Draws a frame with OpenGL: it gathers the mesh renderers in view into one batch per mesh, packs
 * their colours and placements into records, uploads those once and draws each batch with one
 * instanced call. render() drives the order: collect for shadows and cameras, upload, shadow maps,
 * then scene and particles per camera, and last the UI. The passes share passes_, whose first two
 * entries are shadow casters and the rest one per camera view. Shadows of things at rest stay in a
 * cached depth map from frame to frame. Meshes and surface textures reach the GPU on first use and
 * are remembered by address. All of it needs the window's context to be current.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UISystem.h"

namespace sx {

// What the passes need to know of light and fog, worked out once at the start of render() so that
// all cameras of a frame agree. A shadowStrength of 0 also means that no shadow map is drawn.
struct Renderer::Environment {
  Color sky;
  Color ambient;
  Vector3 lightDirection;
  Quaternion lightRotation;
  Color lightColor;
  float shadowStrength = 0;
  float shadowDistance = 70;
  bool fog = false;
  Color fogColor;
  float fogStart = 0, fogEnd = 0;
};

namespace {

// Where the sun shines from when a scene has no Light: high, from behind the left shoulder.
const Quaternion kDefaultSun = Quaternion::Euler(50, 30, 0);
constexpr int kRecordWidth = 1024;  // texels per row of the instance texture
// Equals 2 + 3 * 1, the stride collect() works out for one placement. Batches with exactly this
// stride read their records as vertex attributes; longer records are fetched from the instance
// texture.
constexpr int kAttributeStride = 5;  // texels of a one-node record: colour, extras, three rows
// Locations 0 to 5 hold the mesh's own vertex data, so a record takes 6 to 10.
constexpr GLuint kFirstRecordAttribute = 6;
// On a software rasteriser the frame's triangles are handed over in parts of this many, so
// its threads fill pixels while the rest are still being set up.
constexpr long long kFlushTriangles = 20000;
// Below this radius on screen a renderer draws its coarser mesh.
constexpr float kFarRadiusPixels = 64;
// A caster that has not moved for this many frames joins the cached shadow map.
constexpr uint64_t kSettledFrames = 30;

// A texture resampled to size x size, wrapping or clamping as it would be sampled.
std::vector<uint8_t> resample(const Texture& t, int size) {
  std::vector<uint8_t> out(size_t(size) * size_t(size) * 4);
  auto texel = [&](int x, int y, int c) {
    // The remainder of a negative number is negative in C++, so the width is added before a second
    // remainder: with width 8, x = -1 gives -1, then 7, the texel at the opposite edge.
    if (t.repeat) {
      x = ((x % t.width) + t.width) % t.width;
      y = ((y % t.height) + t.height) % t.height;
    } else {
      x = std::clamp(x, 0, t.width - 1);
      y = std::clamp(y, 0, t.height - 1);
    }
    return float(t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + size_t(c)]);
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Maps the centre of an output texel to the source, counted from source texel centres.
      // Shrinking 8 to 4, x = 0 gives 0.5, halfway between texels 0 and 1. Enlarging 4 to 8 gives
      // -0.25, so x0 can be -1 and texel() has to bring it back into range.
      float fx = (float(x) + 0.5f) * float(t.width) / float(size) - 0.5f;
      float fy = (float(y) + 0.5f) * float(t.height) / float(size) - 0.5f;
      int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
      float ax = fx - float(x0), ay = fy - float(y0);
      // For an unsmoothed texture the nearest texel is taken; with both weights at 0 the blend
      // below returns it unchanged.
      if (!t.smooth) {
        x0 = int(std::floor(fx + 0.5f));
        y0 = int(std::floor(fy + 0.5f));
        ax = ay = 0;
      }
      for (int c = 0; c < 4; ++c) {
        float top = texel(x0, y0, c) * (1 - ax) + texel(x0 + 1, y0, c) * ax;
        float bottom = texel(x0, y0 + 1, c) * (1 - ax) + texel(x0 + 1, y0 + 1, c) * ax;
        // The weights add up to 1, so the result stays within 0..255 and fits the byte.
        out[(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(c)] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
      }
    }
  return out;
}

}  // namespace

// A missing window or a shader that fails to build leaves error_ set and the rest unbuilt.
// Particles or a font that fail are only logged, and the scene is still drawn. Shaders come before
// createTargets(), so a failure there leaves no textures or buffers behind.
Renderer::Renderer(Engine& engine, std::unique_ptr<Window> window)
    : engine_(engine), window_(std::move(window)), canvasDraw_(font_, [this](const std::string& n) { return sprite(n); }) {
  if (!window_ || !glLoaded()) {
    error_ = "no window with an OpenGL context to draw into";
    return;
  }
  if (!buildShaders()) return;
  if (std::string e; !particles_.build(e)) engine_.log().error("particles are not drawn: " + e);
  flushEarly_ = glIsSoftware();
  createTargets();
  std::string fontError;
  if (!font_.load(Font::kDefaultPath, fontError)) engine_.log().error(fontError + " (install fonts-dejavu-core); texts are not drawn");
  // Renderers that were showing before the renderer existed.
  for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>())
    if (r->isActiveAndEnabled()) addMeshRenderer(r);
}

// Deleting GL objects acts on the current context, so this window's context is made current first.
// OpenGL ignores the name 0 in these calls.
Renderer::~Renderer() {
  if (!window_ || !glLoaded()) return;
  window_->makeCurrent();
  for (auto& [m, g] : meshes_) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [t, id] : ownTextures_) glDeleteTextures(1, &id);
  GLuint tex[] = {uiAtlas_, settledShadow_.texture, shadow_.texture, instanceTexture_, layerTexture_};
  glDeleteTextures(5, tex);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &instanceVbo_);
  releaseSceneTarget();
  for (ShadowTarget* t : {&settledShadow_, &shadow_})
    if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// The lit and depth programs are each built twice from the same sources; the define picks the
// variant that takes its records as attributes. The chain stops at the first failure, so error_
// holds that one's message.
bool Renderer::buildShaders() {
  std::string e;
  const char* attributes = "#define ATTRIBUTE_RECORDS\n";
  if (!lit_.byTexture.build("lit", shaders::litVertex, shaders::litFragment, e) ||
      !lit_.byAttributes.build("lit", shaders::litVertex, shaders::litFragment, e, attributes) ||
      !depth_.byTexture.build("depth", shaders::depthVertex, shaders::depthFragment, e) ||
      !depth_.byAttributes.build("depth", shaders::depthVertex, shaders::depthFragment, e, attributes) ||
      !uiProgram_.build("ui", shaders::uiVertex, shaders::uiFragment, e)) {
    error_ = e;
    return false;
  }
  return true;
}

void Renderer::createTargets() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &instanceVbo_);
  // Context state that holds for later uploads too: rows are read with no padding between them,
  // whatever their width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // One texture for all of the UI, so a whole menu is one draw call: the font's coverage in
  // the top-left quarter (white, coverage as alpha), sprites packed below it as they are first
  // drawn.
  glGenTextures(1, &uiAtlas_);
  glBindTexture(GL_TEXTURE_2D, uiAtlas_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kUIAtlasSize, kUIAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The storage above was allocated with undefined contents, so it is filled with transparent
  // black before anything samples it.
  std::vector<uint8_t> clear(size_t(kUIAtlasSize) * kUIAtlasSize * 4, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kUIAtlasSize, kUIAtlasSize, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
  fontGeneration_ = font_.generation() - 1;  // uploaded before the first UI pass
  shelfY_ = Font::kAtlasSize;

  glGenTextures(1, &instanceTexture_);
  // Takes index 0, so the first real texture gets layer 1 and layerOf() can return 0 for none.
  layers_.push_back(nullptr);  // layer 0: white
  growLayers(16);

  // If either map fails, both framebuffers are dropped. render() tests shadow_.fbo and then sets
  // the shadow strength to 0, which skips the shadow passes.
  if (!createShadowTarget(settledShadow_) || !createShadowTarget(shadow_)) {
    engine_.log().warning("the shadow map cannot be rendered on this GPU; drawing without shadows");
    for (ShadowTarget* t : {&settledShadow_, &shadow_}) {
      if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
      t->fbo = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns false if the driver refuses the depth-only framebuffer. The texture and framebuffer
// names stay in t, for the caller to release.
bool Renderer::createShadowTarget(ShadowTarget& t) {
  // Depth compared in hardware with linear filtering: smooth shadow edges for four taps.
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
  // There is no colour attachment, and a framebuffer whose draw or read buffer still names one can
  // count as incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

Vector2 Renderer::framebufferSize() const { return window_ ? window_->drawableSize() : Vector2{}; }

// Adding a renderer twice has no effect. A second entry would put it into its batch twice, and the
// constructor may add one that also announces itself.
void Renderer::addMeshRenderer(MeshRenderer* r) {
  for (auto& ref : renderers_)
    if (ref.get() == r) return;
  renderers_.push_back(r);
}

// Handles whose renderer has gone are swept out on the same pass.
void Renderer::removeMeshRenderer(MeshRenderer* r) {
  std::erase_if(renderers_, [r](const Ref<MeshRenderer>& ref) { return ref.get() == r || !ref; });
}

void Renderer::sceneUnloaded() {
  std::erase_if(renderers_, [](const Ref<MeshRenderer>& ref) { return !ref; });
  // The passes keep raw pointers to meshes, models, renderers and placements of the scene that has
  // gone, so they are dropped whole rather than just emptied.
  passes_.clear();
  // The cached map still shows the old scene's casters.
  shadowCacheValid_ = false;
}

// ---- GPU resources --------------------------------------------------------------------------

const Renderer::GpuMesh& Renderer::gpuMesh(const MeshData* m) {
  // A mesh is uploaded on first use and then found by its address. It must be dropped with
  // forgetMesh() before it is freed, or another mesh at the same address would be drawn with the
  // old buffers.
  auto it = meshes_.find(m);
  if (it != meshes_.end()) return it->second;
  GpuMesh g;
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the bound vertex array, so vao_ must be bound before it;
  // render() leaves none bound at its end.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
  g.indexCount = int(m->indices.size());
  return meshes_.emplace(m, g).first->second;
}

// A mesh that was never drawn has no buffers and is ignored.
void Renderer::forgetMesh(const MeshData* m) {
  auto it = meshes_.find(m);
  if (it == meshes_.end()) return;
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  meshes_.erase(it);
}

// Surface textures share one texture array, so what a mesh is painted with never splits a
// draw call.
void Renderer::growLayers(int capacity) {
  // A texture array cannot be enlarged in place, so a new one replaces it and the known textures
  // are uploaded again from their pixels. Those must therefore outlive their entries in layers_.
  // Layer numbers do not change.
  if (layerTexture_) glDeleteTextures(1, &layerTexture_);
  glGenTextures(1, &layerTexture_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, layerTexture_);
  layerCapacity_ = capacity;
  // Counts the mip levels down to 1 x 1; a size of 256 would give 9. The mipmapped filter below
  // needs the whole chain, or the texture is incomplete.
  int levels = 1;
  for (int s = kLayerSize; s > 1; s /= 2) ++levels;
  for (int level = 0, s = kLayerSize; level < levels; ++level, s = std::max(1, s / 2))
    glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, s, s, capacity, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Nearest mip level: trilinear filtering costs the software renderer dearly.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  std::vector<uint8_t> white(size_t(kLayerSize) * kLayerSize * 4, 255);
  // Layer 0 has no source texture behind it, so it is painted here and the loop below starts at 1.
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, kLayerSize, kLayerSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  for (size_t i = 1; i < layers_.size(); ++i) uploadLayer(int(i), *layers_[i]);
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

// Fills mip level 0 only and leaves the array bound. The callers then run glGenerateMipmap on it,
// growLayers() just once for all its layers.
void Renderer::uploadLayer(int layer, const Texture& t) {
  std::vector<uint8_t> px = t.width == kLayerSize && t.height == kLayerSize ? t.pixels : resample(t, kLayerSize);
  glBindTexture(GL_TEXTURE_2D_ARRAY, layerTexture_);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, kLayerSize, kLayerSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// Gives the texture's layer, uploading it on first sight. A null texture gets the white layer 0.
// The upload binds the array on whichever texture unit is active, which matters to a caller in the
// middle of a pass.
int Renderer::layerOf(const Texture* t) {
  if (!t) return 0;
  auto it = layerIndex_.find(t);
  if (it != layerIndex_.end()) return it->second;
  int layer = int(layers_.size());
  layers_.push_back(t);
  layerIndex_.emplace(t, layer);
  // The texture is already in layers_, so growLayers() uploads it with the others. With room for
  // 16, the texture given layer 16 doubles the array to 32.
  if (layer >= layerCapacity_) {
    growLayers(layerCapacity_ * 2);
  } else {
    uploadLayer(layer, *t);
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  }
  return layer;
}

// ---- batches --------------------------------------------------------------------------------

void Renderer::Pass::clear() {
  // Batches and the index from mesh to batch are kept, so their memory serves the next frame. A
  // batch left empty does no harm, as drawing goes by order, which is cleared.
  for (Batch& b : batches) {
    b.count = 0;
    b.entries.clear();
    b.records.clear();
  }
  order.clear();
}

// Sorts the renderers that pass the filters into one batch per mesh, nearest first. Entries point
// straight at renderers and their placements, so records must be written in the same frame, before
// either can change. Settled casters are only listed here; render() writes their records if the
// cached map has to be redrawn.
void Renderer::collect(Pass& pass, const Frustum& frustum, Select select, Vector3 eye, unsigned layers, float pixelsPerRadian) {
  pass.clear();
  const bool shadowCasters = select != Select::Visible;
  if (select == Select::SettledCasters) settledCasters_.clear();
  // Dead handles are only noted during the loop, since erasing would upset the iteration, and are
  // removed after it.
  bool lost = false;
  for (const Ref<MeshRenderer>& ref : renderers_) {
    MeshRenderer* r = ref.get();
    if (!r) {
      lost = true;
      continue;
    }
    if (!r->isActiveAndEnabled() || (shadowCasters && !r->castShadows)) continue;
    // The mask keeps the shift within 32 bits: layer 3 tests bit 3 of the camera's mask, and so
    // would layer 35.
    if (!(layers & (1u << (unsigned(r->gameObject()->layer) & 31)))) continue;
    MeshRenderer::Drawn d = r->drawn(frame_);
    if (!d.mesh) continue;
    // Puts a caster in exactly one of the two shadow passes. One that last moved at frame 100 is
    // drawn as moving up to frame 129 and as settled from frame 130.
    if (shadowCasters && (frame_ - d.movedAt >= kSettledFrames) != (select == Select::SettledCasters)) continue;
    if (!frustum.intersects(d.bounds)) {
      if (!shadowCasters) stats_.culled++;
      continue;
    }
    // Recorded after culling, so a caster that enters or leaves the light's view also changes the
    // list render() compares with the cached one.
    if (select == Select::SettledCasters) settledCasters_.push_back(ref.id());
    const MeshData* mesh = shadowCasters ? d.shadowMesh : d.mesh;
    float distance = 0;  // shadow passes need no order
    if (!shadowCasters) {
      float radius = d.bounds.extents().magnitude(), centre = (d.bounds.center() - eye).magnitude();
      // Compares the radius on screen with the limit, multiplied out so that a distance of 0 is
      // not divided by. With 1000 pixels per radian, a radius of 2 at 40 units covers 50 pixels,
      // under 64, and gets the coarse mesh; at 30 units it covers 67 and keeps the full one. A
      // farDetail of 2.5 raises the limit to 160.
      if (d.farMesh && radius * pixelsPerRadian < kFarRadiusPixels * quality_.farDetail * centre) mesh = d.farMesh;
      // Measured to the far side of the bounds, so large ground underfoot sorts behind the small
      // things standing on it: a radius of 100 at 5 units gives 105, a radius of 2 at 10 units
      // gives 12.
      distance = centre + radius;
    }
    // An existing entry is left as it is, so the size passed in counts only for a new mesh.
    // Indices are stored because pointers would break when the vector grows.
    auto [it, added] = pass.index.emplace(mesh, pass.batches.size());
    if (added) {
      Batch b;
      b.mesh = mesh;
      b.model = d.model;
      // Texels per record: two for colour and extras, three for each placement, so 5 for one node
      // and 14 for four. The batch keeps the stride of the renderer that opened it, so renderers
      // sharing a mesh need the same number of placements.
      b.stride = 2 + 3 * int(d.placements->size());
      pass.batches.push_back(std::move(b));
    }
    pass.batches[it->second].entries.push_back({distance, r, d.placements});
  }
  if (lost) std::erase_if(renderers_, [](const Ref<MeshRenderer>& ref) { return !ref; });

  for (size_t i = 0; i < pass.batches.size(); ++i) {
    Batch& b = pass.batches[i];
    if (b.entries.empty()) continue;
    if (!shadowCasters)
      std::sort(b.entries.begin(), b.entries.end(), [](const Entry& x, const Entry& y) { return x.distance < y.distance; });
    b.nearest = b.entries.front().distance;
    b.count = int(b.entries.size());
    pass.order.push_back(i);
  }
  // Drawing near batches first lets the depth test reject hidden pixels before they are shaded.
  std::sort(pass.order.begin(), pass.order.end(), [&](size_t x, size_t y) { return pass.batches[x].nearest < pass.batches[y].nearest; });
  // Settled casters get theirs only when the cached map is redrawn.
  if (select != Select::SettledCasters) writeRecords(pass, shadowCasters);
}

void Renderer::writeRecords(Pass& pass, bool shadowCasters) {
  // Runs over the batches collect() filled and writes b.stride texels of four floats per entry, in
  // the sorted order. The shaders find an instance by its position, so the layout here and the
  // stride must agree.
  for (size_t i : pass.order) {
    Batch& b = pass.batches[i];
    b.records.reserve(b.entries.size() * size_t(b.stride) * 4);
    for (const Entry& e : b.entries) {
      const MeshRenderer* r = e.renderer;
      // Depth needs no texture, so a caster that is out of the camera's sight does not cause an
      // upload.
      int layer = shadowCasters ? 0 : layerOf(r->texture.get());
      float head[8] = {r->color.r, r->color.g, r->color.b, r->color.a, r->tiling.x, r->tiling.y, float(layer), r->unlit ? 1.0f : 0.0f};
      b.records.insert(b.records.end(), head, head + 8);
      // Only the upper three rows are stored; the fourth of an affine matrix is 0, 0, 0, 1.
      for (const Matrix4x4& m : *e.placements)
        for (int row = 0; row < 3; ++row) {
          float v[4] = {m(row, 0), m(row, 1), m(row, 2), m(row, 3)};
          b.records.insert(b.records.end(), v, v + 4);
        }
    }
  }
}

// Every pass's records in one upload: the texture is never rewritten while draws of this
// frame still read it.
void Renderer::upload() {
  staging_.clear();
  for (Pass& p : passes_)
    for (Batch& b : p.batches) {
      // The batch's start counted in texels, hence the division by four floats. If the first batch
      // holds three one-node records, the next one starts at texel 15. Batches without records add
      // nothing.
      b.first = staging_.size() / 4;
      staging_.insert(staging_.end(), b.records.begin(), b.records.end());
    }
  size_t texels = staging_.size() / 4;
  // Rounds up to whole rows: 1500 texels need 2. The staging data is then padded to match, because
  // the texture upload reads full rows.
  int rows = int((texels + kRecordWidth - 1) / kRecordWidth);
  if (rows == 0) return;
  staging_.resize(size_t(rows) * kRecordWidth * 4, 0.0f);
  glBindTexture(GL_TEXTURE_2D, instanceTexture_);
  if (rows > instanceRows_) {
    // At least doubles, so a slowly growing scene seldom reallocates: from 4 rows, a need for 5
    // makes 8.
    instanceRows_ = std::max(rows, std::max(4, instanceRows_ * 2));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kRecordWidth, instanceRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Records are exact values, so neighbours must not be blended. The default minifying filter
    // also expects mipmaps, and without them the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kRecordWidth, rows, GL_RGBA, GL_FLOAT, staging_.data());
  // The same records as instanced attributes; a fresh store each frame, so no draw still
  // reading the last one waits.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(texels * 4 * sizeof(float)), staging_.data(), GL_STREAM_DRAW);
}

// Draws the pass's batches with one instanced call each and returns the number of calls. upload()
// must have run, as it sets b.first, and the caller must have set the framebuffer, the render
// state and the uniforms shared by the pass.
int Renderer::drawPass(const Pass& pass, bool depthOnly) {
  const Programs& programs = depthOnly ? depth_ : lit_;
  const ShaderProgram* current = nullptr;
  GLint firstAt = -1, strideAt = -1, slotsAt = -1;
  int calls = 0;
  long long sinceFlush = 0;
  glBindVertexArray(vao_);
  for (size_t i : pass.order) {
    const Batch& b = pass.batches[i];
    const GpuMesh& g = gpuMesh(b.mesh);
    bool attributes = b.stride == kAttributeStride;
    const ShaderProgram& prog = attributes ? programs.byAttributes : programs.byTexture;
    // Uniform locations belong to one program, so they are looked up again whenever the variant
    // changes.
    if (&prog != current) {
      current = &prog;
      prog.use();
      firstAt = prog.uniform("uFirst");
      strideAt = prog.uniform("uStride");
      slotsAt = depthOnly ? -1 : prog.uniform("uSlotLayers");
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    setAttrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offsetof(Vertex, position));
    setAttrib(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offsetof(Vertex, normal));
    setAttrib(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offsetof(Vertex, uv));
    // Colour bytes are normalised, 255 becoming 1.0, while node and slot below keep their whole
    // values because they serve as indices.
    setAttrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offsetof(Vertex, color));
    setAttrib(4, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex), offsetof(Vertex, node));
    setAttrib(5, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex), offsetof(Vertex, slot));
    if (attributes) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      const GLsizei stride = GLsizei(kAttributeStride * 4 * sizeof(float));
      for (GLuint a = 0; a < GLuint(kAttributeStride); ++a) {
        // The batch's start goes into the byte offset, at 16 bytes per texel: with first at 15,
        // the attribute for a = 2 begins at byte 272. The pointers therefore have to be set again
        // for each batch.
        setAttrib(kFirstRecordAttribute + a, 4, GL_FLOAT, GL_FALSE, stride, (b.first + a) * 4 * sizeof(float));
        // Advances once per instance instead of once per vertex.
        glVertexAttribDivisor(kFirstRecordAttribute + a, 1);
      }
    } else {
      // Arrays left on from a one-node batch would still be fetched for this batch's instances,
      // which may run past the end of the buffer.
      for (GLuint a = 0; a < GLuint(kAttributeStride); ++a) glDisableVertexAttribArray(kFirstRecordAttribute + a);
      glUniform1i(firstAt, GLint(b.first));
      glUniform1i(strideAt, b.stride);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    if (!depthOnly) {
      float slots[16] = {};
      // Model texture i goes to slot i + 1, so slot 0 stays 0 and at most 15 textures are used.
      if (b.model)
        for (size_t i = 0; i < b.model->textures.size() && i + 1 < 16; ++i) slots[i + 1] = float(layerOf(b.model->textures[i].get()));
      glUniform1fv(slotsAt, 16, slots);
      stats_.instancesDrawn += b.count;
      // Widened before multiplying, so that many instances of a large mesh do not overflow an int.
      stats_.triangles += (long long)(g.indexCount / 3) * b.count;
    } else {
      stats_.shadowTriangles += (long long)(g.indexCount / 3) * b.count;
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    ++calls;
    if (flushEarly_ && !depthOnly) {
      sinceFlush += (long long)(g.indexCount / 3) * b.count;
      // With batches of 12000 triangles, the second brings the sum to 24000 and sets off the
      // flush.
      if (sinceFlush >= kFlushTriangles) {
        glFlush();
        sinceFlush = 0;
      }
    }
  }
  // The vertex array is shared, so the record attributes must not stay enabled for draws that do
  // not supply them.
  for (GLuint a = 0; a < GLuint(kAttributeStride); ++a) glDisableVertexAttribArray(kFirstRecordAttribute + a);
  stats_.drawCalls += calls;
  return calls;
}

// ---- passes ---------------------------------------------------------------------------------

void Renderer::render() {
  if (!enabled || !ok()) return;
  stats_ = {};
  particlesDrawn_ = 0;
  UISystem& ui = UISystem::of(engine_);
  ui.setWindowSize(window_->size());
  Vector2 fb = framebufferSize();
  int width = int(fb.x), height = int(fb.y);
  // A minimised window may have no pixels. The statistics are then already zero, and frame_ does
  // not advance.
  if (width <= 0 || height <= 0) return;

  Environment env;
  const RenderSettings defaults;
  const RenderSettings* rs = engine_.findObjectOfType<RenderSettings>();
  // A disabled settings object counts as none.
  if (!rs || !rs->enabled()) rs = &defaults;
  env.sky = rs->skyColor;
  env.ambient = rs->ambientColor;
  env.fog = rs->fog;
  env.fogColor = rs->fogColor;
  env.fogStart = rs->fogStart;
  env.fogEnd = rs->fogEnd;
  // shadowSetup() divides by a step proportional to this distance, so it must not reach 0.
  env.shadowDistance = std::max(1.0f, rs->shadowDistance);
  const Light* sun = nullptr;
  // The first enabled light found is the sun; the others are not used here. Without one, a
  // default-constructed Light supplies the colour and shadow settings.
  for (const Light* l : engine_.findObjectsOfType<Light>())
    if (l->enabled()) {
      sun = l;
      break;
    }
  env.lightRotation = sun ? sun->transform()->rotation() : kDefaultSun;
  env.lightDirection = env.lightRotation * Vector3::forward();
  Light defaultLight;
  const Light& l = sun ? *sun : defaultLight;
  env.lightColor = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
  env.shadowStrength = quality_.shadows && l.shadows && shadow_.fbo ? Mathf::Clamp01(l.shadowStrength) : 0;
  // Under a render scale the 3D view is drawn into a smaller target; the UI keeps every pixel.
  const int fullWidth = width, fullHeight = height;
  // At full scale the test stops before a target is made. A 1920 x 1080 window at 0.7 gives 1344 x
  // 756, and the lower limit of 1 keeps a tiny window from asking for an empty target.
  bool scaled = quality_.renderScale < 1 &&
                sceneTargetFor(std::max(1, int(float(width) * quality_.renderScale + 0.5f)), std::max(1, int(float(height) * quality_.renderScale + 0.5f)));
  if (scaled) {
    width = scaled_.width;
    height = scaled_.height;
  }
  sceneSize_ = {float(width), float(height)};

  // What every pass draws, gathered and uploaded before any of them draws.
  ++frame_;
  std::vector<CameraView> views = gatherCameraViews(engine_);
  // Pass 0 holds settled casters, pass 1 moving ones, and pass i + 2 belongs to view i. Resizing
  // keeps the storage of the passes that remain.
  passes_.resize(views.size() + 2);
  Matrix4x4 shadowMatrix = Matrix4x4::identity();
  Matrix4x4 lightViewProjection;
  const CameraView* shadowed = nullptr;
  // Picks the view the shadow map is centred on: the last one marked main, or else the first. The
  // other views sample the same map.
  for (const CameraView& v : views)
    if (v.main || !shadowed) shadowed = &v;
  bool shadows = shadowed && env.shadowStrength > 0;
  bool redrawSettled = false;
  if (shadows) {
    Frustum lightFrustum;
    lightViewProjection = shadowSetup(*shadowed, env, lightFrustum);
    // All layers are let through, so an object hidden from a camera by its mask still casts a
    // shadow.
    collect(passes_[0], lightFrustum, Select::SettledCasters, {}, ~0u);
    collect(passes_[1], lightFrustum, Select::MovingCasters, {}, ~0u);
    // Takes clip space, -1..1, to the 0..1 range of texture coordinates and stored depth: -1
    // becomes 0 and 1 stays 1.
    Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
    shadowMatrix = bias * lightViewProjection;
    // The matrix is compared exactly. That works because shadowSetup() snaps the centre, so small
    // camera moves give the very same numbers again. A caster that starts moving drops out of the
    // settled list and so forces a redraw too.
    redrawSettled = !shadowCacheValid_ || settledCasters_ != cachedCasters_ ||
                    !std::equal(lightViewProjection.data(), lightViewProjection.data() + 16, cachedLightViewProjection_.data());
    if (redrawSettled) writeRecords(passes_[0], true);
    else passes_[0].clear();  // the cached map still holds them
  } else {
    // While shadows are off, a caster could move and come to rest again, leaving the same list and
    // matrix with an outdated map. Dropping the cache forces a redraw when they return.
    shadowCacheValid_ = false;
    passes_[0].clear();
    passes_[1].clear();
  }
  std::vector<Matrix4x4> viewProjections;
  for (size_t i = 0; i < views.size(); ++i) {
    const CameraView& v = views[i];
    // The lower limits keep an empty viewport from dividing by zero.
    float aspect = std::max(1e-3f, v.viewport.width * float(width)) / std::max(1e-3f, v.viewport.height * float(height));
    viewProjections.push_back(v.projection(aspect) * v.view());
    // Pixels per radian of the view: how large a thing of known size and distance looks.
    float lens = v.orthographic ? 0 : v.viewport.height * float(height) * 0.5f / std::tan(v.fieldOfView * 0.5f * Mathf::Deg2Rad);
    collect(passes_[i + 2], Frustum::fromMatrix(viewProjections.back()), Select::Visible, v.position, v.cullingMask, lens);
  }
  upload();
  // The records stay on unit 2 through the shadow and scene passes, both of which point uInstances
  // there.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, instanceTexture_);
  unsigned shadowMap = shadows ? drawShadows(lightViewProjection, redrawSettled) : shadow_.texture;

  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scaled_.fbo : 0);
  glViewport(0, 0, width, height);
  // glClear obeys the scissor test and the write masks, so they are reset first; leftovers from an
  // earlier pass would limit what is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(env.sky.r, env.sky.g, env.sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t i = 0; i < views.size(); ++i) {
    lit_.each([&](const ShaderProgram& p) { glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, viewProjections[i].data()); });
    scenePass(views[i], passes_[i + 2], width, height, env, shadowMatrix, shadowMap);
    particlesDrawn_ += drawParticles(views[i], viewProjections[i], width, height, env);
  }
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is stretched to the window: linear filtering is not allowed for depth, and the
    // scene's depth is of no more use here.
    glBlitFramebuffer(0, 0, width, height, 0, 0, fullWidth, fullHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fullWidth, fullHeight);
  }
  uiPass(fullWidth, fullHeight);
  glBindVertexArray(0);
}

// Brings the maps up to date and returns the texture to sample. When nothing moves, that is the
// cached map itself, with no copy made.
unsigned Renderer::drawShadows(const Matrix4x4& lightViewProjection, bool redrawSettled) {
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  // Back faces into the map: lit faces then never shadow themselves.
  glCullFace(GL_FRONT);
  // Pushes the stored depths a little away from the light, more so on steep faces, so that
  // rounding does not speckle surfaces with their own shadow.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 2.0f);
  depth_.each([&](const ShaderProgram& p) {
    glUniform1i(p.uniform("uInstances"), 2);
    glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, lightViewProjection.data());
  });
  if (redrawSettled) {
    glBindFramebuffer(GL_FRAMEBUFFER, settledShadow_.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    stats_.shadowDrawCalls += drawPass(passes_[0], true);
    // The list and matrix are stored together with the drawing they describe; render() compares
    // against them in later frames.
    shadowCacheValid_ = true;
    cachedCasters_ = settledCasters_;
    cachedLightViewProjection_ = lightViewProjection;
  }
  unsigned sampled = settledShadow_.texture;
  if (!passes_[1].order.empty()) {
    // Moving casters are drawn over a copy, where the depth test keeps whichever is nearer the
    // light, so the cached map never contains them.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, settledShadow_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_.fbo);
    // A depth copy requires nearest filtering and matching formats, which both maps have from
    // createShadowTarget().
    glBlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    stats_.shadowDrawCalls += drawPass(passes_[1], true);
    sampled = shadow_.texture;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return sampled;
}

Matrix4x4 Renderer::shadowSetup(const CameraView& cam, const Environment& env, Frustum& frustum) {
  // A square of the ground ahead of the camera. Its centre moves in steps of an eighth of the
  // square (whole texels, so shadows do not crawl), and the square is that much larger than
  // asked, so the view stays covered between steps and the cached map lasts while the camera
  // moves within one.
  float wanted = env.shadowDistance * 0.5f;
  constexpr int kStepTexels = kShadowMapSize / 9;  // so that the step is a quarter of `wanted`
  // Leaves eight of the nine steps for the asked square. With a shadowDistance of 70, `wanted` is
  // 35, the step about 8.75 and the radius below about 39.4. Snapping shifts the centre by at most
  // half a step along each axis, which is the margin added.
  float texel = 2 * wanted / float(kShadowMapSize - kStepTexels);
  float step = float(kStepTexels) * texel;
  float radius = wanted + step * 0.5f;  // the map spans 2 * radius = kShadowMapSize texels
  Vector3 centre = cam.position + cam.rotation * Vector3::forward() * wanted;
  // The light's view is taken from the origin, so it depends on the rotation alone and the grid
  // used for snapping does not travel with the camera.
  Matrix4x4 lightView = viewMatrix({}, env.lightRotation);
  Vector3 c = lightView.multiplyPoint3x4(centre);
  c.x = std::round(c.x / step) * step;
  c.y = std::round(c.y / step) * step;
  // Depth is snapped as well; otherwise any camera move would change the matrix and make the
  // cached map useless.
  c.z = std::round(c.z / step) * step;
  float reach = std::max(2 * radius, 150.0f);  // tall buildings outside the square still cast into it
  // The view looks along negative z, so the sign is turned to get a distance. The near plane may
  // come out negative, which an orthographic projection allows.
  float distance = -c.z;
  Matrix4x4 projection = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, distance - reach, distance + reach);
  Matrix4x4 vp = projection * lightView;
  frustum = Frustum::fromMatrix(vp);
  return vp;
}

void Renderer::scenePass(const CameraView& v, const Pass& pass, int width, int height, const Environment& env,
                         const Matrix4x4& shadowMatrix, unsigned shadowMap) {
  int x = int(std::lround(v.viewport.x * float(width))), y = int(std::lround(v.viewport.y * float(height)));
  int w = int(std::lround(v.viewport.width * float(width))), h = int(std::lround(v.viewport.height * float(height)));
  x = std::clamp(x, 0, width);
  y = std::clamp(y, 0, height);
  // The size is limited to what is left beyond the corner: in a width of 1920, a view at x = 1800
  // that is 400 wide keeps 120.
  w = std::clamp(w, 0, width - x);
  h = std::clamp(h, 0, height - y);
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  // glClear ignores the viewport; without the scissor, one view's clear would wipe the views
  // beside it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  // Depth keeps the colours earlier views left and draws over them, while Nothing also lets their
  // depth hide this view. render() has already cleared the whole target to the sky colour.
  switch (v.clear) {
    case CameraClearFlags::Skybox:
      glClearColor(env.sky.r, env.sky.g, env.sky.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(v.background.r, v.background.g, v.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // the game's meshes are wound for its left-handed space
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Fog by depth along the view: the factor is an affine function of the world position.
  Vector3 forward = v.rotation * Vector3::forward();
  float fogSpan = env.fog && env.fogEnd > env.fogStart ? env.fogEnd - env.fogStart : 0;
  // The plane used without fog gives -1 everywhere, below the 0 at which fog begins.
  float fogPlane[4] = {0, 0, 0, -1};
  // Dividing by the span makes the factor 0 at fogStart and 1 at fogEnd: with 20 and 100, a point
  // 60 ahead of the camera gets 0.5. An end at or before the start counts as no fog, which also
  // avoids dividing by zero.
  if (fogSpan > 0) {
    fogPlane[0] = forward.x / fogSpan;
    fogPlane[1] = forward.y / fogSpan;
    fogPlane[2] = forward.z / fogSpan;
    fogPlane[3] = (-Vector3::Dot(forward, v.position) - env.fogStart) / fogSpan;
  }
  lit_.each([&](const ShaderProgram& p) {
    glUniformMatrix4fv(p.uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix.data());
    glUniform1i(p.uniform("uTextures"), 0);
    glUniform1i(p.uniform("uShadowMap"), 1);
    glUniform1i(p.uniform("uInstances"), 2);
    glUniform3f(p.uniform("uLightDirection"), env.lightDirection.x, env.lightDirection.y, env.lightDirection.z);
    glUniform3f(p.uniform("uLightColor"), env.lightColor.r, env.lightColor.g, env.lightColor.b);
    glUniform3f(p.uniform("uAmbient"), env.ambient.r, env.ambient.g, env.ambient.b);
    glUniform3f(p.uniform("uFogColor"), env.fogColor.r, env.fogColor.g, env.fogColor.b);
    glUniform4fv(p.uniform("uFogPlane"), 1, fogPlane);
    glUniform1f(p.uniform("uShadowStrength"), env.shadowStrength);
  });
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, layerTexture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  // Unit 0 stays active because drawPass() may meet a new model texture, and layerOf() then binds
  // the array again. On another unit that would displace the shadow map or the records.
  glActiveTexture(GL_TEXTURE0);
  stats_.sceneDrawCalls += drawPass(pass, false);
  glDisable(GL_SCISSOR_TEST);
}

// Runs after scenePass() for the same view, so the scene's colour and depth are already in the
// target. The rectangle must be worked out just as it is there, or the puffs would shift against
// the scene. Returns how many particles were drawn.
int Renderer::drawParticles(const CameraView& v, const Matrix4x4& viewProjection, int width, int height, const Environment& env) {
  int x = int(std::lround(v.viewport.x * float(width))), y = int(std::lround(v.viewport.y * float(height)));
  int w = int(std::lround(v.viewport.width * float(width))), h = int(std::lround(v.viewport.height * float(height)));
  x = std::clamp(x, 0, width);
  y = std::clamp(y, 0, height);
  w = std::clamp(w, 0, width - x);
  h = std::clamp(h, 0, height - y);
  if (w <= 0 || h <= 0) return 0;
  glViewport(x, y, w, h);
  ParticleLight light{env.lightColor, env.ambient, env.fog, env.fogColor, env.fogStart, env.fogEnd};
  return particles_.draw(engine_, v, viewProjection, float(w) / float(h), light);
}

// ---- read back ------------------------------------------------------------------------------

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  // Reads the window's own framebuffer, so it has to be called after render() and before the
  // buffers are swapped, which may leave the contents undefined.
  if (!ok()) return false;
  Vector2 fb = framebufferSize();
  width = int(fb.x);
  height = int(fb.y);
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL reads bottom row first.
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  // Turns the picture the right way up: with a height of 3, output row 0 comes from raw row 2.
  for (int y = 0; y < height; ++y) std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
  return true;
}

// Out-of-range values are pulled in, so a renderScale of 0.1 becomes 0.25. At full scale the
// smaller target is released at once, as render() will not ask for it.
void Renderer::setQuality(const RenderQuality& q) {
  quality_ = q;
  quality_.farDetail = std::clamp(q.farDetail, 0.1f, 10.0f);
  quality_.renderScale = std::clamp(q.renderScale, 0.25f, 1.0f);
  if (quality_.renderScale >= 1) releaseSceneTarget();
}

bool Renderer::sceneTargetFor(int width, int height) {
  // The target is kept while the size stays the same, and rebuilt when the window or the scale
  // changes it.
  if (scaled_.fbo && scaled_.width == width && scaled_.height == height) return true;
  releaseSceneTarget();
  glGenFramebuffers(1, &scaled_.fbo);
  glGenRenderbuffers(1, &scaled_.color);
  glGenRenderbuffers(1, &scaled_.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, scaled_.color);
  // Renderbuffers are enough, because the picture is only copied to the window and never sampled.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, scaled_.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled_.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_.depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Drawn at full size instead; said once, as the target is not tried again at this size.
    releaseSceneTarget();
    engine_.log().warning("the render scale needs an offscreen target this driver refuses; drawing at full size");
    // With the scale at 1, render() no longer calls here, so the warning is not repeated each
    // frame; setQuality() can ask again.
    quality_.renderScale = 1;
    return false;
  }
  // Recorded only on success, since this size is what the check at the top trusts.
  scaled_.width = width;
  scaled_.height = height;
  return true;
}

void Renderer::releaseSceneTarget() {
  // The checks also mean no GL function is called when nothing was built, as when setQuality()
  // runs on a renderer without a window.
  if (scaled_.fbo) glDeleteFramebuffers(1, &scaled_.fbo);
  if (scaled_.color) glDeleteRenderbuffers(1, &scaled_.color);
  if (scaled_.depth) glDeleteRenderbuffers(1, &scaled_.depth);
  scaled_ = {};
}

// On failure, error says why: set here if there was nothing to read, otherwise by the PNG writer.
bool Renderer::saveScreenshot(const std::string& file, std::string& error) const {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!readPixels(rgba, w, h)) {
    error = "nothing was rendered for the screenshot " + file;
    return false;
  }
  return writePng(file, w, h, rgba, error);
}

}  // namespace sx
