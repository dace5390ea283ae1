/*
 * Saves and loads the event script names of buildings and armies through a memory stream and
 * compares the bytes and slots. A name is stored as a 32-bit little-endian length followed by its
 * characters, except in the buildings' version 1, which uses fixed fields of 100 bytes. How many
 * building names a block holds grows with the scenario version, so each test picks its version
 * through ScenarioAt. Two rules run through the tests: an empty stored name leaves a slot as it
 * was, and a load that fails changes no slot.
 */
#include "Game/GameData/cBuildingEventScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameData/cArmyEventScripts.h"
#include "tests/Game/StoredRoundTrip.h"
#include "GameDataFixture.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class EventScriptsTest : public GameDataFixture {
protected:
  // Builds the expected bytes without the code under test, so an error shared by Save and Load
  // would still show. "A" becomes 01 00 00 00 41, and "" becomes four zero bytes.
  static Bytes Names(const std::vector<std::string>& names) {
    Bytes out;
    for (const std::string& name : names) {
      append_le32(out, static_cast<uint32_t>(name.size()));
      out.insert(out.end(), name.begin(), name.end());
    }
    return out;
  }
  static std::string Name(const ScriptCall& slot) {
    return slot.GetFunction().GetText() ? slot.GetFunction().GetText() : "";
  }
};

TEST_F(EventScriptsTest, AnEmptyBlockIsTwelveZeroLengths) {
  cBuildingEventScripts scripts;
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(scripts.Save(stream, ScenarioAt(91)), kStoredOk);
  // Empty slots are not skipped: 12 slots of a 4-byte length each make 48 bytes.
  EXPECT_EQ(Contents(stream), Bytes(48, 0));
}

TEST_F(EventScriptsTest, EachVersionReadsTheSlotsItStored) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("Event" + std::to_string(i));
  cBuildingEventScripts saved;
  for (int i = 0; i < 12; ++i) saved.m_slots[i].SetFunction(names[i].c_str());
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(saved.Save(stream, ScenarioAt(91)), kStoredOk);
  ASSERT_EQ(Contents(stream), Names(names));

  struct Case {
    int32_t version;
    int read;
  };
  // The versions stand on both sides of each step: 3 and 4 for four to ten names, 48 and 49 for
  // ten to eleven, 50 and 51 for eleven to twelve.
  for (const Case& c :
       {Case{2, 4}, Case{3, 4}, Case{4, 10}, Case{48, 10}, Case{49, 11}, Case{50, 11}, Case{51, 12}, Case{91, 12}}) {
    SCOPED_TRACE(testing::Message() << "version " << c.version);
    const std::vector<std::string> stored(names.begin(), names.begin() + c.read);
    Fill(stream, Names(stored));
    cBuildingEventScripts loaded;
    // The last slot starts with a name, so a reader that clears the slots its version does not
    // store would be caught.
    loaded.m_slots[11].SetFunction("Kept");
    ASSERT_EQ(loaded.Load(stream, ScenarioAt(c.version)), kStoredOk);
    // Seeking by 0 from the current position gives the position itself; it must equal the size, so
    // the load consumed the block exactly and whatever follows in a file would be read from the
    // right place.
    EXPECT_EQ(stream.Seek(0, 1), stream.GetSize());
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Name(loaded.m_slots[i]), i < c.read ? names[i] : "");
    EXPECT_EQ(Name(loaded.m_slots[11]), c.read == 12 ? names[11] : "Kept");
  }
}

TEST_F(EventScriptsTest, AnEmptyStoredNameKeepsTheSlotsName) {
  cBuildingEventScripts scripts;
  scripts.m_slots[0].SetFunction("FromTheType");
  cMemoryFile stream;
  // Version 3 stores four names, so the empty ones must be present as zero lengths for "Destroyed"
  // to reach slot 1.
  Fill(stream, Names({"", "Destroyed", "", ""}));
  ASSERT_EQ(scripts.Load(stream, ScenarioAt(3)), kStoredOk);
  EXPECT_EQ(Name(scripts.m_slots[0]), "FromTheType");
  EXPECT_EQ(Name(scripts.m_slots[1]), "Destroyed");
}

TEST_F(EventScriptsTest, TheFirstVersionKeepsFourNamesInHundredByteFields) {
  cBuildingEventScripts saved;
  // Longer than its field on purpose: 99 characters are kept and byte 99 holds the terminator.
  // Here Save cuts the name, whereas the form with lengths refuses one that is too long.
  saved.m_slots[0].SetFunction(std::string(120, 'a').c_str());
  saved.m_slots[3].SetFunction("Captured");
  // The form has 4 fields of 100 bytes, 400 in all, so slot 4 has no place in it and is left out
  // without an error.
  saved.m_slots[4].SetFunction("NotInThisForm");
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(saved.Save(stream, ScenarioAt(1)), kStoredOk);
  const Bytes bytes = Contents(stream);
  ASSERT_EQ(bytes.size(), 400u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 99), std::string(99, 'a'));
  EXPECT_EQ(bytes[99], 0);
  // Slot 3 starts at byte 3 * 100 = 300.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[300])), "Captured");

  // A field of 100 characters without a terminator gives 99 of them.
  Bytes full(400, 0);
  for (int i = 0; i < 100; ++i) full[i] = 'b';
  Fill(stream, full);
  cBuildingEventScripts loaded;
  ASSERT_EQ(loaded.Load(stream, ScenarioAt(1)), kStoredOk);
  EXPECT_EQ(Name(loaded.m_slots[0]), std::string(99, 'b'));
  EXPECT_EQ(Name(loaded.m_slots[1]), "");
}

