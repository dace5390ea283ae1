// The game's one interface to a multiplayer session: setting a connection up, hosting,
// searching, joining; the framing of every message (a 16-bit id, then its payload); the
// player table that every machine agrees on because the host sends it; and the admission of
// joiners with a version handshake.
//
// Clients talk only to the host, which relays and stamps the true sender, so every received
// message is checked for its size and its sender's role before anything reads it. The host is
// never replaced: when it leaves a running game, the game ends for everyone.
#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Base/cString.h"
#include "Platform/dplay8/DPlay8.h"

class cNetContext;

// What the application learns of the session a lobby program prepared for it.
struct cLobbyStartRecord {
  int16_t valid = 0;
  uint8_t host = 0;           // 1: the lobby asks this machine to host
  char sessionName[32] = {};  // cut to 31 characters
  GUID instance = {};
};

// The connection block the protocol, address and main-menu screens fill.
struct cConnectionSettings {
  int32_t protocol = 0;       // 1 modem, 2 IPX, 3 TCP/IP to an address, 4 TCP/IP on the local network
  int32_t addressLength = 0;  // bytes; 0 when there is no address
  char address[512] = {};     // only the first 256 characters are used
};

// What a search reports of one session.
struct cFoundSessionRecord {
  char name[32] = {};  // cut to 31 characters
  GUID instance = {};
  uint16_t currentPlayers = 0;
  uint16_t maxPlayers = 0;
};
// (record, known): known is 1 for a session reported before.
typedef void (*EnumResultCallback)(const cFoundSessionRecord* record, int known);

// Every received message: the player who truly sent it, the whole message (id first) and its
// size.
typedef void (*NetDispatcher)(uint32_t sender, const uint8_t* message, uint16_t size);

class cMultiplayerManager {
public:
  enum {
    MAX_MESSAGE = 2048,
    MAX_PAYLOAD = MAX_MESSAGE - 2,
    // A game message sent guaranteed may be longer, up to the longest the game has: the lobby's
    // civilisation and realm lists, 100 of each (4 + 54 x 200 bytes). The session layer below
    // splits it and joins it again; the dispatcher checks its exact length.
    MAX_LONG_PAYLOAD = 4 + 54 * 200,
    MAX_LONG_MESSAGE = MAX_LONG_PAYLOAD + 2,
    MAX_PLAYERS = 8,
    FOUND_SESSIONS = 64,
    TEXT_FIELD = 32,
  };
  // Session message ids.
  enum {
    MSG_JOIN_REFUSED = 3,
    MSG_PLAYER_TABLE = 5,
    MSG_TABLE_REQUEST = 10,
    MSG_HELLO = 12,
    MSG_VERSION_MISMATCH = 13,
    MSG_BUNDLE = 101,
    // The game's own messages lie in this range.
    MSG_GAME_FIRST = 200,
    MSG_GAME_LAST = 500,
  };
  enum { PLAYER_TABLE_SIZE = 34, TABLE_REQUEST_SIZE = 4, HELLO_SIZE = 104 };
  // Send targets besides a player id.
  enum { TARGET_ALL = 0, TARGET_HOST = 1 };

  static cMultiplayerManager* GetInstance();
  static void DestroyInstance();

  explicit cMultiplayerManager(cNetContext* context);
  ~cMultiplayerManager();
  cMultiplayerManager(const cMultiplayerManager&) = delete;
  cMultiplayerManager& operator=(const cMultiplayerManager&) = delete;

  // Resets the session state (the protocol too), copies the settings when given and sets the
  // peer up; with local only, a one-player session. 0, or -1 when the peer cannot be made.
  int32_t Initialize(const cConnectionSettings* settings, bool localOnly);
  // True when hosting has started, or a one-player session is in place (nothing is done).
  bool Host(const char* sessionName, int32_t maxPlayers);
  // Starts a search on the settings' protocol and address. 0.
  int32_t Enumerate(EnumResultCallback callback);
  // Joins the found session with that instance. True when connected (or a one-player session
  // is in place); the admission follows.
  bool Connect(const GUID& instance);
  int32_t Close();
  void RequestDisconnect();
  void RequestClose();
  bool IsCloseRequested() const { return m_closeRequested != 0; }
  // The pump: the application's main loop calls it once a frame; nested calls (from a
  // handler or a wait) pump only when forced and never close.
  int32_t Update(NetDispatcher dispatcher, bool force);
  // Target 0 all players, 1 the host, else a player id. 0 when sent; -1 for a payload over
  // 2,046 bytes (over MAX_LONG_PAYLOAD for a game message sent guaranteed) or an unknown
  // player, and nothing is sent.
  int32_t Send(uint32_t target, int16_t id, const void* data, int32_t size, NetDispatcher dispatcher, bool guaranteed,
               bool flush, bool loopback);
  // The receive routine: every message the wrapper delivers and every local delivery.
  void Receive(uint32_t sender, const uint8_t* message, uint16_t size);

  int32_t SetPlayerName(const char* name);
  const cString& GetPlayerName() const { return m_playerName; }
  int32_t SetPlayerLobbyId(int32_t value);
  int32_t GetPlayerLobbyId() const { return m_lobbyId; }
  // A game set up for a lobby program from the command line ("-LOBBY"): its host reports the
  // result to the lobby as a lobby-launched game's does.
  void SetLobbyGame(bool lobby) { m_lobbyGame = lobby; }
  bool IsLobbyGame() const { return m_lobbyGame || IsLobbyLaunched(); }
  const cConnectionSettings& GetSettings() const { return m_settings; }

