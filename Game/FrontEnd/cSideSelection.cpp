/*
 * Runs the screen where the sides of a game are shared out among players and computers, for one
 * player or a network lobby. m_Rows is indexed by side and m_Order maps a screen position to a
 * side, so widget code goes through m_Order while game code reads m_Rows directly. A player's
 * click or list choice is read back from the widgets by ReadRow and handed to the lobby by
 * SendRow; ApplyRow is what stores a row and redraws its widgets. The host builds the rows from
 * the scenario in OpenScreen, and a client's are filled through TakeState and ApplyRow. Once
 * CanStart agrees, the start is sent, and ApplySidesToScenario and ApplyGameSetup carry the
 * choices into the scenario data.
 */
#include "Game/FrontEnd/cSideSelection.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cIconButton.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/GameData/cAgeManager.h"
#include "Framework/Services/cDice.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Platform/win32/Win32Window.h"

namespace {

// Answers GetKeptSetup while no screen exists; OpenScreen writes it along with the screen's own
// copy.
GameSetup s_KeptSetup = {};

// Indexed by a civilisation's age; FillCivList checks for 0 to 4 before it looks here.
const char* const kAgeTags[5] = {"[EARLYBRONZEAGE]", "[LATEBRONZEAGE]", "[IRONAGE]", "[ROMANAGE]", "[MIDDLEAGES]"};

// Finds the widget of a position, so "drop_civ%d" with 2 asks for "drop_civ2". The result is null
// when there is no such widget or it is of another class, and callers test for that.
template <class W>
W* Find(cVorlMenu* menu, const char* format, int position) {
  char name[32];
  std::snprintf(name, sizeof(name), format, position);
  return dynamic_cast<W*>(menu->FindWidget(name));
}

// A hidden widget is disabled too, so it takes no input; null is accepted, since Find may give it.
void ShowWidget(cWindow* w, bool on) {
  if (!w) return;
  w->m_Visible = on;
  frontend::SetEnabled(w, on);
}

std::string Formatted(const char* tag, int number) { return frontend::FormatNumber(tag, number); }

bool InSession() { return cMultiplayerManager::GetInstance()->GetTableCount() > 0; }

}  // namespace

// Rows start with their own index as side, which ApplyRow and PositionOf rely on. Entry codes of
// -1 mean that the list has no entry there.
cSideSelection::cSideSelection() : cVorlMenu("Assets\\Screens\\SideSelection.xml") {
  for (int i = 0; i < kRows; ++i) m_Rows[i].side = int16_t(i);
  for (auto& codes : m_EntryCodes)
    for (int16_t& code : codes) code = -1;
}

cVorlMenu* cSideSelection::GetScreen() { return HasInstance() && GetInstance()->m_Open ? GetInstance() : nullptr; }
void cSideSelection::SetHostFlag(uint8_t host) { GetInstance()->m_Host = host ? 1 : 0; }
const GameSetup& cSideSelection::GetKeptSetup() { return HasInstance() ? GetInstance()->m_Setup : s_KeptSetup; }

// The inverse of m_Order. Free positions hold -1, so a side of -1 is refused rather than matched
// to the first of them.
int cSideSelection::PositionOf(int side) const {
  for (int i = 0; i < kRows; ++i)
    if (m_Order[i] == side && side >= 0) return i;
  return -1;
}

uint32_t cSideSelection::PlayerIdOf(int16_t index) const {
  return InSession() ? cMultiplayerManager::GetInstance()->GetPlayerId(index) : 0;
}

// Opens the screen for a host, a client or a single player, who is opened as host with no session
// index of his own. The host starts from an empty order and fills it from the scenario; a client's
// rows and order are left as they stand.
void cSideSelection::OpenScreen(int host, const GameSetup& setup, int singlePlayer) {
  cSideSelection* s = GetInstance();
  s->m_SinglePlayer = singlePlayer ? 1 : 0;
  s->m_Host = host ? 1 : 0;
  s->m_LocalPosition = -1;
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  s->m_LocalPlayer = singlePlayer ? 0 : session->GetLocalIndex();
  if (s->m_Host) {
    // InitRowFromScenario appends to the order at this count, so it has to start at 0 or a second
    // opening would append behind the old sides.
    s->m_ListedRows = 0;
    for (int16_t& side : s->m_Order) side = -1;
    for (auto& codes : s->m_EntryCodes)
      for (int16_t& code : codes) code = -1;
  }
  s->m_Setup = setup;
  s_KeptSetup = setup;
  s->m_TeamsImage = FindGraphicAsset("img_teams");
  s->m_ColoursImage = FindGraphicAsset("img_colors");
  if (s->m_Host) {
    // The map's own game data, the user's copy first.
    const cString* user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario);
    std::string data;
    // Only a plain folder name is joined to a path. For "Alps" the user's directory is tried with
    // Alps\\GameData.xml, then Scenario\\Alps\\GameData.xml is used.
    if (IsPlainFolderName(setup.folderName)) {
      const std::string inUser = std::string(user ? TextOf(*user) : "") + setup.folderName + "\\GameData.xml";
      cFile probe;
      // The file is opened merely to learn whether the user's copy exists; the managers below get
      // its path and read it themselves.
      data = probe.Open(inUser.c_str(), kFileRead) ? inUser
                                                   : std::string("Scenario\\") + setup.folderName + "\\GameData.xml";
      probe.Close();
    }
    // Both lists are reloaded before they are sent and before the rows are built, so that neither
    // works from the previous map's data.
    cCivManager::GetInstance()->Reload(data.c_str());
    cRealmManager::GetInstance()->Reload(data.c_str());
    LobbySendCivRealmList(cMultiplayerManager::TARGET_ALL);
    for (int side = 0; side < kRows; ++side) {
      // The row's player id is cleared with it, or OnPlayersChanged could find the holder of an
      // earlier game.
      s->InitRowFromScenario(&s->m_Rows[side], side);
      s->m_Rows[side].ready = 0;
      s->m_RowPlayerIds[side] = 0;
    }
    // The absent sides follow the present ones in the order; they are not listed rows.
    int at = s->m_ListedRows;
    // With sides 0, 2 and 3 present the order begins 0, 2, 3 and goes on with 1, while
    // m_ListedRows stays 3.
    for (int side = 0; side < kRows && at < kRows; ++side)
      if (s->m_Rows[side].race == SideRow::kNoRace) s->m_Order[at++] = int16_t(side);
  }
  // The role's widgets; the rows are applied once the frame exists.
  const bool network = !s->m_SinglePlayer;
  frontend::SetWidgetState(s, "butt_start", s->m_Host, s->m_Host, 3);
  frontend::SetWidgetState(s, "butt_random", s->m_Host, s->m_Host, s->m_Host ? 0 : 3);
  frontend::SetWidgetState(s, "str_mp_host_click", network && s->m_Host, false, 0);
  frontend::SetWidgetState(s, "str_mp_client_click", network && !s->m_Host, false, 0);
  frontend::SetWidgetState(s, "str_mp_esrb_rate", network, false, 0);
  s->Open(-1, -1);
  if (s->m_Host)
    for (int side = 0; side < kRows; ++side) s->ApplyRow(s->m_Rows[side]);
  // Needed for a client as well, who applies no rows here but still gets his button and prompt
  // set.
  s->RefreshStartButton();
}

