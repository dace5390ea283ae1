#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Multiplayer/RecordingPeer.h"
#include "Game/Multiplayer/cMessageSender.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

const DWORD kPlain = DPNSEND_COALESCE | DPNSEND_NOLOOPBACK;
const DWORD kFlush = kPlain | DPNSEND_COMPLETEONPROCESS | DPNSEND_GUARANTEED;

// A message of the given total size: its id, then bytes counting up from the tag.
std::vector<uint8_t> Message(int16_t id, size_t size, uint8_t tag = 0) {
  std::vector<uint8_t> m(size);
  put_le16(m.data(), static_cast<uint16_t>(id));
  for (size_t i = 2; i < size; ++i) m[i] = static_cast<uint8_t>(tag + i);
  return m;
}

// The messages inside a bundle, in order; empty when the bytes are not a well-formed bundle.
std::vector<std::vector<uint8_t>> Entries(const std::vector<uint8_t>& bundle) {
  std::vector<std::vector<uint8_t>> out;
  if (bundle.size() < 3 || bundle[0] != 101 || bundle[1] != 0) return {};
  size_t at = 3;
  for (int i = 0; i < bundle[2]; ++i) {
    if (at >= bundle.size() || at + 1 + bundle[at] > bundle.size()) return {};
    out.emplace_back(bundle.begin() + at + 1, bundle.begin() + at + 1 + bundle[at]);
    at += 1 + bundle[at];
  }
  if (at != bundle.size()) return {};
  return out;
}

struct MessageSenderTest : ::testing::Test {
  RecordingPeer peer;
  cMessageSender sender;
  uint32_t now = 5000;
  void SetUp() override {
    sender.Bind(&peer, now);
    sender.SetGameStarted(true);
  }
  // One poll of the wrapper: the time, the messages, the flush check.
  void Poll(const std::vector<std::pair<DPNID, std::vector<uint8_t>>>& messages, DWORD flags = kPlain) {
    sender.NoteTime(now);
    for (const auto& m : messages) sender.Add(m.first, static_cast<uint16_t>(m.second.size()), m.second.data(), flags);
    sender.Tick();
  }
};

TEST_F(MessageSenderTest, SmallMessagesToOnePlayerTravelTogetherWithin200Milliseconds) {
  auto a = Message(300, 12, 1), b = Message(302, 20, 2);
  Poll({{7, a}});
  now += 150;
  Poll({{7, b}});
  EXPECT_TRUE(peer.sent.empty()) << "nothing leaves before 200 ms";
  now += 51;  // 201 ms after the last flush
  Poll({});
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0].target, 7u);
  EXPECT_EQ(peer.sent[0].flags, kPlain);
  EXPECT_EQ(peer.sent[0].bytes.size(), 3u + 13 + 21);
  EXPECT_EQ(Entries(peer.sent[0].bytes), (std::vector<std::vector<uint8_t>>{a, b}));
  EXPECT_EQ(sender.GetEntryCount(), 0);
  EXPECT_EQ(sender.GetFill(), 3);
}

