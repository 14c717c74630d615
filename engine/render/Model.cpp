/*
 * Turns a JSON recipe of primitive parts and named nodes into one merged mesh, plus coarser ones
 * for shadows and distance. fromRecipe() reads the records, resolves the nodes' rest matrices,
 * then appends each part while collecting textures and bounds per node. The coarse meshes take a
 * second pass, because their size cut-off needs the bounds of the finished model.
 */
#include "engine/render/Model.h"


#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/scene/RecipeRead.h"
#include "engine/scene/Recipe.h"
#include "engine/scene/SceneLoader.h"

namespace sx {

namespace {

struct Part {
  PrimitiveMesh mesh = PrimitiveMesh::None;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  Color color = Color::white();
  Asset<Texture> texture;
  Vector2 tiling{1, 1};
  std::string node;

  static void describe(Describe<Part>& d) {
    d.SX_FIELD(mesh)
        .SX_FIELD(position)
        .SX_FIELD(rotation)
        .SX_FIELD(scale)
        .SX_FIELD(color)
        .SX_FIELD(texture)
        .SX_FIELD(tiling)
        .SX_FIELD(node);
  }
};

struct NodeEntry {
  std::string name;
  Vector3 position;
  Quaternion rotation;

  static void describe(Describe<NodeEntry>& d) {
    d.SX_FIELD(name).SX_FIELD(position).SX_FIELD(rotation);
  }
};

void validateNode(const NodeEntry& n, LoadContext& ctx) {
  if (n.name.empty()) ctx.failMessage("a node needs a \"name\"");
}

// None is also what a part keeps when its recipe omits the mesh; primitiveMesh() returns null for
// it, and fromRecipe() dereferences that result.
void validate(const Part& p, LoadContext& ctx) {
  if (p.mesh == PrimitiveMesh::None) ctx.failMessage("a part needs a \"mesh\": Box, Sphere, Capsule, Cylinder, Cone, Plane or Quad");
}

}  // namespace

std::shared_ptr<Model> Model::fromRecipe(const Json& doc, std::string name, LoadContext& ctx) {
  recipe::onlyMembers(doc, {"parts", "nodes"}, "a model", ctx);
  std::vector<Part> parts;
  recipe::records(doc, "parts", parts, "a model part", ctx, validate);
  if (parts.empty()) ctx.failMessage("a model needs at least one part in \"parts\"");
  std::vector<NodeEntry> nodes;
  recipe::records(doc, "nodes", nodes, "a model node", ctx, validateNode);
  // Rest placements; a path's parent comes first.
  std::map<std::string, Matrix4x4> rest;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeEntry& n = nodes[i];
    Matrix4x4 m = Matrix4x4::TRS(n.position, n.rotation, {1, 1, 1});
    // Cutting at the last slash gives the parent, so "Body/Head" looks up "Body". With an
    // unrotated Body at height 1 and Head at 0.6, the product puts Head at 1.6 in model space.
    size_t slash = n.name.rfind('/');
    if (slash != std::string::npos) {
      auto parent = rest.find(n.name.substr(0, slash));
      if (parent == rest.end()) {
        LoadContext::Scope s(ctx, "nodes");
        LoadContext::Scope si(ctx, i);
        ctx.failMessage("the parent node \"" + n.name.substr(0, slash) + "\" is not listed before it");
      }
      m = parent->second * m;
    }
    rest[n.name] = m;
  }

