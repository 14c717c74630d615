#pragma once
// The layout check: every screen state of the road at phone and tablet sizes, looked at as a
// player's thumb would meet it.
//
//   stomrax --headless --check-layout [--size WxH] [--scene NAME]
//
// A state is a scene as it opens, each panel or dialog of it shown in turn (a level's in play
// too, and its panels over play), and each advertisement over it. In every state:
//   - no two controls that take input overlap,
//   - no text leaves its box (text may shrink to 60 % of its size to fit, as it is drawn),
//   - no text lies under a control or over another text it does not belong to,
//   - nothing that takes input is off screen or smaller than a thumb.
//
// The thumb is 7 mm, with half a millimetre of slack for rounding: a control's shorter side
// must be at least 6.5 mm on the screen. The density model takes a screen's shape for its
// kind: 16:10 and wider is a phone with a 6.5-inch diagonal, narrower a tablet with a 10-inch
// one. So 720 canvas units span 81 mm on a 16:9 phone (a control needs 58 units), 68 mm on a
// 20:9 phone (70 units) and 152 mm on a 4:3 tablet (31 units).
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace sx {

class Engine;
struct Options;

struct LayoutSize {
  int width = 1280, height = 720;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  // Millimetres the screen's height spans, by the density model above.
  float heightMm() const;
  // Canvas units of the shortest side a control may have.
  float thumbUnits() const;
};

// The three sizes checked when none is given: 1280x720, a 20:9 phone and a 4:3 tablet.
const std::vector<LayoutSize>& layoutSizes();

// What is wrong with the interface showing now in `engine` (laid out for `size`): one line per
// fault, naming the objects.
std::vector<std::string> layoutFaults(Engine& engine, const LayoutSize& size);

// Runs the check as the command line asks; prints every fault with its screen and size.
// 0: nothing found, 1: faults, or a scene that could not be loaded.
int runLayoutCheck(const Options& options);

}  // namespace sx
