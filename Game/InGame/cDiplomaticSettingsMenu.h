// The diplomatic settings screen: the other human sides of the local player's race, each with
// its colour, its number and a button that breaks the alliance with it after a confirmation, and
// the gold and trade sliders whose labels follow their values. The game clock stops while it is
// open.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cSimpleMenu.h"

class cDiplomaticSettingsMenu : public cSimpleMenu<cDiplomaticSettingsMenu>,
                                public SingletonBase<cDiplomaticSettingsMenu> {
public:
  enum { kRows = 7, kBreakButtons = 9, kFirstBreakId = 100, kCloseId = 999 };

  // At its stored position, unless it is open already: the in-game menu's button and the key
  // both come here.
  static void OpenIfClosed();

  ~cDiplomaticSettingsMenu() override;
  // Pauses the game and fills the rows; closing resumes it.
  int16_t OnOpen() override;
  int16_t Close() override;
  // A break button asks to break the alliance with its row's side.
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  // A slider's label follows its value.
  int16_t OnScroll(int32_t source, int32_t value) override;

  int32_t GetRowSide(int row) const { return row >= 0 && row < kRows ? m_rowSides[row] : -1; }
  int32_t GetRowCount() const { return m_rowCount; }

private:
  friend class Singleton<cDiplomaticSettingsMenu>;
  cDiplomaticSettingsMenu();
  void FillRows();

  int32_t m_rowSides[kRows] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t m_rowCount = 0;
};
