// Every payload record against the layout written out byte by byte, field by field, in the
// order and widths of its wire form; and what the readers refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// The expected bytes, built without the codec.
struct Bytes {
  std::vector<uint8_t> v;
  // Each writer appends at the end and returns the object, so a chain of calls reads in wire order
  // and the sum of the widths is the record's size.
  Bytes& u8(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& i16(int16_t x) {
    append_le16(v, static_cast<uint16_t>(x));
    return *this;
  }
  Bytes& i32(int32_t x) {
    append_le32(v, static_cast<uint32_t>(x));
    return *this;
  }
  Bytes& f32(float x) {
    append_le_f32(v, x);
    return *this;
  }
  Bytes& cell(int16_t x, int16_t y) { return i16(x).i16(y); }
  Bytes& text(const char* s, size_t n) {
    size_t len = std::strlen(s);
    // Pads with zeros up to n: "Ann" in 32 bytes is three letters and 29 zeros. A string of n
    // characters or more would fill the field without a terminator, so the expected texts stay
    // shorter than their fields.
    for (size_t i = 0; i < n; ++i) u8(i < len ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  Bytes& zeros(size_t n) {
    v.insert(v.end(), n, 0);
    return *this;
  }
  Bytes& fill(size_t n, uint8_t from) {
    // Counts up from the first value and wraps past 255: fill(304, 9) gives 9 to 255 and then 0 to
    // 56, so a shifted or missing byte shows.
    for (size_t i = 0; i < n; ++i) u8(static_cast<uint8_t>(from + i));
    return *this;
  }
};

template <class R>
std::vector<uint8_t> Encode(const R& r) {
  // The buffer starts as 0xEE, so a byte the writer skips differs from an expected zero. EncodeNet
  // is given no capacity, so 2048 has to hold the whole record; the map chunk's 2006 bytes are the
  // longest encoded here. A writer that refuses returns 0, which leaves the vector empty.
  std::vector<uint8_t> out(2048, 0xEE);
  uint16_t n = EncodeNet(r, out.data());
  out.resize(n);
  return out;
}

// Read back and written again: the same bytes.
template <class R>
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes) {
  R back;
  if (!DecodeNet(&back, bytes.data(), static_cast<uint16_t>(bytes.size()))) return {};
  return Encode(back);
}

// One record with its expected bytes. The two functions hide the record's type, so that records of
// different types fit in one vector and one loop can test them.
struct Golden {
  int16_t id;
  std::function<std::vector<uint8_t>()> encode;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> roundTrip;
  std::vector<uint8_t> expected;
};

// Builds the entry for record type R, which the caller names because it cannot be deduced from a
// lambda. The fill is copied into the encoder, as that runs only later, when the parameter is
// gone.
template <class R>
Golden Case(int16_t id, std::function<void(R&)> fill, const Bytes& expected) {
  return Golden{id,
                [fill] {
                  // Starts from a default record on each call, so a field the fill leaves alone is
                  // written with its default and needs its place in the expected bytes.
                  R r;
                  fill(r);
                  return Encode(r);
                },
                &RoundTrip<R>, expected.v};
}

template <size_t N>
void Fill(uint8_t (&bytes)[N], uint8_t from) {
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(from + i);
}

// One entry per record type, in rising order of id. Each pairs a fill, which sets fields by name,
// with the bytes written out by hand; a change to a record's fields, widths or order has to be
// made in both.
std::vector<Golden> Goldens() {
  std::vector<Golden> g;
  // Four different bytes in an id reveal a wrong byte order: 0x01020304 travels as 04 03 02 01.
  // With two ids and three texts the record is 8 + 96 = 104 bytes.
  g.push_back(Case<cVersionMismatchMessage>(
      13,
      [](cVersionMismatchMessage& m) {
        m.hostId = 0x01020304;
        m.joinerId = 0x0A0B0C0D;
        SetNetText(m.name, "Ann");
        SetNetText(m.hostVersion, "1.0");
        SetNetText(m.joinerVersion, "0.9");
      },
      Bytes().i32(0x01020304).i32(0x0A0B0C0D).text("Ann", 32).text("1.0", 32).text("0.9", 32)));
  g.push_back(Case<cLobbyChatMessage>(
      200, [](cLobbyChatMessage& m) { SetNetText(m.text, "Ann: hello"); }, Bytes().text("Ann: hello", 152)));
  g.push_back(Case<cJoinRequestMessage>(
      201, [](cJoinRequestMessage& m) { m.playerId = 0xCAFE0102u; }, Bytes().i32(static_cast<int32_t>(0xCAFE0102u))));
  {
    Bytes b;
    // Each side's 58 bytes start from their own value, 0, 7, 14 and so on, so two sides exchanged
    // would show; the order runs from 7 down to 0 to differ from the index. The whole is 464 + 16
    // + 304 + 2 = 786 bytes.
    for (int s = 0; s < 8; ++s) b.fill(58, static_cast<uint8_t>(s * 7));
    for (int s = 0; s < 8; ++s) b.i16(static_cast<int16_t>(7 - s));
    b.fill(304, 9).i16(-3);
    g.push_back(Case<cLobbyStateMessage>(
        202,
        [](cLobbyStateMessage& m) {
          for (int s = 0; s < 8; ++s) {
            Fill(m.sides[s].bytes, static_cast<uint8_t>(s * 7));
            m.order[s] = static_cast<int16_t>(7 - s);
          }
          Fill(m.rules, 9);
          m.setting = -3;
        },
        b));
  }
  {
    // The named fields of a side record sit at their offsets; the rest travels as it is.
    Bytes b;
    // The offsets within the 58 bytes follow from the widths: side at 0, controller at 15, its
    // kind at 19, name at 21, value at 56. The zeros are bytes that the setters below leave alone;
    // the flag comes after the side record.
    b.i16(5).zeros(13).i16(-1).zeros(2).i16(2).text("Bo", 35).i16(77).u8(1);
    g.push_back(Case<cSideChangeMessage>(
        203,
        [](cSideChangeMessage& m) {
          m.side.SetSide(5);
          m.side.SetController(-1);
          m.side.SetControllerKind(2);
          m.side.SetName("Bo");
          m.side.SetValue(77);
          m.confirmed = 1;
        },
        b));
  }
  g.push_back(Case<cPlayerJoinedMessage>(
      204, [](cPlayerJoinedMessage& m) { SetNetText(m.name, "Cy"); }, Bytes().text("Cy", 32)));
  g.push_back(Case<cEmptyMessage>(
      205, [](cEmptyMessage&) {}, Bytes()));
  g.push_back(Case<cGameDataListsMessage>(
      207,
      [](cGameDataListsMessage& m) {
        // Both kinds share one array, the civs first: with 2 and 1 the realm is entry 2. Each
        // entry takes 2 + 50 + 2 = 54 bytes, so this message has 4 + 3 * 54 = 166; the 99 set for
        // the realm is written as 0.
        m.civCount = 2;
        m.realmCount = 1;
        m.entries[0].index = 0;
        SetNetText(m.entries[0].text, "Elves");
        m.entries[0].extra = 1;
        m.entries[1].index = 1;
        SetNetText(m.entries[1].text, "Dwarves");
        m.entries[1].extra = 0;
        m.entries[2].index = 4;
        SetNetText(m.entries[2].text, "North");
        m.entries[2].extra = 99;  // a realm's last two bytes are not used
      },
      Bytes()
          .i16(2)
          .i16(1)
          .i16(0)
          .text("Elves", 50)
          .i16(1)
          .i16(1)
          .text("Dwarves", 50)
          .i16(0)
          .i16(4)
          .text("North", 50)
          .i16(0)));
  g.push_back(Case<cMapAnnounceMessage>(
      220,
      [](cMapAnnounceMessage& m) {
        m.playerId = 0x11223344;
        m.needsScenario = 1;
      },
      Bytes().i32(0x11223344).u8(1)));
  g.push_back(Case<cMapReceivedMessage>(
      221, [](cMapReceivedMessage& m) { m.playerId = 77; }, Bytes().i32(77)));
  {
    Bytes b;
    // Index 2 of 3 is the last chunk, the only one that may be shorter than 2000. The 1995 unused
    // bytes still travel as zeros, so the record keeps its full 2006 bytes whatever the length.
    b.i16(3).i16(2).i16(5).fill(5, 40).zeros(1995);
    g.push_back(Case<cMapChunk>(
        222,
        [](cMapChunk& m) {
          m.count = 3;
          m.index = 2;
          m.length = 5;
          for (int i = 0; i < 5; ++i) m.data[i] = static_cast<uint8_t>(40 + i);
        },
        b));
  }
  g.push_back(Case<cMapAckMessage>(
      223,
      [](cMapAckMessage& m) {
        m.playerId = 0x01000002;
        m.index = 5;
      },
      Bytes().i32(0x01000002).i16(5)));
  g.push_back(Case<cMapSeedMessage>(
      224,
      [](cMapSeedMessage& m) {
        m.seed = 99999;
        m.zipSize = 4000;
        m.zipCrc = 0xDEADBEEFu;
      },
      Bytes().i32(99999).i32(4000).i32(static_cast<int32_t>(0xDEADBEEFu))));
  g.push_back(Case<cPathMessage>(
      300,
      [](cPathMessage& m) {
        // The count decides how many entries follow the 22 fixed bytes: two make 26. It has to
        // agree with the entries set, because the record does not carry the rest of the array.
        m.army = 1234;
        m.count = 2;
        m.at = {10, 11};
        m.first = {11, 12};
        m.goal = {20, -1};
        m.time = 90000;
        m.entries[0] = 0x0302;
        m.entries[1] = 0x7E07;
      },
      Bytes().i32(1234).i16(2).cell(10, 11).cell(11, 12).cell(20, -1).i32(90000).i16(0x0302).i16(0x7E07)));
  g.push_back(Case<cPathTickMessage>(
      302,
      [](cPathTickMessage& m) {
        m.army = 7;
        m.from = {1, 2};
        m.to = {3, 4};
        m.time = 5000;
      },
      Bytes().i32(7).cell(1, 2).cell(3, 4).i32(5000)));
  g.push_back(Case<cStopMessage>(
      303,
      [](cStopMessage& m) {
        m.army = 8;
        m.cell = {-1, 300};
        m.time = -1;
      },
      Bytes().i32(8).cell(-1, 300).i32(-1)));
  g.push_back(Case<cGarrisonMessage>(
      304,
      [](cGarrisonMessage& m) {
        m.army = 9;
        m.building = 99999;
        m.time = 2400;
      },
      Bytes().i32(9).i32(99999).i32(2400)));
  g.push_back(Case<cUngarrisonMessage>(
      305,
      [](cUngarrisonMessage& m) {
        m.army = 11;
        m.cell = {7, -1};
        m.time = 2500;
      },
      Bytes().i32(11).cell(7, -1).i32(2500)));
  g.push_back(Case<cConcealMessage>(
      306,
      [](cConcealMessage& m) {
        m.army = 10;
        m.concealed = 1;
        m.cell = {5, 6};
      },
      Bytes().i32(10).u8(1).cell(5, 6)));
  g.push_back(Case<cCreateArmyMessage>(
      310,
      [](cCreateArmyMessage& m) {
        m.army = 11;
        m.type = 12;
        m.side = 3;
        m.cell = {7, 8};
      },
      Bytes().i32(11).i16(12).i16(3).cell(7, 8)));
  g.push_back(Case<cCreateBuildingMessage>(
      311,
      [](cCreateBuildingMessage& m) {
        m.kind = 5;
        m.building = 500;
        m.parent = -1;
        m.type = 14;
        m.side = 8;
        m.cell = {30, 31};
        m.heading = 1.5f;
        m.value = 60;
        m.time = 187512;
      },
      Bytes().i32(5).i32(500).i32(-1).i16(14).i16(8).cell(30, 31).f32(1.5f).i16(60).i32(187512)));
  g.push_back(Case<cPlaceBuildingMessage>(
      312,
      [](cPlaceBuildingMessage& m) {
        // The wire order differs from that of the create record, where the cell comes after type
        // and side: here the cell is first and the side last.
        m.cell = {40, 41};
        m.type = 15;
        m.kind = 2;
        m.parent = 321;
        m.heading = -0.25f;
        m.side = 4;
      },
      Bytes().cell(40, 41).i16(15).i32(2).i32(321).f32(-0.25f).i16(4)));
  g.push_back(Case<cAddTechMessage>(
      315,
      [](cAddTechMessage& m) {
        m.side = 2;
        m.tech = 33;
      },
      Bytes().i16(2).i16(33)));
  g.push_back(Case<cRepairMessage>(
      316,
      [](cRepairMessage& m) {
        m.building = 44;
        m.amount = 2.5f;
        m.repairing = 1;
        m.time = 7000;
        m.life = 40.5f;
      },
      Bytes().i32(44).f32(2.5f).u8(1).i32(7000).f32(40.5f)));
  g.push_back(Case<cDestroyBuildingMessage>(
      317,
      [](cDestroyBuildingMessage& m) {
        m.request = 1;
        m.kind = 1;
        m.building = 45;
        m.parent = 46;
        m.type = 47;
        m.side = 6;
        m.cell = {48, 49};
        m.time = 71000;
      },
      Bytes().u8(1).i32(1).i32(45).i32(46).i16(47).i16(6).cell(48, 49).i32(71000)));
  g.push_back(Case<cCreateChestMessage>(
      318,
      [](cCreateChestMessage& m) {
        m.contents = 1000;
        m.chest = 50;
        m.type = 51;
        m.side = 8;
        m.cell = {52, 53};
      },
      Bytes().i32(1000).i32(50).i16(51).i16(8).cell(52, 53)));
  g.push_back(Case<cOpenChestMessage>(
      319,
      [](cOpenChestMessage& m) {
        // The fill sets nothing for the two zero bytes behind the chest id, yet they are part of
        // the layout: the army starts at offset 7, not 5.
        m.request = 1;
        m.chest = 54;
        m.army = 55;
        m.cell = {56, 57};
      },
      Bytes().u8(1).i32(54).u8(0).u8(0).i32(55).cell(56, 57)));
  g.push_back(Case<cChestResourceMessage>(
      320,
      [](cChestResourceMessage& m) {
        m.side = 1;
        m.resource = -1;
        m.amount = 250;
      },
      Bytes().i16(1).i32(-1).i32(250)));
  g.push_back(Case<cChestSkillMessage>(
      321,
      [](cChestSkillMessage& m) {
        m.side = 0;
        m.kind = -2;
        m.value = 3;
      },
      Bytes().i16(0).i32(-2).i32(3)));
  g.push_back(Case<cSummonUnitMessage>(
      322,
      [](cSummonUnitMessage& m) {
        m.army = -1;
        m.type = 60;
        m.side = 7;
        m.cell = {61, 62};
        m.cost = 63;
      },
      Bytes().i32(-1).i16(60).i16(7).cell(61, 62).i16(63)));
  g.push_back(Case<cSetLifeMessage>(
      323,
      [](cSetLifeMessage& m) {
        m.army = 64;
        m.kind = 1;
        m.value = 900;
      },
      Bytes().i32(64).i16(1).i16(900)));
  g.push_back(Case<cDismissUnitMessage>(
      324,
      [](cDismissUnitMessage& m) {
        m.unit = 65;
        m.side = 2;
      },
      Bytes().i32(65).i16(2)));
  g.push_back(Case<cArmyDieMessage>(
      326,
      [](cArmyDieMessage& m) {
        m.army = 66;
        m.side = 3;
        m.attacker = 67;
        m.attackerSide = 4;
        m.time = 70000;
      },
      Bytes().i32(66).i16(3).i32(67).i16(4).i32(70000)));
  g.push_back(Case<cAttackMessage>(
      330,
      [](cAttackMessage& m) {
        m.attacker = 68;
        m.victim = 69;
        // Three one-byte fields in a row hold 2, 0 and 1, so any exchange among them shows; the
        // time follows unaligned at offset 11.
        m.attack = 2;
        m.chest = 0;
        m.diplomatic = 1;
        m.time = 71000;
      },
      Bytes().i32(68).i32(69).u8(2).u8(0).u8(1).i32(71000)));
  g.push_back(Case<cDamageMessage>(
      331,
      [](cDamageMessage& m) {
        m.victim = 70;
        m.attacker = 71;
        m.damage = 72;
        m.chest = 1;
        m.time = 51060;
        m.regrown = 1;
        m.life = 244.5f;
      },
      Bytes().i32(70).i32(71).i32(72).u8(1).i32(51060).u8(1).f32(244.5f)));
  g.push_back(Case<cCaptureMessage>(
      332,
      [](cCaptureMessage& m) {
        m.building = 73;
        m.capturer = 0;
        // The side takes 32 bits here but 16 in records such as the army's creation, so the width
        // has to be looked up for each record.
        m.side = 5;
        m.time = 51060;
        m.regrown = 1;
      },
      Bytes().i32(73).i32(0).i32(5).i32(51060).u8(1)));
  g.push_back(Case<cEnlistCampRequestMessage>(
      333,
      [](cEnlistCampRequestMessage& m) {
        m.village = 74;
        m.side = 6;
      },
      Bytes().i32(74).i32(6)));
  g.push_back(Case<cEnlistCampMessage>(
      334,
      [](cEnlistCampMessage& m) {
        m.village = 75;
        m.side = 7;
        m.mode = 2;
      },
      Bytes().i32(75).i32(7).i16(2)));
  g.push_back(Case<cKnockdownMessage>(
      335,
      [](cKnockdownMessage& m) {
        m.victim = 76;
        m.attacker = -1;
        m.level = 2;
        m.velocity[0] = 1.0f;
        m.velocity[1] = -2.0f;
        m.velocity[2] = 0.5f;
      },
      Bytes().i32(76).i32(-1).i32(2).f32(1.0f).f32(-2.0f).f32(0.5f)));
  g.push_back(Case<cBossAttackedMessage>(
      336,
      [](cBossAttackedMessage& m) {
        m.side = 8;
        m.boss = 77;
      },
      Bytes().i32(8).i32(77)));
  g.push_back(Case<cBossHealthMessage>(
      337,
      [](cBossHealthMessage& m) {
        m.side = 1;
        m.boss = 78;
        m.percent = 25;
      },
      Bytes().i32(1).i32(78).i32(25)));
  g.push_back(Case<cBossKilledMessage>(
      338,
      [](cBossKilledMessage& m) {
        m.side = 2;
        m.boss = 79;
        m.killer = 80;
      },
      Bytes().i32(2).i32(79).i32(80)));
  g.push_back(Case<cPromoteMessage>(
      340,
      [](cPromoteMessage& m) {
        m.unit = 81;
        m.free = 1;
      },
      Bytes().i32(81).u8(1)));
  g.push_back(Case<cTakeDemonStoneMessage>(
      342,
      [](cTakeDemonStoneMessage& m) {
        m.side = 3;
        m.kind = 4;
        m.essence = 82;
      },
      Bytes().i32(3).i32(4).i16(82)));
  g.push_back(Case<cActivateDemonStoneMessage>(
      343,
      [](cActivateDemonStoneMessage& m) {
        m.side = 4;
        m.kind = 0x00010002;
      },
      Bytes().i32(4).i32(0x00010002)));
  g.push_back(Case<cUseDemonStoneMessage>(
      344,
      [](cUseDemonStoneMessage& m) {
        m.side = 5;
        m.stone = 83;
        m.place = 1;
        m.target = 84;
      },
      Bytes().i32(5).i32(83).i32(1).i32(84)));
  g.push_back(Case<cCastSpellMessage>(
      350,
      [](cCastSpellMessage& m) {
        m.caster = 85;
        m.spell = 86;
        m.x = 87;
        m.y = 88;
        m.time = 89000;
      },
      Bytes().i32(85).i32(86).i32(87).i32(88).i32(89000)));
  {
    Bytes b;
    b.i32(6);
    // Eight gold values and then six trade values of 16 bits each, after a 32-bit side: 4 + 16 +
    // 12 = 32 bytes. Gold rises from 0 to 70 and trade falls from 0 to -5, so the arrays cannot be
    // taken for each other.
    for (int i = 0; i < 8; ++i) b.i16(static_cast<int16_t>(i * 10));
    for (int i = 0; i < 6; ++i) b.i16(static_cast<int16_t>(-i));
    g.push_back(Case<cDiplomaticSettingsMessage>(
        360,
        [](cDiplomaticSettingsMessage& m) {
          m.side = 6;
          for (int i = 0; i < 8; ++i) m.gold[i] = static_cast<int16_t>(i * 10);
          for (int i = 0; i < 6; ++i) m.trade[i] = static_cast<int16_t>(-i);
        },
        b));
  }
  g.push_back(Case<cSearchAgentsMessage>(
      361,
      [](cSearchAgentsMessage& m) {
        m.side = 7;
        m.site = 89;
      },
      Bytes().i32(7).i32(89)));
  g.push_back(Case<cSearchResultMessage>(
      362,
      [](cSearchResultMessage& m) {
        m.side = 0;
        m.site = 90;
        m.foundSide = 1;
        m.agentKind = 2;
        m.count = 3;
      },
      Bytes().i32(0).i32(90).i32(1).i32(2).i32(3)));
  g.push_back(Case<cDiplomaticOutcomeMessage>(
      363,
      [](cDiplomaticOutcomeMessage& m) {
        SetNetText(m.action, "Bribe");
        m.amount = 500;
        m.site = 91;
        m.side = 2;
        m.accepted = 1;
      },
      Bytes().text("Bribe", 32).i32(500).i32(91).i32(2).u8(1)));
  g.push_back(Case<cChatMessage>(
      364,
      [](cChatMessage& m) {
        SetNetText(m.text, "[Ann]   hi");
        m.colour = -1;
      },
      Bytes().text("[Ann]   hi", 128).i32(-1)));
  g.push_back(Case<cDiplomacyNoticeMessage>(
      365,
      [](cDiplomacyNoticeMessage& m) {
        m.first = 92;
        m.second = 93;
        m.side = 1;
        m.target = 2;
        m.value = 94;
        SetNetText(m.heading, "[HEAD]");
        SetNetText(m.body, "[BODY]");
        m.toOthers = 1;
        SetNetText(m.text1, "a");
        SetNetText(m.text2, "b");
        SetNetText(m.text3, "c");
      },
      Bytes()
          .i32(92)
          .i32(93)
          .i32(1)
          .i32(2)
          .i32(94)
          .text("[HEAD]", 64)
          .text("[BODY]", 64)
          .u8(1)
          .text("a", 32)
          .text("b", 32)
          .text("c", 32)));
  g.push_back(Case<cAllianceRequestMessage>(
      366,
      [](cAllianceRequestMessage& m) {
        SetNetText(m.action, "Ally");
        m.amount = 1;
        m.site = 95;
        m.side = 3;
        m.target = 4;
        m.request = 1;
        m.accepted = 0;
      },
      Bytes().text("Ally", 32).i32(1).i32(95).i32(3).i32(4).u8(1).u8(0)));
  g.push_back(Case<cAllianceBrokenMessage>(
      367,
      [](cAllianceBrokenMessage& m) {
        m.side = 5;
        m.other = 6;
      },
      Bytes().i32(5).i32(6)));
  g.push_back(Case<cSiteAgentsMessage>(
      368,
      [](cSiteAgentsMessage& m) {
        m.side = 7;
        m.site = 96;
        // Kind and count are 16 bits wide here, while the search result above sends both as 32
        // bits.
        m.kind = 2;
        m.count = 3;
      },
      Bytes().i32(7).i32(96).i16(2).i16(3)));
  g.push_back(Case<cAddTraderMessage>(
      369,
      [](cAddTraderMessage& m) {
        m.building = 97;
        m.side = 0;
        m.trader = 98;
        m.count = 10;
        m.resource = 5;
        m.amount = 12.75f;
      },
      Bytes().i32(97).i32(0).i32(98).i32(10).i32(5).f32(12.75f)));
  g.push_back(Case<cVictoryMessage>(
      370,
      [](cVictoryMessage& m) {
        m.side = 1;
        SetNetText(m.winKey, "[WIN]");
        SetNetText(m.loseKey, "[LOSE]");
      },
      Bytes().i32(1).text("[WIN]", 32).text("[LOSE]", 32)));
  g.push_back(Case<cDefeatMessage>(
      371,
      [](cDefeatMessage& m) {
        m.side = 2;
        SetNetText(m.loseKey, "[OUT]");
      },
      Bytes().i32(2).text("[OUT]", 32)));
  g.push_back(Case<cTimeExtendedMessage>(
      372, [](cTimeExtendedMessage& m) { m.remaining = 600000; }, Bytes().i32(600000)));
  g.push_back(Case<cUpgradeMessage>(
      380,
      [](cUpgradeMessage& m) {
        m.building = 99;
        m.rule = 0x00030001;
        m.option = 2;
        m.upgraded = -1;
      },
      Bytes().i32(99).i32(0x00030001).i16(2).i32(-1)));
  g.push_back(Case<cDrainStoneMessage>(
      400,
      [](cDrainStoneMessage& m) {
        m.stone = 100;
        m.army = 101;
      },
      Bytes().i32(100).i32(101)));
  g.push_back(Case<cDemonStoneDieMessage>(
      401,
      [](cDemonStoneDieMessage& m) {
        m.stone = 102;
        m.killer = -1;
        m.time = 300000;
      },
      Bytes().i32(102).i32(-1).i32(300000)));
  {
    Bytes b;
    // The -1 in the fourth place checks that a negative value keeps its position among the others,
    // which are 0, 100, 200 and then 400 up to 700; the flag after them makes 33 bytes.
    for (int i = 0; i < 8; ++i) b.i32(i == 3 ? -1 : i * 100);
    b.u8(1);
    g.push_back(Case<cSidePointsMessage>(
        450,
        [](cSidePointsMessage& m) {
          for (int i = 0; i < 8; ++i) m.points[i] = i == 3 ? -1 : i * 100;
          m.any = 1;
        },
        b));
  }
  {
    Bytes b;
    b.i32(4);
    for (int i = 0; i < 15; ++i) b.i32(1000 + i);
    g.push_back(Case<cEndStatsMessage>(
        500,
        [](cEndStatsMessage& m) {
          m.side = 4;
          for (int i = 0; i < 15; ++i) m.values[i] = 1000 + i;
        },
        b));
  }
  return g;
}

// Checks the writer against the hand-written bytes first and then the reader through a second
// writing. A round trip alone would not do: if reader and writer exchanged the same two fields,
// the result would still agree with itself.
TEST(NetMessagesTest, EveryRecordIsWrittenByteForByteAndReadsBackTheSame) {
  for (const Golden& g : Goldens()) {
    SCOPED_TRACE(g.id);
    std::vector<uint8_t> bytes = g.encode();
    EXPECT_EQ(bytes, g.expected);
    EXPECT_EQ(g.roundTrip(bytes), g.expected);
    const NetCatalogueEntry* row = FindNetCatalogueEntry(g.id);
    // Stops the test here, because the row is read next. The encoded size then has to lie between
    // the row's smallest and largest size, which leaves room for records whose length depends on a
    // count.
    ASSERT_NE(row, nullptr);
    EXPECT_GE(bytes.size(), row->size);
    EXPECT_LE(bytes.size(), row->maxSize);
  }
}

// Walks the catalogue, so an id added there without an entry in Goldens fails here; the opposite,
// an entry whose id the catalogue lacks, fails in the test above.
TEST(NetMessagesTest, TheCatalogueHasAGoldenRecordForEveryIdItHandles) {
  std::vector<int16_t> covered;
  for (const Golden& g : Goldens()) covered.push_back(g.id);
  // Ids that share a record with one that is covered.
  const int16_t shared[] = {206, 225, 226, 227, 325, 327, 341};
  covered.insert(covered.end(), std::begin(shared), std::end(shared));
  int count = 0;
  const NetCatalogueEntry* rows = GetNetCatalogue(&count);
  for (int i = 0; i < count; ++i)
    EXPECT_NE(std::find(covered.begin(), covered.end(), rows[i].id), covered.end()) << rows[i].id;
}

TEST(NetMessagesTest, FixedRecordsReadOnlyFromTheirExactSizeAndTextsEndInsideTheirFields) {
  // One byte longer than the record and without a zero anywhere, so the texts arrive unterminated.
  // The size passed, not the vector's, decides which of the three calls reads: only the exact one
  // does.
  std::vector<uint8_t> bytes(cVictoryMessage::SIZE + 1, 'x');
  cVictoryMessage v;
  EXPECT_FALSE(DecodeNet(&v, bytes.data(), cVictoryMessage::SIZE + 1));
  EXPECT_FALSE(DecodeNet(&v, bytes.data(), cVictoryMessage::SIZE - 1));
  EXPECT_EQ(v.side, -1) << "a refused record is left as initialised";
  ASSERT_TRUE(DecodeNet(&v, bytes.data(), cVictoryMessage::SIZE));
  // The reader ends each 32-byte text itself: 31 characters stay and the last byte becomes the
  // terminator, even though the sender filled it.
  EXPECT_EQ(std::strlen(v.winKey), 31u);
  EXPECT_EQ(std::strlen(v.loseKey), 31u);

  // A text written from a longer string is cut and terminated.
  cPlayerJoinedMessage joined;
  SetNetText(joined.name, std::string(40, 'n').c_str());
  std::vector<uint8_t> out = Encode(joined);
  EXPECT_EQ(out.size(), 32u);
  EXPECT_EQ(out[31], 0);
  EXPECT_EQ(out[30], 'n');

  cSideRecord side;
  // A side record holds its name as raw bytes, so the end is ensured when it is taken out: 35
  // bytes of z give 34 characters and a zero.
  std::memset(side.bytes, 'z', sizeof(side.bytes));
  char name[cSideRecord::NAME_SIZE];
  side.GetName(name);
  EXPECT_EQ(std::strlen(name), 34u);
}

TEST(NetMessagesTest, RecordsWithACountReadOnlyWhenTheCountMatchesTheBytes) {
  cPathMessage path;
  path.army = 5;
  path.count = 3;
  std::vector<uint8_t> bytes = Encode(path);
  // 22 fixed bytes and three entries of two bytes make 28. One byte less or more no longer agrees
  // with the count, and both are refused.
  ASSERT_EQ(bytes.size(), 28u);
  cPathMessage back;
  EXPECT_TRUE(DecodeNet(&back, bytes.data(), 28));
  EXPECT_FALSE(DecodeNet(&back, bytes.data(), 27));
  bytes.push_back(0);
  EXPECT_FALSE(DecodeNet(&back, bytes.data(), 29));

  struct CountCase {
    int16_t count;
    bool ok;
  };
  for (CountCase c : {CountCase{0, true}, CountCase{500, true}, CountCase{501, false}, CountCase{-1, false}}) {
    // The buffer is given the length its count asks for, so 501, with its 1024 bytes, can be
    // refused only for exceeding the limit of 500. For -1 the 22 fixed bytes stand alone, and the
    // sign is the reason.
    std::vector<uint8_t> m(22 + 2 * (c.count > 0 ? c.count : 0), 0);
    put_le16(&m[4], static_cast<uint16_t>(c.count));
    EXPECT_EQ(DecodeNet(&back, m.data(), static_cast<uint16_t>(m.size())), c.ok) << c.count;
  }
  EXPECT_FALSE(DecodeNet(&back, bytes.data(), 3)) << "not even the count";

  struct ListCase {
    int16_t civs, realms;
    size_t size;
    bool ok;
  };
  // The size must be 4 + 54 * (civs + realms), with each count from 0 to 100. The pair -1 and 2
  // adds up to 1 and has the size of one entry, so only a check of each count on its own refuses
  // it; 1 and 1 lack an entry, and 1 and 0 have a byte too many.
  for (ListCase c :
       {ListCase{0, 0, 4, true}, ListCase{30, 8, 4 + 54 * 38, true}, ListCase{100, 100, 4 + 54 * 200, true},
        ListCase{101, 0, 4 + 54 * 101, false}, ListCase{0, 101, 4 + 54 * 101, false}, ListCase{-1, 2, 4 + 54, false},
        ListCase{1, 1, 4 + 54, false}, ListCase{1, 0, 4 + 55, false}}) {
    std::vector<uint8_t> m(c.size, 0);
    // put_le16 returns the position behind what it wrote, so the inner call writes the civs at 0
    // and the outer one the realms at 2.
    put_le16(put_le16(m.data(), static_cast<uint16_t>(c.civs)), static_cast<uint16_t>(c.realms));
    cGameDataListsMessage lists;
    EXPECT_EQ(DecodeNet(&lists, m.data(), static_cast<uint16_t>(m.size())), c.ok) << c.civs << " " << c.realms;
  }
  cGameDataListsMessage tooMany;
  tooMany.civCount = 101;
  EXPECT_TRUE(Encode(tooMany).empty()) << "nothing is written for counts that do not fit";
}

TEST(NetMessagesTest, AChunkHeaderIsCheckedBeforeItsBytes) {
  struct Case {
    int16_t count, index, length;
    bool ok;
  };
  // A chunk passes when the count is positive, the index lies from 0 to count - 1, and a chunk
  // before the last is exactly 2000 long; the last may be shorter, down to 0, but not longer. So
  // 1999 passes at index 2 of 3 but not at index 1, and 32766 of 32767 tries the last index at the
  // top of the 16-bit range.
  const Case cases[] = {
      {3, 0, 2000, true},  {3, 2, 0, true},   {3, 2, 1999, true},      {1, 0, 0, true},
      {3, 1, 1999, false}, {3, 3, 10, false}, {3, -1, 2000, false},    {0, 0, 0, false},
      {3, 2, 2001, false}, {3, 2, -5, false}, {32767, 32766, 7, true}, {-2, 0, 2000, false},
  };
  for (const Case& c : cases) {
    // The message has its full size in each case, so the header alone decides.
    std::vector<uint8_t> m(cMapChunk::SIZE, 0xAB);
    Bytes header;
    header.i16(c.count).i16(c.index).i16(c.length);
    std::copy(header.v.begin(), header.v.end(), m.begin());
    cMapChunk chunk;
    EXPECT_EQ(DecodeNet(&chunk, m.data(), cMapChunk::SIZE), c.ok) << c.count << " " << c.index << " " << c.length;
    if (c.ok) {
      // Holds for a length of 0 too: the reader copies the data even then and leaves it to the
      // length to say how much of it counts.
      EXPECT_EQ(chunk.data[0], 0xAB);
    }
  }
  std::vector<uint8_t> shorter(cMapChunk::SIZE - 1, 0);
  cMapChunk chunk;
  EXPECT_FALSE(DecodeNet(&chunk, shorter.data(), static_cast<uint16_t>(shorter.size())));
}

}  // namespace QM_FILE_LOCAL
