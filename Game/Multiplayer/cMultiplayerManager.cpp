/*
 * Runs a multiplayer session above the peer wrapper: it hosts, finds and joins games, greets
 * newcomers, keeps the player table and carries game messages both ways. Update polls the peer,
 * whose callbacks bring each message to Receive; Accept judges it whole, Handle applies session
 * messages, and the current dispatcher then sees it. A newcomer is greeted by the host, answers
 * with its version, and after the admitted event enters the table that the host sends to everyone,
 * itself included. The nesting depth shared by Update and Send keeps handlers from pumping or
 * closing the session underneath running code. Initialize must come before Host, Enumerate or
 * Connect.
 */
#include "Game/Multiplayer/cMultiplayerManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/Scenario/VersionText.h"
#include "Platform/dplay8/DPlay8Wire.h"
#include "Platform/win32/LittleEndian.h"

namespace {

// A text into its fixed field, cut to leave room for the terminator.
void PutText(uint8_t* field, const char* text) {
  // The whole field is cleared first, so a short text leaves no stray stack bytes in the message
  // and the byte after the text is the terminator.
  std::memset(field, 0, cMultiplayerManager::TEXT_FIELD);
  if (text == nullptr) return;
  size_t n = strnlen(text, cMultiplayerManager::TEXT_FIELD - 1);
  std::memcpy(field, text, n);
}
// A received text field: whatever it holds, the copy ends inside the field.
void GetText(const uint8_t* field, char* out) {
  // The sender may have filled the field without a terminator, so the scan stops one byte before
  // its end and the zero is written by hand. The output needs TEXT_FIELD bytes.
  size_t n = strnlen(reinterpret_cast<const char*>(field), cMultiplayerManager::TEXT_FIELD - 1);
  std::memcpy(out, field, n);
  out[n] = 0;
}

// A null text becomes an empty one. Otherwise the text is cut at TEXT_FIELD - 1 characters, so the
// output needs room for TEXT_FIELD bytes.
void CopyText(char* out, const char* text) {
  size_t n = text != nullptr ? strnlen(text, cMultiplayerManager::TEXT_FIELD - 1) : 0;
  if (n != 0) std::memcpy(out, text, n);
  out[n] = 0;
}

static_assert(cMultiplayerManager::MAX_LONG_MESSAGE <= dp8wire::kMaxPayload, "the peer layer carries a long message");

// A lobby's wide text as the game's narrow text, at most `units` characters of it.
cString NarrowLobbyText(const char16_t* text, int units) {
  // The zeroed array has 260 units and the loop fills at most 259 of them, so the copy stays
  // terminated even when the source is longer. The source pointer is read at once and must not be
  // null.
  char16_t wide[260] = {};
  if (units > 259) units = 259;
  for (int i = 0; i < units && text[i] != 0; ++i) wide[i] = text[i];
  cString narrow;
  narrow.AssignWide(wide);
  return narrow;
}

// Only a game message may be longer than the usual buffer; the session's own never are.
bool MayBeLong(int16_t id) {
  return id >= cMultiplayerManager::MSG_GAME_FIRST && id <= cMultiplayerManager::MSG_GAME_LAST;
}

}  // namespace

// The manager belongs to the current network context. The static callbacks below come through
// here, so the context that is current when they run decides which manager gets the event.
cMultiplayerManager* cMultiplayerManager::GetInstance() { return cNetContext::GetCurrent()->Manager(); }

void cMultiplayerManager::DestroyInstance() { cNetContext::GetCurrent()->DestroyManager(); }

cMultiplayerManager::cMultiplayerManager(cNetContext* context) : m_context(context) {
  // Read once, at construction. This text is what the greeting carries and what both sides compare
  // with the other's version.
  ReadVersionText(m_version, TEXT_FIELD);
}

cMultiplayerManager::~cMultiplayerManager() {
  // The session's last turns send what is queued and take no message in: a game word that came
  // meanwhile would reach a level that is gone.
  if (m_context->HasPeer()) {
    cDirectPlayPeer* peer = m_context->Peer();
    // A close that was asked for but not yet met by an Update is carried out here in the same
    // order: send what is queued, disconnect, send again, then tell the listeners.
    if (m_closeRequested) {
      m_closeRequested = 0;
      peer->Poll(true, false);
      RequestDisconnect();
      m_context->Peer()->Poll(true, false);
      Close();
    }
    m_context->Peer()->Poll(true, false);
    // The wrapper must not call into a manager that is gone.
    peer = m_context->Peer();
    peer->SetReceiveCallback(nullptr);
    peer->SetPlayerEventCallback(nullptr);
  }
  // The found sessions and the lobby block hold address references, and freeing the block also
  // takes it back from the peer. Both must happen before the peer is destroyed at the end.
  ClearFound();
  FreeLobbyBlock();
  if (m_lobbyApplication != nullptr) {
    m_lobbyApplication->Close(0);
    m_lobbyApplication->Release();
    m_lobbyApplication = nullptr;
  }
  m_context->DestroyPeer();
}

// Turns the settings' protocol number into a provider of the wrapper. Numbers outside 1 to 4 give
// IPX; that includes the 0 that Initialize sets when it gets no settings.
int32_t cMultiplayerManager::ProviderType(int32_t protocol) {
  switch (protocol) {
    case 1: return cDirectPlayPeer::SP_MODEM;
    case 2: return cDirectPlayPeer::SP_IPX;
    case 3: return cDirectPlayPeer::SP_TCPIP;
    case 4: return cDirectPlayPeer::SP_TCPIP_LAN;
    default: return cDirectPlayPeer::SP_IPX;
  }
}

// An empty table entry is wrapper slot -1 with id 0, and an index of -1 means the player is not in
// the table. Greetings still waiting are forgotten too, so an answer that comes after a reset is
// refused by Accept.
void cMultiplayerManager::ResetTable() {
  m_tableCount = 0;
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    m_table[i] = -1;
    m_tableIds[i] = 0;
    m_pending[i] = Pending{0, 0};
  }
  m_localIndex = -1;
  m_hostIndex = -1;
}

// ---- set-up and sessions ----

