/*
 * Keeps the name box, m_Name and the continue button in step: opening fills them from the
 * settings, an edit reads the box back, and continue saves the name and moves on.
 */
#include "Game/FrontEnd/cPlayerName.h"

#include <new>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/FrontEnd/cMapSelection.h"

cPlayerName::cPlayerName() : cVorlMenu("Assets\\Screens\\PlayerName.xml") {}

void cPlayerName::Show() { Open(-1, -1); }

void cPlayerName::UpdateContinueButton() { frontend::ContinueNeedsText(this, m_Name); }

int16_t cPlayerName::OnOpen() {
  const char* stored = cGameSettings::GetInstance()->GetPlayerName().GetText();
  // A stored name that is null or empty gives way to the default text.
  const char* name = stored && *stored ? stored : frontend::Text("[DEFAULTPLAYERNAME]");
  if (cWindow* box = frontend::ShowName(this, m_Name, kNameSize, name)) frontend::BeginEdit(box);
  UpdateContinueButton();
  return 0;
}

int16_t cPlayerName::OnEdit(int32_t source, int32_t) {
  if (frontend::TakeName(this, source, kNameBoxId, m_Name, kNameSize)) UpdateContinueButton();
  return 0;
}

int16_t cPlayerName::Close() { return cVorlMenu::Close(); }

int16_t cPlayerName::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kContinueId) {
    frontend::SetWaitingCursor(true);
    cGameSettings* settings = cGameSettings::GetInstance();
    settings->SetPlayerName(cString(m_Name));
    settings->Save();
    // Set only on continue, after the save; going back leaves both the settings and this mark as
    // they were.
    m_Confirmed = 1;
    cMapSelection::OpenScreen(1, -1, 1);
    Close();
    frontend::SetWaitingCursor(false);
  } else if (source == kBackId) {
    Close();
  }
  return 0;
}
