/*
 * Checks the linked lists that chain map objects together as a whole, by side and by map row,
 * along with the selection and hover counts. The objects carry the links and the in-list flags
 * themselves, while the list manager singleton holds the heads and counts. Tests create armies,
 * link or unlink them, then walk a list with an iterator and compare the ids. Rows depend on the
 * map's height, so the map is initialised before a row is linked.
 */
#include "Game/Objects/cListManager.h"

#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

using ListTest = ObjectsFixture;

// The filter is a bit mask in which 1 lets armies through and 2 buildings, so 3 takes both. The
// key is the side or the row; the list of all objects is walked with -1.
std::vector<InstanceId> Walk(int16_t kind, int16_t filter, int16_t key) {
  std::vector<InstanceId> ids;
  cListIterator it;
  it.Init(kind, filter, key);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) ids.push_back(o->m_id);
  return ids;
}

TEST_F(ListTest, ListsRunNewestFirstAndUnlinkFromAnyPlace) {
  cArmyInstance* a = Army(1, 4);
  Army(2, 4);
  cArmyInstance* c = Army(3, 4);
  EXPECT_EQ(Walk(cListManager::LIST_ALL, 7, -1), (std::vector<InstanceId>{3, 2, 1}));
  EXPECT_EQ(Walk(cListManager::LIST_SIDE, 1, 4), (std::vector<InstanceId>{3, 2, 1}));
  EXPECT_TRUE(Walk(cListManager::LIST_SIDE, 2, 4).empty()) << "buildings only, over armies";
  EXPECT_TRUE(Walk(cListManager::LIST_SIDE, 7, 5).empty());
  EXPECT_TRUE(Walk(9, 7, 0).empty()) << "unknown list kind";

  // Object 3 is the head of the side list and object 1 its tail, so these two calls cover both
  // ends. Leaving the side list does not touch the list of all objects.
  c->UnlinkSide();
  EXPECT_EQ(Walk(cListManager::LIST_SIDE, 1, 4), (std::vector<InstanceId>{2, 1}));
  a->UnlinkSide();
  EXPECT_EQ(Walk(cListManager::LIST_SIDE, 1, 4), (std::vector<InstanceId>{2}));
  Table()->DeleteObject(2);
  EXPECT_EQ(cListManager::GetInstance()->m_sideHeads[4], nullptr);
  EXPECT_EQ(Walk(cListManager::LIST_ALL, 7, -1), (std::vector<InstanceId>{3, 1}));

  // Side keys outside 0..8 link nothing.
  a->LinkSide(9);
  EXPECT_FALSE(a->m_inSideList);
  cListManager::GetInstance()->Link(cListManager::LIST_SIDE, -1, a);
  EXPECT_EQ(a->m_sideNext, nullptr);
}

TEST_F(ListTest, TheCallerMayDeleteEachObjectRightAfterItIsReturned) {
  for (InstanceId id = 0; id < 6; ++id) Army(id, 2);
  Table()->CreateBlankLair(6)->AttachActors();
  std::vector<InstanceId> seen;
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 3, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    seen.push_back(o->m_id);
    // The object is deleted before Next is called, so the iterator has to know the following
    // object by the time it returns this one.
    Table()->DeleteObject(o->m_id);
  }
  EXPECT_EQ(seen, (std::vector<InstanceId>{6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(cListManager::GetInstance()->m_allHead, nullptr);
}

TEST_F(ListTest, RowsFollowTheMapHeightAndKeysOutsideItListNothing) {
  ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(10, 200));
  cArmyInstance* a = Army(1);
  cArmyInstance* b = Army(2);
  a->LinkRow(199);
  b->LinkRow(199);
  EXPECT_EQ(cListManager::GetInstance()->m_rowCount, 200);
  EXPECT_EQ(Walk(cListManager::LIST_ROW, 7, 199), (std::vector<InstanceId>{2, 1}));
  // With a height of 200 the rows run from 0 to 199, so these keys lie just past either end. The
  // new armies get ids 210 and 9, clear of 1 and 2.
  for (int16_t row : {int16_t(200), int16_t(-1)}) {
    cArmyInstance* c = Army(10 + row);
    c->LinkRow(row);
    EXPECT_FALSE(c->m_inRowList);
    EXPECT_TRUE(Walk(cListManager::LIST_ROW, 7, row).empty());
  }
  b->LinkRow(5);  // a move to another row
  EXPECT_EQ(Walk(cListManager::LIST_ROW, 7, 199), (std::vector<InstanceId>{1}));
  EXPECT_EQ(Walk(cListManager::LIST_ROW, 7, 5), (std::vector<InstanceId>{2}));

  // Clearing also resets the flags and keys inside the objects, which live on and could otherwise
  // unlink themselves from lists that are gone.
  cListManager::GetInstance()->ClearAll();
  EXPECT_FALSE(a->m_inRowList || a->m_inAllList || a->m_inSideList);
  EXPECT_EQ(a->m_rowKey, -1);
  EXPECT_EQ(cListManager::GetInstance()->m_rowHeads, nullptr);
}

TEST_F(ListTest, SelectionStopsAt128AndDeselectAllEmptiesIt) {
  cListManager* lists = cListManager::GetInstance();
  lists->DeselectAll();
  EXPECT_EQ(lists->m_selectionCount, 0);
  for (InstanceId id = 0; id < 128; ++id) EXPECT_TRUE(Army(id)->Select());
  cArmyInstance* extra = Army(128);
  EXPECT_FALSE(extra->Select());
  EXPECT_FALSE(extra->m_selected);
  EXPECT_EQ(lists->m_selectionCount, 128);
  Army(200)->HoverOn();
  EXPECT_EQ(lists->m_hoverCount, 1);
  // Selection and hover are counted apart, so each needs its own call to empty.
  lists->DeselectAll();
  lists->UnhoverAll();
  EXPECT_EQ(lists->m_selectionCount, 0);
  EXPECT_EQ(lists->m_hoverCount, 0);
  EXPECT_FALSE(Table()->GetObject(5)->m_selected);
  EXPECT_TRUE(extra->Select());
}

}  // namespace QM_FILE_LOCAL