int32_t cMultiplayerManager::Initialize(const cConnectionSettings* settings, bool localOnly) {
  // Returns the session state to its start. The lobby fields are left alone, so a launch noted by
  // CheckLobbyLaunch outlives this call.
  ResetTable();
  m_joinRefused = 0;
  m_versionMismatch = 0;
  m_closeRequested = 0;
  m_hostLost = 0;
  m_settings.protocol = 0;
  m_gameStarted = 0;
  m_context->MessageSender().SetGameStarted(false);
  if (settings != nullptr) m_settings = *settings;
  // The address was copied as raw bytes from the caller's settings, so its last byte is forced to
  // zero before it is read as text.
  m_settings.address[sizeof(m_settings.address) - 1] = 0;
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  // The callbacks are in place before the network objects exist, so no event of theirs can find
  // the wrapper without a receiver.
  peer->SetReceiveCallback(&ReceiveCallback);
  peer->SetPlayerEventCallback(&PlayerEventCallback);
  if (peer->CreateObjects() != 0) return -1;
  // A local game has no host to send a table, so the one a host would send is written directly:
  // one player at index 0 who is both local and host.
  if (localOnly) {
    peer->StartLocalSession();
    m_tableCount = 1;
    m_table[0] = 0;
    m_tableIds[0] = peer->GetPlayerId(0);
    m_localIndex = 0;
    m_hostIndex = 0;
  }
  return 0;
}

// A local session already stands after Initialize, so there is nothing to host and the answer is
// true. Otherwise the player's name is passed as both of the peer's names.
bool cMultiplayerManager::Host(const char* sessionName, int32_t maxPlayers) {
  int32_t type = ProviderType(m_settings.protocol);
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  if (peer->IsLocalSession()) return true;
  // A session holds at most eight players: the player table has no room for more.
  if (maxPlayers > MAX_PLAYERS) maxPlayers = MAX_PLAYERS;
  return peer->Host(type, sessionName, m_playerName, m_playerName, maxPlayers) == 0;
}

// Each entry owns one reference to its host address and one to its device address. The loop walks
// the slots by reference so that a freed slot is also set to null and can be filled again.
void cMultiplayerManager::ClearFound() {
  for (FoundSession*& entry : m_found) {
    if (entry == nullptr) continue;
    if (entry->host != nullptr) entry->host->Release();
    if (entry->device != nullptr) entry->device->Release();
    delete entry;
    entry = nullptr;
  }
}

int32_t cMultiplayerManager::Enumerate(EnumResultCallback callback) {
  int32_t type = ProviderType(m_settings.protocol);
  // The callback is stored and the old results are dropped before the search starts, so a host
  // that answers at once meets an empty table and the right receiver.
  m_enumCallback = callback;
  ClearFound();
  // The buffer is one byte larger than the longest text copied, 256, and starts zeroed, so it ends
  // in a terminator. A length of zero or less searches with an empty address.
  char address[257] = {};
  int32_t length = m_settings.addressLength;
  if (length > 256) length = 256;
  if (length > 0) {
    size_t n = strnlen(m_settings.address, static_cast<size_t>(length));
    std::memcpy(address, m_settings.address, n);
  }
  cDirectPlayPeer::GetInstance()->EnumHosts(type, address, &FoundCallback);
  return 0;
}

void cMultiplayerManager::FoundCallback(const GUID& instance, const char* name, int16_t maxPlayers,
                                        int16_t currentPlayers, IDirectPlay8Address* host,
                                        IDirectPlay8Address* device) {
  GetInstance()->OnFound(instance, name, maxPlayers, currentPlayers, host, device);
}

// Takes over the caller's references to both addresses: they end up in a table entry or are
// released here. The caller must not use them afterwards without references of its own.
void cMultiplayerManager::OnFound(const GUID& instance, const char* name, int16_t maxPlayers, int16_t currentPlayers,
                                  IDirectPlay8Address* host, IDirectPlay8Address* device) {
  cFoundSessionRecord record;
  CopyText(record.name, name);
  record.instance = instance;
  record.currentPlayers = static_cast<uint16_t>(currentPlayers);
  record.maxPlayers = static_cast<uint16_t>(maxPlayers);
  FoundSession* entry = nullptr;
  FoundSession** empty = nullptr;
  // Looks for an entry with the same instance and remembers the first empty slot on the way. A
  // host that answers several times thus refreshes one entry instead of filling the table.
  for (FoundSession*& slot : m_found) {
    if (slot == nullptr) {
      if (empty == nullptr) empty = &slot;
    } else if (std::memcmp(&slot->instance, &instance, sizeof(GUID)) == 0) {
      entry = slot;
      break;
    }
  }
  int known = entry != nullptr ? 1 : 0;
  if (entry == nullptr && empty != nullptr) {
    entry = new FoundSession{instance, nullptr, nullptr, cString(), 0, 0};
    *empty = entry;
  }
  if (entry != nullptr) {
    // The newer answer wins. The old addresses are released before they are replaced, since each
    // answer brings references of its own; a new entry has null here.
    if (entry->host != nullptr) entry->host->Release();
    if (entry->device != nullptr) entry->device->Release();
    entry->host = host;
    entry->device = device;
    entry->name = record.name;
    entry->maxPlayers = record.maxPlayers;
    entry->currentPlayers = record.currentPlayers;
  } else {
    // The table is full: the addresses have nowhere to live.
    if (host != nullptr) host->Release();
    if (device != nullptr) device->Release();
  }
  // The receiver gets 1 for a session that was already listed and 0 for one that was not. A
  // session that found no room is reported with 0 as well, and Connect looks only in the table.
  if (m_enumCallback != nullptr) m_enumCallback(&record, known);
}

bool cMultiplayerManager::Connect(const GUID& instance) {
  m_joinRefused = 0;
  m_versionMismatch = 0;
  m_hostLost = 0;
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  // This return comes before the table is reset, because a local session's table was written by
  // Initialize and nobody would send it again.
  if (peer->IsLocalSession()) return true;
  ResetTable();
  // A lobby launch skips the found sessions and passes no addresses; TakeLobbyConnection has given
  // the peer the lobby's settings block. Other joins need the addresses kept by OnFound.
  if (m_lobbyConnection != 0 && m_lobbyLaunched)
    return peer->Connect(nullptr, nullptr, m_playerName, m_playerName) == 0;
  for (FoundSession* entry : m_found) {
    if (entry == nullptr || std::memcmp(&entry->instance, &instance, sizeof(GUID)) != 0) continue;
    return peer->Connect(entry->host, entry->device, m_playerName, m_playerName) == 0;
  }
  m_context->Machine().Log("no found session has that instance: nothing to join");
  return false;
}

