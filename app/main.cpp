/*
 * Passes the arguments, without the program name, to runGame and returns its result.
 */
#include <string>
#include <vector>

#include "app/Game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return sx::runGame(args);
}
