// Function objects, scheduled calls, trigger events and the end of the game as scripts drive
// them: bound arguments reach the call, handles that designate nothing are refused, scheduled
// copies outlive their objects, and the victory and defeat texts name the side shown. Notices
// and sounds as scripts give them.
#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

// Scripts leave their results in Lua globals, which the tests read back through Text. Each call of
// Seen appends the argument count, a colon and the first three arguments, so a call with only its
// third argument set to 42 adds "3:nil,nil,42;" and the whole string shows how many calls ran and
// in which order.
class HostFunctionObjectsTest : public HostAPIFixture {
protected:
  void SetUp() override {
    HostAPIFixture::SetUp();
    // Starting at 1000 leaves room for an update before a call scheduled at 2000 is due.
    cGameTimer::GetInstance()->m_total = 1000;
    // Records what each function object's call received.
    ASSERT_TRUE(
        Run("function Seen(...) seen = (seen or '') .. arg.n .. ':' .. tostring(arg[1]) .. ',' .. tostring(arg[2])"
            " .. ',' .. tostring(arg[3]) .. ';' end"));
  }
  // The game mode and these singletons are shared by the whole process, so a local side, a role or
  // a victory type set by one test would otherwise reach the next. The base tear-down runs last,
  // the reverse of SetUp.
  void TearDown() override {
    cGameMode::Reset();
    cVictoryConditions::DestroyInstance();
    cObjectivesManager::DestroyInstance();
    HostAPIFixture::TearDown();
  }
  // A global that was never set reads as an empty string, which is how the tests check that a call
  // did not run.
  static std::string Text(const char* name) {
    lua_getglobal(L(), name);
    const char* text = lua_tostring(L(), -1);
    // The text belongs to Lua and may be collected once its value leaves the stack, so it is
    // copied before the pop.
    const std::string out = text ? text : "";
    lua_settop(L(), -2);
    return out;
  }
  // The clock is set to an absolute time, not moved by a step, and then the event queue is updated
  // once.
  static void Tick(int32_t now) {
    cGameTimer::GetInstance()->m_total = now;
    EventManager::GetInstance()->Update();
  }
};

TEST_F(HostFunctionObjectsTest, BoundArgumentsReachTheCallInTheirPositions) {
  // Positions count from 0, so position 2 is arg[3], and the unbound places before it arrive as
  // nil with a count of 3. Binding position 0 later keeps the 42. Neither -1 nor 256 changes what
  // the call receives, and the two together log a single "index to big" line.
  ASSERT_TRUE(
      Run("f = HOST_CREATE_FUNCTION_OBJECT('Seen')\n"
          "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 2, '42') HOST_CALL_FUNCTION_OBJECT(f)\n"
          "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 0, 'ford') HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, -1, 7)\n"
          "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 256, 7) HOST_CALL_FUNCTION_OBJECT(f)"));
  EXPECT_EQ(Text("seen"), "3:nil,nil,42;3:ford,nil,42;") << "\"42\" binds the number";
  EXPECT_EQ(Count(LogText(), "WARNING: index to big in ScriptingEngine::HostAPI::HOST_BIND_FUNCTION_OBJECT_ARGUMENT"),
            1u);
  // Both failures give nil instead of a handle: a result count of 300, and a table where the
  // function's name belongs.
  ASSERT_TRUE(
      Run("g = HOST_CREATE_FUNCTION_OBJECT('Seen', 300)\n"
          "empty = HOST_CREATE_FUNCTION_OBJECT({})"));
  EXPECT_EQ(Tag("g"), LUA_TNIL) << "no call returns 300 results";
  EXPECT_EQ(Tag("empty"), LUA_TNIL);
}

