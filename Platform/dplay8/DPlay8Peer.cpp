/*
 * Hosts, joins and searches for sessions over ENet, with a player table and a connection table
 * linked by connection serials. Service drains the network, decodes packets and checks deadlines,
 * and turns what the application must know into queued events. Deliver then admits joiners,
 * answers searches and hands the queue to the handler, which Service itself does not call. The
 * role decides which calls and packets are accepted, so Initialize comes first, and after an ended
 * session Close and Initialize are needed before the next. Outgoing packets are built in the
 * shared buffer m_out, so one must be sent before the next is written.
 */
#include "Platform/dplay8/DPlay8Peer.h"

#include <sys/socket.h>

#include <cstring>
#include <mutex>
#include <random>

#include "Platform/dplay8/DPlay8Machine.h"

using namespace dp8wire;

namespace {

const uint16_t kDefaultPort = 23975;
const size_t kEnetPeers = kMaxPlayers + 4;  // room to refuse joiners politely
// Bounds the searches that Intercept may queue between two deliveries; further ones are dropped
// and logged.
const size_t kMaxQueries = 16;
// Counts all waiting events, but Push refuses only received messages because of it.
const size_t kMaxWaitingEvents = 65536;
const enet_uint32 kDisconnectTerminated = 1;  // the host ended the session

// ENet's host has no room for our pointer: the intercept finds its peer object here.
std::mutex g_interceptLock;
// The pointers are not owned. An entry has to go before its host is destroyed: a later host could
// get the same address and its datagrams would reach the wrong object.
std::vector<std::pair<ENetHost*, DP8PeerObject*>> g_intercepts;

// ENet calls this for a datagram before parsing it; 1 means it has been consumed, 0 lets ENet go
// on. The lock is released before Intercept runs, so the log callback is not called while holding
// it.
int InterceptThunk(ENetHost* host, ENetEvent*) {
  DP8PeerObject* owner = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_interceptLock);
    for (auto& entry : g_intercepts)
      if (entry.first == host) owner = entry.second;
  }
  return owner != nullptr ? owner->Intercept(host) : 0;
}

void RegisterIntercept(ENetHost* host, DP8PeerObject* owner) {
  std::lock_guard<std::mutex> lock(g_interceptLock);
  g_intercepts.emplace_back(host, owner);
  host->intercept = InterceptThunk;
}

void UnregisterIntercept(ENetHost* host) {
  std::lock_guard<std::mutex> lock(g_interceptLock);
  for (size_t i = 0; i < g_intercepts.size(); ++i)
    if (g_intercepts[i].first == host) {
      g_intercepts.erase(g_intercepts.begin() + static_cast<long>(i));
      break;
    }
}

void EnsureEnet() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// Failure is only logged, and the socket stays in use.
void BindToLoopback(DP8Machine* machine, ENetSocket socket) {
  static const char kDevice[] = "lo";
  if (setsockopt(socket, SOL_SOCKET, SO_BINDTODEVICE, kDevice, sizeof(kDevice)) != 0)
    machine->Log("a socket could not be kept to the loopback interface");
}

// Returns the caller's buffer so that the call can stand directly among the arguments of Log. An
// address that cannot be converted shows as "?".
const char* AddressText(const ENetAddress& a, char* buffer, size_t size) {
  char ip[64] = "?";
  enet_address_get_host_ip(&a, ip, sizeof(ip));
  snprintf(buffer, size, "%s:%u", ip, static_cast<unsigned>(a.port));
  return buffer;
}

// The table is indexed by the packet kind, so its order must follow the numbering of the kinds. A
// number past its end reads as "unknown".
const char* KindName(uint8_t kind) {
  static const char* const kNames[] = {"unknown", "hello", "welcome", "refuse",      "player-add", "player-remove",
                                       "send",    "relay", "info",    "info-update", "terminate",  "keep-alive"};
  return kind < sizeof(kNames) / sizeof(kNames[0]) ? kNames[kind] : "unknown";
}

// The hostname and port of an address object; no port component gives the game's port.
bool ReadAddress(IDirectPlay8Address* address, std::string* host, uint16_t* port) {
  host->clear();
  *port = kDefaultPort;
  // Without an address object the call fails, though host and port already hold their defaults.
  if (address == nullptr) return false;
  char16_t name[256];
  DWORD size = sizeof(name);
  DWORD type = 0;
  if (SUCCEEDED(address->GetComponentByName(DPNA_KEY_HOSTNAME, name, &size, &type)) && type == DPNA_DATATYPE_STRING) {
    name[255] = 0;
    // The resolver takes plain characters, so a unit of 128 or more becomes '?'.
    for (int i = 0; name[i] != 0; ++i) host->push_back(name[i] < 128 ? static_cast<char>(name[i]) : '?');
  }
  DWORD value = 0;
  // The hostname lookup has overwritten size, so it must be set back to four bytes before the port
  // is read.
  size = sizeof(value);
  if (SUCCEEDED(address->GetComponentByName(DPNA_KEY_PORT, &value, &size, &type)) && type == DPNA_DATATYPE_DWORD) {
    // Refused rather than cut down: 65616 would otherwise silently become port 80. Port 0 passes,
    // and for a host means a free port chosen by the system.
    if (value > 0xFFFF) return false;
    *port = static_cast<uint16_t>(value);
  }
  return true;
}

// Spreads four 32-bit random numbers over the fields: b = 0x12345678 gives Data2 0x5678 and Data3
// 0x1234, while c and d fill four bytes each of Data4. Host uses the result as the session's
// identity, EnumHosts takes its first word as the search token.
GUID RandomGuid() {
  static std::random_device device;
  GUID g;
  g.Data1 = device();
  uint32_t b = device(), c = device(), d = device();
  g.Data2 = static_cast<uint16_t>(b);
  g.Data3 = static_cast<uint16_t>(b >> 16);
  for (int i = 0; i < 4; ++i) {
    g.Data4[i] = static_cast<uint8_t>(c >> (8 * i));
    g.Data4[4 + i] = static_cast<uint8_t>(d >> (8 * i));
  }
  return g;
}

}  // namespace

// Attaching makes the machine's work step reach this object. The machine must outlive it, since
// the destructor still logs through it and detaches from it.
DP8PeerObject::DP8PeerObject(DP8Machine* machine) : m_machine(machine) {
  EnsureEnet();
  m_machine->Attach(this);
}

// Shuts down without notifying the other side, which then has to notice the silence; Close is the
// call that says goodbye first.
DP8PeerObject::~DP8PeerObject() {
  ShutDownNetwork(false);
  if (m_enumSocket != ENET_SOCKET_NULL) enet_socket_destroy(m_enumSocket);
  ClearEvents();
  m_machine->Detach(this);
}

DWORD DP8PeerObject::Now() const { return m_machine->Now(); }

HRESULT DP8PeerObject::Initialize(void* userContext, PFNDPNMESSAGEHANDLER handler, DWORD) {
  if (handler == nullptr) return DPNERR_INVALIDPARAM;
  // After a Close made inside a handler, m_handler is already null but the session is still up
  // until Deliver finishes. The second test keeps a new Initialize out of that gap.
  if (m_handler != nullptr || m_closeAfterDeliver) return DPNERR_ALREADYINITIALIZED;
  m_handler = handler;
  m_context = userContext;
  m_role = kIdle;
  return DPN_OK;
}

// Takes over the event's packet, also when the event is refused. Player and session events pass
// even when the queue is at its limit, since losing one would leave the application with a wrong
// player list.
void DP8PeerObject::Push(Event&& e) {
  // Arrivals wait here while deliveries are held back (a level load); a peer that floods
  // must not exhaust memory meanwhile.
  if (e.messageId == DPN_MSGID_RECEIVE && m_events.size() - m_eventHead >= kMaxWaitingEvents) {
    if (!m_floodLogged) m_machine->Log("too many messages waiting for delivery: newer ones dropped");
    m_floodLogged = true;
    if (e.packet != nullptr) enet_packet_destroy(e.packet);
    return;
  }
  // An accepted event re-arms the log line, so an unbroken run of drops is logged once.
  m_floodLogged = false;
  m_events.push_back(std::move(e));
}

// Starts at m_eventHead because Deliver has taken the earlier events and frees their packets
// itself; starting at 0 would free those twice.
void DP8PeerObject::ClearEvents() {
  for (size_t i = m_eventHead; i < m_events.size(); ++i)
    if (m_events[i].packet != nullptr) enet_packet_destroy(m_events[i].packet);
  m_events.clear();
  m_eventHead = 0;
}

DP8PeerObject::Player* DP8PeerObject::FindPlayer(DPNID id) {
  // 0 is the all-players target and, in a connection, the mark of a joiner not yet admitted, so it
  // must not match a player.
  if (id == 0) return nullptr;
  for (auto& p : m_players)
    if (p.id == id) return &p;
  return nullptr;
}

