/*
 * Collects the player's name and connection choice, then leads on to joining or creating a game.
 * OnOpen loads both from the settings, and later changes go through Refresh, which brings the
 * buttons in line with the members. Joining goes to the address screen for an internet game and
 * straight to the search for a local one; creating goes to the game name screen.
 */
#include "Game/FrontEnd/cMultiplayerProtocol.h"

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// The order follows the Choice values 0 to 3, because Refresh compares the index with m_Choice.
const char* const kChoiceWidgets[] = {"radio_ipx", "radio_tcpiplan", "radio_tcpipinternet", "radio_ardune"};

// Only TCP/IP carries a session on this system: IPX has no provider here and the fourth choice
// names none, so neither is offered and a stored one falls back to the internet choice.
bool Offered(int32_t choice) {
  return choice == cMultiplayerProtocol::CHOICE_LAN || choice == cMultiplayerProtocol::CHOICE_INTERNET;
}
}  // namespace

cMultiplayerProtocol::cMultiplayerProtocol() : cVorlMenu("Assets\\Screens\\MultiplayerProtocol.xml") {}

bool cMultiplayerProtocol::OpenDefault() {
  GetInstance()->OpenScreen();
  return GetInstance()->m_Open != 0;
}

void cMultiplayerProtocol::OpenScreen() {
  m_Choice = CHOICE_NONE;
  Open(-1, -1);
}

void cMultiplayerProtocol::Refresh() {
  // An unset choice becomes the internet choice here, so one radio button is set after each
  // refresh and join and create have a choice to pass on.
  if (m_Choice == CHOICE_NONE) m_Choice = CHOICE_INTERNET;
  for (int i = 0; i < 4; ++i)
    if (cWindow* radio = FindWidget(kChoiceWidgets[i])) radio->SetValue(i == m_Choice ? 1 : 0);
  const bool named = m_Name[0] != '\0';
  frontend::SetWidgetState(this, "butt_join", true, named, named ? 0 : 3);
  frontend::SetWidgetState(this, "butt_create", true, named, named ? 0 : 3);
}

int16_t cMultiplayerProtocol::OnOpen() {
  const cGameSettings* settings = cGameSettings::GetInstance();
  frontend::BeginEdit(frontend::ShowName(this, m_Name, kNameSize, settings->GetPreviousPlayerName().GetText()));
  const int32_t stored = settings->GetConnectionMethod();
  // The stored number is tested before it is narrowed, and one that is not offered is left for
  // Refresh to replace.
  m_Choice = static_cast<int16_t>(Offered(stored) ? stored : CHOICE_NONE);
  Refresh();
  return 0;
}

int16_t cMultiplayerProtocol::OnEdit(int32_t source, int32_t) {
  if (frontend::TakeName(this, source, kNameBoxId, m_Name, kNameSize)) Refresh();
  return 0;
}

int16_t cMultiplayerProtocol::OnClick(int32_t source, int16_t, int16_t) {
  cGameSettings* settings = cGameSettings::GetInstance();
  if (source >= kFirstChoiceId && source <= kLastChoiceId) {
    // Ids 5 to 8 stand for choices 0 to 3, so id 7 gives 2, the internet choice. For a choice that
    // is not offered m_Choice stays, and Refresh puts the radio buttons back to it.
    if (Offered(source - kFirstChoiceId)) m_Choice = static_cast<int16_t>(source - kFirstChoiceId);
    Refresh();
  } else if (source == kJoinId && m_Name[0]) {
    settings->SetPlayerName(cString(m_Name));
    const int16_t choice = m_Choice;
    if (choice == CHOICE_INTERNET) {
      // The address screen sets the connection up once the host's address is typed.
      cMultiplayerIPAddress::OpenForConnection(choice);
    } else {
      // The local network: a broadcast search on the game's port.
      cConnectionSettings connection;
      connection.protocol = 4;
      // This must come before the search screen opens, as its OnOpen enumerates through the
      // manager.
      cMultiplayerManager::GetInstance()->Initialize(&connection, false);
      cMultiplayerEnumGames::OpenForConnection(choice);
    }
    // Set after the branch above, because opening the address screen calls Load on these same
    // settings, which could replace a change not yet saved. The search screen's Join later reads
    // this name.
    settings->SetPreviousPlayerName(cString(m_Name));
    settings->Save();
    Close();
  } else if (source == kCreateId && m_Name[0]) {
    settings->SetPlayerName(cString(m_Name));
    settings->SetPreviousPlayerName(cString(m_Name));
    settings->SetConnectionMethod(m_Choice);
    settings->Save();
    Close();
    // No connection is set up on this path; the choice is only handed on.
    cMultiplayerGameName::OpenForConnection(m_Choice);
  } else if (source == kBackId) {
    Close();
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
  }
  return 0;
}
