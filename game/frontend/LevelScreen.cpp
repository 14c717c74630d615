/*
 * Passes the level screen's buttons on to the shared level manager and splits the level buttons
 * into pages. LevelPages keeps only a page number; show() clamps it, hands each grid its window of
 * children and sets the arrows and the page text, so every change of page must end there.
 */
#include "game/frontend/LevelScreen.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/MenuWidgets.h"
#include "game/play/LevelManger.h"

namespace sx {
SX_COMPONENT(LevelMenu);
SX_COMPONENT(LevelPages);

void LevelMenu::Home() {
  if (LevelManger* m = LevelManger::ins.get()) m->MainMenu();
  else {
    engine().log().warning("HOME without a level manager: opening the menu", gameObject()->logPath());
    engine().loadScene("MainMenu");
  }
}

void LevelMenu::AskReset() {
  // Without a panel to ask with, the reset happens at once.
  if (confirmPanel) confirmPanel->setActive(true);
  else ConfirmReset();
}

void LevelMenu::CancelReset() {
  if (confirmPanel) confirmPanel->setActive(false);
}

void LevelMenu::ConfirmReset() {
  CancelReset();
  if (LevelManger* m = LevelManger::ins.get()) m->Reset();
  else engine().log().warning("Reset progress without a level manager", gameObject()->logPath());
}

int LevelPages::pageCount() const {
  size_t most = 0;
  for (const auto& g : grids)
    if (GridLayout* grid = g.get()) most = std::max(most, grid->transform()->children().size());
  int per = std::max(perGrid, 1);
  // Rounds up and gives at least one page, so the clamp in show() has a valid range even without
  // buttons: 12 buttons at 5 per page give (12 + 4) / 5 = 3.
  return std::max(1, int((most + size_t(per) - 1) / size_t(per)));
}

void LevelPages::Start() {
  // The page of the level reached: levels take turns between the grids.
  if (LevelManger* m = LevelManger::ins.get()) {
    int perPage = std::max(perGrid, 1) * std::max(int(grids.size()), 1);
    // With two grids of 5 a page holds 10 levels, so level 11 gives (11 - 1) / 10 = 1, the second
    // page.
    page = (std::max(m->currentLevel, 1) - 1) / perPage;
  }
  show();
}

void LevelPages::NextPage() {
  if (page + 1 < pageCount()) ++page;
  show();
}

void LevelPages::PreviousPage() {
  if (page > 0) --page;
  show();
}

void LevelPages::show() {
  page = std::clamp(page, 0, pageCount() - 1);
  for (const auto& g : grids)
    if (GridLayout* grid = g.get()) {
      grid->first = page * std::max(perGrid, 1);
      grid->count = std::max(perGrid, 1);
      grid->arrange();
    }
  if (Button* b = previous.get()) b->gameObject()->setActive(page > 0);
  if (Button* b = next.get()) b->gameObject()->setActive(page + 1 < pageCount());
  if (Text* t = pageText.get()) t->text = std::to_string(page + 1) + " / " + std::to_string(pageCount());
}

}  // namespace sx
