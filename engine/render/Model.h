#pragma once
// Models built from primitives, read from content/models/NAME.json:
//
//   {"parts": [
//     {"mesh": "Box", "position": [0, 0.6, 0], "scale": [1.8, 0.6, 4], "color": "#C03030"},
//     {"mesh": "Cylinder", "position": [0.9, 0.35, 1.3], "rotation": [0, 0, 90], "scale": [0.7, 0.12, 0.7],
//      "color": "#202020"},
//     {"mesh": "Box", "position": [0, 1.2, 0], "scale": [1, 1, 1], "texture": "windows", "tiling": [2, 1],
//      "node": "Head"}],
//    "nodes": [{"name": "Head", "position": [0, 1.6, 0.4]}]}
//
// A part is a primitive placed in the model (position in metres, rotation in Euler degrees,
// scale), with a colour and optionally a texture repeated `tiling` times.
//
// Nodes are the moving pieces: a part with a "node" is placed relative to that node and moves
// with the child transform of that name (or path, "Body/Head") under the object drawing the
// model, so an animator can swing a creature's legs. When the object has no such child the
// node stands where "nodes" puts it (relative to its parent node for a path, else to the
// model). The children are looked up when a renderer first draws the model. A model is one
// mesh, drawn with every other copy of it in one draw call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Codec.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace sx {

class Engine;

struct Model {
  static constexpr size_t kMaxTextures = 15;
  static constexpr size_t kMaxNodes = 64;

  struct Node {
    std::string name;  // empty for node 0, the object itself
    Matrix4x4 rest;    // where it stands in the model without a child transform
    Bounds bounds;     // of its parts, relative to the node
  };
  std::string name;
  std::shared_ptr<const MeshData> mesh;  // every part; vertices name their node and texture slot
  std::shared_ptr<const MeshData> shadowMesh;  // the outline for shadows: coarser, without the smallest parts
  std::shared_ptr<const MeshData> farMesh;     // as coarse, with its colours and textures: for far away
  std::vector<std::shared_ptr<const Texture>> textures;  // slot 1 is textures[0]
  std::vector<Node> nodes;
  Bounds bounds;  // of every part at rest, in model space

  // Engine::loadAsset<Model>("car") reads content/models/car.json.
  static std::shared_ptr<const Model> loadAsset(Engine& engine, std::string_view name, std::string& error);
  // Throws LoadError naming ctx.file and the JSON path; textures load through ctx.engine.
  static std::shared_ptr<Model> fromRecipe(const Json& doc, std::string name, LoadContext& ctx);
};

}  // namespace sx