// Clears player indexes left on rows no human holds, fills the header and empties the chat. A
// network host also sends his address to the lobby as a chat line, so that it can be read and
// passed on.
int16_t cSideSelection::OnOpen() {
  for (SideRow& row : m_Rows)
    if (row.controller != SideRow::kHuman) row.playerIndex = -1;
  RefreshHeader();
  if (cListBox* chat = dynamic_cast<cListBox*>(FindWidget("list_chat"))) chat->Clear();
  if (!m_SinglePlayer && m_Host) {
    const char* address = cMultiplayerManager::GetInstance()->GetLocalAddressText();
    if (address && *address) {
      char text[152];
      const FormatValue value = FormatValue::Text(address);
      FormatChecked(frontend::Text("[YOURIP]"), &value, 1, text, sizeof(text));
      cLobbyChatMessage chat;
      SetNetText(chat.text, text);
      uint8_t bytes[cLobbyChatMessage::SIZE];
      EncodeNet(chat, bytes);
      cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, 200, bytes, sizeof(bytes),
                                               &DispatchNetMessage, true, true, true);
    }
  }
  return 0;
}

int16_t cSideSelection::Close() { return cVorlMenu::Close(); }

// Builds the row of one side from the scenario being set up. A side the scenario lacks gets no
// race and is closed, and returns early so that it takes no place among the listed rows.
void cSideSelection::InitRowFromScenario(SideRow* out, int side) {
  SideRow row;
  row.side = int16_t(side);
  const cEditorScenarioData* info = cEditorScenarioData::HasInstance() ? cEditorScenarioData::GetInstance() : nullptr;
  const cEditorSide* source = info ? dynamic_cast<const cEditorSide*>(info->GetSide(int16_t(side))) : nullptr;
  if (!source) {
    row.race = SideRow::kNoRace;
    row.controller = SideRow::kClosed;
    *out = row;
    return;
  }
  row.race = int16_t(source->m_race == 0 ? SideRow::kMortal : SideRow::kDemon);
  row.civ = source->m_civilisation;
  // A team above 7 becomes team 0, and the mask keeps the colour within 0 to 7, so 9 becomes 1.
  // CanStart and NextFreeColour count in these ranges.
  row.team = int16_t(source->m_team <= 7 ? source->m_team : 0);
  row.colour = int16_t(source->m_colour & 7);
  row.startingUnits = int16_t(source->m_startingUnits);
  // The level is the one of the whole game, not of the side, so the rows built for a game share
  // it.
  row.resourceLevel = cGameScenarioData::GetInstance()->m_resourceSetup;
  row.computerLevel = 0;
  row.playerIndex = -1;
  row.fixed[SideRow::kFixedCiv] = source->m_civilisationLocked;
  row.fixed[SideRow::kFixedResource] = source->m_resourceLevelLocked;
  row.fixed[SideRow::kFixedUnits] = source->m_startingUnitsLocked;
  row.fixed[SideRow::kFixedTeam] = source->m_teamLocked;
  row.fixed[SideRow::kFixedOther] = source->m_lockReserved1;
  // In a network game the sides wait open for players; a single player finds them closed and opens
  // what he wants.
  row.controller = int16_t(m_SinglePlayer ? SideRow::kClosed : SideRow::kOpen);
  *out = row;
  // The place in the order is given here, in the sequence of the calls, and this is what makes the
  // side a listed row.
  if (m_ListedRows < kRows) m_Order[m_ListedRows++] = int16_t(side);
}

// A host's session hands it its place in the table with an update after the hosting, and the
// host opens this screen at once: the place is read from the session whenever it knows it, so
// that the row the host takes is its own and its side carries its player id into the game.
int16_t cSideSelection::LocalPlayer() const {
  if (m_SinglePlayer || !InSession()) return m_LocalPlayer;
  const int16_t index = cMultiplayerManager::GetInstance()->GetLocalIndex();
  return index >= 0 ? index : m_LocalPlayer;
}

// A human row may be edited by the player who holds it, a computer row by the host. Open and
// closed rows are not editable, though their controller list may still be.
bool cSideSelection::IsLocalEditable(const SideRow& row) const {
  if (row.controller == SideRow::kHuman && row.playerIndex == LocalPlayer()) return true;
  return row.controller == SideRow::kComputer && m_Host;
}

