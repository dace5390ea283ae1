/*
 * Runs the server side over real loopback sockets: CommServer with a CommClient or a plain socket
 * as peer, then the player table, the dispatcher's wait, and CommAsyncServer. Clients, servers and
 * signal objects are registered with the dispatcher first and then listen, start or connect; after
 * that, progress comes from pumping it. Callbacks record what they see in static event lists,
 * which the tests wait on and compare. Each test that uses these lists resets them first.
 */
#include "Engine/ilib/commasync.h"
#include "Engine/ilib/commcli.h"
#include "Engine/ilib/commsrv.h"
#include "Engine/ilib/CommTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using commtest::log_lines;
using commtest::loopback;
using commtest::pump;
using commtest::RawListener;

namespace QM_FILE_LOCAL {

struct Events {
  std::vector<int> connected;
  std::vector<int> disconnected;
  std::vector<std::pair<int, std::string>> messages;
  std::vector<std::string> client_messages;
};
// The callbacks are plain functions that cannot capture a fixture, so they share this one object.
Events& events() {
  static Events e;
  return e;
}

void on_connect(CommServer*, int id, int) { events().connected.push_back(id); }
void on_receive(CommServer*, int id, const uint8_t* data, int length) {
  events().messages.emplace_back(id, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
}
void on_disconnect(CommServer*, int id, int, int) { events().disconnected.push_back(id); }
void on_client_receive(CommClient*, const uint8_t* data, int length) {
  events().client_messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

class CommServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    events() = Events{};
    log_lines().clear();
    CommClient* clients[1] = {&client};
    CommServer* servers[1] = {&server};
    ASSERT_TRUE(dispatcher.init(1, clients, 1, servers, 0, nullptr));
    // Keeps the listening socket on the loopback address; it has to be set before listen binds the
    // socket.
    server.set_bind_address(loopback());
  }

  // Brings both ends up in the same mode, which they must share to understand each other's frames.
  // Port 0 lets the system choose a free port, so the client asks bound_port for it.
  void listen_and_connect(int mode) {
    ASSERT_EQ(server.listen(&dispatcher, 0, on_connect, on_receive, on_disconnect, this, mode), 1);
    const int result = client.connect(&dispatcher, "127.0.0.1", server.bound_port(), on_client_receive, 0, mode);
    ASSERT_TRUE(result == 1 || result == 2);
    // The two ends learn of the connection separately, so both are awaited; the tests read
    // connected[0] right afterwards.
    ASSERT_TRUE(pump(dispatcher, [&] { return client.status() == COMM_CONNECTED && !events().connected.empty(); }));
  }

  CommClient client;
  CommServer server;
  poll_fd_array dispatcher;
};

TEST_F(CommServerTest, MessagesTravelBothWaysInEveryFramedMode) {
  for (int mode : {COMM_MODE_CHECKED, COMM_MODE_COMPRESSED}) {
    SCOPED_TRACE(mode);
    // Both rounds use the same client and server, so events of the first must not satisfy the
    // waits of the second.
    events() = Events{};
    listen_and_connect(mode);
    const int id = events().connected[0];
    // Compressible, so mode 2 goes through LZO.
    const std::string up(1500, 'u');
    ASSERT_TRUE(client.write(up.data(), static_cast<uint16_t>(up.size())));
    ASSERT_TRUE(client.write("short", 5));
    ASSERT_TRUE(pump(dispatcher, [] { return events().messages.size() >= 2; }));
    EXPECT_EQ(events().messages[0], std::make_pair(id, up));
    EXPECT_EQ(events().messages[1], std::make_pair(id, std::string("short")));

    // The different ending would show a message that was cut or put together wrongly.
    const std::string down = std::string(700, 'd') + "end";
    ASSERT_TRUE(server.write(id, down.data(), static_cast<uint16_t>(down.size())));
    ASSERT_TRUE(pump(dispatcher, [] { return !events().client_messages.empty(); }));
    EXPECT_EQ(events().client_messages[0], down);

    // The client goes first so that the server can notice and report the loss; closing the server
    // then makes it ready to listen again in the next round.
    client.close();
    ASSERT_TRUE(pump(dispatcher, [] { return !events().disconnected.empty(); }));
    EXPECT_EQ(events().disconnected[0], id);
    EXPECT_FALSE(server.write(id, "x", 1));
    server.close();
  }
}

// A message far larger than the socket takes at once still arrives whole and in order: a send
// that the socket cut short is never reported as done.
TEST_F(CommServerTest, LargeRawMessageArrivesWholeThroughPartialSends) {
  server.set_log_callback(commtest::record_log);
  // The level must let the message about a pending send through, since the end of the test looks
  // for it.
  server.set_log_level(600);
  ASSERT_EQ(server.listen(&dispatcher, 0, on_connect, on_receive, on_disconnect, this, COMM_MODE_RAW), 1);
  // A small receive buffer, set before connecting so that it limits the window from the start,
  // makes the server's socket fill up quickly.
  int small = 4096;
  const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(server.bound_port());
  // loopback() is used as it is, so it already has network byte order.
  target.sin_addr.s_addr = loopback();
  ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0);
  ASSERT_TRUE(pump(dispatcher, [] { return !events().connected.empty(); }));
  const int id = events().connected[0];

