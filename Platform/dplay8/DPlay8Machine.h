// One machine's view of the network: its clock, its settings, its log and the peer objects
// its thread pool services. A process normally has one; tests make two or three and drive
// them from one thread, with a clock of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/win32/Win32Types.h"

class DP8PeerObject;
struct DPL_CONNECTION_SETTINGS;

struct DP8Machine {
  DP8Machine();
  ~DP8Machine();
  DP8Machine(const DP8Machine&) = delete;
  DP8Machine& operator=(const DP8Machine&) = delete;

  // Milliseconds, compared by unsigned difference. Null: a steady clock of the world's time,
  // which no hold on the game's clock (timeGetTime) stops.
  DWORD (*clock)(void* context) = nullptr;
  void* clockContext = nullptr;
  // Called in every turn of a blocking wait (a synchronous connect), so that a test can run
  // the other machines of its process meanwhile. Null in the game: the others are elsewhere.
  void (*waitHook)(void* context) = nullptr;
  void* waitHookContext = nullptr;
  // Every refused packet, dropped peer and failed wait is logged here; null: stderr.
  void (*log)(void* context, const char* line) = nullptr;
  void* logContext = nullptr;

  // Tests: sockets reach the loopback interface only, and a search without an address
  // broadcasts on the loopback network.
  bool loopbackOnly = false;

  DWORD connectTimeoutMs = 5000;     // until the host answers the connection
  DWORD admissionTimeoutMs = 10000;  // until the host admits or refuses the joiner
  DWORD peerTimeoutMs = 10000;       // silence after which a peer counts as gone (5 to 30 s)
  DWORD keepAliveMs = 1000;          // a peer that has sent nothing for this long says so
  DWORD enumRetryMs = 1000;          // a search asks again this often
  // A client whose packets pass either limit within one window floods the host: it is cut off.
  // A player's orders and chat come to a few dozen packets a second; the most a client sends is
  // while a scenario travels, an acknowledgement per chunk, a few hundred a second.
  DWORD floodWindowMs = 1000;
  DWORD floodPackets = 5000;
  DWORD floodBytes = 4u << 20;

  // The UDP port a hosting peer of this machine is bound to, 0 while none hosts (a port
  // component of 0 asks for any free port: tests read the one they got here).
  uint16_t listenPort = 0;

  // The lobby program that started this process: the session it prepared, which the lobbied
  // application hands over on Initialize. Null in the game, since no lobby program exists on
  // this system; tests play the lobby's part with it.
  const DPL_CONNECTION_SETTINGS* lobbyLaunch = nullptr;
  // That lobby's connection once a lobbied application has taken it; 0 while none has.
  DWORD lobbyConnection = 0;

  DWORD Now() const;
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The thread pool's work step over every peer of this machine.
  HRESULT DoWork(DWORD flags);

  // Peer objects register while they exist.
  void Attach(DP8PeerObject* peer);
  void Detach(DP8PeerObject* peer);

  int workDepth = 0;

  // The bytes of this layer's packets that this machine's peers sent and received, their own
  // headers included (ENet's and UDP's are not): what a session costs a player's line.
  uint64_t bytesSent = 0;
  uint64_t bytesReceived = 0;

private:
  std::vector<DP8PeerObject*> m_peers;
};

// This computer's IPv4 interface addresses (host byte order), loopback and interfaces that are
// down left out. False when they cannot be read.
bool DP8GetLocalIPv4Addresses(std::vector<uint32_t>* addresses);
