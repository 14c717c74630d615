#pragma once
// Reads the active scene's files again from disk (the scene, what it includes, its prefabs and
// recipes) and rebuilds it, for a designer editing while the game runs. Cameras stay where they
// are when the new scene has the same cameras. A mistake leaves the running scene as it was.
#include <string>

namespace sx {

class Engine;

bool reloadActiveScene(Engine& engine, std::string* error);

}  // namespace sx
