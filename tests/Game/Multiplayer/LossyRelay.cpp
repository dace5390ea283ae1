/*
 * Carries UDP datagrams between a test's clients and the host's port, losing some and delaying the
 * rest. The constructor opens the front socket and starts the thread; from then until the
 * destructor joins it, that thread alone uses the client list, the held list and the random
 * generator, while SetLine reaches it through m_lineLock. Each pass of Run waits briefly for
 * input, drains the front socket, then the client sockets, and sends what has fallen due. A
 * datagram's fate is drawn on arrival, so a later SetLine does not change those already held.
 */
#include "LossyRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

int LoopbackSocket(uint16_t port) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(s);
    return -1;
  }
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  return s;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

LossyRelay::LossyRelay(uint16_t hostPort, uint32_t seed) : m_random(seed) {
  m_host.sin_family = AF_INET;
  m_host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  m_host.sin_port = htons(hostPort);
  m_front = LoopbackSocket(0);
  if (m_front < 0) return;
  sockaddr_in bound{};
  socklen_t length = sizeof(bound);
  getsockname(m_front, reinterpret_cast<sockaddr*>(&bound), &length);
  m_port = ntohs(bound.sin_port);
  m_thread = std::thread([this] { Run(); });
}

LossyRelay::~LossyRelay() {
  m_stop = true;
  // The thread must have ended before the sockets are closed, since it polls and sends on them
  // without a lock; what is still held is discarded.
  if (m_thread.joinable()) m_thread.join();
  for (const Client& c : m_clients) close(c.socket);
  if (m_front >= 0) close(m_front);
}

void LossyRelay::SetLine(double dropRate, int minDelayMs, int maxDelayMs) {
  std::lock_guard<std::mutex> lock(m_lineLock);
  m_dropRate = dropRate;
  m_minDelay = minDelayMs;
  m_maxDelay = maxDelayMs;
}

int64_t LossyRelay::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool LossyRelay::Take(int socket, sockaddr_in* from, std::vector<uint8_t>* bytes) {
  // Sized anew for every receive, because Hold may have moved the buffer away; 65536 bytes exceed
  // the largest UDP datagram, so none is cut short.
  bytes->resize(65536);
  socklen_t length = sizeof(*from);
  ssize_t got = recvfrom(socket, bytes->data(), bytes->size(), 0, reinterpret_cast<sockaddr*>(from), &length);
  if (got < 0) return false;
  bytes->resize(static_cast<size_t>(got));
  return true;
}

void LossyRelay::Hold(int socket, const sockaddr_in& to, std::vector<uint8_t>&& bytes) {
  double drop;
  int least, most;
  {
    std::lock_guard<std::mutex> lock(m_lineLock);
    drop = m_dropRate;
    least = m_minDelay;
    most = m_maxDelay;
  }
  if (std::uniform_real_distribution<double>(0, 1)(m_random) < drop) {
    ++m_dropped;
    return;
  }
  // With 50 and 150, one datagram may draw 140 ms and another, 20 ms behind it, 60, so the second
  // falls due first.
  int delay = most > least ? std::uniform_int_distribution<int>(least, most)(m_random) : least;
  m_held.push_back({NowMs() + delay, socket, to, std::move(bytes)});
}

int LossyRelay::ClientSocket(const sockaddr_in& from) {
  for (const Client& c : m_clients)
    if (SameAddress(c.address, from)) return c.socket;
  int s = LoopbackSocket(0);
  if (s >= 0) m_clients.push_back({from, s});
  return s;
}

void LossyRelay::Run() {
  std::vector<uint8_t> bytes;
  std::vector<pollfd> watched;
  while (!m_stop) {
    watched.clear();
    watched.push_back({m_front, POLLIN, 0});
    for (const Client& c : m_clients) watched.push_back({c.socket, POLLIN, 0});
    poll(watched.data(), watched.size(), 2);
    sockaddr_in from{};
    while (Take(m_front, &from, &bytes)) {
      int toward = ClientSocket(from);
      if (toward >= 0) Hold(toward, m_host, std::move(bytes));
    }
    for (size_t i = 0; i < m_clients.size(); ++i)
      while (Take(m_clients[i].socket, &from, &bytes))
        if (SameAddress(from, m_host)) Hold(m_front, m_clients[i].address, std::move(bytes));
    const int64_t now = NowMs();
    for (size_t i = 0; i < m_held.size();) {
      if (m_held[i].dueMs > now) {
        ++i;
        continue;
      }
      const Held& h = m_held[i];
      sendto(h.socket, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to), sizeof(h.to));
      ++m_forwarded;
      // The last entry fills the gap and i stays, so that entry is checked next; h must not be
      // used past here.
      m_held[i] = std::move(m_held.back());
      m_held.pop_back();
    }
  }
}
