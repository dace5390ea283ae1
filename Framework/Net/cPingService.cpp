/*
 * Sends ICMP echoes from a worker thread and gives the results back in the thread that calls
 * DeliverResults. Request takes a record from a fixed pool and queues it; Work calls
 * ServeOneRequest, which copies the request, pings without the lock and queues a record from a
 * second pool; DeliverResults runs the callbacks and releases those records. m_mutex guards both
 * pools, both queues and the default hosts, and is not held during a ping or a callback. The pause
 * and stop flags are atomics, so they are read without it.
 */
#include "Framework/Net/cPingService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// Get and Shutdown change this without a lock, so callers must not run them at the same time.
cPingService* s_service = nullptr;

// A bounded copy, always terminated.
template <size_t N>
void CopyName(char (&to)[N], const char* from) {
  // A null source gives an empty text. A 32-byte field keeps 31 characters, so a longer host name
  // is cut.
  size_t i = 0;
  for (; from && i + 1 < N && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

// At the end of a queue.
void Append(cPingService::Ping*& queue, cPingService::Ping* p) {
  // Walking the links rather than the records makes an empty queue no special case. The new
  // record's next must already be null.
  cPingService::Ping** link = &queue;
  while (*link) link = &(*link)->next;
  *link = p;
}

// An unprivileged echo socket, where the system allows one (net.ipv4.ping_group_range).
int EchoSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP); }