  std::vector<uint8_t> message(60000);
  // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern, so that a lost or
  // doubled stretch shows. Byte 0 is 0, while byte 256 is 1793 cut to 1.
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 7 + i / 251);
  ASSERT_TRUE(server.write(id, message.data(), static_cast<uint16_t>(message.size())));
  // Raw mode has no message borders, so these four bytes must follow directly after byte 60000 and
  // must not overtake the unsent rest.
  ASSERT_TRUE(server.write(id, "tail", 4));

  std::vector<uint8_t> got;
  const DWORD start = timeGetTime();
  // Sending and receiving share this thread, so the loop alternates between them. The unsigned
  // difference of the tick counts stays right when the counter wraps.
  while (got.size() < message.size() + 4 && static_cast<int>(timeGetTime() - start) < commtest::kDeadlineMs) {
    dispatcher.wait(1);
    pollfd entry{peer, POLLIN, 0};
    // Without data the loop goes back to the dispatcher; a blocking recv here would stop the
    // sender it waits for.
    if (::poll(&entry, 1, 1) <= 0) continue;
    uint8_t chunk[1000];  // a slow reader keeps the sender's socket full
    const ssize_t n = ::recv(peer, chunk, sizeof(chunk), 0);
    if (n <= 0) break;
    got.insert(got.end(), chunk, chunk + n);
  }
  ::close(peer);
  ASSERT_EQ(got.size(), message.size() + 4);
  EXPECT_TRUE(std::equal(message.begin(), message.end(), got.begin()));
  EXPECT_EQ(std::string(got.end() - 4, got.end()), "tail");
  // The socket did cut sends short, so the path under test was taken.
  EXPECT_NE(std::find(log_lines().begin(), log_lines().end(), "[sending message, pend success]"), log_lines().end());
}

TEST_F(CommServerTest, ListenOnPortZeroLogsThePortChosen) {
  server.set_log_callback(commtest::record_log);
  server.set_log_level(400);
  ASSERT_EQ(server.listen(&dispatcher, 0, on_connect, on_receive, on_disconnect, this, COMM_MODE_CHECKED), 1);
  ASSERT_NE(server.bound_port(), 0);
  const std::string expected = "[success binding TCP port " + std::to_string(server.bound_port()) + "]";
  EXPECT_NE(std::find(log_lines().begin(), log_lines().end(), expected), log_lines().end());
}

TEST_F(CommServerTest, ListenNeedsADispatcherSlot) {
  CommServer stranger;
  stranger.set_bind_address(loopback());
  EXPECT_EQ(stranger.listen(&dispatcher, 0, on_connect, on_receive, on_disconnect, this, COMM_MODE_CHECKED), 0);
  EXPECT_FALSE(stranger.listening());
}