DP8PeerObject::Connection* DP8PeerObject::FindConnection(uint32_t serial) {
  for (auto& c : m_connections)
    if (c.serial == serial) return &c;
  return nullptr;
}

// The peer's data field holds the connection's serial, not a pointer. ENet reuses its peer slots,
// so both serial and slot must match; a late event for a connection already dropped finds nothing
// and is ignored.
DP8PeerObject::Connection* DP8PeerObject::ConnectionOf(ENetPeer* peer) {
  uint32_t serial = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
  Connection* c = FindConnection(serial);
  return c != nullptr && c->peer == peer ? c : nullptr;
}

void DP8PeerObject::SendPacket(Connection* c, bool reliable) {
  // Callers rely on this test: they pass the result of FindConnection on without checking it, and
  // a peer that is already disconnecting is skipped quietly.
  if (c == nullptr || c->peer == nullptr || c->peer->state != ENET_PEER_STATE_CONNECTED) return;
  // ENet copies the bytes, so m_out can be sent to several peers in turn and then reused.
  ENetPacket* packet = enet_packet_create(m_out.data(), m_out.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet owns the packet once it is queued; if queueing fails it is still ours and has to be
  // destroyed.
  if (packet == nullptr || enet_peer_send(c->peer, 0, packet) != 0) {
    if (packet != nullptr) enet_packet_destroy(packet);
    m_machine->Log("send of %zu bytes to a peer failed", m_out.size());
    return;
  }
  m_machine->bytesSent += m_out.size();
  // Any packet counts as a sign of life, so this puts off the next keep-alive in CheckTimers.
  c->lastSent = Now();
}

// Sends what is in m_out to the admitted connections, leaving out the one with the given serial.
// Joiners still waiting for admission have player 0 and get nothing.
void DP8PeerObject::BroadcastPacket(uint32_t exceptSerial, bool reliable) {
  for (auto& c : m_connections)
    if (c.player != 0 && c.serial != exceptSerial) SendPacket(&c, reliable);
}

void DP8PeerObject::EncodeInfo(Writer& w, const Player& p) {
  WriteInfo(w, p.name.c_str(), p.data.data(), static_cast<uint16_t>(p.data.size()));
}

// Copies the decoded record, because the player must keep it after the packet has been freed.
static void AssignInfo(const Info& info, std::u16string* name, std::vector<uint8_t>* data) {
  *name = UnitsText(info.name, info.nameUnits);
  data->assign(info.data, info.data + info.dataSize);
}

// ---- sessions ----

HRESULT DP8PeerObject::Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* const* devices, DWORD deviceCount,
                            const void*, const void*, void*, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (desc == nullptr || desc->dwSize != sizeof(DPN_APPLICATION_DESC)) return DPNERR_INVALIDPARAM;
  if (m_role != kIdle) return DPNERR_ALREADYCONNECTED;
  std::string ignored;
  uint16_t port = kDefaultPort;
  // Only the port of the first device address is used; a hostname in it is read and ignored, as
  // the socket is bound to all interfaces.
  if (devices != nullptr && deviceCount > 0 && !ReadAddress(devices[0], &ignored, &port)) return DPNERR_INVALIDPARAM;

  ENetAddress bind{};
  bind.host = ENET_HOST_ANY;
  bind.port = port;
  m_host = enet_host_create(&bind, kEnetPeers, 1, 0, 0);
  if (m_host == nullptr) {
    m_machine->Log("cannot open UDP port %u to host", static_cast<unsigned>(port));
    return DPNERR_GENERIC;
  }
  if (m_machine->loopbackOnly) BindToLoopback(m_machine, m_host->socket);
  ENetAddress bound{};
  // Asked back from the socket because port 0 lets the system choose; listenPort then holds the
  // real number.
  enet_socket_get_address(m_host->socket, &bound);
  m_machine->listenPort = bound.port;
  RegisterIntercept(m_host, this);

  m_application = desc->guidApplication;
  m_instance = RandomGuid();
  // 0 and anything above kMaxPlayers both mean kMaxPlayers.
  m_maxPlayers = desc->dwMaxPlayers == 0 || desc->dwMaxPlayers > kMaxPlayers ? kMaxPlayers : desc->dwMaxPlayers;
  m_sessionName.clear();
  if (desc->pwszSessionName != nullptr) m_sessionName.assign(desc->pwszSessionName, NameUnits(desc->pwszSessionName));
  m_players.clear();
  m_connections.clear();
  Player self;
  // The counter is not reset between sessions of this object, so an id from an earlier session
  // does not come back.
  self.id = m_nextId++;
  self.flags = DPNPLAYER_LOCAL | DPNPLAYER_HOST;
  self.name = m_localName;
  self.data = m_localData;
  m_localId = m_hostId = self.id;
  m_players.push_back(self);
  m_role = kHosting;
  // The host learns of its own player like everyone else's: through a queued event at the next
  // delivery, not inside this call.
  Event e;
  e.messageId = DPN_MSGID_CREATE_PLAYER;
  e.id = self.id;
  Push(std::move(e));
  return DPN_OK;
}

HRESULT DP8PeerObject::Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address*,
                               const void*, const void*, const void*, DWORD, void*, void* asyncContext,
                               DPNHANDLE* asyncHandle, DWORD flags) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (desc == nullptr || desc->dwSize != sizeof(DPN_APPLICATION_DESC)) return DPNERR_INVALIDPARAM;
  if (m_role != kIdle) return DPNERR_ALREADYCONNECTED;
  std::string hostName;
  uint16_t port = kDefaultPort;
  if (!ReadAddress(host, &hostName, &port) || hostName.empty()) return DPNERR_INVALIDHOSTADDRESS;
  ENetAddress target{};
  target.port = port;
  // A name may need a lookup, and that blocks until it is answered or fails.
  if (enet_address_set_host(&target, hostName.c_str()) != 0) {
    m_machine->Log("cannot resolve host \"%s\"", hostName.c_str());
    return DPNERR_INVALIDHOSTADDRESS;
  }
  m_host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (m_host == nullptr) return DPNERR_GENERIC;
  if (m_machine->loopbackOnly) BindToLoopback(m_machine, m_host->socket);
  // The greeting number travels with ENet's connect request, and OnConnect on the host turns away
  // a connection without it.
  ENetPeer* peer = enet_host_connect(m_host, &target, 1, kMagic);
  if (peer == nullptr) {
    ShutDownNetwork(false);
    return DPNERR_GENERIC;
  }
  Connection c;
  c.serial = m_nextSerial++;
  c.peer = peer;
  c.since = c.lastHeard = c.lastSent = Now();
  // ConnectionOf reads the serial back from here; without it the host's answer would not be
  // matched to this connection.
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(c.serial));
  m_connections.push_back(std::move(c));
  m_application = desc->guidApplication;
  m_role = kConnecting;
  m_connectStarted = Now();
  // Marks the attempt as open. FinishConnect does nothing unless it finds this value, so the first
  // result stands.
  m_connectResult = DPNSUCCESS_PENDING;
  m_connectContext = asyncContext;
  m_connectHandle = m_nextHandle++;
  if (asyncHandle != nullptr) *asyncHandle = m_connectHandle;
  if ((flags & DPNCONNECT_SYNC) == 0) return DPNSUCCESS_PENDING;

  // Every turn is bounded by the connect and admission deadlines of CheckTimers.
  while (m_connectResult == DPNSUCCESS_PENDING) {
    // Service alone runs here, so the handler is not called for this peer's events during the
    // wait: CREATE_PLAYER and CONNECT_COMPLETE stay queued until the next delivery. With the
    // default settings the two deadlines add up to about 15 seconds.
    Service();
    if (m_connectResult != DPNSUCCESS_PENDING) break;
    if (m_machine->waitHook != nullptr) {
      m_machine->waitHook(m_machine->waitHookContext);
    } else if (m_host != nullptr) {
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;  // keep the CPU free between turns
      enet_socket_wait(m_host->socket, &condition, 10);
    }
  }
  return m_connectResult;
}

// Ends an attempt once, queueing CONNECT_COMPLETE with the local id, or 0 on failure. A failure
// also closes the network and returns to idle, so Connect can be called again without a new
// Initialize.
void DP8PeerObject::FinishConnect(HRESULT result) {
  if (m_connectResult != DPNSUCCESS_PENDING) return;
  m_connectResult = result;
  Event e;
  e.messageId = DPN_MSGID_CONNECT_COMPLETE;
  e.result = result;
  e.context = m_connectContext;
  e.id = SUCCEEDED(result) ? m_localId : 0;
  Push(std::move(e));
  if (FAILED(result)) {
    m_machine->Log("connect failed: 0x%08x", static_cast<unsigned>(result));
    ShutDownNetwork(true);
    m_players.clear();
    m_role = kIdle;
  }
}

