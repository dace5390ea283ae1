/*
 * Wraps one DirectPlay 8 peer: it hosts, finds and joins sessions, keeps the table of players and
 * carries the game's messages. CreateObjects must succeed before a network call can work, while
 * StartLocalSession needs no network objects. Send only queues a record; Poll hands the queue to
 * the context's message sender or to the receive callback, then lets the session layer work. That
 * work brings notices back through MessageHandler to HandleMessage, which fills and empties the
 * player table and raises events. Closing and destroying this object wait for the outermost Poll,
 * since callbacks run inside it.
 */
#include "Game/Multiplayer/cDirectPlayPeer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Multiplayer/cNetContext.h"
#include "Platform/dplay8/DPlay8Machine.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Time.h"

namespace {

// The game's application id: the same in every host, search and join.
const GUID kApplicationGuid = {0x7C1D2B90u, 0x4E1F, 0x4A5C, {0xB3, 0x0E, 0x61, 0x9D, 0x2A, 0x75, 0xC4, 0x18}};

// 128 units of two bytes make 256 bytes a name, which is why the second name starts at byte 256 of
// the player block and the lobby id at byte 512. Changing this number moves both, and the offsets
// are written out as plain numbers in PublishLocalPlayer and ReadPeerInfo.
const int kNameUnits = 128;  // per name in the player block, the terminator included

// Modem and IPX have providers of their own, and both TCP/IP kinds share one. Null for another
// type, SP_LOCAL included, makes Host and EnumHosts fail before they touch the session layer.
const GUID* ProviderFor(int32_t type) {
  switch (type) {
    case cDirectPlayPeer::SP_MODEM: return &CLSID_DP8SP_MODEM;
    case cDirectPlayPeer::SP_IPX: return &CLSID_DP8SP_IPX;
    case cDirectPlayPeer::SP_TCPIP:
    case cDirectPlayPeer::SP_TCPIP_LAN: return &CLSID_DP8SP_TCPIP;
    default: return nullptr;
  }
}

// Text widened one byte to one unit, as the session and host names travel.
void Widen(const char* text, char16_t* out, int maxChars) {
  // The buffer needs maxChars + 1 units, since the terminator is written after the last character:
  // Host passes 254 for an array of 255. A null text gives an empty string.
  int n = 0;
  // The byte is sign-extended, so 0xE9 becomes 0xFFE9 and not 0x00E9. A reader that keeps the low
  // byte gets 0xE9 back; one that takes the unit as UTF-16 sees another character.
  if (text != nullptr)
    for (; n < maxChars && text[n] != 0; ++n)
      out[n] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[n])));
  out[n] = 0;
}

}  // namespace

cDirectPlayPeer* cDirectPlayPeer::GetInstance() { return cNetContext::GetCurrent()->Peer(); }

// Does nothing when the context holds no peer. After a call from inside a callback the object
// still exists until the poll has unwound, so GetInstance goes on returning it for that time.
void cDirectPlayPeer::DestroyInstance() {
  cNetContext* context = cNetContext::GetCurrent();
  if (!context->HasPeer()) return;
  cDirectPlayPeer* peer = context->Peer();
  // Inside a poll the outermost poll still runs on this object: it destroys it on its way out.
  if (peer->m_PollDepth > 0) {
    peer->m_DestroyRequested = 1;
    return;
  }
  context->DestroyPeer();
}

// The local player's record exists from the start, with no slot in the table, so a name or lobby
// id can be set before there is a session. It takes a slot in StartLocalSession or when the
// session layer announces it.
cDirectPlayPeer::cDirectPlayPeer(cNetContext* context) : m_Context(context) {
  m_LocalPlayer = new cNetPlayer;
  std::memset(m_PlayerBlock, 0, sizeof(m_PlayerBlock));
}

// ClearPlayers spares the local player's record and compares against its pointer, so that record
// is deleted after the call and not before. Records still queued are freed without being sent.
cDirectPlayPeer::~cDirectPlayPeer() {
  delete m_LocalAddresses;
  ClearPlayers();
  delete m_LocalPlayer;
  m_LocalPlayer = nullptr;
  FreeQueue(m_QueueHead);
  m_QueueHead = m_QueueTail = nullptr;
  if (m_Peer != nullptr) {
    m_Peer->CancelAsyncOperation(0, DPNCANCEL_ALL_OPERATIONS);
    if (!m_Closed) m_Peer->Close(DPNCLOSE_IMMEDIATE);
    // The message sender belongs to the context and outlives this object, so it has to let go of
    // the peer before the last Release here.
    m_Context->MessageSender().Bind(nullptr, m_Context->Machine().Now());
    m_Peer->Release();
    m_Peer = nullptr;
  }
  if (m_ThreadPool != nullptr) {
    m_ThreadPool->Close(0);
    m_ThreadPool->Release();
    m_ThreadPool = nullptr;
  }
}

