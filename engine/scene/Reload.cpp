/*
 * Remembers where the cameras stand, has the engine load the active scene again by name, then puts
 * the new cameras in the old places if both sets have equal paths.
 */
#include "engine/scene/Reload.h"

#include <algorithm>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace sx {

namespace {

// After a reload, transform in the old list may point at a destroyed object, so only the copied
// path, position and rotation are read from it.
struct CameraPlace {
  std::string path;
  Transform* transform;
  Vector3 position;
  Quaternion rotation;
};

std::vector<CameraPlace> cameraPlaces(Engine& engine) {
  std::vector<CameraPlace> places;
  for (Camera* c : engine.findObjectsOfType<Camera>(true))
    places.push_back({c->gameObject()->path(), c->transform(), c->transform()->position(), c->transform()->rotation()});
  // Sorted by path so that the old and new lists can be compared and paired by index.
  std::sort(places.begin(), places.end(), [](const CameraPlace& a, const CameraPlace& b) { return a.path < b.path; });
  return places;
}

}  // namespace

bool reloadActiveScene(Engine& engine, std::string* error) {
  std::string name = engine.activeSceneName();
  if (name.empty()) {
    if (error) *error = "no scene is running";
    return false;
  }
  std::vector<CameraPlace> before = cameraPlaces(engine);
  // Comes before the load, because loadPrefab answers from prefabs_ without opening the file when
  // it already has the name.
  engine.forgetLoadedFiles();
  if (!engine.loadSceneNow(name, error)) return false;
  std::vector<CameraPlace> after = cameraPlaces(engine);
  bool same = before.size() == after.size() &&
              std::equal(before.begin(), before.end(), after.begin(), [](auto& a, auto& b) { return a.path == b.path; });
  if (same)
    for (size_t i = 0; i < before.size(); ++i) {
      after[i].transform->setPosition(before[i].position);
      after[i].transform->setRotation(before[i].rotation);
    }
  engine.log().info("reloaded \"" + name + "\" from its files" + (same ? "" : "; its cameras changed, so they start where the file puts them"));
  return true;
}

}  // namespace sx