// A deleted object, one of an earlier level and a list are no function objects.
TEST_F(HostFunctionObjectsTest, AHandleThatDesignatesNoLiveFunctionObjectIsRefused) {
  // One handle is deleted and the other belongs to a list, so the two refused calls account for
  // the two warnings counted below. Deleting the dead handle again and scheduling it must not stop
  // the chunk either.
  ASSERT_TRUE(
      Run("kept = HOST_CREATE_FUNCTION_OBJECT('Seen')\n"
          "gone = HOST_CREATE_FUNCTION_OBJECT('Seen') HOST_DELETE_FUNCTION_OBJECT(gone)\n"
          "list = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "HOST_CALL_FUNCTION_OBJECT(gone) HOST_CALL_FUNCTION_OBJECT(list) HOST_DELETE_FUNCTION_OBJECT(gone)\n"
          "late = HOST_SCHEDULE_FUNCTION_OBJECT_CALL(gone, 0)"));
  EXPECT_EQ(Tag("late"), LUA_TNIL);
  EXPECT_EQ(Text("seen"), "");
  const std::string invalid = "WARNING: invalid parameters to ScriptingEngine::HostAPI::";
  EXPECT_EQ(Count(LogText(), invalid + "HOST_CALL_FUNCTION_OBJECT\n"), 2u);
  // The handle is taken into C++ because the script's globals do not carry over the new
  // Initialize. It is pushed back afterwards under the name old.
  lua_getglobal(L(), "kept");
  void* kept = lua_getpointer(L(), -1);
  lua_settop(L(), -2);
  Engine()->Initialize(RegisterHostAPI);
  // A live object exists in the new level before the old handle is tried, so the old one must not
  // be mistaken for it.
  ASSERT_TRUE(Run("mine = HOST_CREATE_FUNCTION_OBJECT('Seen')"));
  lua_pushpointer(L(), kept);
  lua_setglobal(L(), "old");
  // Seen is redefined to leave a plain mark, so if the stale handle did reach a function, seen
  // would read "ran".
  ASSERT_TRUE(Run("function Seen() seen = 'ran' end HOST_CALL_FUNCTION_OBJECT(old)"));
  EXPECT_EQ(Text("seen"), "") << "a handle of the earlier level designates nothing now";
}

TEST_F(HostFunctionObjectsTest, ACallThatRunsItselfStopsAtTheNestingLimitAndMayDeleteItself) {
  // Again calls its own object through the global self, which is assigned before the first call.
  // Gone deletes the object that is running it and then still returns its one result, so the call
  // has to finish properly after its object is gone.
  ASSERT_TRUE(
      Run("depth = 0 function Again() depth = depth + 1 HOST_CALL_FUNCTION_OBJECT(self) end\n"
          "self = HOST_CREATE_FUNCTION_OBJECT('Again') HOST_CALL_FUNCTION_OBJECT(self)\n"
          "function Gone() HOST_DELETE_FUNCTION_OBJECT(doomed) return 5 end\n"
          "doomed = HOST_CREATE_FUNCTION_OBJECT('Gone', 1) HOST_CALL_FUNCTION_OBJECT(doomed)"));
  // Each run of Again adds 1 before it calls itself once, so 32 nested runs go through and the
  // 33rd is refused. That refusal happens once, which gives the single warning.
  EXPECT_EQ(Number("depth"), 32.0);
  EXPECT_EQ(Count(LogText(), "WARNING: function objects nest too deep"), 1u);
  EXPECT_EQ(Engine()->GetHostObjects()->LiveCount(), 1) << "only the recursive one is left";
}