// An age at or beyond the number of ages stands for every age. FillCivList and ReadRow both use
// this list, so an entry number means the same civilisation to both. The pointers lead into m_Civs
// and are good only until ReceiveCivRealmList refills it.
std::vector<const cSideSelection::Civ*> cSideSelection::ListedCivs() const {
  std::vector<const Civ*> listed;
  const int ages = cAgeManager::GetInstance()->GetAgeCount();
  for (const Civ& civ : m_Civs)
    if (m_Setup.age >= ages || civ.age == m_Setup.age) listed.push_back(&civ);
  return listed;
}

// Fills the list of who may hold the side and, beside it, m_EntryCodes, by which OnDropSel knows
// what a chosen entry means. Host and client get different lists, so an entry number alone says
// nothing.
void cSideSelection::FillControllerList(int position, const SideRow& row) {
  cDropList* drop = Find<cDropList>(this, "drop_side%d", position);
  int16_t* codes = m_EntryCodes[position];
  // Cleared even when the widget is missing, so that no codes of an earlier list remain.
  for (int i = 0; i < kEntries; ++i) codes[i] = -1;
  if (!drop) return;
  drop->Clear();
  int count = 0;
  // Adds text and code as a pair and stops at kEntries, so the two stay in step and the code array
  // is not overrun.
  auto add = [&](const char* text, int16_t code) {
    if (count >= kEntries) return;
    drop->AddItem(text);
    codes[count++] = code;
  };
  const char* local = TextOf(cGameSettings::GetInstance()->GetPlayerName());
  const bool network = !m_SinglePlayer;
  const bool heldByLocal = row.controller == SideRow::kHuman && row.playerIndex == LocalPlayer();
  int16_t selected = 0;
  bool enabled = true;
  if (!m_Host) {
    // A client takes an open side by choosing his own name at entry 0; entry 1, which says open,
    // is what he sees until then.
    if (row.controller == SideRow::kOpen) {
      add(local, kCodeLocal);
      add(frontend::Text("[SIDEOPEN]"), kCodeOpen);
      selected = 1;
    } else if (row.controller == SideRow::kClosed) {
      add(frontend::Text("[SIDECLOSED]"), kCodeClosed);
      enabled = false;
    } else if (row.controller == SideRow::kComputer) {
      // No name comes before the levels in a client's list, so the level itself is the entry:
      // level 3 is entry 3. The list is for reading only.
      for (int level = 0; level < 5; ++level) add(frontend::Text(cSide::ComputerLevelTag(level)), kCodeComputer);
      selected = row.computerLevel;
      enabled = false;
    } else if (heldByLocal) {
      add(local, kCodeLocal);
      add(frontend::Text("[SIDEOPEN]"), kCodeOpen);
    } else {
      add(row.name, kCodeOther);
      enabled = false;
    }
  } else {
    // Exactly one name comes first in the host's list, whoever holds the side. The computer levels
    // therefore begin at entry 1, which the selection below and OnDropSel both count on.
    if (row.controller == SideRow::kHuman && !heldByLocal)
      add(row.name, kCodeOther);
    else
      add(local, kCodeLocal);
    for (int level = 0; level < 5; ++level) add(frontend::Text(cSide::ComputerLevelTag(level)), kCodeComputer);
    // A single player is offered the open entry only while the row is open, so that the present
    // state can be shown.
    if (network || row.controller == SideRow::kOpen) add(frontend::Text("[SIDEOPEN]"), kCodeOpen);
    add(frontend::Text("[SIDECLOSED]"), kCodeClosed);
    // Finds the entry for the present holder by its code. The five computer levels share one code,
    // so they are left to the line after the loop: level 3 selects entry 4.
    for (int i = 0; i < count; ++i) {
      const bool match = (row.controller == SideRow::kOpen && codes[i] == kCodeOpen) ||
                         (row.controller == SideRow::kClosed && codes[i] == kCodeClosed) ||
                         (row.controller == SideRow::kHuman && (codes[i] == kCodeLocal || codes[i] == kCodeOther));
      if (match) {
        selected = int16_t(i);
        break;
      }
    }
    if (row.controller == SideRow::kComputer) selected = int16_t(1 + row.computerLevel);
  }
  drop->SetSelection(selected);
  frontend::SetEnabled(drop, enabled);
}

// Fills the civilisation list, or the realm list for a demon side. A choice fixed by the scenario
// becomes a single disabled entry, which is why ReadRow must not read it back as an index.
void cSideSelection::FillCivList(int position, const SideRow& row) {
  cDropList* drop = Find<cDropList>(this, "drop_civ%d", position);
  if (!drop) return;
  drop->Clear();
  int16_t selected = 0;
  if (row.fixed[SideRow::kFixedCiv]) {
    const char* name = "";
    if (row.race == SideRow::kDemon) {
      for (const Realm& realm : m_Realms)
        if (realm.id == row.civ) name = TextOf(realm.name);
    } else {
      for (const Civ& civ : m_Civs)
        if (civ.id == row.civ) name = TextOf(civ.name);
    }
    drop->AddItem(frontend::Text(name));
    drop->SetSelection(0);
    frontend::SetEnabled(drop, false);
    return;
  }
  if (row.race == SideRow::kDemon) {
    for (size_t i = 0; i < m_Realms.size(); ++i) {
      drop->AddItem(frontend::Text(TextOf(m_Realms[i].name)));
      if (m_Realms[i].id == row.civ) selected = int16_t(i);
    }
  } else {
    // With every age listed, the age is added behind the name to tell the civilisations apart;
    // within one age it would say nothing.
    const bool allAges = m_Setup.age >= cAgeManager::GetInstance()->GetAgeCount();
    const std::vector<const Civ*> civs = ListedCivs();
    for (size_t i = 0; i < civs.size(); ++i) {
      std::string text = frontend::Text(TextOf(civs[i]->name));
      if (allAges && civs[i]->age >= 0 && civs[i]->age < 5)
        text = text + " - " + frontend::Text(kAgeTags[civs[i]->age]);
      drop->AddItem(text.c_str());
      if (civs[i]->id == row.civ) selected = int16_t(i);
    }
  }
  // A civilisation that is not in the list leaves entry 0 selected, and an empty list has no
  // selection.
  drop->SetSelection(drop->GetItemCount() > 0 ? selected : -1);
  frontend::SetEnabled(drop, IsLocalEditable(row));
}

