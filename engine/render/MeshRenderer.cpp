/*
 * Caches what one object draws and rebuilds it lazily. The renderer registration follows enable
 * and disable; after that drawn() drives everything: stale() compares the built sources and
 * transform versions with the current ones, and rebuild() refreshes meshes, placements and world
 * bounds. A custom mesh wins over a model, and a model over a primitive.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace sx {

SX_COMPONENT(MeshRenderer);

void MeshRenderer::OnEnable() {
  if (Renderer* r = engine().module<Renderer>()) r->addMeshRenderer(this);
}

void MeshRenderer::OnDisable() {
  if (Renderer* r = engine().module<Renderer>()) r->removeMeshRenderer(this);
}

void MeshRenderer::OnDestroy() { setCustomMesh(nullptr); }

void MeshRenderer::setCustomMesh(std::shared_ptr<const MeshData> m) {
  if (custom_ == m) return;
  // A count of one means this is the last holder, so the renderer must forget its GPU copy now,
  // while the pointer that identifies it is still valid; the assignment below frees the mesh.
  if (custom_ && custom_.use_count() == 1)
    if (Renderer* r = engine().module<Renderer>()) r->forgetMesh(custom_.get());
  custom_ = std::move(m);
}

void MeshRenderer::OnReuse() {
  builtModel_ = nullptr;
  builtMesh_ = PrimitiveMesh::None;
  mesh_ = shadowMesh_ = farMesh_ = nullptr;
  nodeTransforms_.clear();
  builtVersion_ = ~0u;
  movedAt_ = 0;
}

bool MeshRenderer::stale() const {
  if (builtModel_ != model.get() || builtMesh_ != mesh || builtCustom_ != custom_.get()) return true;
  if (builtVersion_ != transform()->worldVersion()) return true;
  for (size_t i = 0; i < nodeTransforms_.size(); ++i) {
    // A node that never had a child transform follows the object, whose version was compared
    // above. One whose transform has since gone counts as stale, and rebuild() puts it back at
    // rest.
    if (!nodeTransforms_[i].id()) continue;
    const Transform* t = nodeTransforms_[i].get();
    if (!t || t->worldVersion() != nodeVersions_[i]) return true;
  }
  return false;
}

void MeshRenderer::rebuild() {
  Transform* own = transform();
  const Model* m = model.get();
  if (custom_) m = nullptr;
  // Looking up children by name happens only when the source changes; mere movement skips to the
  // placements.
  if (builtCustom_ != custom_.get() || builtModel_ != model.get() || builtMesh_ != mesh ||
      (!m && !mesh_ && mesh != PrimitiveMesh::None)) {
    builtCustom_ = custom_.get();
    builtModel_ = model.get();
    builtMesh_ = mesh;
    nodeTransforms_.clear();
    if (custom_) {
      mesh_ = shadowMesh_ = farMesh_ = custom_.get();
      nodeTransforms_.push_back(nullptr);
    } else if (m) {
      mesh_ = m->mesh.get();
      shadowMesh_ = m->shadowMesh.get();
      farMesh_ = m->farMesh.get();
      for (const Model::Node& n : m->nodes) {
        Transform* t = n.name.empty() ? nullptr : own->find(n.name);
        nodeTransforms_.push_back(t);
      }
    } else {
      mesh_ = primitiveMesh(mesh).get();
      shadowMesh_ = farMesh_ = primitiveMesh(mesh, MeshDetail::Low).get();
      nodeTransforms_.push_back(nullptr);
    }
    nodeVersions_.assign(nodeTransforms_.size(), ~0u);
    placements_.assign(nodeTransforms_.size(), Matrix4x4::identity());
  }
  builtVersion_ = own->worldVersion();
  Matrix4x4 ownWorld = Matrix4x4::TRS(own->position(), own->rotation(), own->lossyScale());
  bounds_ = {};
  for (size_t i = 0; i < placements_.size(); ++i) {
    if (Transform* t = nodeTransforms_[i].get()) {
      placements_[i] = Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale());
      nodeVersions_[i] = t->worldVersion();
    } else {
      // A node resting at (0, 1.6, 0.4) on an unturned, unscaled object at (5, 0, 0) lands at (5,
      // 1.6, 0.4).
      placements_[i] = m ? ownWorld * m->nodes[i].rest : ownWorld;
    }
    const Bounds& local = m ? m->nodes[i].bounds : mesh_->bounds;
    bounds_.add(local.transformed(placements_[i]));
  }
}

MeshRenderer::Drawn MeshRenderer::drawn(uint64_t frame) {
  if (stale()) {
    rebuild();
    movedAt_ = frame;
  }
  if (!mesh_) return {};
  // The placements are lent by pointer, so the next rebuild changes them under whoever keeps it.
  return {mesh_, shadowMesh_, farMesh_, custom_ ? nullptr : builtModel_, &placements_, bounds_, movedAt_};
}

}  // namespace sx
