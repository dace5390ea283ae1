/*
 * Builds packets field by field with Writer and checks what the decoders of
 * Platform/dplay8/DPlay8Wire.h make of them, without sockets or peer objects. Welcome supplies one
 * complete packet, which the round trip reads back and the truncation test then cuts at each
 * length. The malformed cases write their own bytes, with the surrounding fields kept whole, so
 * that a refusal points at the one field named in the case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Platform/dplay8/DPlay8Wire.h"

namespace QM_FILE_LOCAL {

using namespace dp8wire;

const GUID kApp = {0x11223344u, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// A session for four, with its name led by a count of units, and two players in it: host 2 with
// three bytes of data, and joiner 3 with none. The order of the writes is the layout the decoder
// expects, so a field added to the packet has to be added here in the same place.
std::vector<uint8_t> Welcome() {
  std::vector<uint8_t> b;
  Writer w(&b);
  w.U8(kWelcome);
  w.U32(3);  // joiner
  w.U32(2);  // host
  w.U32(4);
  w.Guid(kApp);
  w.U16(4);
  w.Units(u"Test", 4);
  w.U8(2);
  w.U32(2);
  w.U32(DPNPLAYER_HOST);
  WriteInfo(w, u"Hal", "abc", 3);
  w.U32(3);
  w.U32(0);
  WriteInfo(w, u"Ann", nullptr, 0);
  return b;
}

// A welcome to player 3 from host 2 in an unnamed session of eight, up to its player count.
void UnnamedWelcomeHead(Writer& w, uint8_t players) {
  w.U8(kWelcome);
  w.U32(3);
  w.U32(2);
  w.U32(8);
  w.Guid(kApp);
  // A name of zero units has nothing after its count, so the player count comes next.
  w.U16(0);
  w.U8(players);
}

TEST(DPlay8Wire, PacketsReadBackAsWritten) {
  std::vector<uint8_t> b = Welcome();
  Packet p;
  ASSERT_TRUE(DecodePacket(b.data(), b.size(), &p));
  EXPECT_EQ(kWelcome, p.kind);
  EXPECT_EQ(3u, p.id);
  EXPECT_EQ(2u, p.hostId);
  EXPECT_EQ(4u, p.maxPlayers);
  EXPECT_TRUE(p.guid == kApp);
  ASSERT_EQ(2, p.playerCount);
  EXPECT_EQ(2u, p.players[0].id);
  // The count leaves out the terminator: "Hal" is 3 units.
  EXPECT_EQ(3, p.players[0].info.nameUnits);
  EXPECT_EQ(3, p.players[0].info.dataSize);
  EXPECT_EQ(0, std::memcmp(p.players[0].info.data, "abc", 3));
  char16_t name[8];
  ReadUnits(p.players[1].info.name, p.players[1].info.nameUnits, name, 8);
  EXPECT_EQ(std::u16string(u"Ann"), std::u16string(name));

  // Starting a Writer on a used buffer drops the old bytes. The decode below depends on it, as it
  // reads the kind from the first byte of b.
  Writer w(&b);
  w.U8(kSend);
  w.U32(0);
  w.U8(kFlagGuaranteed);
  w.Bytes("hello", 5);
  ASSERT_TRUE(DecodePacket(b.data(), b.size(), &p));
  EXPECT_EQ(kSend, p.kind);
  EXPECT_EQ(0u, p.id);
  EXPECT_EQ(5u, p.payloadSize);
  EXPECT_EQ(0, std::memcmp(p.payload, "hello", 5));

  Writer q(&b);
  q.U32(kEnumQueryMagic);
  q.U16(kVersion);
  q.Guid(kApp);
  q.U32(77);
  EnumQuery query;
  ASSERT_TRUE(IsEnumDatagram(b.data(), b.size()));
  ASSERT_TRUE(DecodeEnumQuery(b.data(), b.size(), &query));
  EXPECT_EQ(77u, query.token);
}

// No shorter prefix may pass as a packet of its own, and one extra byte is refused too: a welcome
// has to use up exactly the size it is given.
TEST(DPlay8Wire, EveryCutOfAPacketIsRefused) {
  std::vector<uint8_t> b = Welcome();
  Packet p;
  for (size_t size = 0; size < b.size(); ++size) EXPECT_FALSE(DecodePacket(b.data(), size, &p)) << "cut at " << size;
  b.push_back(0);
  EXPECT_FALSE(DecodePacket(b.data(), b.size(), &p)) << "a byte left over";
}

TEST(DPlay8Wire, MalformedFieldsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto make = [](std::function<void(Writer&)> fill) {
    std::vector<uint8_t> b;
    Writer w(&b);
    fill(w);
    return b;
  };
  const std::vector<Case> cases = {
      {"unknown kind", {99, 0, 0, 0, 0}},
      {"relay without a message", make([](Writer& w) {
         w.U8(kRelay);
         w.U32(5);
         w.U8(0);
       })},
      {"relay from player 0", make([](Writer& w) {
         // This packet has the byte that the case above lacks, which leaves the zero id as the
         // reason to refuse it.
         w.U8(kRelay);
         w.U32(0);
         w.U8(0);
         w.U8(1);
       })},
      {"hello with another magic", make([](Writer& w) {
         w.U8(kHello);
         w.U32(1234);
         w.U16(kVersion);
         w.Guid(kApp);
         WriteInfo(w, u"a", nullptr, 0);
       })},
      {"name longer than its limit", make([](Writer& w) {
         w.U8(kInfo);
         w.U16(kMaxNameUnits + 1);
         // The loop includes its upper bound and so writes all kMaxNameUnits + 1 units announced.
         // With fewer, the packet would be refused as cut short and the limit would go untested.
         for (int i = 0; i <= kMaxNameUnits; ++i) w.U16('a');
         w.U16(0);
       })},
      {"data longer than its limit", make([](Writer& w) {
         w.U8(kInfo);
         w.U16(0);
         w.U16(kMaxInfoData + 1);
         for (int i = 0; i <= kMaxInfoData; ++i) w.U8(0);
       })},
      {"nine players in a welcome", make([](Writer& w) {
         UnnamedWelcomeHead(w, 9);
         // Nine full entries, ids 2 to 10, match the count of nine, so the packet is not refused
         // for missing bytes.
         for (int i = 0; i < 9; ++i) {
           w.U32(2 + i);
           w.U32(0);
           WriteInfo(w, u"p", nullptr, 0);
         }
       })},
      {"player 0 in a welcome", make([](Writer& w) {
         UnnamedWelcomeHead(w, 1);
         w.U32(0);
         w.U32(0);
         WriteInfo(w, u"p", nullptr, 0);
       })},
      {"removal of player 0", make([](Writer& w) {
         w.U8(kPlayerRemove);
         w.U32(0);
       })},
      {"keep-alive with bytes", {kKeepAlive, 1}},
  };
  for (const Case& c : cases) {
    Packet p;
    EXPECT_FALSE(DecodePacket(c.bytes.data(), c.bytes.size(), &p)) << c.what;
  }
  EnumResponse r;
  std::vector<uint8_t> full = make([](Writer& w) {
    w.U32(kEnumResponseMagic);
    w.U16(kVersion);
    w.U32(1);
    w.Guid(kApp);
    w.U32(4);
    w.U32(5);
    w.U16(0);
  });
  EXPECT_FALSE(DecodeEnumResponse(full.data(), full.size(), &r)) << "more players than room";
}

}  // namespace QM_FILE_LOCAL