// A second call returns 0 at once when the peer exists. If only the peer fails, the thread pool is
// kept and the next call tries the peer alone. Both objects get the context, not this object, as
// their callback context.
int16_t cDirectPlayPeer::CreateObjects() {
  if (m_Peer != nullptr) return 0;
  DP8Machine* machine = &m_Context->Machine();
  if (m_ThreadPool == nullptr) {
    if (FAILED(DirectPlay8Create(machine, CLSID_DirectPlay8ThreadPool, reinterpret_cast<void**>(&m_ThreadPool))) ||
        FAILED(m_ThreadPool->Initialize(m_Context, &MessageHandler, 0))) {
      machine->Log("the session layer's thread pool cannot be made");
      if (m_ThreadPool != nullptr) m_ThreadPool->Release();
      m_ThreadPool = nullptr;
      return -1;
    }
    // With no threads of its own, the pool works only when Poll calls DoWork. The notices
    // therefore run on the polling thread, and the player table and the queue need no lock.
    m_ThreadPool->SetThreadCount(static_cast<DWORD>(-1), 0, 0);
  }
  if (FAILED(DirectPlay8Create(machine, CLSID_DirectPlay8Peer, reinterpret_cast<void**>(&m_Peer))) ||
      FAILED(m_Peer->Initialize(m_Context, &MessageHandler, 0))) {
    machine->Log("the session layer's peer object cannot be made");
    if (m_Peer != nullptr) m_Peer->Release();
    m_Peer = nullptr;
    return -1;
  }
  m_Closed = 0;
  m_Context->MessageSender().Bind(m_Peer, m_Context->Machine().Now());
  m_EnumStopped = 0;
  return 0;
}

// ---- players ----

void cDirectPlayPeer::ClearPlayers() {
  // A slot owns its record, except that the local player's belongs to m_LocalPlayer and survives.
  // The host pointer is dropped together with its slot, so what the check after the loop finds is
  // a host record that had no slot and would otherwise leak.
  for (cNetPlayer*& slot : m_Players) {
    if (slot == nullptr) continue;
    if (slot == m_HostPlayer) m_HostPlayer = nullptr;
    if (slot != m_LocalPlayer) delete slot;
    slot = nullptr;
  }
  if (m_HostPlayer != nullptr && m_HostPlayer != m_LocalPlayer) delete m_HostPlayer;
  m_HostPlayer = nullptr;
  m_PlayerCount = 0;
}

// Makes a session of one player without the network: the same fresh record is the local player,
// the host and slot 0. From here PublishLocalPlayer reports success without doing anything, and
// Send marks no record for the network.
int16_t cDirectPlayPeer::StartLocalSession() {
  m_ServiceProvider = SP_LOCAL;
  ClearPlayers();
  // ClearPlayers leaves the old local record alive, so it is freed here before the new one takes
  // its place.
  delete m_LocalPlayer;
  m_IsHost = 1;
  cNetPlayer* self = new cNetPlayer;
  self->m_Id = LOCAL_PLAYER_ID;
  m_Players[0] = m_LocalPlayer = m_HostPlayer = self;
  m_PlayerCount = 1;
  m_LocalSession = 1;
  return 0;
}

int16_t cDirectPlayPeer::GetLocalIndex() const {
  // The null check matters in this search and in the host's: without it a null pointer would match
  // the first empty slot instead of giving -1.
  for (int16_t i = 0; i < MAX_PLAYERS; ++i)
    if (m_Players[i] != nullptr && m_Players[i] == m_LocalPlayer) return i;
  return -1;
}

int16_t cDirectPlayPeer::GetHostIndex() const {
  for (int16_t i = 0; i < MAX_PLAYERS; ++i)
    if (m_Players[i] != nullptr && m_Players[i] == m_HostPlayer) return i;
  return -1;
}

int16_t cDirectPlayPeer::FindPlayerIndex(uint32_t id) const {
  for (int16_t i = 0; i < MAX_PLAYERS; ++i)
    if (m_Players[i] != nullptr && m_Players[i]->m_Id == id) return i;
  return -1;
}

uint32_t cDirectPlayPeer::GetPlayerId(int16_t slot) const {
  // 0 stands for no player, and Send relies on it to refuse an empty slot. Without that a message
  // meant for one player would carry the target 0, which addresses the whole session.
  if (slot < 0 || slot >= MAX_PLAYERS || m_Players[slot] == nullptr) return 0;
  return m_Players[slot]->m_Id;
}

const char* cDirectPlayPeer::GetPlayerName(int16_t slot) const {
  if (slot < 0 || slot >= MAX_PLAYERS || m_Players[slot] == nullptr) return "";
  const char* text = m_Players[slot]->m_Name.GetText();
  return text != nullptr ? text : "";
}

cNetPlayer* cDirectPlayPeer::FindPlayer(uint32_t id) {
  int16_t slot = FindPlayerIndex(id);
  return slot >= 0 ? m_Players[slot] : nullptr;
}

int32_t cDirectPlayPeer::GetPlayerLobbyId(uint32_t id) {
  cNetPlayer* player = FindPlayer(id);
  return player != nullptr ? player->m_LobbyId : 0;
}

// The callback gets a pointer to text and never a null one: with no player or no text it receives
// an empty string and length 0. The pointer is into the player's own record, so a listener that
// keeps the name must copy it.
void cDirectPlayPeer::RaiseEvent(int32_t event, const cNetPlayer* player, uint32_t id) {
  if (m_PlayerEventCallback == nullptr) return;
  const char* name = player != nullptr ? player->m_Name.GetText() : nullptr;
  int16_t length = player != nullptr ? static_cast<int16_t>(player->m_Name.GetLength()) : 0;
  m_PlayerEventCallback(event, name != nullptr ? name : "", name != nullptr ? length : 0, id);
}