TEST_F(MessageSenderTest, SizesFlagsTargetsAndTheGameDecideWhatGoesIntoABundle) {
  struct Case {
    const char* what;
    std::vector<size_t> sizes;  // in one poll, to player 7
    DWORD flags;
    bool started;
    std::vector<int> sentSizes;  // what left in that poll, bundles as their whole size
    int16_t pendingFill;
  };
  const Case cases[] = {
      {"254 bytes fit into a bundle", {254}, kPlain, true, {}, 3 + 255},
      {"255 bytes go on their own", {255}, kPlain, true, {255}, 3},
      {"a flushed message goes at once", {10}, kFlush, true, {10}, 3},
      {"nothing is bundled before the game starts", {10, 10}, kPlain, false, {10, 10}, 3},
      {"a bundle of 300 bytes leaves in the same poll", {100, 100, 94}, kPlain, true, {300}, 3},
      {"299 bytes wait", {100, 100, 93}, kPlain, true, {}, 299},
      {"a message that would pass 320 flushes the bundle first", {200, 116}, kPlain, true, {3 + 201}, 3 + 117},
      {"a bundle may be 320 bytes exactly", {200, 115}, kPlain, true, {320}, 3},
  };
  for (const Case& c : cases) {
    peer.sent.clear();
    sender.Bind(&peer, now);
    sender.SetGameStarted(c.started);
    std::vector<std::pair<DPNID, std::vector<uint8_t>>> messages;
    for (size_t size : c.sizes) messages.push_back({7, Message(300, size)});
    Poll(messages, c.flags);
    std::vector<int> sizes;
    for (const auto& s : peer.sent) sizes.push_back(static_cast<int>(s.bytes.size()));
    EXPECT_EQ(sizes, c.sentSizes) << c.what;
    EXPECT_EQ(sender.GetFill(), c.pendingFill) << c.what;
    for (const auto& s : peer.sent) EXPECT_LE(s.bytes.size(), 320u) << c.what;
  }
}

TEST_F(MessageSenderTest, EveryMessageLeavesInTheOrderItWasSent) {
  // To 7, to 7, to 9, a flushed one to 9, then to 7 again: a bundle never spans a change.
  Poll({{7, Message(300, 10, 1)}, {7, Message(301, 10, 2)}, {9, Message(302, 10, 3)}});
  sender.NoteTime(now);
  auto urgent = Message(303, 10, 4);
  sender.Add(9, 10, urgent.data(), kFlush);
  Poll({{7, Message(304, 10, 5)}});
  now += 201;
  Poll({});
  std::vector<int16_t> order;
  std::vector<DPNID> targets;
  for (const auto& s : peer.sent) {
    targets.push_back(s.target);
    if (s.Id() == 101)
      for (const auto& e : Entries(s.bytes)) order.push_back(le_i16(&e[0]));
    else
      order.push_back(s.Id());
  }
  EXPECT_EQ(order, (std::vector<int16_t>{300, 301, 302, 303, 304}));
  EXPECT_EQ(targets, (std::vector<DPNID>{7, 9, 9, 7}));
}

TEST_F(MessageSenderTest, ARefusedBundleStaysForTheNextFlushAndTakesNoMessageForAnotherPlayer) {
  Poll({{7, Message(300, 10, 1)}});
  peer.answer = DPNERR_GENERIC;  // any refusal but a player who is gone
  now += 201;
  Poll({});
  EXPECT_EQ(sender.GetEntryCount(), 1) << "kept";
  // A message for player 9 does not join player 7's bundle: it goes on its own.
  peer.answer = DPN_OK;
  auto other = Message(301, 10, 2);
  sender.NoteTime(now);
  peer.answer = DPNERR_GENERIC;
  sender.Add(9, 10, other.data(), kPlain);
  EXPECT_EQ(sender.GetBundleTarget(), 7u);
  EXPECT_EQ(sender.GetEntryCount(), 1);
  peer.answer = DPN_OK;
  now += 201;
  Poll({});
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0].target, 7u);
  EXPECT_EQ(Entries(peer.sent[0].bytes).size(), 1u);

  // A bundle for a player who has left can never be delivered: it is let go.
  Poll({{7, Message(302, 10, 3)}});
  peer.answer = DPNERR_INVALIDPLAYER;
  now += 201;
  Poll({});
  EXPECT_EQ(sender.GetEntryCount(), 0);
}

TEST_F(MessageSenderTest, WithoutAPeerObjectNothingIsSentOrKept) {
  sender.Bind(nullptr, now);
  Poll({{7, Message(300, 10)}});
  EXPECT_EQ(sender.GetEntryCount(), 0);
  EXPECT_TRUE(peer.sent.empty());
}

}  // namespace QM_FILE_LOCAL