// The role leaves kJoined or kHosting here, so a session yields one TERMINATE_SESSION event even
// if several causes meet.
void DP8PeerObject::EndSession(HRESULT reason) {
  if (m_role != kJoined && m_role != kHosting) return;
  Event e;
  e.messageId = DPN_MSGID_TERMINATE_SESSION;
  e.result = reason;
  Push(std::move(e));
  // Must run before the role changes: ShutDownNetwork reads the role to decide whether to send the
  // terminate packet and clear listenPort.
  ShutDownNetwork(true);
  m_players.clear();
  m_role = kEnded;
}

// Closes the ENet host and forgets the connections, telling the other side first if graceful.
// Without a host it merely empties the table, so a second call does no harm. Connection pointers
// held by the caller are invalid afterwards.
void DP8PeerObject::ShutDownNetwork(bool graceful) {
  if (m_host == nullptr) {
    m_connections.clear();
    return;
  }
  if (graceful) {
    bool hosting = m_role == kHosting;
    if (hosting) {
      Writer w(&m_out);
      w.U8(kTerminate);
      w.U32(static_cast<uint32_t>(DPNERR_HOSTTERMINATEDSESSION));
      for (auto& c : m_connections)
        if (c.player != 0) SendPacket(&c, true);
      enet_host_flush(m_host);  // a disconnect drops what is still queued
    }
    // The disconnect says it too, should the packet be lost; a client's tells the host at once.
    for (auto& c : m_connections)
      if (c.peer != nullptr) enet_peer_disconnect(c.peer, hosting ? kDisconnectTerminated : 0);
    // Nothing services this host again before it is destroyed, so the disconnects have to leave
    // now.
    enet_host_flush(m_host);
  }
  if (m_role == kHosting) m_machine->listenPort = 0;
  // A joiner's host was not registered, and for it this finds nothing to remove.
  UnregisterIntercept(m_host);
  enet_host_destroy(m_host);
  m_host = nullptr;
  m_connections.clear();
}

// The host's own handler gets a TERMINATE_SESSION event as well, at a later delivery. The data
// arguments are not sent on.
HRESULT DP8PeerObject::TerminateSession(const void*, DWORD, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (m_role != kHosting) return DPNERR_NOTHOST;
  EndSession(DPNERR_HOSTTERMINATEDSESSION);
  return DPN_OK;
}

HRESULT DP8PeerObject::Close(DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  // Cleared first: the loops in Deliver, AdmitJoiners and AnswerQueries test the handler and stop
  // when it is null.
  m_handler = nullptr;
  if (m_enumSocket != ENET_SOCKET_NULL) {
    enet_socket_destroy(m_enumSocket);
    m_enumSocket = ENET_SOCKET_NULL;
  }
  m_enumHandle = 0;
  // Inside a handler the delivery loop still walks the queue: it finishes the close.
  if (m_delivering) {
    m_closeAfterDeliver = true;
    return DPN_OK;
  }
  ShutDownNetwork(true);
  m_players.clear();
  m_queries.clear();
  ClearEvents();
  m_role = kIdle;
  return DPN_OK;
}

// Checks its arguments and stores nothing. The connection exists once a lobbied application's
// Initialize has put it into the machine.
HRESULT DP8PeerObject::RegisterLobby(DPNHANDLE lobby, IDirectPlay8LobbiedApplication* application, DWORD flags) {
  // Only the connection of the lobby that started this process exists.
  if (lobby == 0 || lobby != m_machine->lobbyConnection) {
    m_machine->Log("lobby registration refused: no lobby has that connection");
    return DPNERR_INVALIDHANDLE;
  }
  if (application == nullptr || (flags != DPNLOBBY_REGISTER && flags != DPNLOBBY_UNREGISTER))
    return DPNERR_INVALIDPARAM;
  return DPN_OK;
}

// ---- search ----

HRESULT DP8PeerObject::EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address*,
                                 const void*, DWORD, DWORD enumCount, DWORD retryInterval, DWORD timeOut,
                                 void* userContext, DPNHANDLE* asyncHandle, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (desc == nullptr || desc->dwSize != sizeof(DPN_APPLICATION_DESC)) return DPNERR_INVALIDPARAM;
  std::string hostName;
  uint16_t port = kDefaultPort;
  if (!ReadAddress(host, &hostName, &port)) return DPNERR_INVALIDHOSTADDRESS;
  ENetAddress target{};
  target.port = port;
  // No hostname means a search of the local network by broadcast; with one, the query goes to that
  // machine alone.
  if (hostName.empty()) {
    target.host = 0;
    if (m_machine->loopbackOnly)
      enet_address_set_host_ip(&target, "127.255.255.255");
    else
      target.host = ENET_HOST_BROADCAST;
  } else if (enet_address_set_host(&target, hostName.c_str()) != 0) {
    m_machine->Log("cannot resolve host \"%s\"", hostName.c_str());
    return DPNERR_INVALIDHOSTADDRESS;
  }
  // A new search replaces the running one. The search has a socket of its own, apart from the
  // session's ENet host.
  if (m_enumSocket != ENET_SOCKET_NULL) enet_socket_destroy(m_enumSocket);
  m_enumSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (m_enumSocket == ENET_SOCKET_NULL) return DPNERR_GENERIC;
  // ServiceSearch reads until nothing is left, which would hang on a blocking socket.
  enet_socket_set_option(m_enumSocket, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(m_enumSocket, ENET_SOCKOPT_BROADCAST, 1);
  if (m_machine->loopbackOnly) BindToLoopback(m_machine, m_enumSocket);
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  if (enet_socket_bind(m_enumSocket, &any) != 0) {
    enet_socket_destroy(m_enumSocket);
    m_enumSocket = ENET_SOCKET_NULL;
    return DPNERR_GENERIC;
  }
  m_application = desc->guidApplication;
  m_enumTarget = target;
  // Answers repeat this number, so replies to an earlier search or to somebody else's are
  // recognised and refused.
  m_enumToken = RandomGuid().Data1;
  m_enumContext = userContext;
  // 0 gives five queries, and 0xFFFFFFFF goes on without limit. With a count of 3 and an interval
  // of 1000 ms, queries leave at about 0, 1000 and 2000 ms; the socket keeps listening afterwards
  // until the time-out or a cancel.
  m_enumLeft = enumCount == 0 ? 5 : enumCount;
  m_enumInterval = retryInterval == 0 ? m_machine->enumRetryMs : retryInterval;
  m_enumTimeOut = timeOut == 0 ? 0xFFFFFFFFu : timeOut;
  m_enumStarted = Now();
  m_enumHandle = m_nextHandle++;
  if (asyncHandle != nullptr) *asyncHandle = m_enumHandle;
  SendEnumQuery();
  return DPNSUCCESS_PENDING;
}

void DP8PeerObject::SendEnumQuery() {
  if (m_enumLeft == 0) return;
  // A query is counted even if sending it fails, so a network that is down does not lengthen the
  // search.
  if (m_enumLeft != 0xFFFFFFFFu) --m_enumLeft;
  Writer w(&m_out);
  w.U32(kEnumQueryMagic);
  w.U16(kVersion);
  w.Guid(m_application);
  w.U32(m_enumToken);
  ENetBuffer buffer;
  buffer.data = m_out.data();
  buffer.dataLength = m_out.size();
  if (enet_socket_send(m_enumSocket, &m_enumTarget, &buffer, 1) < 0) m_machine->Log("search query could not be sent");
  m_enumLastSent = Now();
}

void DP8PeerObject::ServiceSearch() {
  if (m_enumSocket == ENET_SOCKET_NULL) return;
  uint8_t data[1500];
  // At most 64 datagrams are read per step, so a burst of answers cannot hold up the frame; the
  // rest wait in the socket.
  for (int n = 0; n < 64; ++n) {
    ENetAddress from{};
    ENetBuffer buffer;
    buffer.data = data;
    buffer.dataLength = sizeof(data);
    int got = enet_socket_receive(m_enumSocket, &from, &buffer, 1);
    if (got <= 0) break;
    EnumResponse r;
    char text[80];
    if (!DecodeEnumResponse(data, static_cast<size_t>(got), &r) || r.token != m_enumToken) {
      m_machine->Log("search answer from %s refused (%d bytes)", AddressText(from, text, sizeof(text)), got);
      continue;
    }
    Event e;
    e.messageId = DPN_MSGID_ENUM_HOSTS_RESPONSE;
    e.instance = r.instance;
    e.maxPlayers = r.maxPlayers;
    e.currentPlayers = r.currentPlayers;
    // Copied out, because data is a stack buffer that the next datagram overwrites.
    e.name = UnitsText(r.sessionName, r.sessionNameUnits);
    e.from = from;
    e.context = m_enumContext;
    Push(std::move(e));
  }
  DWORD now = Now();
  // Unsigned subtraction stays right when the millisecond clock wraps: started at 0xFFFFFF00 and
  // now 0x00000100 gives 512 ms.
  if (m_enumTimeOut != 0xFFFFFFFFu && now - m_enumStarted > m_enumTimeOut) {
    enet_socket_destroy(m_enumSocket);
    m_enumSocket = ENET_SOCKET_NULL;
    m_enumHandle = 0;
    return;
  }
  if (now - m_enumLastSent >= m_enumInterval) SendEnumQuery();
}

