/*
 * Shows a notice in three text lines and offers a way to the site it concerns. ShowMessage opens
 * the box, fills the lines and remembers the site id; OnClick later turns that id back into an
 * object for the camera, then closes the box.
 */
#include "Game/InGame/cDiplomacyActionNotify.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

cDiplomacyActionNotify::cDiplomacyActionNotify() : cVorlMenu("Assets\\Screens\\DiplomacyActionNotify.xml") {}
cDiplomacyActionNotify::~cDiplomacyActionNotify() = default;

void cDiplomacyActionNotify::ShowMessage(const char* heading, const char* text, const char* third, int32_t mode,
                                         int32_t siteId) {
  cVorlMenu::Open(-1, -1);
  frontend::SetWidgetText(this, "str_heading", heading ? heading : "");
  frontend::SetWidgetText(this, "str_message", text ? text : "");
  frontend::SetWidgetText(this, "str_message2", third ? third : "");
  m_site = siteId;
  const bool toSite = mode == 2;
  // Mode 2 shows butt_site with butt_exit; other modes hide both and show butt_exit2 instead.
  frontend::SetWidgetState(this, "butt_site", toSite, toSite, toSite ? 0 : 3);
  frontend::SetWidgetState(this, "butt_exit", toSite, toSite, toSite ? 0 : 3);
  frontend::SetWidgetState(this, "butt_exit2", !toSite, !toSite, toSite ? 3 : 0);
}

int16_t cDiplomacyActionNotify::Close() { return cVorlMenu::Close(); }

int16_t cDiplomacyActionNotify::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 1) {
    // The object is looked up at the click, so if it no longer exists the camera stays put and the
    // box still closes.
    const cMapObjectActiveInstance* site =
        m_site >= 0 && m_site <= 99999 ? cActiveObjectInstanceManager::GetInstance()->GetObject(m_site) : nullptr;
    cInputHandler* input = site ? cInputHandler::GetCurrent() : nullptr;
    if (input) input->LookAtExact(site->m_position);
  }
  if (source >= 0 && source <= 2) Close();
  return 0;
}

int16_t cDiplomacyActionNotify::OnOpen() { return 0; }
