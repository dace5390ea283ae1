/*
 * Tests the frame format in memory, without sockets: comm_frame wraps a payload by mode, and
 * comm_unframe takes whole frames out of a CommRecvBuffer and hands their payloads to a callback.
 * A checked frame is a little-endian length, the payload and a check word; a compressed frame
 * starts with two lengths, stored and original. A bad frame is skipped by its own length so that
 * the one behind it still arrives. The last test covers the queue that holds outgoing messages.
 */
#include "Engine/ilib/commframe.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A fixed seed gives the same bytes on each run, so a failure can be repeated. Such noise also
// does not compress, which the size tests rely on.
std::vector<uint8_t> random_bytes(int length, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// A payload that comm_frame refuses with -1 gives an empty vector here.
std::vector<uint8_t> frame(int mode, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(static_cast<size_t>(comm_frame_bound(mode, static_cast<int>(payload.size()))));
  const int length = comm_frame(mode, payload.data(), static_cast<int>(payload.size()), out.data());
  out.resize(length < 0 ? 0 : static_cast<size_t>(length));
  return out;
}

// Receives payloads from comm_unframe, which passes the context pointer back to a plain function.
// The bytes are copied, so they stay valid after the receive buffer moves on.
struct Collected {
  std::vector<std::vector<uint8_t>> payloads;
  static void add(void* context, const uint8_t* payload, int length) {
    static_cast<Collected*>(context)->payloads.emplace_back(payload, payload + length);
  }
};

TEST(CommFrame, ScrambleRoundTripsAndCheckLowByteFollowsTheLength) {
  for (int length : {0, 1, 2, 5, 255, 256, 2088}) {
    SCOPED_TRACE(length);
    const auto plain = random_bytes(length, static_cast<unsigned>(length) + 1);
    auto bytes = plain;
    const uint16_t check = comm_check(bytes.data(), length);
    comm_scramble(bytes.data(), length, check);
    // A block of 0 or 1 byte is not required to look different once scrambled.
    if (length >= 2) {
      EXPECT_NE(bytes, plain);
    }
    EXPECT_TRUE(comm_unscramble(bytes.data(), length, check));
    EXPECT_EQ(bytes, plain);
    const auto other = random_bytes(length, 999);
    // Other bytes of the same length give the same low byte, so that byte depends on the length
    // alone and just the high byte tells contents apart.
    EXPECT_EQ(comm_check(other.data(), length) & 0xFF, check & 0xFF);
  }
}

TEST(CommFrame, DamagedScrambledBytesFailTheCheck) {
  const auto plain = random_bytes(64, 7);
  auto bytes = plain;
  const uint16_t check = comm_check(bytes.data(), 64);
  comm_scramble(bytes.data(), 64, check);
  // A single flipped bit must be enough for the check to fail.
  bytes[30] ^= 0x10;
  EXPECT_FALSE(comm_unscramble(bytes.data(), 64, check));
}

TEST(CommFrame, FrameSizesByMode) {
  const auto five = random_bytes(5, 1);
  const auto framed = frame(COMM_MODE_CHECKED, five);
  // Two bytes of length, five of payload and two of check word make 9.
  ASSERT_EQ(framed.size(), 9u);
  EXPECT_EQ(framed[0], 5);
  EXPECT_EQ(framed[1], 0);

  // Incompressible: stored as is, S == N, six bytes longer than the payload.
  const auto noise = random_bytes(300, 2);
  const auto stored = frame(COMM_MODE_COMPRESSED, noise);
  ASSERT_EQ(stored.size(), 306u);
  EXPECT_EQ(le16(&stored[0]), 300);
  EXPECT_EQ(le16(&stored[2]), 300);

  const std::vector<uint8_t> zeros(1000, 0);
  const auto packed = frame(COMM_MODE_COMPRESSED, zeros);
  ASSERT_FALSE(packed.empty());
  // A stored length below the original one marks a compressed payload, while equal lengths mark
  // one kept as it was.
  EXPECT_LT(le16(&packed[0]), 1000);
  EXPECT_EQ(le16(&packed[2]), 1000);

  EXPECT_EQ(frame(COMM_MODE_RAW, five), five);
}

// A checked frame adds 4 bytes and an uncompressed one in compressed mode adds 6, so the largest
// payload of each mode fills a block exactly and one more byte is refused with -1.
TEST(CommFrame, PayloadsTooLongForOneBlockAreRefused) {
  uint8_t out[4096];
  const std::vector<uint8_t> big(3000, 1);
  EXPECT_EQ(comm_frame(COMM_MODE_CHECKED, big.data(), COMM_MAX_CHECKED_PAYLOAD, out), COMM_BLOCK_SIZE);
  EXPECT_EQ(comm_frame(COMM_MODE_CHECKED, big.data(), COMM_MAX_CHECKED_PAYLOAD + 1, out), -1);
  // Noise is needed here, since a payload that compresses would give a smaller frame than the
  // block.
  const auto noise = random_bytes(3000, 3);
  EXPECT_EQ(comm_frame(COMM_MODE_COMPRESSED, noise.data(), COMM_MAX_COMPRESSED_PAYLOAD, out), COMM_BLOCK_SIZE);
  EXPECT_EQ(comm_frame(COMM_MODE_COMPRESSED, noise.data(), COMM_MAX_COMPRESSED_PAYLOAD + 1, out), -1);
}

TEST(CommFrame, UnframeDeliversGoodFramesAndSkipsBadOnes) {
  const auto a = random_bytes(10, 10);
  const auto b = random_bytes(20, 20);
  const auto c = random_bytes(30, 30);
  for (int mode : {COMM_MODE_CHECKED, COMM_MODE_COMPRESSED}) {
    SCOPED_TRACE(mode);
    auto bad = frame(mode, b);
    bad[bad.size() - 1] ^= 0x55;  // check word's high byte
    std::vector<uint8_t> stream = frame(mode, a);
    stream.insert(stream.end(), bad.begin(), bad.end());
    const auto third = frame(mode, c);
    stream.insert(stream.end(), third.begin(), third.end());

    CommRecvBuffer buffer;
    Collected got;
    ASSERT_TRUE(buffer.append(stream.data(), static_cast<int>(stream.size())));
    comm_unframe(mode, &buffer, Collected::add, &got);
    ASSERT_EQ(got.payloads.size(), 2u);
    EXPECT_EQ(got.payloads[0], a);
    EXPECT_EQ(got.payloads[1], c);
    // Nothing is left over, so the bad frame's bytes were consumed too.
    EXPECT_EQ(buffer.live(), 0);
  }
}

TEST(CommFrame, SplitFrameIsDeliveredOnceWhenComplete) {
  const std::vector<uint8_t> payload(500, 'q');
  const auto whole = frame(COMM_MODE_COMPRESSED, payload);
  CommRecvBuffer buffer;
  Collected got;
  // The first piece is a single byte, half of the leading length, so the buffer must keep it until
  // more arrives. Unframing after each piece shows that nothing is delivered early or twice.
  const size_t cuts[] = {0, 1, whole.size() / 2, whole.size()};
  for (int part = 0; part < 3; ++part) {
    buffer.append(whole.data() + cuts[part], static_cast<int>(cuts[part + 1] - cuts[part]));
    comm_unframe(COMM_MODE_COMPRESSED, &buffer, Collected::add, &got);
    EXPECT_EQ(got.payloads.size(), part == 2 ? 1u : 0u) << part;
  }
  ASSERT_EQ(got.payloads.size(), 1u);
  EXPECT_EQ(got.payloads[0], payload);
}

// Frames that a peer could make up: each is consumed and dropped, and the good frame behind it
// still arrives.
TEST(CommFrame, MalformedFramesFromAPeerAreDropped) {
  // Valid to begin with; the cases below alter just its original length, held low byte first in
  // bytes 2 and 3.
  auto zeros_frame = frame(COMM_MODE_COMPRESSED, std::vector<uint8_t>(800, 0));
  const int stored = le16(&zeros_frame[0]);

  struct Case {
    const char* name;
    int mode;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    // A length beyond any sender's block, complete with a matching low check byte.
    const int length = 3000;
    // 3000 is 0x0BB8, so the length bytes are B8 and 0B. The low check byte follows the length
    // alone, so it comes out right although it is taken over the start of the frame and not over
    // the payload.
    std::vector<uint8_t> bytes(static_cast<size_t>(length + 4), 0);
    bytes[0] = length & 0xFF;
    bytes[1] = length >> 8;
    bytes[static_cast<size_t>(length) + 2] = static_cast<uint8_t>(comm_check(bytes.data(), length) & 0xFF);
    cases.push_back({"oversized", COMM_MODE_CHECKED, bytes});
  }
  {
    auto bytes = zeros_frame;
    // The high byte is set to 0, so this works while the stored length is at most 256, which 800
    // zeros stay well below. A sender does not produce such a frame, as it stores a payload
    // unchanged when compression gains nothing.
    bytes[2] = static_cast<uint8_t>(stored - 1);  // N below S
    bytes[3] = 0;
    cases.push_back({"original shorter than stored", COMM_MODE_COMPRESSED, bytes});
  }
  {
    auto bytes = zeros_frame;
    bytes[2] = 0x00;  // claims 2048 original bytes: decompression gives another count
    bytes[3] = 0x08;
    cases.push_back({"wrong original length", COMM_MODE_COMPRESSED, bytes});
  }
  const auto good = random_bytes(12, 5);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<uint8_t> stream = test.bytes;
    // If the bad frame were skipped by a wrong number of bytes, this good one would be read from
    // the wrong place and lost.
    const auto tail = frame(test.mode, good);
    stream.insert(stream.end(), tail.begin(), tail.end());
    CommRecvBuffer buffer;
    Collected got;
    buffer.append(stream.data(), static_cast<int>(stream.size()));
    comm_unframe(test.mode, &buffer, Collected::add, &got);
    ASSERT_EQ(got.payloads.size(), 1u);
    EXPECT_EQ(got.payloads[0], good);
  }
}

TEST(CommFrame, MessageQueueSendsPartsInOrderAndReusesNodes) {
  CommMessageQueue queue;
  // push returns room for the given number of bytes, which the caller must fill before the message
  // is sent.
  std::memcpy(queue.push(5), "hello", 5);
  std::memcpy(queue.push(3), "abc", 3);
  int length = 0;
  const uint8_t* head = queue.peek(&length);
  ASSERT_EQ(length, 5);
  // As after a partial send: two of five bytes are gone, and peek then gives the remaining "llo"
  // of the same message. The next message comes up once the first is used up.
  queue.advance(2);
  head = queue.peek(&length);
  ASSERT_EQ(length, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), 3), "llo");
  queue.advance(3);
  head = queue.peek(&length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), static_cast<size_t>(length)), "abc");
  queue.advance(3);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.peek(&length), nullptr);
}

}  // namespace QM_FILE_LOCAL
