// Groups of armies: made from the selection, their free ids, their centre, and their record
// inside a saved game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../StoredRoundTrip.h"
#include "ArmyFixture.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Input/InputRulesListener.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Rules/cRulesListener.h"

namespace QM_FILE_LOCAL {

// Runs the manager of army groups and the input's ten group shortcuts through membership, id
// reuse, centre and saved-game records. A membership lives in two places, the group's id list and
// the army's m_unitGroupId, and a shortcut holds only a group id. SetUp registers the input's
// listener, so that deleting a group also clears a shortcut that names it. The record tests write
// to bytes in memory and read back through the static load functions, which put what they read
// into the one manager instance that the checks then ask.
class UnitGroupTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    // As the application's start registers it: the input hears of deleted groups.
    cRulesListeners::Add(InputRulesListener());
  }
  // The listener goes before the input handler is destroyed, so that no group deleted later in the
  // teardown is reported to it.
  void TearDown() override {
    cRulesListeners::Remove(InputRulesListener());
    cGameInputHandler::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static UnitGroupManager* Groups() { return UnitGroupManager::GetInstance(); }
  // A group of these ids as the manager keeps it.
  static int32_t GroupOf(std::initializer_list<int32_t> ids) {
    // The members must go in before the next NewGroup, which hands an empty group out again. Only
    // the group's side is filled: a test that needs the armies to know their group sets
    // m_unitGroupId itself.
    const int32_t id = Groups()->NewGroup();
    for (int32_t member : ids) Groups()->GetGroup(id)->AddUnit(member);
    return id;
  }
};

TEST_F(UnitGroupTest, AGroupFromTheSelectionTakesItsArmiesFromTheirOldGroups) {
  cArmyInstance* alone = PlacedArmy(0, 10, 10);
  cArmyInstance* paired = PlacedArmy(0, 12, 10);
  cArmyInstance* other = PlacedArmy(0, 14, 10);
  cArmyInstance* left = PlacedArmy(0, 16, 10);
  const int32_t single = GroupOf({alone->m_id});
  alone->m_unitGroupId = single;
  const int32_t pair = GroupOf({paired->m_id, left->m_id});
  paired->m_unitGroupId = left->m_unitGroupId = pair;
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  input->m_groupShortcuts[3] = single;
  input->m_groupShortcuts[4] = pair;

  // The fourth army stays unselected, so the pair keeps one member while the single group loses
  // its only one.
  for (cArmyInstance* army : {alone, paired, other}) ASSERT_TRUE(army->Select());
  const int32_t made = Groups()->CreateGroupFromSelection();
  const UnitGroup* group = Groups()->GetGroup(made);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCount(), 3);
  for (cArmyInstance* army : {alone, paired, other}) {
    EXPECT_TRUE(group->Contains(army->m_id));
    EXPECT_EQ(army->m_unitGroupId, made);
  }
  EXPECT_FALSE(Groups()->IsValidGroup(single)) << "its last member left it";
  // The shortcut is cleared through the listener registered in SetUp. Slot 4 keeps its id because
  // the pair still has a member.
  EXPECT_EQ(input->m_groupShortcuts[3], -1);
  EXPECT_EQ(input->m_groupShortcuts[4], pair);
  EXPECT_EQ(Groups()->GetGroup(pair)->GetCount(), 1);

  // Leaving: the count left, and the emptied group goes.
  EXPECT_EQ(Groups()->RemoveUnitFromGroup(left), 0);
  EXPECT_FALSE(Groups()->IsValidGroup(pair));
  EXPECT_EQ(left->m_unitGroupId, -1);
  EXPECT_EQ(Groups()->RemoveUnitFromGroup(left), 0) << "an army without a group";
  // The result is the number of members left: three were selected into the group and one leaves.
  // Since 0 also answers for an army without a group, it does not by itself mean that a group was
  // emptied.
  EXPECT_EQ(Groups()->RemoveUnitFromGroup(alone), 2);
}

