// Dice, the computer players' biases, army orders, where objects stand, the camera and the
// interface, and the debugging functions, called from scripts in the real interpreter.
#include <sstream>
#include <string>
#include <vector>

#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/ORVMain.h"
#include "HostAPIFixture.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

// Lua chunks call the host functions, and the tests then check both the globals those chunks leave
// and the engine objects they change. The scripts reach the objects by id: army 10 and lair 11 are
// made afresh for each test. ExpectNumbers reads numeric results, while Tag tells a nil from a 0.
// Input handlers, the run mode and the network role outlive a single call, so the tests set them
// or put them back around the chunks that depend on them.
class HostOrdersTest : public HostAPIFixture {
protected:
  void SetUp() override {
    HostAPIFixture::SetUp();
    // A handler another test left keeps its shakes and jumps.
    cInputHandler::DestroyHandlers();
    // The scripts pass these ids as plain numbers. The army has an order queue and is no
    // settlement; the lair is the opposite, so each serves as the other's counter-case.
    Army(10, 0, 20, 20);
    Building(Table()->CreateBlankLair(11), 1, 24, 20);
  }
  // The camera test leaves shakes and a jump in its handler, so handlers go here too, before the
  // base takes down the rest.
  void TearDown() override {
    cInputHandler::DestroyHandlers();
    HostAPIFixture::TearDown();
  }
  // The cast is unchecked, so it holds only while id 10 belongs to the army made in SetUp.
  static cArmyInstance* Army10() { return static_cast<cArmyInstance*>(Table()->GetObject(10)); }
};

TEST_F(HostOrdersTest, RollDrawsFromTheCRuntimeGeneratorAndZeroGivesZero) {
  // Seed 1 makes the C runtime give 41, 18467 and 6334. The rolls are their remainders: 41 % 6 =
  // 5, 18467 % -6 = 5 and 6334 % 100 = 34. A changed seed or an extra draw before these calls
  // changes the numbers.
  crt::srand(1);
  ASSERT_TRUE(Run("a = HOST_ROLL(6) b = HOST_ROLL(-6) c = HOST_ROLL(100) d = HOST_ROLL(0) e = HOST_ROLL()"));
  ExpectNumbers({{"a", 5}, {"b", 5}, {"c", 34}, {"d", 0}, {"e", 0}});
}

TEST_F(HostOrdersTest, BiasesReachOnlyAComputerPlayerAndKindsOutsideTheTableReadAsZero) {
  ASSERT_TRUE(SideManager::CreateAIPlayer(1));
  ASSERT_TRUE(
      Run("HOST_SET_AI_BIAS(1, RESEARCH_BIAS, 2.5) HOST_SET_AI_BIAS(1, 8, 7) HOST_SET_AI_BIAS(0, ATTACK_BIAS, 3)\n"
          "a = HOST_GET_AI_BIAS(1, RESEARCH_BIAS) b = HOST_GET_AI_BIAS(1, ATTACK_BIAS) c = HOST_GET_AI_BIAS(1, 8)\n"
          "d = HOST_GET_AI_BIAS(0, ATTACK_BIAS) e = HOST_GET_AI_BIAS(8, ATTACK_BIAS) f = HOST_GET_AI_BIAS(1, -1)"));
  // A bias never set on an existing computer player reads as 1, whereas a side without such a
  // player, or a kind of 8 or -1, reads as 0.
  ExpectNumbers({{"a", 2.5}, {"b", 1}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}});
  EXPECT_EQ(SideManager::GetAIPlayer(1)->GetBias(RESEARCH_BIAS), 2.5f);
}

