// The transport of every multiplayer game: one peer session per machine, hosted, joined or
// local (one player, no network), its table of at most eight players, and the queue of sends
// that each poll hands to the network and to the local receiver.
//
// All work happens inside Poll on the main thread: the session layer has no threads, and
// every notice of it (messages, players, the end of the session) arrives nested in a poll.
// The wrapper is thrown away after every closed session: fetch it through GetInstance on
// every use.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Base/cStringArray.h"
#include "Game/Multiplayer/cNetPlayer.h"
#include "Platform/dplay8/DPlay8.h"

class cNetContext;

class cDirectPlayPeer {
public:
  enum { MAX_PLAYERS = 8, LOCAL_PLAYER_ID = 1, GAME_PORT = 23975 };
  // Player events.
  enum {
    EVENT_HOST_MIGRATED = 0,
    EVENT_PLAYER_LEFT = 1,
    EVENT_PLAYER_ADMITTED = 2,
    EVENT_SESSION_TERMINATED = 3,
    EVENT_PEER_INFO = 5,
    EVENT_PLAYER_CREATED = 6,
  };
  // Service provider types.
  enum { SP_MODEM = 0, SP_IPX = 1, SP_TCPIP = 2, SP_TCPIP_LAN = 3, SP_LOCAL = -1 };
  enum { PLAYER_BLOCK_SIZE = 516 };

  // Every received message with the player who truly sent it and its size.
  typedef void (*ReceiveCallback)(uint32_t sender, const uint8_t* message, uint16_t size);
  typedef void (*PlayerEventCallback)(int32_t event, const char* name, int16_t nameLength, uint32_t playerId);
  // One found session; the callee owns (releases) the two address copies.
  typedef void (*EnumCallback)(const GUID& instance, const char* sessionName, int16_t maxPlayers,
                               int16_t currentPlayers, IDirectPlay8Address* host, IDirectPlay8Address* device);

  static cDirectPlayPeer* GetInstance();
  static void DestroyInstance();

  explicit cDirectPlayPeer(cNetContext* context);
  ~cDirectPlayPeer();
  cDirectPlayPeer(const cDirectPlayPeer&) = delete;
  cDirectPlayPeer& operator=(const cDirectPlayPeer&) = delete;

  // 0, or -1 when the session layer's objects cannot be made.
  int16_t CreateObjects();

  int16_t StartLocalSession();
  int16_t Host(int32_t type, const char* sessionName, const cString& name, const cString& secondName,
               int32_t maxPlayers);
  int16_t EnumHosts(int32_t type, const char* hostAddress, EnumCallback callback);
  int16_t CancelEnumHosts();
  int16_t Connect(IDirectPlay8Address* host, IDirectPlay8Address* device, const cString& name,
                  const cString& secondName);
  void RequestClose() { m_CloseRequested = 1; }
  int16_t TerminateSession();

  bool IsHost() const { return m_IsHost != 0; }
  bool IsLocalSession() const { return m_LocalSession != 0; }
  cNetPlayer* GetLocalPlayer() { return m_LocalPlayer; }
  cNetPlayer* GetHostPlayer() { return m_HostPlayer; }
  int16_t GetPlayerCount() const { return m_PlayerCount; }
  int16_t GetLocalIndex() const;
  int16_t GetHostIndex() const;
  int16_t FindPlayerIndex(uint32_t id) const;
  // 0 and an empty name for a slot that is out of range or empty.
  uint32_t GetPlayerId(int16_t slot) const;
  const char* GetPlayerName(int16_t slot) const;
  cNetPlayer* FindPlayer(uint32_t id);
  int32_t GetPlayerLobbyId(uint32_t id);
  void AnnouncePlayer(uint32_t id);
  int16_t SetLocalName(const char* text);
  int16_t SetLocalSecondName(const char* text);
  int16_t SetLocalLobbyId(int32_t value);
  int16_t PublishLocalPlayer();
  int16_t DestroyPlayer(int16_t slot);
  int16_t DestroyPeer(uint32_t id);