// Ends the manager's side of the session: the search, the table and the listeners. It does not
// disconnect by itself, so its callers here run RequestDisconnect first, while the queued messages
// have already been polled out.
int32_t cMultiplayerManager::Close() {
  cDirectPlayPeer::GetInstance()->CancelEnumHosts();
  ResetTable();
  // The application's own end of a game unloads the level and returns to the front end.
  cSessionListeners::SessionClosed();
  return 0;
}

void cMultiplayerManager::RequestDisconnect() { cDirectPlayPeer::GetInstance()->RequestClose(); }

// Only leaves a mark. The next outermost Update or the destructor does the work, so a message
// handler can ask for a close without the session vanishing under the delivery that called it.
void cMultiplayerManager::RequestClose() { m_closeRequested = 1; }

int32_t cMultiplayerManager::Update(NetDispatcher dispatcher, bool force) {
  // Depth 0 means that no pump and no send is running further up the stack. An update made by a
  // handler therefore skips the close, and it polls only when forced.
  bool outermost = m_depth == 0;
  if (m_closeRequested && outermost) {
    m_closeRequested = 0;
    cDirectPlayPeer::GetInstance()->Poll(true);
    RequestDisconnect();
    Close();
    return 0;
  }
  ++m_depth;
  // The dispatcher stays set after the update ends, so a later send that names none delivers its
  // local copy to this one.
  m_dispatcher = dispatcher;
  if (outermost || force) cDirectPlayPeer::GetInstance()->Poll(outermost);
  --m_depth;
  // Runs after the poll, so an answer that arrived in this poll has already cleared its greeting
  // and is not counted as late.
  if (outermost) ExpireAdmissions();
  return 0;
}

// ---- sending ----

int32_t cMultiplayerManager::Send(uint32_t target, int16_t id, const void* data, int32_t size, NetDispatcher dispatcher,
                                  bool guaranteed, bool flush, bool loopback) {
  // The long limit applies only to a game message that is guaranteed. An unguaranteed one, or one
  // of the session's own, must fit the usual payload.
  const int32_t limit = MayBeLong(id) && guaranteed ? MAX_LONG_PAYLOAD : MAX_PAYLOAD;
  if (size < 0 || size > limit || (size > 0 && data == nullptr)) {
    m_context->Machine().Log("message %d of %d bytes not sent: a payload holds at most %d", id, static_cast<int>(size),
                             static_cast<int>(limit));
    return -1;
  }
  // The usual message is built on the stack; only a long one takes memory of its own.
  uint8_t shortMessage[MAX_MESSAGE];
  std::vector<uint8_t> longMessage;
  uint8_t* message = shortMessage;
  if (size > MAX_PAYLOAD) {
    // The two extra bytes hold the message id, which goes ahead of the payload in little-endian
    // order.
    longMessage.resize(static_cast<size_t>(size) + 2);
    message = longMessage.data();
  }
  put_le16(message, id);
  if (size > 0) std::memcpy(message + 2, data, static_cast<size_t>(size));
  uint16_t length = static_cast<uint16_t>(size + 2);
  // A handler that sends while a pump delivers names its dispatcher for this send's own copy;
  // the messages that the pump has still to deliver keep going to the pump's.
  const NetDispatcher outer = m_dispatcher;
  const bool nested = m_depth > 0;
  // Each exit from here on goes through this, so a nested send puts the pump's dispatcher back
  // even when it fails. At depth 0 the named dispatcher stays in force.
  auto done = [&](int32_t result) {
    if (nested) m_dispatcher = outer;
    return result;
  };
  if (dispatcher != nullptr) m_dispatcher = dispatcher;

  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  bool network = true;
  bool local = loopback;
  int16_t slot = -1;
  // For the host target the loopback argument has no say: the host gets its message locally and
  // not over the network, everyone else the other way round. With TARGET_ALL the slot stays -1 and
  // loopback decides about the local copy.
  if (target == TARGET_HOST) {
    slot = peer->GetHostIndex();
    network = !peer->IsHost();
    local = peer->IsHost();
    if (network && slot < 0) {
      m_context->Machine().Log("message %d not sent: no host", id);
      return done(-1);
    }
  } else if (target != TARGET_ALL) {
    slot = peer->FindPlayerIndex(target);
    if (slot < 0) {
      m_context->Machine().Log("message %d not sent: player %u is not in the session", id,
                               static_cast<unsigned>(target));
      return done(-1);
    }
    // A message to oneself arrives once, here and now, with one player or with many.
    if (slot == peer->GetLocalIndex()) {
      network = false;
      local = true;
    }
  }
  // Handlers reached from here are nested like those of a pump: an update they make neither
  // closes the session under this send nor pumps unless forced.
  // The send's own polls put it out but deliver nothing that has arrived: a send is made in the
  // middle of the game's step (an army's swing, a death asked for), and a message handled there
  // would act on an object halfway through its own step, where the machine that sent it acted
  // between steps. What has arrived waits for the frame's poll.
  ++m_depth;
  // With nobody else in the session, or in a local one, the network part is skipped and the send
  // still succeeds, so single-machine play takes the same path through the local copy.
  if (network && peer->GetPlayerCount() > 1 && !peer->IsLocalSession()) {
    if (peer->Send(message, length, slot, false, flush, guaranteed) != 0) {
      m_context->Machine().Log("message %d not sent: the session refused it", id);
      // The depth must come down on this exit too. Left raised, it would make later updates look
      // nested, and they would no longer poll by themselves or carry out a close.
      --m_depth;
      return done(-1);
    }
    if (flush) cDirectPlayPeer::GetInstance()->Poll(false, false);
  }
  // The local copy passes the same checks as one from the network, with this player as the sender.
  // It comes after the network send, so messages its handler sends are queued behind this one, and
  // a refused send has no local effect.
  if (local) Receive(GetLocalPlayerId(), message, length);
  cDirectPlayPeer::GetInstance()->Poll(false, false);
  --m_depth;
  return done(0);
}