TEST_F(CommServerTest, DisconnectFromInsideTheReceiveCallbackWaitsForItsEnd) {
  // A static can be used in a lambda without capturing it, and only a lambda without captures
  // converts to the plain function pointer that listen takes.
  static CommServer* self = nullptr;
  self = &server;
  auto hang_up = [](CommServer*, int id, const uint8_t*, int) {
    events().messages.emplace_back(id, "seen");
    // The request is accepted, but the connection stays counted while its own receive callback is
    // running. It is removed and on_disconnect is called after the callback returns.
    EXPECT_TRUE(self->disconnect(id));
    EXPECT_EQ(self->connection_count(), 1);  // not yet
  };
  ASSERT_EQ(server.listen(&dispatcher, 0, on_connect, hang_up, on_disconnect, this, COMM_MODE_CHECKED), 1);
  ASSERT_EQ(client.connect(&dispatcher, "127.0.0.1", server.bound_port(), on_client_receive, 0, COMM_MODE_CHECKED) > 0,
            true);
  ASSERT_TRUE(pump(dispatcher, [&] { return client.status() == COMM_CONNECTED && !events().connected.empty(); }));
  ASSERT_TRUE(client.write("bye", 3));
  ASSERT_TRUE(pump(dispatcher, [] { return !events().disconnected.empty(); }));
  EXPECT_EQ(server.connection_count(), 0);
  // The client must see the hang-up as well.
  ASSERT_TRUE(pump(dispatcher, [&] { return client.status() != COMM_CONNECTED; }));
}

// An id must rest for more than 600 seconds: after 601 id 1 comes back, while after exactly 600
// the table still hands out 2. Times are passed in, so the test does not have to wait.
TEST(CommPlayerTable, IdsComeBackOnlyTenMinutesAfterRelease) {
  struct Case {
    int seconds_since_release;
    int expected_id;
  };
  for (const Case& test : {Case{601, 1}, Case{600, 2}, Case{540, 2}}) {
    SCOPED_TRACE(test.seconds_since_release);
    CommPlayerTable table(24);
    const time_t start = 1000000;
    ASSERT_EQ(table.allocate(0, start), 1);
    table.release(1, start);
    EXPECT_FALSE(table.valid(1));
    EXPECT_EQ(table.allocate(0, start + test.seconds_since_release), test.expected_id);
  }
}

TEST(CommPlayerTable, RecordsAreZeroedAndListedInUseOldestFirst) {
  CommPlayerTable table(28);
  const int a = table.allocate(0, 1);
  const int b = table.allocate(1, 2);
  // Leaves a mark in the record, which must be gone when the same id is used again.
  table.user_data(a)[7] = 0x5A;
  EXPECT_EQ(table.first_in_use(), a);
  EXPECT_EQ(table.next_in_use(a), b);
  table.release(a, 3);
  EXPECT_EQ(table.first_in_use(), b);
  // place takes the id from the caller instead of choosing one; the second argument is the
  // connection and the third the time.
  ASSERT_TRUE(table.place(a, 2, 4000));  // an id handed in from elsewhere
  EXPECT_EQ(table.user_data(a)[7], 0);
  EXPECT_EQ(table.connection(a), 2);
  ASSERT_TRUE(table.place(15, 3, 4000));
  // count() covers the ids up to the highest one placed, not the ids in use: three are in use
  // here, yet it gives 15. Callers that walk the ids must check valid, as id 9 shows.
  EXPECT_EQ(table.count(), 15);
  EXPECT_FALSE(table.valid(9));
}

TEST(CommPollWait, TimeOutGivesZeroAndCompletionRoutinesGiveOne) {
  poll_fd_array dispatcher;
  ASSERT_TRUE(dispatcher.init(0, nullptr, 0, nullptr, 0, nullptr));
  EXPECT_EQ(dispatcher.wait(5), 0);

  int pair[2];
  // A connected pair of local sockets allows a send without any server or client.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // Static so that the completion can reach it without a capture, and set to 0 again because a
  // repeated run in the same process would keep the old count.
  static int ran = 0;
  ran = 0;
  CommSendBlock* block = comm_block_new();
  block->socket = pair[0];
  block->length = 3;
  // The completion is run by the wait of the dispatcher named here.
  block->owner = &dispatcher;
  block->completion = [](CommSendBlock* done) {
    ++ran;
    // The completion gives the block back, so it must not be touched after the wait below.
    comm_block_free(done);
  };
  std::memcpy(block->data(), "abc", 3);
  // Even a send that finishes at once does not run its completion from inside comm_send, so
  // callers need not expect it before their next wait.
  ASSERT_EQ(comm_send(block), COMM_SEND_COMPLETE);
  EXPECT_EQ(ran, 0);  // completions wait for an alertable wait
  EXPECT_EQ(dispatcher.wait(1000), 1);
  EXPECT_EQ(ran, 1);
  ::close(pair[0]);
  ::close(pair[1]);
}

