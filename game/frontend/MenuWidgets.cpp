/*
 * Places menu buttons in a grid, one page at a time if asked, and copies the store's balance into
 * a text.
 */
#include "game/frontend/MenuWidgets.h"

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/monetisation/PurchaseStore.h"

namespace sx {
SX_COMPONENT(GridLayout);
SX_COMPONENT(CoinBalance);

void GridLayout::arrange() {
  // `index` counts all children with a rectangle, `i` only the active ones, so a page starting at
  // child 5 still fills cells from 0.
  int i = 0, index = -1;
  for (Transform* child : transform()->children()) {
    auto* rt = child->gameObject()->getComponent<RectTransform>();
    if (!rt) continue;
    ++index;
    if (count > 0) {
      // A page: the children of it show, the others wait hidden.
      bool onPage = index >= first && index < first + count;
      if (child->gameObject()->activeSelf() != onPage) child->gameObject()->setActive(onPage);
    }
    if (!child->gameObject()->activeSelf()) continue;
    int col = columns > 0 ? i % columns : i;
    int row = columns > 0 ? i / columns : 0;
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = cellSize;
    // Positions are cell centres. With the default sizes, cell 6 is column 1, row 1: 120 + 55 =
    // 175 right and 175 down, negative because y points up.
    rt->anchoredPosition = {padding.x + rowShift + col * (cellSize.x + spacing.x) + cellSize.x / 2,
                            -(padding.y + row * (cellSize.y + spacing.y) + cellSize.y / 2)};
    ++i;
  }
}

void CoinBalance::Update() {
  if (Text* t = label.get()) t->text = std::to_string(store::getFunds(engine(), currency));
}

}  // namespace sx
