/*
 * Checks how the side selection's rows, state, rules and game data lists turn into bytes and back.
 * Two builders supply valid sample data; the tests write it out, compare chosen offsets with
 * expected numbers, then read it back, in several cases writing it again to compare whole buffers.
 * One state has two layouts, the lobby message and the saved block, which order their parts
 * differently, and the saved block also depends on a version number. Other cases damage a good
 * buffer or misstate its length, and expect a refusal that leaves the receiver's copy alone.
 */
#include "Game/FrontEnd/SideRow.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

// The values pass the readers' range checks and mostly differ, so two swapped fields show up. The
// civ 0x0203 has two unlike bytes, which exposes a wrong byte order, and the flags count up from
// 1.
SideRow SampleRow(int16_t side) {
  SideRow r;
  r.side = side;
  r.colour = 5;
  r.civ = 0x0203;
  r.race = SideRow::kDemon;
  r.resourceLevel = 2;
  r.startingUnits = 3;
  r.team = 1;
  r.ready = 1;
  r.playerIndex = 2;
  r.computerLevel = 4;
  r.controller = SideRow::kHuman;
  SetSideRowName(&r, "Ysolde");
  for (int i = 0; i < SideRow::kFlagCount; ++i) r.fixed[i] = uint8_t(i + 1);
  return r;
}

// Row i must hold side i and the order must name each side once, or ReadLobbyState refuses the
// state that other tests use as their good one. The order runs 7 down to 0, so its first entry
// cannot be mistaken for side 0.
SideSelectionState SampleState() {
  SideSelectionState s;
  for (int i = 0; i < 8; ++i) s.rows[i] = SampleRow(int16_t(i));
  for (int i = 0; i < 8; ++i) s.order[i] = int16_t(7 - i);
  s.localPosition = 3;
  s.listedRows = 6;
  ClearGameSetup(&s.setup);
  std::strcpy(s.setup.mapName, "Misty Vale");
  std::strcpy(s.setup.folderName, "MistyVale");
  s.setup.maxPlayers = 4;
  s.setup.checksum = 0xCAFEF00Du;
  return s;
}

TEST(SideRowTest, RowAndRowChangeAreByteExact) {
  // The 0xEE filler would survive in any byte the writer skipped. The second buffer below starts
  // as zeros, so the final comparison of the two also shows that no byte was left unwritten.
  std::vector<uint8_t> b(kRowChangeSize, 0xEE);
  WriteRowChange(SampleRow(6), 1, b.data());
  // Sizes matter here: ready is one byte at 14, so the player index after it starts at the odd
  // offset 15. The name takes 21 to 52, the five flags 53 to 57, and the sender's host byte
  // follows the 58-byte row.
  const struct {
    size_t offset;
    int size;
    uint32_t value;
  } fields[] = {{0, 2, 6},  {2, 2, 5},  {4, 2, 0x0203}, {6, 2, 1},  {8, 2, 2},  {10, 2, 3}, {12, 2, 1},
                {14, 1, 1}, {15, 2, 2}, {17, 2, 4},     {19, 2, 2}, {53, 1, 1}, {57, 1, 5}, {58, 1, 1}};
  for (const auto& f : fields) EXPECT_EQ(le_n(&b[f.offset], f.size), f.value) << f.offset;
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[21]), "Ysolde");
  EXPECT_EQ(b[52], 0) << "the name field ends inside its 32 bytes";

  SideRow back;
  uint8_t host = 0;
  ASSERT_TRUE(ReadRowChange(b.data(), int(b.size()), &back, &host));
  EXPECT_EQ(host, 1);
  std::vector<uint8_t> again(kRowChangeSize);
  WriteRowChange(back, host, again.data());
  EXPECT_EQ(again, b);
}

TEST(SideRowTest, ANameIsCutToItsFieldAndTerminated) {
  SideRow r = SampleRow(0);
  // Sixty characters are cut to 31, which leaves the last of the 32 bytes for the terminator.
  SetSideRowName(&r, std::string(60, 'x').c_str());
  EXPECT_EQ(std::strlen(r.name), size_t(SideRow::kNameSize - 1));
  std::vector<uint8_t> b(SideRow::kSize);
  WriteSideRow(r, b.data());
  std::memset(&b[21], 'y', SideRow::kNameSize);  // a peer's name without a terminator
  SideRow back;
  ASSERT_TRUE(ReadSideRow(b.data(), int(b.size()), &back));
  // The reader must end the name itself. Trusting the bytes would run on into the flags at 53.
  EXPECT_EQ(std::strlen(back.name), size_t(SideRow::kNameSize - 1));
  EXPECT_EQ(back.fixed[0], 1) << "the flags after the name are the flags";
}

