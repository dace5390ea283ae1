#include "Platform/dplay8/DPlay8Machine.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <ctime>
#include <cstdarg>
#include <cstdio>

#include "Platform/dplay8/DPlay8.h"
#include "Platform/dplay8/DPlay8Peer.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Time.h"

DP8Machine::DP8Machine() = default;

DP8Machine::~DP8Machine() = default;

namespace {
// The time-outs of a session are spans of the world's time, as the socket layer's own are: a
// wait for another machine must end however long this one holds its frame or its game clock
// (a paused game, a test that steps the clock by frames).
DWORD WorldMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
}  // namespace

DWORD DP8Machine::Now() const { return clock != nullptr ? clock(clockContext) : WorldMilliseconds(); }

void DP8Machine::Log(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (log != nullptr) {
    log(logContext, line);
    return;
  }
  // A diagnostic, not a message for the player: the debug output (QUELMARCH_DEBUG) alone.
  char text[600];
  snprintf(text, sizeof text, "network: %s\n", line);
  OutputDebugStringA(text);
}

void DP8Machine::Attach(DP8PeerObject* peer) { m_peers.push_back(peer); }

void DP8Machine::Detach(DP8PeerObject* peer) {
  m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
}

HRESULT DP8Machine::DoWork(DWORD flags) {
  // A handler that asks for work again would deliver out of order and could free what the
  // outer step still uses.
  if (workDepth > 0) return DPNERR_NOTALLOWED;
  ++workDepth;
  // A handler may release a peer or make a new one: walk a copy that holds each one alive.
  DP8PeerObject* peers[8];
  size_t count = std::min(m_peers.size(), sizeof(peers) / sizeof(peers[0]));
  for (size_t i = 0; i < count; ++i) {
    peers[i] = m_peers[i];
    peers[i]->AddRef();
  }
  for (size_t i = 0; i < count; ++i) peers[i]->Service();
  if ((flags & DP8WORK_SERVICE_ONLY) == 0)
    for (size_t i = 0; i < count; ++i) peers[i]->Deliver();
  for (size_t i = 0; i < count; ++i) peers[i]->Release();
  --workDepth;
  return DPN_OK;
}

bool DP8GetLocalIPv4Addresses(std::vector<uint32_t>* addresses) {
  addresses->clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    uint32_t host = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    if ((host >> 24) == 127) continue;
    addresses->push_back(host);
  }
  freeifaddrs(list);
  return true;
}
