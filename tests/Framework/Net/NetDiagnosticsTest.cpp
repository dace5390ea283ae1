// The network diagnostics on this machine alone: the private address test, the HTTP reply
// reader fed in every split, a GET from a server on the loopback address, and the ping
// service's pools, broadcast refusal and paced deliveries.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Net/HttpGet.h"
#include "Framework/Net/cPingService.h"
#include "tests/TempFolder.h"

namespace QM_FILE_LOCAL {

using netdiag::HttpReply;

// The second number of the 172 block is tested on both sides of its limits: 15 and 32 are public,
// 16 and 31 private. An empty or null address counts as not private.
TEST(NetDiagnostics, PrivateAddressesAreTheReservedPrefixes) {
  const struct {
    const char* address;
    bool isPrivate;
  } cases[] = {{"172.15.0.1", false}, {"172.32.0.1", false}, {"172.16.0.1", true},   {"172.31.255.255", true},
               {"10.1.2.3", true},    {"192.168.0.1", true}, {"169.254.1.1", true},  {"8.8.8.8", false},
               {"100.1.2.3", false},  {"172.1.0.1", false},  {"192.169.0.1", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(netdiag::IsPrivateAddress(c.address), c.isPrivate) << c.address;
  EXPECT_FALSE(netdiag::IsPrivateAddress(nullptr));
}

// The body sink given to the reader: context is the std::string that collects the body. The size
// is passed on explicitly, so zero bytes in the data are kept.
bool Append(void* context, const uint8_t* data, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return true;
}

// The whole reply fed in pieces of every size from 1 up: the body is the same each time.
std::string BodyInPieces(const std::string& reply, HttpReply::State* state) {
  std::string first;
  for (size_t piece = 1; piece <= reply.size(); ++piece) {
    std::string body;
    HttpReply reader(&Append, &body);
    // The last piece is cut to what is left of the reply. The result of Feed is ignored, so the
    // reader also gets bytes after it is done or has failed, and must not add them to the body.
    for (size_t at = 0; at < reply.size(); at += piece)
      reader.Feed(reinterpret_cast<const uint8_t*>(reply.data()) + at, std::min(piece, reply.size() - at));
    // The run of single bytes sets the reference body and state; the larger pieces are compared
    // with it.
    if (piece == 1) {
      first = body;
      *state = reader.GetState();
    } else {
      EXPECT_EQ(body, first) << "pieces of " << piece;
      EXPECT_EQ(reader.GetState(), *state) << "pieces of " << piece;
    }
  }
  return first;
}

// The state tells how a reply ended. Without a length the reader stays in kBody, since only the
// closing of the connection can end such a body, and a reply cut inside its headers stays in
// kHeaders. The huge length has twenty nines, more than 64 bits can hold, so it must be refused
// and not wrapped to a small number.
TEST(NetDiagnostics, TheReplyGivesItsBodyWithinItsBounds) {
  const struct {
    const char* what;
    std::string reply;
    const char* body;
    HttpReply::State state;
  } cases[] = {
      {"length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", HttpReply::kDone},
      {"beyond the length", "HTTP/1.1 200 OK\r\ncontent-length:3\r\n\r\nabcdef", "abc", HttpReply::kDone},
      {"until closed", "HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nnot here", "not here", HttpReply::kBody},
      {"empty", "HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n", "", HttpReply::kDone},
      {"no status", "SMTP 220\r\n\r\nbody", "", HttpReply::kFailed},
      {"bad length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nbody", "", HttpReply::kFailed},
      {"huge length", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nx", "", HttpReply::kFailed},
      {"headers unfinished", "HTTP/1.0 200 OK\r\nContent-", "", HttpReply::kHeaders},
  };
  for (const auto& c : cases) {
    HttpReply::State state = HttpReply::kHeaders;
    EXPECT_EQ(BodyInPieces(c.reply, &state), c.body) << c.what;
    EXPECT_EQ(state, c.state) << c.what;
  }
  std::string body;
  HttpReply endless(&Append, &body);
  // The status line and "X: " put this 20 bytes over kMaxHeaderBytes, and no blank line ends the
  // headers.
  const std::string header = "HTTP/1.0 200 OK\r\nX: " + std::string(HttpReply::kMaxHeaderBytes, 'a');
  EXPECT_FALSE(endless.Feed(reinterpret_cast<const uint8_t*>(header.data()), header.size()));
  EXPECT_EQ(endless.GetState(), HttpReply::kFailed) << "headers without end are refused";
}

// A server on the loopback address that answers one connection as told: with the reply, or
// with silence until it is let go.
class LoopbackServer {
public:
  // When a socket call fails, the port stays 0 and no thread is started; the tests check the port
  // before they go on.
  explicit LoopbackServer(std::string reply, bool silent = false) : m_reply(std::move(reply)), m_silent(silent) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 1) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    // Started after listen has succeeded, so a client may connect even before the thread reaches
    // accept.
    m_thread = std::thread([this] { Serve(); });
  }
  // The order matters: the flag lets a silent server go, the join waits until the thread has
  // stopped using the listener, and then the listener is closed. Serve first waits in accept, so a
  // client must have connected for the join to end.
  ~LoopbackServer() {
    m_release = true;
    if (m_thread.joinable()) m_thread.join();
    close(m_listener);
  }
  uint16_t Port() const { return m_port; }
  // Joining first means the server thread has finished writing m_request before it is read here. A
  // silent server is not joined, because it ends only when the destructor sets the flag.
  std::string Request() {
    if (m_thread.joinable() && !m_silent) m_thread.join();
    return m_request;
  }

private:
  void Serve() {
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    char buffer[1024];
    // A request may arrive in several parts, so reading goes on to the blank line that ends its
    // headers. A closed connection or an error ends it sooner.
    while (m_request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      m_request.append(buffer, static_cast<size_t>(n));
    }
    // The silent server keeps the connection open, so the client sees neither data nor an end and
    // has to stop by its own time limits. In the other branch MSG_NOSIGNAL turns a client that has
    // gone into an error return instead of a signal that would end the test program.
    if (m_silent)
      while (!m_release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else
      send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
    close(client);
  }

  std::string m_reply;
  bool m_silent;
  int m_listener = -1;
  // Stays 0 until the listener is ready, which is how a test learns that the setup failed.
  uint16_t m_port = 0;
  std::thread m_thread;
  std::string m_request;
  // Atomic because the test's thread sets it while the server thread polls it.
  std::atomic<bool> m_release{false};
};

// Reads in binary so that zero bytes and line ends come back unchanged. A file that cannot be
// opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(NetDiagnostics, AGetFromTheLoopbackServerWritesTheBody) {
  TempFolder temp;
  static const char kReply[] = "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello\0world";
  // The body holds a zero byte, so the length is passed: sizeof less the terminator. Built from
  // the pointer alone, the string would stop after "hello". The body is 5 + 1 + 5 = 11 bytes, as
  // its header says.
  LoopbackServer server(std::string(kReply, sizeof kReply - 1));
  ASSERT_NE(server.Port(), 0);
  netdiag::HttpOptions options;
  options.port = server.Port();
  const std::string file = temp.file("page.bin");
  EXPECT_EQ(netdiag::HttpGet("127.0.0.1", "/index.html", file.c_str(), options), 1);
  EXPECT_EQ(server.Request(), "GET /index.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(Contents(file), std::string("hello\0world", 11));
}

TEST(NetDiagnostics, ASilentServerEndsAtTheDeadlineAndBadNamesAreRefused) {
  TempFolder temp;
  LoopbackServer server("", true);
  ASSERT_NE(server.Port(), 0);
  netdiag::HttpOptions options;
  options.port = server.Port();
  options.waitMs = 100;
  options.deadlineMs = 250;
  const std::string file = temp.file("page.bin");
  EXPECT_EQ(netdiag::HttpGet("127.0.0.1", "/", file.c_str(), options), -1);
  options.waitMs = 60000;  // each wait alone would last a minute: the deadline ends the request
  // The server thread is still held by the first connection, so this one waits in the listen
  // backlog and gets no answer either.
  EXPECT_EQ(netdiag::HttpGet("127.0.0.1", "/", file.c_str(), options), -1);

  // These would spoil the request line: a space ends the path early, and a line break would turn
  // "X: y" into a header of its own.
  for (const char* path : {"/a b", "/a\r\nX: y", "", "/\x7f"})
    EXPECT_EQ(netdiag::HttpGet("127.0.0.1", path, file.c_str(), options), -1) << "path refused";
  EXPECT_EQ(netdiag::HttpGet("local\nhost", "/", file.c_str(), options), -1) << "host refused";
}

// The answered flag starts as true, so a false seen by a test must have come from the callback.
struct Delivered {
  int count = 0;
  bool answered = true;
  int32_t value1 = 0;
  std::string text;
};
// The callback is a plain function with no pointer to the test, so its results land in this
// global.
Delivered g_delivered;

void OnResult(bool answered, uint32_t, int32_t value1, int32_t, const char* text) {
  ++g_delivered.count;
  g_delivered.answered = answered;
  g_delivered.value1 = value1;
  // Copied into a string, so the test does not depend on how long the text pointer stays valid.
  g_delivered.text = text;
}

class PingServiceTest : public ::testing::Test {
protected:
  void SetUp() override { g_delivered = Delivered(); }
  // Ends the service after each test, so the next one starts with an empty pool and counts its
  // echoes from zero.
  void TearDown() override { cPingService::Shutdown(); }
  // The worker is held while the test serves a request by hand.
  static void ServeByHand(cPingService* service) {
    // Paused first, or the worker could take the request and leave ServeOneRequest nothing to
    // serve.
    service->SetPaused(true);
    ASSERT_TRUE(service->ServeOneRequest());
    service->SetPaused(false);
  }
};

TEST_F(PingServiceTest, AFortyNinthOutstandingRequestIsRefused) {
  cPingService* service = cPingService::Get();
  // With the worker held no request leaves the pool, so the loop fills it completely.
  service->SetPaused(true);
  for (int i = 0; i < cPingService::kPoolSize; ++i)
    EXPECT_TRUE(service->Request("255.255.255.255", "", &OnResult, i, 0, "", false)) << i;
  EXPECT_FALSE(service->Request("255.255.255.255", "", &OnResult, 48, 0, "", false));
  // Serving the request is enough to free its record; its result has not been delivered yet.
  ASSERT_TRUE(service->ServeOneRequest());
  EXPECT_TRUE(service->Request("255.255.255.255", "", &OnResult, 48, 0, "", true)) << "a record is free again";
}

TEST_F(PingServiceTest, TheBroadcastAddressFailsWithoutAnEchoAndResultsComeAtMostEveryHundredMs) {
  cPingService* service = cPingService::Get();
  EXPECT_EQ(service->PingNow("255.255.255.255", ""), -1);
  EXPECT_EQ(service->EchoesSent(), 0u);

  // Held before the request is made, so that it is still waiting when it is served by hand.
  service->SetPaused(true);
  ASSERT_TRUE(service->Request("255.255.255.255", "", &OnResult, 7, 0, "first", false));
  ServeByHand(service);
  EXPECT_EQ(service->EchoesSent(), 0u);
  // The argument is the time in milliseconds, so the test needs no real waiting. This delivery at
  // 1000 holds the next one back until 1100.
  service->DeliverResults(1000);
  EXPECT_EQ(g_delivered.count, 1);
  EXPECT_FALSE(g_delivered.answered);
  EXPECT_EQ(g_delivered.value1, 7);
  EXPECT_EQ(g_delivered.text, "first");

  service->SetPaused(true);
  ASSERT_TRUE(service->Request("255.255.255.255", "", &OnResult, 8, 0, "second", false));
  ServeByHand(service);
  service->DeliverResults(1099);
  EXPECT_EQ(g_delivered.count, 1) << "within 100 ms of the last delivery";
  service->DeliverResults(1100);
  EXPECT_EQ(g_delivered.count, 2);
  EXPECT_EQ(g_delivered.value1, 8);
}

TEST_F(PingServiceTest, TheLoopbackAddressAnswersAnEcho) {
  cPingService* service = cPingService::Get();
  if (!service->IsRunning()) GTEST_SKIP() << "this system refuses unprivileged echo sockets";
  // Zero is a valid answer, since an echo on this machine may take less than a millisecond;
  // failure is -1.
  EXPECT_GE(service->PingNow("127.0.0.1", ""), 0);
  EXPECT_EQ(service->EchoesSent(), 1u);
  EXPECT_GE(service->PingNow("255.255.255.255", "127.0.0.1"), 0) << "the second host is tried";
}

}  // namespace QM_FILE_LOCAL