// Stores a row and brings its widgets into line, so it is the way in for rows built here and for
// rows that arrive. It also keeps m_LocalPosition and m_RowPlayerIds true to the row, and opens
// the side the same player held before. A row whose side is out of range is dropped.
void cSideSelection::ApplyRow(const SideRow& in) {
  if (in.side < 0 || in.side >= kRows) return;
  m_LocalPlayer = LocalPlayer();
  SideRow row = in;
  const int position = PositionOf(row.side);
  if (row.controller == SideRow::kHuman) {
    // A player holds one side at most: his other row opens.
    for (int p = 0; p < kRows && p < m_Setup.maxPlayers; ++p) {
      const int other = m_Order[p];
      // If player 2 holds side 1 and a row gives him side 4, side 1 is opened first and side 4
      // stored after. A negative index names nobody and releases nothing.
      if (other < 0 || other == row.side || row.playerIndex < 0) continue;
      const SideRow& held = m_Rows[other];
      if (held.controller != SideRow::kHuman || held.playerIndex != row.playerIndex) continue;
      SideRow released;
      // The freed side keeps what its widgets show, apart from the team, which is put back from
      // the stored row.
      ReadRow(&released, p);
      released.playerIndex = -1;
      released.controller = SideRow::kOpen;
      SetSideRowName(&released, "");
      released.ready = 0;
      released.team = held.team;
      // Goes one level deep at most: the released row is open and so does not enter this branch.
      // If it was the local player's, the call clears m_LocalPosition, which is set to the new
      // place just below.
      ApplyRow(released);
    }
    if (row.playerIndex == m_LocalPlayer) m_LocalPosition = int16_t(position);
    m_RowPlayerIds[row.side] = PlayerIdOf(row.playerIndex);
  } else {
    // Losing a side clears the local position only if it was this one; another player's side
    // opening leaves it alone.
    if (m_LocalPosition >= 0 && m_LocalPosition == position) m_LocalPosition = -1;
    m_RowPlayerIds[row.side] = 0;
  }
  // Stored before the widgets are touched, since CanStart reads m_Rows. A side without a position
  // is still stored but has nothing to draw.
  m_Rows[row.side] = row;
  if (position < 0) return;
  // A position whose side is absent from the scenario shows no widgets at all.
  if (row.race == SideRow::kNoRace) {
    for (const char* name :
         {"drop_side%d", "drop_type%d", "drop_civ%d", "drop_team%d", "butt_color%d", "check_ready%d"})
      ShowWidget(Find<cWindow>(this, name, position), false);
    return;
  }
  for (const char* name : {"drop_side%d", "drop_type%d", "drop_civ%d", "drop_team%d", "butt_color%d"})
    ShowWidget(Find<cWindow>(this, name, position), true);
  FillControllerList(position, row);
  const bool editable = IsLocalEditable(row);
  FillCivList(position, row);
  if (cDropList* type = Find<cDropList>(this, "drop_type%d", position)) {
    type->Clear();
    // A fixed civilisation fixes the race with it, so the list holds just that race and entry 0 is
    // right for either.
    if (row.fixed[SideRow::kFixedCiv]) {
      type->AddItem(frontend::Text(row.race == SideRow::kDemon ? "[DEMON]" : "[MORTAL]"));
      type->SetSelection(0);
      frontend::SetEnabled(type, false);
    } else {
      type->AddItem(frontend::Text("[MORTAL]"));
      type->AddItem(frontend::Text("[DEMON]"));
      // The race value serves as the entry number, so mortal must be added before demon; ReadRow
      // takes any entry above 0 for demon.
      type->SetSelection(row.race);
      frontend::SetEnabled(type, editable);
    }
  }
  if (cDropList* team = Find<cDropList>(this, "drop_team%d", position)) {
    team->Clear();
    // Teams are shown from 1 and stored from 0: team 2 of a row selects the entry that reads 3.
    for (int i = 1; i <= m_Setup.maxPlayers && i <= kRows; ++i) team->AddItem(Formatted("[TEAMN]", i).c_str());
    team->SetSelection(row.team);
    frontend::SetEnabled(team, editable && !row.fixed[SideRow::kFixedTeam]);
  }
  if (cIconButton* colour = Find<cIconButton>(this, "butt_color%d", position)) {
    // The button wears the row's colour, so that the player sees which colour a click changes.
    char asset[32];
    std::snprintf(asset, sizeof asset, "img_color%d", row.colour);
    // When the picture is missing the button keeps its former icon.
    if (cGraphicAsset* picture = FindGraphicAsset(asset)) colour->m_Icon = picture;
    colour->m_Visible = true;
    frontend::SetEnabled(colour, editable);
  }
  if (cWindow* ready = Find<cWindow>(this, "check_ready%d", position)) {
    if (m_SinglePlayer) {
      ShowWidget(ready, false);
    } else {
      ready->m_Visible = true;
      ready->m_Value = row.ready;
      // A player may tick ready on his own row alone; not even the host may do it for him.
      frontend::SetEnabled(ready, row.controller == SideRow::kHuman && row.playerIndex == m_LocalPlayer);
    }
  }
  RefreshStartButton();
}

// Must follow any change to the rows, as both the start button and the client's prompt depend on
// them. A client who holds no side gets the prompt to click ready.
void cSideSelection::RefreshStartButton() {
  const bool start = CanStart();
  if (cWindow* button = FindWidget("butt_start")) frontend::SetEnabled(button, start);
  if (!m_SinglePlayer && !m_Host) {
    const bool ready = m_LocalPosition >= 0 && m_Order[m_LocalPosition] >= 0 && m_Rows[m_Order[m_LocalPosition]].ready;
    frontend::SetWidgetText(this, "str_mp_client_click",
                            frontend::Text(ready ? "[MP_CLIENT_READY]" : "[MP_CLICK_READY]"));
  }
}