// Eight rows of 58 bytes fill the first 464 in both layouts. The saved block then puts the
// two-byte local position first, which moves the order from 464 to 466 and the set-up from 480 to
// 482.
TEST(SideRowTest, LobbyStateAndSavedBlockKeepTheirOwnOrders) {
  const SideSelectionState s = SampleState();
  std::vector<uint8_t> state(kLobbyStateSize), block(kSideBlockSize);
  WriteLobbyState(s, state.data());
  WriteSideBlock(s, block.data());
  // The message: rows, order at 464, set-up at 480, listed rows at 784.
  EXPECT_EQ(le_n(&state[464], 2), 7u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&state[480]), "Misty Vale");
  EXPECT_EQ(le_n(&state[784], 2), 6u);
  // The saved block: rows, local position at 464, order at 466, set-up at 482.
  EXPECT_EQ(le_n(&block[464], 2), 3u);
  EXPECT_EQ(le_n(&block[466], 2), 7u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[482]), "Misty Vale");
  // The checksum is the last four bytes of the 304-byte set-up: 482 + 304 = 786, the end of the
  // block.
  EXPECT_EQ(le_n(&block[782], 4), 0xCAFEF00Du);

  SideSelectionState a, b;
  ASSERT_TRUE(ReadLobbyState(state.data(), int(state.size()), &a));
  ASSERT_TRUE(ReadSideBlock(block.data(), int(block.size()), 68, &b));
  std::vector<uint8_t> again(kLobbyStateSize);
  WriteLobbyState(a, again.data());
  EXPECT_EQ(again, state);
  // Reusing this buffer works because both layouts are 786 bytes long; a change to one size would
  // break the comparison.
  WriteSideBlock(b, again.data());
  EXPECT_EQ(again, block);
}

TEST(SideRowTest, TheSavedRecordsRoundTripThroughTheirFieldLists) {
  // The two versions lie on either side of 68, where the order and the set-up join the saved
  // block.
  for (const StoredContext at : {SavedGameAt(91), SavedGameAt(67)}) {
    SCOPED_TRACE(at.version);
    EXPECT_TRUE(FieldsRoundTrip(SampleState(), SideSelectionState(), at));
  }
  GameSetup none;
  ClearGameSetup(&none);
  EXPECT_TRUE(FieldsRoundTrip(SampleState().setup, none, SavedGameAt(91)));
  MapRules rules;
  rules.victoryType = 3;
  rules.age = 2;
  rules.resource = 1;
  rules.fogOfWar = 1;
  EXPECT_TRUE(FieldsRoundTrip(rules, MapRules(), SavedGameAt(91)));
}

TEST(SideRowTest, SavedBlockPartsFollowTheVersion) {
  SideSelectionState s = SampleState();
  std::vector<uint8_t> block(kSideBlockSize);
  WriteSideBlock(s, block.data());
  EXPECT_EQ(SideBlockSize(62), 0);
  // 466 is the 464 bytes of rows plus the local position; version 68 adds 16 bytes of order and
  // 304 of set-up.
  EXPECT_EQ(SideBlockSize(63), 466);
  EXPECT_EQ(SideBlockSize(67), 466);
  EXPECT_EQ(SideBlockSize(68), 786);

  SideSelectionState old;
  // A value set beforehand shows that the older read leaves the order alone instead of clearing
  // it.
  old.order[0] = 4;
  ASSERT_TRUE(ReadSideBlock(block.data(), 466, 67, &old));
  EXPECT_EQ(old.rows[2].playerIndex, 2);
  EXPECT_EQ(old.localPosition, 3);
  EXPECT_EQ(old.order[0], 4) << "the order is not in a block of version 67";
  EXPECT_EQ(old.setup.mapName[0], 0);
  EXPECT_FALSE(ReadSideBlock(block.data(), 465, 67, &old)) << "short";
}

