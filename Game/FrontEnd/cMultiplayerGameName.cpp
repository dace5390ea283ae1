/*
 * Lets the host edit a game name and pick a player limit, starting from the stored settings.
 * OnOpen loads both, and OnEdit and OnDropSel keep the members current. Continue saves them and
 * hands the limit and the connection choice to the map selection.
 */
#include "Game/FrontEnd/cMultiplayerGameName.h"

#include "Framework/Widgets/cDropList.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

cMultiplayerGameName::cMultiplayerGameName() : cVorlMenu("Assets\\Screens\\MultiplayerGameName.xml") {}

void cMultiplayerGameName::OpenForConnection(int32_t choice) {
  cMultiplayerGameName* screen = GetInstance();
  screen->m_Choice = static_cast<int16_t>(choice);
  screen->m_MaxPlayers = kMinPlayers;
  screen->Open(-1, -1);
}

int16_t cMultiplayerGameName::OnOpen() {
  const cGameSettings* settings = cGameSettings::GetInstance();
  frontend::ShowName(this, m_GameName, kNameSize, settings->GetPreviousGameName().GetText());
  const int32_t stored = settings->GetNumPlayers();
  // A stored count outside 2 to 8 becomes 2. The test is made on the 32-bit value, before
  // narrowing could turn a large number into one that looks valid.
  m_MaxPlayers = static_cast<int16_t>(stored >= kMinPlayers && stored <= kMaxPlayers ? stored : kMinPlayers);
  if (cDropList* drop = dynamic_cast<cDropList*>(FindWidget("drop_maxplayers"))) {
    // The tags run in order from kMinPlayers to kMaxPlayers, so an item's index plus 2 is its
    // count: item 3 is five players. A change to either limit needs a matching change here.
    static const char* const kCounts[] = {"[TWO]", "[THREE]", "[FOUR]", "[FIVE]", "[SIX]", "[SEVEN]", "[EIGHT]"};
    drop->Clear();
    for (const char* tag : kCounts) drop->AddItem(frontend::Text(tag));
    drop->SetSelection(static_cast<int16_t>(m_MaxPlayers - kMinPlayers));
  }
  frontend::ContinueNeedsText(this, m_GameName);
  // The stored name stands selected: typing replaces it, Enter keeps it.
  frontend::BeginEdit(FindWidget("name_box"));
  return 0;
}

int16_t cMultiplayerGameName::OnEdit(int32_t source, int32_t) {
  if (frontend::TakeName(this, source, kNameBoxId, m_GameName, kNameSize))
    frontend::ContinueNeedsText(this, m_GameName);
  return 0;
}

int16_t cMultiplayerGameName::OnDropSel(int32_t, int32_t value) {
  // The reverse of the index rule in OnOpen; a value outside the list leaves the limit as it was.
  if (value >= 0 && value <= kMaxPlayers - kMinPlayers) m_MaxPlayers = static_cast<int16_t>(value + kMinPlayers);
  return 0;
}

int16_t cMultiplayerGameName::OnClick(int32_t source, int16_t, int16_t) {
  // The name is tested here as well, so a click with an empty name saves nothing and opens
  // nothing.
  if (source == kContinueId && m_GameName[0]) {
    cGameSettings* settings = cGameSettings::GetInstance();
    settings->SetPreviousGameName(cString(m_GameName));
    settings->SetNumPlayers(m_MaxPlayers);
    settings->Save();
    cMapSelection::OpenScreen(0, m_Choice, m_MaxPlayers);
    Close();
  } else if (source == kBackId) {
    Close();
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
  }
  return 0;
}