// Joins the stored row with what the widgets of a position show, giving the row the player now
// wants; nothing is stored. For a position without a side the output is left as it was, so callers
// check m_Order first.
void cSideSelection::ReadRow(SideRow* out, int position) {
  if (position < 0 || position >= kRows || m_Order[position] < 0) return;
  SideRow row = m_Rows[m_Order[position]];
  if (!row.fixed[SideRow::kFixedCiv]) {
    cDropList* type = Find<cDropList>(this, "drop_type%d", position);
    row.race = int16_t(type && type->GetSelection() > 0 ? SideRow::kDemon : SideRow::kMortal);
    cDropList* civ = Find<cDropList>(this, "drop_civ%d", position);
    // No selection counts as entry 0.
    const int n = civ && civ->GetSelection() > 0 ? civ->GetSelection() : 0;
    if (row.race == SideRow::kDemon) {
      // An entry beyond the list, as when the lists have not arrived yet, leaves the stored
      // civilisation in place.
      if (size_t(n) < m_Realms.size()) row.civ = m_Realms[size_t(n)].id;
    } else {
      const std::vector<const Civ*> civs = ListedCivs();
      if (size_t(n) < civs.size()) row.civ = civs[size_t(n)]->id;
    }
  }
  if (cDropList* team = Find<cDropList>(this, "drop_team%d", position))
    if (team->GetSelection() >= 0) row.team = team->GetSelection();
  // A row read for a change is not ready, so a player who alters his side has to confirm again.
  // The ready click sets the mark after this call.
  row.ready = 0;
  *out = row;
}

// Asks for a host who holds a side, at least two sides taken and at least two different teams
// among them. A network game also needs two humans, each of them ready. One human against one
// computer on another team can thus start alone, but not in a network game; two humans on teams 0
// and 1 with one ready have to wait.
bool cSideSelection::CanStart() {
  if (m_LocalPosition < 0 || !m_Host) return false;
  int taken = 0, humans = 0, ready = 0;
  bool teams[kRows] = {};
  int teamCount = 0;
  for (const SideRow& row : m_Rows) {
    if (row.race == SideRow::kNoRace || row.controller == SideRow::kOpen || row.controller == SideRow::kClosed)
      continue;
    ++taken;
    // A team is counted once, however many sides belong to it.
    if (row.team >= 0 && row.team < kRows && !teams[row.team]) {
      teams[row.team] = true;
      ++teamCount;
    }
    if (row.controller == SideRow::kHuman) {
      ++humans;
      if (row.ready) ++ready;
    }
  }
  if (taken < 2 || teamCount < 2) return false;
  if (!m_SinglePlayer && (humans < 2 || ready < humans)) return false;
  return true;
}

// Decides whether a row sent by the player at senderIndex may replace the stored one. What the
// scenario fixed has to match the stored row, and so do the resource level and starting units,
// which a player cannot choose here.
bool cSideSelection::IsRowChangeAllowed(const SideRow& row, int16_t senderIndex) {
  if (row.side < 0 || row.side >= kRows || PositionOf(row.side) < 0) return false;
  const SideRow& stored = m_Rows[row.side];
  if (stored.race == SideRow::kNoRace || senderIndex < 0) return false;
  // The scenario's fixed fields stay as the scenario has them.
  for (int i = 0; i < SideRow::kFlagCount; ++i)
    if (row.fixed[i] != stored.fixed[i]) return false;
  if ((stored.fixed[SideRow::kFixedCiv] && (row.civ != stored.civ || row.race != stored.race)) ||
      (stored.fixed[SideRow::kFixedTeam] && row.team != stored.team) || row.resourceLevel != stored.resourceLevel ||
      row.startingUnits != stored.startingUnits || row.race == SideRow::kNoRace)
    return false;
  // For player 2, an open side may become his and his own may become open again. A side held by
  // player 1, a computer side and a closed one are refused.
  const bool takes = row.controller == SideRow::kHuman && row.playerIndex == senderIndex;
  const bool leavesOpen = row.controller == SideRow::kOpen && row.playerIndex == -1;
  switch (stored.controller) {
    // An open side may also stay open with other choices in it, provided it is not marked ready.
    case SideRow::kOpen: return takes || (leavesOpen && row.ready == 0);
    case SideRow::kHuman: return stored.playerIndex == senderIndex && (takes || leavesOpen);
    default: return false;
  }
}

// Turns the rows into the sides of the game. Open and closed sides are deleted, the others created
// where missing and filled from their rows. The local side ends at -1 if the local player holds
// none.
void cSideSelection::ApplySidesToScenario() {
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_localSide = -1;
  for (int side = 0; side < kRows; ++side) {
    const SideRow& row = m_Rows[side];
    if (row.race == SideRow::kNoRace || row.controller == SideRow::kOpen || row.controller == SideRow::kClosed) {
      game->DeleteSide(int16_t(side));
      continue;
    }
    if (!game->GetGameSide(int16_t(side))) game->CreateSide(int16_t(side));
    cGameSide* g = game->GetGameSide(int16_t(side));
    if (!g) continue;
    g->m_controller = row.controller == SideRow::kHuman ? cSide::kHuman : cSide::kComputer;
    if (row.controller == SideRow::kComputer) g->m_aiLevel = row.computerLevel;
    g->m_race = row.race;
    // Follows the race, because which resources belong to the other race depends on it.
    g->ClearOtherRaceResources();
    g->m_civilisation = row.civ;
    g->m_resourceLevel = row.resourceLevel;
    g->m_startingUnits = row.startingUnits;
    g->m_team = uint8_t(row.team);
    g->m_colour = row.colour;
    g->m_resources.SetPreset(row.resourceLevel);
    g->m_playerSlot = row.playerIndex;
    // The id is -1 for a computer side and for a game without a session; the slot beside it keeps
    // the row's player index.
    g->m_playerId = row.controller == SideRow::kHuman && InSession()
                        ? int32_t(cMultiplayerManager::GetInstance()->GetPlayerId(row.playerIndex))
                        : -1;
    g->m_name.Assign(row.name);
    // Without the test for 0 or more, a side that has no position would match a local player who
    // has none, as both are -1.
    if (row.controller == SideRow::kHuman && PositionOf(side) == m_LocalPosition && m_LocalPosition >= 0)
      game->m_localSide = int16_t(side);
  }
}