// Every malformed message is refused and leaves the receiver's copy as it was.
TEST(SideRowTest, MalformedMessagesAreRefused) {
  const SideSelectionState good = SampleState();
  std::vector<uint8_t> base(kLobbyStateSize);
  WriteLobbyState(good, base.data());
  const struct {
    const char* what;
    size_t offset;
    uint16_t value;
    int size;  // of the message
  } cases[] = {
      {"side 8", 0, 8, kLobbyStateSize},
      {"side -1", 0, 0xFFFF, kLobbyStateSize},
      {"a row in another row's slot", 58, 0, kLobbyStateSize},
      {"colour 8", 2, 8, kLobbyStateSize},
      {"race 2", 6, 2, kLobbyStateSize},
      {"race -2", 6, 0xFFFE, kLobbyStateSize},
      {"team 8", 12, 8, kLobbyStateSize},
      {"ready 2", 14, 2, kLobbyStateSize},
      {"player index 8", 15, 8, kLobbyStateSize},
      {"player index -2", 15, 0xFFFE, kLobbyStateSize},
      {"level 5", 17, 5, kLobbyStateSize},
      {"controller 4", 19, 4, kLobbyStateSize},
      {"order names side 9", 464, 9, kLobbyStateSize},
      {"order names a side twice", 466, 7, kLobbyStateSize},
      {"listed rows 9", 784, 9, kLobbyStateSize},
      {"a folder that climbs out", 660, uint16_t('.' | ('.' << 8)), kLobbyStateSize},
      {"a folder with a separator", 663, uint16_t('/'), kLobbyStateSize},
      {"one byte short", 0, 0, kLobbyStateSize - 1},
      {"one byte long", 0, 0, kLobbyStateSize + 1},
      {"ready 2 over a valid player", 14, 0x0202, kLobbyStateSize},
  };
  for (const auto& c : cases) {
    // A fresh copy keeps one case's damage out of the next. The spare byte gives the overlong case
    // real memory to read.
    std::vector<uint8_t> bad = base;
    bad.resize(size_t(kLobbyStateSize + 1), 0);
    // Cases about length keep their bytes intact, so the length alone causes the refusal. Other
    // cases patch two bytes: at 14, the value 2 also sets the player index's low byte to 0, while
    // 0x0202 keeps it at 2.
    if (c.size == kLobbyStateSize) {
      put_le16(&bad[c.offset], uint16_t(c.value));
    }
    SideSelectionState kept = good;
    // The message carries 6 listed rows, so a reader that stored fields before finishing its
    // checks would overwrite this 3.
    kept.listedRows = 3;
    EXPECT_FALSE(ReadLobbyState(bad.data(), c.size, &kept)) << c.what;
    EXPECT_EQ(kept.listedRows, 3) << c.what;
  }

  std::vector<uint8_t> change(kRowChangeSize + 1);
  WriteRowChange(SampleRow(1), 0, change.data());
  SideRow row;
  uint8_t host = 7;
  EXPECT_FALSE(ReadRowChange(change.data(), kRowChangeSize - 1, &row, &host)) << "short";
  EXPECT_FALSE(ReadRowChange(change.data(), kRowChangeSize + 1, &row, &host)) << "long";
  // Byte 58 is the sender's host flag, just past the row; the row itself stays valid.
  change[58] = 2;
  EXPECT_FALSE(ReadRowChange(change.data(), kRowChangeSize, &row, &host)) << "sender byte 2";
  EXPECT_EQ(host, 7);
}