TEST_F(UnitGroupTest, AGroupHoldsAtMost128AndFreedIdsAreReusedLowestFirst) {
  const int32_t full = Groups()->NewGroup();
  UnitGroup* group = Groups()->GetGroup(full);
  // A group stores bare ids, so these 128 (1000 to 1127) need no armies behind them.
  for (int32_t i = 0; i < UnitGroup::kMaxMembers; ++i) ASSERT_TRUE(group->AddUnit(1000 + i));
  EXPECT_FALSE(group->AddUnit(5000));
  EXPECT_EQ(group->GetCount(), UnitGroup::kMaxMembers);
  EXPECT_FALSE(group->Contains(5000));

  const int32_t a = GroupOf({1}), b = GroupOf({2}), c = GroupOf({3});
  EXPECT_EQ(b, a + 1);
  // Deleting the middle group leaves a hole between two groups in use, which the next NewGroup has
  // to fill before growing the table.
  Groups()->DeleteGroup(b);
  EXPECT_EQ(Groups()->NewGroup(), b) << "the lowest empty slot";
  const int32_t emptyAgain = Groups()->NewGroup();
  EXPECT_EQ(emptyAgain, b) << "an empty group is handed out again";
  Groups()->GetGroup(b)->AddUnit(9);
  // Clear empties the group but keeps its slot. As a lies below b and now has no members, NewGroup
  // returns a, although it was never deleted.
  Groups()->GetGroup(a)->Clear();
  EXPECT_EQ(Groups()->NewGroup(), a) << "the lowest slot of an empty group";
  EXPECT_EQ(Groups()->GetGroup(a)->GetCount(), 0);
  EXPECT_EQ(Groups()->NewGroup(), a);
  EXPECT_GT(c, b);
  EXPECT_FALSE(Groups()->HasUnits(a));
  EXPECT_EQ(Groups()->GetGroup(-1), nullptr);
  EXPECT_EQ(Groups()->GetGroup(100000), nullptr);
}

TEST_F(UnitGroupTest, TheCentreIsTheMembersOnTheMapOrTheBuildingOfTheFirstGarrisoned) {
  cArmyInstance* first = PlacedArmy(0, 10, 10);
  cArmyInstance* second = PlacedArmy(0, 13, 20);
  const int32_t id = GroupOf({first->m_id, 77777, second->m_id});
  const UnitGroup* group = Groups()->GetGroup(id);
  EXPECT_EQ(group->GetUnit(1), nullptr) << "an id whose army is gone";
  const GridPos cell = group->GetCentreCell();
  // Only the two armies found are counted, and the division drops the fraction: (10 + 13) / 2
  // gives 11 and (10 + 20) / 2 gives 15. Counting the missing id as a third member would give 7
  // and 10.
  EXPECT_EQ(cell.x, 11);
  EXPECT_EQ(cell.y, 15);
  float at[3];
  group->GetCentrePosition(at);
  EXPECT_FLOAT_EQ(at[0], (first->m_position[0] + second->m_position[0]) / 2);

  // Everyone inside buildings: the first living member's building.
  cBuildingInstance* dead = Table()->CreateVillage(2030, 0, 1);
  cBuildingInstance* home = Table()->CreateVillage(2030, 0, 1);
  ASSERT_TRUE(dead && home && dead->PlaceAt(30, 30) && home->PlaceAt(45, 45));
  // With nobody left on the map there is nothing to average, so the position falls back to a
  // building. The two villages stand apart to show whose building was taken: the first member is
  // dead and must be passed over.
  for (cArmyInstance* army : {first, second}) army->RemoveFromMap();
  first->m_garrisonBuildingId = dead->m_id;
  first->m_alive = 0;
  second->m_garrisonBuildingId = home->m_id;
  group->GetCentrePosition(at);
  EXPECT_FLOAT_EQ(at[0], home->m_position[0]);
  EXPECT_FLOAT_EQ(at[1], home->m_position[1]);
  // The cell has no such fallback and stays 0 when no member is on the map.
  EXPECT_EQ(group->GetCentreCell().x, 0);
}