TEST_F(HostFunctionObjectsTest, AScheduledCopyOutlivesItsObjectUntilItsEventIsDeleted) {
  // Scheduling copies the object with its arguments at that moment: first holds 1, and binding 2
  // afterwards affects only second. With f and the second event deleted, only the first copy is
  // left to run.
  ASSERT_TRUE(
      Run("f = HOST_CREATE_FUNCTION_OBJECT('Seen') HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 0, 1)\n"
          "first = HOST_SCHEDULE_FUNCTION_OBJECT_CALL(f, 2000)\n"
          "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 0, 2) second = HOST_SCHEDULE_FUNCTION_OBJECT_CALL(f, 2000)\n"
          "HOST_DELETE_FUNCTION_OBJECT(f) HOST_DELETE_EVENT(second)\n"
          "none = HOST_SCHEDULE_FUNCTION_OBJECT_CALL(HOST_CREATE_FUNCTION_OBJECT(''), 2000)"));
  EXPECT_EQ(Number("first") + 1, Number("second"));
  // Here a failed schedule answers -1, whereas the dead handle in the earlier test gave nil.
  EXPECT_EQ(Number("none"), -1.0);
  EXPECT_EQ(EventManager::GetInstance()->GetQueuedCount(), 1);
  Tick(1500);
  EXPECT_EQ(Text("seen"), "");
  // The time given is absolute and the event is due on reaching it: scheduled for 2000 while the
  // clock stood at 1000, it runs at 2000, not at 3000.
  Tick(2000);
  EXPECT_EQ(Text("seen"), "1:1,nil,nil;") << "the copy bound before the change, and only it";
  ASSERT_TRUE(Run("g = HOST_CREATE_FUNCTION_OBJECT('Seen') again = HOST_SCHEDULE_FUNCTION_OBJECT_CALL(g, 9000)"));
  // Two ids are free by now, that of the event that ran and the next one, freed by deletion. The
  // lower is handed out, so a script that keeps an old id may find it naming a different event.
  EXPECT_EQ(Number("again"), Number("first")) << "a freed id is given again";
}

TEST_F(HostFunctionObjectsTest, ATriggerReportsArmiesInItsCircleAndAnswersNoFlag) {
  // Army 10 stands on the trigger's centre and army 11 far outside its radius of 3. The building
  // is one cell from the centre, so only its kind can keep it out of the report.
  Army(10, 0, 20, 20);
  Army(11, 1, 40, 40);
  Building(Table()->CreateBlankLair(12), 1, 21, 20);
  // A centre off the map and a negative radius both create nothing and answer -1. Asking the valid
  // trigger for a flag gives -1 as well.
  ASSERT_TRUE(
      Run("function Enter(event, army) entered = (entered or '') .. army .. ';' end\n"
          "t = HOST_CREATE_TRIGGER_EVENT(20, 20, 3, 'Enter', 'Leave', 'Stay')\n"
          "off = HOST_CREATE_TRIGGER_EVENT(64, 0, 3, 'Enter') negative = HOST_CREATE_TRIGGER_EVENT(1, 1, -1)\n"
          "wide = HOST_CREATE_TRIGGER_EVENT(70000, 1, 1) flag = HOST_GET_FLAG_FROM_EVENT(t)"));
  ExpectNumbers({{"off", -1.0}, {"negative", -1.0}, {"wide", -1.0}, {"flag", -1.0}});
  Tick(1100);
  EXPECT_EQ(Text("entered"), "10;") << "the army inside, not the building nor the army outside";
}

// The starting values mean that no end was announced. The side starts at -2 because -1 is a side
// that real calls report.
struct EndSeen : cRulesListener {
  void GameEnded(int m, int s, const char* k) override {
    mode = m;
    side = s;
    // A std::string must not be assigned a null pointer, so a missing key is stored as an empty
    // one.
    key = k ? k : "";
  }
  int mode = -1, side = -2;
  std::string key;
};

TEST_F(HostFunctionObjectsTest, VictoryAndDefeatTextsNameTheSideShown) {
  EndSeen seen;
  cRulesListeners::Add(&seen);
  // The side is read from the number that starts the text: ' 12 armies' gives 12 despite the space
  // and the words after it, text without a number gives 0, and '-4' keeps its sign. A number too
  // large for 32 bits gives -1, as do the calls without a text. A table announces nothing, so the
  // starting values remain.
  const struct {
    const char* call;
    int mode, side;
  } cases[] = {
      {"HOST_DOVICTORY_REASON('3')", 1, 3},
      {"HOST_DOVICTORY_REASON('[STDVICTORY]')", 1, 0},
      {"HOST_DOVICTORY_REASON(' 12 armies')", 1, 12},
      {"HOST_DODEFEAT_REASON('99999999999')", 0, -1},
      {"HOST_DODEFEAT_REASON('-4')", 0, -4},
      {"HOST_DOVICTORY()", 1, -1},
      {"HOST_DODEFEAT()", 0, -1},
      {"HOST_DOVICTORY_REASON({})", -1, -2},
  };
  for (const auto& c : cases) {
    // Without this reset, a call that announces nothing would be compared with the result of the
    // case before it.
    seen = EndSeen();
    ASSERT_TRUE(Run(c.call));
    EXPECT_EQ(seen.mode, c.mode) << c.call;
    EXPECT_EQ(seen.side, c.side) << c.call;
  }
  // The listener is a local variable, so it has to leave the list before the function returns.
  cRulesListeners::Remove(&seen);
}