// Operations are chosen by kind through the flags or singly by handle. SendTo's handles are not
// recorded, so passing one here without a matching flag gives DPNERR_INVALIDHANDLE.
HRESULT DP8PeerObject::CancelAsyncOperation(DPNHANDLE handle, DWORD flags) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  bool all = (flags & DPNCANCEL_ALL_OPERATIONS) != 0;
  bool done = false;
  if (all || (flags & DPNCANCEL_ENUM) != 0 || (handle != 0 && handle == m_enumHandle)) {
    if (m_enumSocket != ENET_SOCKET_NULL) {
      enet_socket_destroy(m_enumSocket);
      m_enumSocket = ENET_SOCKET_NULL;
    }
    m_enumHandle = 0;
    done = true;
  }
  if (all || (flags & DPNCANCEL_CONNECT) != 0 || (handle != 0 && handle == m_connectHandle)) {
    // The handler still hears of it: FinishConnect queues CONNECT_COMPLETE with DPNERR_ABORTED. If
    // the attempt is already over, the cancel succeeds and changes nothing.
    if (m_role == kConnecting || m_role == kAwaitingWelcome) FinishConnect(DPNERR_ABORTED);
    done = true;
  }
  return done || handle == 0 ? DPN_OK : DPNERR_INVALIDHANDLE;
}

// ---- sends and player information ----

HRESULT DP8PeerObject::SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD, void*,
                              DPNHANDLE* asyncHandle, DWORD flags) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (m_role != kHosting && m_role != kJoined) return DPNERR_NOCONNECTION;
  if (buffers == nullptr || bufferCount == 0) return DPNERR_INVALIDPARAM;
  // The buffers are joined into one message, whose total must lie between 1 and kMaxPayload bytes.
  size_t size = 0;
  for (DWORD i = 0; i < bufferCount; ++i) {
    if (buffers[i].pBufferData == nullptr && buffers[i].dwBufferSize != 0) return DPNERR_INVALIDPARAM;
    size += buffers[i].dwBufferSize;
  }
  if (size == 0 || size > static_cast<size_t>(kMaxPayload)) return DPNERR_INVALIDPARAM;
  Player* to = target != 0 ? FindPlayer(target) : nullptr;
  if (target != 0 && to == nullptr) return DPNERR_INVALIDPLAYER;
  bool reliable = (flags & DPNSEND_GUARANTEED) != 0;

  // DPNSEND_NOLOOPBACK matters only when sending to all; a message addressed to the local player's
  // own id comes back regardless.
  bool loopback = target == m_localId || (target == 0 && (flags & DPNSEND_NOLOOPBACK) == 0);
  if (loopback) {
    // With null data ENet only allocates the room, and the loop below fills it. Using a packet
    // lets loopback messages share the ownership and delivery of those from the network.
    ENetPacket* copy = enet_packet_create(nullptr, size, 0);
    if (copy == nullptr) return DPNERR_OUTOFMEMORY;
    size_t at = 0;
    for (DWORD i = 0; i < bufferCount; ++i) {
      if (buffers[i].dwBufferSize != 0) std::memcpy(copy->data + at, buffers[i].pBufferData, buffers[i].dwBufferSize);
      at += buffers[i].dwBufferSize;
    }
    Event e;
    e.messageId = DPN_MSGID_RECEIVE;
    e.id = m_localId;
    e.packet = copy;
    e.size = static_cast<uint32_t>(size);
    Push(std::move(e));
  }
  if (target != m_localId) {
    Writer w(&m_out);
    w.U8(m_role == kHosting ? kRelay : kSend);
    // The id means the target in a kSend and the sender in a kRelay. When player 3 sends to player
    // 5, the kSend carries 5 and the host passes it on as a kRelay carrying 3.
    w.U32(m_role == kHosting ? m_localId : target);
    w.U8(reliable ? kFlagGuaranteed : 0);
    for (DWORD i = 0; i < bufferCount; ++i) w.Bytes(buffers[i].pBufferData, buffers[i].dwBufferSize);
    if (m_role == kJoined)
      SendPacket(m_connections.empty() ? nullptr : &m_connections[0], reliable);
    else if (target == 0)
      BroadcastPacket(0, reliable);
    else
      SendPacket(FindConnection(to->serial), reliable);
    if ((flags & DPNSEND_COMPLETEONPROCESS) != 0 && m_host != nullptr) enet_host_flush(m_host);
  }
  // The number identifies nothing later on: no completion event is queued for a send, and the
  // message has been handed over by now.
  if (asyncHandle != nullptr) *asyncHandle = m_nextHandle++;
  return (flags & DPNSEND_SYNC) != 0 ? DPN_OK : DPNSUCCESS_PENDING;
}

HRESULT DP8PeerObject::SetPeerInfo(const DPN_PLAYER_INFO* info, void*, DPNHANDLE*, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (info == nullptr || info->dwSize != sizeof(DPN_PLAYER_INFO)) return DPNERR_INVALIDPARAM;
  // Checked before anything is stored, so a refused call leaves both name and data as they were.
  if ((info->dwInfoFlags & DPNINFO_DATA) != 0 &&
      (info->dwDataSize > static_cast<DWORD>(kMaxInfoData) || (info->pvData == nullptr && info->dwDataSize != 0)))
    return DPNERR_INVALIDPARAM;
  if ((info->dwInfoFlags & DPNINFO_NAME) != 0) {
    m_localName.clear();
    if (info->pwszName != nullptr) m_localName.assign(info->pwszName, NameUnits(info->pwszName));
  }
  if ((info->dwInfoFlags & DPNINFO_DATA) != 0) {
    const uint8_t* data = static_cast<const uint8_t*>(info->pvData);
    m_localData.assign(data, data + info->dwDataSize);
  }
  Player* self = FindPlayer(m_localId);
  // Outside a session the values are only remembered; Host puts them into its own player and
  // OnConnect into the hello.
  if (self == nullptr || (m_role != kHosting && m_role != kJoined)) return DPN_OK;
  self->name = m_localName;
  self->data = m_localData;
  Writer w(&m_out);
  if (m_role == kHosting) {
    w.U8(kInfoUpdate);
    w.U32(m_localId);
    EncodeInfo(w, *self);
    BroadcastPacket(0, true);
  } else {
    // Carries no id, because the host knows the sender by its connection and adds the id when it
    // passes the change on.
    w.U8(kInfo);
    EncodeInfo(w, *self);
    SendPacket(m_connections.empty() ? nullptr : &m_connections[0], true);
  }
  // Queued here because the host leaves the sender out when it spreads the change, so no echo will
  // come.
  Event e;
  e.messageId = DPN_MSGID_PEER_INFO;
  e.id = m_localId;
  Push(std::move(e));
  return DPN_OK;
}

HRESULT DP8PeerObject::GetPeerInfo(DPNID id, DPN_PLAYER_INFO* info, DWORD* size, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (size == nullptr) return DPNERR_INVALIDPARAM;
  Player* p = FindPlayer(id);
  if (p == nullptr) return DPNERR_INVALIDPLAYER;
  // The block holds the structure, the name with its terminator, then the data. For u"Ann" and 10
  // data bytes that is the structure plus 8 plus 10 bytes.
  size_t need = sizeof(DPN_PLAYER_INFO) + (p->name.size() + 1) * sizeof(char16_t) + p->data.size();
  if (info == nullptr || *size < need) {
    *size = static_cast<DWORD>(need);
    return DPNERR_BUFFERTOOSMALL;
  }
  // Tested after the size, so a first call that only asks for the size needs no prepared
  // structure; the second call must have dwSize set.
  if (info->dwSize != sizeof(DPN_PLAYER_INFO)) return DPNERR_INVALIDPARAM;
  char16_t* name = reinterpret_cast<char16_t*>(info + 1);
  std::memcpy(name, p->name.data(), p->name.size() * sizeof(char16_t));
  name[p->name.size()] = 0;
  uint8_t* data = reinterpret_cast<uint8_t*>(name + p->name.size() + 1);
  if (!p->data.empty()) std::memcpy(data, p->data.data(), p->data.size());
  info->dwInfoFlags = DPNINFO_NAME | DPNINFO_DATA;
  info->pwszName = name;
  info->pvData = p->data.empty() ? nullptr : data;
  info->dwDataSize = static_cast<DWORD>(p->data.size());
  info->dwPlayerFlags = p->flags;
  return DPN_OK;
}

