/*
 * Drives the event table by setting the game clock and updating, and reads from the script log
 * which calls were fired. Timed calls fire once when they are due, and triggers compare the armies
 * around a cell from one update to the next to report who enters, stays and leaves. Events are
 * known by their slot numbers, which are used again after a deletion. The second half saves the
 * table to bytes and loads it back, then feeds it blocks built by hand, damaged ones and ones in
 * older layouts.
 */
#include "Game/Rules/EventManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "../StoredRoundTrip.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/SavedGameFile.h"
#include "RulesFixture.h"

namespace QM_FILE_LOCAL {

EventManager* Events() { return EventManager::GetInstance(); }

// Test-only host functions: a script schedules a call or deletes an event, as the host API
// lets scripts do.
int ScheduleAt(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  // lua_tostring gives null for a value that is neither a string nor a number, and an empty name
  // takes its place.
  Events()->ScheduleCall(ScriptCall(name ? name : "", 0), static_cast<int32_t>(lua_tonumber(L, 2)));
  return 0;
}
int DeleteEvent(lua_State* L) {
  Events()->DeleteEvent(static_cast<int32_t>(lua_tonumber(L, 1)));
  return 0;
}

class EventManagerTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    lua_State* L = ScriptingEngine::GetInstance()->GetState();
    lua_register(L, "schedule_at", &ScheduleAt);
    lua_register(L, "delete_event", &DeleteEvent);
    // "again" schedules itself for 1000, the very time at which its test fires it. "gone" deletes
    // the event whose id it receives, because a trigger passes its own id first and the army's
    // second.
    ASSERT_TRUE(Script("Assets/Scripts/Test/events.lua",
                       Logger("tick") + Logger("tock") + Logger("enter") + Logger("stay") + Logger("leave") +
                           Logger("again", "schedule_at('again', 1000)") + Logger("gone", "delete_event(a)")));
  }
  static int32_t Trigger(GridPos centre, int32_t radius, const char* enter = "enter", int32_t flag = -1) {
    // The manager takes the leave call before the stay call, so the order here is not the order in
    // which an army meets them.
    return Events()->CreateTriggerEvent(Call(enter), Call("leave"), Call("stay"), centre, radius, flag);
  }
  static void UpdateAt(int32_t now) {
    // The clock must be set first, since the update judges what is due by it.
    Clock(now);
    Events()->Update();
  }
};

TEST_F(EventManagerTest, ATimedCallFiresOnceWhenDueAndNotAMomentBefore) {
  Events()->ScheduleCall(Call("tick"), 1000);
  Events()->ScheduleCall(Call("tock"), 1001);
  Events()->ScheduleCall(Call("tick"), 1000);
  // A call is due once the clock reaches its time, so both calls for 1000 fire here and the one
  // for 1001 waits.
  UpdateAt(1000);
  EXPECT_EQ(Log(), "tick(,)tick(,)");
  UpdateAt(1001);
  EXPECT_EQ(Log(), "tock(,)");
  UpdateAt(5000);
  EXPECT_EQ(Log(), "");
  // The stored arguments go with the call.
  ScriptCall call = Call("tick");
  call.SetArg(0, ScriptValue(7));
  call.SetArg(1, ScriptValue("x"));
  // The clock already stands at 5000, so this call is overdue when scheduled and fires at the next
  // update.
  Events()->ScheduleCall(call, 4000);
  UpdateAt(5000);
  EXPECT_EQ(Log(), "tick(7,x)");
}

TEST_F(EventManagerTest, ACallScheduledForNowWhileCallsFireWaitsForTheNextUpdate) {
  Events()->ScheduleCall(Call("again"), 1000);
  // The script adds a call that is due at once. If the running update took it up, it would
  // schedule itself again without end.
  UpdateAt(1000);
  EXPECT_EQ(Log(), "again(,)");
  UpdateAt(1000);
  EXPECT_EQ(Log(), "again(,)");
}

TEST_F(EventManagerTest, ADeletedCallNeverFiresNorDoesTheEventThatTookItsSlot) {
  const int32_t first = Events()->ScheduleCall(Call("tick"), 2000);
  Events()->DeleteEvent(first);
  EXPECT_EQ(Events()->GetEvent(first), nullptr);
  EXPECT_EQ(Events()->GetQueuedCount(), 0);
  // The freed slot is given out again, so the new event carries the deleted one's id.
  EXPECT_EQ(Events()->ScheduleCall(Call("tock"), 6000), first);
  // The deleted call's time has come, but it must not set off the call for 6000 that now holds the
  // same id.
  UpdateAt(2000);
  EXPECT_EQ(Log(), "");
  UpdateAt(6000);
  EXPECT_EQ(Log(), "tock(,)");
  // Ids outside the table do nothing.
  Events()->DeleteEvent(-1);
  Events()->FireEvent(99);
  EXPECT_EQ(Events()->GetEvent(99), nullptr);
}

