/*
 * Maps screen rows to sides and carries a broken alliance from the click to the diplomacy message.
 * Each opening pauses the clock and refills the rows, so m_rowSides tells which side a row stands
 * for until the next opening. A click turns a widget id into a row and then into a side, closes
 * the screen and leaves both sides in the yes/no box. BreakAnswer reads them back on a yes and
 * sends the message; the alliance itself is not changed here.
 */
#include "Game/InGame/cDiplomaticSettingsMenu.h"

#include <cstdio>
#include <string>

#include "Framework/Widgets/cButton.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

using frontend::SetWidgetState;
using frontend::SetWidgetText;
using frontend::Text;

constexpr int16_t kAllianceBrokenId = 367;

// A side outside 0 to 7 counts as no demon. Without the statistics manager no side is one, so
// FillRows then takes all sides for the same race.
bool IsDemon(int16_t side) {
  cStatisticsManager* statistics = cStatisticsManager::GetInstance();
  return statistics && side >= 0 && side < 8 && statistics->m_sides[side].m_isDemon != 0;
}

// The confirmation's answer: the two sides it was asked about travel in the box's request.
void BreakAnswer(bool yes) {
  cAllianceBrokenMessage broken;
  // A no, a box that is gone or a request that does not decode ends here, and no message goes out.
  if (!yes || !cYesNoMenu::HasInstance() ||
      !DecodeNet(&broken, cYesNoMenu::GetInstance()->m_Request, cAllianceBrokenMessage::SIZE))
    return;
  SendDiplomacyMessage(kAllianceBrokenId, broken);
}

std::string NumberedName(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

}  // namespace

cDiplomaticSettingsMenu::cDiplomaticSettingsMenu() { Build("Assets\\Screens\\DiplomaticSettingsMenu.xml", nullptr); }

void cDiplomaticSettingsMenu::OpenIfClosed() {
  cDiplomaticSettingsMenu* screen = GetInstance();
  if (screen && !screen->m_Open) screen->Open(-1, -1);
}

int16_t cDiplomaticSettingsMenu::OnOpen() {
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->PauseGame();
  FillRows();
  return 0;
}

int16_t cDiplomaticSettingsMenu::Close() {
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->ResumeGame();
  return cVorlMenu::Close();
}

// Qualifying sides are packed from row 0 up. With local side 0 and sides 2 and 5 qualifying,
// m_rowSides holds 2, 5 and then -1, and the labels show 3 and 6 because the screen numbers sides
// from 1.
void cDiplomaticSettingsMenu::FillRows() {
  const int16_t local = cGameMode::Get().GetLocalSide();
  m_rowCount = 0;
  for (int16_t s = 0; s < 8 && m_rowCount < kRows; ++s) {
    const cGameSide* side = cGameScenarioData::SideInGame(s);
    if (!side || s == local || IsDemon(s) != IsDemon(local) || side->m_controller != cSide::kHuman) continue;
    const std::string icon = NumberedName("icon_color%d", m_rowCount);
    ingame::SetIcon(this, icon.c_str(), NumberedName("img_color%d", side->m_colour).c_str());
    SetWidgetState(this, icon.c_str(), true, true, 0);
    m_rowSides[m_rowCount++] = s;
  }
  for (int row = m_rowCount; row < kRows; ++row) {
    SetWidgetState(this, NumberedName("icon_color%d", row).c_str(), false, false, 3);
    m_rowSides[row] = -1;
  }
  SetWidgetState(this, "str_no_human", m_rowCount == 0, m_rowCount == 0, m_rowCount == 0 ? 0 : 3);

  const cGameSide* localSide = cGameScenarioData::SideInGame(local);
  for (int row = 0; row < m_rowCount; ++row) {
    SetWidgetText(this, NumberedName("str_side%d", row).c_str(),
                  (std::string(Text("[SIDE]")) + " " + std::to_string(m_rowSides[row] + 1)).c_str());
    SetWidgetText(this, NumberedName("str_break%d", row).c_str(), Text("[BREAK_ALLIANCE]"));
  }
  // m_rowCount is at most 7, so buttons 7 and 8 take the switch-off branch. That test must stay
  // ahead of the m_rowSides read, which has only 7 entries.
  for (int i = 0; i < kBreakButtons; ++i) {
    const std::string name = NumberedName("butt_doit%d", i);
    if (!dynamic_cast<cButton*>(FindWidget(name.c_str()))) continue;
    if (i >= m_rowCount) {
      SetWidgetState(this, name.c_str(), false, false, 3);
      continue;
    }
    // The button of a side that is not an ally differs from an unused one only in the first flag,
    // which stays true.
    const bool allied = localSide && localSide->IsAlliedWith(static_cast<int16_t>(m_rowSides[i]));
    SetWidgetState(this, name.c_str(), true, allied, allied ? 0 : 3);
  }
}

int16_t cDiplomaticSettingsMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kCloseId) {
    Close();
    return 0;
  }
  // Id 101 is row 1, which holds side 5 in the example at FillRows. Ids that fall outside the
  // filled rows are ignored.
  const int row = source - kFirstBreakId;
  if (row < 0 || row >= m_rowCount) return 0;
  const int32_t other = m_rowSides[row];
  const std::string detail = FormatText(Text("[ALLIANCE_BREAK_CONFIRM_DETAIL]"), {other + 1});
  // Closing restarts the clock before the question goes up. If there is no box, the click ends
  // with the screen closed and nothing asked.
  Close();
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  if (!box) return 0;
  cAllianceBrokenMessage broken;
  broken.side = cGameMode::Get().GetLocalSide();
  broken.other = other;
  EncodeNet(broken, box->m_Request);
  box->Ask(Text("[ALLIANCE_BREAK_CONFIRM_TITLE]"), detail.c_str(), &BreakAnswer, Text("[YES]"), Text("[NO]"), 0);
  return 0;
}

int16_t cDiplomaticSettingsMenu::OnScroll(int32_t source, int32_t value) {
  const int16_t v = static_cast<int16_t>(value);
  std::string label;
  std::string widget;
  // The last digit of the id picks the label: slider 43 writes str_gold3 and slider 52 writes
  // str_trade2.
  if (source >= 40 && source <= 46) {
    widget = NumberedName("str_gold%d", source % 10);
    label = v == 0 ? Text("[AMBASSADOR_FREE]") : std::to_string(v) + " " + Text("[AMBASSADOR_GOLD]");
  } else if (source >= 50 && source <= 52) {
    widget = NumberedName("str_trade%d", source % 10);
    label = std::to_string(v) + " % ";
    if (v == 0)
      label += Text("[AMBASSADOR_NONE]");
    else if (v == 100)
      label += Text("[AMBASSADOR_ALL]");
    else
      label = std::to_string(v) + " %";
  } else {
    return 0;
  }
  SetWidgetText(this, widget.c_str(), Text(label.c_str()));
  return 0;
}

cDiplomaticSettingsMenu::~cDiplomaticSettingsMenu() = default;
