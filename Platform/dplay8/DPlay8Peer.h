// The peer object behind IDirectPlay8Peer. Its work is split in two so that a level load can
// keep the network alive without running game code: Service talks to ENet and turns what
// arrives into session state and pending handler messages; Deliver hands those to the
// handler, in order of arrival.
#pragma once

#include <string>
#include <vector>

#include <enet/enet.h>

#include "Platform/dplay8/DPlay8.h"
#include "Platform/dplay8/DPlay8Wire.h"
#include "Platform/win32/RefCounted.h"

struct DP8Machine;

class DP8PeerObject final : public win32::RefCounted<IDirectPlay8Peer> {
public:
  explicit DP8PeerObject(DP8Machine* machine);

  HRESULT Initialize(void* userContext, PFNDPNMESSAGEHANDLER handler, DWORD flags) override;
  HRESULT Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* const* devices, DWORD deviceCount,
               const void* security, const void* credentials, void* playerContext, DWORD flags) override;
  HRESULT Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                  const void* security, const void* credentials, const void* userConnectData, DWORD userConnectDataSize,
                  void* playerContext, void* asyncContext, DPNHANDLE* asyncHandle, DWORD flags) override;
  HRESULT EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                    const void* userData, DWORD userDataSize, DWORD enumCount, DWORD retryInterval, DWORD timeOut,
                    void* userContext, DPNHANDLE* asyncHandle, DWORD flags) override;
  HRESULT CancelAsyncOperation(DPNHANDLE asyncHandle, DWORD flags) override;
  HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD timeOut, void* asyncContext,
                 DPNHANDLE* asyncHandle, DWORD flags) override;
  HRESULT SetPeerInfo(const DPN_PLAYER_INFO* info, void* asyncContext, DPNHANDLE* asyncHandle, DWORD flags) override;
  HRESULT GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) override;
  HRESULT DestroyPeer(DPNID player, const void* data, DWORD dataSize, DWORD flags) override;
  HRESULT TerminateSession(const void* data, DWORD dataSize, DWORD flags) override;
  HRESULT RegisterLobby(DPNHANDLE lobby, IDirectPlay8LobbiedApplication* application, DWORD flags) override;
  HRESULT Close(DWORD flags) override;

  // The thread pool's work step, split.
  void Service();
  void Deliver();

  // Raw datagrams that reach the host's socket before ENet sees them.
  int Intercept(ENetHost* host);

private:
  ~DP8PeerObject() override;

  enum Role { kIdle, kHosting, kConnecting, kAwaitingWelcome, kJoined, kEnded };

  struct Player {
    DPNID id = 0;
    uint32_t serial = 0;  // the host's connection to this player; 0 for itself or on a client
    DWORD flags = 0;      // DPNPLAYER_HOST, DPNPLAYER_LOCAL
    std::u16string name;
    std::vector<uint8_t> data;
  };
  // One ENet connection: on a host each client's, on a client the host's.
  struct Connection {
    uint32_t serial = 0;
    ENetPeer* peer = nullptr;
    DWORD since = 0;
    DWORD lastHeard = 0;
    DWORD lastSent = 0;
    DPNID player = 0;  // 0 until admitted
    bool helloSeen = false;
    std::vector<uint8_t> helloInfo;  // the joiner's information until it is admitted
    // What arrived in the current flood window.
    DWORD windowStart = 0;
    uint32_t windowPackets = 0;
    uint32_t windowBytes = 0;
  };
  struct Event {
    DWORD messageId = 0;
    DPNID id = 0;
    HRESULT result = 0;
    ENetPacket* packet = nullptr;  // a received message's bytes live in it
    uint32_t offset = 0;
    uint32_t size = 0;
    // search responses
    GUID instance{};
    DWORD maxPlayers = 0, currentPlayers = 0;
    std::u16string name;
    ENetAddress from{};
    void* context = nullptr;
  };
  struct EnumQueryArrival {
    ENetAddress from;
    uint32_t token;
  };

  DWORD Now() const;
  void Push(Event&& e);
  // A player's arrival, change or own message, which names only the player.
  void PushPlayerEvent(DWORD messageId, DPNID id);
  // A message another player sent; its bytes stay in the packet until delivered.
  void PushReceived(DPNID sender, ENetPacket* packet, const dp8wire::Packet& p);
  void ClearEvents();

  Player* FindPlayer(DPNID id);
  Connection* FindConnection(uint32_t serial);
  Connection* ConnectionOf(ENetPeer* peer);
  void RemovePlayer(DPNID id, DWORD reason, bool tellOthers);
  void DropConnection(Connection* c, bool now);

  void SendPacket(Connection* c, bool reliable);
  void BroadcastPacket(uint32_t exceptSerial, bool reliable);
  void EncodeInfo(dp8wire::Writer& w, const Player& p);

  void OnConnect(const ENetEvent& e);
  void OnDisconnect(const ENetEvent& e);
  void OnReceive(const ENetEvent& e);
  // Counts the packet against its connection's window; true once the window is over a limit.
  bool Floods(Connection* c, size_t bytes);
  void HostReceive(Connection* c, ENetPacket* packet, const dp8wire::Packet& p);
  void ClientReceive(ENetPacket* packet, const dp8wire::Packet& p);
  void FinishConnect(HRESULT result);
  void EndSession(HRESULT reason);
  void CheckTimers();
  void ServiceSearch();
  void SendEnumQuery();
  void AnswerQueries();
  void AdmitJoiners();
  // Graceful: the others are told (a host ends the session for its clients); otherwise the
  // sockets just go, as when the machine vanishes.
  void ShutDownNetwork(bool graceful);

  DP8Machine* m_machine;
  PFNDPNMESSAGEHANDLER m_handler = nullptr;
  void* m_context = nullptr;
  bool m_delivering = false;
  bool m_closeAfterDeliver = false;
  bool m_floodLogged = false;

  Role m_role = kIdle;
  ENetHost* m_host = nullptr;
  uint32_t m_nextSerial = 1;
  std::vector<Connection> m_connections;
  std::vector<Player> m_players;
  DPNID m_localId = 0;
  DPNID m_hostId = 0;
  DPNID m_nextId = 2;  // ids are never 0 or 1 (the game's local session uses 1)
  GUID m_application{};
  GUID m_instance{};
  DWORD m_maxPlayers = 0;
  std::u16string m_sessionName;
  std::u16string m_localName;
  std::vector<uint8_t> m_localData;

  // A connect in progress.
  DWORD m_connectStarted = 0;
  HRESULT m_connectResult = DPNSUCCESS_PENDING;
  DPNHANDLE m_connectHandle = 0;
  void* m_connectContext = nullptr;

  // A search in progress.
  ENetSocket m_enumSocket = ENET_SOCKET_NULL;
  ENetAddress m_enumTarget{};
  uint32_t m_enumToken = 0;
  DPNHANDLE m_enumHandle = 0;
  void* m_enumContext = nullptr;
  DWORD m_enumLeft = 0;
  DWORD m_enumInterval = 0;
  DWORD m_enumStarted = 0;
  DWORD m_enumTimeOut = 0;
  DWORD m_enumLastSent = 0;
  DPNHANDLE m_nextHandle = 1;

  std::vector<EnumQueryArrival> m_queries;
  ENetAddress m_lastTurnedAway{};
  std::vector<Event> m_events;
  size_t m_eventHead = 0;
  std::vector<uint8_t> m_out;  // the packet being written
};