// Another player's arrival raises EVENT_PLAYER_CREATED; this is the separate step that reports the
// player as admitted. An id without a slot still raises the event, with an empty name.
void cDirectPlayPeer::AnnouncePlayer(uint32_t id) { RaiseEvent(EVENT_PLAYER_ADMITTED, FindPlayer(id), id); }

// The name is stored before it is published, so a result of -1 means the others were not told, not
// that the old name is still in place. The two setters below work the same way.
int16_t cDirectPlayPeer::SetLocalName(const char* text) {
  m_LocalPlayer->m_Name = text != nullptr ? text : "";
  return PublishLocalPlayer();
}

int16_t cDirectPlayPeer::SetLocalSecondName(const char* text) {
  m_LocalPlayer->m_SecondName = text != nullptr ? text : "";
  return PublishLocalPlayer();
}

int16_t cDirectPlayPeer::SetLocalLobbyId(int32_t value) {
  m_LocalPlayer->m_LobbyId = value;
  return PublishLocalPlayer();
}

void cDirectPlayPeer::WidenName(const cString& text, uint8_t* field) {
  // Clearing the whole field first supplies the terminator and keeps the end of a longer, older
  // name from travelling with a shorter one.
  std::memset(field, 0, kNameUnits * 2);
  const char* s = text.GetText();
  if (s == nullptr) return;
  for (int i = 0; i < kNameUnits - 1 && s[i] != 0; ++i) {
    put_le16(field + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(s[i]))));
  }
}

void cDirectPlayPeer::NarrowName(const uint8_t* field, cString* text) {
  char buffer[kNameUnits];
  int n = 0;
  // At most 127 characters are read, so a field without a terminator cannot run into what follows
  // it. Only the low byte of a unit is kept, which undoes the sign extension of WidenName: 0xFFE9
  // gives 0xE9. A unit whose low byte is zero ends the name too.
  for (; n < kNameUnits - 1 && (field[2 * n] != 0 || field[2 * n + 1] != 0); ++n) {
    buffer[n] = static_cast<char>(field[2 * n]);
    if (buffer[n] == 0) break;
  }
  buffer[n] = 0;
  *text = buffer;
}

// Writes the block that ReadPeerInfo takes apart on the other machines: name at byte 0, second
// name at 256, lobby id at 512 in little-endian order. The two methods must change together, and a
// block of another size is read as having no names.
int16_t cDirectPlayPeer::PublishLocalPlayer() {
  if (m_LocalSession) return 0;
  if (m_Peer == nullptr) return -1;
  WidenName(m_LocalPlayer->m_Name, m_PlayerBlock);
  WidenName(m_LocalPlayer->m_SecondName, m_PlayerBlock + 256);
  uint32_t lobby = static_cast<uint32_t>(m_LocalPlayer->m_LobbyId);
  put_le32(m_PlayerBlock + 512, lobby);
  DPN_PLAYER_INFO info{};
  info.dwSize = sizeof(info);
  info.dwInfoFlags = DPNINFO_NAME | DPNINFO_DATA;
  info.pvData = m_PlayerBlock;
  info.dwDataSize = PLAYER_BLOCK_SIZE;
  return SUCCEEDED(m_Peer->SetPeerInfo(&info, nullptr, nullptr, DPNSETPEERINFO_SYNC)) ? 0 : -1;
}

bool cDirectPlayPeer::ReadPeerInfo(DPNID id, cNetPlayer* into, DWORD* playerFlags) {
  if (m_Peer == nullptr) return false;
  DWORD size = 0;
  // The first call passes no buffer and is expected to fail with the size needed; any other answer
  // means there is nothing to read.
  if (m_Peer->GetPeerInfo(id, nullptr, &size, 0) != DPNERR_BUFFERTOOSMALL || size < sizeof(DPN_PLAYER_INFO))
    return false;
  // The size is rounded up to whole 8-byte words: 100 bytes take (100 + 7) / 8 = 13 words, or 104
  // bytes. The name and data pointers in the record refer into this buffer, so they are read
  // before it goes.
  std::vector<uint64_t> buffer((size + 7) / 8, 0);  // aligned for the record at its head
  DPN_PLAYER_INFO* info = reinterpret_cast<DPN_PLAYER_INFO*>(buffer.data());
  info->dwSize = sizeof(DPN_PLAYER_INFO);
  if (FAILED(m_Peer->GetPeerInfo(id, info, &size, 0))) return false;
  *playerFlags = info->dwPlayerFlags;
  // A block of another size carries no names the game can trust.
  if (info->pvData != nullptr && info->dwDataSize == PLAYER_BLOCK_SIZE) {
    const uint8_t* block = static_cast<const uint8_t*>(info->pvData);
    NarrowName(block, &into->m_Name);
    NarrowName(block + 256, &into->m_SecondName);
    into->m_LobbyId = le_i32(block + 512);
  } else {
    m_Context->Machine().Log("player %u has no readable player block", static_cast<unsigned>(id));
    into->m_Name = "";
    into->m_SecondName = "";
    into->m_LobbyId = 0;
  }
  return true;
}

