/*
 * Fetches one page over a plain IPv4 socket and streams its body to a file or to standard output.
 * HttpGet checks its arguments, resolves the host, opens the output and then runs a single poll
 * loop that first sends the request and afterwards receives. Each received piece goes to
 * HttpReply::Feed, which collects the headers, lets EndHeaders read the status and length, and
 * hands body bytes to WriteFile. The socket is non-blocking, so poll is the only wait once the
 * name is resolved, and it is bounded by both the wait time and the overall deadline.
 */
#include "Framework/Net/HttpGet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace netdiag {

namespace {

// The failed step and the system's error, as the diagnostics report them.
void ErrorLine(const char* what) { std::fprintf(stderr, "\nerror: %s\nwsalasterror: %d\n", what, errno); }

// A host or path goes into the request line as it stands: nothing that could end or split it.
bool Clean(const char* text) {
  if (!text || !*text) return false;
  // Read as unsigned, bytes from 0x80 up pass; as signed values they would be negative and count
  // as control characters.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (*c <= 0x20 || *c == 0x7F) return false;
  return true;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The sink that HttpGet gives to HttpReply; the context is the open FILE. A short write returns
// false and so fails the reply.
bool WriteFile(void* context, const uint8_t* data, size_t size) {
  return std::fwrite(data, 1, size, static_cast<FILE*>(context)) == size;
}

// Closes the descriptor on each early return of HttpGet. Copying is off because two owners would
// close it twice.
class Socket {
public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

class File {
public:
  explicit File(FILE* f) : m_f(f) {}
  ~File() {
    // Standard output belongs to the program and stays open.
    if (m_f && m_f != stdout) std::fclose(m_f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* Get() const { return m_f; }

private:
  FILE* m_f;
};

}  // namespace

bool IsPrivateAddress(const char* address) {
  if (!address) return false;
  if (StartsWith(address, "10.") || StartsWith(address, "192.168.") || StartsWith(address, "169.254.")) return true;
  if (!StartsWith(address, "172.")) return false;
  const char* second = address + 4;
  // Two digits from 16 to 31, then the dot.
  if (second[0] < '0' || second[0] > '9' || second[1] < '0' || second[1] > '9' || second[2] != '.') return false;
  const int n = (second[0] - '0') * 10 + (second[1] - '0');
  return n >= 16 && n <= 31;
}

// A piece may end anywhere, even inside the blank line, since all progress is kept in the members.
// When the headers end in the middle of a piece, the loop goes on and treats the rest of it as
// body.
bool HttpReply::Feed(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (m_state == kFailed) return false;
    if (m_state == kDone) return true;  // what follows the declared length is not the body
    if (m_state == kHeaders) {
      // One byte at a time until the blank line: the headers are small and bounded.
      m_headers.push_back(static_cast<char>(*data));
      ++data;
      --size;
      // Tested before the blank line is looked for, so headers of exactly kMaxHeaderBytes, blank
      // line included, are still accepted.
      if (m_headers.size() > kMaxHeaderBytes) {
        m_state = kFailed;
        return false;
      }
      const size_t n = m_headers.size();
      if (n >= 4 && m_headers.compare(n - 4, 4, "\r\n\r\n") == 0 && !EndHeaders()) return false;
      continue;
    }
    size_t take = size;
    // With 10 bytes remaining and a piece of 4096, only 10 reach the sink; the next turn finds
    // kDone and drops the rest.
    if (m_hasLength && take > m_remaining) take = static_cast<size_t>(m_remaining);
    if (take > 0 && !m_sink(m_context, data, take)) {
      m_state = kFailed;
      return false;
    }
    data += take;
    size -= take;
    if (m_hasLength) {
      m_remaining -= take;
      if (m_remaining == 0) m_state = kDone;
    }
  }
  if (m_state == kBody && m_hasLength && m_remaining == 0) m_state = kDone;
  return m_state != kFailed;
}

// Runs once, when the blank line has arrived, and moves the state to kBody, kDone or kFailed. The
// status is stored but not judged: the body of a 404 goes to the sink like that of a 200.
bool HttpReply::EndHeaders() {
  // "HTTP/1.x NNN ..."
  if (m_headers.compare(0, 5, "HTTP/") != 0) {
    m_state = kFailed;
    return false;
  }
  const size_t space = m_headers.find(' ');
  // Three characters must follow the space, at space + 1 to space + 3.
  if (space == std::string::npos || space + 4 > m_headers.size()) {
    m_state = kFailed;
    return false;
  }
  int status = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    const char c = m_headers[i];
    if (c < '0' || c > '9') {
      m_state = kFailed;
      return false;
    }
    status = status * 10 + (c - '0');
  }
  m_status = status;
  // Content-Length, in any case, with a value of digits only and of sensible size.
  size_t line = m_headers.find("\r\n");
  // Each turn starts at the line break that ended the previous line. The empty last line matches
  // no name, and the break after it ends the loop.
  while (line != std::string::npos && line + 2 < m_headers.size()) {
    const size_t start = line + 2;
    const size_t end = m_headers.find("\r\n", start);
    if (end == std::string::npos) break;
    static const char kName[] = "content-length:";
    const size_t nameLength = sizeof kName - 1;
    bool named = end - start > nameLength;
    for (size_t i = 0; named && i < nameLength; ++i)
      named = std::tolower(static_cast<unsigned char>(m_headers[start + i])) == kName[i];
    if (named) {
      uint64_t value = 0;
      size_t digits = 0;
      for (size_t i = start + nameLength; i < end; ++i) {
        const char c = m_headers[i];
        if (c == ' ' || c == '\t') continue;
        // Fifteen digits keep the value below 10^15, far from overflowing 64 bits.
        if (c < '0' || c > '9' || ++digits > 15) {
          m_state = kFailed;
          return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
      }
      if (digits == 0) {
        m_state = kFailed;
        return false;
      }
      m_hasLength = true;
      m_remaining = value;
    }
    line = end;
  }
  m_headers.clear();
  m_headers.shrink_to_fit();
  // A declared length of 0 is complete at once. Without a length the body runs until the server
  // closes.
  m_state = m_hasLength && m_remaining == 0 ? kDone : kBody;
  return true;
}

int HttpGet(const char* host, const char* path, const char* localFile, const HttpOptions& options) {
  if (!Clean(host) || !Clean(path)) {
    ErrorLine("bad host or path");
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    ErrorLine("gethostbyname()");
    return -1;
  }
  // The address is copied because freeaddrinfo releases the list it lies in.
  sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  address.sin_port = htons(options.port);

  // Opened after the look-up, so an unknown host leaves an existing file untouched. From here on
  // the old content is gone, even if the transfer fails.
  File out(localFile ? std::fopen(localFile, "wb") : stdout);
  if (!out.Get()) {
    std::fprintf(stderr, "Could not open local file\n");
    return -1;
  }
  Socket s(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (s.Get() < 0) {
    ErrorLine("socket()");
    return -1;
  }
  // A non-blocking connect normally reports EINPROGRESS; its outcome is read in the loop below.
  if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    ErrorLine("connect()");
    return -1;
  }

  // HTTP/1.0 without keep-alive has the server close after its reply, and the receive loop takes
  // that close as the end.
  const std::string request = std::string("GET ") + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
  size_t sent = 0;
  HttpReply reply(&WriteFile, out.Get());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.deadlineMs);
  uint8_t buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      std::fprintf(stderr, "\nDeadline passed");
      return -1;
    }
    // Until the request is out, the loop waits for writability, which also signals that the
    // connect has finished.
    pollfd p{s.Get(), static_cast<short>(sent < request.size() ? POLLOUT : POLLIN), 0};
    // The shorter limit wins: with 3000 ms left and a waitMs of 10000, poll waits 3000.
    const int ready = poll(&p, 1, static_cast<int>(left < options.waitMs ? left : options.waitMs));
    if (ready == 0) {
      std::fprintf(stderr, "\nWait timed out");
      return -1;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      ErrorLine("poll()");
      return -1;
    }
    if (sent < request.size()) {
      int error = 0;
      socklen_t length = sizeof error;
      // SO_ERROR holds the result of the pending connect. It is copied to errno because ErrorLine
      // prints errno.
      if (getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        errno = error;
        ErrorLine("connect()");
        return -1;
      }
      // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
      // SIGPIPE that would end the process.
      const ssize_t n = send(s.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        ErrorLine("send()");
        return -1;
      }
      // send may take only part of the request; the next turn continues from here.
      sent += static_cast<size_t>(n);
      continue;
    }
    const ssize_t n = recv(s.Get(), buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      ErrorLine("recv()");
      return -1;
    }
    if (n == 0) break;  // the server closed: the reply is whole
    if (!reply.Feed(buffer, static_cast<size_t>(n))) {
      std::fprintf(stderr, "\nBad reply or local file not written\n");
      return -1;
    }
  }
  // stdio buffers the writes, so a full disk may show only at this flush.
  if (std::fflush(out.Get()) != 0) return -1;
  // A server that closed before the end of its headers sent no reply.
  return reply.GetState() == HttpReply::kBody || reply.GetState() == HttpReply::kDone ? 1 : -1;
}

}  // namespace netdiag
