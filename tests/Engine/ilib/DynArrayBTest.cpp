/*
 * Exercises an array whose removed slots stay in place, zeroed, and are remembered as rooms for
 * later additions. Without a time source the newest room is refilled first; with a source and an
 * interval the oldest is taken, and only once it has aged enough. After an addition, cursor names
 * the slot that was used, which is how the tests see the choice. The file tests check that the
 * rooms travel with the elements, for plain records and for pointers, and that a bad room list
 * leaves the array as it was.
 */
#include "Engine/ilib/DynArrayB.h"

#include "Engine/ilib/File.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Slots count from 1, and count includes removed ones, so an empty slot shows up as 0 in its
// place.
std::vector<int> slots(const DynArrayB& a) {
  std::vector<int> out;
  for (int i = 1; i <= a.count; ++i) out.push_back(*static_cast<int*>(a.element(i)));
  return out;
}

void add(DynArrayB& a, int v) { a.add(&v); }

TEST(DynArrayB, RemovedSlotsAreFilledNewestFirst) {
  DynArrayB a(sizeof(int), 2, 0, 0);
  for (int v : {10, 20, 30, 40, 50}) add(a, v);

  a.remove(3);
  EXPECT_EQ(slots(a), (std::vector<int>{10, 20, 0, 40, 50}));
  add(a, 33);
  EXPECT_EQ(a.cursor, 3);
  EXPECT_EQ(a.count, 5);

  a.remove(2);
  a.remove(4);
  // Rooms 2 and 4 are open and 4 was removed last, so 44 goes to slot 4 and the next addition to
  // slot 2.
  add(a, 44);
  EXPECT_EQ(a.cursor, 4);
  add(a, 22);
  EXPECT_EQ(a.cursor, 2);
  EXPECT_EQ(slots(a), (std::vector<int>{10, 22, 33, 44, 50}));
  add(a, 60);  // no rooms left: appends
  EXPECT_EQ(a.cursor, 6);

  // With six slots, 0 and 7 are out of range: no room is recorded.
  a.remove(0);
  a.remove(7);
  EXPECT_EQ(a.live_rooms(), 0);
  a.cursor = 5;
  // An index of -1 removes the slot at the cursor, here slot 5.
  a.remove(-1);
  EXPECT_EQ(slots(a), (std::vector<int>{10, 22, 33, 44, 0, 60}));
  // Removing a slot that is empty already records it once, so two additions never share it.
  a.remove(5);
  EXPECT_EQ(a.live_rooms(), 1);
  add(a, 55);
  add(a, 70);
  EXPECT_EQ(slots(a), (std::vector<int>{10, 22, 33, 44, 55, 60, 70}));
}

TEST(DynArrayB, ClearForgetsRoomsAndPackedIndexSkipsThem) {
  DynArrayB a(sizeof(int), 3, 0, 0);
  for (int v = 1; v <= 6; ++v) add(a, v);
  a.remove(2);
  a.remove(5);
  struct Case {
    int slot, packed;
  } cases[] = {{1, 1}, {3, 2}, {4, 3}, {6, 4}};
  // The packed index is the slot less the empty slots before it: slot 6 has 2 and 5 before it, so
  // it becomes 4.
  for (const Case& c : cases) EXPECT_EQ(a.packed_index(c.slot), c.packed) << c.slot;

  a.clear(0);
  // Had room 5 or 2 survived the clear, 99 would land there instead of in slot 1.
  add(a, 99);
  EXPECT_EQ(a.cursor, 1);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.live_rooms(), 0);
}

// The array reads this through the pointer it is given, so changing the variable moves the array's
// time.
int g_clock = 0;