TEST_F(HostOrdersTest, OrdersGoIntoAnArmysQueueAndTheQueriesReadIt) {
  // The ADD calls start the queue over and the QUEUE calls append: one move and two queued orders
  // make 3, then the added attack brings the count back to 1. The move to (64, 5) and the attack
  // on the unknown id 99 leave it at 1.
  ASSERT_TRUE(
      Run("idle = HOST_GET_ORDER_TYPE(10)\n"
          "HOST_ADD_MOVEMENT_ORDER(10, 30, 31, 0) HOST_QUEUE_ATTACK_ORDER(10, 11) HOST_QUEUE_GUARD_ORDER(10, 11)\n"
          "n3 = HOST_GET_ORDERS_NUMBER(10) first = HOST_GET_ORDER_TYPE(10)\n"
          "HOST_ADD_ATTACK_ORDER(10, 11) n1 = HOST_GET_ORDERS_NUMBER(10) attack = HOST_GET_ORDER_TYPE(10)\n"
          "HOST_QUEUE_MOVEMENT_ORDER(10, 64, 5, 0) HOST_QUEUE_ATTACK_ORDER(10, 99) HOST_ADD_GUARD_ORDER(10, -3)\n"
          "still = HOST_GET_ORDERS_NUMBER(10) has = HOST_HAS_ORDERS(10)\n"
          "HOST_CANCEL_ORDERS(10) none = HOST_HAS_ORDERS(10) n0 = HOST_GET_ORDERS_NUMBER(10)\n"
          "b_has = HOST_HAS_ORDERS(11) b_n = HOST_GET_ORDERS_NUMBER(11) b_type = HOST_GET_ORDER_TYPE(11)"));
  // An empty queue has type -1 but count 0, so a script can tell idle from any order.
  ExpectNumbers({{"idle", -1},
                 {"n3", 3},
                 {"first", ORDER_MOVE},
                 {"n1", 1},
                 {"attack", ORDER_ATTACK},
                 {"still", 1},
                 {"has", 1},
                 {"none", 0},
                 {"n0", 0},
                 {"b_has", 0}});
  EXPECT_EQ(Tag("b_n"), LUA_TNIL) << "a building has no queue to count";
  EXPECT_EQ(Tag("b_type"), LUA_TNIL);
}

TEST_F(HostOrdersTest, ObjectTestsTellPlacedObjectsArmiesAndNothing) {
  // This army exists in the table without a place on the map, which separates "not placed" from
  // "no such object", the case of id 99.
  Table()->CreateBlankArmy(12)->AttachActors();  // never placed
  ASSERT_TRUE(
      Run("a = HOST_IS_OBJECT_ON_MAP(10) b = HOST_IS_OBJECT_ON_MAP(11) c = HOST_IS_OBJECT_ON_MAP(12)\n"
          "d = HOST_IS_UNIT_ON_MAP(10) e = HOST_IS_UNIT_ON_MAP(11) f = HOST_IS_OBJECT_ON_MAP(99)"));
  // A failed test gives nil, not 0: in Lua 0 counts as true, so a script's plain "if" would take
  // it for a yes.
  ExpectNumbers({{"a", 1}, {"b", 1}, {"d", 1}});
  for (const char* nil : {"c", "e", "f"}) EXPECT_EQ(Tag(nil), LUA_TNIL) << nil;
}

TEST_F(HostOrdersTest, TheCameraAnswersOnlyWithAnInputHandlerAndShakesAsAsked) {
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  ASSERT_TRUE(Run("x = HOST_GET_CAMERA_POSITION() HOST_CAMERA_ADD_EPICENTER(5, 5)"));
  EXPECT_EQ(Tag("x"), LUA_TNIL) << "no camera outside a game";

  // The front end had no handler to answer; in game mode GetCurrent must supply one, and it is new
  // because SetUp destroyed any older one.
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cInputHandler* input = cInputHandler::GetCurrent();
  ASSERT_NE(input, nullptr);
  input->m_camera.target = {100.0f, 200.0f, 30.0f};
  input->m_camera.heading = 0.5f;
  input->m_camera.pitch = 0.25f;
  ASSERT_TRUE(
      Run("x, y, z, h, p = HOST_GET_CAMERA_POSITION()\n"
          "HOST_CAMERA_ADD_EPICENTER(5, 6) HOST_CAMERA_ADD_EPICENTER(7, 7, 0, 100)\n"
          "HOST_CAMERA_ADD_EPICENTER(8, 8, 2.5) HOST_CAMERA_ADD_EPICENTER(9, 9, 3, 500)"));
  ExpectNumbers({{"x", 100}, {"y", 200}, {"z", 30}});
  // The handler keeps its angles in radians and scripts receive degrees, so 0.5 becomes about
  // 28.65.
  EXPECT_NEAR(Number("h"), 0.5 / 0.017453292, 1e-4);
  EXPECT_NEAR(Number("p"), 0.25 / 0.017453292, 1e-4);
  // Four shakes were asked for. The one at (7, 7) is dropped, so index 1 is the shake at (8, 8)
  // and index 2 the one at (9, 9).
  ASSERT_EQ(input->m_epicentres.size(), 3u) << "a magnitude of 0 shakes nothing";
  EXPECT_EQ(input->m_epicentres[0].cellX, 5);
  EXPECT_EQ(input->m_epicentres[0].magnitude, 1.0f);
  EXPECT_EQ(input->m_epicentres[0].duration, 2000.0f);
  EXPECT_EQ(input->m_epicentres[1].duration, 2000.0f) << "no duration given";
  EXPECT_EQ(input->m_epicentres[2].duration, 500.0f);

  ASSERT_TRUE(Run("HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR(10)"));
  // The value -1 is the untouched state of the fresh handler, so this check has to come before the
  // jump to the lair.
  EXPECT_EQ(input->m_lastJump, -1) << "an army is no settlement";
  ASSERT_TRUE(Run("HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR(11)"));
  EXPECT_EQ(input->m_lastJump, 11);
}

