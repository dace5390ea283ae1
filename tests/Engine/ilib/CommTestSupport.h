// Loopback helpers for the comm layer's tests: a plain socket peer and bounded pumping.
#pragma once

#include "Engine/ilib/commpoll.h"
#include "Platform/win32/Win32Time.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace commtest {

// Every wait in these tests gives up after this long, so a fault fails instead of hanging.
constexpr int kDeadlineMs = 5000;

inline uint32_t loopback() { return htonl(INADDR_LOOPBACK); }

// Runs the dispatcher until `done` or the deadline; true when `done` came.
inline bool pump(poll_fd_array& dispatcher, const std::function<bool()>& done, int deadline_ms = kDeadlineMs) {
  const DWORD start = timeGetTime();
  while (!done()) {
    if (static_cast<int>(timeGetTime() - start) > deadline_ms) return false;
    if (dispatcher.wait(10) < 0) return false;
  }
  return true;
}

// A listening plain socket on the loopback address.
class RawListener {
public:
  RawListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = loopback();
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    ::listen(m_fd, 4);
    socklen_t size = sizeof(local);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size);
    m_port = ntohs(local.sin_port);
  }
  ~RawListener() {
    if (m_peer >= 0) ::close(m_peer);
    if (m_fd >= 0) ::close(m_fd);
  }
  uint16_t port() const { return m_port; }
  // Accepts one peer (pumping the dispatcher meanwhile, so the client's connect completes).
  bool accept(poll_fd_array* dispatcher = nullptr) {
    const DWORD start = timeGetTime();
    while (static_cast<int>(timeGetTime() - start) < kDeadlineMs) {
      pollfd entry{m_fd, POLLIN, 0};
      if (::poll(&entry, 1, 10) > 0) {
        m_peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        return m_peer >= 0;
      }
      if (dispatcher != nullptr) dispatcher->wait(1);
    }
    return false;
  }
  bool send(const std::vector<uint8_t>& bytes) {
    return ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until `count` bytes came (pumping the dispatcher meanwhile) or the deadline.
  std::vector<uint8_t> receive(size_t count, poll_fd_array* dispatcher = nullptr) {
    std::vector<uint8_t> bytes;
    const DWORD start = timeGetTime();
    while (bytes.size() < count && static_cast<int>(timeGetTime() - start) < kDeadlineMs) {
      if (dispatcher != nullptr) dispatcher->wait(1);
      pollfd entry{m_peer, POLLIN, 0};
      if (::poll(&entry, 1, 5) <= 0) continue;
      uint8_t chunk[4096];
      const ssize_t got = ::recv(m_peer, chunk, sizeof(chunk), 0);
      if (got <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
  }
  int peer() const { return m_peer; }

private:
  int m_fd = -1;
  int m_peer = -1;
  uint16_t m_port = 0;
};

// Log lines of the comm objects, for the tests that read them.
inline std::vector<std::string>& log_lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void record_log(const char* text) { log_lines().push_back(text); }

}  // namespace commtest