// Replaces both lists as a whole, which ends any pointer ListedCivs has handed out. The rows are
// then applied again, because ApplyRow is what refills the civilisation lists; a closed screen is
// left alone.
void cSideSelection::ReceiveCivRealmList(const CivRealmLists& lists) {
  m_Civs.clear();
  m_Realms.clear();
  for (const CivRealmEntry& e : lists.civs) m_Civs.push_back(Civ{cString(e.tag), e.value, e.civ});
  for (const CivRealmEntry& e : lists.realms) m_Realms.push_back(Realm{cString(e.tag), e.value});
  for (int p = 0; p < kRows; ++p)
    if (m_Order[p] >= 0 && m_Open) ApplyRow(m_Rows[m_Order[p]]);
}

// Goes upward from the row's colour and wraps after 7: from 6, with 7 and 0 in use, the answer is
// 1. If the other seven are taken the row keeps its own. The position must hold a side.
int16_t cSideSelection::NextFreeColour(int position) const {
  const SideRow& row = m_Rows[m_Order[position]];
  for (int step = 1; step < 8; ++step) {
    const int16_t colour = int16_t((row.colour + step) % 8);
    bool used = false;
    for (int p = 0; p < kRows && p < m_Setup.maxPlayers; ++p)
      if (p != position && m_Order[p] >= 0 && m_Rows[m_Order[p]].race != SideRow::kNoRace &&
          m_Rows[m_Order[p]].colour == colour)
        used = true;
    if (!used) return colour;
  }
  return row.colour;
}

// A change goes to the lobby and is not stored here; the row on the screen changes when ApplyRow
// gets it.
void cSideSelection::SendRow(const SideRow& row) { LobbySendRow(row); }

int16_t cSideSelection::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kStartId) {
    // Asked again at the click, since the button's state is only as fresh as its last refresh.
    if (CanStart()) {
      frontend::SetWaitingCursor(true);
      LobbySendStart();
    }
  } else if (source == kBackId) {
    cMultiplayerManager::GetInstance()->RequestDisconnect();
    if (cMapSelection::HasInstance() && cMapSelection::GetInstance()->m_Open) {
      cMapSelection::GetInstance()->Show();
      cMapSelection::GetInstance()->Close();
    }
    // Noted before closing, as it decides where the player goes next: back to the map selection
    // for a single player, out of the program if the command line named a lobby, else to the main
    // menu.
    const bool single = m_SinglePlayer != 0;
    Close();
    if (single) {
      cMapSelection::OpenScreen(1, -1, 1);
    } else if (cCommandLine::GetInstance()->m_lobby) {
      cVorlMenu::CloseAll();
      PostQuitMessage(0);
    } else if (ORVMain::HasInstance()) {
      ORVMain::GetInstance()->OpenMainMenu();
    }
  } else if (source == kRandomId) {
    if (m_Host) Randomize();
  } else if (source >= kReadyFirstId && source < kReadyFirstId + kRows) {
    const int position = source - kReadyFirstId;
    // The mark is set after ReadRow, which clears it.
    if (m_Order[position] >= 0) {
      SideRow row;
      ReadRow(&row, position);
      row.ready = 1;
      SendRow(row);
    }
  } else if (source >= kColourFirstId && source < kColourFirstId + kRows) {
    const int position = source - kColourFirstId;
    // Colour changes pass by the widgets, so the right to edit is tested here.
    if (m_Order[position] >= 0 && IsLocalEditable(m_Rows[m_Order[position]])) {
      SideRow row;
      ReadRow(&row, position);
      row.colour = NextFreeColour(position);
      SendRow(row);
    }
  }
  RefreshStartButton();
  return 0;
}

// The last digit of the id is the position and the rest the column, so an id of kSideGroup + 3 is
// the controller list of position 3. The group constants must therefore be multiples of ten.
int16_t cSideSelection::OnDropSel(int32_t source, int32_t value) {
  const int position = source % 10;
  const int group = source - position;
  if (position < 0 || position >= kRows || m_Order[position] < 0) return 0;
  if (group == kSideGroup) {
    SideRow row;
    ReadRow(&row, position);
    // The meaning comes from the code FillControllerList stored for the entry; an entry outside
    // the table counts as -1 and falls to the default, which opens the side.
    const int16_t code = value >= 0 && value < kEntries ? m_EntryCodes[position][value] : int16_t(-1);
    // The old holder's name is dropped first; only the local player's choice writes a new one.
    SetSideRowName(&row, "");
    switch (code) {
      case kCodeLocal:
        row.playerIndex = LocalPlayer();
        row.controller = SideRow::kHuman;
        SetSideRowName(&row, TextOf(cGameSettings::GetInstance()->GetPlayerName()));
        break;
      case kCodeClosed:
        row.playerIndex = -1;
        row.controller = SideRow::kClosed;
        break;
      case kCodeComputer:
        row.playerIndex = -1;
        row.controller = SideRow::kComputer;
        // One name stands before the levels in the host's list, so entry 4 is level 3. Anything
        // outside 0 to 4 becomes level 0.
        row.computerLevel = int16_t(value - 1 >= 0 && value - 1 <= 4 ? value - 1 : 0);
        break;
      case kCodeOther:
        // Another player's name: nothing of his is the local player's to change.
        return 0;
      default:
        row.playerIndex = -1;
        row.controller = SideRow::kOpen;
        break;
    }
    SendRow(row);
  } else if (group == kTypeGroup) {
    // The list still holds the other race's entries when the race changes. Back at entry 0,
    // ReadRow does not apply an old number, say 5, to the new race's list.
    if (cDropList* civ = Find<cDropList>(this, "drop_civ%d", position)) civ->SetSelection(0);
    SideRow row;
    ReadRow(&row, position);
    // The civilisation list is the other race's now: its first entry.
    if (row.race == SideRow::kDemon && !m_Realms.empty()) row.civ = m_Realms[0].id;
    SendRow(row);
  } else {
    // Civilisation and team need no special care: ReadRow picks the new choice up from the widget.
    SideRow row;
    ReadRow(&row, position);
    SendRow(row);
  }
  return 0;
}