int16_t cDirectPlayPeer::DestroyPlayer(int16_t slot) {
  if (slot < 0 || slot >= MAX_PLAYERS || m_Players[slot] == nullptr) return -1;
  return DestroyPeer(m_Players[slot]->m_Id);
}

// Asks the session layer to remove the player and leaves the table alone; the slot is emptied when
// the DPN_MSGID_DESTROY_PLAYER notice arrives. -2 tells a player the session does not know from
// other failures, which give -1.
int16_t cDirectPlayPeer::DestroyPeer(uint32_t id) {
  if (m_Peer == nullptr) return -1;
  HRESULT hr = m_Peer->DestroyPeer(id, nullptr, 0, 0);
  if (SUCCEEDED(hr)) return 0;
  return hr == DPNERR_INVALIDPLAYER ? -2 : -1;
}

// ---- sessions ----

int16_t cDirectPlayPeer::Host(int32_t type, const char* sessionName, const cString& name, const cString& secondName,
                              int32_t maxPlayers) {
  if (m_Peer == nullptr) return -1;
  const GUID* provider = ProviderFor(type);
  if (provider == nullptr) return -1;
  // Nothing of the wrapper's state changes until the session exists: a failed host leaves
  // the machine as it was.
  m_LocalPlayer->m_Name = name;
  m_LocalPlayer->m_SecondName = secondName;
  IDirectPlay8Address* address = nullptr;
  if (FAILED(DirectPlay8Create(&m_Context->Machine(), CLSID_DirectPlay8Address, reinterpret_cast<void**>(&address))))
    return -1;
  if (FAILED(address->SetSP(provider))) {
    address->Release();
    return -1;
  }
  if (type == SP_TCPIP || type == SP_TCPIP_LAN) {
    DWORD port = m_Context->GetPort();
    address->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
  }
  uint8_t wasLocal = m_LocalSession;
  m_LocalSession = 0;  // publishing is skipped in a local session
  if (PublishLocalPlayer() != 0) {
    m_LocalSession = wasLocal;
    address->Release();
    return -1;
  }
  char16_t wideName[255];
  Widen(sessionName, wideName, 254);
  DPN_APPLICATION_DESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DPNSESSION_MIGRATE_HOST;
  desc.guidApplication = kApplicationGuid;
  desc.pwszSessionName = wideName;
  // A maximum of 0 sets no limit in DirectPlay; a negative number is turned into 0 so that it does
  // not become a huge unsigned one.
  desc.dwMaxPlayers = maxPlayers > 0 ? static_cast<DWORD>(maxPlayers) : 0;
  HRESULT hr;
  // A game started from a lobby is hosted with the lobby's own description and device addresses,
  // and the session name and maximum given here are not used. The settings serve one attempt: they
  // are dropped below whether it succeeds or fails.
  if (m_LobbyConnection && m_LobbySettings != nullptr)
    hr = m_Peer->Host(&m_LobbySettings->dpnAppDesc, m_LobbySettings->ppdp8DeviceAddresses,
                      m_LobbySettings->cNumDeviceAddresses, nullptr, nullptr, nullptr, 0);
  else
    hr = m_Peer->Host(&desc, &address, 1, nullptr, nullptr, nullptr, 0);
  m_LobbyConnection = 0;
  m_LobbySettings = nullptr;
  address->Release();
  if (FAILED(hr)) {
    // Undoes the switch made for publishing, so a failed host leaves a local session working. The
    // player table has not been touched yet at this point.
    m_LocalSession = wasLocal;
    return -1;
  }
  // The players arrive from the session layer at the next poll, the host's own first.
  ClearPlayers();
  m_LocalPlayer->m_Id = 0;
  m_ServiceProvider = type;
  m_IsHost = 1;
  return 0;
}

// Starts a search and returns; the answers come to the callback during later polls. Without a host
// address the hostname is left out and the provider decides where to look.
int16_t cDirectPlayPeer::EnumHosts(int32_t type, const char* hostAddress, EnumCallback callback) {
  if (m_Peer == nullptr) return -1;
  const GUID* provider = ProviderFor(type);
  if (provider == nullptr) return -1;
  DP8Machine* machine = &m_Context->Machine();
  IDirectPlay8Address* host = nullptr;
  IDirectPlay8Address* device = nullptr;
  if (FAILED(DirectPlay8Create(machine, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&host)))) return -1;
  if (FAILED(DirectPlay8Create(machine, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&device)))) {
    host->Release();
    return -1;
  }
  bool ok = SUCCEEDED(host->SetSP(provider));
  if (ok && hostAddress != nullptr && hostAddress[0] != 0) {
    std::vector<char16_t> wide(1024);
    Widen(hostAddress, wide.data(), 1023);
    size_t length = 0;
    while (wide[length] != 0) ++length;
    ok = SUCCEEDED(
        host->AddComponent(DPNA_KEY_HOSTNAME, wide.data(), static_cast<DWORD>((length + 1) * 2), DPNA_DATATYPE_STRING));
  }
  if (ok && (type == SP_TCPIP || type == SP_TCPIP_LAN)) {
    DWORD port = m_Context->GetPort();
    ok = SUCCEEDED(host->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD));
  }
  ok = ok && SUCCEEDED(device->SetSP(provider));
  HRESULT hr = E_FAIL;
  if (ok) {
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof(desc);
    desc.guidApplication = kApplicationGuid;
    m_EnumCallback = callback;
    // Count and timeout are both infinite, so the search runs until CancelEnumHosts. A host can
    // answer more than once, and the callback must expect the same session again.
    hr = m_Peer->EnumHosts(&desc, host, device, nullptr, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu,
                           reinterpret_cast<void*>(callback), &m_EnumHandle, 0);
  }
  // The session layer keeps what it needs of the addresses.
  host->Release();
  device->Release();
  if (FAILED(hr)) return -1;
  m_ServiceProvider = type;
  m_LocalSession = 0;
  m_EnumStopped = 0;
  return 0;
}

