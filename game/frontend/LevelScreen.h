#pragma once
// The controls of a level-selection screen around its level buttons.
//
//   LevelMenu   HOME and "Reset progress" (behind a confirmation) for the shared level
//               manager. A later visit's own manager removes itself, so the screen's buttons
//               talk to this component, which always reaches the one that stays.
//   LevelPages  shows the level buttons a page at a time: each grid shows `perGrid` of its
//               buttons, the pages turn with two arrows, and the first page shown holds the
//               level reached.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class Button;
class GridLayout;
class Text;

class LevelMenu : public Behaviour {
public:
  Ref<GameObject> confirmPanel;  // "Reset progress?" with Yes and No

  static void describe(Describe<LevelMenu>& d) {
    d.SX_FIELD(confirmPanel).SX_OP(Home).SX_OP(AskReset).SX_OP(ConfirmReset).SX_OP(CancelReset);
  }

  void Home();
  void AskReset();
  void ConfirmReset();
  void CancelReset();
};

class LevelPages : public Behaviour {
public:
  std::vector<Ref<GridLayout>> grids;  // the level containers, shown together
  int perGrid = 5;                     // buttons of each container on one page
  Ref<Button> previous, next;
  Ref<Text> pageText;                  // "1 / 3"
  int page = 0;

  static void describe(Describe<LevelPages>& d) {
    d.SX_FIELD(grids).SX_FIELD(perGrid).SX_FIELD(previous).SX_FIELD(next).SX_FIELD(pageText).SX_FIELD(page).SX_OP(NextPage).SX_OP(PreviousPage);
  }

  void Start() override;
  void NextPage();
  void PreviousPage();
  int pageCount() const;

private:
  void show();
};

}  // namespace sx