// Many removals and refills, newest room first and (with an interval) oldest first, so that the
// room list both grows and moves its live entries to the front.
TEST(DynArrayB, RoomListGrowsAndCompacts) {
  int blocks = Mem::count;
  for (int interval : {0, 1}) {
    DynArrayB a(sizeof(int), 2, interval, 0);
    if (interval) a.set_time_int(&g_clock);
    for (int v = 1; v <= 40; ++v) add(a, v);
    for (int round = 0; round < 5; ++round) {
      // Slots 1, 4 up to 40 make 14 rooms open at once.
      for (int s = 1; s <= 40; s += 3) a.remove(s);
      // Five units exceed the interval of 1, so every room is old enough to be refilled below.
      g_clock += 5;
      for (int s = 1; s <= 40; s += 3) add(a, 1000 + s);
      EXPECT_EQ(a.count, 40);
      EXPECT_EQ(a.live_rooms(), 0);
    }
    if (interval) {
      // Five rounds record 70 rooms but at most 14 are live together, so a capacity of 14 is
      // enough if used entries are dropped.
      EXPECT_EQ(a.rooms_capacity, 14);  // compacted rather than grown further
    }
    // Oldest first pairs each slot with its own value, so slot 1 holds 1001. Newest first reverses
    // the pairing: the first value, 1001, goes to slot 40, and slot 1 ends with 1040.
    for (int s = 1; s <= 40; s += 3)
      EXPECT_EQ(*static_cast<int*>(a.element(s)), interval ? 1000 + s : 1000 + 41 - s) << s;
  }
  EXPECT_EQ(Mem::count, blocks);
}

int g_now = 0;
unsigned g_unow = 0;
int now_routine() { return g_now; }

TEST(DynArrayB, ReuseIntervalTakesTheOldestRoomWhenOldEnough) {
  DynArrayB a(sizeof(int), 4, 10, 0);
  a.set_time_int(&g_now);
  EXPECT_EQ(a.time_kind, DYNARRAYB_TIME_INT);
  for (int v = 1; v <= 4; ++v) add(a, v);
  g_now = 100;
  a.remove(3);
  g_now = 105;
  a.remove(1);
  add(a, 50);  // 5 since the oldest removal: too soon
  EXPECT_EQ(a.cursor, 5);
  // Slot 3 was removed at 100, so at 110 its age equals the interval of 10, which is enough. Slot
  // 1, removed at 105, has to wait until 115.
  g_now = 110;
  add(a, 60);  // oldest first
  EXPECT_EQ(a.cursor, 3);
  add(a, 70);  // the other is 5 old
  EXPECT_EQ(a.cursor, 6);
  g_now = 115;
  add(a, 80);
  EXPECT_EQ(a.cursor, 1);

  // Unsigned sources compare across the wrap.
  DynArrayB u(sizeof(int), 4, 10, 0);
  u.set_time_uint(&g_unow);
  add(u, 1);
  g_unow = 0xFFFFFFF0u;
  u.remove(1);
  // In 32-bit unsigned arithmetic 4 - 0xFFFFFFF0 is 20, which passes the interval of 10.
  g_unow = 4;  // 20 later
  add(u, 2);
  EXPECT_EQ(u.cursor, 1);

  DynArrayB r(sizeof(int), 4, 10, 0);
  r.set_time_routine(now_routine);
  EXPECT_EQ(r.time_kind, DYNARRAYB_TIME_ROUTINE);
  // A null routine switches the time source off, and the interval of 10 then no longer holds back
  // reuse.
  r.set_time_routine(nullptr);
  EXPECT_EQ(r.time_kind, DYNARRAYB_TIME_NONE);
  // Without a time source the newest room is taken at once.
  add(r, 1);
  add(r, 2);
  r.remove(1);
  r.remove(2);
  add(r, 3);
  EXPECT_EQ(r.cursor, 2);
}

struct Unit {
  int id;
  char name[8];
};

std::vector<Unit*> g_made;

// Callback for read_pointers: it must add the new object's pointer to the array itself and return
// the object, whose contents then come from the image. g_made keeps the pointers so that the test
// can delete the objects.
void* make_unit(DynArrayB* array) {
  Unit* u = new Unit();
  g_made.push_back(u);
  array->add(&u);
  return u;
}