int16_t cDirectPlayPeer::CancelEnumHosts() {
  // The stop flag is set even when there is no operation to cancel: an answer already on its way
  // is then turned away in HandleMessage instead of reaching the callback.
  if (m_EnumHandle != 0 && m_Peer != nullptr) m_Peer->CancelAsyncOperation(m_EnumHandle, DPNCANCEL_ENUM);
  m_EnumHandle = 0;
  m_EnumStopped = 1;
  return 0;
}

// Joins the session at the given address or, after SetLobbyConnection, the one the lobby chose, in
// which case host and device are ignored. The local player is published first so that the others
// find the names when they are told of the new player.
int16_t cDirectPlayPeer::Connect(IDirectPlay8Address* host, IDirectPlay8Address* device, const cString& name,
                                 const cString& secondName) {
  if (m_Peer == nullptr) return -1;
  DP8Machine* machine = &m_Context->Machine();
  m_LocalPlayer->m_Name = name;
  m_LocalPlayer->m_SecondName = secondName;
  uint8_t wasLocal = m_LocalSession;
  m_LocalSession = 0;
  if (PublishLocalPlayer() != 0) {
    m_LocalSession = wasLocal;
    return -1;
  }
  HRESULT hr;
  bool cleared = false;
  if (m_LobbyConnection) {
    DPL_CONNECTION_SETTINGS* lobby = m_LobbySettings;
    // The lobby's settings are taken out before they are used, so a failed attempt is not repeated
    // with them by the next Connect or Host.
    m_LobbyConnection = 0;
    m_LobbySettings = nullptr;
    if (lobby == nullptr || lobby->pdp8HostAddress == nullptr) {
      machine->Log("the lobby's session has no host address");
      m_LocalSession = wasLocal;
      return -1;
    }
    // Asynchronous, then a bounded wait for the notice; its result decides.
    m_ConnectDone = 0;
    DPNHANDLE handle = 0;
    IDirectPlay8Address* firstDevice = lobby->cNumDeviceAddresses > 0 && lobby->ppdp8DeviceAddresses != nullptr
                                           ? lobby->ppdp8DeviceAddresses[0]
                                           : nullptr;
    // The session's players are announced while the wait below polls, so the table starts
    // empty before it, not after.
    ClearPlayers();
    m_LocalPlayer->m_Id = 0;
    m_IsHost = 0;
    cleared = true;
    hr = m_Peer->Connect(&lobby->dpnAppDesc, lobby->pdp8HostAddress, firstDevice, nullptr, nullptr, nullptr, 0, nullptr,
                         nullptr, &handle, 0);
    if (FAILED(hr)) {
      m_LocalSession = wasLocal;
      return -1;
    }
    // The wait covers both the connection and the host's admission. If the two limits were 5000
    // and 3000 ms, it would give up after 8000 ms.
    DWORD limit = machine->connectTimeoutMs + machine->admissionTimeoutMs;
    DWORD start = machine->Now();
    while (!m_ConnectDone && machine->Now() - start <= limit) {
      // The notice can arrive only through a poll, so waiting without one would always run to the
      // limit. Passing false leaves a pending close request for a later poll.
      Poll(false);
      if (m_ConnectDone) break;
      if (machine->waitHook != nullptr)
        machine->waitHook(machine->waitHookContext);
      else
        Sleep(10);
    }
    if (!m_ConnectDone) {
      machine->Log("no answer from the lobby's host within %u ms", static_cast<unsigned>(limit));
      // The poll after the cancel gives the completion notice a last chance. If it comes, its
      // result is used, even if that is success; otherwise the join counts as timed out.
      m_Peer->CancelAsyncOperation(handle, DPNCANCEL_CONNECT);
      Poll(false);
    }
    hr = m_ConnectDone ? m_ConnectResult : DPNERR_TIMEDOUT;
  } else {
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof(desc);
    desc.guidApplication = kApplicationGuid;
    hr = m_Peer->Connect(&desc, host, device, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, DPNCONNECT_SYNC);
  }
  if (FAILED(hr)) {
    machine->Log("joining failed: 0x%08x", static_cast<unsigned>(hr));
    m_LocalSession = wasLocal;
    return -1;
  }
  // On the direct path the old table is kept until the join has succeeded. The lobby path emptied
  // it before polling, and emptying it again would remove the players announced during the wait.
  if (!cleared) {
    ClearPlayers();
    m_LocalPlayer->m_Id = 0;
    m_IsHost = 0;
  }
  return 0;
}

// Ends the session for everyone, so only the host may do it. A local session has nobody to tell
// and reports success.
int16_t cDirectPlayPeer::TerminateSession() {
  if (m_LocalSession) return 0;
  if (m_Peer == nullptr || !m_IsHost) return -1;
  if (FAILED(m_Peer->TerminateSession(nullptr, 0, 0))) return -1;
  RequestClose();
  return 0;
}