// ---- receiving ----

void cMultiplayerManager::ReceiveCallback(uint32_t sender, const uint8_t* message, uint16_t size) {
  GetInstance()->Receive(sender, message, size);
}

// Asks the peer, not the player table, because a joiner must recognise the host's greeting before
// it has a table. 0 means the host is not known.
uint32_t cMultiplayerManager::HostPlayerId() const {
  cNetPlayer* host = m_context->Peer()->GetHostPlayer();
  return host != nullptr ? host->m_Id : 0;
}

// An id of 0 marks a free slot, so asking for 0 must not find one.
bool cMultiplayerManager::IsPending(uint32_t id) const {
  for (const Pending& p : m_pending)
    if (id != 0 && p.id == id) return true;
  return false;
}

void cMultiplayerManager::DropPending(uint32_t id) {
  for (Pending& p : m_pending)
    if (p.id == id) p = Pending{0, 0};
}

namespace {
// The size each session message must have, its id included.
struct Rule {
  int16_t id;
  uint16_t size;
};
const Rule kSessionSizes[] = {
    {cMultiplayerManager::MSG_JOIN_REFUSED, 2},
    {cMultiplayerManager::MSG_PLAYER_TABLE, 2 + cMultiplayerManager::PLAYER_TABLE_SIZE},
    {cMultiplayerManager::MSG_TABLE_REQUEST, 2 + cMultiplayerManager::TABLE_REQUEST_SIZE},
    {cMultiplayerManager::MSG_HELLO, 2 + cMultiplayerManager::HELLO_SIZE},
    {cMultiplayerManager::MSG_VERSION_MISMATCH, 2 + cMultiplayerManager::HELLO_SIZE},
};
}  // namespace

// Judges a message without changing any session state; an empty reason at the end means it is
// accepted. A bundle is walked whole, entry by entry, so one bad entry drops it before any of its
// messages has had an effect.
bool cMultiplayerManager::Accept(uint32_t sender, const uint8_t* message, uint16_t size, bool inBundle) {
  char reason[160];
  reason[0] = 0;
  int16_t id = size >= 2 ? le_i16(message) : 0;
  cDirectPlayPeer* peer = m_context->Peer();
  uint32_t self = GetLocalPlayerId();
  uint32_t host = HostPlayerId();
  bool fromHost = host != 0 && sender == host;
  if (size < 2) {
    std::snprintf(reason, sizeof(reason), "shorter than its id");
  } else if (size > MAX_LONG_MESSAGE || (size > MAX_MESSAGE && (inBundle || !MayBeLong(id)))) {
    std::snprintf(reason, sizeof(reason), "longer than %d bytes",
                  inBundle || !MayBeLong(id) ? static_cast<int>(MAX_MESSAGE) : static_cast<int>(MAX_LONG_MESSAGE));
  } else {
    // This comes before the switch because the cases read fields at fixed offsets. Once the size
    // matches the rule, those reads stay inside the message.
    for (const Rule& rule : kSessionSizes)
      if (rule.id == id && rule.size != size)
        std::snprintf(reason, sizeof(reason), "%u bytes where %u belong", static_cast<unsigned>(size),
                      static_cast<unsigned>(rule.size));
    if (reason[0] != 0) {
    } else if (inBundle && id != MSG_JOIN_REFUSED && (id < MSG_GAME_FIRST || id > MSG_GAME_LAST)) {
      std::snprintf(reason, sizeof(reason), "never travels in a bundle");
    } else {
      switch (id) {
        case MSG_JOIN_REFUSED:
          if (!fromHost) std::snprintf(reason, sizeof(reason), "only the host sends it");
          break;
        case MSG_PLAYER_TABLE: {
          // The payload is eight 4-byte ids and then the count at offset 32. With the id in front,
          // the last player stands at bytes 30 to 33 and the count at 34.
          int16_t count = le_i16(message + 2 + 32);
          if (!fromHost) {
            std::snprintf(reason, sizeof(reason), "only the host sends it");
          } else if (count < 1 || count > MAX_PLAYERS) {
            std::snprintf(reason, sizeof(reason), "a table of %d players", count);
          } else {
            // Checks each id against those before it. An id of 0 means an empty entry elsewhere,
            // and searches by id stop at the first match, so neither zeros nor repeats may enter
            // the table.
            for (int i = 0; i < count && reason[0] == 0; ++i) {
              uint32_t a = le32(message + 2 + 4 * i);
              if (a == 0) std::snprintf(reason, sizeof(reason), "player %d has no id", i);
              for (int j = 0; j < i && reason[0] == 0; ++j)
                if (le32(message + 2 + 4 * j) == a)
                  std::snprintf(reason, sizeof(reason), "player %u listed twice", static_cast<unsigned>(a));
            }
          }
          break;
        }
        case MSG_TABLE_REQUEST:
          // A player may ask only in its own name, and only once it stands in the host's table.
          if (!peer->IsHost())
            std::snprintf(reason, sizeof(reason), "only the host answers it");
          else if (le32(message + 2) != sender || FindTableIndex(sender) < 0)
            std::snprintf(reason, sizeof(reason), "asked for another player");
          break;
        case MSG_HELLO: {
          // Greeting and answer both carry the host's id first and the joiner's second. If host 5
          // greets player 9, both messages say 5, 9: the joiner checks that 5 is the sender and 9
          // itself, the host checks the reverse and that 9 is still waiting.
          uint32_t hostId = le32(message + 2);
          uint32_t joinerId = le32(message + 6);
          if (peer->IsHost()) {
            if (hostId != self || joinerId != sender || !IsPending(sender))
              std::snprintf(reason, sizeof(reason), "no greeting of ours awaits this answer");
          } else if (!fromHost || hostId != sender || joinerId != self || self == 0) {
            std::snprintf(reason, sizeof(reason), "not the host's greeting for us");
          }
          break;
        }
        case MSG_VERSION_MISMATCH:
          // This message stays on the host's machine: HandleHello addresses it to the local player
          // so that the dispatcher hears of the mismatch.
          if (!peer->IsHost() || sender != self) std::snprintf(reason, sizeof(reason), "only the host tells itself");
          break;
        case MSG_BUNDLE: {
          int count = size >= 3 ? message[2] : 0;
          int at = 3;
          if (count == 0) std::snprintf(reason, sizeof(reason), "a bundle without entries");
          for (int i = 0; i < count && reason[0] == 0; ++i) {
            // Reads an entry's length only while inside the message; -1 then fails the range
            // check. For a bundle of 15 bytes with entries of 6 and 4 bytes, the position goes 3,
            // 10, 15 and ends exactly at the size.
            int length = at < size ? message[at] : -1;
            if (length < 2 || length > cMessageSender::DIRECT_SIZE - 1 || at + 1 + length > size) {
              std::snprintf(reason, sizeof(reason), "bundle entry %d overruns the bundle", i);
              break;
            }
            const uint8_t* inner = message + at + 1;
            // The inner call has already logged why the entry was refused, so the bundle leaves
            // without a second line.
            if (!Accept(sender, inner, static_cast<uint16_t>(length), true)) return false;
            at += 1 + length;
          }
          if (reason[0] == 0 && at != size)
            std::snprintf(reason, sizeof(reason), "%d bytes after the last entry", size - at);
          break;
        }
        default:
          // Game messages are judged here by id and length alone; what their payload means is left
          // to the dispatcher.
          if (id < MSG_GAME_FIRST || id > MSG_GAME_LAST) std::snprintf(reason, sizeof(reason), "unknown id");
          break;
      }
    }
  }
  if (reason[0] == 0) return true;
  m_context->Machine().Log("message %d of %u bytes from player %u dropped: %s", id, static_cast<unsigned>(size),
                           static_cast<unsigned>(sender), reason);
  return false;
}

