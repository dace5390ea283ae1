// The host API frame: what every fresh state holds, the stand-ins' warnings, and the table of
// bad calls over every registered name. A family that gets built adds its names to
// kAnswers (what a bad call gives back) and keeps the table passing.
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

using HostAPITest = HostAPIFixture;

// Checks a fresh state in three steps: the registered names, the constants with their values, and
// the unit flags, which appear only after a separate load. It ends by spoiling two globals and
// initializing again, to show that a script's damage doesn't outlive its state.
TEST_F(HostAPITest, AFreshStateHoldsEveryFunctionAndConstant) {
  // A reference into the engine's own list, not a copy. It is read only before the second
  // Initialize further down, and a use added after that call would have to fetch the list again.
  const std::vector<std::string>& names = Engine()->GetHostFunctionNames();
  // The number is written out on purpose: registering or dropping a host function fails here until
  // the 485 on this line and the one on the next are changed together.
  EXPECT_EQ(names.size(), 485u);
  // A set keeps one copy of equal strings, so a name registered twice would make the set smaller
  // than the list: 485 names with one repeated would leave 484.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 485u) << "no name twice";
  // Looks each name up as a global of the state, so a name that is listed but was never bound, or
  // was bound to something other than a function, fails with its own name in the message.
  for (const std::string& name : names) EXPECT_EQ(Tag(name.c_str()), LUA_TFUNCTION) << name;
  // LOG and HOST_LOG are one function; every other name has its own.
  ASSERT_TRUE(Run("same = (LOG == HOST_LOG) and 1 or 0"));
  // Lua compares functions by identity, so a 1 means that both globals hold the very same function
  // value. Two separate functions with the same behaviour would give 0.
  EXPECT_EQ(Number("same"), 1.0);

  // The values scripts see under these names, as plain numbers. Several names share a value, such
  // as eotMove and eotPrimary at 0, so a value means something only within its own group. The bias
  // names go from 3 to 5: none of those listed has the value 4.
  const std::map<std::string, int32_t> constants = {
      {"ATTACK_BIAS", 0},    {"DEFENSE_BIAS", 1},  {"SCOUT_BIAS", 2},         {"EXPANSION_BIAS", 3},
      {"RESOURCE_BIAS", 5},  {"RESEARCH_BIAS", 6}, {"BUILDING_BIAS", 7},      {"NEUTRAL_SIDE", 8},
      {"eotMove", 0},        {"eotAttack", 1},     {"eotGuardArea", 5},       {"eotPrimary", 0},
      {"eotSecondary", 1},   {"eabOrigin", 0},     {"eabRightHand", 1},       {"eabLeftHand", 2},
      {"eabHead", 3},        {"ON_CREATE", 0},     {"ON_DESTROY", 1},         {"ON_CONVERT", 2},
      {"ON_CAPTURE", 3},     {"ON_RESEARCH", 4},   {"ON_GARRISON", 5},        {"ON_UNGARRISON", 6},
      {"ON_PRODUCEUNIT", 7}, {"ON_TAKEDAMAGE", 8}, {"ON_BUILDATTACHMENT", 9}, {"ON_FINISHLIFEREGEN", 10},
      {"ON_RAZE", 11},       {"ubsNORMAL", 0},     {"ubsAGRESSIVE", 1},       {"ubsRETREAT", 2},
      {"ubsMANUAL", 3},      {"egsPaused", 0},     {"egsVerySlow", 1},        {"egsSlow", 2},
      {"egsNormal", 3},      {"egsFast", 4},       {"egsVeryFast", 5},        {"egsSuperSonic", 6},
      {"ecmRally", 13},      {"ecmDemonstone", 3}, {"efmBuilding", 2}};
  // A map silently drops an initializer whose key is already there, so this count catches a name
  // entered twice above. It must grow with the table.
  EXPECT_EQ(constants.size(), 43u);
  for (const auto& c : constants) {
    // The type is checked apart from the value, so a constant that is absent is reported as a
    // wrong tag under its own name, not just as a number that doesn't match.
    EXPECT_EQ(Tag(c.first.c_str()), LUA_TNUMBER) << c.first;
    EXPECT_EQ(Number(c.first.c_str()), c.second) << c.first;
  }

  // The unit flags come with the attack and promotion scripts; bit 31 reads negative.
  EXPECT_EQ(Tag("UF_CANT_GARRISON"), LUA_TNIL);
  // The order matters: the flag is shown to be nil just before this call and a number just after
  // it, which proves that these scripts bring the flags and the host registration does not.
  cActiveObjectManager::GetInstance()->LoadScripts();
  // Bit 31 alone is 0x80000000, which a signed 32-bit integer holds as -2147483648. The flag
  // beside it is bit 30, 2^30 = 1073741824, the highest bit that still reads as positive.
  EXPECT_EQ(Number("UF_CANT_GARRISON"), -2147483648.0);
  EXPECT_EQ(Number("UF_NO_THREAT_ASSESS"), 1073741824.0);

  // A script that assigns over a constant or a function changes its own state only.
  ASSERT_TRUE(Run("NEUTRAL_SIDE = 3 HOST_LOG = nil"));
  // First shows that the assignment took effect, that is, that constants are ordinary globals a
  // script can overwrite. Without this check the 8 read after the second Initialize would prove
  // nothing.
  EXPECT_EQ(Number("NEUTRAL_SIDE"), 3.0);
  // Initializing the engine again must give a state with new globals: NEUTRAL_SIDE goes from 3
  // back to 8 and HOST_LOG from nil back to a function. The helpers ask the engine for its state
  // on each use, so they read the new one from here on.
  Engine()->Initialize(RegisterHostAPI);
  EXPECT_EQ(Number("NEUTRAL_SIDE"), 8.0);
  EXPECT_EQ(Tag("HOST_LOG"), LUA_TFUNCTION);
}

// Both names must write the same text, a number must be written as its digits, and a table or no
// argument at all must not stop the chunk with an error.
TEST_F(HostAPITest, LogAndHostLogWriteTheSameLine) {
  // All five calls stand in one chunk, so an error raised by the table or by the empty call would
  // make Run fail here, before the log is read.
  ASSERT_TRUE(Run("LOG('one line') HOST_LOG('one line') LOG(12) LOG({}) LOG()"));
  const std::string log = LogText();
  // The pattern runs from the tab before the message to the line's end, so it matches only a whole
  // message. The count of 2 is one line from each name. On failure the whole log is printed.
  EXPECT_EQ(Count(log, "\tone line\n"), 2u) << log;
  // The number 12 must appear as "12", without a decimal part: "12.0" would not match, because the
  // newline has to follow the 2.
  EXPECT_EQ(Count(log, "\t12\n"), 1u) << log;
}

// --- Bad calls ---------------------------------------------------------------------------------

