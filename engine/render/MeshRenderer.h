#pragma once
// Draws a primitive mesh or a model at its object's transform:
//
//   {"type": "MeshRenderer", "mesh": "Box", "color": "#D03030"}
//   {"type": "MeshRenderer", "model": "car", "color": [1, 1, 1]}
//   {"type": "MeshRenderer", "mesh": "Plane", "texture": "grass", "tiling": [20, 20]}
//
// The material is `color` times the model's part colours times `texture` (or the model's
// own part textures), lit by the scene's light. Every renderer of the same primitive or model
// is drawn in one instanced draw call, whatever its colour or texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"

namespace sx {

class MeshRenderer final : public Behaviour {
public:
  PrimitiveMesh mesh = PrimitiveMesh::None;  // used when there is no model
  Asset<Model> model;
  Color color = Color::white();
  Asset<Texture> texture;    // over a primitive, or instead of an untextured model part's white
  Vector2 tiling{1, 1};      // texture repeats across the mesh
  bool castShadows = true;
  bool unlit = false;        // its own colour whatever the light (skies, glows, markers)

  static void describe(Describe<MeshRenderer>& d) {
    d.SX_FIELD(mesh)
        .SX_FIELD(model)
        .SX_FIELD(color)
        .SX_FIELD(texture)
        .SX_FIELD(tiling)
        .SX_FIELD(castShadows)
        .SX_FIELD(unlit)
        .op("SetColor", &MeshRenderer::setColor);
  }

  void setColor(Color c) { color = c; }
  void setModel(const Asset<Model>& m) { model = m; }
  // A mesh made in code (a terrain's), drawn instead of `mesh` and `model` while set. The
  // renderer's GPU copy goes with the last reference to it.
  void setCustomMesh(std::shared_ptr<const MeshData> m);
  const MeshData* customMesh() const { return custom_.get(); }

  // What gets drawn: one mesh (null: nothing) placed by one world matrix per node, node 0
  // being the object itself. Recomputed only when a transform involved moved or the mesh
  // changed.
  struct Drawn {
    const MeshData* mesh = nullptr;
    const MeshData* shadowMesh = nullptr;  // coarser, for the shadow map
    const MeshData* farMesh = nullptr;     // coarser, for when it looks small
    const Model* model = nullptr;  // its texture slots; null for a primitive
    const std::vector<Matrix4x4>* placements = nullptr;
    Bounds bounds;  // world space
    uint64_t movedAt = 0;  // the `frame` given when the placements or the mesh last changed
  };
  Drawn drawn(uint64_t frame = 0);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // A pooled copy's nodes have new handles: what was built from the old ones is built again.
  void OnReuse() override;

private:
  bool stale() const;
  void rebuild();

  std::vector<Ref<Transform>> nodeTransforms_;  // per node; empty: placed at rest on the object
  std::vector<uint32_t> nodeVersions_;
  std::vector<Matrix4x4> placements_;
  Bounds bounds_;
  const MeshData* mesh_ = nullptr;
  const MeshData* shadowMesh_ = nullptr;
  const MeshData* farMesh_ = nullptr;
  std::shared_ptr<const MeshData> custom_;
  const MeshData* builtCustom_ = nullptr;
  const Model* builtModel_ = nullptr;
  PrimitiveMesh builtMesh_ = PrimitiveMesh::None;
  uint32_t builtVersion_ = ~0u;
  uint64_t movedAt_ = 0;
};

}  // namespace sx