// Throws for the race and civilisation of the sides no human holds. All races come first, because
// a race change sets the civilisation back to entry 0 and would undo a throw made before it.
void cSideSelection::Randomize() {
  for (const char* name : {"drop_type%d", "drop_civ%d"})
    for (int p = 0; p < kRows && p < m_Setup.maxPlayers; ++p) {
      if (m_Order[p] < 0 || m_Rows[m_Order[p]].controller == SideRow::kHuman ||
          m_Rows[m_Order[p]].race == SideRow::kNoRace)
        continue;
      cDropList* drop = Find<cDropList>(this, name, p);
      // A disabled list is passed over, which spares the choices the scenario has fixed.
      if (!drop || drop->GetItemCount() < 1 || !drop->m_Input) continue;
      // The throw counts from 1, the entries from 0.
      const int16_t entry = int16_t(cDice::GetInstance()->RollDie(drop->GetItemCount()) - 1);
      // The list is set before OnDropSel runs, since ReadRow takes the choice from the widget and
      // not from the value passed.
      drop->SetSelection(entry);
      // The civilisation lists answer to any group but the controller's and the race's.
      OnDropSel((std::strcmp(name, "drop_type%d") == 0 ? kTypeGroup : kCivGroup) + p, entry);
    }
}

// Sends the typed line when Enter, code 13, was the last key; other keys are left to the box. An
// empty line clears and refocuses the box but sends nothing.
int16_t cSideSelection::OnEdit(int32_t source, int32_t) {
  if (source != kChatId) return 0;
  cEditor* box = dynamic_cast<cEditor*>(FindWidget("chat_box"));
  if (!box || box->m_LastKey != 13) return 0;
  // Copied first, since the box is emptied before the line is put together.
  const std::string typed = box->m_Text ? box->m_Text : "";
  // The box keeps the focus for the next line, so Enter never reaches the start button from it.
  box->SetText("");
  frontend::BeginEdit(box);
  if (typed.empty()) return 0;
  std::string line = std::string(TextOf(cGameSettings::GetInstance()->GetPreviousPlayerName())) + ": " + typed;
  // 151 characters and an end mark make 152, the size OnOpen also allows for its line.
  if (line.size() > 151) line.resize(151);
  cLobbyChatMessage chat;
  SetNetText(chat.text, line.c_str());
  uint8_t bytes[cLobbyChatMessage::SIZE];
  EncodeNet(chat, bytes);
  cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, 200, bytes, sizeof(bytes),
                                           &DispatchNetMessage, true, true, true);
  return 0;
}

// Scrolls to the last line, so that the newest message is in view.
void cSideSelection::AddChatLine(const char* text) {
  if (cListBox* chat = dynamic_cast<cListBox*>(FindWidget("list_chat"))) {
    chat->AddLine(text);
    chat->EnsureVisible(int16_t(chat->GetLineCount() - 1));
  }
}

// Shows the map's facts and sorts the widgets by kind of game: chat and ready heading for a
// network game, the help text for a single player, whose ready boxes are hidden as well.
void cSideSelection::RefreshHeader() {
  frontend::SetWidgetText(this, "str_map", frontend::Text(m_Setup.mapName));
  char size[32];
  std::snprintf(size, sizeof(size), "%d x %d", int(m_Setup.mapWidth), int(m_Setup.mapHeight));
  frontend::SetWidgetText(this, "str_size", size);
  frontend::SetWidgetText(this, "str_players", Formatted("[MAXPLAYERSN]", m_Setup.maxPlayers).c_str());
  const bool network = !m_SinglePlayer;
  for (const char* name : {"scroll_chat", "chat_box", "list_chat", "str_readyheading"})
    frontend::SetWidgetState(this, name, network, network, 0);
  frontend::SetWidgetState(this, "str_ss_help", !network, false, 0);
  if (!network)
    for (int p = 0; p < kRows; ++p) ShowWidget(Find<cWindow>(this, "check_ready%d", p), false);
}

// Takes a snapshot of the rows, order and setup; it serves saving, and loading as a starting
// point.
void cSideSelection::GetState(SideSelectionState* out) const {
  for (int i = 0; i < kRows; ++i) {
    out->rows[i] = m_Rows[i];
    out->order[i] = m_Order[i];
  }
  out->localPosition = m_LocalPosition;
  out->listedRows = m_ListedRows;
  out->setup = m_Setup;
}

// Takes over rows and order from another's snapshot. Its local position and setup are left out, as
// the position belongs to whoever took the snapshot. The order is copied in full before a row is
// applied, because ApplyRow finds its widgets through it.
void cSideSelection::TakeState(const SideSelectionState& state) {
  for (int i = 0; i < kRows; ++i) {
    m_Rows[i] = state.rows[i];
    m_Order[i] = state.order[i];
  }
  m_ListedRows = state.listedRows;
  for (int i = 0; i < kRows; ++i) ApplyRow(m_Rows[i]);
}