HRESULT DP8PeerObject::DestroyPeer(DPNID id, const void*, DWORD, DWORD) {
  if (m_handler == nullptr) return DPNERR_UNINITIALIZED;
  if (m_role != kHosting) return DPNERR_NOTHOST;
  Player* p = FindPlayer(id);
  if (p == nullptr || id == m_localId) return DPNERR_INVALIDPLAYER;
  Connection* c = FindConnection(p->serial);
  if (c != nullptr) {
    Writer w(&m_out);
    w.U8(kTerminate);
    w.U32(static_cast<uint32_t>(DPNERR_HOSTTERMINATEDSESSION));
    SendPacket(c, true);
    // Cleared before the drop, so that broadcasts skip this connection and the later disconnect
    // event does not remove the player a second time.
    c->player = 0;
    DropConnection(c, false);
  }
  RemovePlayer(id, 0, true);
  return DPN_OK;
}

// Removes the player, queues DESTROY_PLAYER and, on a host, tells the others. An unknown id does
// nothing. Callers first drop the player's connection or clear its player field, so that the news
// is not sent to the one who left.
void DP8PeerObject::RemovePlayer(DPNID id, DWORD reason, bool tellOthers) {
  for (size_t i = 0; i < m_players.size(); ++i) {
    if (m_players[i].id != id) continue;
    m_players.erase(m_players.begin() + static_cast<long>(i));
    Event e;
    e.messageId = DPN_MSGID_DESTROY_PLAYER;
    e.id = id;
    e.result = static_cast<HRESULT>(reason);
    Push(std::move(e));
    if (tellOthers && m_role == kHosting) {
      Writer w(&m_out);
      w.U8(kPlayerRemove);
      w.U32(id);
      BroadcastPacket(0, true);
    }
    return;
  }
}

// With now set, the peer is reset without notice and its entry erased, so c must not be used
// afterwards. Otherwise ENet first delivers what is queued, such as a refusal, and the entry stays
// until the disconnect event arrives.
void DP8PeerObject::DropConnection(Connection* c, bool now) {
  if (c->peer != nullptr) {
    if (now)
      enet_peer_reset(c->peer);
    else
      enet_peer_disconnect_later(c->peer, 0);
  }
  if (now) {
    uint32_t serial = c->serial;
    for (size_t i = 0; i < m_connections.size(); ++i)
      if (m_connections[i].serial == serial) {
        m_connections.erase(m_connections.begin() + static_cast<long>(i));
        break;
      }
  } else {
    // Takes the leaving joiner out of AdmitJoiners' reach while its entry waits for the
    // disconnect.
    c->helloSeen = false;
    c->helloInfo.clear();
  }
}

// ---- the work step ----

void DP8PeerObject::Service() {
  ENetEvent e;
  // The host is tested on each turn, since an event handled below may end the session and destroy
  // it. The guard keeps a steady stream of packets from holding the step forever.
  for (int guard = 0; m_host != nullptr && guard < 4096; ++guard) {
    int got = enet_host_service(m_host, &e, 0);
    if (got < 0) {
      m_machine->Log("network service failed");
      break;
    }
    if (got == 0) break;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: OnConnect(e); break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(e); break;
      case ENET_EVENT_TYPE_RECEIVE: OnReceive(e); break;
      default: break;
    }
  }
  ServiceSearch();
  // Comes after the receiving above on purpose: after a long frame the waiting packets first
  // refresh lastHeard, or live peers would be dropped as silent.
  CheckTimers();
  if (m_host != nullptr) enet_host_flush(m_host);
}

void DP8PeerObject::OnConnect(const ENetEvent& e) {
  char text[80];
  if (m_role == kHosting) {
    if (e.data != kMagic) {
      m_machine->Log("connection from %s without this layer's greeting refused",
                     AddressText(e.peer->address, text, sizeof(text)));
      enet_peer_disconnect_now(e.peer, 0);
      return;
    }
    Connection c;
    c.serial = m_nextSerial++;
    c.peer = e.peer;
    c.since = c.lastHeard = c.lastSent = Now();
    e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(c.serial));
    // Equal minimum and maximum make ENet give up on unacknowledged packets at the same limit that
    // CheckTimers applies to silence; 0 keeps ENet's default for its retry limit.
    enet_peer_timeout(e.peer, 0, m_machine->peerTimeoutMs, m_machine->peerTimeoutMs);
    // The entry starts with player 0: it can receive no broadcasts and may send nothing but its
    // hello until AdmitJoiners gives it an id.
    m_connections.push_back(std::move(c));
    return;
  }
  Connection* c = ConnectionOf(e.peer);
  if (m_role != kConnecting || c == nullptr) {
    enet_peer_disconnect_now(e.peer, 0);
    return;
  }
  enet_peer_timeout(e.peer, 0, m_machine->peerTimeoutMs, m_machine->peerTimeoutMs);
  c->lastHeard = Now();
  m_role = kAwaitingWelcome;
  // Restarts the clock, so that admission gets its full time however long the connection took.
  m_connectStarted = Now();
  Writer w(&m_out);
  w.U8(kHello);
  w.U32(kMagic);
  w.U16(kVersion);
  w.Guid(m_application);
  WriteInfo(w, m_localName.c_str(), m_localData.data(), static_cast<uint16_t>(m_localData.size()));
  SendPacket(c, true);
}

void DP8PeerObject::OnDisconnect(const ENetEvent& e) {
  Connection* c = ConnectionOf(e.peer);
  if (c == nullptr) return;
  if (m_role == kHosting) {
    // Read before DropConnection erases the entry that c points to.
    DPNID player = c->player;
    DropConnection(c, true);
    if (player != 0) {
      m_machine->Log("player %u left", static_cast<unsigned>(player));
      RemovePlayer(player, 0, true);
    }
    return;
  }
  if (m_role == kConnecting || m_role == kAwaitingWelcome) {
    // The role tells the two failures apart: before ENet's connection stood there was no host to
    // reach, afterwards the host closed it without a welcome.
    FinishConnect(m_role == kConnecting ? DPNERR_NOCONNECTION : DPNERR_HOSTREJECTEDCONNECTION);
  } else if (m_role == kJoined) {
    // The number sent with the disconnect still reveals a deliberate end if the terminate packet
    // was not received.
    bool ended = e.data == kDisconnectTerminated;
    m_machine->Log(ended ? "host ended the session" : "connection to the host lost");
    EndSession(ended ? DPNERR_HOSTTERMINATEDSESSION : DPNERR_CONNECTIONLOST);
  }
}

// Owns the received packet: it is destroyed here or passed to HostReceive or ClientReceive, which
// free it or move it into an event.
void DP8PeerObject::OnReceive(const ENetEvent& e) {
  Connection* c = ConnectionOf(e.peer);
  if (c == nullptr) {
    enet_packet_destroy(e.packet);
    return;
  }
  // Counts before decoding, so even a malformed packet shows that the peer is alive.
  c->lastHeard = Now();
  m_machine->bytesReceived += e.packet->dataLength;
  if (m_role == kHosting && Floods(c, e.packet->dataLength)) {
    // Whatever the flood holds, the others must not wait behind it or be relayed it.
    enet_packet_destroy(e.packet);
    DPNID player = c->player;
    char text[80];
    m_machine->Log("%s (player %u) sent over %u packets or %u bytes within %u ms: flood cut off",
                   AddressText(e.peer->address, text, sizeof(text)), static_cast<unsigned>(player),
                   static_cast<unsigned>(m_machine->floodPackets), static_cast<unsigned>(m_machine->floodBytes),
                   static_cast<unsigned>(m_machine->floodWindowMs));
    DropConnection(c, true);
    if (player != 0) RemovePlayer(player, 0, true);
    return;
  }
  Packet p;
  if (!DecodePacket(e.packet->data, e.packet->dataLength, &p)) {
    char text[80];
    m_machine->Log("malformed packet of %zu bytes (kind %u) from %s dropped", e.packet->dataLength,
                   e.packet->dataLength > 0 ? static_cast<unsigned>(e.packet->data[0]) : 0u,
                   AddressText(e.peer->address, text, sizeof(text)));
    enet_packet_destroy(e.packet);
    return;
  }
  if (m_role == kHosting)
    HostReceive(c, e.packet, p);
  else
    ClientReceive(e.packet, p);
}