// A null message is treated as one of size 0, which Accept refuses as shorter than its id, so
// Handle gets nothing it cannot read.
void cMultiplayerManager::Receive(uint32_t sender, const uint8_t* message, uint16_t size) {
  if (message == nullptr) size = 0;
  if (!Accept(sender, message, size, false)) return;
  Handle(sender, message, size);
}

// Relies on Accept having passed the message and checks nothing again. The session's own change is
// made first, so the dispatcher sees the table or flags already updated when it gets the same
// message.
void cMultiplayerManager::Handle(uint32_t sender, const uint8_t* message, uint16_t size) {
  int16_t id = le_i16(message);
  switch (id) {
    case MSG_PLAYER_TABLE: HandlePlayerTable(message + 2); break;
    case MSG_HELLO: HandleHello(sender, message + 2); break;
    case MSG_TABLE_REQUEST: {
      // The reply is the table as the host holds it now, sent to the asking player alone. Unused
      // ids stay zero, as the receiver expects beyond the count.
      uint8_t table[PLAYER_TABLE_SIZE] = {};
      for (int i = 0; i < m_tableCount; ++i) put_le32(table + 4 * i, m_tableIds[i]);
      put_le16(table + 32, m_tableCount);
      Send(sender, MSG_PLAYER_TABLE, table, sizeof(table), nullptr, true, true, false);
      break;
    }
    case MSG_JOIN_REFUSED: m_joinRefused = 1; break;
    case MSG_BUNDLE: {
      // Checked whole before: every entry is a message of its own.
      int count = message[2];
      int at = 3;
      for (int i = 0; i < count; ++i) {
        int length = message[at];
        Handle(sender, message + at + 1, static_cast<uint16_t>(length));
        at += 1 + length;
      }
      // The bundle itself is not passed to the dispatcher; its entries have already gone there one
      // by one.
      return;
    }
    default: break;
  }
  if (m_dispatcher != nullptr) m_dispatcher(sender, message, size);
}

// Replaces the whole table, on the host as well as on joiners. Accept has made sure that the count
// lies between 1 and 8. Once a close is asked for, a late table is ignored so that it cannot fill
// the table again.
void cMultiplayerManager::HandlePlayerTable(const uint8_t* payload) {
  if (m_closeRequested) return;
  cDirectPlayPeer* peer = m_context->Peer();
  int16_t count = le_i16(payload + 32);
  uint32_t self = GetLocalPlayerId();
  uint32_t host = HostPlayerId();
  m_tableCount = count;
  // Both indices are found afresh, since a player's place can differ from the last table. They
  // stay -1 when the list does not hold that player.
  m_localIndex = -1;
  m_hostIndex = -1;
  for (int16_t i = 0; i < MAX_PLAYERS; ++i) {
    m_tableIds[i] = i < count ? le32(payload + 4 * i) : 0;
    // A player the wrapper has not heard of yet gets its slot when asked for.
    m_table[i] = i < count ? peer->FindPlayerIndex(m_tableIds[i]) : -1;
    if (i < count && m_tableIds[i] == self) m_localIndex = i;
    if (i < count && m_tableIds[i] == host) m_hostIndex = i;
  }
}

void cMultiplayerManager::SendHello(int16_t id, uint32_t target, uint32_t hostId, uint32_t joinerId, const char* name,
                                    const char* hostVersion, const char* joinerVersion) {
  uint8_t hello[HELLO_SIZE];
  // Two ids at offsets 0 and 4, then the joiner's name, the host's version and the joiner's
  // version at 8, 40 and 72. HandleHello and Accept read these same offsets.
  put_le32(hello, hostId);
  put_le32(hello + 4, joinerId);
  PutText(hello + 8, name);
  PutText(hello + 40, hostVersion);
  PutText(hello + 72, joinerVersion);
  Send(target, id, hello, sizeof(hello), nullptr, true, true, false);
}