// Only the pointer is kept, so the settings must stay alive until the next Host or Connect has
// used them. Null withdraws an earlier lobby connection.
void cDirectPlayPeer::SetLobbyConnection(DPL_CONNECTION_SETTINGS* settings) {
  m_LobbySettings = settings;
  m_LobbyConnection = settings != nullptr ? 1 : 0;
}

const GUID& cDirectPlayPeer::ApplicationGuid() { return kApplicationGuid; }

int16_t cDirectPlayPeer::RegisterLobby(DPNHANDLE connection, IDirectPlay8LobbiedApplication* application) {
  // The registration is made on the peer object, so the objects are created here if they do not
  // exist yet.
  if (CreateObjects() != 0) return -1;
  return SUCCEEDED(m_Peer->RegisterLobby(connection, application, DPNLOBBY_REGISTER)) ? 0 : -1;
}

// ---- messages ----

int16_t cDirectPlayPeer::Send(const void* message, uint16_t size, int16_t targetSlot, bool deliverLocally, bool flush,
                              bool guaranteed) {
  if (message == nullptr || size == 0) return -1;
  if (!m_LocalSession && m_Peer == nullptr) return -1;
  // The session layer is told not to loop messages back; this machine's own copy is made by
  // deliverLocally and handed over in Poll. A result of 0 means queued, not sent.
  DWORD flags = DPNSEND_COALESCE | DPNSEND_NOLOOPBACK;
  // Over modem and IPX the message is guaranteed whatever the caller asked for, and a flush also
  // implies a guarantee.
  if (m_ServiceProvider == SP_MODEM || m_ServiceProvider == SP_IPX) flags |= DPNSEND_GUARANTEED;
  if (flush) flags |= DPNSEND_COMPLETEONPROCESS | DPNSEND_GUARANTEED;
  if (guaranteed) flags |= DPNSEND_GUARANTEED;
  uint32_t target = 0;
  if (targetSlot != -1) {
    target = GetPlayerId(targetSlot);
    if (target == 0) return -1;  // no player in that slot
  }
  // A message to the local player's own slot skips the network and is delivered here even without
  // deliverLocally. In a local session a message to slot -1 without deliverLocally reaches nobody
  // and is simply freed by the poll.
  bool toSelf = target != 0 && m_LocalPlayer != nullptr && target == m_LocalPlayer->m_Id;
  // Header and bytes share one block, allocated for exactly this size, and the message is copied
  // so that the caller may reuse its buffer at once. Poll or FreeQueue frees it with std::free.
  SendRecord* record = static_cast<SendRecord*>(std::malloc(offsetof(SendRecord, message) + size));
  if (record == nullptr) return -1;
  record->next = nullptr;
  record->size = size;
  record->target = target;
  record->flags = flags;
  record->toNetwork = !toSelf && !m_LocalSession;
  record->deliverLocally = deliverLocally || toSelf;
  std::memcpy(record->message, message, size);
  if (m_QueueTail != nullptr)
    m_QueueTail->next = record;
  else
    m_QueueHead = record;
  m_QueueTail = record;
  return 0;
}

void cDirectPlayPeer::FreeQueue(SendRecord* head) {
  while (head != nullptr) {
    SendRecord* next = head->next;
    std::free(head);
    head = next;
  }
}

// Sends what is queued, then lets the session layer run its callbacks. With checkClose a requested
// close is carried out before or after the work, and a requested destruction happens on the way
// out either way. After both the object no longer exists, so nothing here may touch a member once
// they have run.
void cDirectPlayPeer::Poll(bool checkClose, bool deliver) {
  if (checkClose && m_CloseRequested && m_PollDepth == 0) {
    m_CloseRequested = 0;
    CloseAndReset();
    return;  // this object is gone
  }
  // Without its network objects a network session keeps its queue for a later poll; a local
  // session goes on and delivers.
  if (!m_LocalSession && (m_Peer == nullptr || m_ThreadPool == nullptr)) return;
  ++m_PollDepth;
  // The queue is detached before the loop, so a message sent from a receive callback starts a new
  // queue and waits for the next poll. Otherwise a handler that answers each message with another
  // could keep this loop from ending.
  SendRecord* records = m_QueueHead;
  m_QueueHead = m_QueueTail = nullptr;
  cMessageSender& sender = m_Context->MessageSender();
  sender.NoteTime(m_Context->Machine().Now());
  uint32_t self = m_LocalPlayer != nullptr ? m_LocalPlayer->m_Id : 0;
  while (records != nullptr) {
    SendRecord* record = records;
    records = record->next;
    if (m_Peer != nullptr && record->toNetwork)
      sender.Add(record->target, record->size, record->message, record->flags);
    // The record is freed straight after the callback, so a receiver that needs the bytes later
    // must copy them.
    if (m_ReceiveCallback != nullptr && record->deliverLocally) m_ReceiveCallback(self, record->message, record->size);
    std::free(record);
  }
  sender.Tick();
  // Only the outermost poll lets the session layer work: a nested one would deliver out of
  // order and could free what the outer step still uses.
  if (m_PollDepth == 1 && m_ThreadPool != nullptr && m_Peer != nullptr)
    m_ThreadPool->DoWork(100, m_NetworkWorkSuspended || !deliver ? DP8WORK_SERVICE_ONLY : 0);
  --m_PollDepth;
  if (m_PollDepth > 0) return;
  if (m_DestroyRequested) {
    m_Context->DestroyPeer();
    return;
  }
  if (checkClose && m_CloseRequested) {
    m_CloseRequested = 0;
    CloseAndReset();
  }
}

