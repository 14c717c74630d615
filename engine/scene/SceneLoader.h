#pragma once
// Builds objects from scene and prefab files. Everything is built aside first; only a file that
// loaded completely, with every reference resolved, joins the running scene. content/README.md
// is the designer's guide to the format; in short, an object entry is
//   {"name": "Player", "tag": "Player", "layer": "Default", "active": true, "static": false,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "rect": "stretch" | {"anchor": "TopLeft", "pos": [x, y], "size": [w, h]},
//    "components": [{"type": "StatusC", "enabled": true, "maxHealth": 100}],
//    "children": [ ... ]}
// or an instance of a prefab, whose members override the prefab's and may reach inside it:
//   {"prefab": "Soldier", "name": "Soldier1", "position": [4, 0, 2],
//    "components": [{"type": "StatusC", "maxHealth": 50}],
//    "set": {"Body/Head/MeshRenderer.color": "#FF0000"},
//    "inside": {"Body/Head": {"active": false, "components": [...], "children": [...]}}}
// Any entry may be placed many times ("places": [[x, y, z, yaw], {"position": [...], "name": "A"}]),
// and a list of entries may hold {"include": "Folder/File"} (scenes/Folder/File.json, {"objects": [...]}).
// A scene file is {"objects": [entries...]}; a prefab file is one entry. References are object
// paths: from the scene root ("Canvas/Panel/Button"), or in a prefab from the prefab's root
// ("." for the root itself, "Body/Head" for a child); a path that names two objects is an error.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"

namespace sx {

class SceneLoader {
public:
  SceneLoader(Engine& engine, std::string fileName, bool asTemplate);

  // Parses text; throws LoadError naming the line and column of a syntax error.
  static Json parse(const std::string& text, const std::string& fileName);
  static Json parseFile(const std::filesystem::path& file, const std::string& shownName);

  // Throw LoadError; nothing joins the engine until adopt().
  std::vector<GameObject*> buildScene(const Json& doc);
  GameObject* buildPrefab(const Json& doc);
  void adopt();
  // The objects built replace the running scene: only what survives loads can be referred to.
  void replacingScene() { replacing_ = true; }

  // Deeper nesting than this (children, includes) is a mistake, not a scene.
  static constexpr int MaxDepth = 200;

private:
  void buildEntries(const Json& list, Transform* parent);
  void include(const Json& entry, Transform* parent);
  GameObject* buildObject(const Json& j, Transform* parent, const Json* place, size_t placeIndex);
  void applyMembers(GameObject* go, const Json& j, bool fromPrefab);
  void applyPlace(GameObject* go, const Json& place, size_t index, const std::string& baseName);
  void applyRect(GameObject* go, const Json& rect);
  void applyInside(GameObject* go, const Json& inside);
  void applySet(GameObject* go, const Json& set);
  void applyComponents(GameObject* go, const Json& list, bool fromPrefab);
  void applyFields(Component* c, const Json& entry);
  void applyRecords(Component* c, const RecordList& records, const Json& entry, const Json& list);
  GameObject* findInside(GameObject* root, std::string_view path);
  void resolve(GameObject* prefabRoot);
  void findStaged(std::string_view path, GameObject* prefabRoot, std::vector<GameObject*>& out) const;
  std::string origin(const GameObject* go) const;

  Engine& engine_;
  LoadContext ctx_;
  bool asTemplate_;
  bool replacing_ = false;
  std::vector<std::unique_ptr<GameObject>> staged_;
  std::vector<GameObject*> roots_;
  std::unordered_map<const GameObject*, std::string> origins_;  // where each entry was written
  std::vector<std::string> includes_;                          // files being included, outermost first
  int depth_ = 0;
};

// The state of the running scene as JSON: name and every live object with its fields.
Json dumpScene(Engine& engine);

}  // namespace sx
