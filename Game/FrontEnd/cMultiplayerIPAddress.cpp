/*
 * Takes the host's address as text, checks it and starts a game search with it. OpenForConnection
 * fills in the stored address, and OnEdit keeps m_Address in step with the box. Validation waits
 * until Continue, which saves the address, sets up the multiplayer manager and opens the search.
 */
#include "Game/FrontEnd/cMultiplayerIPAddress.h"

#include <cstring>

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

cMultiplayerIPAddress::cMultiplayerIPAddress() : cVorlMenu("Assets\\Screens\\MultiplayerIPAddress.xml") {}

void cMultiplayerIPAddress::OpenForConnection(int32_t choice) {
  cMultiplayerIPAddress* screen = GetInstance();
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->Load();
  // The address is set before Open because OnOpen shows what m_Address holds.
  screen->SetAddress(settings->GetPreviousIP().GetText());
  screen->m_Choice = static_cast<int16_t>(choice);
  screen->Open(-1, -1);
}

bool cMultiplayerIPAddress::IsValidAddress(const char* text) {
  if (!text) return false;
  int pieces = 0;
  // The loop has no step of its own: each pass consumes one dot or one whole piece. So 10..0.0.1
  // counts four pieces and passes, while 10.0.1 counts three and fails.
  for (const char* p = text; *p;) {
    if (*p == '.') {
      ++p;
      continue;
    }
    // Digits up to the next dot; a value is never worked out past 255, so a long run of digits
    // cannot overflow.
    int value = 0;
    bool digitsOnly = true;
    const char* start = p;
    for (; *p && *p != '.'; ++p) {
      if (*p < '0' || *p > '9') {
        digitsOnly = false;
      } else if (value <= 255) {
        // For 99999 the value stops growing at 999, which still fails the range test below.
        value = value * 10 + (*p - '0');
      }
    }
    if (!digitsOnly || p == start) return false;
    const int low = pieces == 0 ? 1 : 0, high = pieces == 0 ? 254 : 255;
    if (value < low || value > high) return false;
    if (++pieces > 4) return false;
  }
  return pieces == 4;
}

void cMultiplayerIPAddress::SetAddress(const char* text) {
  // strncpy leaves no terminator when the text fills the space, so the last byte is set by hand;
  // at most 49 characters are kept.
  std::strncpy(m_Address, text ? text : "", kAddressSize - 1);
  m_Address[kAddressSize - 1] = '\0';
}

int16_t cMultiplayerIPAddress::OnOpen() {
  frontend::ContinueNeedsText(this, m_Address);
  frontend::SetWidgetText(this, "name_box", m_Address);
  frontend::BeginEdit(FindWidget("name_box"));
  return 0;
}

int16_t cMultiplayerIPAddress::OnEdit(int32_t source, int32_t) {
  if (source != kNameBoxId) return 0;
  SetAddress(frontend::WidgetText(this, "name_box"));
  frontend::ContinueNeedsText(this, m_Address);
  // Written back so that the box shows exactly what was stored, including any cut to the buffer's
  // size.
  frontend::SetWidgetText(this, "name_box", m_Address);
  return 0;
}

int16_t cMultiplayerIPAddress::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kContinueId) {
    if (!IsValidAddress(m_Address)) {
      // The screen stays open behind the message with the typed text kept, so no callback is
      // needed.
      cMessageBoxMenu::GetInstance()->Show(frontend::Text("[INVALIDIP]"), frontend::Text("[INVALIDIP_DESC]"), nullptr,
                                           frontend::Text("[OKAY]"), nullptr);
      return 0;
    }
    cGameSettings* settings = cGameSettings::GetInstance();
    settings->SetPreviousIP(cString(m_Address));
    settings->Save();
    Close();
    cConnectionSettings connection;
    // Choice 1 is the LAN choice and takes the protocol number that the protocol screen uses for
    // its own local search.
    connection.protocol = m_Choice == 1 ? 4 : 3;
    connection.addressLength = 256;
    std::strncpy(connection.address, m_Address, sizeof(connection.address) - 1);
    // The manager is set up first, because the search screen starts enumerating through it when it
    // opens.
    cMultiplayerManager::GetInstance()->Initialize(&connection, false);
    cMultiplayerEnumGames::OpenForConnection(m_Choice);
  } else if (source == kBackId) {
    Close();
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
  }
  return 0;
}
