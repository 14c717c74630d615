/*
 * Turns rows of heights into one flat grid of samples, builds from it a vertex-coloured mesh and a
 * Bullet height field, and answers height and normal queries on the same triangles. At load,
 * validate checks the rows and keeps a parsed heights file in loaded_; Awake then runs buildGrid
 * before buildMesh, because the mesh reads the grid's samples and counts. The collision shape
 * reads grid_ in place, so the collider has to be out of the world whenever the grid is replaced
 * or destroyed. A grid that cannot be built is left empty with zero counts, which the mesh, the
 * shape and the queries each test for.
 */
#include "engine/physics/Terrain.h"


#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/HeightField.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Recipe.h"

namespace sx {

using namespace phys;

namespace {

Vector3 absScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

uint8_t channel(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// The cast to int keeps the decimals that to_string prints for a float out of the messages.
std::string extentText() { return std::to_string(int(Terrain::kMaxExtent)); }

}  // namespace

Terrain::Terrain() = default;

Terrain::~Terrain() {
  // Leave before the heights the shape reads go.
  leaveWorldQuietly();
}

void Terrain::describe(Describe<Terrain>& d) {
  d.base<Collider>()
      .SX_FIELD(size)
      .SX_FIELD(heights)
      .SX_FIELD(heightsFile)
      .SX_FIELD(texture)
      .SX_FIELD(tiling)
      .SX_FIELD(color)
      .SX_FIELD(steepColor)
      .SX_FIELD(steepAngle)
      .SX_FIELD(lowColor)
      .SX_FIELD(lowHeight)
      .SX_FIELD(castShadows)
      .op("RefreshHeights", &Terrain::refreshHeights);
}

// Relies on failMessage throwing: rows[0] is read right after the row count is checked.
void Terrain::checkRows(const std::vector<std::vector<float>>& rows, LoadContext& ctx) {
  if (rows.size() < 2) ctx.failMessage("expected at least 2 rows of heights, got " + std::to_string(rows.size()));
  if (rows.size() > size_t(kMaxSamples))
    ctx.failMessage("at most " + std::to_string(kMaxSamples) + " rows, got " + std::to_string(rows.size()));
  const size_t width = rows[0].size();
  for (size_t r = 0; r < rows.size(); ++r) {
    LoadContext::Scope sr(ctx, r);
    // The width limits are tested on the first row only, since the others must match its length.
    if (r == 0 && width < 2) ctx.failMessage("expected a row of at least 2 heights, got " + std::to_string(width));
    if (r == 0 && width > size_t(kMaxSamples))
      ctx.failMessage("at most " + std::to_string(kMaxSamples) + " heights a row, got " + std::to_string(width));
    if (rows[r].size() != width)
      ctx.failMessage("every row must be as long as the first (" + std::to_string(width) + " heights), this one has " +
                      std::to_string(rows[r].size()));
    // The comparison is negated so that a NaN height fails as well.
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!(std::fabs(rows[r][c]) <= kMaxExtent)) {
        LoadContext::Scope sc(ctx, c);
        ctx.failMessage("height out of range (-" + extentText() + " to " + extentText() + ")");
      }
  }
}

// Expects rows that passed checkRows, all of one length. With 3 columns, sample (1, 2) lands at 2
// * 3 + 1 = 7, the index that sample() computes.
std::shared_ptr<const Terrain::Grid> Terrain::flatten(const std::vector<std::vector<float>>& rows, std::string file) {
  auto g = std::make_shared<Grid>();
  g->file = std::move(file);
  g->rows = int(rows.size());
  g->columns = rows.empty() ? 0 : int(rows[0].size());
  g->samples.reserve(size_t(g->rows) * size_t(g->columns));
  for (const auto& row : rows) g->samples.insert(g->samples.end(), row.begin(), row.end());
  return g;
}

std::shared_ptr<const Terrain::Grid> Terrain::readFile(Engine& engine, const std::string& name, LoadContext& ctx) {
  {
    LoadContext::Scope s(ctx, "heightsFile");
    // The shortest name accepted has one character before the extension, such as "a.json". The
    // length test comes first so that size() - 5 cannot wrap below zero.
    if (badAssetName(name) || name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0)
      ctx.failMessage("expected a .json file inside content/, e.g. \"terrain/jungle.json\", got \"" + name + "\"");
    std::string why;
    if (!isReadableFile(engine.contentDir() / name, &why)) ctx.failMessage("\"" + name + "\" cannot be read (" + why + ")");
  }
  Json doc = readJsonFile(engine.contentDir() / name, name);
  // Faults inside the file are reported under the file's own name, while a bad name is reported
  // through the caller's context at "heightsFile".
  LoadContext file;
  file.engine = &engine;
  file.file = name;
  if (!doc.is_object() || !doc.contains("heights")) file.fail("an object {\"heights\": [[...], ...]}", doc);
  LoadContext::Scope s(file, "heights");
  std::vector<std::vector<float>> rows;
  Codec<std::vector<std::vector<float>>>::load(doc["heights"], rows, file);
  checkRows(rows, file);
  return flatten(rows, name);
}

void Terrain::validate(const Terrain& t, LoadContext& ctx) {
  // Written as a negation so that a NaN size is refused too.
  if (!(t.size.x > 0 && t.size.y > 0 && t.size.x <= kMaxExtent && t.size.y <= kMaxExtent)) {
    LoadContext::Scope s(ctx, "size");
    ctx.failMessage("width and depth must be greater than zero and at most " + extentText());
  }
  if (!t.heightsFile.empty()) {
    if (!t.heights.empty()) {
      LoadContext::Scope s(ctx, "heights");
      ctx.failMessage("give heights or heightsFile, not both");
    }
    if (!ctx.engine) {
      LoadContext::Scope s(ctx, "heightsFile");
      ctx.failMessage("files cannot be read here");
    }
    // loaded_ is mutable, so the field can be kept although t is const; buildGrid then reuses it
    // instead of reading the file again.
    t.loaded_ = readFile(*ctx.engine, t.heightsFile, ctx);
  } else {
    LoadContext::Scope s(ctx, "heights");
    checkRows(t.heights, ctx);
  }
  if (!(t.steepAngle > 0 && t.steepAngle <= 90)) {
    LoadContext::Scope s(ctx, "steepAngle");
    ctx.failMessage("must be between 0 and 90 degrees");
  }
  Collider::validate(t, ctx);
}

// Checks everything again because fields may have changed in play since they were validated.
// Errors are logged here rather than thrown, and the grid is left empty.
bool Terrain::buildGrid() {
  std::shared_ptr<const Grid> g;
  try {
    LoadContext ctx;
    ctx.engine = &engine();
    if (!heightsFile.empty()) {
      // Reads the file only if nothing is loaded or the name has changed since. New contents under
      // the same name are seen only after loaded_ is reset, as refreshHeights does.
      if (!loaded_ || loaded_->file != heightsFile) loaded_ = readFile(engine(), heightsFile, ctx);
      g = loaded_;
    } else {
      LoadContext::Scope s(ctx, "heights");
      checkRows(heights, ctx);
      g = flatten(heights, {});
    }
  } catch (const LoadError& e) {
    engine().log().error(std::string("Terrain: ") + e.what(), gameObject()->logPath());
  }
  if (!g || !(size.x > 0 && size.y > 0 && size.x <= kMaxExtent && size.y <= kMaxExtent)) {
    // Without a grid the reason was already logged in the catch above.
    if (g) engine().log().error("Terrain: size must be greater than zero", gameObject()->logPath());
    grid_.clear();
    columns_ = rows_ = 0;
    return false;
  }
  // This can move the buffer that an existing height field points into, so no shape of this
  // terrain may be in use at this point.
  grid_ = g->samples;
  columns_ = g->columns;
  rows_ = g->rows;
  // There is a first sample, because checkRows demands at least 2 x 2.
  minHeight_ = maxHeight_ = grid_[0];
  for (float h : grid_) minHeight_ = std::min(minHeight_, h), maxHeight_ = std::max(maxHeight_, h);
  return true;
}

void Terrain::buildMesh() {
  MeshRenderer* r = surface_.get();
  if (!r) return;
  r->castShadows = castShadows;
  r->texture = texture;
  r->tiling = tiling;
  r->color = Color::white();  // the terrain's colours are in its vertices
  // Fewer than two columns means that buildGrid failed; dropping the mesh keeps an old surface
  // from staying visible.
  if (columns_ < 2) {
    r->setCustomMesh(nullptr);
    return;
  }
  auto m = std::make_shared<MeshData>();
  // N samples span N - 1 cells: 5 columns over a width of 10 are 2.5 apart, from -5 to 5.
  const float dx = size.x / float(columns_ - 1), dz = size.y / float(rows_ - 1);
  const float x0 = -size.x * 0.5f, z0 = -size.y * 0.5f;
  const float steepFrom = steepAngle * (2.0f / 3.0f);
  m->vertices.resize(size_t(columns_) * size_t(rows_));
  for (int j = 0; j < rows_; ++j)
    for (int i = 0; i < columns_; ++i) {
      // Smooth normals from the neighbouring samples (one-sided at the edges).
      int il = std::max(i - 1, 0), ir = std::min(i + 1, columns_ - 1);
      int jd = std::max(j - 1, 0), ju = std::min(j + 1, rows_ - 1);
      // Divides by the real span, two cells inside the field and one at an edge. It is never zero,
      // as each side has at least two samples.
      float slopeX = (sample(ir, j) - sample(il, j)) / (float(ir - il) * dx);
      float slopeZ = (sample(i, ju) - sample(i, jd)) / (float(ju - jd) * dz);
      // The normal of a surface y = h(x, z): a slope of 1 along X gives (-1, 1, 0) before
      // normalizing, 45 degrees from up.
      Vector3 n = Vector3(-slopeX, 1, -slopeZ).normalized();
      float h = sample(i, j);
      Color c = color;
      if (steepColor.a > 0) {
        // Rounding may push n.y just past 1, where acos would return NaN.
        float angle = std::acos(Mathf::Clamp(n.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
        // With a steepAngle of 35 the blend starts at 23.3 degrees, is half way at about 29.2 and
        // full at 35. The 0.01 floor keeps a tiny steepAngle from dividing by nearly nothing.
        c = Color::Lerp(c, steepColor, (angle - steepFrom) / std::max(steepAngle - steepFrom, 0.01f));
      }
      // Applied after the steep colour, so it wins on low slopes. With lowHeight -1, a height of
      // -2 is blended by half and -3 fully.
      if (lowColor.a > 0) c = Color::Lerp(c, lowColor, (lowHeight - h) / 2.0f);
      Vertex& v = m->vertices[size_t(j) * size_t(columns_) + size_t(i)];
      v.position[0] = x0 + float(i) * dx;
      v.position[1] = h;
      v.position[2] = z0 + float(j) * dz;
      v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
      v.uv[0] = float(i) / float(columns_ - 1);
      v.uv[1] = float(j) / float(rows_ - 1);
      v.color[0] = channel(c.r), v.color[1] = channel(c.g), v.color[2] = channel(c.b), v.color[3] = 255;
    }
  // Each cell split along the same diagonal as the collider's, so what is seen is what is hit.
  m->indices.reserve(size_t(columns_ - 1) * size_t(rows_ - 1) * 6);
  for (int j = 0; j + 1 < rows_; ++j)
    for (int i = 0; i + 1 < columns_; ++i) {
      // a is the sample (i, j), b its neighbour along X, c along Z and d across. The triangles
      // share the edge b-c, the same split that localHeight and normalAt make at fx + fz = 1.
      uint32_t a = uint32_t(j * columns_ + i), b = a + 1, c = a + uint32_t(columns_), d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  m->computeBounds();
  r->setCustomMesh(std::move(m));
}

void Terrain::Awake() {
  // Added only once, so waking again does not stack a second renderer on the object.
  if (!surface_) surface_ = gameObject()->addComponent<MeshRenderer>();
  buildGrid();
  buildMesh();
}

void Terrain::OnEnable() {
  // The renderer is a component of its own, so it has to be switched together with the collider.
  if (MeshRenderer* r = surface_.get()) r->setEnabled(true);
  Collider::OnEnable();
}

void Terrain::OnDisable() {
  if (MeshRenderer* r = surface_.get()) r->setEnabled(false);
  Collider::OnDisable();
}

MeshRenderer* Terrain::surface() const { return surface_.get(); }

void Terrain::refreshHeights() {
  // The collider reads the heights in place: it leaves the world while they change.
  bool was = inWorld();
  if (was) leaveWorldQuietly();
  // Drops the cached file so that buildGrid reads it again even though its name is the same.
  if (!heightsFile.empty()) loaded_.reset();
  buildGrid();
  // Goes into shapeParams, so edited heights give different parameters even if size, counts,
  // lowest and highest sample are unchanged.
  ++revision_;
  buildMesh();
  // Rejoins the world only if the collider was in it before and the component is still active.
  if (was && isActiveAndEnabled()) Collider::OnEnable();
}

std::unique_ptr<btCollisionShape> Terrain::makeShape(Vector3 scale, bool convex) {
  if (convex) {
    engine().log().error("Terrain cannot be part of a moving body", gameObject()->logPath());
    return nullptr;
  }
  Vector3 s = absScale(scale);
  if (columns_ < 2 || rows_ < 2 || !(s.x > 0 && s.y > 0 && s.z > 0) || !s.isFinite()) {
    // An empty grid was already reported by buildGrid, so only a bad scale is logged here.
    if (columns_ >= 2) engine().log().error("Terrain: scale must be greater than zero", gameObject()->logPath());
    return nullptr;
  }
  auto shape = std::make_unique<HeightField>(columns_, rows_, grid_.data(), minHeight_, maxHeight_);
  // Bullet spaces the samples one unit apart; scaling stretches that to the real cell size. A
  // width of 200 with 101 columns at scale 1 gives 2.
  shape->setLocalScaling(btVector3(size.x / float(columns_ - 1) * s.x, s.y, size.y / float(rows_ - 1) * s.z));
  shape->buildAccelerator();
  return shape;
}

// The caller's buffer needs room for all seven values, and the returned count must stay in step
// with the array.
int Terrain::shapeParams(float* out) const {
  float v[] = {size.x, size.y, float(columns_), float(rows_), float(revision_), minHeight_, maxHeight_};
  std::memcpy(out, v, sizeof v);
  return 7;
}

// Shifts the shape so that a height of 0 stays level with the object: heights from -2 to 10 at a Y
// scale of 2 give an offset of 8.
Vector3 Terrain::shapeOffset(Vector3 scale) const {
  // Bullet centres a height field between its lowest and highest sample.
  return {0, (minHeight_ + maxHeight_) * 0.5f * std::fabs(scale.y), 0};
}

bool Terrain::cellOf(Vector3 local, int& i, int& j, float& fx, float& fz) const {
  if (columns_ < 2 || rows_ < 2) return false;
  // With size 10 and 5 columns, a local x of 1.25 becomes 6.25 / 10 * 4 = 2.5, which is cell 2
  // with fx 0.5.
  float gx = (local.x + size.x * 0.5f) / size.x * float(columns_ - 1);
  float gz = (local.z + size.y * 0.5f) / size.y * float(rows_ - 1);
  if (!(gx >= 0 && gz >= 0 && gx <= float(columns_ - 1) && gz <= float(rows_ - 1))) return false;
  // A point exactly on the far edge belongs to the last cell with a fraction of 1, so that
  // sample(i + 1, j) stays inside the grid.
  i = std::min(int(gx), columns_ - 2);
  j = std::min(int(gz), rows_ - 2);
  fx = gx - float(i);
  fz = gz - float(j);
  return true;
}

float Terrain::localHeight(int i, int j, float fx, float fz) const {
  float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1), h11 = sample(i + 1, j + 1);
  // Each half of the cell is a plane through its three corners. With corners h00 = 0, h10 = 2, h01
  // = 4 and h11 = 10, the point (0.25, 0.25) gives 1.5 and (0.75, 0.75) gives 6.5; on the diagonal
  // both formulas agree.
  if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
}

std::optional<float> Terrain::heightAt(Vector3 world) const {
  Vector3 local = transform()->inverseTransformPoint(world);
  int i, j;
  float fx, fz;
  if (!cellOf(local, i, j, fx, fz)) return std::nullopt;
  // Only the local y is replaced; transforming back then applies the object's position, rotation
  // and scale to the surface point.
  local.y = localHeight(i, j, fx, fz);
  return transform()->transformPoint(local).y;
}

Vector3 Terrain::normalAt(Vector3 world) const {
  Vector3 local = transform()->inverseTransformPoint(world);
  int i, j;
  float fx, fz;
  if (!cellOf(local, i, j, fx, fz)) return Vector3::up();
  const float dx = size.x / float(columns_ - 1), dz = size.y / float(rows_ - 1);
  float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1), h11 = sample(i + 1, j + 1);
  float sx, sz;
  // The slope is constant over a triangle, so this is the flat normal of the face, unlike the
  // smoothed normals in the mesh.
  if (fx + fz <= 1) sx = (h10 - h00) / dx, sz = (h01 - h00) / dz;
  else sx = (h11 - h01) / dx, sz = (h11 - h10) / dz;
  Vector3 scale = transform()->lossyScale();
  // Normals scale by the inverse: a slope of 1 along X with a Y scale of 2 gives (-1, 0.5, 0),
  // leaning further over as the stretched slope does.
  Vector3 n(-sx / scale.x, 1 / scale.y, -sz / scale.z);
  return (transform()->rotation() * n).normalized();
}

SX_COMPONENT(Terrain);

}  // namespace sx