TEST_F(UnitGroupTest, TheGroupRecordRoundTripsAndDamagedRecordsAreRefused) {
  const StoredContext at = SavedGameAt(91);
  UnitGroup filled(42);
  // The repeated 5 is kept as a member of its own, so the count is 3 and the member at index 2 is
  // 5 again.
  for (int32_t id : {5, 9, 5}) filled.AddUnit(id);
  EXPECT_TRUE(FieldsRoundTrip(filled, UnitGroup(42), at));
  EXPECT_TRUE(FieldsRoundTrip(UnitGroup(0), UnitGroup(0), at)) << "no members";

  // A record read takes the slot of its id, growing the table to it.
  const int32_t id = 42;
  // Starts as a failure, so that a status never filled in cannot pass for a good write.
  int16_t written = kStoredWriteFailed;
  const StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, filled, at); }, &written);
  ASSERT_EQ(written, kStoredOk);
  ASSERT_EQ(ReadFromBytes(bytes, [&](cFile& f) { return UnitGroupManager::LoadGroup(f, id, at); }), kStoredOk);
  ASSERT_NE(Groups()->GetGroup(id), nullptr);
  EXPECT_EQ(Groups()->GetGroup(id)->GetCount(), 3);
  EXPECT_EQ(Groups()->GetGroup(id)->GetMemberId(2), 5);

  struct Damaged {
    const char* what;
    std::vector<int32_t> words;
    int32_t holder;
  };
  // Each record is 32-bit words: the group id, the member count, then the member ids. The holder
  // is the id the caller expects, which the record's own id has to match.
  const Damaged cases[] = {
      {"an id past 99,999", {100000, 0}, 100000},
      {"a negative id", {-1, 0}, -1},
      {"129 members", {7, 129}, 7},
      {"a negative count", {7, -1}, 7},
      {"fewer ids than counted", {7, 2, 1}, 7},
      {"another group's id", {8, 0}, 7},
      {"no count", {7}, 7},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    StoredBytes record(c.words.size() * 4);
    std::memcpy(record.data(), c.words.data(), record.size());
    // A refused record must leave the table's length alone; taking the id 100000 would have grown
    // it.
    const size_t length = Groups()->GetTableLength();
    EXPECT_NE(ReadFromBytes(record, [&](cFile& f) { return UnitGroupManager::LoadGroup(f, c.holder, at); }), kStoredOk);
    EXPECT_EQ(Groups()->GetTableLength(), length);
  }
  // Before the member list was stored, the record is the id alone.
  const StoredBytes old = {7, 0, 0, 0};
  // The same four bytes are refused above at version 91 for lacking a count. Here the version
  // tells the reader to expect none, and group 7 comes back empty.
  EXPECT_EQ(ReadFromBytes(old, [&](cFile& f) { return UnitGroupManager::LoadGroup(f, 7, SavedGameAt(13)); }),
            kStoredOk);
  EXPECT_EQ(Groups()->GetGroup(7)->GetCount(), 0);
}

