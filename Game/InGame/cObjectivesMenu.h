// The objectives screen: the local side's primary objectives, secondary objectives and loss
// conditions, each with its check mark and text, each list scrollable. The game stops while it
// is open.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/InGame/ModalScreenClock.h"

class cScrollbar;
class cStaticIcon;
class cWindow;
class cGraphicAsset;

class cObjectivesMenu : public cClockStoppingMenu, public SingletonBase<cObjectivesMenu> {
public:
  enum List { kPrimary = 0, kSecondary = 1, kLoss = 2, kLists = 3 };
  // Widgets per list: a list shows at most this many objectives.
  enum { kMaxRows = 20, kCloseId = 1, kFirstScrollId = 125 };
  enum { kMarkX = 44, kTextX = 71, kTextRaise = 7, kRowSpacing = 26 };

  // What the screen shows of an objective: met (state 1) or not, and its text tag.
  struct Entry {
    int32_t state = 0;
    cString text;
  };
  using EntryList = std::vector<Entry>;

  // Rows shown at once and the first row's y, by list.
  static int RowsShown(int list);
  static int FirstRowY(int list);

  ~cObjectivesMenu() override;
  // Remembers the speed, stops the clock, counts one more open screen, opens centred.
  void Show() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnScroll(int32_t source, int32_t value) override;
  int16_t OnOpen() override;
  // Rebuilds the three lists from the objectives of the local side.
  void Refresh();
  // Rebuilds the three lists from the given ones.
  void Refresh(const EntryList lists[kLists]);
  // The list laid out with `first` as its first shown row.
  void LayOut(int list, int32_t first);

private:
  friend class Singleton<cObjectivesMenu>;
  cObjectivesMenu();
  void FindRows();
  void Fill(int list, const EntryList& entries);
  void SetScrollbar(int list);

  cStaticIcon* m_marks[kLists][kMaxRows] = {};
  cWindow* m_texts[kLists][kMaxRows] = {};
  cScrollbar* m_scrollbars[kLists] = {};
  int32_t m_counts[kLists] = {};
  EntryList m_lists[kLists];
};