TEST_F(EventManagerTest, TrailingEmptySlotsGoAfterAnUpdateButSlotZeroStays) {
  for (int i = 0; i < 3; ++i) Events()->ScheduleCall(Call("tick"), 9000);
  // Deleting only empties the slots; the table becomes shorter in the update that follows.
  Events()->DeleteEvent(2);
  Events()->DeleteEvent(1);
  UpdateAt(1000);
  EXPECT_EQ(Events()->GetSlotCount(), 1);
  Events()->DeleteEvent(0);
  UpdateAt(1000);
  // Slot zero is empty by now and still counted.
  EXPECT_EQ(Events()->GetSlotCount(), 1);
}

TEST_F(EventManagerTest, ATriggerTellsItsArmiesEnteringStayingAndLeaving) {
  cArmyInstance* near = PlacedArmy(0, 10, 10);
  // This army is outside the radius and must not appear in the log at any step.
  cArmyInstance* far = PlacedArmy(1, 40, 40);
  ASSERT_TRUE(near && far);
  const int32_t id = Trigger(GridPos(10, 10), 3);
  const std::string n = std::to_string(near->m_id);
  UpdateAt(1000);
  EXPECT_EQ(Log(), "enter(" + std::to_string(id) + "," + n + ")");
  UpdateAt(1100);
  EXPECT_EQ(Log(), "stay(" + std::to_string(id) + "," + n + ")");
  // The army is simply put elsewhere; the trigger notices its absence at the next update.
  ASSERT_TRUE(near->PlaceAtCell(GridPos(30, 30), 1));
  UpdateAt(1200);
  EXPECT_EQ(Log(), "leave(" + std::to_string(id) + "," + n + ")");
  UpdateAt(1300);
  EXPECT_EQ(Log(), "");
}

TEST_F(EventManagerTest, AScriptDeletingItsTriggerEndsThatTriggersPassAndTheOthersGoOn) {
  // Two armies in range would give the first trigger two calls, but its script deletes it during
  // the first.
  ASSERT_TRUE(PlacedArmy(0, 10, 10) && PlacedArmy(0, 11, 10));
  const int32_t gone = Trigger(GridPos(10, 10), 3, "gone");
  const int32_t kept = Trigger(GridPos(10, 10), 3, "stay");
  UpdateAt(1000);
  const std::string log = Log();
  // The first and the last occurrence being the same means that the deleted trigger did not go on
  // to the second army.
  EXPECT_EQ(log.find("gone("), log.rfind("gone(")) << log;
  EXPECT_EQ(Events()->GetEvent(gone), nullptr);
  EXPECT_NE(Events()->GetEvent(kept), nullptr);
  // Of the names used here only "stay" contains an s, so two of them are the two armies entering
  // the trigger that was kept.
  EXPECT_EQ(std::count(log.begin(), log.end(), 's'), 2) << log;
}

TEST_F(EventManagerTest, TriggersKeepTheirFlagAndARadiusWithinTheMap) {
  const int32_t flagged = Trigger(GridPos(5, 5), 1000000000, "enter", 7);
  const int32_t negative = Trigger(GridPos(5, 5), -4);
  const int32_t timed = Events()->ScheduleCall(Call("tick"), 9000);
  EXPECT_EQ(Events()->GetFlagFromEvent(flagged), 7);
  // A timed call has no flag and an id outside the table has no event; both answer -1.
  EXPECT_EQ(Events()->GetFlagFromEvent(timed), -1);
  EXPECT_EQ(Events()->GetFlagFromEvent(-3), -1);
  // Too large a radius is cut to 60 on this map and a negative one is raised to 0. The cast relies
  // on both ids being triggers.
  EXPECT_EQ(static_cast<TriggerEvent*>(Events()->GetEvent(flagged))->m_radius, 60);
  EXPECT_EQ(static_cast<TriggerEvent*>(Events()->GetEvent(negative))->m_radius, 0);
}