TEST_F(HostOrdersTest, ShowInterfaceActsOnlyWhenAFlagChanges) {
  ORVMain* main = ORVMain::GetInstance();
  // The starting flags are fixed so that the first call changes just the first of them, from 1 to
  // 0.
  main->m_hudShown = 1;
  main->m_bandsShown = 0;
  cFloatingManager* hud = cFloatingManager::GetInstance();
  ASSERT_TRUE(Run("HOST_SHOW_INTERFACE(0, 0, 0)"));
  EXPECT_TRUE(hud->m_hidden);
  // Cleared by hand, so that a second hiding would show up as true again.
  hud->m_hidden = false;
  ASSERT_TRUE(Run("HOST_SHOW_INTERFACE(256, 0, 0)")) << "the low 8 bits: hidden again";
  EXPECT_FALSE(hud->m_hidden) << "the same flag a second time does nothing";
  ASSERT_TRUE(Run("HOST_SHOW_INTERFACE(1, 0, 0)"));
  EXPECT_EQ(main->m_hudShown, 1);
}

TEST_F(HostOrdersTest, TheStackTraceNamesEveryActiveScriptFunctionCallerLast) {
  // The appended '' keeps the calls in middle and outer out of tail position, where Lua may reuse
  // the caller's frame and its name would be lost from the trace.
  ASSERT_TRUE(
      Run("function inner() return HOST_STACK_TRACE() end\n"
          "function middle() return inner() .. '' end\n"
          "function outer() return middle() .. '' end\n"
          "trace = outer()"));
  lua_getglobal(L(), "trace");
  // The text belongs to Lua, so it is copied before lua_settop pops the value that keeps it alive.
  const std::string trace = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "";
  lua_settop(L(), -2);
  std::istringstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u) << trace;
  EXPECT_EQ(lines[0], "Stack trace:");
  const char* names[] = {"inner", "middle", "outer"};
  for (size_t level = 1; level <= 3; ++level) {
    const std::string& line = lines[level];
    EXPECT_EQ(line.find_first_not_of(' '), level) << line;
    EXPECT_NE(line.find("(" + std::to_string(level) + ") : " + names[level - 1]), std::string::npos) << line;
  }
}

TEST_F(HostOrdersTest, AssertsAndPopupsInANetworkGameGoToTheScriptingLog) {
  // A condition of 1 logs nothing, 0 logs the standard message, and 0 with a text logs that text
  // instead. The standard message must appear once, so the string condition 'x' may not add a
  // second.
  ASSERT_TRUE(Run("HOST_ASSERT(1) HOST_ASSERT(0) HOST_ASSERT(0, 'fell %s%n') HOST_ASSERT('x')"));
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  ASSERT_TRUE(Run("DEBUG_POPUP('look %d')"));
  // The role is shared state, so it goes back to single player before the checks, where a failure
  // can no longer leave it set.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "Assert: Script Assert failed\n"), 1u) << log;
  EXPECT_EQ(Count(log, "Assert: fell %s%n\n"), 1u) << "a message is text, never a format";
  EXPECT_EQ(Count(log, "DEBUG_POPUP: look %d\n"), 1u) << "the host is never stopped by a box";
}

}  // namespace QM_FILE_LOCAL