// Only the host announces a side out: its own machine ends its game with the text, cut to the
// message's field, the others mark the side.
TEST_F(HostFunctionObjectsTest, ADefeatIsAnnouncedByTheHostOnly) {
  EndSeen seen;
  cRulesListeners::Add(&seen);
  // Side 2 is the one played on this machine. Side 3 going out therefore only marks it, and the
  // listener hears nothing.
  cGameMode::SetLocalSide(2);
  ASSERT_TRUE(Run("HOST_DODEFEAT_REASON_MP(3, 'gone') HOST_DODEFEAT_REASON_MP(8, 'gone')"));
  EXPECT_EQ(seen.mode, -1);
  EXPECT_TRUE(cVictoryConditions::IsSideOut(3));
  // Now the side named is the local one, so the game ends here in defeat. Of the 40 characters
  // given, 31 arrive.
  ASSERT_TRUE(Run("HOST_DODEFEAT_REASON_MP(2, strrep('r', 40))"));
  EXPECT_EQ(seen.mode, 0);
  EXPECT_EQ(seen.key, std::string(31, 'r'));
  seen = EndSeen();
  // As a client the same calls do nothing for another side or for the local side 2, whose defeat
  // ended the game a moment ago under the host role.
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  ASSERT_TRUE(Run("HOST_DODEFEAT_REASON_MP(1, 'gone') HOST_DODEFEAT_REASON_MP(2, 'gone')"));
  EXPECT_EQ(seen.mode, -1) << "a client decides nothing";
  EXPECT_FALSE(cVictoryConditions::IsSideOut(1));
  cRulesListeners::Remove(&seen);
}

TEST_F(HostFunctionObjectsTest, TheCustomConditionLeavesTheOutcomeToScripts) {
  // Switching to custom writes the type in two places, the victory conditions and the scenario,
  // and empties the primary objectives. Switching back restores only the first of the two and
  // fills the objectives again.
  ASSERT_TRUE(Run("HOST_SET_CUSTOM_VICTORY_CONDITION(1)"));
  EXPECT_EQ(cVictoryConditions::GetInstance()->m_victoryType, VICTORY_CUSTOM);
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_victoryType, VICTORY_CUSTOM);
  EXPECT_TRUE(cObjectivesManager::GetInstance()->Primary(0)->empty());
  ASSERT_TRUE(Run("HOST_SET_CUSTOM_VICTORY_CONDITION(0)"));
  EXPECT_EQ(cVictoryConditions::GetInstance()->m_victoryType, VICTORY_ANNIHILATION);
  EXPECT_FALSE(cObjectivesManager::GetInstance()->Primary(0)->empty()) << "the annihilation objectives are back";
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_victoryType, VICTORY_CUSTOM) << "the scenario keeps its rules";

  cGameMode::SetLocalSide(1);
  // The side may already have objectives, so only the growth is checked.
  const size_t before = cObjectivesManager::GetInstance()->Primary(1)->size();
  // A number is accepted as text and becomes "12". The second call replaces the stored text, but
  // each call adds its own objective to the local side, hence the growth of 2.
  ASSERT_TRUE(Run("HOST_SET_VICTORY_CONDITION_TEXT('Hold both fords') HOST_SET_VICTORY_CONDITION_TEXT(12)"));
  EXPECT_STREQ(cVictoryConditions::GetInstance()->m_victoryText.GetText(), "12");
  EXPECT_EQ(cObjectivesManager::GetInstance()->Primary(1)->size(), before + 2);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

struct NoticeSeen : cObjectListener {
  void NoticePosted(const char* text, const GridPos* cell) override {
    // An "@" marks a notice that came with a map cell and ";" ends each one, so comparing the
    // whole string checks the count, the order and the absence of a cell together.
    notices += std::string(text) + (cell ? "@" : "") + ";";
  }
  std::string notices;
};

