/*
 * Shows the details of the actions the diplomacy screen offers, as rows of text in a box sized to
 * their number. Refresh does the work, on opening and again from the timer: it copies the list and
 * mode from cDiplomacyMenu, blanks the rows, fills them, then picks the matching close button and
 * background. The registry's generation is stored with the copy, so GetList can tell when its
 * entries are out of date.
 */
#include "Game/InGame/cDiplomacyInfo.h"

#include <cstdio>
#include <cstring>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/InGame/cDiplomacyMenu.h"

namespace {
using frontend::SetWidgetState;
using frontend::SetWidgetText;
using frontend::Text;

void Row(cVorlMenu* menu, const char* format, int row, const char* text) {
  char name[40];
  std::snprintf(name, sizeof name, format, row);
  SetWidgetText(menu, name, text);
}
}  // namespace

cDiplomacyInfo::cDiplomacyInfo() : cVorlMenu("Assets\\Screens\\DiplomacyInfo.xml") {}

// The entries point at actions in the registry, so after a new load the copy is dropped before a
// caller can follow them.
const std::vector<cLegalActionEntry>& cDiplomacyInfo::GetList() {
  if (m_generation != cDiplomaticActionManager::GetGeneration()) {
    m_list.clear();
    m_count = 0;
  }
  return m_list;
}

int16_t cDiplomacyInfo::Close() { return cVorlMenu::Close(); }

int16_t cDiplomacyInfo::OnOpen() {
  Refresh();
  return 0;
}

int16_t cDiplomacyInfo::OnTimer(uint32_t) {
  if (m_timerEvents >= 20) {
    m_timerEvents = 0;
    Refresh();
  } else {
    ++m_timerEvents;
  }
  return 0;
}

int16_t cDiplomacyInfo::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 0) Close();
  return 0;
}

void cDiplomacyInfo::Refresh() {
  m_list.clear();
  int32_t mode = cDiplomacyMenu::kAmbassadors;
  if (cDiplomacyMenu::HasInstance()) {
    m_list = cDiplomacyMenu::GetInstance()->GetOffered();
    mode = cDiplomacyMenu::GetInstance()->GetMode();
  }
  m_generation = cDiplomaticActionManager::GetGeneration();
  m_count = static_cast<int16_t>(m_list.size());
  // Blank first: the loop below writes rows for the current entries alone, and a list that shrank
  // would leave old text and an old footer behind.
  for (int row = 0; row < kRows; ++row)
    for (const char* format : {"str_name%d", "str_description%d", "str_requirements%d", "str_footer%d"})
      Row(this, format, row, "");
  for (int j = 0; j < m_count; ++j) {
    const cDiplomaticAction* action = m_list[static_cast<size_t>(j)].action;
    Row(this, "str_name%d", j, Text(action->Name.GetText()));
    Row(this, "str_description%d", j, Text(action->Description.GetText()));
    Row(this, "str_requirements%d", j, Text(action->Requirements.GetText()));
  }
  if (m_count > 0) {
    // Indexed by the screen's mode, which SetMode keeps within 0..2; the second index picks
    // heading or note.
    static const char* const kHeadings[3][2] = {
        {"[DA_DETAILS]", "[DA_NOTES]"}, {"[EA_DETAILS]", "[EA_NOTES]"}, {"[EA_DETAILS]", "[EA_D_NOTES]"}};
    SetWidgetText(this, "str_heading", Text(kHeadings[mode][0]));
    Row(this, "str_footer%d", m_count - 1, Text(kHeadings[mode][1]));
  }
  char name[40];
  for (int i = 0; i < kRows; ++i) {
    // Buttons count from 0 but backgrounds carry the length: three entries show butt_close2 and
    // icon_dlg3.
    std::snprintf(name, sizeof name, "butt_close%d", i);
    const bool shown = m_count == i + 1;
    SetWidgetState(this, name, shown, shown, shown ? 0 : 3);
  }
  // Only the background of the list's length shows.
  std::snprintf(name, sizeof name, "icon_dlg%d", m_count);
  for (WidgetNode* node = m_Widgets; node; node = node->next)
    if (node->widget && std::strncmp(node->widget->m_Name, "icon_dlg", 8) == 0)
      node->widget->m_Visible = std::strcmp(node->widget->m_Name, name) == 0;
}

cDiplomacyInfo::~cDiplomacyInfo() = default;
