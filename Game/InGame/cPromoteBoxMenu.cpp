/*
 * Asks a two-button question and passes the clicked button's id, 0 or 1, to the handler given at
 * opening.
 */
#include "Game/InGame/cPromoteBoxMenu.h"

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Settings/cGameSettings.h"

cPromoteBoxMenu::cPromoteBoxMenu() : cVorlMenu("Assets\\Screens\\PromoteBox.xml") {}
cPromoteBoxMenu::~cPromoteBoxMenu() = default;

void cPromoteBoxMenu::Open(PromoteAnswer handler) {
  cVorlMenu::Open(-1, -1);
  m_handler = handler;
  m_buttonMode = 2;
  frontend::SetWidgetState(this, "butt_left", true, true, 0);
  frontend::SetWidgetState(this, "butt_right", true, true, 0);
  frontend::SetWidgetState(this, "butt_center", false, false, 3);
}

int16_t cPromoteBoxMenu::Close() { return cVorlMenu::Close(); }

int16_t cPromoteBoxMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != 0 && source != 1) return 0;
  // Only button 1 stores the check box; after button 0 the setting stays as it was.
  if (source == 1) {
    // In memory only: the question comes back in the next session.
    if (cWindow* box = FindWidget("chk_donotask"))
      cGameSettings::GetInstance()->m_show_promotebox = box->m_Value != 0 ? 0 : 1;
  }
  // The answer runs last, from a local copy, so it finds the box already closed and may open it
  // again with another handler.
  PromoteAnswer handler = m_handler;
  Close();
  if (handler) handler(source);
  return 0;
}