  int16_t GetLocalIndex() const { return m_localIndex; }
  int16_t GetHostIndex() const { return m_hostIndex; }
  int16_t GetTableCount() const { return m_tableCount; }
  int16_t GetPlayerCount() const;
  bool AllPlayersKnown() const;
  uint32_t GetLocalPlayerId() const;
  // 0 for an index outside the table.
  uint32_t GetPlayerId(int16_t index) const;
  // -1 for a player not in the table.
  int16_t FindTableIndex(uint32_t id) const;
  // The name in a buffer valid until the next call; empty when unknown.
  const char* GetPlayerName(int16_t index) const;
  const char* GetPlayerNameById(uint32_t id) const;
  void AnnouncePlayer(uint32_t id);
  int16_t DestroyPlayerAt(int16_t index);
  // For TCP/IP only: this computer's first address (empty when none); null otherwise.
  const char* GetLocalAddressText();

  bool IsGameStarted() const { return m_gameStarted != 0; }
  void MarkGameStarted();
  bool IsJoinRefused() const { return m_joinRefused != 0; }
  bool IsVersionMismatch() const { return m_versionMismatch != 0; }
  // Set when the host has left or ended the session.
  bool IsHostLost() const { return m_hostLost != 0; }
  const char* GetHostVersion() const;
  const char* GetVersionText() const { return m_version; }
  void SetHostVersion(const char* text);
  void CheckHostVersion();

  // The launch by a lobby program. CheckLobbyLaunch runs once at process start, before
  // anything else of the manager: a lobby that started the process connects during it.
  static void CheckLobbyLaunch();
  // True while a lobby connection is held.
  static bool IsLobbyLaunched();
  // Takes the lobby's prepared session over for the next Host or Connect. 0 with the record
  // filled; -1 when not lobby-launched or on any failure.
  static int32_t TakeLobbyConnection(cLobbyStartRecord* record);
  // The lobby's connection settings once taken (the player name, the host's address); null
  // before.
  const DPL_CONNECTION_SETTINGS* GetLobbySettings() const { return m_lobbyBlock; }

private:
  struct FoundSession {
    GUID instance;
    IDirectPlay8Address* host;
    IDirectPlay8Address* device;
    cString name;
    uint16_t maxPlayers, currentPlayers;
  };
  // A joiner the host has greeted and not yet admitted.
  struct Pending {
    uint32_t id;
    uint32_t since;
  };

  static void ReceiveCallback(uint32_t sender, const uint8_t* message, uint16_t size);
  static void PlayerEventCallback(int32_t event, const char* name, int16_t nameLength, uint32_t id);
  static void FoundCallback(const GUID& instance, const char* name, int16_t maxPlayers, int16_t currentPlayers,
                            IDirectPlay8Address* host, IDirectPlay8Address* device);
  void OnPlayerEvent(int32_t event, uint32_t id);
  void OnFound(const GUID& instance, const char* name, int16_t maxPlayers, int16_t currentPlayers,
               IDirectPlay8Address* host, IDirectPlay8Address* device);
  // Size and sender checks of one message; false (and one log line) when it is refused.
  bool Accept(uint32_t sender, const uint8_t* message, uint16_t size, bool inBundle);
  void Handle(uint32_t sender, const uint8_t* message, uint16_t size);
  void HandlePlayerTable(const uint8_t* payload);
  void HandleHello(uint32_t sender, const uint8_t* payload);
  void SendHello(int16_t id, uint32_t target, uint32_t hostId, uint32_t joinerId, const char* name,
                 const char* hostVersion, const char* joinerVersion);
  void Admit(uint32_t id);
  void RemovePlayer(uint32_t id);
  void LoseHost();
  void ExpireAdmissions();
  bool IsPending(uint32_t id) const;
  void DropPending(uint32_t id);
  void ResetTable();
  void ClearFound();
  uint32_t HostPlayerId() const;
  static int32_t ProviderType(int32_t protocol);
  static HRESULT LobbyHandler(void* context, DWORD messageId, void* message);
  void OnLobbyConnect(const DPL_MESSAGE_CONNECT* message);
  void FreeLobbyBlock();

  cNetContext* m_context;
  cString m_playerName;
  int32_t m_lobbyId = 0;
  bool m_lobbyGame = false;
  cConnectionSettings m_settings;
  uint8_t m_gameStarted = 0;
  uint8_t m_closeRequested = 0;
  int16_t m_tableCount = 0;
  int16_t m_table[MAX_PLAYERS] = {};  // the wrapper's slot of each entry, -1 while unknown
  uint32_t m_tableIds[MAX_PLAYERS] = {};
  int16_t m_localIndex = -1;
  int16_t m_hostIndex = -1;
  uint8_t m_joinRefused = 0;
  char m_hostVersion[TEXT_FIELD] = {};
  uint8_t m_versionMismatch = 0;
  uint8_t m_hostLost = 0;
  char m_version[TEXT_FIELD] = {};
  NetDispatcher m_dispatcher = nullptr;
  int m_depth = 0;
  EnumResultCallback m_enumCallback = nullptr;
  FoundSession* m_found[FOUND_SESSIONS] = {};
  Pending m_pending[MAX_PLAYERS] = {};
  IDirectPlay8LobbiedApplication* m_lobbyApplication = nullptr;
  DPNHANDLE m_lobbyConnection = 0;
  uint8_t m_lobbyLaunched = 0;
  // The block's layout is the platform's (settings, device pointers, name), so it is kept as
  // the bytes that hold it.
  std::unique_ptr<uint8_t[]> m_lobbyStorage;
  DPL_CONNECTION_SETTINGS* m_lobbyBlock = nullptr;
  mutable char m_nameBuffer[256] = {};
  char m_addressBuffer[64] = {};
};
