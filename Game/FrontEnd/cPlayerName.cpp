#include "Game/FrontEnd/cPlayerName.h"

#include <cstring>
#include <new>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/FrontEnd/cMapSelection.h"

cPlayerName::cPlayerName() : cVorlMenu("Assets\\Screens\\PlayerName.xml") {}

void cPlayerName::Show() { Open(-1, -1); }

void cPlayerName::SetName(const char* name) {
  std::strncpy(m_Name, name ? name : "", kNameSize - 1);
  m_Name[kNameSize - 1] = '\0';
}

void cPlayerName::UpdateContinueButton() { frontend::ContinueNeedsText(this, m_Name); }

int16_t cPlayerName::OnOpen() {
  const char* stored = cGameSettings::GetInstance()->GetPlayerName().GetText();
  SetName(stored && *stored ? stored : frontend::Text("[DEFAULTPLAYERNAME]"));
  if (cWindow* box = frontend::SetWidgetText(this, "name_box", m_Name)) frontend::BeginEdit(box);
  UpdateContinueButton();
  return 0;
}

int16_t cPlayerName::OnEdit(int32_t source, int32_t) {
  if (source != kNameBoxId) return 0;
  SetName(frontend::WidgetText(this, "name_box"));
  UpdateContinueButton();
  return 0;
}

int16_t cPlayerName::Close() { return cVorlMenu::Close(); }

int16_t cPlayerName::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kContinueId) {
    frontend::SetWaitingCursor(true);
    cGameSettings* settings = cGameSettings::GetInstance();
    settings->SetPlayerName(cString(m_Name));
    settings->Save();
    m_Confirmed = 1;
    cMapSelection::OpenScreen(1, -1, 1);
    Close();
    frontend::SetWaitingCursor(false);
  } else if (source == kBackId) {
    Close();
  }
  return 0;
}