TEST_F(EventScriptsTest, EveryStoredFormReadsBackAsItWasWritten) {
  cBuildingEventScripts saved;
  for (int i = 0; i < cBuildingEventScripts::SLOT_COUNT; ++i)
    saved.m_slots[i].SetFunction(("Event" + std::to_string(i)).c_str());
  // One version for each stored form, with 91 as a second one for twelve names. The short names
  // fit the fields of version 1, so nothing is cut on the way.
  for (int32_t version : {1, 3, 4, 49, 51, 91}) {
    SCOPED_TRACE(version);
    EXPECT_TRUE(FieldsRoundTrip(saved, cBuildingEventScripts(), ScenarioAt(version)));
  }
  // A name longer than a reader takes is not written.
  saved.m_slots[5].SetFunction(std::string(kMaxScriptNameLength + 1, 'n').c_str());
  cMemoryFile stream;
  Empty(stream);
  EXPECT_EQ(saved.Save(stream, ScenarioAt(91)), kStoredBadValue);
}

TEST_F(EventScriptsTest, ADamagedBlockIsRefusedAndChangesNothing) {
  // A good first name "A", then a second with the given length but a single character. The failure
  // thus comes after one name has been read, which is what puts the unchanged slots to the test.
  auto withLength = [](int32_t length) {
    Bytes b = Names({"A"});
    append_le32(b, static_cast<uint32_t>(length));
    b.push_back('x');
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t version;
  };
  // Each row breaks one thing: with length 5, one byte is left where five are announced; 399 bytes
  // are one short of the 400 of version 1; the last row has whole names but a version above 91.
  const Case cases[] = {
      {"nothing", {}, 3},
      {"a length cut short", {4, 0}, 3},
      {"fewer characters than the length", withLength(5), 3},
      {"a negative length", withLength(-1), 3},
      {"a length far beyond any name", withLength(0x7FFFFFFF), 3},
      {"a name just over the limit", withLength(kMaxScriptNameLength + 1), 3},
      {"three of four names", Names({"A", "B", "C"}), 3},
      {"an old block cut short", Bytes(399, 'c'), 1},
      {"a newer version", Names({"A", "B", "C", "D"}), 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cBuildingEventScripts scripts;
    scripts.m_slots[0].SetFunction("Before");
    cMemoryFile stream;
    Fill(stream, c.bytes);
    EXPECT_NE(scripts.Load(stream, ScenarioAt(c.version)), kStoredOk);
    // Where "A" was read before the damage was met, it must still not show up here: names may be
    // put into the slots only once the entire block has been read.
    EXPECT_EQ(Name(scripts.m_slots[0]), "Before");
    for (int i = 1; i < 12; ++i) EXPECT_TRUE(scripts.m_slots[i].IsEmpty());
    EXPECT_LE(stream.Seek(0, 1), stream.GetSize());

    cArmyEventScripts army;
    army.m_slots[0].SetFunction("Before");
    // The building's load has moved the position, so the army must start again from the beginning.
    stream.Seek(0, 0);
    // The army's load is not run for version 92. The other rows fail for it too: three names are
    // fewer than its five, and the 'c' bytes read as a length of 0x63636363, more than the stream
    // holds.
    if (c.version <= 91) {
      EXPECT_NE(army.Load(stream, ScenarioAt(c.version)), kStoredOk);
    }
    EXPECT_EQ(Name(army.m_slots[0]), "Before");
  }
}

TEST_F(EventScriptsTest, TheArmyBlockStoresItsFiveNamesAtEveryVersion) {
  cArmyEventScripts saved;
  saved.m_slots[cArmyEventScripts::ON_GARRISON].SetFunction("Garrisoned");
  saved.m_slots[cArmyEventScripts::ON_TAKEDAMAGE].SetFunction("Hurt");
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(saved.Save(stream, ScenarioAt(1)), kStoredOk);
  // The army's names carry lengths even at version 1, without the fixed fields of the buildings.
  // The two names set land in places 2 and 4.
  EXPECT_EQ(Contents(stream), Names({"", "", "Garrisoned", "", "Hurt"}));
  stream.Seek(0, 0);
  cArmyEventScripts loaded;
  // Slot 0 was stored empty, so the name set before the load has to survive it.
  loaded.m_slots[0].SetFunction("Created");
  ASSERT_EQ(loaded.Load(stream, ScenarioAt(1)), kStoredOk);
  EXPECT_EQ(Name(loaded.m_slots[0]), "Created");
  EXPECT_EQ(Name(loaded.m_slots[2]), "Garrisoned");
  EXPECT_EQ(Name(loaded.m_slots[4]), "Hurt");
  EXPECT_TRUE(FieldsRoundTrip(saved, cArmyEventScripts(), SavedGameAt(91)));
}

}  // namespace QM_FILE_LOCAL
