// Everything one machine keeps for its network session, so that a test can run two or three
// machines in one process: each has its own clock, sockets, peer wrapper, message sender and
// session manager, and the test makes one of them current before acting as that machine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Game/Multiplayer/cMessageSender.h"
#include "Platform/dplay8/DPlay8Machine.h"

class cDirectPlayPeer;
class cMultiplayerManager;
class cScenarioTransfer;

class cNetContext {
public:
  cNetContext();
  ~cNetContext();
  cNetContext(const cNetContext&) = delete;
  cNetContext& operator=(const cNetContext&) = delete;

  // The machine the multiplayer singletons of this process answer for: the process's own
  // unless a test has made another current.
  static cNetContext* GetCurrent();
  // Null restores the process's own.
  static void SetCurrent(cNetContext* context);

  DP8Machine& Machine() { return m_machine; }
  cMessageSender& MessageSender() { return m_sender; }

  // The UDP port of the game's sessions; tests host on 0 (any free port).
  uint16_t GetPort() const { return m_port; }
  void SetPort(uint16_t port) { m_port = port; }

  // The peer wrapper of this machine, made on first use.
  cDirectPlayPeer* Peer();
  void DestroyPeer();
  // Close and reset: the wrapper is thrown away and a fresh one made at once.
  void ResetPeer();
  bool HasPeer() const { return m_peer != nullptr; }

  // The session manager of this machine, made on first use.
  cMultiplayerManager* Manager();
  void DestroyManager();
  bool HasManager() const { return m_manager != nullptr; }

  // The scenario transfer of this machine, made on first use.
  cScenarioTransfer* Transfer();
  void DestroyTransfer();

  // A timed game message that came before this machine's clock reached its time (its sender's
  // clock runs ahead): it waits here, and `run` carries it out at the end of the first frame
  // that reaches the time, after that frame's object step, as it acted on the machine that sent
  // it.
  // A message longer than MAX_HELD_SIZE is carried out at once (false).
  enum { MAX_HELD_SIZE = 1024 };
  using HeldStep = void (*)(uint32_t sender, const uint8_t* message, uint16_t size);
  bool Hold(int32_t time, HeldStep run, uint32_t sender, const uint8_t* message, uint16_t size);
  // The same for a message record, held as it travelled; when its time comes it is read back
  // and handed to `Run`, the step that carries out one that came in time.
  template <class M, void (*Run)(const M&)>
  bool HoldRecord(const M& message, uint32_t sender) {
    uint8_t bytes[M::SIZE];
    EncodeNet(message, bytes);
    return Hold(message.time, &RunHeldRecord<M, Run>, sender, bytes, sizeof bytes);
  }
  // The latest time of the messages that wait (false when none waits).
  bool LatestHeldTime(int32_t* time) const;
  // A word of the host's that came while other words wait was sent after them: it waits behind
  // them, to the latest of their times (or its own `time`, when later), and acts after them, as
  // it did on the host. Taken at once, a client whose clock is behind would hold at that time
  // what the host made only later (the essence of a stone that still stands, the guard of its
  // replacement). False when nothing waits: the word acts now.
  template <class M, void (*Run)(const M&)>
  bool HoldBehindHeld(const M& message, uint32_t sender, int32_t time = -1) {
    Behind<M> held;
    held.message = message;
    if (!LatestHeldTime(&held.time)) return false;
    held.time = held.time > time ? held.time : time;
    return HoldRecord<Behind<M>, &RunBehind<M, Run>>(held, sender);
  }
  // A word of the host's that carries no time, heard by a client (`fromHost`): it acts now, or
  // behind the host's words that still wait here. A word that makes an object (an army, a
  // building's upgrade) acts at once instead: a dated word of its maker's may name it next.
  template <class M, void (*Run)(const M&)>
  static void RunInTurn(bool fromHost, uint32_t sender, const M& message) {
    if (fromHost && GetCurrent()->HoldBehindHeld<M, Run>(message, sender)) return;
    Run(message);
  }
  // The held messages whose time has come, in the order they arrived.
  void ReleaseHeld(int32_t now);
  // A level's end: what waits for its clock goes with it.
  void DropHeld() {
    m_held.clear();
    m_heldBytes.clear();
  }

  // From a network game's start to its level's load this machine awaits the level: the host's
  // words for the level that come meanwhile (the host may have loaded and placed its chests
  // while this machine still takes the map) are kept for it instead of dropped, up to
  // MAX_AWAITING_BYTES, and taken once the level stands.
  enum { MAX_AWAITING_BYTES = 1 << 20 };
  struct AwaitingWord {
    uint32_t sender;
    std::vector<uint8_t> bytes;
  };
  void AwaitLevel(bool awaiting) {
    m_awaitingLevel = awaiting;
    if (awaiting) return;
    m_awaiting.clear();
    m_awaitingBytes = 0;
  }
  bool AwaitsLevel() const { return m_awaitingLevel; }
  // False, keeping nothing, when no level is awaited or the words kept fill the room.
  bool KeepForLevel(uint32_t sender, const uint8_t* message, uint16_t size);
  // The words kept, in the order they came; the machine awaits the level no longer.
  std::vector<AwaitingWord> TakeWordsForLevel();

private:
  // A word held behind others, with the time it waits for.
  template <class M>
  struct Behind {
    enum { SIZE = 4 + M::SIZE };
    int32_t time = 0;
    M message;
    template <class F>
    void Fields(F& f) {
      f(time);
      message.Fields(f);
    }
  };
  template <class M, void (*Run)(const M&)>
  static void RunBehind(const Behind<M>& held) {
    Run(held.message);
  }
  template <class M, void (*Run)(const M&)>
  static void RunHeldRecord(uint32_t, const uint8_t* bytes, uint16_t size) {
    M message;
    if (DecodeNet(&message, bytes, size)) Run(message);
  }

  // Their bytes lie in one pool, each message at its offset: a fight holds a swing a frame, and
  // neither the lists nor the pools allocate once they have grown.
  struct HeldMessage {
    int32_t time;
    HeldStep run;
    uint32_t sender;
    uint16_t size;
    uint32_t at;
  };
  std::vector<HeldMessage> m_held, m_releasing;
  std::vector<uint8_t> m_heldBytes, m_keptBytes, m_releasingBytes;
  DP8Machine m_machine;
  cMessageSender m_sender;
  cDirectPlayPeer* m_peer = nullptr;
  cMultiplayerManager* m_manager = nullptr;
  cScenarioTransfer* m_transfer = nullptr;
  uint16_t m_port = 23975;
  bool m_awaitingLevel = false;
  size_t m_awaitingBytes = 0;
  std::vector<AwaitingWord> m_awaiting;
};