void cMultiplayerManager::HandleHello(uint32_t sender, const uint8_t* payload) {
  cDirectPlayPeer* peer = m_context->Peer();
  char hostVersion[TEXT_FIELD];
  GetText(payload + 40, hostVersion);
  if (!peer->IsHost()) {
    // The joiner answers before it judges: the host needs the version to decide for itself,
    // whatever the joiner finds. The check afterwards only sets the joiner's own mismatch flag.
    SetHostVersion(hostVersion);
    SendHello(MSG_HELLO, sender, sender, GetLocalPlayerId(), m_playerName.GetText(), hostVersion, m_version);
    CheckHostVersion();
    return;
  }
  char name[TEXT_FIELD], joinerVersion[TEXT_FIELD];
  GetText(payload + 8, name);
  GetText(payload + 72, joinerVersion);
  // The answer has come, so the greeting no longer waits. ExpireAdmissions will not disconnect
  // this player, and a second answer fails the check in Accept.
  DropPending(sender);
  // The versions must match to the last character. The host's text was set from its own version
  // when the player was created.
  if (std::strcmp(joinerVersion, m_hostVersion) == 0) {
    AnnouncePlayer(sender);
    return;
  }
  m_context->Machine().Log("player %u runs version \"%s\", this host \"%s\": refused", static_cast<unsigned>(sender),
                           joinerVersion, m_hostVersion);
  // Addressed to the host itself, so it is delivered locally before this call returns. The
  // dispatcher learns the name and both versions before the player is disconnected.
  SendHello(MSG_VERSION_MISMATCH, GetLocalPlayerId(), GetLocalPlayerId(), sender, name, m_hostVersion, joinerVersion);
  cDirectPlayPeer::GetInstance()->DestroyPeer(sender);
}

// ---- players ----

void cMultiplayerManager::PlayerEventCallback(int32_t event, const char*, int16_t, uint32_t id) {
  GetInstance()->OnPlayerEvent(event, id);
}

void cMultiplayerManager::OnPlayerEvent(int32_t event, uint32_t id) {
  cDirectPlayPeer* peer = m_context->Peer();
  switch (event) {
    case cDirectPlayPeer::EVENT_PLAYER_LEFT: RemovePlayer(id); break;
    case cDirectPlayPeer::EVENT_PLAYER_ADMITTED:
      if (peer->IsHost()) {
        // Once the game runs, a newcomer gets a refusal in place of a table. It is sent without a
        // flush, and Accept lets its id through inside a bundle.
        if (m_gameStarted)
          Send(id, MSG_JOIN_REFUSED, nullptr, 0, nullptr, true, false, true);
        else
          Admit(id);
      } else {
        // A joiner asks for the table itself when it hears of an admission. The payload repeats
        // its own id, which the host compares with the sender.
        uint8_t self[4];
        put_le32(self, GetLocalPlayerId());
        Send(TARGET_HOST, MSG_TABLE_REQUEST, self, sizeof(self), nullptr, true, true, false);
      }
      break;
    case cDirectPlayPeer::EVENT_SESSION_TERMINATED:
      if (!peer->IsHost()) {
        // A lost session is treated as the host leaving. Without a table there is no host entry to
        // remove, so the loss is recorded directly.
        uint32_t host = m_hostIndex >= 0 ? m_tableIds[m_hostIndex] : 0;
        if (host != 0)
          RemovePlayer(host);
        else
          LoseHost();
      }
      break;
    case cDirectPlayPeer::EVENT_PLAYER_CREATED:
      if (peer->IsHost()) {
        CopyText(m_hostVersion, m_version);
        for (Pending& p : m_pending)
          if (p.id == 0) {
            // The time is noted with the id so that ExpireAdmissions can measure how long the
            // greeting has waited.
            p = Pending{id, m_context->Machine().Now()};
            break;
          }
        // The name and the joiner's version go out empty; the joiner fills them in its answer.
        SendHello(MSG_HELLO, id, GetLocalPlayerId(), id, "", m_version, "");
      }
      break;
    default: break;
  }
}

// Does not touch the host's table directly. The enlarged table goes to everyone with a local copy,
// and HandlePlayerTable takes it over on the host just as on the others. A player already listed
// changes nothing.
void cMultiplayerManager::Admit(uint32_t id) {
  if (FindTableIndex(id) >= 0) return;
  if (m_tableCount >= MAX_PLAYERS) {
    m_context->Machine().Log("player %u finds the table full: refused", static_cast<unsigned>(id));
    cDirectPlayPeer::GetInstance()->DestroyPeer(id);
    return;
  }
  uint8_t table[PLAYER_TABLE_SIZE] = {};
  for (int i = 0; i < m_tableCount; ++i) put_le32(table + 4 * i, m_tableIds[i]);
  // The newcomer goes behind the last player. With two players in the table its id lands at offset
  // 8 and the count becomes 3.
  put_le32(table + 4 * m_tableCount, id);
  put_le16(table + 32, static_cast<int16_t>(m_tableCount + 1));
  Send(TARGET_ALL, MSG_PLAYER_TABLE, table, sizeof(table), nullptr, true, true, true);
}

void cMultiplayerManager::ExpireAdmissions() {
  if (!m_context->HasPeer()) return;
  uint32_t now = m_context->Machine().Now();
  uint32_t limit = m_context->Machine().admissionTimeoutMs;
  for (Pending& p : m_pending) {
    // The unsigned difference stays right when the millisecond clock wraps: since 0xFFFFFFF0 and
    // now 0x10 give 32 ms. Exactly the limit is still in time.
    if (p.id == 0 || now - p.since <= limit) continue;
    uint32_t id = p.id;
    // The slot is freed before the disconnect, so a player event raised by it finds no greeting
    // left for this player.
    p = Pending{0, 0};
    m_context->Machine().Log("player %u never answered the greeting within %u ms: disconnected",
                             static_cast<unsigned>(id), static_cast<unsigned>(limit));
    cDirectPlayPeer::GetInstance()->DestroyPeer(id);
  }
}