// Counts in fixed windows that begin with a packet, not in a sliding one. With the defaults the
// 5000th packet within 1000 ms still passes and the 5001st is a flood; exactly 4 MiB passes too.
bool DP8PeerObject::Floods(Connection* c, size_t bytes) {
  DWORD now = Now();
  if (c->windowPackets == 0 || now - c->windowStart >= m_machine->floodWindowMs) {
    c->windowStart = now;
    c->windowPackets = 0;
    c->windowBytes = 0;
  }
  ++c->windowPackets;
  c->windowBytes += static_cast<uint32_t>(bytes);
  return c->windowPackets > m_machine->floodPackets || c->windowBytes > m_machine->floodBytes;
}

void DP8PeerObject::HostReceive(Connection* c, ENetPacket* packet, const Packet& p) {
  // One hello is all that is accepted before admission; another kind of packet, or a second hello,
  // ends the connection.
  if (c->player == 0) {
    if (p.kind != kHello || c->helloSeen) {
      m_machine->Log("joiner sent a %s packet before being admitted: dropped", KindName(p.kind));
      enet_packet_destroy(packet);
      DropConnection(c, false);
      return;
    }
    if (p.guid != m_application || p.version != kVersion) {
      m_machine->Log("joiner of another application or version refused");
      Writer w(&m_out);
      w.U8(kRefuse);
      w.U32(static_cast<uint32_t>(DPNERR_INVALIDAPPLICATION));
      SendPacket(c, true);
      enet_packet_destroy(packet);
      DropConnection(c, false);
      return;
    }
    // The hello is only kept here, since admission asks the handler and that must wait for
    // Deliver. The record is copied because the packet is freed.
    c->helloSeen = true;
    c->helloInfo.assign(p.info.raw, p.info.raw + p.info.rawSize);
    enet_packet_destroy(packet);
    return;
  }
  DPNID sender = c->player;
  switch (p.kind) {
    case kSend: {
      bool reliable = (p.flags & kFlagGuaranteed) != 0;
      // A null to stands for everyone when the id is 0 and for an unknown player otherwise; the
      // next test separates the two.
      Player* to = p.id != 0 ? FindPlayer(p.id) : nullptr;
      if (p.id == sender || (p.id != 0 && to == nullptr)) {
        m_machine->Log("player %u sent to player %u, who is not another player: dropped", static_cast<unsigned>(sender),
                       static_cast<unsigned>(p.id));
        break;
      }
      if (p.id != m_localId) {
        // The relay carries the sender this host knows, whatever the joiner may claim.
        Writer w(&m_out);
        w.U8(kRelay);
        w.U32(sender);
        w.U8(p.flags & kFlagGuaranteed);
        w.Bytes(p.payload, p.payloadSize);
        if (p.id == 0)
          BroadcastPacket(c->serial, reliable);
        else
          SendPacket(FindConnection(to->serial), reliable);
      }
      if (p.id == 0 || p.id == m_localId) {
        Event e;
        e.messageId = DPN_MSGID_RECEIVE;
        e.id = sender;
        e.packet = packet;
        // The packet itself moves into the event, with the payload's place in it, instead of being
        // copied. That is why this branch returns past the destroy at the end.
        e.offset = static_cast<uint32_t>(p.payload - packet->data);
        e.size = p.payloadSize;
        Push(std::move(e));
        return;
      }
      break;
    }
    case kInfo: {
      Player* pl = FindPlayer(sender);
      if (pl == nullptr) break;
      AssignInfo(p.info, &pl->name, &pl->data);
      Writer w(&m_out);
      w.U8(kInfoUpdate);
      w.U32(sender);
      EncodeInfo(w, *pl);
      // The sender is left out: its own SetPeerInfo has already queued the change there.
      BroadcastPacket(c->serial, true);
      Event e;
      e.messageId = DPN_MSGID_PEER_INFO;
      e.id = sender;
      Push(std::move(e));
      break;
    }
    // Nothing to do, as OnReceive has already noted the time.
    case kKeepAlive: break;
    default:
      m_machine->Log("player %u sent a %s packet, which only a host sends: dropped", static_cast<unsigned>(sender),
                     KindName(p.kind));
      break;
  }
  enet_packet_destroy(packet);
}

void DP8PeerObject::ClientReceive(ENetPacket* packet, const Packet& p) {
  if (m_role == kAwaitingWelcome) {
    if (p.kind == kRefuse) {
      m_machine->Log("host refused this joiner: 0x%08x", static_cast<unsigned>(p.reason));
      enet_packet_destroy(packet);
      // A reason that is not a failure code is replaced; otherwise FinishConnect would report
      // success for a joiner who was refused.
      FinishConnect(FAILED(p.reason) ? p.reason : DPNERR_HOSTREJECTEDCONNECTION);
      return;
    }
    if (p.kind == kWelcome) {
      // The welcome is checked as a whole before any of it is stored: it must list this player and
      // the host, as two different ids, and list no id twice. FindPlayer depends on unique ids.
      bool selfListed = false, hostListed = false, unique = true;
      for (int i = 0; i < p.playerCount; ++i) {
        selfListed |= p.players[i].id == p.id;
        hostListed |= p.players[i].id == p.hostId;
        for (int j = 0; j < i; ++j) unique &= p.players[j].id != p.players[i].id;
      }
      if (!selfListed || !hostListed || !unique || p.id == p.hostId) {
        m_machine->Log("host's welcome lists the players wrongly: joining abandoned");
        enet_packet_destroy(packet);
        FinishConnect(DPNERR_GENERIC);
        return;
      }
      m_localId = p.id;
      m_hostId = p.hostId;
      m_maxPlayers = p.maxPlayers;
      m_instance = p.guid;
      m_sessionName = UnitsText(p.sessionName, p.sessionNameUnits);
      m_players.clear();
      for (int i = 0; i < p.playerCount; ++i) {
        Player pl;
        pl.id = p.players[i].id;
        // Derived from the two ids rather than from the packet, as "local" means a different
        // player on each machine.
        pl.flags = (pl.id == m_hostId ? DPNPLAYER_HOST : 0u) | (pl.id == m_localId ? DPNPLAYER_LOCAL : 0u);
        AssignInfo(p.players[i].info, &pl.name, &pl.data);
        m_players.push_back(std::move(pl));
      }
      // A nonzero player marks the connection as admitted, which starts keep-alives to the host.
      m_connections[0].player = m_hostId;
      m_role = kJoined;
      // Queued before FinishConnect, so the application knows the whole player list, itself
      // included, by the time CONNECT_COMPLETE arrives.
      for (auto& pl : m_players) {
        Event e;
        e.messageId = DPN_MSGID_CREATE_PLAYER;
        e.id = pl.id;
        Push(std::move(e));
      }
      enet_packet_destroy(packet);
      FinishConnect(DPN_OK);
      return;
    }
    if (p.kind != kKeepAlive) m_machine->Log("host sent a %s packet before its welcome: dropped", KindName(p.kind));
    enet_packet_destroy(packet);
    return;
  }
  if (m_role != kJoined) {
    enet_packet_destroy(packet);
    return;
  }
  switch (p.kind) {
    case kPlayerAdd:
      // A known id or a full table is refused, keeping ids unique and the table within
      // kMaxPlayers.
      if (FindPlayer(p.id) != nullptr || m_players.size() >= static_cast<size_t>(kMaxPlayers)) {
        m_machine->Log("host added player %u, who cannot be added: dropped", static_cast<unsigned>(p.id));
      } else {
        Player pl;
        pl.id = p.id;
        AssignInfo(p.info, &pl.name, &pl.data);
        m_players.push_back(std::move(pl));
        Event e;
        e.messageId = DPN_MSGID_CREATE_PLAYER;
        e.id = p.id;
        Push(std::move(e));
      }
      break;
    case kPlayerRemove:
      // The host and the local player do not leave this way; their going ends the session through
      // a terminate packet, a disconnect or silence.
      if (p.id != m_localId && p.id != m_hostId) RemovePlayer(p.id, 0, false);
      break;
    case kRelay: {
      if (p.id == m_localId || FindPlayer(p.id) == nullptr) {
        m_machine->Log("message relayed from player %u, who is not another player: dropped",
                       static_cast<unsigned>(p.id));
        break;
      }
      Event e;
      e.messageId = DPN_MSGID_RECEIVE;
      e.id = p.id;
      e.packet = packet;
      e.offset = static_cast<uint32_t>(p.payload - packet->data);
      e.size = p.payloadSize;
      Push(std::move(e));
      // The event owns the packet now, so the destroy at the end must be skipped.
      return;
    }
    case kInfoUpdate: {
      Player* pl = FindPlayer(p.id);
      if (pl == nullptr) break;
      AssignInfo(p.info, &pl->name, &pl->data);
      Event e;
      e.messageId = DPN_MSGID_PEER_INFO;
      e.id = p.id;
      Push(std::move(e));
      break;
    }
    case kTerminate:
      enet_packet_destroy(packet);
      m_machine->Log("host ended the session");
      EndSession(DPNERR_HOSTTERMINATEDSESSION);
      return;
    case kKeepAlive: break;
    default: m_machine->Log("host sent a %s packet out of place: dropped", KindName(p.kind)); break;
  }
  enet_packet_destroy(packet);
}

