#pragma once
// Mesh explosion: shatters an object's drawn mesh into fragments that are real rigid bodies of
// the physics world. They fly off, bounce on the ground and the buildings, settle and shrink away.
//
// One instance serves a scene (MeshExplosion::of finds it, or makes one). Every fragment comes
// from a pool made when the instance wakes: at most `poolSize` are ever alive, and a shatter
// that needs more takes the oldest, so a street of smashed props costs the same as a few.
//
// A fragment is a piece of a MeshRenderer: one per part of its model (its primitive for a plain
// mesh), a part longer than `maxPiece` cut into up to four along its longest side. Fragments
// only meet solid level geometry (the ground, buildings): never bodies, each other, triggers,
// the character controller or queries, so they neither block the creature nor soak up its
// attacks.
//
// Scene fields: "poolSize" 192, "maxPerObject" 8, "lifetime" 5 (seconds), "fadeTime" 1
// (the last seconds, shrinking), "speed" 6 (m/s outward), "maxPiece" 1.2 (m).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

class btRigidBody;
class btBoxShape;
class btDiscreteDynamicsWorld;

namespace sx {

class MeshRenderer;
class PhysicsWorld;

class MeshExplosion final : public Behaviour {
public:
  int poolSize = 192;    // fragments alive at once, at most
  int maxPerObject = 8;  // fragments of one shatter, the biggest pieces first
  float lifetime = 5;    // seconds from the shatter to gone
  float fadeTime = 1;    // seconds at the end of its life a fragment shrinks to nothing
  float speed = 6;       // m/s a fragment leaves the object's centre at (randomised 0.6..1.2x)
  float maxPiece = 1.2f; // metres; longer parts are cut

  MeshExplosion();
  ~MeshExplosion() override;
  static void describe(Describe<MeshExplosion>& d);
  static void validate(const MeshExplosion& m, LoadContext& ctx);

  // The scene's instance; made on an object "MeshExplosion" when the scene has none.
  static MeshExplosion& of(Engine& engine);

  // Hides the object's renderers (its children's too) and throws their pieces about. Returns
  // the number of fragments made; 0 when nothing of it is drawn.
  int Shatter(GameObject& target);
  void ShatterNamed(GameObject* target) {
    if (target) Shatter(*target);
  }

  // Fragments alive now, and the most there can be.
  int activeCount() const;
  int capacity() const { return int(pool_.size()); }
  // Fragments whose bodies Bullet still simulates (not yet asleep).
  int movingCount() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  struct Piece {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Vector3 position;  // world
    Quaternion rotation;
    Vector3 scale{1, 1, 1};  // of the primitive
    Color color = Color::white();
    // The renderer's or the model part's name, which outlive the shatter: cutting copies no text.
    std::string_view texture;
  };
  struct Part {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    Color color = Color::white();
    std::string texture;
    std::string node;
  };
  struct Fragment;

  void makePool();
  void piecesOf(const MeshRenderer& r, std::vector<Piece>& out);
  const std::vector<Part>& partsOf(const std::string& model);
  void cut(const Piece& p, std::vector<Piece>& out) const;
  void launch(Fragment& f, const Piece& p, Vector3 centre, Vector3 inherited);
  void retire(Fragment& f);
  void leaveWorld();

  std::vector<std::unique_ptr<Fragment>> pool_;
  size_t next_ = 0;  // the oldest slot: pieces go round the pool in order
  PhysicsWorld* physics_ = nullptr;
  std::unordered_map<std::string, std::vector<Part>> parts_;
  std::vector<Piece> scratch_, cutScratch_;
  std::vector<MeshRenderer*> renderScratch_;
};

}  // namespace sx