void cMultiplayerManager::RemovePlayer(uint32_t id) {
  DropPending(id);
  int16_t position = FindTableIndex(id);
  // A player who left before entering the table had at most a waiting greeting, which is gone by
  // now; nobody needs to be told.
  if (position < 0) return;
  bool wasHost = position == m_hostIndex;
  // Recorded first: whatever the player-left handling does may read it.
  if (wasHost) m_hostLost = 1;
  char name[128];
  // The name is copied before the table moves up, because it is looked up by index and comes back
  // in a buffer that the next lookup overwrites.
  std::snprintf(name, sizeof(name), "%s", GetPlayerName(position));
  // An index that points at the leaver is cleared first; the ones behind it move down by one
  // later. If player 1 of four leaves and the local player is 3, entries 2 and 3 move to 1 and 2
  // and the local index becomes 2.
  if (m_localIndex == position) m_localIndex = -1;
  if (m_hostIndex == position) m_hostIndex = -1;
  for (int i = position; i + 1 < m_tableCount; ++i) {
    m_table[i] = m_table[i + 1];
    m_tableIds[i] = m_tableIds[i + 1];
  }
  --m_tableCount;
  m_table[m_tableCount] = -1;
  m_tableIds[m_tableCount] = 0;
  if (m_localIndex > position) --m_localIndex;
  if (m_hostIndex > position) --m_hostIndex;
  // In a running game the host's departure ends everything, so the listeners hear of that instead
  // of an ordinary player leaving.
  if (wasHost && m_gameStarted) {
    LoseHost();
    return;
  }
  // The position is the one the player held before the table closed up; another player may stand
  // there now, which is why the name and id go along.
  HandlePlayerLeft(position, name, id);
}

void cMultiplayerManager::LoseHost() {
  m_hostLost = 1;
  // Before a game starts, or while a close is waiting, the loss is only recorded. Since the
  // started flag is cleared below, a further loss after that does not tell the player again.
  if (!m_gameStarted || m_closeRequested) return;
  m_context->Machine().Log("the host has left: the game ends");
  // The player is told; answering closes the session and ends the game.
  cSessionListeners::HostLeft();
  // No more game messages from a game that cannot go on.
  m_gameStarted = 0;
  m_context->MessageSender().SetGameStarted(false);
}

// Counts the players the peer knows, which can differ from the table while someone is joining or
// leaving.
int16_t cMultiplayerManager::GetPlayerCount() const {
  return m_context->HasPeer() ? m_context->Peer()->GetPlayerCount() : 0;
}

// True when the table and the peer name the same players. The ids in the table differ from each
// other, so equal counts and a slot for each id are enough.
bool cMultiplayerManager::AllPlayersKnown() const {
  if (m_tableCount <= 0 || GetPlayerCount() != m_tableCount) return false;
  cDirectPlayPeer* peer = m_context->Peer();
  for (int i = 0; i < m_tableCount; ++i)
    if (peer->FindPlayerIndex(m_tableIds[i]) < 0) return false;
  return true;
}

// Gives 0 when there is no peer or no local player yet. Accept relies on this to turn down a
// greeting that arrives too early.
uint32_t cMultiplayerManager::GetLocalPlayerId() const {
  if (!m_context->HasPeer()) return 0;
  cNetPlayer* local = m_context->Peer()->GetLocalPlayer();
  return local != nullptr ? local->m_Id : 0;
}

// An index outside the table, -1 included, gives 0, so callers can pass a failed search straight
// on.
uint32_t cMultiplayerManager::GetPlayerId(int16_t index) const {
  return index >= 0 && index < m_tableCount ? m_tableIds[index] : 0;
}

int16_t cMultiplayerManager::FindTableIndex(uint32_t id) const {
  for (int16_t i = 0; i < m_tableCount; ++i)
    if (id != 0 && m_tableIds[i] == id) return i;
  return -1;
}

// The text lives in one buffer shared by this method and GetPlayerName. It holds until the next
// call to either, so a caller that needs it longer must copy it.
const char* cMultiplayerManager::GetPlayerNameById(uint32_t id) const {
  m_nameBuffer[0] = 0;
  if (id != 0 && m_context->HasPeer()) {
    cDirectPlayPeer* peer = m_context->Peer();
    std::snprintf(m_nameBuffer, sizeof(m_nameBuffer), "%s", peer->GetPlayerName(peer->FindPlayerIndex(id)));
  }
  return m_nameBuffer;
}

const char* cMultiplayerManager::GetPlayerName(int16_t index) const { return GetPlayerNameById(GetPlayerId(index)); }

void cMultiplayerManager::AnnouncePlayer(uint32_t id) { cDirectPlayPeer::GetInstance()->AnnouncePlayer(id); }

int16_t cMultiplayerManager::DestroyPlayerAt(int16_t index) {
  uint32_t id = GetPlayerId(index);
  if (id == 0) return -1;
  return cDirectPlayPeer::GetInstance()->DestroyPeer(id);
}

// Null means the protocol is not TCP/IP and has no such address; an empty text means that it is
// but no address is known. The result is overwritten by the next call.
const char* cMultiplayerManager::GetLocalAddressText() {
  if (m_settings.protocol != 3 && m_settings.protocol != 4) return nullptr;
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  m_addressBuffer[0] = 0;
  if (peer->GetLocalAddressCount() > 0) {
    cString text = peer->GetLocalAddress(0);
    std::snprintf(m_addressBuffer, sizeof(m_addressBuffer), "%s", text.GetText() != nullptr ? text.GetText() : "");
  }
  return m_addressBuffer;
}

// A null name becomes an empty one. The manager keeps a copy for Host and Connect and for the
// answer to a greeting, and the peer gets it as both of its names.
int32_t cMultiplayerManager::SetPlayerName(const char* name) {
  m_playerName = name != nullptr ? name : "";
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  peer->SetLocalName(m_playerName.GetText());
  peer->SetLocalSecondName(m_playerName.GetText());
  return 0;
}

int32_t cMultiplayerManager::SetPlayerLobbyId(int32_t value) {
  m_lobbyId = value;
  cDirectPlayPeer::GetInstance()->SetLocalLobbyId(value);
  return 0;
}

// From here on small messages may be bundled and the peer stops accepting players. One admitted
// all the same is answered with a refusal by OnPlayerEvent.
void cMultiplayerManager::MarkGameStarted() {
  m_gameStarted = 1;
  m_context->MessageSender().SetGameStarted(true);
  cDirectPlayPeer::GetInstance()->SetAccepting(false);
}

const char* cMultiplayerManager::GetHostVersion() const { return m_hostVersion; }

void cMultiplayerManager::SetHostVersion(const char* text) { CopyText(m_hostVersion, text); }

