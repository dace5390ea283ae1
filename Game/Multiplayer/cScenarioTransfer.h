// Every game start stages its scenario through here: the host zips the scenario's folder, cuts
// the zip into numbered chunks and sends them to each machine that lacks the scenario, with
// acknowledgements, a window of six chunks and resends; every machine then unpacks the same zip
// into the user folder "temp", and takes the host's random seed. After the level has loaded, the
// start barrier holds every machine until the host has seen all of them ready.
//
// A machine's records are kept by the player the session says sent a message, never by an id in
// its payload, so no machine can answer for another. Each step reports running, done or failed;
// a failure says why (GetError), and nothing half-received is ever unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/cString.h"

class cNetContext;
struct cEmptyMessage;
struct cMapAnnounceMessage;
struct cMapReceivedMessage;
struct cMapChunk;
struct cMapAckMessage;
struct cMapSeedMessage;

class cScenarioTransfer {
public:
  enum Result { FAILED = -1, RUNNING = 0, DONE = 1 };
  enum {
    CHUNK_SIZE = 2000,
    WINDOW = 6,             // unacknowledged chunks a machine may hold
    RESEND_MS = 3000,       // a full window this long after its last chunk is sent again
    ANNOUNCE_MS = 2000,     // the announce is repeated this often until the host answers
    READY_MS = 1000,        // the barrier's ready message is repeated this often
    STALL_MS = 30000,       // a transfer without progress this long fails
    BARRIER_MS = 180000,    // a barrier that does not open this long fails
    BARRIER_STEP_MS = 200,  // the caller's pause between barrier steps
    MAX_SEED = 100000,
  };
  // The host's view of one machine.
  enum ClientState { NEEDS_CHUNKS = 0, HAS_SCENARIO = 1, SEED_SENT = 2, CONFIRMED = 3, READY = 4 };
  // This machine's own steps.
  enum LocalState {
    ANNOUNCING = 0,
    RECEIVING = 1,
    SEEDED = 2,
    WAITING_DONE = 3,
    FINISHED = 4,
    BARRIER = 5,
    BARRIER_PASSED = 6
  };
  enum Kind { KIND_SCENARIO = 0, KIND_CAMPAIGN = 1, KIND_TUTORIAL = 2 };

  // The current machine's transfer, made on first use.
  static cScenarioTransfer* GetInstance();
  static void DestroyInstance();

  explicit cScenarioTransfer(cNetContext* context);

  // The scenario's file name (its name followed by ".qsc") and where the host finds its folder.
  void SetScenario(const char* fileName, int32_t kind);
  // Where the scenarios of the game folder lie (a prefix, empty for the game folder itself),
  // the user Scenario folder and the user folder "temp", each ending with a separator. Empty
  // texts take the game's own folders; tests give each machine its own.
  void SetFolders(const char* gameFolder, const char* userScenarioFolder, const char* tempFolder);

  void Start();
  // One step; the caller repeats it without pause while it returns RUNNING.
  int Update();
  // The host's seed, 1 to 100000, once Update returned DONE.
  int32_t GetSeed() const { return m_seed; }
  // Called after the level has loaded.
  void StartBarrier(int32_t state = BARRIER);
  // One barrier step; the caller repeats it, BARRIER_STEP_MS apart, while it returns RUNNING.
  int UpdateBarrier();
  // Why the transfer or the barrier failed; empty otherwise.
  const char* GetError() const { return m_error; }

  // The handlers of the messages 220 to 227, called by the dispatcher once each message's size
  // and sender's role have been checked.
  void Handle(int16_t id, uint32_t sender, const cMapAnnounceMessage& message);
  void Handle(int16_t id, uint32_t sender, const cMapReceivedMessage& message);  // 221, 226
  void Handle(int16_t id, uint32_t sender, const cMapChunk& message);
  void Handle(int16_t id, uint32_t sender, const cMapAckMessage& message);
  void Handle(int16_t id, uint32_t sender, const cMapSeedMessage& message);
  void Handle(int16_t id, uint32_t sender, const cEmptyMessage& message);  // 225, 227

  int32_t GetLocalState() const { return m_localState; }
  int32_t GetHostState() const { return m_hostState; }
  int16_t GetClientCount() const { return static_cast<int16_t>(m_clients.size()); }
  int16_t GetChunkCount() const { return m_chunkCount; }
  // The path the level is loaded from: the temp folder, the name and ".qsc".
  std::string GetLevelPath() const;

  // A scenario file name that is safe to build paths from: a plain name ending in ".qsc".
  static bool IsPlainScenarioName(const char* fileName);
  static uint32_t Crc32(const uint8_t* data, size_t size);

private:
  struct Client {
    int32_t state;
    uint32_t playerId;
    int16_t nextChunk;
    int16_t acked;
    uint32_t lastChunkSent;
  };
  static const uint32_t NONE = 0xFFFFFFFFu;

  uint32_t Now() const;
  void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string Name() const;  // the file name without ".qsc"
  std::string GameFolder() const;
  std::string UserScenarioFolder() const;
  std::string TempFolder() const;
  bool Pack();
  bool Unpack(const std::vector<uint8_t>& zip, bool received);
  bool HasScenario(bool checksumTest) const;
  void HostStep();
  void SendPass();
  void LocalStep();
  void DropDeparted();
  Client* FindClient(uint32_t playerId);
  void SendAnnounce();
  int32_t Send(uint32_t target, int16_t id, const uint8_t* data, int32_t size, bool loopback);
  void Progress() { m_lastProgress = Now(); }

  cNetContext* m_context;
  std::string m_gameFolder, m_userScenarioFolder, m_tempFolder;
  bool m_started = false;
  int m_result = RUNNING;
  int m_barrierResult = RUNNING;
  char m_error[256] = {};

  bool m_isHost = false;
  cString m_fileName;
  int32_t m_kind = 0;
  int32_t m_seed = 0;
  int32_t m_localState = ANNOUNCING;
  bool m_hasScenario = false;
  int16_t m_nextIndex = 0;
  uint32_t m_lastSend = NONE;
  bool m_ackPending = false;
  bool m_answered = false;
  int32_t m_hostState = 0;
  int16_t m_expectedPlayers = 0;
  std::vector<Client> m_clients;
  // The zip this machine packed itself (the host, or a machine that holds the scenario).
  std::vector<uint8_t> m_zip;
  int16_t m_chunkCount = 0;
  uint32_t m_zipCrc = 0;
  // What arrived, in order, with the count its first chunk gave.
  std::vector<uint8_t> m_received;
  int16_t m_receivedCount = 0;
  int16_t m_receivedTotal = 0;
  // What the host's seed message says the whole zip is.
  uint32_t m_expectedSize = 0;
  uint32_t m_expectedCrc = 0;
  uint32_t m_lastProgress = 0;
  uint32_t m_barrierStart = 0;
  bool m_goSent = false;
};