// The saved game's ten shortcut slots after the camera block: each -1, or the group id followed
// by the group's record.
TEST_F(UnitGroupTest, TheShortcutBlockRoundTripsFromVersion91AndADamagedBlockChangesNothing) {
  const StoredContext at = SavedGameAt(91);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  const int32_t pair = GroupOf({11, 12});
  const int32_t empty = GroupOf({});
  input->SetGroupShortcut(1, pair);
  input->SetGroupShortcut(9, pair);
  input->SetGroupShortcut(3, empty);
  input->SetGroupShortcut(4, 777);  // a group that is gone
  // The lambda holds input by reference, so after the handler is recreated below it saves from the
  // new instance.
  const auto save = [&](const StoredContext& when, int16_t* status) {
    return BytesWrittenBy([&](cFile& f) { return cGameInputHandler::SaveGroupShortcuts(input, f, when); }, status);
  };
  int16_t status = kStoredWriteFailed;
  const StoredBytes bytes = save(at, &status);
  ASSERT_EQ(status, kStoredOk);
  // Eight empty slots and two of the pair: 4 bytes each, plus 4 (id) + 4 (count) + 8 (members) twice.
  EXPECT_EQ(bytes.size(), 10u * 4 + 2 * 16);

  // Into a fresh game: the slots and the group come back, and saving again gives the same bytes.
  *UnitGroupManager::GetInstance() = UnitGroupManager();
  cGameInputHandler::DestroyInstance();
  // The old pointer is dangling once the instance is destroyed and has to be fetched again before
  // use.
  input = cGameInputHandler::GetInstance();
  ASSERT_EQ(ReadFromBytes(bytes, [&](cFile& f) { return cGameInputHandler::LoadGroupShortcuts(input, f, at); }),
            kStoredOk);
  EXPECT_EQ(input->GetGroupShortcut(1), pair);
  EXPECT_EQ(input->GetGroupShortcut(3), -1) << "an empty group is saved as none";
  EXPECT_EQ(input->GetGroupShortcut(4), -1) << "a stale id never reaches the file";
  ASSERT_TRUE(Groups()->HasUnits(pair));
  EXPECT_EQ(Groups()->GetGroup(pair)->GetMemberId(1), 12);
  // The pair's record is in the block twice, once for each of its slots. Equal bytes show that the
  // second copy replaced the members instead of adding to them: four members would make each
  // record 8 bytes longer.
  EXPECT_EQ(save(at, &status), bytes);

  // Before version 91 there is no block: nothing is written or read, and the slots stay.
  EXPECT_TRUE(save(SavedGameAt(90), &status).empty());
  // An empty stream is enough at version 90, while at 91 the same empty input is refused by the
  // last loop.
  EXPECT_EQ(
      ReadFromBytes({}, [&](cFile& f) { return cGameInputHandler::LoadGroupShortcuts(input, f, SavedGameAt(90)); }),
      kStoredOk);
  EXPECT_EQ(input->GetGroupShortcut(1), pair);
  // Accessors take any slot a script passes.
  input->SetGroupShortcut(10, 5);
  input->SetGroupShortcut(-1, 5);
  EXPECT_EQ(input->GetGroupShortcut(-1), -1);
  EXPECT_EQ(input->GetGroupShortcut(10), -1);

  // Damaged blocks: slot 0 carries the fault, the other nine are empty.
  const std::vector<int32_t> nine(9, -1);
  struct Damaged {
    const char* what;
    std::vector<int32_t> first;
  };
  // The words are the slot's group id, then the record: its id, the count and the members.
  const Damaged cases[] = {
      {"slot id 100000", {100000, 100000, 0}},  {"ids that differ", {5, 6, 0}}, {"member 100000", {5, 5, 1, 100000}},
      {"a negative member", {5, 5, 1, -3}},     {"129 members", {5, 5, 129}},   {"cut after the slot id", {5}},
      {"cut inside the members", {5, 5, 2, 1}},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> words = c.first;
    const bool cut = std::string(c.what).rfind("cut", 0) == 0;
    // Whole blocks get the nine empty slots, so that the fault in slot 0 is the only reason to
    // refuse them. A cut block must end early: with the padding, the -1 words would be read as the
    // missing id or member.
    if (!cut) words.insert(words.end(), nine.begin(), nine.end());
    StoredBytes block(words.size() * 4);
    std::memcpy(block.data(), words.data(), block.size());
    const size_t groups = Groups()->GetTableLength();
    EXPECT_NE(ReadFromBytes(block, [&](cFile& f) { return cGameInputHandler::LoadGroupShortcuts(input, f, at); }),
              kStoredOk);
    // The good slot read earlier survives, so a block takes effect as a whole or not at all.
    EXPECT_EQ(input->GetGroupShortcut(1), pair) << "the slots stay as they were";
    EXPECT_EQ(input->GetGroupShortcut(0), -1);
    EXPECT_EQ(Groups()->GetTableLength(), groups);
  }
  // Every cut of a good block is refused too.
  for (size_t length = 0; length < bytes.size(); length += 4) {
    // The block is 72 bytes, so the cuts run from 0 to 68 in whole words, through empty slots,
    // ids, counts and members alike.
    const StoredBytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    EXPECT_NE(ReadFromBytes(cut, [&](cFile& f) { return cGameInputHandler::LoadGroupShortcuts(input, f, at); }),
              kStoredOk)
        << length;
  }
}

}  // namespace QM_FILE_LOCAL