struct AsyncEvents {
  std::vector<int> connected;
  std::vector<std::string> messages;
  std::vector<int> disconnected;
};
// Nothing locks these lists, so the test depends on the callbacks being run by the dispatcher's
// wait in its own thread and not by the network thread.
AsyncEvents& async_events() {
  static AsyncEvents e;
  return e;
}

TEST(CommAsyncServer, NetworkThreadCarriesConnectionsAndMessages) {
  async_events() = AsyncEvents{};
  events() = Events{};
  CommAsyncServer server;
  CommClient client;
  poll_fd_array dispatcher;
  CommClient* clients[1] = {&client};
  // The asynchronous server is registered in the third list, as a signal object, and not among the
  // servers.
  CommSignalObject* others[1] = {&server};
  ASSERT_TRUE(dispatcher.init(1, clients, 0, nullptr, 1, others));
  server.set_bind_address(loopback());
  ASSERT_TRUE(server.start(
      &dispatcher, 0, [](CommAsyncServer*, int id, int) { async_events().connected.push_back(id); },
      [](CommAsyncServer*, int, const uint8_t* data, int length) {
        async_events().messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      },
      [](CommAsyncServer*, int id, int, int) { async_events().disconnected.push_back(id); }, nullptr,
      COMM_MODE_CHECKED));
  ASSERT_NE(server.bound_port(), 0);
  ASSERT_GT(client.connect(&dispatcher, "127.0.0.1", server.bound_port(), on_client_receive, 0, COMM_MODE_CHECKED), 0);
  ASSERT_TRUE(pump(dispatcher, [] { return !async_events().connected.empty(); }));
  const int id = async_events().connected[0];

  uint32_t address = 0;
  uint16_t port = 0;
  ASSERT_TRUE(server.get_player_address(id, &address, &port));
  // The peer's address comes back in the same byte order as loopback() gives, so the two compare
  // directly.
  EXPECT_EQ(address, loopback());
  EXPECT_NE(port, 0);

  ASSERT_TRUE(client.write("to the thread", 13));
  ASSERT_TRUE(pump(dispatcher, [] { return !async_events().messages.empty(); }));
  EXPECT_EQ(async_events().messages[0], "to the thread");

  ASSERT_TRUE(server.write(id, "back", 4));
  // One byte more than a block is refused whole. An id without a connection is refused too, so
  // "back" is the first message that the client gets.
  const std::vector<uint8_t> big(COMM_BLOCK_SIZE + 1, 1);
  EXPECT_FALSE(server.write(id, big.data(), static_cast<int>(big.size())));  // refused, not cut
  EXPECT_FALSE(server.write(id + 100, "x", 1));
  ASSERT_TRUE(pump(dispatcher, [] { return !events().client_messages.empty(); }));
  EXPECT_EQ(events().client_messages[0], "back");

  client.close();
  ASSERT_TRUE(pump(dispatcher, [] { return !async_events().disconnected.empty(); }));
  EXPECT_EQ(async_events().disconnected[0], id);
  server.stop();
  EXPECT_FALSE(server.running());
}

TEST(CommAsyncServer, StartFailsWhenThePortIsTaken) {
  // Holds its port for the whole test, so binding to the same address and port must fail, and
  // start has to report that to its caller.
  RawListener taken;
  CommAsyncServer server;
  poll_fd_array dispatcher;
  CommSignalObject* others[1] = {&server};
  ASSERT_TRUE(dispatcher.init(0, nullptr, 0, nullptr, 1, others));
  server.set_bind_address(loopback());
  EXPECT_FALSE(server.start(&dispatcher, taken.port(), nullptr, nullptr, nullptr, nullptr, COMM_MODE_CHECKED));
  EXPECT_FALSE(server.running());

  CommAsyncServer stranger;  // not in the dispatcher
  EXPECT_FALSE(stranger.start(&dispatcher, 0, nullptr, nullptr, nullptr, nullptr, COMM_MODE_CHECKED));
}

}  // namespace QM_FILE_LOCAL
