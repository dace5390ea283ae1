// The lobby around the side selection: the sends of its data and the handlers of the lobby
// messages. The dispatcher has checked each message's size and that 202, 205, 206 and 207 come
// from the host; the handlers here read every field through the screen's own readers, which
// check each value's range, and the host checks every row a client sends.
#include <cstring>
#include <string>

#include "Framework/Core/cVorlMenu.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/InGame/PlayerLeftGame.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/VQRMain/ScreenMessages.h"

namespace {

// The screen's lists and message 207 agree on their limits and their entries' size.
static_assert(int(CivRealmLists::kMaxCivs) == int(cGameDataListsMessage::MAX_CIVS) &&
                  int(CivRealmLists::kMaxRealms) == int(cGameDataListsMessage::MAX_REALMS) &&
                  int(CivRealmLists::kEntrySize) == int(cGameDataListsMessage::ENTRY_SIZE),
              "one layout of the lists");

enum {
  kChat = 200,
  kJoin = 201,
  kState = 202,
  kRowChange = 203,
  kJoined = 204,
  kJoining = 205,
  kStart = 206,
  kLists = 207
};

cMultiplayerManager* Session() { return cMultiplayerManager::GetInstance(); }
bool IsHost() { return cDirectPlayPeer::GetInstance()->IsHost(); }
bool FromSelf(uint32_t sender) { return sender == Session()->GetLocalPlayerId(); }

cSideSelection* OpenScreen() {
  return cSideSelection::HasInstance() && cSideSelection::GetInstance()->m_Open ? cSideSelection::GetInstance()
                                                                                : nullptr;
}

void SendBytes(uint32_t target, int16_t id, const uint8_t* bytes, int size, bool loopback) {
  Session()->Send(target, id, bytes, size, &DispatchNetMessage, true, true, loopback);
}

void BroadcastRow(const SideRow& row) {
  uint8_t bytes[kRowChangeSize];
  WriteRowChange(row, 1, bytes);
  SendBytes(cMultiplayerManager::TARGET_ALL, kRowChange, bytes, sizeof(bytes), true);
}

void ChatNotice(const char* tag, const char* name) {
  if (cSideSelection* screen = OpenScreen()) {
    screen->AddChatLine(FormatText(frontend::Text(tag), {name}, 159).c_str());
  }
}

// The text fields are as long as the entry's tag; the copy ends terminated whatever they hold.
CivRealmEntry EntryOf(int16_t value, const char (&text)[sizeof CivRealmEntry::tag], int16_t civ) {
  CivRealmEntry e;
  e.value = value;
  std::memcpy(e.tag, text, sizeof(e.tag));
  e.tag[sizeof(e.tag) - 1] = 0;
  e.civ = civ;
  return e;
}

CivRealmLists CurrentLists() {
  CivRealmLists lists;
  const cCivManager* civs = cCivManager::GetInstance();
  for (int i = 0; i < civs->GetCount() && i < CivRealmLists::kMaxCivs; ++i) {
    const CivDefinition* civ = civs->Get(i);
    lists.civs.push_back(EntryOf(civ->age, civ->text, civ->index));
  }
  const cRealmManager* realms = cRealmManager::GetInstance();
  for (int i = 0; i < realms->GetCount() && i < CivRealmLists::kMaxRealms; ++i) {
    const RealmDefinition* realm = realms->Get(i);
    lists.realms.push_back(EntryOf(realm->index, realm->text, 0));
  }
  return lists;
}

}  // namespace

void LobbySendRow(const SideRow& row) {
  if (IsHost() || Session()->GetTableCount() < 1) {
    // The host's own change is the agreed row: all take it, the host at once.
    BroadcastRow(row);
    // Without a session (a screen shown on its own) nothing loops back.
    if (Session()->GetTableCount() < 1 && cSideSelection::HasInstance()) cSideSelection::GetInstance()->ApplyRow(row);
    return;
  }
  uint8_t bytes[kRowChangeSize];
  WriteRowChange(row, 0, bytes);
  SendBytes(cMultiplayerManager::TARGET_HOST, kRowChange, bytes, sizeof(bytes), false);
}

void LobbySendStart() {
  if (Session()->GetTableCount() < 1) {
    ApplicationScreenMessages()->Handle(kStart, 0, cEmptyMessage());
    return;
  }
  SendBytes(cMultiplayerManager::TARGET_ALL, kStart, nullptr, 0, true);
}

void LobbySendCivRealmList(uint32_t target) {
  const CivRealmLists lists = CurrentLists();
  // The host's screen takes its own lists at once, whatever the session can carry.
  if (target == cMultiplayerManager::TARGET_ALL && cSideSelection::HasInstance())
    cSideSelection::GetInstance()->ReceiveCivRealmList(lists);
  if (Session()->GetTableCount() < 2) return;
  std::vector<uint8_t> bytes(size_t(lists.Size()));
  if (!WriteCivRealmLists(lists, bytes.data())) return;
  SendBytes(target, kLists, bytes.data(), int(bytes.size()), false);
}

