#pragma once
#include <string>
#include <vector>

namespace sx {

class Engine;

// Installs every engine module and game service the scenes expect.
void installModules(Engine& engine);

// Whether the on-screen stick and buttons are live: in a level while the player steers, or in
// a scene flown with a FlyCamera; never over menus, panels or advertisements.
bool touchControlsLive(Engine& engine);

// Runs the executable with these arguments; returns the process exit code.
int runGame(const std::vector<std::string>& args);

}  // namespace sx
