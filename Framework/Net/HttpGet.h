// Network diagnostics beside the multiplayer transport: a plain HTTP GET of one page, and the
// test that tells private IPv4 addresses from public ones. Nothing in the game depends on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace netdiag {

// The address text begins with "10.", "192.168.", "169.254." or one of "172.16." to "172.31.";
// text prefixes only, no parsing.
bool IsPrivateAddress(const char* address);

// A reply as it arrives, in pieces of any size: the status line and the headers are skipped
// (at most kMaxHeaderBytes of them), the body goes to the sink, no further than the length the
// headers give. A reply that breaks these bounds fails and takes nothing more.
class HttpReply {
public:
  enum { kMaxHeaderBytes = 16384 };
  enum State { kHeaders, kBody, kDone, kFailed };
  typedef bool (*Sink)(void* context, const uint8_t* data, size_t size);

  HttpReply(Sink sink, void* context) : m_sink(sink), m_context(context) {}
  // False once the reply has failed (or the sink refused the bytes).
  bool Feed(const uint8_t* data, size_t size);
  State GetState() const { return m_state; }
  // The status code of the status line, 0 before it or when it has none.
  int GetStatus() const { return m_status; }

private:
  bool EndHeaders();

  Sink m_sink;
  void* m_context;
  State m_state = kHeaders;
  std::string m_headers;
  int m_status = 0;
  bool m_hasLength = false;
  uint64_t m_remaining = 0;
};

struct HttpOptions {
  uint16_t port = 80;
  // Each wait for the server, and the whole request.
  int waitMs = 10000;
  int deadlineMs = 60000;
};

// Fetches the path from the host and writes the reply's body to the local file (created anew),
// or to standard output without one. 1 when the server closed the connection after its reply,
// -1 on failure (with the failed step written to standard error): a host or path with control
// characters or spaces, an unknown host, a file that cannot be written, no connection, a wait
// that timed out or the deadline passed.
int HttpGet(const char* host, const char* path, const char* localFile, const HttpOptions& options = HttpOptions());

}  // namespace netdiag