void LobbySendState(uint32_t target) {
  if (!cSideSelection::HasInstance()) return;
  SideSelectionState state;
  cSideSelection::GetInstance()->GetState(&state);
  uint8_t bytes[kLobbyStateSize];
  WriteLobbyState(state, bytes);
  SendBytes(target, kState, bytes, sizeof(bytes), false);
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cLobbyChatMessage& message) {
  if (cSideSelection* screen = OpenScreen()) screen->AddChatLine(message.text);
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t sender, const cJoinRequestMessage&) {
  if (!IsHost() || !OpenScreen()) return;
  SendBytes(cMultiplayerManager::TARGET_ALL, kJoining, nullptr, 0, true);
  LobbySendCivRealmList(sender);
  LobbySendState(sender);
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cLobbyStateMessage& message) {
  if (IsHost()) return;
  uint8_t bytes[kLobbyStateSize];
  EncodeNet(message, bytes);
  SideSelectionState state;
  if (!ReadLobbyState(bytes, sizeof(bytes), &state)) return;
  // The folder name was checked to be a plain name; only then is it made a path.
  const std::string path = ScenarioPathFromFolder(state.setup.folderName);
  if (!path.empty()) cScenarioLoader::GetInstance()->ReadScenarioInfo(path.c_str());
  cSideSelection::OpenScreen(0, state.setup, 0);
  cSideSelection::GetInstance()->TakeState(state);
  cPlayerJoinedMessage joined;
  SetNetText(joined.name, cGameSettings::GetInstance()->GetPlayerName().GetText());
  uint8_t name[cPlayerJoinedMessage::SIZE];
  EncodeNet(joined, name);
  SendBytes(cMultiplayerManager::TARGET_ALL, kJoined, name, sizeof(name), true);
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t sender, const cSideChangeMessage& message) {
  cSideSelection* screen = cSideSelection::HasInstance() ? cSideSelection::GetInstance() : nullptr;
  if (!screen) return;
  uint8_t bytes[kRowChangeSize];
  EncodeNet(message, bytes);
  SideRow row;
  uint8_t fromHost = 0;
  if (!ReadRowChange(bytes, sizeof(bytes), &row, &fromHost)) return;
  if (!IsHost()) {
    screen->ApplyRow(row);
    return;
  }
  if (FromSelf(sender)) {
    screen->ApplyRow(row);
    return;
  }
  // A client's request: granted rows go to all, refused ones are answered with the stored row.
  const int16_t index = Session()->FindTableIndex(sender);
  BroadcastRow(screen->IsRowChangeAllowed(row, index) ? row : screen->m_Rows[row.side]);
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cPlayerJoinedMessage& message) {
  if (cSideSelection* screen = OpenScreen()) {
    if (screen->m_Joining > 0 && --screen->m_Joining == 0 && cMessageBoxMenu::HasInstance())
      cMessageBoxMenu::GetInstance()->Close();
    ChatNotice("[SHASJOINEDTHEGAME]", message.name);
  }
}

void cApplicationScreenMessages::Handle(int16_t id, uint32_t, const cEmptyMessage&) {
  if (id == kJoining) {
    if (cSideSelection* screen = OpenScreen()) {
      ++screen->m_Joining;
      cMessageBoxMenu::GetInstance()->Show(frontend::Text("[PLAYERJOINING]"), frontend::Text("[PLEASEWAIT]"), nullptr,
                                           nullptr, nullptr);
    }
    return;
  }
  if (id != kStart || !cSideSelection::HasInstance()) return;
  cSideSelection* screen = cSideSelection::GetInstance();
  if (Session()->GetTableCount() > 0) Session()->MarkGameStarted();
  cSideSelection::Start();
  screen->Close();
  if (cMainMenu::HasInstance()) cMainMenu::GetInstance()->Close();
  if (cMapSelection::HasInstance() && cMapSelection::GetInstance()->m_Open) cMapSelection::GetInstance()->Close();
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->m_launchRequest = 1;
}

void cSideSelection::Start() {
  if (!HasInstance()) return;
  cSideSelection* screen = GetInstance();
  screen->ApplySidesToScenario();
  ApplyGameSetup(screen->m_Setup);
  if (ORVMain::HasInstance()) {
    ORVMain* app = ORVMain::GetInstance();
    app->m_mapName.Assign(screen->m_Setup.mapName);
    app->m_scenarioName.Assign(screen->m_Setup.folderName);
  }
}

void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cGameDataListsMessage& message) {
  if (IsHost() || !cSideSelection::HasInstance()) return;
  CivRealmLists lists;
  for (int i = 0; i < message.civCount + message.realmCount; ++i) {
    const cGameDataListsMessage::Entry& m = message.entries[i];
    CivRealmEntry e;
    e.value = m.index;
    std::memcpy(e.tag, m.text, sizeof(e.tag));
    e.tag[sizeof(e.tag) - 1] = 0;
    e.civ = i < message.civCount ? m.extra : 0;
    (i < message.civCount ? lists.civs : lists.realms).push_back(e);
  }
  cSideSelection::GetInstance()->ReceiveCivRealmList(lists);
}

void cApplicationScreenMessages::PlayerLeft(int16_t, const char* name, uint32_t id) {
  if (cSideSelection* screen = OpenScreen()) {
    screen->OnPlayersChanged();
    ChatNotice("[SHASLEFTTHEGAME]", name ? name : "");
    return;
  }
  LeaveRunningGame(id, name);
}

// The host's own notice that a joiner runs another version: a line in the host's lobby chat. The
// name and versions came from the joiner's machine: they fill the text's places, each cut at
// its field's end.
void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cVersionMismatchMessage& message) {
  cSideSelection* screen = OpenScreen();
  if (!screen || !IsHost()) return;
  const std::string name(message.name, strnlen(message.name, sizeof(message.name)));
  const std::string joiner(message.joinerVersion, strnlen(message.joinerVersion, sizeof(message.joinerVersion)));
  const std::string host(message.hostVersion, strnlen(message.hostVersion, sizeof(message.hostVersion)));
  const std::string line = FormatText(NoticeTagText("[MISMATCH_MSG]"), {name.c_str(), joiner.c_str(), host.c_str()});
  screen->AddChatLine(NoticeTagText(line.c_str()));
}