  int16_t Send(const void* message, uint16_t size, int16_t targetSlot, bool deliverLocally, bool flush,
               bool guaranteed);
  // Hands the queued sends to the network and lets the session layer work. Without `deliver`
  // what has arrived waits for the next poll that delivers.
  void Poll(bool checkClose, bool deliver = true);
  void SetReceiveCallback(ReceiveCallback callback) { m_ReceiveCallback = callback; }
  void SetPlayerEventCallback(PlayerEventCallback callback) { m_PlayerEventCallback = callback; }
  void SetNetworkWorkSuspended(bool suspended) { m_NetworkWorkSuspended = suspended ? 1 : 0; }
  bool IsNetworkWorkSuspended() const { return m_NetworkWorkSuspended != 0; }
  // Cleared when the game starts: the host then neither answers searches nor admits joiners.
  void SetAccepting(bool accepting) { m_Accepting = accepting ? 1 : 0; }
  bool IsAccepting() const { return m_Accepting != 0; }
  // A lobby's prepared session for the next Host or Connect (null clears it).
  void SetLobbyConnection(DPL_CONNECTION_SETTINGS* settings);
  // The game's application id, by which a lobby program knows the game's sessions.
  static const GUID& ApplicationGuid();
  // Registers the peer with the lobby that launched the process (making the peer object when
  // there is none yet). 0, or -1 when the lobby refuses it.
  int16_t RegisterLobby(DPNHANDLE connection, IDirectPlay8LobbiedApplication* application);

  int16_t GetLocalAddressCount();
  cString GetLocalAddress(int16_t index);

  IDirectPlay8Peer* GetPeerObject() { return m_Peer; }

  // The session layer's handler; its context is the machine's cNetContext.
  static HRESULT MessageHandler(void* context, DWORD messageId, void* message);

private:
  struct SendRecord {
    SendRecord* next;
    uint16_t size;
    uint32_t target;
    DWORD flags;
    uint8_t toNetwork;
    uint8_t deliverLocally;
    uint8_t message[1];
  };

  HRESULT HandleMessage(DWORD messageId, void* message);
  bool ReadPeerInfo(DPNID id, cNetPlayer* into, DWORD* playerFlags);
  void RaiseEvent(int32_t event, const cNetPlayer* player, uint32_t id);
  void ClearPlayers();
  void FreeQueue(SendRecord* head);
  void CloseAndReset();
  static void WidenName(const cString& text, uint8_t* field);
  static void NarrowName(const uint8_t* field, cString* text);

  cNetContext* m_Context;
  IDirectPlay8Peer* m_Peer = nullptr;
  uint8_t m_IsHost = 0;
  ReceiveCallback m_ReceiveCallback = nullptr;
  PlayerEventCallback m_PlayerEventCallback = nullptr;
  SendRecord* m_QueueHead = nullptr;
  SendRecord* m_QueueTail = nullptr;
  cStringArray* m_LocalAddresses = nullptr;
  int16_t m_LocalAddressCount = 0;
  int32_t m_ServiceProvider = 0;
  cNetPlayer* m_Players[MAX_PLAYERS] = {};
  cNetPlayer* m_LocalPlayer = nullptr;
  cNetPlayer* m_HostPlayer = nullptr;
  int16_t m_PlayerCount = 0;
  uint8_t m_EnumStopped = 0;
  DPNHANDLE m_EnumHandle = 0;
  EnumCallback m_EnumCallback = nullptr;
  uint8_t m_Accepting = 1;
  uint8_t m_LocalSession = 0;
  uint8_t m_Closed = 1;
  uint8_t m_CloseRequested = 0;
  IDirectPlay8ThreadPool* m_ThreadPool = nullptr;
  uint8_t m_LobbyConnection = 0;
  DPL_CONNECTION_SETTINGS* m_LobbySettings = nullptr;
  // The connect-complete notice of an asynchronous (lobby) connect.
  uint8_t m_ConnectDone = 0;
  HRESULT m_ConnectResult = DPN_OK;
  uint8_t m_NetworkWorkSuspended = 0;
  int m_PollDepth = 0;
  uint8_t m_DestroyRequested = 0;
  uint8_t m_PlayerBlock[PLAYER_BLOCK_SIZE];
};