// Brings the rows back into line after the session's player table has changed. Places in the table
// can shift, so holders are looked up by the player id kept in m_RowPlayerIds: if the player at 2
// moves to 1, his row follows him.
void cSideSelection::OnPlayersChanged() {
  if (!InSession()) return;
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  for (int side = 0; side < kRows; ++side) {
    SideRow& row = m_Rows[side];
    if (row.controller != SideRow::kHuman) continue;
    const int16_t index = session->FindTableIndex(m_RowPlayerIds[side]);
    if (index < 0) {
      // The player who held it has gone: the side is open again.
      row.controller = SideRow::kOpen;
      row.playerIndex = -1;
      row.ready = 0;
      SetSideRowName(&row, "");
      m_RowPlayerIds[side] = 0;
    } else {
      // Every row is corrected here before any is applied below. ApplyRow opens other rows with
      // the same player index, so an old index 1 beside a corrected one would cost a player his
      // side.
      row.playerIndex = index;
    }
  }
  m_LocalPlayer = session->GetLocalIndex();
  // Cleared so that ApplyRow can find the local player's place anew from the corrected rows.
  m_LocalPosition = -1;
  for (int side = 0; side < kRows; ++side) ApplyRow(m_Rows[side]);
  // The host then sends out all rows, so that the clients see the same holders and open sides.
  if (m_Host)
    for (int side = 0; side < kRows; ++side) LobbySendRow(m_Rows[side]);
}

// Static entries for the save system; both reach the screen through GetInstance, so the state can
// be stored or read without the screen being open.
int16_t cSideSelection::Save(cFile& stream, const StoredContext& at) { return GetInstance()->SaveSides(stream, at); }
int16_t cSideSelection::Load(cFile& stream, const StoredContext& at) { return GetInstance()->LoadSides(stream, at); }

int16_t cSideSelection::SaveSides(cFile& stream, const StoredContext& at) {
  SideSelectionState state;
  GetState(&state);
  return WriteRecord(stream, state, at);
}

// Files before the side selection's block hold nothing of it.
int16_t cSideSelection::LoadSides(cFile& stream, const StoredContext& at) {
  if (SideBlockSize(at.version) == 0) return kStoredOk;
  SideSelectionState state;
  // The record is read over the present state, so a field the record does not fill keeps its
  // present value.
  GetState(&state);
  const int16_t status = ReadRecord(stream, state, at);
  // A failed read returns before anything is copied, leaving the screen's rows as they were.
  if (status != kStoredOk) return status;
  for (int i = 0; i < kRows; ++i) {
    m_Rows[i] = state.rows[i];
    m_Order[i] = state.order[i];
  }
  // Unlike TakeState, loading restores the local position and setup too, and it does not apply the
  // rows to the widgets.
  m_LocalPosition = state.localPosition;
  m_Setup = state.setup;
  return kStoredOk;
}

// Copies the rules of a setup into the game's data, leaving map, sides and limits alone. The
// victory type goes to cVictoryConditions as well, and the two have to agree.
void ApplyGameRules(const GameSetup& s) {
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_victoryType = uint8_t(s.victoryType);
  game->m_age = s.age;
  game->m_reserved1 = uint8_t(s.ruleValue);
  game->m_neutralStrength = uint8_t(s.neutralStrength);
  game->m_resourceSetup = uint8_t(s.resourceSetup);
  game->m_hiddenMap = s.hiddenMap;
  game->m_fogOfWar = s.fogOfWar;
  game->m_aiResigns = s.aiResigns;
  game->m_reserved2 = s.ruleFlag1;
  game->m_reserved3 = s.ruleFlag2;
  game->m_alliedVisionShared = s.shareVisibility;
  cVictoryConditions::SetVictoryType(s.victoryType);
}

// Adds the map's size and checksum, the number of sides and the two limits to the rules.
void ApplyGameSetup(const GameSetup& s) {
  ApplyGameRules(s);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_mapHeight = s.mapHeight;
  game->m_mapWidth = s.mapWidth;
  game->m_sideCount = uint8_t(s.maxPlayers);
  game->m_scenarioChecksum = int32_t(s.checksum);
  // The remaining time is set with the limit, so that the countdown begins at its full length.
  game->m_kingOfTheHillTime = game->m_kingOfTheHillTimeLeft = uint32_t(s.timeLimit);
  game->m_dominationPoints = uint32_t(s.pointTarget);
}

namespace {

// Beside each shown row with a race, the image's piece for the row's value (pieces 40 pixels
// apart in the image), at the column's place in the row.
void DrawRowPieces(cGraphicAsset* cSideSelection::*imageOf, int16_t SideRow::*value, int32_t x, int32_t y,
                   int32_t width, int32_t height) {
  // Drawing must not build the screen, so its existence is asked before GetInstance.
  if (!cSideSelection::HasInstance()) return;
  cSideSelection* s = cSideSelection::GetInstance();
  if (!s->m_Open) return;
  // Null for a picture that was not found or is not a bitmap; the column then stays empty.
  cAssetBitmapImage* image = dynamic_cast<cAssetBitmapImage*>(s->*imageOf);
  if (!image) return;
  for (int p = 0; p < cSideSelection::kRows; ++p) {
    if (s->m_Order[p] < 0) continue;
    const SideRow& row = s->m_Rows[s->m_Order[p]];
    if (row.race == SideRow::kNoRace) continue;
    // Value 2 at position 3 takes the piece at 80 in the image and lands 120 pixels below the
    // column's top. Positions without a side or race leave a gap, as the place depends on p and
    // not on a count.
    image->DrawPart(40 * (row.*value), 0, x, y + 40 * p, 0, width, height, width, height);
  }
}

}  // namespace

// The team pieces are 40 by 30 pixels and so fill the image's spacing.
void SideSelectionDrawTeams(int32_t, UserDrawRecord*) {
  DrawRowPieces(&cSideSelection::m_TeamsImage, &SideRow::team, 857, 112, 40, 30);
}

// The colour pieces are 20 by 15, yet lie 40 apart in their image too: colour 3 at position 2 is
// taken from 120 and drawn at height 198.
void SideSelectionDrawColors(int32_t, UserDrawRecord*) {
  DrawRowPieces(&cSideSelection::m_ColoursImage, &SideRow::colour, 932, 118, 20, 15);
}
