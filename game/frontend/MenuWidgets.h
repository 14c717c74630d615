#pragma once
// Small pieces of the menu screens' layouts.
//
//   GridLayout   places its children's rectangles in rows from the top-left, cell by cell, in
//                sibling order (level buttons are made at run time); `rowShift` moves every
//                cell right, so two containers can make a zigzag.
//   CoinBalance  shows the purchasing store's coins in a text, every frame.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class Text;

class GridLayout : public Behaviour {
public:
  Vector2 cellSize{110, 110};  // canvas units
  Vector2 spacing{10, 10};
  int columns = 5;             // 0 or less: one row
  Vector2 padding{0, 0};       // from the top-left corner
  float rowShift = 0;          // added to x of every cell (a second row of a zigzag)
  int first = 0;               // with count > 0, only children first to first + count - 1 show
  int count = 0;               // (a page); 0: every child

  static void describe(Describe<GridLayout>& d) {
    d.SX_FIELD(cellSize).SX_FIELD(spacing).SX_FIELD(columns).SX_FIELD(padding).SX_FIELD(rowShift).SX_FIELD(first).SX_FIELD(count);
  }

  void LateUpdate() override { arrange(); }
  void arrange();
};

class CoinBalance : public Behaviour {
public:
  Ref<Text> label;
  std::string currency = "coins";

  static void describe(Describe<CoinBalance>& d) { d.SX_FIELD(label).SX_FIELD(currency); }
  void Update() override;
};

}  // namespace sx
