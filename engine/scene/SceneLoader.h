#pragma once
// Builds objects from scene and prefab files. Everything is built aside first; only a file that
// loaded completely, with every reference resolved, joins the running scene.
//
// An object entry:
//   {"name": "Player", "tag": "Player", "layer": "Default", "active": true, "static": false,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "StatusC", "enabled": true, "maxHealth": 100}],
//    "children": [ ... ]}
// or an instance of a prefab, whose entries override the prefab's:
//   {"prefab": "Soldier", "name": "Soldier1", "position": [4, 0, 2],
//    "components": [{"type": "StatusC", "maxHealth": 50}]}
// A scene file is {"objects": [entries...]}; a prefab file is one entry. References are object
// paths: from the scene root ("Canvas/Panel/Button"), or in a prefab from the prefab's root
// ("." for the root itself, "Body/Head" for a child).
#include <memory>
#include <string>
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

private:
  GameObject* buildObject(const Json& j, Transform* parent);
  void applyComponents(GameObject* go, const Json& list, bool fromPrefab);
  void applyFields(Component* c, const Json& entry);
  void resolve(GameObject* prefabRoot);
  GameObject* findStaged(std::string_view path, GameObject* prefabRoot) const;

  // Objects nested deeper than this through "children" are refused: the tree is walked recursively.
  static constexpr int kMaxNesting = 64;
  struct Nesting {
    int& depth;
    ~Nesting() { --depth; }
  };
  int depth_ = 0;

  Engine& engine_;
  LoadContext ctx_;
  bool asTemplate_;
  std::vector<std::unique_ptr<GameObject>> staged_;
  std::vector<GameObject*> roots_;
};

// The state of the running scene as JSON: name and every live object with its fields.
Json dumpScene(Engine& engine);

}  // namespace sx
