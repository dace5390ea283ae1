/*
 * Runs a CommClient against a plain listening socket on the loopback address, so the bytes on the
 * wire can be chosen and inspected directly. The client must be registered with the dispatcher
 * through init before it connects, and its connecting, reading and sending then advance while the
 * test pumps that dispatcher. Payloads that the client accepts go through collect into the list
 * that received() returns. Tests cover how frames are put together from reads, how damaged ones
 * are skipped, queued writes, and the status after failures.
 */
#include "Engine/ilib/commcli.h"
#include "Engine/ilib/commsrv.h"
#include "Engine/ilib/CommTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commtest::pump;
using commtest::RawListener;

namespace QM_FILE_LOCAL {

// The callback is a plain function without a context of its own, so its results go to one shared
// list, which SetUp empties for each test.
std::vector<std::string>& received() {
  static std::vector<std::string> lines;
  return lines;
}

void collect(CommClient*, const uint8_t* payload, int length) {
  received().emplace_back(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
}

// Builds the bytes that a peer would send. The buffer is sized by comm_frame_bound and then cut to
// the length really used; the text must fit the mode's limit, because a refusal by comm_frame is
// not handled here.
std::vector<uint8_t> frame_of(int mode, const std::string& text) {
  std::vector<uint8_t> out(static_cast<size_t>(comm_frame_bound(mode, static_cast<int>(text.size()))));
  const int length = comm_frame(mode, text.data(), static_cast<int>(text.size()), out.data());
  out.resize(static_cast<size_t>(length));
  return out;
}

// The dispatcher is declared last and so is destroyed first, while the client registered with it
// still exists.
class CommClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    received().clear();
    CommClient* clients[1] = {&client};
    ASSERT_TRUE(dispatcher.init(1, clients, 0, nullptr, 0, nullptr));
  }

  // Connects in `mode` to the raw listener and accepts there.
  void connect(int mode) {
    const int result = client.connect(&dispatcher, "127.0.0.1", listener.port(), collect, 7, mode);
    // Both 1 and 2 mean that the attempt is under way, and 0 that it failed. Neither promises a
    // connection yet, so the status is awaited below.
    ASSERT_TRUE(result == 1 || result == 2) << result;
    ASSERT_TRUE(listener.accept(&dispatcher));
    ASSERT_TRUE(pump(dispatcher, [&] { return client.status() == COMM_CONNECTED; }));
  }

  RawListener listener;
  CommClient client;
  poll_fd_array dispatcher;
};

TEST_F(CommClientTest, TwoFramesInOneReadAreBothDelivered) {
  connect(COMM_MODE_CHECKED);
  auto bytes = frame_of(COMM_MODE_CHECKED, "first");
  const auto second = frame_of(COMM_MODE_CHECKED, "second");
  bytes.insert(bytes.end(), second.begin(), second.end());
  ASSERT_TRUE(listener.send(bytes));
  ASSERT_TRUE(pump(dispatcher, [] { return received().size() >= 2; }));
  EXPECT_EQ(received(), (std::vector<std::string>{"first", "second"}));
}

// The frame has 26 bytes: a two-byte length, 22 of text and a two-byte check word. The cuts leave
// pieces of 1, 8 and 17 bytes, so the first read ends inside the length and the second inside the
// text.
TEST_F(CommClientTest, FrameSplitOverThreeReadsIsDeliveredOnceAfterTheLast) {
  connect(COMM_MODE_CHECKED);
  const auto bytes = frame_of(COMM_MODE_CHECKED, "split over three reads");
  const size_t cuts[] = {0, 1, 9, bytes.size()};
  for (int part = 0; part < 3; ++part) {
    ASSERT_TRUE(listener.send(std::vector<uint8_t>(bytes.begin() + static_cast<long>(cuts[part]),
                                                   bytes.begin() + static_cast<long>(cuts[part + 1]))));
    // Taking the count after the send works because reads are completed while the dispatcher is
    // pumped, not in between.
    const int reads = client.reads_done();
    ASSERT_TRUE(pump(dispatcher, [&] { return client.reads_done() > reads; }));
    EXPECT_EQ(received().size(), part == 2 ? 1u : 0u) << part;
  }
  EXPECT_EQ(received(), (std::vector<std::string>{"split over three reads"}));
}