// What a built function gives back for arguments that designate nothing, and whether a pointer
// first argument that designates no live list is warned of ("invalid parameters").
enum class Answer {
  // The loop asks for exactly 0 results, the same as it asks of a registered name that has no
  // entry in the table.
  kNothing,  // no value
  // The strictest of the one-value kinds: the loop looks at the value's type and then at the
  // value. After a good first argument it also lets through 1 and 10, the good list's size and the
  // id of its army.
  kNone,     // one value that designates nothing: nil, 0, -1, "", or a new empty list
  // No value unless the arguments read as numbers, then one that designates nothing.
  kNoneForNumbers,
  // The loop checks only that the one result is a number, since a clock or a die gives a different
  // one on each call.
  kAlways,    // one number whatever the arguments: a constant or a clock
  // Only the number of results is checked, neither type nor value, so a function belongs here only
  // when its answer can't be told apart from a real one, as with an equality test on two equal bad
  // values.
  kFixed,     // one value whatever the arguments: a constant of the game, or a non-nil answer
              // for nothing (1 for "not alive", an empty name)
  kValues,    // a cell or a point: two or three values, each nil or a number
  // Stricter than kNone, which would also let nil, 0 or an empty string pass: scripts that look an
  // id up by name get -1 as the one sign of failure.
  kMinusOne,  // the number -1: no such id
  // Some of the bad values are valid numbers or a real Lua function, so such a call may succeed.
  // The loop then takes any number from -1 up, and it deletes a function object it was handed.
  kMade,      // nil, -1, or what valid numbers make: an id, a new function object
  kThreeNils,
  kOne,      // the number 1 whatever the arguments
  // Unlike kThreeNils, the number of results may be 2 or 3, and each may be nil or 0.
  kSeveral,  // two or three values that designate nothing: nil or 0
  // The loop checks only the count, 1 or 5, because whether a camera exists depends on what
  // earlier calls in the same test have done.
  kCamera,   // nil without a camera, else its five numbers whatever the arguments
};
// What the bad-call loop holds one function to: the shape of its results, and whether it must log
// a warning.
struct Expected {
  Answer answer;
  // Matters only for the calls whose first argument is a bad pointer. Then the log must gain
  // exactly one warning with the function's name. For a function marked false the loop doesn't
  // look at the log at all, so an unexpected warning goes unnoticed.
  bool warnsOnBadList;
};
const std::map<std::string, Expected> kAnswers = {
    {"LOG", {Answer::kNothing, false}},
    {"HOST_LOG", {Answer::kNothing, false}},
    // Dice, biases, orders, camera, object tests and debugging.
    {"HOST_STACK_TRACE", {Answer::kFixed, false}},
    {"HOST_TEST", {Answer::kNothing, false}},
    {"HOST_ASSERT", {Answer::kNothing, false}},
    {"DEBUG_POPUP", {Answer::kNothing, false}},
    {"HOST_ROLL", {Answer::kAlways, false}},
    {"HOST_SET_AI_BIAS", {Answer::kNothing, false}},
    {"HOST_GET_AI_BIAS", {Answer::kNone, false}},
    {"HOST_ADD_MOVEMENT_ORDER", {Answer::kNothing, false}},
    {"HOST_QUEUE_MOVEMENT_ORDER", {Answer::kNothing, false}},
    {"HOST_ADD_GUARD_ORDER", {Answer::kNothing, false}},
    {"HOST_QUEUE_GUARD_ORDER", {Answer::kNothing, false}},
    {"HOST_CANCEL_ORDERS", {Answer::kNothing, false}},
    {"HOST_HAS_ORDERS", {Answer::kNone, false}},
    {"HOST_GET_ORDERS_NUMBER", {Answer::kNone, false}},
    {"HOST_ADD_ATTACK_ORDER", {Answer::kNothing, false}},
    {"HOST_QUEUE_ATTACK_ORDER", {Answer::kNothing, false}},
    {"HOST_GET_ORDER_TYPE", {Answer::kNone, false}},
    {"HOST_IS_OBJECT_ON_MAP", {Answer::kNone, false}},
    {"HOST_IS_OBJECT_ON_SCREEN", {Answer::kNone, false}},
    {"HOST_IS_UNIT_ON_MAP", {Answer::kNone, false}},
    {"HOST_SHOW_INTERFACE", {Answer::kNothing, false}},
    {"HOST_SLIDE_CAMERA", {Answer::kNothing, false}},
    {"HOST_LOOKAT_CAMERA", {Answer::kNothing, false}},
    {"HOST_ZOOM_CAMERA", {Answer::kNothing, false}},
    {"HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR", {Answer::kNothing, false}},
    {"HOST_CAMERA_ADD_EPICENTER", {Answer::kNothing, false}},
    {"HOST_GET_CAMERA_POSITION", {Answer::kCamera, false}},
    {"HOST_MOVE_CAMERA_TO_OBJECT", {Answer::kNothing, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF", {Answer::kNone, false}},
    {"HOST_DELETE_ACTIVE_OBJECT_LIST", {Answer::kNothing, true}},
    {"HOST_FOR_EACH_ACTIVE_OBJECT", {Answer::kNothing, true}},
    {"HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ENEMY_WITHIN_VIS", {Answer::kNone, false}},
    {"HOST_GET_ALLY_UNIT_WITHIN_VIS", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECT_FROM_LIST", {Answer::kNone, true}},
    {"HOST_INSERT_ACTIVE_OBJECT_INTO_LIST", {Answer::kNothing, true}},
    {"HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST", {Answer::kNothing, true}},
    {"HOST_GET_ACTIVE_OBJECT_LIST_SIZE", {Answer::kNone, true}},
    {"HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF", {Answer::kNothing, true}},
    {"HOST_SORT_ACTIVE_OBJECT_LIST", {Answer::kNothing, true}},
    {"HOST_LOOKUP_OBJECT_ID_FROM_NAME", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT", {Answer::kNone, true}},
    {"HOST_GET_ACTIVE_ARMY_FOR_SIDE", {Answer::kNone, false}},
    {"HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_COUNT_COMBAT_THREATS", {Answer::kNone, false}},
    // Unit statistics, placement, combat and missiles, time and particle systems.
    {"HOST_ARMY_GET_TARGET", {Answer::kNone, false}},
    {"HOST_HAS_MISSILE_HIT_GROUND", {Answer::kNone, false}},
    {"HOST_HAS_MISSILE_HIT_OBJECT", {Answer::kNone, false}},
    {"HOST_HAS_MISSILE_HIT_ANYTHING", {Answer::kNone, false}},
    {"HOST_GET_CURRENT_MISSILE_NAME", {Answer::kNone, false}},
    {"HOST_GET_MISSILE_INSTANCE_ID", {Answer::kNone, false}},
    {"HOST_KNOCK_DOWN_ACTIVE_OBJECT", {Answer::kNone, false}},
    {"HOST_EXPLODE_ACTIVE_OBJECT", {Answer::kNone, false}},
    {"HOST_GET_CURRENT_LIFE", {Answer::kNone, false}},
    {"HOST_GET_CURRENT_POWER", {Answer::kNone, false}},
    {"HOST_GET_LEVEL", {Answer::kNone, false}},
    {"HOST_PROMOTE", {Answer::kNone, false}},
    {"HOST_CAN_PROMOTE", {Answer::kNone, false}},
    {"HOST_GET_UNIT_ID_FROM_ACTIVE_OBJECT", {Answer::kNone, false}},
    {"HOST_GET_CURRENT_ATTACK_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_LIFE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_ARMOR", {Answer::kNone, false}},
    {"HOST_ARMY_GET_ENEMY_ARMY_IN_FRONT", {Answer::kNone, false}},
    {"HOST_HAS_ARMY_LIFE_SPAN", {Answer::kNone, false}},
    {"HOST_ARMY_GET_LAST_SIDE", {Answer::kNone, false}},
    {"HOST_GET_LEADER_DIST", {Answer::kNone, false}},
    {"HOST_GET_LEADER", {Answer::kNone, false}},
    {"HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME", {Answer::kNone, false}},
    {"HOST_IS_DEMONSTONE", {Answer::kNoneForNumbers, false}},
    {"HOST_IS_DEMONSTONE_BEING_DRAINED", {Answer::kNoneForNumbers, false}},
    {"HOST_CAN_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", {Answer::kNoneForNumbers, false}},
    {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID", {Answer::kNoneForNumbers, false}},
    {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", {Answer::kNoneForNumbers, false}},
    {"HOST_GET_STAND_GROUND_ATTITUDE", {Answer::kAlways, false}},
    {"HOST_GET_AGGRESSIVE_ATTITUDE", {Answer::kAlways, false}},
    {"HOST_GET_RETREAT_ATTITUDE", {Answer::kAlways, false}},
    {"HOST_GET_WAIT_FOR_COMMAND_ATTITUDE", {Answer::kAlways, false}},
    {"HOST_GET_GAME_TIME", {Answer::kAlways, false}},
    {"HOST_GET_GAME_SPEED", {Answer::kAlways, false}},
    {"HOST_GET_REAL_TIME", {Answer::kAlways, false}},
    {"HOST_DO_COMBAT", {Answer::kNothing, false}},
    {"HOST_DO_MISSILE_COMBAT", {Answer::kNothing, false}},
    {"HOST_DO_MISSILE_EFFECT", {Answer::kNothing, false}},
    {"HOST_SHOOT_TARGET", {Answer::kNothing, false}},
    {"HOST_SHOOT_TARGET_DEFAULT", {Answer::kNothing, false}},
    {"HOST_SHOOT_MISSILE_TOWARDS_TARGET", {Answer::kNothing, false}},
    {"HOST_SHOOT_MISSILE_TOWARDS_LOCATION", {Answer::kNothing, false}},
    {"HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION", {Answer::kNothing, false}},
    {"HOST_CREATE_MISSILE_TOWARDS_TARGET", {Answer::kNothing, false}},
    {"HOST_CREATE_MISSILE_TOWARDS_LOCATION", {Answer::kNothing, false}},
    {"HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION", {Answer::kNothing, false}},
    {"HOST_INDUCE_MISSILES_BY_MISSILE", {Answer::kNothing, false}},
    {"HOST_DRAIN_DEMONSTONE", {Answer::kNothing, false}},
    {"HOST_MARK_DEMONSTONE", {Answer::kNothing, false}},
    {"HOST_SET_CURRENT_LIFE", {Answer::kNothing, false}},
    {"HOST_SET_CURRENT_POWER", {Answer::kNothing, false}},
    {"HOST_SET_LEVEL", {Answer::kNothing, false}},
    {"HOST_SET_ACTIVE_DAMAGE", {Answer::kNothing, false}},
    {"HOST_SET_ACTIVE_POWER", {Answer::kNothing, false}},
    {"HOST_SET_OBJECT_DIRECTION", {Answer::kNothing, false}},
    {"HOST_ARMY_MOVE_TO_MAP", {Answer::kNothing, false}},
    {"HOST_SET_ARMY_LIFE_SPAN", {Answer::kNothing, false}},
    {"HOST_SET_ARMY_ATTITUDE", {Answer::kNothing, false}},
    {"HOST_SET_NO_UPKEEP", {Answer::kNothing, false}},
    {"HOST_SET_ACTION", {Answer::kNothing, false}},
    {"HOST_ADD_CREATED_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_BONES_OF_ACTIVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_REMOVE_PARTICLE_SYSTEM_FROM_ACTIVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_REMOVE_ALL_PARTICLE_SYSTEMS_FROM_ACTIVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_REMOVE_PARTICLE_SYSTEM_IN_AREA_BY_NAME", {Answer::kNothing, false}},
    {"HOST_REMOVE_PARTICLE_SYSTEM", {Answer::kNothing, false}},
    {"HOST_SET_GAME_SPEED", {Answer::kNothing, false}},
    {"HOST_GET_BASE_ARMOR", {Answer::kNone, false}},
    {"HOST_GET_FINAL_ARMOR", {Answer::kNone, false}},
    {"HOST_SET_BASE_ARMOR", {Answer::kNothing, false}},
    {"HOST_GET_BASE_COMBAT", {Answer::kNone, false}},
    {"HOST_GET_FINAL_COMBAT", {Answer::kNone, false}},
    {"HOST_SET_BASE_COMBAT", {Answer::kNothing, false}},
    {"HOST_GET_BASE_MOVEMENT_SPEED", {Answer::kNone, false}},
    {"HOST_GET_FINAL_MOVEMENT_SPEED", {Answer::kNone, false}},
    {"HOST_SET_BASE_MOVEMENT_SPEED", {Answer::kNothing, false}},
    {"HOST_GET_BASE_ATTACK_SPEED", {Answer::kNone, false}},
    {"HOST_GET_FINAL_ATTACK_SPEED", {Answer::kNone, false}},
    {"HOST_SET_BASE_ATTACK_SPEED", {Answer::kNothing, false}},
    {"HOST_GET_BASE_DAMAGE", {Answer::kNone, false}},
    {"HOST_GET_FINAL_DAMAGE", {Answer::kNone, false}},
    {"HOST_SET_BASE_DAMAGE", {Answer::kNothing, false}},
    {"HOST_GET_BASE_LEADERSHIP", {Answer::kNone, false}},
    {"HOST_GET_FINAL_LEADERSHIP", {Answer::kNone, false}},
    {"HOST_SET_BASE_LEADERSHIP", {Answer::kNothing, false}},
    {"HOST_GET_BASE_RANGE", {Answer::kNone, false}},
    {"HOST_GET_FINAL_RANGE", {Answer::kNone, false}},
    {"HOST_SET_BASE_RANGE", {Answer::kNothing, false}},
    {"HOST_GET_BASE_MAX_LIFE", {Answer::kNone, false}},
    {"HOST_GET_FINAL_MAX_LIFE", {Answer::kNone, false}},
    {"HOST_SET_BASE_MAX_LIFE", {Answer::kNothing, false}},
    {"HOST_GET_BASE_MAX_POWER", {Answer::kNone, false}},
    {"HOST_GET_FINAL_MAX_POWER", {Answer::kNone, false}},
    {"HOST_SET_BASE_MAX_POWER", {Answer::kNothing, false}},
    {"HOST_GET_BASE_LIFE_REGEN", {Answer::kNone, false}},
    {"HOST_GET_FINAL_LIFE_REGEN", {Answer::kNone, false}},
    {"HOST_SET_BASE_LIFE_REGEN", {Answer::kNothing, false}},
    {"HOST_GET_BASE_POWER_REGEN", {Answer::kNone, false}},
    {"HOST_GET_FINAL_POWER_REGEN", {Answer::kNone, false}},
    {"HOST_SET_BASE_POWER_REGEN", {Answer::kNothing, false}},
    {"HOST_GET_BASE_VISION", {Answer::kNone, false}},
    {"HOST_GET_FINAL_VISION", {Answer::kNone, false}},
    {"HOST_SET_BASE_VISION", {Answer::kNothing, false}},
    // Units, damage, sides, kind tests and names.
    {"HOST_SIDE_CAN_CREATE_UNIT", {Answer::kNone, false}},
    {"HOST_CREATE_UNIT", {Answer::kNone, false}},
    {"HOST_REMOVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_CREATE_PROJECTILE", {Answer::kNone, false}},
    {"HOST_IS_CITY", {Answer::kNone, false}},
    {"HOST_IS_VILLAGE", {Answer::kNone, false}},
    {"HOST_IS_LAIR", {Answer::kNone, false}},
    {"HOST_IS_CAMP", {Answer::kNone, false}},
    {"HOST_GET_OBJECT_NAME", {Answer::kFixed, false}},
    {"HOST_GET_FEATURE_NAME", {Answer::kFixed, false}},
    {"HOST_GET_DISPLAY_NAME", {Answer::kNone, false}},
    {"HOST_SET_DISPLAY_NAME", {Answer::kNothing, false}},
    {"HOST_GET_ACTIVE_OBJECT_CALLBACK", {Answer::kNone, false}},
    {"HOST_SET_ACTIVE_OBJECT_CALLBACK", {Answer::kNothing, false}},
    {"HOST_DAMAGE_ALL_IN_LIST", {Answer::kNothing, true}},
    {"HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION", {Answer::kNothing, true}},
    {"HOST_DAMAGE_ACTIVE_OBJECT", {Answer::kNothing, false}},
    {"HOST_GET_LOCAL_SIDE", {Answer::kFixed, false}},
    {"HOST_GET_NEUTRAL_SIDE", {Answer::kFixed, false}},
    {"HOST_IS_SERVER", {Answer::kFixed, false}},
    {"HOST_GET_SIDE", {Answer::kNone, false}},
    {"HOST_SET_SIDE", {Answer::kNothing, false}},
    {"HOST_CONVERT", {Answer::kNothing, false}},
    {"HOST_IS_SIDE_HUMAN", {Answer::kNone, false}},
    {"HOST_IS_SIDE_DEMON", {Answer::kNone, false}},
    {"HOST_GET_HEALTH", {Answer::kNone, false}},
    {"HOST_IS_UNIT", {Answer::kNone, false}},
    {"HOST_IS_ALIVE", {Answer::kNone, false}},
    {"HOST_IS_NOT_ALIVE", {Answer::kFixed, false}},
    {"HOST_IS_BUILDING", {Answer::kNone, false}},
    {"HOST_IS_STONEGUARD", {Answer::kNone, false}},
    {"HOST_IS_EQUAL", {Answer::kFixed, false}},
    // Buildings, production, sides and unit flags.
    {"HOST_GET_ARMY_COUNT", {Answer::kNone, false}},
    {"HOST_GET_ARMY_HEAD_COUNT", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_COUNT", {Answer::kNone, false}},
    {"HOST_IS_BUILDING_UNDER_CONSTRUCTION", {Answer::kNone, false}},
    {"HOST_CAN_BUILDING_UPGRADE", {Answer::kNone, false}},
    {"HOST_SET_BUILDING_UPGRADE", {Answer::kNothing, false}},
    {"HOST_VILLAGE_UPGRADE_LAIR", {Answer::kNone, false}},
    {"HOST_CAN_SIDE_UPGRADE_BUILDING", {Answer::kNone, false}},
    {"HOST_SET_SIDE_UPGRADE_BUILDING", {Answer::kNothing, false}},
    {"HOST_CAN_SIDE_UPGRADE_VILLAGE", {Answer::kNone, false}},
    {"HOST_SET_SIDE_UPGRADE_VILLAGE", {Answer::kNothing, false}},
    {"HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER", {Answer::kNone, false}},
    {"HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER", {Answer::kNothing, false}},
    {"HOST_IS_BUILDING_REPAIRABLE", {Answer::kNone, false}},
    {"HOST_SET_BUILDING_REPAIRABLE", {Answer::kNothing, false}},
    {"HOST_GET_PRODUCTION_ARMY", {Answer::kNone, false}},
    {"HOST_GET_ALL_PRODUCTION_ARMY", {Answer::kNone, false}},
    {"HOST_CANCEL_PRODUCTION_ARMY", {Answer::kNothing, false}},
    {"HOST_GET_ALL_PRODUCTION_TECH", {Answer::kNone, false}},
    {"HOST_GET_ALL_PRODUCTION_SPELL", {Answer::kNone, false}},
    {"HOST_GET_SELECTION_COUNT", {Answer::kNone, false}},
    {"HOST_GET_SELECTION_OBJECT", {Answer::kFixed, false}},
    {"HOST_IS_HUMAN", {Answer::kNone, false}},
    {"HOST_IS_DEMON", {Answer::kNone, false}},
    {"HOST_IS_GOD_OR_LORD", {Answer::kNone, false}},
    {"HOST_IS_ENEMY_OF_SIDE", {Answer::kNone, false}},
    {"HOST_IS_ALLY_OF_SIDE", {Answer::kFixed, false}},
    {"HOST_SET_TEAM", {Answer::kNothing, false}},
    {"HOST_GET_TEAM", {Answer::kNone, false}},
    {"HOST_HAS_FLAG", {Answer::kNone, false}},
    {"HOST_SET_FLAG", {Answer::kNothing, false}},
    {"HOST_CLEAR_FLAG", {Answer::kNothing, false}},
    {"HOST_ACTIVATE_DEMONSTONES", {Answer::kNothing, false}},
    {"HOST_DEMONSTONE_SET_ESSENCE", {Answer::kNothing, false}},
    {"HOST_SET_SIDES_SPECIALS_HOSTILE", {Answer::kNothing, false}},
    {"HOST_IS_SIDES_SPECIALS_HOSTILE", {Answer::kNone, false}},
    // Population, agents, garrisons and attached buildings.
    {"HOST_GET_POPULATION_MAX", {Answer::kNone, false}},
    {"HOST_GET_POPULATION", {Answer::kNone, false}},
    {"HOST_SET_POPULATION", {Answer::kNothing, false}},
    {"HOST_GET_ARMY_AT_GRID", {Answer::kNone, false}},
    {"HOST_GET_SPIES", {Answer::kNone, false}},
    {"HOST_GET_TRADERS", {Answer::kNone, false}},
    {"HOST_GET_SUCCUBI", {Answer::kNone, false}},
    {"HOST_COUNT_ENEMY_SUCCUBI", {Answer::kNone, false}},
    {"HOST_REMOVE_ENEMY_SUCCUBI", {Answer::kNothing, false}},
    {"HOST_SET_SPIES", {Answer::kNothing, false}},
    {"HOST_SET_TRADERS", {Answer::kNothing, false}},
    {"HOST_SET_SUCCUBI", {Answer::kNothing, false}},
    {"HOST_GET_GARRISON_COUNT", {Answer::kNone, false}},
    {"HOST_GET_GARRISON", {Answer::kNone, false}},
    {"HOST_CLEAR_GARRISON", {Answer::kNothing, false}},
    {"HOST_POISON_ENTIRE_GARRISON", {Answer::kNothing, false}},
    {"HOST_GET_ATTACHED_BUILDING_COUNT", {Answer::kNone, false}},
    {"HOST_GET_ATTACHED_BUILDING", {Answer::kNone, false}},
    {"HOST_GET_ALL_ATTACHED_BUILDING", {Answer::kNone, false}},
    // Selection, groups and positions.
    {"HOST_GET_LOCATION_OF_OBJECT", {Answer::kValues, false}},
    {"HOST_GET_WORLD_POS", {Answer::kValues, false}},
    {"HOST_GET_WORLD_POS_FROM_GRID", {Answer::kValues, false}},
    {"HOST_GET_GRID_POS", {Answer::kValues, false}},
    {"HOST_GET_FREE_LOCATION", {Answer::kValues, false}},
    {"HOST_SELECTION_ADD", {Answer::kNothing, false}},
    {"HOST_SELECTION_REMOVE", {Answer::kNothing, false}},
    {"HOST_SELECTION_CLEAR", {Answer::kNothing, false}},
    {"HOST_GET_GROUP_FROM_SHORTCUT", {Answer::kNone, false}},
    {"HOST_REMOVE_UNIT_FROM_GROUP", {Answer::kNothing, false}},
    {"HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS", {Answer::kNothing, false}},
    {"HOST_GET_ARMY_GROUP_SK", {Answer::kFixed, false}},
    {"HOST_GET_OBJECT_SELECTABLE", {Answer::kNone, false}},
    {"HOST_SET_OBJECT_SELECTABLE", {Answer::kNothing, false}},
    // Alliances and leftover agents.
    {"HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT", {Answer::kNothing, false}},
    {"HOST_SET_ALLIANCE", {Answer::kNothing, false}},
    {"HOST_BREAK_ALLIANCE", {Answer::kNothing, false}},
    // Diplomatic actions and their notices.
    {"HOST_REGISTER_DIPLOMATIC_ACTION", {Answer::kNothing, false}},
    {"HOST_DIPLOMATIC_MESSAGE", {Answer::kNothing, false}},
    {"HOST_ESPIONAGE_MESSAGE", {Answer::kNothing, false}},
    {"HOST_DIPLOMATIC_RESPONSE", {Answer::kNothing, false}},
    {"HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY", {Answer::kNothing, false}},
    {"HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY", {Answer::kNone, false}},
    {"HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY", {Answer::kNothing, false}},
    {"HOST_ADD_DIPLOMATIC_OVERRIDE", {Answer::kNothing, false}},
    {"HOST_REMOVE_DIPLOMATIC_OVERRIDE", {Answer::kNothing, false}},
    {"HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP", {Answer::kNothing, false}},
    {"HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP", {Answer::kNothing, false}},
    // Spells, effects and effect instances: no spell, effect or instance exists.
    {"HOST_REGISTER_SPELL", {Answer::kNone, false}},
    {"HOST_ADD_SPELL_TO_SIDE", {Answer::kNothing, false}},
    {"HOST_SIDE_CAN_CAST_SPELL", {Answer::kNone, false}},
    {"HOST_ADD_SPELL_TO_OBJECT_TYPE", {Answer::kNothing, false}},
    {"HOST_REMOVE_SPELL_FROM_OBJECT_TYPE", {Answer::kNothing, false}},
    {"HOST_LOOKUP_SPELL_ID_FROM_NAME", {Answer::kMinusOne, false}},
    {"HOST_REGISTER_EFFECT", {Answer::kNothing, false}},
    {"HOST_LOOKUP_EFFECT_ID_FROM_NAME", {Answer::kMinusOne, false}},
    {"HOST_CREATE_EFFECT_INSTANCE", {Answer::kNone, false}},
    {"HOST_OBJECT_HAS_EFFECT", {Answer::kNone, false}},
    {"HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID", {Answer::kMinusOne, false}},
    {"HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT", {Answer::kMinusOne, false}},
    {"HOST_SET_EFFECT_INSTANCE_END_TIME", {Answer::kNothing, false}},
    {"HOST_DESTROY_EFFECT_INSTANCE", {Answer::kNothing, false}},
    // Function objects, events, flags, victory: a pointer that designates no function object
    // warns; the map has no flags.
    {"HOST_CREATE_FUNCTION_OBJECT", {Answer::kMade, false}},
    {"HOST_DELETE_FUNCTION_OBJECT", {Answer::kNothing, true}},
    {"HOST_BIND_FUNCTION_OBJECT_ARGUMENT", {Answer::kNothing, true}},
    {"HOST_CALL_FUNCTION_OBJECT", {Answer::kNothing, true}},
    {"HOST_SCHEDULE_FUNCTION_OBJECT_CALL", {Answer::kNone, true}},
    {"HOST_CREATE_TRIGGER_EVENT", {Answer::kMade, false}},
    {"HOST_DELETE_EVENT", {Answer::kNothing, false}},
    {"HOST_GET_FLAG_ID_FROM_NAME", {Answer::kMinusOne, false}},
    {"HOST_GET_FLAG_FROM_EVENT", {Answer::kMade, false}},
    {"HOST_GET_FLAG_OWNER_TYPE", {Answer::kNone, false}},
    {"HOST_GET_FLAG_OWNER", {Answer::kNone, false}},
    {"HOST_GET_FLAG_POS_N_DIR", {Answer::kThreeNils, false}},
    {"HOST_GET_FLAG_RADIUS", {Answer::kNone, false}},
    {"HOST_DOVICTORY", {Answer::kNothing, false}},
    {"HOST_DODEFEAT", {Answer::kNothing, false}},
    {"HOST_DOVICTORY_REASON", {Answer::kNothing, false}},
    {"HOST_DODEFEAT_REASON", {Answer::kNothing, false}},
    {"HOST_DODEFEAT_REASON_MP", {Answer::kNothing, false}},
    {"HOST_SET_CUSTOM_VICTORY_CONDITION", {Answer::kNothing, false}},
    {"HOST_SET_VICTORY_CONDITION_TEXT", {Answer::kNothing, false}},
    {"HOST_DISPLAY_VICTORY_CONDITIONS", {Answer::kNothing, false}},
    // The script screen, sounds and notices: no screen has been shown.
    {"HOST_DISPLAY_SCREEN", {Answer::kNothing, false}},
    {"HOST_CLOSE_SCREEN", {Answer::kNothing, true}},
    {"HOST_SET_SCREEN_STRING", {Answer::kNothing, true}},
    {"HOST_SET_SCREEN_BUTTON_ENABLED", {Answer::kNothing, true}},
    {"HOST_PLAY_SOUND", {Answer::kNothing, false}},
    // No file of the name: the conversation ends at once, its panel with it.
    {"HOST_DISPLAY_CNV_PANEL", {Answer::kNothing, false}},
    // No file of the name: the conversation screen closes at once.
    {"HOST_DISPLAY_CONVERSATION", {Answer::kNothing, false}},
    {"HOST_IS_CNV_PANEL_OPEN", {Answer::kAlways, false}},
    {"HOST_GET_ENUM_OBJ_MSG_TYPE", {Answer::kOne, false}},
    {"HOST_DISPLAY_MESSAGE", {Answer::kNothing, false}},
    {"HOST_DISPLAY_MESSAGE_TXT", {Answer::kNothing, false}},
    {"HOST_DISPLAY_DIP_IN_FAILED_MESSAGE", {Answer::kNothing, false}},
    // Lists by kind.
    {"HOST_GET_MAX_PLAYABLE_SIDES", {Answer::kFixed, false}},
    {"HOST_GET_BUILDINGS_OF_SIDE", {Answer::kNone, false}},
    {"HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_LAIR", {Answer::kNone, false}},
    {"HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_VILLAGE_OR_LAIR", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_DEMONSTONE", {Answer::kNone, false}},
    {"HOST_GET_DEMONSTONE_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_LAIR", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_CITY", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_GOD", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_LORD", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_HUMAN", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON_HUNTER", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_TANEBRAE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_OF_MY_DEMONIZED_CITIES", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON_ATTACHMENT", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_SITE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE_NOT_CAMP", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_IF_CAMP", {Answer::kNone, false}},
    {"HOST_GET_ATTACHED_BUILDING_OF_TYPE", {Answer::kNone, false}},
    // Vision, techs, side lists and range queries.
    {"HOST_GET_TECH_GROUPID", {Answer::kNone, false}},
    {"HOST_GET_TECH_NAME", {Answer::kNone, false}},
    {"HOST_IS_TECH_READY", {Answer::kNone, false}},
    {"HOST_GET_ALLIED_SIDES", {Answer::kNone, false}},
    {"HOST_ADD_VIS", {Answer::kNothing, false}},
    {"HOST_REMOVE_VIS", {Answer::kNothing, false}},
    {"HOST_SET_ALLIED_VISION_SHARED", {Answer::kNothing, false}},
    {"HOST_IS_ALLIED_VISION_SHARED", {Answer::kFixed, false}},
    {"HOST_GET_DEMON_SIDES", {Answer::kNone, false}},
    {"HOST_DESTROY_UNIT", {Answer::kNothing, false}},
    {"HOST_HAS_ENEMY_ARMY_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ENEMY_ARMY_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ALLY_ARMY_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ARMY_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_NON_HERO_UNITS_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_CONVERT_BUILDING_TO_SIDE", {Answer::kNothing, false}},
    {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT", {Answer::kNone, false}},
    {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON", {Answer::kNone, false}},
    {"HOST_CREATE_UNIT_IN_BUILDING", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_LIST_NOT_OF_SIDE_WITHIN_RANGE", {Answer::kNone, false}},
    // Production availability, resources and costs.
    {"HOST_GET_OBJECT_COST", {Answer::kNone, false}},
    {"HOST_SET_RESOURCE", {Answer::kNothing, false}},
    {"HOST_GET_RESOURCE", {Answer::kNone, false}},
    {"HOST_GET_NEUTRAL_GOLD", {Answer::kNone, false}},
    {"HOST_ADD_NEUTRAL_RESOURCE", {Answer::kNothing, false}},
    {"HOST_SET_NEUTRAL_RESOURCE", {Answer::kNothing, false}},
    {"HOST_GET_NEUTRAL_RESOURCE", {Answer::kNone, false}},
    {"HOST_GET_UPGRADE_LAIR_COST", {Answer::kSeveral, false}},
    {"HOST_GET_REPAIR_TIME", {Answer::kNone, false}},
    {"HOST_GET_NEUTRAL_HATEINDEX", {Answer::kNone, false}},
    {"HOST_SET_NEUTRAL_HATEINDEX", {Answer::kNothing, false}},
    {"HOST_ADD_NEUTRAL_HATEINDEX", {Answer::kNothing, false}},
    {"HOST_SET_AMBASSADOR_COST", {Answer::kNothing, false}},
    {"HOST_GET_DIPLOMATIC_ACTION_BONUS", {Answer::kNone, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_ARMY", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_BUILDING", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_TECH", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_SPELL", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_ALL_ARMIES", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_ALL_BUILDINGS", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_ALL_TECHS", {Answer::kNothing, false}},
    {"HOST_SET_PRODUCTION_AVAILABILITY_ALL_SPELLS", {Answer::kNothing, false}},
    {"HOST_SET_UPGRADE_RULE", {Answer::kNothing, false}},
    {"HOST_GET_AMBASSADOR_COST", {Answer::kNone, false}},
    {"HOST_GET_SIDE_AMBASSADOR_COST", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_RESOURCE_PER_MINUTE", {Answer::kNone, false}},
    {"HOST_GET_TRADING_PERCENTAGE", {Answer::kNone, false}},
    // Player tests and objectives.
    {"HOST_IS_AI", {Answer::kNone, false}},
    {"HOST_IS_HUMANPLAYER", {Answer::kNone, false}},
    // Creating buildings, the area test, leaving the map.
    {"HOST_CREATE_LAIR", {Answer::kNone, false}},
    {"HOST_CREATE_CITY", {Answer::kNone, false}},
    {"HOST_CREATE_SITE", {Answer::kNone, false}},
    {"HOST_CREATE_BUILDING_SITE", {Answer::kNone, false}},
    {"HOST_CREATE_DEMONSTONE", {Answer::kNone, false}},
    {"HOST_CAN_BUILDING_OCCUPY_AREA", {Answer::kNone, false}},
    {"HOST_REMOVE_FROM_MAP", {Answer::kNothing, false}},
    {"HOST_CONVERT_UNIT_TO_SIDE", {Answer::kNothing, false}},
    {"HOST_ACTIVATE_ARMY_EFFECT", {Answer::kNothing, false}},
    // The interface's panels and overlay, none of which exists here.
    {"HOST_SHOW_UI_ANIMATION", {Answer::kNone, false}},
    {"HOST_HIDE_UI_ANIMATION", {Answer::kNothing, false}},
    {"HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK", {Answer::kNothing, false}},
    {"HOST_DISPLAY_NEWOBJECTIVE", {Answer::kNothing, false}},
    {"HOST_DISPLAY_COMPLETEDOBJECTIVE", {Answer::kNothing, false}},
    {"HOST_DISPLAY_STRATMAP_NOTIFICATION", {Answer::kNothing, false}},
    {"HOST_GET_COMMAND_PANEL", {Answer::kNone, false}},
    {"HOST_GET_BTN_ON_COMMAND_PANEL", {Answer::kNone, false}},
    {"HOST_SET_FUNCTION_PANEL_BUTTON_CALLBACK", {Answer::kNothing, false}},
    {"HOST_GET_QUICK_SPELL_ID", {Answer::kNone, false}},
    {"HOST_GET_SELECTION_PANEL", {Answer::kNone, false}},
    {"HOST_GET_BTN_ON_SELECTION_PANEL", {Answer::kNone, false}},
    {"HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK", {Answer::kNothing, false}},
    // The resource bar's countdowns.
    {"HOST_DISPLAY_TIMER", {Answer::kNothing, false}},
    {"HOST_HIDE_TIMER", {Answer::kNothing, false}},
    {"HOST_IS_TIMER_ON", {Answer::kNone, false}},
    {"HOST_GET_TIMER", {Answer::kNone, false}},
    {"HOST_GET_PLACEMENT_ID", {Answer::kNone, false}},
    {"HOST_IS_DIPLOMACY_MENU_OPEN", {Answer::kNoneForNumbers, false}},
    {"HOST_GET_DIPLOMACY_MENU_OPTION", {Answer::kNoneForNumbers, false}},
    {"HOST_GET_DIPLOMACY_BUILDING", {Answer::kAlways, false}},
    // Diplomatic costs and agents.
    {"HOST_CHECK_DIPLOMACY_ACTION_COST", {Answer::kNone, false}},
    {"HOST_DEDUCT_DIPLOMACY_ACTION_COST", {Answer::kNone, false}},
    {"HOST_GAIN_DIPLOMACY_ACTION_COST", {Answer::kNone, false}},
    {"HOST_DIPLOMATIC_UNIT_RETIRE", {Answer::kNothing, false}},
    {"HOST_ADD_TRADER_INTO_BUILDING", {Answer::kNothing, false}},
    // Extended combat, missiles, feedback lines, texts and rising numbers.
    {"HOST_DO_COMBAT_EXTENDED", {Answer::kNothing, false}},
    {"HOST_DO_MISSILE_COMBAT_EXTENDED", {Answer::kNothing, false}},
    {"HOST_GET_MISSILE_NAME", {Answer::kNone, false}},
    {"HOST_GET_MISSILE_SIDE", {Answer::kNone, false}},
    {"HOST_GET_MISSILE_OWNER", {Answer::kNone, false}},
    {"HOST_GET_MISSILE_LOCATION", {Answer::kSeveral, false}},
    {"HOST_GET_MISSILE_WORLD_POS", {Answer::kThreeNils, false}},
    {"HOST_GET_MISSILE_SPLASH_RADIUS", {Answer::kNone, false}},
    {"HOST_DIPLOMATIC_FEEDBACK", {Answer::kNothing, false}},
    {"HOST_ESPIONAGE_FEEDBACK", {Answer::kNothing, false}},
    {"HOST_TXT_SPRINTF", {Answer::kFixed, false}},
    {"HOST_NOTIFY_MESSAGE", {Answer::kNothing, false}},
    {"HOST_ADD_DAMAGE_DISPLAY", {Answer::kNothing, false}},
    {"HOST_SAVE_INT", {Answer::kNothing, false}},
    {"HOST_LOAD_INT", {Answer::kNone, false}},
    {"HOST_SAVE_FLOAT", {Answer::kNothing, false}},
    {"HOST_LOAD_FLOAT", {Answer::kNone, false}},
    {"HOST_ADD_PRIMARY_OBJECTIVE", {Answer::kNothing, false}},
    {"HOST_ADD_SECONDARY_OBJECTIVE", {Answer::kNothing, false}},
    {"HOST_ADD_LOSS_CONDITION", {Answer::kNothing, false}},
    {"HOST_REMOVE_PRIMARY_OBJECTIVE", {Answer::kNothing, false}},
    {"HOST_REMOVE_SECONDARY_OBJECTIVE", {Answer::kNothing, false}},
    {"HOST_REMOVE_LOSS_CONDITION", {Answer::kNothing, false}},
    {"HOST_SET_PRIMARY_OBJECTIVE_STATE", {Answer::kNothing, false}},
    {"HOST_SET_SECONDARY_OBJECTIVE_STATE", {Answer::kNothing, false}},
    {"HOST_SET_LOSS_CONDITION_STATE", {Answer::kNothing, false}},
    // Units and features.
    {"HOST_SET_TRANSPARENCY", {Answer::kNothing, false}},
    {"HOST_IS_INVINCIBLE", {Answer::kNone, false}},
    {"HOST_IS_INVISIBLE", {Answer::kNone, false}},
    {"HOST_CALC_DIST", {Answer::kFixed, false}},
    {"HOST_DESTROY_FEATURES_XYR", {Answer::kNothing, false}},
    {"HOST_DESTROY_FEATURE_BY_ID", {Answer::kNothing, false}},
    {"HOST_CREATE_FEATURE_BY_NAME", {Answer::kFixed, false}},
    {"HOST_GET_FEATURE_BY_XYR", {Answer::kNone, false}},
    {"HOST_UNIT_ENABLE_ATTACK", {Answer::kNothing, false}},
    {"HOST_FREEZE_ACTIVE_OBJECT", {Answer::kNone, false}},
    {"HOST_UNIT_SET_INVINCIBLE", {Answer::kNothing, false}},
    {"HOST_GET_AGE_GREATER_HERO", {Answer::kNone, false}},
    {"HOST_SET_CUSTOM_ANIMATION", {Answer::kNone, false}},
    {"HOST_SET_IDLE_ANIMATION", {Answer::kNone, false}},
    {"HOST_GET_ALLOW_SELECTION_CHANGES", {Answer::kFixed, false}},
    {"HOST_SET_ALLOW_SELECTION_CHANGES", {Answer::kNothing, false}},
    // Garrisons, free cells and sides.
    {"HOST_REMOVE_FROM_GARRISON_WITHOUT_ADD_TO_MAP", {Answer::kNothing, false}},
    {"HOST_REMOVE_FROM_GARRISON", {Answer::kNothing, false}},
    {"HOST_FIND_FREE_GRID", {Answer::kNone, false}},
    {"HOST_GET_ARMY_RADIUS", {Answer::kNone, false}},
    {"HOST_ADD_TO_MAP", {Answer::kNothing, false}},
    {"HOST_GET_START_CITY", {Answer::kNone, false}},
    {"HOST_IS_ONLY_CITY_LEFT", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_DIRECTION", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_EXIT_GRID", {Answer::kSeveral, false}},
    {"HOST_IS_NEUTRAL_SIDE", {Answer::kNone, false}},
    {"HOST_SET_EXTRA_GARRISON_SIZE", {Answer::kNothing, false}},
    {"HOST_GET_ARMY_TYPE_RADIUS", {Answer::kNone, false}},
    {"HOST_GET_BUILDING_RADIUS", {Answer::kNone, false}},
    {"HOST_GET_START_BUILDING_TYPE", {Answer::kNone, false}},
    {"HOST_ENLIST_CAMP", {Answer::kNothing, false}},
    {"HOST_DESTROY_BUILDING", {Answer::kNothing, false}},
    {"HOST_BUILDING_DIE", {Answer::kNothing, false}},
};
// Functions that act on the objects of a list: given the good list and a sound amount they do
// their work on its army, so the world is taken again after them.
const std::set<std::string> kActsOnTheGoodList = {"HOST_DAMAGE_ALL_IN_LIST", "HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION"};

// Bad values, each given in every argument position.
struct BadValue {
  // Used only in the trace printed with a failure, to tell which value was being passed.
  const char* label;
  // Pushes exactly one value on the given state. It is a plain function pointer, so the lambdas
  // below can't capture anything; what they need from the test they take from Lua globals or from
  // the two static pointers.
  void (*push)(lua_State*);
  // True for values pushed as raw pointers. Only these must cause the "invalid parameters"
  // warning; nil, numbers, texts and tables in a list's place are refused without the loop asking
  // for one. The default spares the other entries from naming it.
  bool pointer = false;
};
// The start of the warning line. The loop appends the function's name and a newline, so a warning
// from HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION isn't counted for HOST_DAMAGE_ALL_IN_LIST, whose name
// it begins with.
const std::string kInvalid = "WARNING: invalid parameters to ScriptingEngine::HostAPI::";
// Filled by SetUp with the pointer of a deleted list. The table's lambdas read it when they push,
// not when the table is built, so the null here is never passed. Its own address serves as the
// foreign pointer: valid memory that was never handed out as a list.
void* s_stale = nullptr;
// The handle of a missile that has been removed, filled by SetUp in the same way. It shows that a
// function expecting a list doesn't mistake another kind of dead handle for one.
void* s_staleMissile = nullptr;
// Each value aims at a different check. 2^31 is one more than a signed 32-bit integer holds; 65544
// is 65536 + 8 and would pass as side 8 if cut to 16 bits before its range check; 255 becomes -1
// in a signed byte; NaN fails every ordered comparison, so a test like x < 0 alone lets it
// through. With 21 values and 3 positions to start from, each function is called 63 times.
const BadValue kBadValues[] = {
    {"nil", [](lua_State* L) { lua_pushnil(L); }},
    {"table", [](lua_State* L) { lua_getglobal(L, "bad_table"); }},
    {"function", [](lua_State* L) { lua_getglobal(L, "bad_function"); }},
    {"text", [](lua_State* L) { lua_pushstring(L, "no such thing"); }},
    {"NaN", [](lua_State* L) { lua_pushnumber(L, std::nan("")); }},
    {"+inf", [](lua_State* L) { lua_pushnumber(L, HUGE_VAL); }},
    {"-inf", [](lua_State* L) { lua_pushnumber(L, -HUGE_VAL); }},
    {"-2", [](lua_State* L) { lua_pushnumber(L, -2); }},
    {"100000", [](lua_State* L) { lua_pushnumber(L, 100000); }},
    {"2^31", [](lua_State* L) { lua_pushnumber(L, 2147483648.0); }},
    // A side that reads as 8 in 16 bits, and a radius far beyond any map.
    {"65544", [](lua_State* L) { lua_pushnumber(L, 65544); }},
    {"1e9", [](lua_State* L) { lua_pushnumber(L, 1e9); }},
    {"side -1", [](lua_State* L) { lua_pushnumber(L, -1); }},
    {"side 9", [](lua_State* L) { lua_pushnumber(L, 9); }},
    {"side 255", [](lua_State* L) { lua_pushnumber(L, 255); }},
    {"long name", [](lua_State* L) { lua_pushstring(L, std::string(5000, 'n').c_str()); }},
    {"map width", [](lua_State* L) { lua_pushnumber(L, 64); }},  // the first cell past the fixture's map
    {"stale list", [](lua_State* L) { lua_pushpointer(L, s_stale); }, true},
    {"foreign pointer", [](lua_State* L) { lua_pushpointer(L, &s_stale); }, true},
    {"wrong-kind pointer", [](lua_State* L) { lua_pushpointer(L, reinterpret_cast<void*>(uintptr_t{0x12})); }, true},
    {"stale missile", [](lua_State* L) { lua_pushpointer(L, s_staleMissile); }, true},
};

// Puts one object of each sort on the map and prepares the dead pointers, so that a bad call has
// something it could wrongly change. Call makes a single call; the test below judges what comes
// back.
class BadCallTest : public HostAPIFixture {
protected:
  // The checks in here are fatal ones: if one fails, GoogleTest skips the test's body, so the loop
  // never runs with a null stale pointer. TearDown still runs.
  void SetUp() override {
    // Comes first because it makes the map, the sides and the scripting state that every later
    // line relies on.
    HostAPIFixture::SetUp();
    // One of each: an army, a building, a chest; a list deleted before the calls.
    Army(10, 0, 20, 20);
    // The army has id 10 and side 0, the lair id 11 and side 1. The ids matter: the loop accepts
    // 10 as an answer drawn from the good list but not 11, and a list of side 0's armies holds
    // exactly one object.
    Building(Table()->CreateBlankLair(11), 1, 24, 20);
    // The steps of the fixture's helpers are written out here because the chest is given no side.
    // It is the object that no list made by a bad call may contain.
    cChestInstance* chest = Table()->CreateBlankChest(12);
    chest->AttachActors();
    Stand(chest, 20, 24);
    // Deleting the list doesn't change the Lua variable, so the global stale still holds the old
    // pointer. The table and the function are kept as globals because the push functions can fetch
    // them only by name.
    ASSERT_TRUE(
        Run("stale = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0) HOST_DELETE_ACTIVE_OBJECT_LIST(stale)\n"
            "bad_table = {} bad_function = function() return 1 end"));
    // Pushes the global, reads the pointer out of it and then drops it again, so the stack is left
    // as it was found.
    lua_getglobal(L(), "stale");
    s_stale = lua_getpointer(L(), -1);
    // In Lua 4 a negative top counts from the end, so -2 removes exactly one value, the one pushed
    // two lines above.
    lua_settop(L(), -2);
    // A null here would turn the stale-list case into a plain null pointer and quietly lose what
    // it is meant to try.
    ASSERT_NE(s_stale, nullptr);
    // A missile's handle, kept after the missile is gone.
    std::unique_ptr<cMissile> type(new cMissile());
    // A missile type of its own with just a name and a speed, so that the shot needs no game data
    // to be loaded.
    type->m_name.Assign("bad");
    type->m_speed = 600.0f;
    // The type is handed over to the manager, and the local pointer is empty afterwards, so
    // nothing below may use it.
    cMissileManager::GetInstance()->AddMissile(std::move(type));
    cMissileInstance* missile =
        cMissileInstanceManager::GetInstance()->ShootTowardsLocation(0, {0, 0, 0}, {600, 0, 0}, -1, 0, 0.0f);
    ASSERT_NE(missile, nullptr);
    // Must be read before the removal on the next line, after which the missile is no longer
    // touched. Only the handle's value lives on.
    s_staleMissile = missile->m_handle;
    // The removal has to succeed, or the handle would still designate a live missile and the calls
    // that use it would no longer be bad ones.
    ASSERT_TRUE(cMissileInstanceManager::GetInstance()->RemoveMissile(missile));
  }
  // The shared fixture doesn't destroy the two missile managers, so it is done here, or the test
  // type would still be there for later tests. Missiles go before the types they were made from,
  // and the fixture's own teardown comes last, the reverse of SetUp.
  void TearDown() override {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    HostAPIFixture::TearDown();
  }
  // Calls the global with the bad value in every position (after `lead` good arguments); the
  // number of results, the first one left on the stack.
  int Call(const std::string& name, const BadValue& bad, int lead) {
    // Clears the previous call's results. The count returned at the end is right only because the
    // stack holds nothing else when the function is pushed.
    lua_settop(L(), 0);
    lua_getglobal(L(), name.c_str());
    // The good arguments are the live list and then 0, which is valid as a side and as a position
    // in the list. With lead 0 the call gets (bad, bad, bad), with lead 1 (good, bad, bad), with
    // lead 2 (good, 0, bad), so a check on a later argument is reached too and not hidden by the
    // first refusal.
    if (lead >= 1) lua_getglobal(L(), "good");
    if (lead >= 2) lua_pushnumber(L(), 0);
    // Three arguments are passed whatever the function takes, by filling the remaining places with
    // the bad value.
    for (int i = lead; i < 3; ++i) bad.push(L());
    // Takes the function and its arguments off the stack and, with LUA_MULTRET, leaves every
    // result there. The status is not 0 when the call raised a Lua error, which no bad argument
    // may cause.
    const int status = lua_call(L(), 3, LUA_MULTRET);
    // Not a fatal check, because GoogleTest's ASSERT macros can't be used in a function that
    // returns a value. After a failure the test goes on and judges whatever is on the stack.
    EXPECT_EQ(status, 0) << lua4_lasterror(L());
    return lua_gettop(L());
  }
};

// Calls every registered name with each bad value after 0, 1 and 2 good arguments and judges the
// results by the name's entry in kAnswers. After each name it checks that the good list and the
// world are as before, and at the end that no list has leaked. The kinds of answer are told apart
// by early continues, so their order matters: what gets past them must be exactly one value.
TEST_F(BadCallTest, EveryFunctionRefusesWhatDesignatesNothing) {
  ASSERT_TRUE(Run("good = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)"));
  // The bytes that the state after each function is compared with. They are taken once the objects
  // stand on the map and before the first bad call.
  std::vector<unsigned char> world = World();
  for (const std::string& name : Engine()->GetHostFunctionNames()) {
    auto found = kAnswers.find(name);
    // A name that isn't in the table has no real function behind it yet, and found must not be
    // followed for it: each use below is guarded by standIn or comes after the branch that handles
    // it.
    const bool standIn = found == kAnswers.end();
    for (const BadValue& bad : kBadValues)
      for (int lead = 0; lead < 3; ++lead) {
        // Adds the function, the value and the position to any failure in this round; without it a
        // failed check among thousands of calls couldn't be traced to its arguments.
        SCOPED_TRACE(name + " with " + bad.label + " after " + std::to_string(lead) + " good arguments");
        // Only with lead 0 is the first argument the bad one; from lead 1 on it is the live list,
        // which deserves no warning. So each function marked this way is checked for warnings 4
        // times, once for each pointer value.
        const bool warns = !standIn && found->second.warnsOnBadList && lead == 0 && bad.pointer;
        // Taken before the call because the log keeps growing through the test, so only the
        // difference tells something. It reads the whole log file, which is why it is done only
        // for calls that must warn.
        const size_t warned = warns ? Count(LogText(), kInvalid + name + "\n") : 0;
        const int results = Call(name, bad, lead);
        // Exactly one more line, so a function that warns twice for a single bad list fails as
        // well as one that stays silent.
        if (warns) EXPECT_EQ(Count(LogText(), kInvalid + name + "\n"), warned + 1);
        if (standIn || found->second.answer == Answer::kNothing) {
          EXPECT_EQ(results, 0);
          continue;
        }
        // Zero results are fine for this kind, whose functions give up on arguments that don't
        // read as numbers. If there is a result, the call falls through and is held to the same
        // rules as kNone.
        if (found->second.answer == Answer::kNoneForNumbers && results == 0) continue;
        // The values themselves can't be fixed, since some bad numbers and the good list's 0 may
        // give a real cell or point. Only the count and the types are checked.
        if (found->second.answer == Answer::kValues) {
          EXPECT_TRUE(results == 2 || results == 3) << results;
          for (int i = 1; i <= results; ++i)
            EXPECT_TRUE(lua_rawtag(L(), i) == LUA_TNIL || lua_rawtag(L(), i) == LUA_TNUMBER) << i;
          continue;
        }
        if (found->second.answer == Answer::kCamera) {
          EXPECT_TRUE(results == 1 || results == 5) << results;
          continue;
        }
        if (found->second.answer == Answer::kThreeNils) {
          // Fatal, so that the loop on the next line doesn't read stack positions that the call
          // never filled.
          ASSERT_EQ(results, 3);
          for (int i = 1; i <= 3; ++i) EXPECT_EQ(lua_rawtag(L(), i), LUA_TNIL);
          continue;
        }
        if (found->second.answer == Answer::kSeveral) {
          ASSERT_TRUE(results == 2 || results == 3) << results;
          // The raw tag is tested first, so nil passes by its type and anything else must read as
          // 0.
          for (int i = 1; i <= results; ++i)
            EXPECT_TRUE(lua_rawtag(L(), i) == LUA_TNIL || lua_tonumber(L(), i) == 0) << i;
          continue;
        }
        // From here on each kind leaves one value. The check is fatal because what follows reads
        // stack position 1, and it ends the whole test, not just this round.
        ASSERT_EQ(results, 1);
        // Leaves before the value is looked at, because these functions answer with something real
        // even for bad arguments.
        if (found->second.answer == Answer::kFixed) continue;
        const int tag = lua_rawtag(L(), 1);
        if (found->second.answer == Answer::kMade) {
          // Covers both a refusal, -1, and the id of something that was really made. Anything
          // below -1 is neither.
          if (tag == LUA_TNUMBER) EXPECT_GE(lua_tonumber(L(), 1), -1.0);
          // Deleting does two jobs: its success proves that the pointer designates a live function
          // object, and it keeps one from being left behind by each call that made one.
          if (tag == LUA_TPOINTER)
            EXPECT_TRUE(Engine()->GetHostObjects()->DeleteFunctionObject(lua_getpointer(L(), 1)));
          if (tag != LUA_TNUMBER && tag != LUA_TPOINTER) EXPECT_EQ(tag, LUA_TNIL);
          continue;
        }
        // The exact number is asked for whatever was passed, so kAlways, which takes any number,
        // would be too weak.
        if (found->second.answer == Answer::kOne) {
          EXPECT_EQ(lua_tonumber(L(), 1), 1.0);
          continue;
        }
        if (found->second.answer == Answer::kMinusOne) {
          // The tag is checked as well, because a text "-1" would also convert to -1.0.
          EXPECT_EQ(tag, LUA_TNUMBER);
          EXPECT_EQ(lua_tonumber(L(), 1), -1.0);
          continue;
        }
        if (found->second.answer == Answer::kAlways) {
          // The chain that starts here sorts a single value by its type. For kAlways it stops at
          // the tag; for kNone and kNoneForNumbers each type has its own form of "nothing".
          EXPECT_EQ(tag, LUA_TNUMBER);
        } else if (tag == LUA_TNUMBER) {
          // A count of nothing, no id, or what the good list holds: its size, its army at
          // position 0.
          const double value = lua_tonumber(L(), 1);
          // With lead 0 only 0 and -1 pass. With the good list in front, its size gives 1 and its
          // object at position 0 gives 10, the army's id, and both are right answers to a partly
          // good call. The lair's 11 and the chest's 12 never pass.
          EXPECT_TRUE(value == 0 || value == -1 || (lead >= 1 && (value == 1 || value == 10))) << value;
        } else if (tag == LUA_TSTRING) {
          // A name of nothing must be the empty text; a text left over from an earlier lookup or
          // the bad argument handed back would fail.
          EXPECT_STREQ(lua_tostring(L(), 1), "");
        } else if (tag == LUA_TPOINTER) {
          // A new list: empty, the one army of side 0, or (a filter that selects all) the army
          // and the building; never the chest.
          ActiveObjectList* list = Engine()->GetHostObjects()->FindList(lua_getpointer(L(), 1));
          // Proves that the pointer is a list the engine knows before it is followed on the next
          // line, so it has to be fatal.
          ASSERT_NE(list, nullptr);
          // A filter can select the army and the lair at the most, so 3 would mean that the chest
          // got in.
          EXPECT_LE(list->size(), 2);
          // The list belongs to whoever asked for it, so the test deletes it, or it would be
          // counted by the check at the end. The variable list must not be used after this.
          Engine()->GetHostObjects()->DeleteList(lua_getpointer(L(), 1));
        } else {
          // What is left must be nil. A table or a function among the results fails here.
          EXPECT_EQ(tag, LUA_TNIL);
        }
      }
    // The good list is still whole, and the world untouched.
    ASSERT_TRUE(Run("good_n = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(good)"));
    // These four may rightly change or delete the list when it is passed as the good first
    // argument, so its size says nothing about them. For every other function a size other than 1
    // means that a bad call reached into the list.
    if (name != "HOST_DELETE_ACTIVE_OBJECT_LIST" && name != "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST" &&
        name != "HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST" && name != "HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF")
      EXPECT_EQ(Number("good_n"), 1.0) << name;
    // Restores the good list after the four functions above, so the next name starts from a list
    // of one again. If the list was deleted, deleting it again only adds a warning to the log,
    // which can't upset the counts, since each is taken right before its call.
    ASSERT_TRUE(
        Run("if HOST_GET_ACTIVE_OBJECT_LIST_SIZE(good) ~= 1 then\n"
            "  HOST_DELETE_ACTIVE_OBJECT_LIST(good) good = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\nend"));
    // These two damage the army when they get the good list and a usable amount, so the comparison
    // takes the changed world as its new starting point. The check below therefore can't fail for
    // them.
    if (kActsOnTheGoodList.count(name)) world = World();
    // Compares the saved bytes of the instance table and the sides. World is not taken again after
    // a failure, so every later name would fail too: the first one reported is the one to look at.
    EXPECT_TRUE(World() == world) << name << " changed the world";
  }
  // Catches lists made by a function whose entry never lets the loop see and delete them, for
  // instance a kFixed answer that is really a new list. If it fails, look for a name entered under
  // too loose a kind.
  EXPECT_EQ(Engine()->GetHostObjects()->LiveCount(), 1) << "only the good list lives";
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The argument readers on values as scripts give them: "12" is a number in a position but not in
// a table field; nothing outside 32 bits, NaN or an infinity reads as an integer.
TEST_F(HostAPITest, TheReadersTakeOnlyWhatTheyCanHold) {
  // n and s hold the same digits as a number and as a text, which is the difference the field
  // readers must see. The long text has 5000 characters, like the long name among the bad values.
  ASSERT_TRUE(Run("t = {n = 12, s = '12', name = 'Lair', long = strrep('x', 5000)}"));
  lua_State* state = L();
  // Empties the stack so that the pushes below land on positions 1 to 5, the numbers the readers
  // are given: 1 the table, 2 the text "12", 3 the number 2^31, 4 the number -2.9 and 5 the number
  // 8. Position 6 stays empty.
  lua_settop(state, 0);
  lua_getglobal(state, "t");
  lua_pushstring(state, "12");
  lua_pushnumber(state, 2147483648.0);
  lua_pushnumber(state, -2.9);
  lua_pushnumber(state, 8);
  const HostArgs args(state, "TEST");
  double number = 0;
  int32_t whole = 0;
  // Starts as -1, which is no side, rather than as 0, which is one.
  int16_t side = -1;
  std::string text;
  // The readers report success in their return value and put what they read into the last
  // argument, so a caller has to test the result before using the number.
  EXPECT_TRUE(args.FieldNumber(1, "n", &number));
  EXPECT_EQ(number, 12.0);
  EXPECT_FALSE(args.FieldNumber(1, "s", &number)) << "a numeric string is no number in a table field";
  // A key that the table lacks is refused like a value of the wrong type, so a script's missing
  // field doesn't turn into a 0.
  EXPECT_FALSE(args.FieldNumber(1, "none", &number));
  EXPECT_TRUE(args.FieldText(1, "name", &text));
  EXPECT_EQ(text, "Lair");
  // Refused as a whole rather than cut to the limit, so a caller never works with half a name.
  EXPECT_FALSE(args.FieldText(1, "long", &text)) << "texts are bounded";
  // The same digits that FieldNumber refused as field s are accepted here, because a position
  // follows Lua's own conversion of numeric strings.
  EXPECT_TRUE(args.Int(2, &whole));
  EXPECT_EQ(whole, 12) << "a numeric string in a position";
  // 2147483648 is one above the largest signed 32-bit integer, 2147483647, and must be refused
  // before any conversion, since in C++ converting a double that doesn't fit the integer type is
  // undefined.
  EXPECT_FALSE(args.Int(3, &whole)) << "2^31";
  // A fraction is no reason to refuse: -2.9 gives -2, where rounding down would give -3.
  EXPECT_TRUE(args.Int(4, &whole));
  EXPECT_EQ(whole, -2) << "truncated toward zero";
  // 8 is the value of NEUTRAL_SIDE. The second argument decides whether it counts as a side, so a
  // function that can't work on the neutral side passes false and has 8 refused along with the
  // numbers out of range.
  EXPECT_FALSE(args.Side(5, false, &side));
  EXPECT_TRUE(args.Side(5, true, &side));
  // One past the last pushed value: an argument that the script left out fails to read instead of
  // giving 0.
  EXPECT_FALSE(args.Int(6, &whole)) << "missing";
  // Five values were pushed and five must remain. Reading a table field has to push its value for
  // a moment, and one left behind would shift what a host function gives back.
  EXPECT_EQ(lua_gettop(state), 5) << "the readers leave the stack as it was";
  lua_settop(state, 0);
}

}  // namespace QM_FILE_LOCAL