TEST(DynArrayBFile, ImagesRoundTripWithTheirRooms) {
  TempFolder temp;
  std::string path = temp.file("b.bin");
  DynArrayB a(sizeof(int), 3, 0, 0);
  for (int v = 1; v <= 5; ++v) add(a, v * 11);
  a.remove(2);
  a.remove(4);
  {
    File f;
    ASSERT_EQ(f.create(path.c_str()), 1);
    ASSERT_TRUE(a.write(f));
  }
  Bytes bytes = read_all(path);
  // A 32-byte header, five 4-byte elements, the room count, then 8 bytes for each of the two
  // rooms. The count thus sits at 32 + 20 = 52 and the rooms at 56 and 64.
  ASSERT_EQ(bytes.size(), 32 + 20 + 4 + 16u);
  EXPECT_EQ(bytes[52], 2);  // room count
  EXPECT_EQ(bytes[56], 2);  // oldest room first: slot 2, then 4
  EXPECT_EQ(bytes[64], 4);

  DynArrayB b(sizeof(int), 3, 0, 0);
  File f;
  ASSERT_EQ(f.open(path.c_str()), 1);
  ASSERT_TRUE(b.read(f));
  EXPECT_EQ(slots(b), (std::vector<int>{11, 0, 33, 0, 55}));
  EXPECT_EQ(b.rooms_first, 0);
  EXPECT_EQ(b.live_rooms(), 2);
  add(b, 7);
  EXPECT_EQ(b.cursor, 4);  // newest room first, as before writing
}

TEST(DynArrayBFile, PointerImagesMakeTheirObjectsAgain) {
  TempFolder temp;
  std::string path = temp.file("p.bin");
  Unit first = {1, "archer"}, third = {3, "knight"};
  DynArrayB a(sizeof(Unit*), 4, 0, 0);
  Unit* none = nullptr;
  Unit* p1 = &first;
  Unit* p3 = &third;
  a.add(&p1);
  a.add(&none);
  a.add(&p3);
  a.remove(2);
  {
    File f;
    ASSERT_EQ(f.create(path.c_str()), 1);
    ASSERT_TRUE(a.write_pointers(f, sizeof(Unit)));
  }
  // Each pointer has a 2-byte prefix, followed by the object if there is one; the null in slot 2
  // is the prefix alone. The room count and one 8-byte room close the image.
  EXPECT_EQ(read_all(path).size(), 4 + (2 + sizeof(Unit)) + 2 + (2 + sizeof(Unit)) + 4 + 8u);

  DynArrayB b(sizeof(Unit*), 4, 0, 0);
  File f;
  ASSERT_EQ(f.open(path.c_str()), 1);
  ASSERT_TRUE(b.read_pointers(f, sizeof(Unit), make_unit));
  ASSERT_EQ(b.count, 3);
  Unit* got1 = *static_cast<Unit**>(b.element(1));
  Unit* got3 = *static_cast<Unit**>(b.element(3));
  EXPECT_EQ(*static_cast<Unit**>(b.element(2)), nullptr);
  ASSERT_NE(got1, nullptr);
  ASSERT_NE(got3, nullptr);
  EXPECT_EQ(got1->id, 1);
  EXPECT_STREQ(got3->name, "knight");
  EXPECT_EQ(b.live_rooms(), 1);
  EXPECT_EQ(b.rooms[0].slot, 2);
  for (Unit* u : g_made) delete u;
  g_made.clear();
}

// A room list that names slots outside the array, or one slot twice, is refused.
TEST(DynArrayBFile, BadRoomListsChangeNothing) {
  auto le = [](Bytes& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values) append_le32(out, static_cast<uint32_t>(v));
  };
  // The first number is the room count, then come two words per room, the slot first. The array
  // has two slots, so slot 3, slot 0 and a count of 3 are all out of bounds.
  struct Case {
    const char* name;
    std::initializer_list<int32_t> rooms;
  } cases[] = {
      {"slot beyond count", {1, 3, 0}}, {"slot 0", {1, 0, 0}},
      {"twice", {2, 1, 0, 1, 0}},       {"more rooms than slots", {3, 1, 0, 2, 0, 1, 0}},
      {"cut short", {2, 1, 0}},         {"no room count", {}},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    Bytes image;
    // A valid header and the elements 5 and 6, so the room list is the only reason for a refusal.
    le(image, {2, 1, 1, 2, 4, -1, 0, 0, 5, 6});
    le(image, c.rooms);
    std::string path = temp.file("bad.bin");
    write_all(path, image);
    DynArrayB a(sizeof(int), 3, 0, 0);
    add(a, 1);
    // Counted after the array has its block, so anything a refused read allocated and kept would
    // show.
    int blocks = Mem::count;
    File f;
    ASSERT_EQ(f.open(path.c_str(), 0), 1);
    EXPECT_FALSE(a.read(f)) << c.name;
    EXPECT_EQ(slots(a), (std::vector<int>{1})) << c.name;
    EXPECT_EQ(Mem::count, blocks) << c.name;
  }
}

}  // namespace QM_FILE_LOCAL