TEST(SideRowTest, CivilisationAndRealmListsCheckTheirCountsAgainstTheLength) {
  CivRealmLists lists;
  for (int i = 0; i < 3; ++i) {
    CivRealmEntry e;
    e.value = int16_t(i % 2);
    std::snprintf(e.tag, sizeof(e.tag), "[CIV_%d]", i);
    e.civ = int16_t(10 + i);
    lists.civs.push_back(e);
  }
  for (int i = 0; i < 2; ++i) {
    CivRealmEntry e;
    e.value = int16_t(20 + i);
    std::snprintf(e.tag, sizeof(e.tag), "[REALM_%d]", i);
    e.civ = 99;  // not a realm's: written as 0
    lists.realms.push_back(e);
  }
  // Two counts take 4 bytes and an entry takes 54: a 2-byte value, a 50-byte tag and a 2-byte civ.
  // Five entries give 4 + 5 * 54 = 274.
  ASSERT_EQ(lists.Size(), 274);
  std::vector<uint8_t> b(size_t(lists.Size()));
  ASSERT_TRUE(WriteCivRealmLists(lists, b.data()));
  EXPECT_EQ(le_n(&b[0], 2), 3u);
  EXPECT_EQ(le_n(&b[2], 2), 2u);
  EXPECT_EQ(le_n(&b[4 + 54], 2), 1u) << "second civilisation's age";
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[4 + 54 + 2]), "[CIV_1]");
  EXPECT_EQ(le_n(&b[4 + 54 + 52], 2), 11u);
  EXPECT_EQ(le_n(&b[4 + 3 * 54], 2), 20u) << "first realm's id";
  // The second realm's civ sits at 272, the last two bytes, and reads 0 although the entry held
  // 99.
  EXPECT_EQ(le_n(&b[4 + 4 * 54 + 52], 2), 0u);

  CivRealmLists back;
  ASSERT_TRUE(ReadCivRealmLists(b.data(), int(b.size()), &back));
  ASSERT_EQ(back.civs.size(), 3u);
  ASSERT_EQ(back.realms.size(), 2u);
  EXPECT_EQ(back.civs[2].civ, 12);
  EXPECT_STREQ(back.realms[1].tag, "[REALM_1]");

  // The largest lists the game data can hold travel too.
  CivRealmLists big;
  big.civs.resize(CivRealmLists::kMaxCivs);
  big.realms.resize(CivRealmLists::kMaxRealms);
  std::vector<uint8_t> large(size_t(big.Size()));
  ASSERT_TRUE(WriteCivRealmLists(big, large.data()));
  EXPECT_TRUE(ReadCivRealmLists(large.data(), int(large.size()), &back));
  big.realms.emplace_back();
  // The buffer has room for 200 entries, so the writer has to check the counts before it writes
  // the extra realm.
  EXPECT_FALSE(WriteCivRealmLists(big, large.data())) << "one realm too many";

  const struct {
    const char* what;
    int16_t civs, realms;
    int size;
  } bad[] = {{"one entry more than the bytes", 3, 3, 274},
             {"one entry fewer", 3, 1, 274},
             {"a negative count", -1, 6, 274},
             {"civilisations over 100", 101, 0, 4 + 54 * 101},
             {"realms over 100", 0, 101, 4 + 54 * 101},
             {"no counts", 0, 0, 3}};
  // Some lengths agree with their counts on purpose: -1 and 6 add up to the five entries of 274
  // bytes, and 101 entries match their length too. Those cases reach the sign and limit checks,
  // which a test of the total alone would miss.
  for (const auto& c : bad) {
    // At least four bytes are allocated, since both counts are written even when the stated size
    // is 3.
    std::vector<uint8_t> m(size_t(std::max(c.size, 4)), 0);
    put_le16(put_le16(m.data(), uint16_t(c.civs)), uint16_t(c.realms));
    CivRealmLists kept = lists;
    EXPECT_FALSE(ReadCivRealmLists(m.data(), c.size, &kept)) << c.what;
    EXPECT_EQ(kept.civs.size(), 3u) << c.what;
  }
}

TEST(SideRowTest, RuleBlockIsElevenBytesFromVersion63) {
  MapRules r;
  r.victoryType = 3;
  r.age = 2;
  r.resource = 1;
  r.hiddenMap = 1;
  r.aiResigns = 1;
  std::vector<uint8_t> b(MapRules::kSize);
  WriteMapRules(r, b.data());
  // One field is set to 2 here but two 2s are written; the other comes from a default in MapRules.
  EXPECT_EQ(b, (std::vector<uint8_t>{3, 0, 2, 0, 2, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(MapRulesSize(62), 0);
  EXPECT_EQ(MapRulesSize(63), 11);
  MapRules back;
  ASSERT_TRUE(ReadMapRules(b.data(), int(b.size()), &back));
  EXPECT_EQ(back.victoryType, 3);
  EXPECT_EQ(back.aiResigns, 1);
  b[6] = 9;  // resource set-up 9
  EXPECT_FALSE(ReadMapRules(b.data(), int(b.size()), &back));
  EXPECT_FALSE(ReadMapRules(b.data(), 10, &back));
}

// A dot inside a name is allowed, while separators, a drive colon, control characters, a climbing
// name and an empty one are not. The path builder answers a refused folder with an empty string,
// which callers must expect.
TEST(SideRowTest, FolderNamesThatReachAPathArePlainNames) {
  for (const char* good : {"MistyVale", "Misty Vale", "a.b"}) EXPECT_TRUE(IsPlainFolderName(good)) << good;
  for (const char* bad : {"", "..", "a/b", "a\\b", "..\\x", "c:x", "a\tb"}) EXPECT_FALSE(IsPlainFolderName(bad)) << bad;
  EXPECT_FALSE(IsPlainFolderName(std::string(80, 'a').c_str())) << "longer than the set-up's field";
  EXPECT_EQ(ScenarioPathFromFolder("..\\..\\etc"), "");
}

}  // namespace QM_FILE_LOCAL