// ResetPeer is the last step because this object is gone after it; Poll returns right after the
// call for the same reason.
void cDirectPlayPeer::CloseAndReset() {
  if (!m_Closed && m_Peer != nullptr) m_Peer->Close(0);
  m_Closed = 1;
  m_IsHost = 0;
  m_Context->ResetPeer();
}

// ---- the session layer's notices ----

HRESULT cDirectPlayPeer::MessageHandler(void* context, DWORD messageId, void* message) {
  // The session layer holds the context, which outlives a peer, so a notice that arrives when
  // there is no peer is answered here instead of reaching a deleted object.
  cNetContext* net = static_cast<cNetContext*>(context);
  if (net == nullptr || !net->HasPeer()) return DPN_OK;
  return net->Peer()->HandleMessage(messageId, message);
}

HRESULT cDirectPlayPeer::HandleMessage(DWORD messageId, void* message) {
  DP8Machine& machine = m_Context->Machine();
  switch (messageId) {
    case DPN_MSGID_RECEIVE: {
      DPNMSG_RECEIVE* m = static_cast<DPNMSG_RECEIVE*>(message);
      // The callback takes a 16-bit size. A message of 65536 bytes would be passed on with size 0,
      // so larger ones are dropped, as empty ones are.
      if (m->dwReceiveDataSize == 0 || m->dwReceiveDataSize > 0xFFFF) {
        machine.Log("message of %u bytes from player %u dropped", static_cast<unsigned>(m->dwReceiveDataSize),
                    static_cast<unsigned>(m->dpnidSender));
        return DPN_OK;
      }
      if (m_ReceiveCallback != nullptr)
        m_ReceiveCallback(m->dpnidSender, m->pReceiveData, static_cast<uint16_t>(m->dwReceiveDataSize));
      return DPN_OK;
    }
    case DPN_MSGID_CREATE_PLAYER: {
      DPNMSG_CREATE_PLAYER* m = static_cast<DPNMSG_CREATE_PLAYER*>(message);
      cNetPlayer read;
      DWORD flags = 0;
      if (!ReadPeerInfo(m->dpnidPlayer, &read, &flags)) return E_FAIL;
      // A player already in the table keeps the slot and record it has, and no second event is
      // raised.
      if (FindPlayerIndex(m->dpnidPlayer) >= 0) return DPN_OK;
      int16_t slot = -1;
      for (int16_t i = 0; i < MAX_PLAYERS && slot < 0; ++i)
        if (m_Players[i] == nullptr) slot = i;
      bool local = (flags & DPNPLAYER_LOCAL) != 0;
      if (slot < 0) {
        // The session layer admits no ninth player; one that arrives anyway is not a player.
        machine.Log("player %u finds no free slot: not admitted", static_cast<unsigned>(m->dpnidPlayer));
        if (m_IsHost && !local) DestroyPeer(m->dpnidPlayer);
        return DPN_OK;
      }
      // The local player keeps the record it already has, so m_LocalPlayer stays valid; this is
      // where it gets its id after Host or Connect set it to 0.
      cNetPlayer* record = local ? m_LocalPlayer : new cNetPlayer;
      record->m_Id = m->dpnidPlayer;
      record->m_Name = read.m_Name;
      record->m_SecondName = read.m_SecondName;
      record->m_LobbyId = read.m_LobbyId;
      m_Players[slot] = record;
      ++m_PlayerCount;
      if ((flags & DPNPLAYER_HOST) != 0) {
        // A former host that is no longer in any slot has no other owner, so it is freed before
        // the pointer moves on. One that still has a slot is left to the table.
        if (m_HostPlayer != nullptr && m_HostPlayer != m_LocalPlayer && GetHostIndex() < 0) delete m_HostPlayer;
        m_HostPlayer = record;
      }
      // The host's own player counts as admitted at once. The others are only created at this
      // point and are admitted through AnnouncePlayer.
      RaiseEvent(m_IsHost && local ? EVENT_PLAYER_ADMITTED : EVENT_PLAYER_CREATED, record, record->m_Id);
      return DPN_OK;
    }
    case DPN_MSGID_DESTROY_PLAYER: {
      DPNMSG_DESTROY_PLAYER* m = static_cast<DPNMSG_DESTROY_PLAYER*>(message);
      if (FindPlayerIndex(m->dpnidPlayer) < 0) return DPN_OK;
      // The event comes before the removal, so the listener can still look the player up and read
      // the name.
      RaiseEvent(EVENT_PLAYER_LEFT, FindPlayer(m->dpnidPlayer), m->dpnidPlayer);
      // The listener may have changed the table: look again.
      int16_t slot = FindPlayerIndex(m->dpnidPlayer);
      if (slot < 0) return DPN_OK;
      cNetPlayer* record = m_Players[slot];
      m_Players[slot] = nullptr;
      --m_PlayerCount;
      if (record == m_HostPlayer) m_HostPlayer = nullptr;
      // The local record outlives its slot, because the setters and the next session go on using
      // it.
      if (record != m_LocalPlayer) delete record;
      return DPN_OK;
    }
    case DPN_MSGID_PEER_INFO: {
      DPNMSG_PEER_INFO* m = static_cast<DPNMSG_PEER_INFO*>(message);
      cNetPlayer* player = FindPlayer(m->dpnidPeer);
      if (player == nullptr) return DPN_OK;
      cNetPlayer read;
      DWORD flags = 0;
      if (!ReadPeerInfo(m->dpnidPeer, &read, &flags)) return E_FAIL;
      player->m_Name = read.m_Name;
      player->m_SecondName = read.m_SecondName;
      RaiseEvent(EVENT_PEER_INFO, player, player->m_Id);
      return DPN_OK;
    }
    case DPN_MSGID_HOST_MIGRATE: {
      DPNMSG_HOST_MIGRATE* m = static_cast<DPNMSG_HOST_MIGRATE*>(message);
      // The new host's id is compared with the local one, so the role passes to this machine or
      // leaves it in the same step. If the new host has no slot, m_HostPlayer becomes null and
      // GetHostIndex gives -1.
      m_IsHost = m_LocalPlayer != nullptr && m_LocalPlayer->m_Id == m->dpnidNewHost ? 1 : 0;
      m_HostPlayer = FindPlayer(m->dpnidNewHost);
      RaiseEvent(EVENT_HOST_MIGRATED, nullptr, m->dpnidNewHost);
      return DPN_OK;
    }
    case DPN_MSGID_TERMINATE_SESSION: RaiseEvent(EVENT_SESSION_TERMINATED, nullptr, 0); return DPN_OK;
    case DPN_MSGID_CONNECT_COMPLETE: {
      DPNMSG_CONNECT_COMPLETE* m = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
      // Read by the lobby path of Connect, whose wait loop is polling when this arrives. The
      // result is stored as it is, since completion can also mean failure.
      m_ConnectDone = 1;
      m_ConnectResult = m->hResultCode;
      return DPN_OK;
    }
    case DPN_MSGID_ENUM_HOSTS_QUERY: return m_Accepting ? DPN_OK : static_cast<HRESULT>(-1);
    case DPN_MSGID_INDICATE_CONNECT:
      // Any result other than DPN_OK turns the joining machine away. Once somebody is let in, this
      // machine's own search for hosts is stopped.
      if (!m_Accepting) return static_cast<HRESULT>(-1);
      CancelEnumHosts();
      return DPN_OK;
    case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
      DPNMSG_ENUM_HOSTS_RESPONSE* m = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
      if (m_EnumStopped) return 1;
      const DPN_APPLICATION_DESC* desc = m->pApplicationDescription;
      IDirectPlay8Address* host = nullptr;
      IDirectPlay8Address* device = nullptr;
      // The addresses in the notice belong to the session layer, so the callback gets duplicates.
      // It takes them over and must release them; with no callback they are released here. Either
      // can be null.
      if (m->pAddressSender != nullptr) m->pAddressSender->Duplicate(&host);
      if (m->pAddressDevice != nullptr) m->pAddressDevice->Duplicate(&device);
      char name[256];
      int n = 0;
      if (desc->pwszSessionName != nullptr)
        for (; n < 255 && desc->pwszSessionName[n] != 0; ++n) name[n] = static_cast<char>(desc->pwszSessionName[n]);
      name[n] = 0;
      if (m_EnumCallback != nullptr) {
        m_EnumCallback(desc->guidInstance, name, static_cast<int16_t>(desc->dwMaxPlayers),
                       static_cast<int16_t>(desc->dwCurrentPlayers), host, device);
      } else {
        if (host != nullptr) host->Release();
        if (device != nullptr) device->Release();
      }
      // The callback may itself have called CancelEnumHosts, so the flag is read again after it.
      return m_EnumStopped ? 1 : 0;
    }
    default: return DPN_OK;
  }
}

// ---- local addresses ----

int16_t cDirectPlayPeer::GetLocalAddressCount() {
  if (m_LocalAddresses == nullptr) {
    std::vector<uint32_t> addresses;
    if (!DP8GetLocalIPv4Addresses(&addresses)) return -1;
    m_LocalAddresses = new cStringArray;
    for (uint32_t a : addresses) {
      cString text;
      // The highest byte is printed first, so the values must come in host order: a highest byte
      // of 0x0A starts the text with 10.
      text.Format("%d.%d.%d.%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 255),
                  static_cast<int>((a >> 8) & 255), static_cast<int>(a & 255));
      m_LocalAddresses->SetAtGrow(m_LocalAddresses->GetSize(), text);
    }
    m_LocalAddressCount = static_cast<int16_t>(m_LocalAddresses->GetSize());
  }
  return m_LocalAddressCount;
}

cString cDirectPlayPeer::GetLocalAddress(int16_t index) {
  // The count is asked for first because that call also builds the list; a failed lookup or an
  // index out of range gives an empty string.
  if (GetLocalAddressCount() < 0 || index < 0 || index >= m_LocalAddressCount) return cString("");
  return m_LocalAddresses->GetAt(index);
}
