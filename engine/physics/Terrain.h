#pragma once
// A height-field ground: drawn as one lit mesh with smooth normals (it casts and takes shadows)
// and collided as one static Bullet height field on its object's layer, so rays, sweeps,
// character controllers and bodies all stand on it.
//
//   {"name": "Terrain", "layer": "Terrain", "components": [{"type": "Terrain",
//     "size": [200, 160], "heightsFile": "terrain/jungle.json", "texture": "grass",
//     "tiling": [40, 32], "color": "#6E9A4A", "steepColor": "#7A6A52", "lowColor": "#8C7A58", "lowHeight": -1}]}
//
// Scene fields: "size" [width, depth] in world units, centred on the object; "heights" rows
//   along +Z, each a row of heights along +X (world units above the object, at least 2 x 2, every
//   row as long); or "heightsFile", a file under content/ holding {"heights": [[...], ...]};
//   "texture", "tiling" (repeats across the whole field), "color"; "steepColor" blended in on
//   slopes steeper than two thirds of "steepAngle" (35 degrees), fully from it on; "lowColor"
//   below "lowHeight" (fading in over 2 units), for river beds and banks; "castShadows" (true);
//   and a collider's "friction" and "bounciness".
// A colour with alpha 0 (the default of the two extra ones) is not used. A terrain cannot be
// part of a moving body.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"


namespace sx {

class MeshRenderer;
struct MeshData;

class Terrain final : public Collider {
public:
  // Samples a side at most: a field of a million heights, its mesh about 60 MB.
  static constexpr int kMaxSamples = 1025;
  // Heights and sizes beyond this many units are content mistakes, not landscapes.
  static constexpr float kMaxExtent = 100000.0f;

  Vector2 size{10, 10};
  std::vector<std::vector<float>> heights;
  std::string heightsFile;
  Asset<Texture> texture;
  Vector2 tiling{1, 1};
  Color color = Color::white();
  Color steepColor = Color::clear();
  float steepAngle = 35.0f;
  Color lowColor = Color::clear();
  float lowHeight = 0.0f;
  bool castShadows = true;

  Terrain();
  ~Terrain() override;
  static void describe(Describe<Terrain>& d);
  static void validate(const Terrain& t, LoadContext& ctx);

  // The field as used: samples along X and along Z, and the height of sample (column, row).
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  float sample(int column, int row) const { return grid_[size_t(row) * size_t(columns_) + size_t(column)]; }
  // The world height of the surface under a world point, on the same triangles the collider
  // has; empty outside the field or before it is built.
  std::optional<float> heightAt(Vector3 world) const;
  // The surface's world normal there (up outside the field).
  Vector3 normalAt(Vector3 world) const;
  // Call after editing `heights` (or the file) of a terrain in play: rebuilds mesh and collider.
  void refreshHeights();
  // What draws it (added to its object when it wakes).
  MeshRenderer* surface() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;
  Vector3 shapeOffset(Vector3 scale) const override;

private:
  struct Grid {
    std::string file;  // where it was read from, empty when inline
    int columns = 0, rows = 0;
    std::vector<float> samples;  // row by row
  };
  // Checks rows of heights; throws through ctx naming the bad row or value.
  static void checkRows(const std::vector<std::vector<float>>& rows, LoadContext& ctx);
  static std::shared_ptr<const Grid> flatten(const std::vector<std::vector<float>>& rows, std::string file);
  // Reads and checks a heights file; throws LoadError naming it (and `ctx`'s path for the name).
  static std::shared_ptr<const Grid> readFile(Engine& engine, const std::string& name, LoadContext& ctx);
  bool buildGrid();
  void buildMesh();
  // Local (x, z) to grid coordinates; false outside.
  bool cellOf(Vector3 local, int& i, int& j, float& fx, float& fz) const;
  float localHeight(int i, int j, float fx, float fz) const;

  mutable std::shared_ptr<const Grid> loaded_;  // the file's field, read while loading the scene
  std::vector<float> grid_;                     // the collider reads these in place
  int columns_ = 0, rows_ = 0;
  float minHeight_ = 0, maxHeight_ = 0;
  int revision_ = 0;
  Ref<MeshRenderer> surface_;
};

}  // namespace sx
