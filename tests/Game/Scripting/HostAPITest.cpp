// The host API frame: what every fresh state holds, the stand-ins' warnings, and the table of
// bad calls over every registered name. A family that gets built adds its names to
// kAnswers (what a bad call gives back) and keeps the table passing.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Scripting/HostArgs.h"
#include "HostAPIFixture.h"

namespace {

using HostAPITest = HostAPIFixture;

TEST_F(HostAPITest, AFreshStateHoldsEveryFunctionAndConstant) {
  const std::vector<std::string>& names = Engine()->GetHostFunctionNames();
  EXPECT_EQ(names.size(), 485u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 485u) << "no name twice";
  for (const std::string& name : names) EXPECT_EQ(Tag(name.c_str()), LUA_TFUNCTION) << name;
  // LOG and HOST_LOG are one function; every other name has its own.
  ASSERT_TRUE(Run("same = (LOG == HOST_LOG) and 1 or 0"));
  EXPECT_EQ(Number("same"), 1.0);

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
  EXPECT_EQ(constants.size(), 43u);
  for (const auto& c : constants) {
    EXPECT_EQ(Tag(c.first.c_str()), LUA_TNUMBER) << c.first;
    EXPECT_EQ(Number(c.first.c_str()), c.second) << c.first;
  }

  // The unit flags come with the attack and promotion scripts; bit 31 reads negative.
  EXPECT_EQ(Tag("UF_CANT_GARRISON"), LUA_TNIL);
  cActiveObjectManager::GetInstance()->LoadScripts();
  EXPECT_EQ(Number("UF_CANT_GARRISON"), -2147483648.0);
  EXPECT_EQ(Number("UF_NO_THREAT_ASSESS"), 1073741824.0);

  // A script that assigns over a constant or a function changes its own state only.
  ASSERT_TRUE(Run("NEUTRAL_SIDE = 3 HOST_LOG = nil"));
  EXPECT_EQ(Number("NEUTRAL_SIDE"), 3.0);
  Engine()->Initialize();
  EXPECT_EQ(Number("NEUTRAL_SIDE"), 8.0);
  EXPECT_EQ(Tag("HOST_LOG"), LUA_TFUNCTION);
}

TEST_F(HostAPITest, LogAndHostLogWriteTheSameLine) {
  ASSERT_TRUE(Run("LOG('one line') HOST_LOG('one line') LOG(12) LOG({}) LOG()"));
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "\tone line\n"), 2u) << log;
  EXPECT_EQ(Count(log, "\t12\n"), 1u) << log;
}

TEST_F(HostAPITest, AFunctionNotBuiltYetWarnsOncePerLevelAndAnswersNothing) {
  ASSERT_TRUE(Run("a = HOST_SET_AI_BIAS(0, 0, 1) b = HOST_SET_AI_BIAS(0, 0, 1) HOST_TEST()"));
  EXPECT_EQ(Tag("a"), LUA_TNIL);
  std::string log = LogText();
  EXPECT_EQ(Count(log, "WARNING: HOST_SET_AI_BIAS is not available yet"), 1u) << log;
  EXPECT_EQ(Count(log, "WARNING: HOST_TEST is not available yet"), 1u) << log;
  Engine()->Initialize();
  ASSERT_TRUE(Run("HOST_SET_AI_BIAS(0, 0, 1)"));
  log = LogText();
  EXPECT_EQ(Count(log, "WARNING: HOST_SET_AI_BIAS is not available yet"), 2u) << "the next level warns again";
}

// --- Bad calls ---------------------------------------------------------------------------------

// What a built function gives back for arguments that designate nothing, and whether a pointer
// first argument that designates no live list is warned of ("invalid parameters").
enum class Answer {
  kNothing,  // no value
  kNone,     // one value that designates nothing: nil, 0, or a new empty list
  kFixed,    // one value: a constant, or the function's own answer for what names nothing
  kSeveral,  // two or three values that designate nothing: nil or 0
};
struct Expected {
  Answer answer;
  bool warnsOnBadList;
};
const std::map<std::string, Expected> kAnswers = {
    {"LOG", {Answer::kNothing, false}},
    {"HOST_LOG", {Answer::kNothing, false}},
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

// Bad values, each given in every argument position.
struct BadValue {
  const char* label;
  void (*push)(lua_State*);
  bool pointer = false;
};
const std::string kInvalid = "WARNING: invalid parameters to ScriptingEngine::HostAPI::";
void* s_stale = nullptr;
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
    {"stale list", [](lua_State* L) { lua_pushpointer(L, s_stale); }, true},
    {"foreign pointer", [](lua_State* L) { lua_pushpointer(L, &s_stale); }, true},
    {"wrong-kind pointer", [](lua_State* L) { lua_pushpointer(L, reinterpret_cast<void*>(uintptr_t{0x12})); }, true},
};

class BadCallTest : public HostAPIFixture {
protected:
  void SetUp() override {
    HostAPIFixture::SetUp();
    // One of each: an army, a building, a chest; a list deleted before the calls.
    Army(10, 0, 20, 20);
    Building(Table()->CreateBlankLair(11), 1, 24, 20);
    cChestInstance* chest = Table()->CreateBlankChest(12);
    chest->AttachActors();
    Stand(chest, 20, 24);
    ASSERT_TRUE(
        Run("stale = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0) HOST_DELETE_ACTIVE_OBJECT_LIST(stale)\n"
            "bad_table = {} bad_function = function() return 1 end"));
    lua_getglobal(L(), "stale");
    s_stale = lua_getpointer(L(), -1);
    lua_settop(L(), -2);
    ASSERT_NE(s_stale, nullptr);
  }
  // Calls the global with the bad value in every position (after `lead` good arguments); the
  // number of results, the first one left on the stack.
  int Call(const std::string& name, const BadValue& bad, int lead) {
    lua_settop(L(), 0);
    lua_getglobal(L(), name.c_str());
    if (lead >= 1) lua_getglobal(L(), "good");
    if (lead >= 2) lua_pushnumber(L(), 0);
    for (int i = lead; i < 3; ++i) bad.push(L());
    const int status = lua_call(L(), 3, LUA_MULTRET);
    EXPECT_EQ(status, 0) << lua4_lasterror(L());
    return lua_gettop(L());
  }
};

