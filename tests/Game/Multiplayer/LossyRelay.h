// A bad line between the players of a test: a UDP relay on the loopback interface in front of a
// host's port. Each client that sends to it gets a socket of its own toward the host, so the
// host sees one address per client; every datagram either way may be dropped and is held back
// for a random delay, so datagrams also overtake each other. The relay runs on a thread of its
// own: the machines of the test need not pump it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

class LossyRelay {
public:
  // Forwards to 127.0.0.1:hostPort; the draws are seeded so that a failing run can be repeated.
  LossyRelay(uint16_t hostPort, uint32_t seed);
  ~LossyRelay();
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  // The port clients reach the host at; 0 when the relay could not be set up.
  uint16_t Port() const { return m_port; }
  // From now on: the share of datagrams dropped, and the least and most delay of the rest.
  void SetLine(double dropRate, int minDelayMs, int maxDelayMs);
  uint64_t Forwarded() const { return m_forwarded; }
  uint64_t Dropped() const { return m_dropped; }

private:
  struct Client {
    sockaddr_in address;  // where the client sends from
    int socket;           // toward the host
  };
  struct Held {
    int64_t dueMs;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };

  void Run();
  // One datagram from socket; false when none waits.
  bool Take(int socket, sockaddr_in* from, std::vector<uint8_t>* bytes);
  void Hold(int socket, const sockaddr_in& to, std::vector<uint8_t>&& bytes);
  int ClientSocket(const sockaddr_in& from);
  static int64_t NowMs();

  int m_front = -1;
  uint16_t m_port = 0;
  sockaddr_in m_host{};
  std::vector<Client> m_clients;
  std::vector<Held> m_held;
  std::mt19937 m_random;
  std::mutex m_lineLock;
  double m_dropRate = 0;
  int m_minDelay = 0, m_maxDelay = 0;
  std::atomic<uint64_t> m_forwarded{0}, m_dropped{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