// --- the saved block ---------------------------------------------------------------------

StoredBytes SavedBlock(int16_t* status) {
  return BytesWrittenBy([](cFile& f) { return Events()->Save(f, SavedGameAt(savedgame::kVersion)); }, status);
}

TEST_F(EventManagerTest, TheBlockKeepsEverySlotAndATimedCallsTimeLeft) {
  ScriptCall call = Call("tick");
  call.SetArg(0, ScriptValue(2.5));
  call.SetArg(1, ScriptValue("two"));
  Clock(1000);
  Events()->ScheduleCall(call, 6000);
  Events()->ScheduleCall(Call("tock"), 9000);
  Events()->CreateTriggerEvent(Call("enter"), Call(""), Call("stay"), GridPos(12, 34), 5, 42);
  // Leaves a hole between two events, which the block must keep because the events after it are
  // known by their slot numbers.
  Events()->DeleteEvent(1);
  int16_t status = kStoredOk;
  const StoredBytes bytes = SavedBlock(&status);
  ASSERT_EQ(status, kStoredOk);

  // Loading starts with a new manager, so what is found afterwards can only come from the bytes.
  EventManager::DestroyInstance();
  Clock(3000);
  ASSERT_EQ(ReadFromBytes(bytes, [](cFile& f) { return Events()->Load(f, SavedGameAt(savedgame::kVersion)); }),
            kStoredOk);
  ASSERT_EQ(Events()->GetSlotCount(), 3);
  EXPECT_EQ(Events()->GetEvent(1), nullptr);
  const Event* timed = Events()->GetEvent(0);
  ASSERT_TRUE(timed && timed->m_eventType == Event::kTimed);
  // The block holds the time left and not the due time: 6000 - 1000 = 5000 at saving, and 3000 +
  // 5000 = 8000 after loading.
  EXPECT_EQ(timed->m_due, 8000);
  const auto* trigger = static_cast<const TriggerEvent*>(Events()->GetEvent(2));
  ASSERT_TRUE(trigger && trigger->m_eventType == Event::kTrigger);
  EXPECT_EQ(trigger->m_centre, GridPos(12, 34));
  EXPECT_EQ(trigger->m_radius, 5);
  EXPECT_EQ(trigger->m_flagId, 42);
  EXPECT_TRUE(trigger->m_leaveCall.IsEmpty());
  EXPECT_STREQ(trigger->m_stayCall.GetFunction().GetText(), "stay");
  // At 3000 the call again has 5000 left, so a second save gives the same bytes although the clock
  // has moved.
  EXPECT_EQ(SavedBlock(&status), bytes);
  UpdateAt(7999);
  EXPECT_EQ(Log(), "");
  UpdateAt(8000);
  EXPECT_EQ(Log(), "tick(2.5,two)");
}