TEST_F(BadCallTest, EveryFunctionRefusesWhatDesignatesNothing) {
  ASSERT_TRUE(Run("good = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)"));
  const std::vector<unsigned char> world = World();
  for (const std::string& name : Engine()->GetHostFunctionNames()) {
    auto found = kAnswers.find(name);
    const bool standIn = found == kAnswers.end();
    for (const BadValue& bad : kBadValues)
      for (int lead = 0; lead < 3; ++lead) {
        SCOPED_TRACE(name + " with " + bad.label + " after " + std::to_string(lead) + " good arguments");
        const bool warns = !standIn && found->second.warnsOnBadList && lead == 0 && bad.pointer;
        const size_t warned = warns ? Count(LogText(), kInvalid + name + "\n") : 0;
        const int results = Call(name, bad, lead);
        if (warns) EXPECT_EQ(Count(LogText(), kInvalid + name + "\n"), warned + 1);
        if (standIn || found->second.answer == Answer::kNothing) {
          EXPECT_EQ(results, 0);
          continue;
        }
        if (found->second.answer == Answer::kSeveral) {
          ASSERT_TRUE(results == 2 || results == 3) << results;
          for (int i = 1; i <= results; ++i)
            EXPECT_TRUE(lua_rawtag(L(), i) == LUA_TNIL || lua_tonumber(L(), i) == 0) << i;
          continue;
        }
        ASSERT_EQ(results, 1);
        if (found->second.answer == Answer::kFixed) continue;
        const int tag = lua_rawtag(L(), 1);
        if (tag == LUA_TNUMBER) {
          // A count of nothing, or what the good list holds: its size, its army at position 0.
          const double value = lua_tonumber(L(), 1);
          EXPECT_TRUE(value == 0 || (lead >= 1 && (value == 1 || value == 10))) << value;
        } else if (tag == LUA_TPOINTER) {
          // A new list: empty, the one army of side 0, or (a filter that selects all) the army
          // and the building; never the chest.
          ActiveObjectList* list = Engine()->GetHostObjects()->FindList(lua_getpointer(L(), 1));
          ASSERT_NE(list, nullptr);
          EXPECT_LE(list->size(), 2);
          Engine()->GetHostObjects()->DeleteList(lua_getpointer(L(), 1));
        } else {
          EXPECT_EQ(tag, LUA_TNIL);
        }
      }
    // The good list is still whole, and the world untouched.
    ASSERT_TRUE(Run("good_n = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(good)"));
    if (name != "HOST_DELETE_ACTIVE_OBJECT_LIST" && name != "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST" &&
        name != "HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST" && name != "HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF")
      EXPECT_EQ(Number("good_n"), 1.0) << name;
    ASSERT_TRUE(
        Run("if HOST_GET_ACTIVE_OBJECT_LIST_SIZE(good) ~= 1 then\n"
            "  HOST_DELETE_ACTIVE_OBJECT_LIST(good) good = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\nend"));
    EXPECT_TRUE(World() == world) << name << " changed the world";
  }
  EXPECT_EQ(Engine()->GetHostObjects()->LiveCount(), 1) << "only the good list lives";
}

}  // namespace

namespace {

// The argument readers on values as scripts give them: "12" is a number in a position but not in
// a table field; nothing outside 32 bits, NaN or an infinity reads as an integer.
TEST_F(HostAPITest, TheReadersTakeOnlyWhatTheyCanHold) {
  ASSERT_TRUE(Run("t = {n = 12, s = '12', name = 'Lair', long = strrep('x', 5000)}"));
  lua_State* state = L();
  lua_settop(state, 0);
  lua_getglobal(state, "t");
  lua_pushstring(state, "12");
  lua_pushnumber(state, 2147483648.0);
  lua_pushnumber(state, -2.9);
  lua_pushnumber(state, 8);
  const HostArgs args(state, "TEST");
  double number = 0;
  int32_t whole = 0;
  int16_t side = -1;
  std::string text;
  EXPECT_TRUE(args.FieldNumber(1, "n", &number));
  EXPECT_EQ(number, 12.0);
  EXPECT_FALSE(args.FieldNumber(1, "s", &number)) << "a numeric string is no number in a table field";
  EXPECT_FALSE(args.FieldNumber(1, "none", &number));
  EXPECT_TRUE(args.FieldText(1, "name", &text));
  EXPECT_EQ(text, "Lair");
  EXPECT_FALSE(args.FieldText(1, "long", &text)) << "texts are bounded";
  EXPECT_TRUE(args.Int(2, &whole));
  EXPECT_EQ(whole, 12) << "a numeric string in a position";
  EXPECT_FALSE(args.Int(3, &whole)) << "2^31";
  EXPECT_TRUE(args.Int(4, &whole));
  EXPECT_EQ(whole, -2) << "truncated toward zero";
  EXPECT_FALSE(args.Side(5, false, &side));
  EXPECT_TRUE(args.Side(5, true, &side));
  EXPECT_FALSE(args.Int(6, &whole)) << "missing";
  EXPECT_EQ(lua_gettop(state), 5) << "the readers leave the stack as it was";
  lua_settop(state, 0);
}

}  // namespace
