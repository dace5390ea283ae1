/*
 * Copies the local side's objectives into a fixed set of widgets and scrolls by moving those
 * widgets. The constructor looks the widgets up once; each opening then collects the lists, fills
 * marks and texts, sets the scrollbars and lays every list out from its top. Scrolling only
 * repeats the layout, so an objective met while the screen is up shows after the next Refresh.
 * m_counts, set by Fill, is what both the scrollbar and the layout go by, so Fill has to run
 * first.
 */
#include "Game/InGame/cObjectivesMenu.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Scenario/GameMode.h"

namespace {

const char* const kMarkNames[] = {"icon_prim", "icon_sec", "icon_loss"};
const char* const kTextNames[] = {"str_prim", "str_sec", "str_loss"};
const char* const kScrollNames[] = {"scroll_prim", "scroll_sec", "scroll_loss"};
const int kRowsShown[] = {4, 4, 3};
const int kFirstRowY[] = {63, 205, 345};

// The side's three lists as the screen shows them.
void CollectObjectives(int16_t side, cObjectivesMenu::EntryList lists[cObjectivesMenu::kLists]) {
  for (int l = 0; l < cObjectivesMenu::kLists; ++l) lists[l].clear();
  cObjectivesManager* objectives = cObjectivesManager::GetInstance();
  const std::vector<cObjective>* source[cObjectivesMenu::kLists] = {
      objectives->Primary(side), objectives->Secondary(side), objectives->Loss(side)};
  for (int l = 0; l < cObjectivesMenu::kLists; ++l) {
    // A side without such a list leaves it empty, and the screen then shows no rows for it.
    if (!source[l]) continue;
    for (const cObjective& objective : *source[l]) {
      cObjectivesMenu::Entry entry;
      entry.state = objective.m_state;
      entry.text = objective.m_text;
      lists[l].push_back(entry);
    }
  }
}

void Place(cWindow* w, int x, int y, bool shown) {
  if (!w) return;
  // A hidden widget keeps its old position, so the coordinates passed with shown false do not
  // matter.
  if (shown) w->SetPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
  w->m_Visible = shown;
}

}  // namespace

cObjectivesMenu::cObjectivesMenu() : cClockStoppingMenu("Assets\\Screens\\ObjectivesMenu.xml") {
  FindRows();
  // Clearing a vector keeps its capacity, so refilling up to 20 entries allocates no new array.
  for (EntryList& list : m_lists) list.reserve(kMaxRows);
}
cObjectivesMenu::~cObjectivesMenu() = default;

int cObjectivesMenu::RowsShown(int list) { return list >= 0 && list < kLists ? kRowsShown[list] : 0; }
int cObjectivesMenu::FirstRowY(int list) { return list >= 0 && list < kLists ? kFirstRowY[list] : 0; }

void cObjectivesMenu::FindRows() {
  char name[32];
  for (int l = 0; l < kLists; ++l) {
    // Widget names count from 1 and the arrays from 0: icon_prim1 goes to m_marks[0][0]. A widget
    // the screen lacks stays null, which the later steps check for.
    for (int n = 1; n <= kMaxRows; ++n) {
      std::snprintf(name, sizeof name, "%s%d", kMarkNames[l], n);
      m_marks[l][n - 1] = dynamic_cast<cStaticIcon*>(FindWidget(name));
      std::snprintf(name, sizeof name, "%s%d", kTextNames[l], n);
      m_texts[l][n - 1] = FindWidget(name);
    }
    m_scrollbars[l] = dynamic_cast<cScrollbar*>(FindWidget(kScrollNames[l]));
  }
}

void cObjectivesMenu::Show() { OpenStopped(); }

int16_t cObjectivesMenu::OnOpen() {
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->PauseGame();
  Refresh();
  return 0;
}

int16_t cObjectivesMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kCloseId) Close();
  return 0;
}

int16_t cObjectivesMenu::OnScroll(int32_t source, int32_t value) {
  // Id 126 is list 1, the secondary objectives; ids outside 125 to 127 are ignored.
  const int list = source - kFirstScrollId;
  if (list >= 0 && list < kLists) LayOut(list, value);
  return 0;
}

void cObjectivesMenu::Refresh() {
  CollectObjectives(cGameMode::Get().GetLocalSide(), m_lists);
  Refresh(m_lists);
}

void cObjectivesMenu::Refresh(const EntryList lists[kLists]) {
  for (int l = 0; l < kLists; ++l) {
    Fill(l, lists[l]);
    SetScrollbar(l);
    LayOut(l, 0);
  }
}

void cObjectivesMenu::Fill(int list, const EntryList& entries) {
  cGraphicAsset* met = FindGraphicAsset("img_buttcheck1_act");
  cGraphicAsset* open = FindGraphicAsset("img_buttcheck0_act");
  // Entries past the twentieth have no widget and are dropped. Rows beyond the count keep their
  // old text, and LayOut hides them.
  const int count = std::min<int>(static_cast<int>(entries.size()), kMaxRows);
  m_counts[list] = count;
  for (int i = 0; i < count; ++i) {
    if (cStaticIcon* mark = m_marks[list][i]) {
      mark->SetImage(entries[i].state == 1 ? met : open);
      mark->m_Visible = true;
    }
    if (cWindow* text = m_texts[list][i]) {
      const cString& tag = entries[i].text;
      text->SetText(tag.IsEmpty() ? "" : frontend::Text(tag.GetText()));
    }
  }
}

void cObjectivesMenu::SetScrollbar(int list) {
  cScrollbar* bar = m_scrollbars[list];
  if (!bar) return;
  const int rows = kRowsShown[list], count = m_counts[list];
  // The range ends at the last first row that still fills the list: 6 entries with 4 rows give 0
  // to 2, and position 2 shows entries 2 to 5. A list that fits needs no bar.
  if (rows < count) {
    bar->SetRange(0, count - rows, -1);
    bar->m_Position = 0;
    bar->m_Visible = true;
    bar->m_Input = true;
    bar->PlaceThumb();
  } else {
    bar->m_Visible = false;
    bar->m_Input = false;
  }
}

void cObjectivesMenu::LayOut(int list, int32_t first) {
  if (list < 0 || list >= kLists) return;
  const int rows = kRowsShown[list], count = m_counts[list], y0 = kFirstRowY[list];
  for (int i = 0; i < kMaxRows; ++i) {
    // The row's place below the first shown one, in 64 bits so that no scroll value can overflow
    // it. In list 0 with first = 2, entry 5 gives d = 3 and y = 63 + 3 * 26 = 141, with its text
    // at 134; entry 6 gives d = 4 and is hidden.
    const int64_t d = static_cast<int64_t>(i) - first;
    const bool shown = d >= 0 && d < rows && i < count;
    const int y = shown ? y0 + static_cast<int>(d) * kRowSpacing : 0;
    Place(m_marks[list][i], kMarkX, y, shown);
    Place(m_texts[list][i], kTextX, y - kTextRaise, shown);
  }
}