TEST_F(CommClientTest, FrameWithBadCheckWordIsSkippedAndTheNextStillArrives) {
  connect(COMM_MODE_CHECKED);
  auto bytes = frame_of(COMM_MODE_CHECKED, "damaged");
  // Damages the check word and leaves the length intact, so the client can still tell where the
  // next frame starts.
  bytes.back() ^= 0x20;
  const auto good = frame_of(COMM_MODE_CHECKED, "intact");
  bytes.insert(bytes.end(), good.begin(), good.end());
  ASSERT_TRUE(listener.send(bytes));
  ASSERT_TRUE(pump(dispatcher, [] { return !received().empty(); }));
  EXPECT_EQ(received(), (std::vector<std::string>{"intact"}));
}

TEST_F(CommClientTest, WriteWhileConnectingIsSentOnceConnected) {
  const int result = client.connect(&dispatcher, "127.0.0.1", listener.port(), collect, 0, COMM_MODE_CHECKED);
  ASSERT_TRUE(result == 1 || result == 2);
  // The write is accepted while the client is still connecting, and the frame has to be held until
  // the connection is up.
  ASSERT_TRUE(client.write("queued", 6));  // before anyone accepted
  ASSERT_TRUE(listener.accept(&dispatcher));
  const auto expected = frame_of(COMM_MODE_CHECKED, "queued");
  EXPECT_EQ(listener.receive(expected.size(), &dispatcher), expected);
}

// Raw mode adds no length and no check word, so the bytes pass unchanged both ways and message
// borders are not marked.
TEST_F(CommClientTest, RawModesDeliverEachReadAsItCame) {
  connect(COMM_MODE_RAW);
  ASSERT_TRUE(listener.send({'a', 'b', 'c'}));
  ASSERT_TRUE(pump(dispatcher, [] { return !received().empty(); }));
  EXPECT_EQ(received()[0], "abc");
  ASSERT_TRUE(client.write("xyz", 3));
  EXPECT_EQ(listener.receive(3, &dispatcher), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

TEST_F(CommClientTest, StatusOfRefusedConnectAndAfterClose) {
  uint16_t closed_port = 0;
  {
    // The listener lives just long enough to get a port; once it is gone, nothing listens there
    // and the connect is refused.
    RawListener gone;
    closed_port = gone.port();
  }
  const int result = client.connect(&dispatcher, "127.0.0.1", closed_port, collect, 0, COMM_MODE_CHECKED);
  // The refusal may come at once as 0 or later through the dispatcher; both must end in the same
  // status.
  if (result != 0) {
    ASSERT_TRUE(pump(dispatcher, [&] { return client.status() != COMM_CONNECTING; }));
  }
  EXPECT_EQ(client.status(), COMM_CONNECT_FAILED);
  EXPECT_FALSE(client.write("x", 1));

  // The same client can connect again after a failure. Closing leaves it in COMM_CONNECT_FAILED as
  // well, so that status does not tell a refused connect from a closed one.
  connect(COMM_MODE_CHECKED);
  client.close();
  EXPECT_EQ(client.status(), COMM_CONNECT_FAILED);
  EXPECT_FALSE(client.write("x", 1));
}

TEST_F(CommClientTest, ServerDisconnectEndsTheConnection) {
  connect(COMM_MODE_CHECKED);
  ::shutdown(listener.peer(), SHUT_RDWR);
  ASSERT_TRUE(pump(dispatcher, [&] { return client.status() != COMM_CONNECTED; }));
  EXPECT_EQ(client.status(), COMM_CONNECT_FAILED);  // no connection any more
}

TEST_F(CommClientTest, BadAddressOrUnregisteredClientFails) {
  EXPECT_EQ(client.connect(&dispatcher, "not an address", 1, collect, 0, COMM_MODE_CHECKED), 0);
  // This client was not in the list given to init, so the dispatcher has no place for it.
  CommClient stranger;
  EXPECT_EQ(stranger.connect(&dispatcher, "127.0.0.1", listener.port(), collect, 0, COMM_MODE_CHECKED), 0);
  EXPECT_EQ(client.connect(nullptr, "127.0.0.1", listener.port(), collect, 0, COMM_MODE_CHECKED), 0);
}

TEST_F(CommClientTest, OversizedPayloadIsRefusedNotTruncated) {
  connect(COMM_MODE_CHECKED);
  // One byte above the limit is refused as a whole, and the exact limit is still accepted.
  const std::string big(COMM_MAX_CHECKED_PAYLOAD + 1, 'x');
  EXPECT_FALSE(client.write(big.data(), static_cast<uint16_t>(big.size())));
  EXPECT_TRUE(client.write(big.data(), COMM_MAX_CHECKED_PAYLOAD));
}

}  // namespace QM_FILE_LOCAL