void DP8PeerObject::CheckTimers() {
  DWORD now = Now();
  if (m_role == kConnecting && now - m_connectStarted > m_machine->connectTimeoutMs) {
    m_machine->Log("no answer from the host within %u ms", static_cast<unsigned>(m_machine->connectTimeoutMs));
    FinishConnect(DPNERR_TIMEDOUT);
    // FinishConnect has closed the network and changed the role, so the remaining checks no longer
    // apply.
    return;
  }
  if (m_role == kAwaitingWelcome && now - m_connectStarted > m_machine->admissionTimeoutMs) {
    m_machine->Log("host did not admit this joiner within %u ms", static_cast<unsigned>(m_machine->admissionTimeoutMs));
    FinishConnect(DPNERR_TIMEDOUT);
    return;
  }
  // A host with nothing to say still sends keep-alives. With the defaults, one a second against a
  // limit of ten, several may be lost before the session is given up.
  if (m_role == kJoined && !m_connections.empty() && now - m_connections[0].lastHeard > m_machine->peerTimeoutMs) {
    m_machine->Log("host silent for %u ms: session lost", static_cast<unsigned>(now - m_connections[0].lastHeard));
    EndSession(DPNERR_CONNECTIONLOST);
    return;
  }
  if (m_role == kHosting) {
    // The index moves on only when the entry stays: a drop erases it and the next connection
    // slides into the same place.
    for (size_t i = 0; i < m_connections.size();) {
      Connection& c = m_connections[i];
      // Measured from the start of the connection, so a joiner cannot stretch its time by sending.
      if (c.player == 0 && now - c.since > m_machine->admissionTimeoutMs) {
        m_machine->Log("joiner not admitted within %u ms: dropped",
                       static_cast<unsigned>(m_machine->admissionTimeoutMs));
        DropConnection(&c, true);
        continue;
      }
      if (c.player != 0 && now - c.lastHeard > m_machine->peerTimeoutMs) {
        // Copied because c refers into the table and is invalid after the drop.
        DPNID player = c.player;
        m_machine->Log("player %u silent for %u ms: dropped", static_cast<unsigned>(player),
                       static_cast<unsigned>(now - c.lastHeard));
        DropConnection(&c, true);
        RemovePlayer(player, 0, true);
        continue;
      }
      ++i;
    }
  }
  if (m_role == kHosting || m_role == kJoined) {
    // Encoded once and sent to whoever is due. It goes unreliably: a lost one is made good by the
    // next.
    Writer w(&m_out);
    w.U8(kKeepAlive);
    for (auto& c : m_connections)
      if (c.player != 0 && now - c.lastSent >= m_machine->keepAliveMs) SendPacket(&c, false);
  }
}

void DP8PeerObject::AdmitJoiners() {
  if (m_role != kHosting) return;
  // Serials are collected instead of pointers, because the handler called below may change the
  // connection table.
  uint32_t serials[kEnetPeers];
  size_t count = 0;
  for (auto& c : m_connections)
    if (c.player == 0 && c.helloSeen && count < kEnetPeers) serials[count++] = c.serial;
  for (size_t i = 0; i < count && m_handler != nullptr && m_role == kHosting; ++i) {
    Connection* c = FindConnection(serials[i]);
    if (c == nullptr || !c->helloSeen) continue;
    HRESULT refusal = DPN_OK;
    // A full session refuses before the application hears of the joiner.
    if (m_players.size() >= m_maxPlayers) {
      refusal = DPNERR_SESSIONFULL;
      m_machine->Log("joiner refused: the session is full (%zu of %u)", m_players.size(),
                     static_cast<unsigned>(m_maxPlayers));
    } else if (m_nextId == 0xFFFFFFFFu) {
      refusal = DPNERR_CANTCREATEPLAYER;
    } else {
      DPNMSG_INDICATE_CONNECT m{};
      m.dwSize = sizeof(m);
      if (FAILED(m_handler(m_context, DPN_MSGID_INDICATE_CONNECT, &m))) {
        refusal = DPNERR_HOSTREJECTEDCONNECTION;
        m_machine->Log("joiner refused by the application");
      }
      c = FindConnection(serials[i]);  // the handler may have changed the table
      // The handler may have closed the session or lost this joiner; then there is nobody to
      // answer.
      if (c == nullptr || m_role != kHosting) continue;
    }
    if (FAILED(refusal)) {
      Writer w(&m_out);
      w.U8(kRefuse);
      w.U32(static_cast<uint32_t>(refusal));
      SendPacket(c, true);
      // Lets the refusal packet go out before the connection closes, so the joiner learns the
      // reason.
      DropConnection(c, false);
      continue;
    }
    Player pl;
    pl.id = m_nextId++;
    pl.serial = c->serial;
    Packet hello;
    {
      // The stored record was checked on arrival; read it back the same way.
      std::vector<uint8_t> record;
      // The hello's stored bytes are just the player record; with the kind byte of kInfo in front
      // they form a packet that DecodePacket can read.
      record.push_back(kInfo);
      record.insert(record.end(), c->helloInfo.begin(), c->helloInfo.end());
      if (DecodePacket(record.data(), record.size(), &hello)) AssignInfo(hello.info, &pl.name, &pl.data);
    }
    c->player = pl.id;
    c->helloSeen = false;
    c->helloInfo.clear();
    // The joiner may have waited long while deliveries were held back, so its silence is counted
    // afresh from here.
    c->lastHeard = Now();
    // Added before the welcome is written, because the joiner abandons a welcome that does not
    // list itself.
    m_players.push_back(pl);

    Writer w(&m_out);
    w.U8(kWelcome);
    w.U32(pl.id);
    w.U32(m_localId);
    w.U32(m_maxPlayers);
    w.Guid(m_instance);
    w.U16(static_cast<uint16_t>(m_sessionName.size()));
    w.Units(m_sessionName.c_str(), static_cast<uint16_t>(m_sessionName.size()));
    w.U8(static_cast<uint8_t>(m_players.size()));
    for (auto& other : m_players) {
      w.U32(other.id);
      // Only the host flag is sent, since DPNPLAYER_LOCAL holds just for this machine.
      w.U32(other.flags & DPNPLAYER_HOST);
      EncodeInfo(w, other);
    }
    SendPacket(c, true);
    Writer add(&m_out);
    add.U8(kPlayerAdd);
    add.U32(pl.id);
    EncodeInfo(add, pl);
    // The newcomer is left out because the welcome told it everything. If a fourth player joins a
    // host and two clients, its welcome lists four players and the two clients get one kPlayerAdd
    // each.
    BroadcastPacket(c->serial, true);
    Event e;
    e.messageId = DPN_MSGID_CREATE_PLAYER;
    e.id = pl.id;
    Push(std::move(e));
  }
}

