// The menu screens' layout pieces.
#include <gtest/gtest.h>

#include "Screens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/MenuWidgets.h"

namespace sx::test {
namespace {

TEST(GridLayout, CellsFillRowsFromTheTopLeftSkippingHiddenChildren) {
  Screens s("Empty");
  s.add(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Grid", "rect": {"anchor": "TopLeft", "pos": [200, -100], "size": [400, 200]},
     "components": [{"type": "GridLayout", "cellSize": [100, 50], "spacing": [10, 20], "columns": 3, "padding": [5, 5], "rowShift": 2}],
     "children": [{"name": "A", "rect": "stretch"}, {"name": "B", "rect": "stretch"}, {"name": "Hidden", "active": false, "rect": "stretch"},
                  {"name": "C", "rect": "stretch"}, {"name": "D", "rect": "stretch"}]}]}]})");
  s.step();
  // The grid spans x 0..400, y 520..720 on the 1280x720 canvas.
  struct Case {
    const char* child;
    float x, y;  // bottom-left corner
  };
  // A starts at x = 5 padding + 2 shift = 7 and y = 720 - 5 - 50 = 665. Each column adds 100 + 10,
  // giving 117 and 227, and the second row drops 50 + 20 to 595. The shift moves both rows alike.
  // If Hidden took a cell, C would open the second row instead of closing the first.
  for (const Case& c : {Case{"A", 7, 665}, Case{"B", 117, 665}, Case{"C", 227, 665}, Case{"D", 7, 595}}) {
    SCOPED_TRACE(c.child);
    Rect r = uiRectOf(*s.object(std::string("Canvas/Grid/") + c.child));
    EXPECT_NEAR(r.x, c.x, 1e-3f);
    EXPECT_NEAR(r.y, c.y, 1e-3f);
    EXPECT_NEAR(r.width, 100, 1e-3f);
    EXPECT_NEAR(r.height, 50, 1e-3f);
  }
}

TEST(CoinBalance, TheLabelFollowsTheStore) {
  Screens s("Empty");
  s.add(R"({"objects": [{"name": "Coins", "components": [{"type": "Text"}, {"type": "CoinBalance", "label": "Coins"}]}]})");
  s.step();
  EXPECT_EQ(s.get<Text>("Coins")->text, "0");
  // The balance has no floor: taking 40 from an empty store gives -40, and the label shows the
  // sign after the next frame.
  s.prefs().increaseFunds("coins", -40);
  s.step();
  EXPECT_EQ(s.get<Text>("Coins")->text, "-40");
}

}  // namespace
}  // namespace sx::test
