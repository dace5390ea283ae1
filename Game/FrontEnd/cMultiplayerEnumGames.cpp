/*
 * Searches for sessions, lists them and joins the chosen one. OnOpen empties the table and starts
 * the search, whose answers arrive in OnGameFound. Table and list box are filled in the same
 * order, so a line number is also a table index, and Join relies on that. A failed join ends in a
 * message box whose answer requests the session's close and the return to the main menu.
 */
#include "Game/FrontEnd/cMultiplayerEnumGames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/MultiplayerJoin.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

cMultiplayerEnumGames::FoundGame cMultiplayerEnumGames::s_Games[kMaxGames] = {};
int32_t cMultiplayerEnumGames::s_GameCount = 0;

cMultiplayerEnumGames::cMultiplayerEnumGames() : cVorlMenu("Assets\\Screens\\MultiplayerEnumGames.xml") {}

void cMultiplayerEnumGames::OpenForConnection(int32_t) {
  cMultiplayerEnumGames* screen = GetInstance();
  // Reset before Open, because OnOpen reads it to decide whether Continue is usable.
  screen->m_Selected = -1;
  screen->Open(-1, -1);
}

namespace {

cListBox* GameList() {
  if (!cMultiplayerEnumGames::HasInstance()) return nullptr;
  // The cast gives null when the widget is missing or is not a list box, so callers test the
  // result.
  return dynamic_cast<cListBox*>(cMultiplayerEnumGames::GetInstance()->FindWidget("list_games"));
}

// The failure box's answer: the session goes and the player is back at the main menu.
void LeaveAfterFailure(bool) {
  cMultiplayerManager::GetInstance()->RequestClose();
  if (cMultiplayerEnumGames::HasInstance() && cMultiplayerEnumGames::GetInstance()->m_Open)
    cMultiplayerEnumGames::GetInstance()->Close();
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->RequestEndGame(0, 1);
}

}  // namespace

void cMultiplayerEnumGames::LineOf(const FoundGame& game, char* out, int size) {
  // A name of Arena with 2 of 4 players becomes "Arena (2/4)"; a text too long for the buffer is
  // cut and still terminated.
  std::snprintf(out, static_cast<size_t>(size), "%s (%d/%d)", game.name, game.currentPlayers, game.maxPlayers);
}

int16_t cMultiplayerEnumGames::OnOpen() {
  const bool chosen = m_Selected >= 0;
  frontend::SetWidgetState(this, "butt_continue", true, chosen, chosen ? 0 : 3);
  // Count and list are emptied together and before the search starts, so that line i and
  // s_Games[i] match from the first answer on.
  s_GameCount = 0;
  if (cListBox* list = GameList()) list->Clear();
  cMultiplayerManager::GetInstance()->Enumerate(&OnGameFound);
  return 0;
}

void cMultiplayerEnumGames::OnGameFound(const cFoundSessionRecord* record, int known) {
  if (!record) return;
  cListBox* list = GameList();
  // The name takes at most 31 characters, the two 16-bit counts at most 6 each and the punctuation
  // 4, so 47 and the terminator fit in the 64 bytes.
  char line[kNameSize + 32];
  if (!known) {
    if (s_GameCount >= kMaxGames) return;
    FoundGame& game = s_Games[s_GameCount++];
    std::snprintf(game.name, sizeof(game.name), "%s", record->name);
    game.instance = record->instance;
    game.currentPlayers = static_cast<int16_t>(record->currentPlayers);
    game.maxPlayers = static_cast<int16_t>(record->maxPlayers);
    LineOf(game, line, sizeof(line));
    if (list) {
      list->AddLine(line);
      // The first session found is preselected, unless the list already has a selection.
      if (s_GameCount == 1 && list->GetSelection() < 0) list->SetSelection(0, true, false);
    }
  } else {
    // Sessions are matched by instance id, since two hosts may use the same name. One that was
    // turned away by a full table matches nothing here and changes nothing.
    for (int32_t i = 0; i < s_GameCount; ++i) {
      FoundGame& game = s_Games[i];
      if (std::memcmp(&game.instance, &record->instance, sizeof(GUID)) != 0) continue;
      game.currentPlayers = static_cast<int16_t>(record->currentPlayers);
      game.maxPlayers = static_cast<int16_t>(record->maxPlayers);
      LineOf(game, line, sizeof(line));
      if (list) list->SetLineText(static_cast<int16_t>(i), line);
      break;
    }
  }
  // The table is static and can be filled without a screen, but the button needs one.
  if (!HasInstance()) return;
  cMultiplayerEnumGames* screen = GetInstance();
  if (s_GameCount == 0 && list) list->SetSelection(-1, false, false);
  const bool any = s_GameCount > 0;
  // One listed game is enough to make Continue usable; whether a line is selected is checked in
  // Join.
  frontend::SetWidgetState(screen, "butt_continue", true, any, any ? 0 : 3);
}

void cMultiplayerEnumGames::Join() {
  cListBox* list = GameList();
  const int16_t line = list ? list->GetSelection() : -1;
  // A missing list, no selection or a line outside the table ends the attempt before any session
  // call.
  if (line < 0 || line >= s_GameCount) return;
  m_Selected = line;
  cSideSelection::SetHostFlag(0);
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  session->SetPlayerName(cGameSettings::GetInstance()->GetPreviousPlayerName().GetText());
  const JoinResult result = JoinFoundGame(s_Games[line].instance);
  if (result == JoinResult::kAdmitted) {
    Close();
    return;
  }
  // From here on the join has failed. This screen stays open behind the box until
  // LeaveAfterFailure closes it.
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  if (result == JoinResult::kVersionMismatch) {
    // The host's version text comes from another machine: it fills the text's places and is
    // never read as a format.
    const char* host = session->GetHostVersion();
    // A host version that is null is shown as empty text.
    const std::string message =
        FormatText(NoticeTagText("[MISMATCH_DESC]"), {host ? host : "", session->GetVersionText()});
    box->Show(frontend::Text("[MISMATCH]"), message.c_str(), &LeaveAfterFailure, frontend::Text("[OK]"), nullptr);
  } else {
    box->Show(frontend::Text("[FAILEDTOJOINGAME]"), frontend::Text("[GAMEMAYBESTARTED]"), &LeaveAfterFailure,
              frontend::Text("[OK]"), nullptr);
  }
}

// A double click joins the line the list reports as selected; the event's own arguments are not
// used.
int16_t cMultiplayerEnumGames::OnListDbl(int32_t, int32_t) {
  Join();
  return 0;
}

int16_t cMultiplayerEnumGames::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kContinueId) {
    Join();
  } else if (source == kBackId) {
    Close();
    cMultiplayerManager::GetInstance()->Close();
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
  }
  return 0;
}