uint32_t SteadyMs() {
  // The 32-bit count wraps after about 49.7 days; callers use only unsigned differences, which
  // stay right across the wrap.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// A dotted address or a name, to the first IPv4 address it stands for.
bool Resolve(const char* name, in_addr* out) {
  // A dotted address is taken directly, without a name look-up.
  if (inet_pton(AF_INET, name, out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace

cPingService::cPingService() {
  const int probe = EchoSocket();
  if (probe < 0) return;
  close(probe);
  m_running = true;
  // Started in the body, when all members are initialised; m_stop, which the worker reads, is
  // declared after m_worker.
  m_worker = std::thread(&cPingService::Work, this);
}

cPingService::~cPingService() {
  m_stop = true;
  // Destroying a thread that is still joinable would terminate the program. Without an echo socket
  // no worker was started and there is nothing to join.
  if (m_worker.joinable()) m_worker.join();
}

cPingService* cPingService::Get() {
  if (!s_service) s_service = new cPingService();
  return s_service;
}

bool cPingService::Has() { return s_service != nullptr; }

void cPingService::Shutdown() {
  delete s_service;
  s_service = nullptr;
}

void cPingService::SetPaused(bool paused) { m_paused = paused; }

void cPingService::SetDefaultHosts(const char* first, const char* second) {
  std::lock_guard<std::mutex> lock(m_mutex);
  CopyName(m_defaultFirst, first);
  CopyName(m_defaultSecond, second);
}

void cPingService::GetDefaultHosts(char (&first)[kDefaultHostSize], char (&second)[kDefaultHostSize]) {
  std::lock_guard<std::mutex> lock(m_mutex);
  CopyName(first, m_defaultFirst);
  CopyName(second, m_defaultSecond);
}

// The caller must hold m_mutex. The record comes back with default values, so its next is null, as
// Append needs.
cPingService::Ping* cPingService::Take(Ping (&pool)[kPoolSize]) {
  for (Ping& p : pool)
    if (!p.inUse) {
      p = Ping();
      p.inUse = 1;
      return &p;
    }
  return nullptr;
}

bool cPingService::Request(const char* host, const char* secondHost, Callback callback, int32_t value1, int32_t value2,
                           const char* text, bool urgent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Ping* p = Take(m_requests);
  if (!p) return false;
  CopyName(p->host, host);
  CopyName(p->secondHost, secondHost);
  p->callback = callback;
  p->value1 = value1;
  p->value2 = value2;
  CopyName(p->text, text);
  // Urgent requests go to the head, so of two waiting urgent ones the later is served first.
  if (urgent) {
    p->next = m_requestQueue;
    m_requestQueue = p;
  } else {
    Append(m_requestQueue, p);
  }
  return true;
}

void cPingService::DeliverResults(uint32_t nowMs) {
  // While paused, finished results stay queued for a later call.
  if (m_paused) return;
  Ping* results = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unsigned difference: the clock may wrap between deliveries.
    if (m_deliverySet && static_cast<int32_t>(nowMs - m_nextDelivery) < 0) return;
    m_deliverySet = true;
    // Across a wrap, a delivery at 0xFFFFFFF0 sets the next one to 0x54; at 0x10 the signed
    // difference is -68, so the call returns early.
    m_nextDelivery = nowMs + kDeliveryIntervalMs;
    results = m_resultQueue;
    m_resultQueue = nullptr;
  }
  // The callbacks run without the lock: they may queue new requests.
  while (results) {
    Ping* p = results;
    // next is read before the record is released, because the worker may then take and clear it at
    // once.
    results = p->next;
    if (p->callback) p->callback(p->result != 0, p->roundTripMs, p->value1, p->value2, p->text);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Released only after the callback, which was given a pointer to this record's text.
    p->inUse = 0;
  }
}

int32_t cPingService::PingName(const char* name) {
  // The broadcast address is never pinged.
  if (!name || !*name || std::strcmp(name, "255.255.255.255") == 0) return -1;
  in_addr address{};
  if (!Resolve(name, &address)) return -1;
  const int s = EchoSocket();
  if (s < 0) return -1;
  // The id and checksum stay zero here: on a Linux ICMP datagram socket the kernel fills them in.
  icmphdr echo{};
  echo.type = ICMP_ECHO;
  // The counter is atomic because PingNow may run in a caller's thread while the worker pings.
  echo.un.echo.sequence = htons(static_cast<uint16_t>(++m_echoes));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = address;
  const uint32_t start = SteadyMs();
  int32_t result = -1;
  if (sendto(s, &echo, sizeof echo, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == sizeof echo) {
    // Replies to other echoes of this socket's id may arrive: wait for ours, within the time-out.
    for (;;) {
      // Replies that are not ours do not restart the time-out: after 500 ms of them, poll gets the
      // remaining 1500.
      const uint32_t waited = SteadyMs() - start;
      if (waited >= kEchoTimeoutMs) break;
      pollfd p{s, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(kEchoTimeoutMs - waited)) <= 0) break;
      uint8_t reply[64];
      const ssize_t n = recv(s, reply, sizeof reply, 0);
      if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
      // Copied out because the byte buffer need not be aligned for an icmphdr.
      icmphdr header;
      std::memcpy(&header, reply, sizeof header);
      if (header.type == ICMP_ECHOREPLY && header.un.echo.sequence == echo.un.echo.sequence) {
        result = static_cast<int32_t>(SteadyMs() - start);
        break;
      }
    }
  }
  close(s);
  return result;
}

int32_t cPingService::PingPair(const char* host, const char* secondHost) {
  char first[kDefaultHostSize], second[kDefaultHostSize];
  if (!host || !*host) {
    // A request that names no host pings the default pair.
    GetDefaultHosts(first, second);
    host = first;
    secondHost = second;
  }
  const int32_t answer = PingName(host);
  // A stop skips the second host, so Shutdown waits for at most the ping in progress.
  if (answer >= 0 || !secondHost || !*secondHost || m_stop) return answer;
  return PingName(secondHost);
}

// Blocks the caller for up to two echo time-outs of 2000 ms plus the name look-ups. It uses
// neither the queue nor the worker.
int32_t cPingService::PingNow(const char* host, const char* secondHost) { return PingPair(host, secondHost); }

bool cPingService::ServeOneRequest() {
  Ping request;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Ping* p = m_requestQueue;
    if (!p) return false;
    m_requestQueue = p->next;
    request = *p;
    // The record is free again before the slow ping starts, so new requests can use it meanwhile.
    p->inUse = 0;
  }
  const int32_t answer = PingPair(request.host, request.secondHost);
  std::lock_guard<std::mutex> lock(m_mutex);
  Ping* result = Take(m_results);
  // With every result record waiting for delivery, the answer is lost as a reply would be.
  if (!result) return true;
  *result = request;
  result->inUse = 1;
  // An answer of 0 ms is still an answer, so result, not roundTripMs, tells success from failure.
  result->result = answer >= 0 ? 1 : 0;
  result->roundTripMs = answer >= 0 ? static_cast<uint32_t>(answer) : 0;
  // The copied next still points into the request queue; left in place, it would chain requests
  // onto the results.
  result->next = nullptr;
  Append(m_resultQueue, result);
  return true;
}

void cPingService::Work() {
  while (!m_stop) {
    // Sleeps before each request, so at most about 20 are served per second, and a stop is noticed
    // after this sleep at the latest when no ping is running.
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerSleepMs));
    if (m_paused) continue;
    ServeOneRequest();
  }
}