class HostNoticesTest : public HostAPIFixture {};

// Sounds that do not play, and names that would leave the sound folders, are logged. (The
// notices' texts reach the notification panel, which shows them only in a running game: the
// whole-game HUD test sees them there.)
TEST_F(HostNoticesTest, NoticesAndSoundsReachTheirOwners) {
  // The backslashes are escaped twice, for C++ and for Lua, so the first name holds single ones.
  // That name is acceptable but has no file. The other four climb out with "..", start at the root
  // or name a drive, and are refused before any search, so they log a different line.
  ASSERT_TRUE(
      Run("HOST_PLAY_SOUND('Assets\\\\Sounds\\\\none.wav', 1, 2, 3) HOST_PLAY_SOUND('../../etc/passwd')\n"
          "HOST_PLAY_SOUND('/etc/passwd') HOST_PLAY_SOUND('C:\\\\x.wav') HOST_PLAY_SOUND('a/..')"));
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "Sound Not Found: Assets\\Sounds\\none.wav\n"), 1u) << log;
  EXPECT_EQ(Count(log, "Sound Not Found"), 1u) << log;
  EXPECT_EQ(Count(log, "WARNING: invalid parameters to ScriptingEngine::HostAPI::HOST_PLAY_SOUND\n"), 4u) << log;
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The failed-diplomacy notice names the place and the local side's own resource; a text given
// as its format never acts as one, and the notice is cut to 259 characters.
TEST_F(HostNoticesTest, AFailedDiplomaticActionIsToldInTheLocalSidesResource) {
  NoticeSeen seen;
  cObjectListeners::Add(&seen);
  cTextLibrary* text = cTextLibrary::GetInstance();
  // The first four places take the building's kind, the amount and the two names of the resource.
  // The last three have no value and are left blank, even %n and %x, so only the three spaces
  // around them remain at the end of the expected notice.
  text->SetText("[DIP_FAILED]", "The %s wants %d %s (%s) %n %x %s");
  text->SetText("[CITY_S]", "city");
  text->SetText("[VILLAGE_S]", "village");
  text->SetText("[GOLD]", "gold");
  text->SetText("[GOLD_S]", "coins");
  text->SetText("[BLOOD]", "blood");
  text->SetText("[BLOOD_S]", "drops");
  // The kind decides the word used for the place, so this object is called a village although it
  // was created as a lair.
  Building(Table()->CreateBlankLair(20), 8, 30, 30)->m_kind = BK_VILLAGE;
  Army(21, 0, 10, 10);
  cGameMode::SetLocalSide(1);
  // A demon side is told about blood; the gold texts are set as well, so a wrong choice would show
  // up in the notice.
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_race = cSide::kDemon;
  // The second call names an army and posts nothing. The third passes a text that is no library
  // key, so the text itself is shown: 200 characters of two bytes, 400 bytes in all. The limit of
  // 259 counts bytes, and a 130th character would reach 260.
  ASSERT_TRUE(
      Run("HOST_DISPLAY_DIP_IN_FAILED_MESSAGE('[DIP_FAILED]', 20, 75)\n"
          "HOST_DISPLAY_DIP_IN_FAILED_MESSAGE('[DIP_FAILED]', 21, 75)\n"
          "HOST_DISPLAY_DIP_IN_FAILED_MESSAGE(strrep('\\195\\169', 200), 20, 1)"));
  // Resetting the mode takes the local side away, so repeating the first call must add no second
  // copy of its notice.
  cGameMode::Reset();
  ASSERT_TRUE(Run("HOST_DISPLAY_DIP_IN_FAILED_MESSAGE('[DIP_FAILED]', 20, 75)"));
  cObjectListeners::Remove(&seen);
  // Two-byte characters are cut whole: 129 of them are 258 bytes.
  std::string cut;
  for (int i = 0; i < 129; ++i) cut += "\xC3\xA9";
  EXPECT_EQ(seen.notices, "The village wants 75 blood (drops)   ;" + cut + ";")
      << "an army is no building, and without a local side there is no notice";
}

}  // namespace QM_FILE_LOCAL