// Sees a datagram on the host's port before ENet does. Searches share that port and are taken out
// here; what is left goes on to ENet unless it is unreadable.
int DP8PeerObject::Intercept(ENetHost* host) {
  const uint8_t* data = host->receivedData;
  size_t size = host->receivedDataLength;
  char text[80];
  if (IsEnumDatagram(data, size)) {
    EnumQuery q;
    if (!DecodeEnumQuery(data, size, &q)) {
      m_machine->Log("malformed search datagram of %zu bytes from %s dropped", size,
                     AddressText(host->receivedAddress, text, sizeof(text)));
    } else if (m_role == kHosting && q.application == m_application) {
      // Only queued, since the application has to be asked and the handler may not run here. A
      // search for another application, or one arriving while not hosting, gets no answer.
      if (m_queries.size() < kMaxQueries)
        m_queries.push_back({host->receivedAddress, q.token});
      else
        m_machine->Log("too many search queries waiting: one from %s dropped",
                       AddressText(host->receivedAddress, text, sizeof(text)));
    }
    return 1;
  }
  // What ENet would only discard quietly is logged here: too short for its header, or no
  // command it knows.
  size_t header = 2;
  // ENet's header is two bytes in network order, plus two more if the sent-time flag is set. A
  // command needs at least four bytes behind it, so a datagram with a sent time must have eight.
  if (size >= 2 && (data[0] << 8 | data[1]) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) header += 2;
  bool garbage = size < header + 4;
  if (!garbage) {
    unsigned command = data[header] & ENET_PROTOCOL_COMMAND_MASK;
    garbage = command == 0 || command >= ENET_PROTOCOL_COMMAND_COUNT;
  }
  if (garbage) {
    m_machine->Log("unreadable datagram of %zu bytes from %s dropped", size,
                   AddressText(host->receivedAddress, text, sizeof(text)));
    return 1;
  }
  // ENet turns away a connection it has no room for without a word: say so, once per caller.
  if ((data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT) {
    bool room = false;
    for (size_t i = 0; i < host->peerCount && !room; ++i) room = host->peers[i].state == ENET_PEER_STATE_DISCONNECTED;
    const ENetAddress& from = host->receivedAddress;
    // A caller without success repeats its request, so the last address turned away is remembered
    // and not logged again until another comes between.
    if (!room && (from.host != m_lastTurnedAway.host || from.port != m_lastTurnedAway.port)) {
      m_lastTurnedAway = from;
      m_machine->Log("connection from %s turned away: no room for another", AddressText(from, text, sizeof(text)));
    }
  }
  return 0;
}

void DP8PeerObject::AnswerQueries() {
  // Searches queued before the session ended are forgotten, as there is no longer a session to
  // describe.
  if (m_role != kHosting) {
    m_queries.clear();
    return;
  }
  for (size_t i = 0; i < m_queries.size() && m_handler != nullptr && m_host != nullptr; ++i) {
    DPNMSG_ENUM_HOSTS_QUERY m{};
    m.dwSize = sizeof(m);
    if (FAILED(m_handler(m_context, DPN_MSGID_ENUM_HOSTS_QUERY, &m))) {
      char text[80];
      m_machine->Log("search from %s not answered: the application refused it",
                     AddressText(m_queries[i].from, text, sizeof(text)));
      continue;
    }
    // The handler may have ended the session, and its socket with it.
    if (m_host == nullptr || m_role != kHosting) break;
    Writer w(&m_out);
    w.U32(kEnumResponseMagic);
    w.U16(kVersion);
    w.U32(m_queries[i].token);
    w.Guid(m_instance);
    w.U32(m_maxPlayers);
    w.U32(static_cast<uint32_t>(m_players.size()));
    w.U16(static_cast<uint16_t>(m_sessionName.size()));
    w.Units(m_sessionName.c_str(), static_cast<uint16_t>(m_sessionName.size()));
    ENetBuffer buffer;
    buffer.data = m_out.data();
    buffer.dataLength = m_out.size();
    // Sent from the session's own socket, outside ENet's protocol, so the address the searcher
    // sees on the answer is the one to connect to.
    enet_socket_send(m_host->socket, &m_queries[i].from, &buffer, 1);
  }
  m_queries.clear();
}

void DP8PeerObject::Deliver() {
  // A delivery begun inside a handler would overtake the event being handled, so it does nothing.
  if (m_handler == nullptr || m_delivering) return;
  AddRef();  // a handler may release this object
  m_delivering = true;
  // Comes before the queue is walked, so a newcomer's CREATE_PLAYER is handed over in the same
  // delivery.
  AdmitJoiners();
  AnswerQueries();
  while (m_handler != nullptr && m_eventHead < m_events.size()) {
    // Moved out of the queue because the handler may send or set information, which pushes events
    // and can move the queue's storage. Such new events are still handed over by this loop.
    Event e = std::move(m_events[m_eventHead++]);
    HRESULT answer = DPN_OK;
    // Every message record starts with its own size; the rest is the event's.
    const auto hand = [&](auto message, auto fill) {
      message.dwSize = sizeof(message);
      fill(message);
      return m_handler(m_context, e.messageId, &message);
    };
    switch (e.messageId) {
      case DPN_MSGID_RECEIVE:
        answer = hand(DPNMSG_RECEIVE{}, [&](DPNMSG_RECEIVE& m) {
          m.dpnidSender = e.id;
          // Points into the packet, which is destroyed once the handler returns; a handler that
          // needs the bytes longer must copy them.
          m.pReceiveData = e.packet->data + e.offset;
          m.dwReceiveDataSize = e.size;
        });
        break;
      case DPN_MSGID_CREATE_PLAYER:
        answer = hand(DPNMSG_CREATE_PLAYER{}, [&](DPNMSG_CREATE_PLAYER& m) { m.dpnidPlayer = e.id; });
        break;
      case DPN_MSGID_DESTROY_PLAYER:
        answer = hand(DPNMSG_DESTROY_PLAYER{}, [&](DPNMSG_DESTROY_PLAYER& m) {
          m.dpnidPlayer = e.id;
          m.dwReason = static_cast<DWORD>(e.result);
        });
        break;
      case DPN_MSGID_PEER_INFO:
        answer = hand(DPNMSG_PEER_INFO{}, [&](DPNMSG_PEER_INFO& m) { m.dpnidPeer = e.id; });
        break;
      case DPN_MSGID_TERMINATE_SESSION:
        answer = hand(DPNMSG_TERMINATE_SESSION{}, [&](DPNMSG_TERMINATE_SESSION& m) { m.hResultCode = e.result; });
        break;
      case DPN_MSGID_CONNECT_COMPLETE:
        answer = hand(DPNMSG_CONNECT_COMPLETE{}, [&](DPNMSG_CONNECT_COMPLETE& m) {
          m.hAsyncOp = m_connectHandle;
          m.pvUserContext = e.context;
          m.hResultCode = e.result;
          m.dpnidLocal = e.id;
        });
        break;
      case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
        IDirectPlay8Address* sender = nullptr;
        IDirectPlay8Address* device = nullptr;
        DirectPlay8Create(m_machine, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&sender));
        DirectPlay8Create(m_machine, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&device));
        if (sender == nullptr || device == nullptr) {
          if (sender != nullptr) sender->Release();
          if (device != nullptr) device->Release();
          break;
        }
        sender->SetSP(&CLSID_DP8SP_TCPIP);
        device->SetSP(&CLSID_DP8SP_TCPIP);
        char ip[64] = "";
        enet_address_get_host_ip(&e.from, ip, sizeof(ip));
        char16_t wide[64];
        size_t n = 0;
        // The text is plain ASCII, so widening it unit by unit is enough. A text of 9 characters
        // is then added with (9 + 1) * 2 = 20 bytes, terminator included.
        for (; ip[n] != 0 && n < 63; ++n) wide[n] = static_cast<char16_t>(ip[n]);
        wide[n] = 0;
        sender->AddComponent(DPNA_KEY_HOSTNAME, wide, static_cast<DWORD>((n + 1) * 2), DPNA_DATATYPE_STRING);
        DWORD port = e.from.port;
        sender->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
        DPN_APPLICATION_DESC desc{};
        desc.dwSize = sizeof(desc);
        desc.guidInstance = e.instance;
        desc.guidApplication = m_application;
        desc.dwMaxPlayers = e.maxPlayers;
        desc.dwCurrentPlayers = e.currentPlayers;
        // Borrowed from the event, so the description and its name are valid only during the
        // handler's call.
        desc.pwszSessionName = e.name.c_str();
        answer = hand(DPNMSG_ENUM_HOSTS_RESPONSE{}, [&](DPNMSG_ENUM_HOSTS_RESPONSE& m) {
          m.pAddressSender = sender;
          m.pAddressDevice = device;
          m.pApplicationDescription = &desc;
          m.pvUserContext = e.context;
        });
        // Drops the references made for this call; a handler that wants to keep an address must
        // take its own with AddRef.
        sender->Release();
        device->Release();
        // A handler that answers 1 wants no more answers: the search stops.
        if (answer == 1 && m_enumSocket != ENET_SOCKET_NULL) {
          enet_socket_destroy(m_enumSocket);
          m_enumSocket = ENET_SOCKET_NULL;
          m_enumHandle = 0;
        }
        break;
      }
      default: break;
    }
    if (e.packet != nullptr) enet_packet_destroy(e.packet);
  }
  // The storage is emptied only once the queue has been walked to its end, which avoids shifting
  // the events after each one. A Close in a handler leaves the rest to ClearEvents below.
  if (m_eventHead >= m_events.size()) {
    m_events.clear();
    m_eventHead = 0;
  }
  m_delivering = false;
  // Carries out what Close put off when it was called from a handler. The role is set last,
  // because ShutDownNetwork still needs it to tell the clients.
  if (m_closeAfterDeliver) {
    m_closeAfterDeliver = false;
    ShutDownNetwork(true);
    m_players.clear();
    m_queries.clear();
    ClearEvents();
    m_role = kIdle;
  }
  // May destroy this object if a handler gave up the last reference, so nothing may touch a member
  // after it.
  Release();
}