// A block written by hand, field by field.
struct Block {
  // Each call appends to the bytes and returns the block, so the order of the chained calls is the
  // order in the file.
  StoredBytes bytes;
  Block& I32(int32_t v) {
    // Lowest byte first: 258 becomes 2, 1, 0, 0. The unsigned cast keeps the shifts of negative
    // numbers well defined.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Block& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Block& Name(const std::string& text, int32_t length = -1, bool zero = true) {
    // The stored length includes the closing zero, so "tick" is written as 5. The other two
    // parameters let a case store a false length or leave the zero out.
    I32(length >= 0 ? length : static_cast<int32_t>(text.size()) + 1);
    bytes.insert(bytes.end(), text.begin(), text.end());
    if (zero) bytes.push_back(0);
    return *this;
  }
  Block& Number(double v) {
    // The kind of the argument comes first, then the eight bytes of the double, lowest first.
    I32(ScriptValue::TYPE_NUMBER);
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Block& Timed(int32_t args, double arg = 1.0, const std::string& name = "tick") {
    // The leading 0 marks the slot as filled; then come the type, the name, the count of
    // arguments, the arguments and the time left.
    U8(0).I32(Event::kTimed).Name(name).I32(args);
    for (int32_t i = 0; i < args; ++i) Number(arg);
    return I32(100);
  }
  Block& Trigger(int32_t flag = -1) {
    // Three names, of which two are empty, then the numbers, with the flag id last.
    return U8(0).I32(Event::kTrigger).Name("enter").Name("").Name("").I32(0).I32(2).I32(flag);
  }
};

TEST_F(EventManagerTest, ADamagedBlockIsRefusedAndAddsNothing) {
  const std::string longest(255, 'n');
  struct Case {
    const char* what;
    StoredBytes bytes;
  } cases[] = {
      {"a type that is no event", Block().I32(1).U8(0).I32(3).Name("tick").I32(0).I32(0).bytes},
      {"an empty flag that is no flag", Block().I32(1).U8(2).bytes},
      {"a name of no length", Block().I32(1).U8(0).I32(2).Name("", 0, false).I32(0).I32(0).bytes},
      {"a name without its zero", Block().I32(1).U8(0).I32(2).Name("tick", 4, false).I32(0).I32(0).bytes},
      {"a name longer than a function's", Block().I32(1).U8(0).I32(2).Name(longest + "n").I32(0).I32(0).bytes},
      {"a count of arguments beyond the bound", Block().I32(1).Timed(SavedEvent::kMaxArgs + 1).bytes},
      {"an argument that is not finite", Block().I32(1).Timed(1, std::numeric_limits<double>::infinity()).bytes},
      {"an argument of no kind", Block().I32(1).U8(0).I32(2).Name("tick").I32(1).I32(9).I32(0).I32(0).bytes},
      {"a flag id that names no object", Block().I32(1).Trigger(-2).bytes},
      {"more slots than the block holds bytes", Block().I32(1000).Trigger().bytes},
      {"a negative slot count", Block().I32(-1).bytes},
      {"a block cut short",
       [] {
         // Both events are sound except for the missing last byte, so the first is read in full
         // before the block proves bad.
         StoredBytes b = Block().I32(2).Timed(1).Trigger().bytes;
         b.pop_back();
         return b;
       }()},
  };
  for (const Case& c : cases) {
    EventManager::DestroyInstance();
    // One call is waiting before each load. A count of 1 afterwards shows that the refused block
    // neither added events nor cleared those already there.
    Events()->ScheduleCall(Call("tick"), 9000);
    EXPECT_NE(ReadFromBytes(c.bytes, [](cFile& f) { return Events()->Load(f, SavedGameAt(savedgame::kVersion)); }),
              kStoredOk)
        << c.what;
    EXPECT_EQ(Events()->GetSlotCount(), 1) << c.what;
  }
  // The longest name a function may have, and the bound itself, are taken.
  EventManager::DestroyInstance();
  // These values sit exactly on the limits that two of the cases above exceed by one.
  const StoredBytes good = Block().I32(2).Timed(SavedEvent::kMaxArgs, 1.0, longest).Trigger(5).bytes;
  EXPECT_EQ(ReadFromBytes(good, [](cFile& f) { return Events()->Load(f, SavedGameAt(savedgame::kVersion)); }),
            kStoredOk);
  EXPECT_EQ(Events()->GetSlotCount(), 2);
}

TEST_F(EventManagerTest, OlderBlocksHoldNoEmptyFlagsAndNoFlagIds) {
  struct Case {
    int32_t version;
    StoredBytes bytes;
    int32_t slots;
  } cases[] = {
      {13, Block().I32(5).bytes, 0},
      // Before 62: no empty flag; before 21: no flag id, and the trigger has none.
      {61, Block().I32(1).I32(Event::kTrigger).Name("enter").Name("").Name("").I32(0).I32(2).I32(9).bytes, 1},
      {20, Block().I32(1).I32(Event::kTrigger).Name("enter").Name("").Name("").I32(0).I32(2).bytes, 1},
  };
  for (const Case& c : cases) {
    EventManager::DestroyInstance();
    // The file is filled and rewound here, so that its position can still be asked for after the
    // load.
    cMemoryFile file;
    file.Open("block", kFileWrite);
    if (!c.bytes.empty()) file.Write(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    file.Seek(0, 0);
    EXPECT_EQ(Events()->Load(file, SavedGameAt(c.version)), kStoredOk) << c.version;
    EXPECT_EQ(Events()->GetSlotCount(), c.slots) << c.version;
    // Only version 61 stores the 9. Version 20 has a trigger without a flag, and version 13 has no
    // event in slot 0 at all.
    EXPECT_EQ(Events()->GetFlagFromEvent(0), c.version == 61 ? 9 : -1) << c.version;
    if (c.version == 13) {
      // A seek of 0 from the current position tells where the file stands: nothing was read from
      // it.
      EXPECT_EQ(file.Seek(0, 1), 0);
    }
  }
}

}  // namespace QM_FILE_LOCAL