  auto model = std::make_shared<Model>();
  model->name = std::move(name);
  model->nodes.push_back({"", Matrix4x4::identity(), {}});
  for (const NodeEntry& n : nodes) model->nodes.push_back({n.name, rest[n.name], {}});
  // Finds a node by its full name, or appends it. Entries are never removed or reordered, so
  // indices already written into vertices stay valid.
  auto nodeIndex = [&](const std::string& name) -> size_t {
    if (name.empty()) return 0;
    for (size_t i = 1; i < model->nodes.size(); ++i)
      if (model->nodes[i].name == name) return i;
    // A node only a child transform places.
    model->nodes.push_back({name, Matrix4x4::identity(), {}});
    return model->nodes.size() - 1;
  };
  auto mesh = std::make_shared<MeshData>();
  std::vector<uint8_t> slots;  // each part's texture slot
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    size_t node = nodeIndex(p.node);
    size_t slot = 0;
    if (p.texture) {
      // Parts with the same texture pointer share a slot. Slots start at 1: the first texture is
      // not found, at offset 0, and becomes slot 1; a second part using it gets 1 again.
      auto it = std::find(model->textures.begin(), model->textures.end(), p.texture.ptr);
      slot = size_t(it - model->textures.begin()) + 1;
      if (it == model->textures.end()) model->textures.push_back(p.texture.ptr);
    }
    // Checked before the casts to uint8_t below. Index 63 is the last allowed, which leaves 63
    // named nodes beside the object at 0.
    if (node >= Model::kMaxNodes || model->textures.size() > Model::kMaxTextures) {
      LoadContext::Scope s(ctx, "parts");
      LoadContext::Scope si(ctx, i);
      ctx.failMessage(node >= Model::kMaxNodes ? "a model has at most 63 nodes" : "a model has at most 15 textures");
    }
    slots.push_back(uint8_t(slot));
    MeshData piece;
    // Built alone first, so that its bounds, relative to the node, can be added to that node. The
    // merge then uses identity and white to avoid placing and tinting twice, but repeats node and
    // slot because append() overwrites both.
    piece.append(*primitiveMesh(p.mesh), Matrix4x4::TRS(p.position, p.rotation, p.scale), p.color, p.tiling, uint8_t(node), uint8_t(slot));
    model->nodes[node].bounds.add(piece.bounds);
    mesh->append(piece, Matrix4x4::identity(), Color::white(), {1, 1}, uint8_t(node), uint8_t(slot));
  }
  for (const Model::Node& n : model->nodes) model->bounds.add(n.bounds.transformed(n.rest));
  model->mesh = std::move(mesh);

  // Parts a few percent of the model's size cast shadows nobody sees, and vanish in the
  // distance.
  Vector3 size = model->bounds.extents() * 2;
  // A model 4 metres along its longest side gives 0.24, so a part whose largest scale is 0.2 is
  // left out and one of 0.7 stays.
  float smallest = std::max({size.x, size.y, size.z}) * 0.06f;
  auto shadow = std::make_shared<MeshData>();
  auto far = std::make_shared<MeshData>();
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    if (std::max({std::fabs(p.scale.x), std::fabs(p.scale.y), std::fabs(p.scale.z)}) < smallest) continue;
    Matrix4x4 placement = Matrix4x4::TRS(p.position, p.rotation, p.scale);
    // The first pass added every node a part names, so this only looks up. Skipped parts have an
    // entry in slots too, which keeps i aligned.
    uint8_t node = uint8_t(nodeIndex(p.node));
    const MeshData& low = *primitiveMesh(p.mesh, MeshDetail::Low);
    shadow->append(low, placement, Color::white(), {1, 1}, node, 0);
    far->append(low, placement, p.color, p.tiling, node, slots[i]);
  }
  // Nothing to spare (boxes only, no small parts): the same mesh, so one batch.
  if (far->triangleCount() == model->mesh->triangleCount()) model->farMesh = model->mesh;
  else model->farMesh = std::move(far);
  model->shadowMesh = std::move(shadow);
  return model;
}

std::shared_ptr<const Model> Model::loadAsset(Engine& engine, std::string_view name, std::string& error) {
  return loadRecipe<Model>(engine, "models", "model", name, error,
                           [&](const Json& doc, LoadContext& ctx) { return fromRecipe(doc, std::string(name), ctx); });
}

}  // namespace sx