void cMultiplayerManager::CheckHostVersion() { m_versionMismatch = std::strcmp(m_hostVersion, m_version) != 0 ? 1 : 0; }

// ---- the launch by a lobby program ----

void cMultiplayerManager::CheckLobbyLaunch() {
  cMultiplayerManager* manager = GetInstance();
  manager->ResetTable();
  manager->m_joinRefused = 0;
  manager->m_versionMismatch = 0;
  manager->m_closeRequested = 0;
  manager->m_hostLost = 0;
  manager->m_gameStarted = 0;
  manager->m_lobbyLaunched = 0;
  manager->m_lobbyConnection = 0;
  // The lobby object is created once and kept until the manager is destroyed; later calls only
  // reset the state above.
  if (manager->m_lobbyApplication != nullptr) return;
  IDirectPlay8LobbiedApplication* application = nullptr;
  if (FAILED(DirectPlay8Create(&manager->m_context->Machine(), CLSID_DirectPlay8LobbiedApplication,
                               reinterpret_cast<void**>(&application))))
    return;
  // Stored before Initialize, because the lobby can deliver its connect message during that call,
  // and OnLobbyConnect hands this object to the peer.
  manager->m_lobbyApplication = application;
  application->Initialize(manager, &LobbyHandler, &manager->m_lobbyConnection, 0);
}

bool cMultiplayerManager::IsLobbyLaunched() {
  cNetContext* context = cNetContext::GetCurrent();
  // Asks whether a manager exists before fetching it, so the question can be put before one has
  // been made.
  return context->HasManager() && context->Manager()->m_lobbyConnection != 0;
}

HRESULT cMultiplayerManager::LobbyHandler(void* context, DWORD messageId, void* message) {
  if (messageId == DPL_MSGID_CONNECT && message != nullptr)
    static_cast<cMultiplayerManager*>(context)->OnLobbyConnect(static_cast<const DPL_MESSAGE_CONNECT*>(message));
  return DPN_OK;
}

void cMultiplayerManager::OnLobbyConnect(const DPL_MESSAGE_CONNECT* message) {
  m_lobbyConnection = message->hConnectId;
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  // The peer must know the lobby connection before the launch counts. If that fails, the player's
  // name and the launched flag stay as they were.
  if (peer->RegisterLobby(m_lobbyConnection, m_lobbyApplication) != 0) return;
  const DPL_CONNECTION_SETTINGS* settings = message->pdplConnectionSettings;
  // A connection without settings names no game to start. With the flag at 0, TakeLobbyConnection
  // fails and Connect goes through the found sessions.
  if (settings == nullptr) {
    m_lobbyLaunched = 0;
    return;
  }
  // At most 259 characters, as the peer's name field holds.
  cString name;
  if (settings->pwszPlayerName != nullptr) name = NarrowLobbyText(settings->pwszPlayerName, 259);
  // A player the lobby gave no name still needs one the others can read.
  SetPlayerName(name.GetLength() > 0 ? name.GetText() : "???");
  m_lobbyLaunched = 1;
}

void cMultiplayerManager::FreeLobbyBlock() {
  if (m_lobbyBlock != nullptr) {
    // The block holds references to the host and device addresses. They are released while the
    // storage that lists them still exists, and the storage is freed after that.
    if (m_lobbyBlock->pdp8HostAddress != nullptr) m_lobbyBlock->pdp8HostAddress->Release();
    for (DWORD i = 0; i < m_lobbyBlock->cNumDeviceAddresses; ++i)
      if (m_lobbyBlock->ppdp8DeviceAddresses[i] != nullptr) m_lobbyBlock->ppdp8DeviceAddresses[i]->Release();
  }
  m_lobbyBlock = nullptr;
  m_lobbyStorage.reset();
  // The wrapper must not keep a block that is gone.
  if (m_context->HasPeer()) m_context->Peer()->SetLobbyConnection(nullptr);
}

int32_t cMultiplayerManager::TakeLobbyConnection(cLobbyStartRecord* record) {
  cMultiplayerManager* manager = GetInstance();
  if (record == nullptr || manager->m_lobbyConnection == 0 || !manager->m_lobbyLaunched ||
      manager->m_lobbyApplication == nullptr)
    return -1;
  manager->FreeLobbyBlock();
  IDirectPlay8LobbiedApplication* application = manager->m_lobbyApplication;
  DWORD size = 0;
  // The first call passes no buffer and only asks for the size, so "buffer too small" is the
  // answer that lets this go on. A size below the structure itself could not hold the fields read
  // later.
  if (application->GetConnectionSettings(manager->m_lobbyConnection, nullptr, &size, 0) != DPNERR_BUFFERTOOSMALL ||
      size < sizeof(DPL_CONNECTION_SETTINGS))
    return -1;
  // The block is larger than its structure because the texts and lists it points to lie in the
  // same memory. The storage is therefore kept in the manager for as long as the block is used.
  std::unique_ptr<uint8_t[]> storage(new uint8_t[size]());
  auto* block = reinterpret_cast<DPL_CONNECTION_SETTINGS*>(storage.get());
  DWORD filled = size;
  if (FAILED(application->GetConnectionSettings(manager->m_lobbyConnection, block, &filled, 0))) return -1;
  manager->m_lobbyStorage = std::move(storage);
  manager->m_lobbyBlock = block;

  *record = cLobbyStartRecord();
  // The record is filled from the block before the player is published, so it already has its
  // contents if that last step returns -1. A missing session name leaves the field as the fresh
  // record has it.
  record->valid = 1;
  record->host = (block->dwFlags & DPLCONNECTSETTINGS_HOST) != 0 ? 1 : 0;
  if (block->dpnAppDesc.pwszSessionName != nullptr)
    CopyText(record->sessionName, NarrowLobbyText(block->dpnAppDesc.pwszSessionName, TEXT_FIELD - 1).GetText());
  record->instance = block->dpnAppDesc.guidInstance;

  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  if (peer->PublishLocalPlayer() != 0) return -1;
  // The peer gets a pointer into the manager's storage, not memory of its own. FreeLobbyBlock
  // takes it back before a new block is fetched or the manager goes.
  peer->SetLobbyConnection(block);
  return 0;
}
