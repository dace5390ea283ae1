// The zone function list over a scenario folder of its own: what the scan of the scenario's Lua
// files and of "ZoneFunctions.xml" offers, and the stub files it writes and deletes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../TempFolder.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Game/Editor/cZoneFunctionList.h"

namespace QM_FILE_LOCAL {

// Runs each test in a temporary folder with an empty scenario "Demo". The directory singleton is
// dropped after entering the folder and built again there, so that it works from this folder and
// not from an earlier one. It is dropped once more before the folder is left.
class ZoneFunctionListTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Enter());
    cDirectorySupport::DestroyInstance();
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    m_folder.MakeFolders("Scenario/Demo");
  }
  void TearDown() override {
    cDirectorySupport::DestroyInstance();
    m_folder.Leave();
  }
  // Keeps the list's order and its duplicates, which the tests compare as well.
  static std::vector<std::string> Names(const cZoneFunctionList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.GetName(i));
    return names;
  }
  TempFolder m_folder;
};

TEST_F(ZoneFunctionListTest, TheScanOffersFunctionsOfTheExpectedParameterCount) {
  struct Case {
    const char* source;
    std::vector<std::string> names;
  } cases[] = {
      {"function OnZone(eventId, unitId)\n  return 1\nend\n", {"OnZone"}},
      {"function One(eventId)\nend", {}},
      {"function None()\nend", {}},
      {"x = function (a, b) end", {}},                  // anonymous: no name before "("
      {"x = function(a, b) end", {}},                   // the word is not "function" alone
      {"-- function Old(eventId, unitId)\n", {"Old"}},  // a comment does not hide it
      {"function Zones.Enter(a, b) end", {"ZonesEnter"}},
      {"function A(a,b) end function B(a, b, c) end function C(x , y) end", {"A", "C"}},
      {"function Cut(a, b", {}},  // the end of the file before ")" leaves the last name uncounted
      {"function Trailing(a,) end", {}},
  };
  for (const Case& c : cases) {
    // No folder "Missing" exists, so the constructor finds nothing and the names come from
    // ScanSource alone. The 2 is the parameter count a function must have to be offered.
    cZoneFunctionList list(2, "Missing");
    list.ScanSource(c.source, std::string(c.source).size());
    EXPECT_EQ(Names(list), c.names) << c.source;
  }
}

TEST_F(ZoneFunctionListTest, TheScanReadsEveryLuaFileThenTheDescriptionFile) {
  m_folder.MakeFile("Scenario/Demo/a.lua", "function Both(eventId, unitId) end");
  m_folder.MakeFile("Scenario/Demo/b.lua", "function Second(eventId, unitId) end function One(x) end");
  m_folder.MakeFile("Scenario/Demo/notes.txt", "function Hidden(eventId, unitId) end");
  m_folder.MakeFile("Assets/Scripts/ZoneFunctions.xml",
                    "<Functions><Function name=\"Both\"/><Other name=\"No\"/><Function/>"
                    "<function name=\"Case\"/><Function name=\"Listed\"/></Functions>");
  const cZoneFunctionList list(2, "Demo");
  // "Both" appears twice, once from a.lua and once from the description, because the two sources
  // are not merged. The text file, the function with one parameter, the element without a name,
  // and the elements called Other and function add nothing.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Both", "Second", "Both", "Listed"}));
}

TEST_F(ZoneFunctionListTest, ADescriptionFileWithoutFunctionsAddsNothing) {
  for (const char* text : {"<Other><Function name=\"A\"/></Other>", "<Functions><Function name=", ""}) {
    m_folder.MakeFile("Assets/scripts/ZoneFunctions.xml", text);
    EXPECT_EQ(cZoneFunctionList(2, "Demo").Count(), 0) << text;
  }
}

TEST_F(ZoneFunctionListTest, ANewFunctionWritesItsThreeLineStubOnce) {
  cZoneFunctionList list(2, "Demo");
  // The result tells what happened to the file: 1 when a stub was written, 0 when none was, and 2
  // when the parameter count is not the list's own.
  EXPECT_EQ(list.CreateFunction("Gate_1", 2), 1);
  EXPECT_EQ(m_folder.Read("Scenario/Demo/Gate_1.lua"),
            "function Gate_1(eventId, unitId)\r\n-- Add your LUA code here\r\nend");
  EXPECT_EQ(list.CreateFunction("Gate_1", 2), 0);
  EXPECT_EQ(list.CreateFunction("Other", 3), 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Gate_1"}));
  // A file already there is kept: the name is offered, nothing is written over it.
  m_folder.MakeFile("Scenario/Demo/Kept.lua", "-- mine");
  EXPECT_EQ(list.CreateFunction("Kept", 2), 0);
  EXPECT_EQ(m_folder.Read("Scenario/Demo/Kept.lua"), "-- mine");
  // "Kept" is offered although its file holds no function. The new list below reads the files
  // again and therefore no longer has it.
  EXPECT_EQ(list.Count(), 2);
  // A new list finds the stub again.
  EXPECT_EQ(Names(cZoneFunctionList(2, "Demo")), (std::vector<std::string>{"Gate_1"}));
}

TEST_F(ZoneFunctionListTest, RemovingDeletesOnlyTheFunctionsOwnFile) {
  m_folder.MakeFile("Scenario/Demo/events.lua", "function Shared(eventId, unitId) end");
  cZoneFunctionList list(2, "Demo");
  ASSERT_EQ(list.CreateFunction("Gate", 2), 1);
  // "Shared" is defined in events.lua and has no Shared.lua of its own. The entry goes, but the
  // file it shares with other code must stay.
  list.RemoveFunction("Shared", 2);
  EXPECT_TRUE(m_folder.Exists("Scenario/Demo/events.lua"));
  // A parameter count that differs from the list's leaves both entry and file alone.
  list.RemoveFunction("Gate", 3);
  EXPECT_TRUE(m_folder.Exists("Scenario/Demo/Gate.lua"));
  list.RemoveFunction("Gate", 2);
  EXPECT_FALSE(m_folder.Exists("Scenario/Demo/Gate.lua"));
  EXPECT_EQ(list.Count(), 0);
  // The list's own text of the name, long enough to live on the heap, outlives its entry.
  ASSERT_EQ(list.CreateFunction("Gate_of_the_nort", 2), 1);
  // The argument is the entry's own text, so the name must still be usable for the file's path
  // once the entry is erased.
  list.RemoveFunction(list.GetName(0), 2);
  EXPECT_FALSE(m_folder.Exists("Scenario/Demo/Gate_of_the_nort.lua"));
}

TEST_F(ZoneFunctionListTest, ANewNameIsALuaIdentifierOfAtMostSixteenCharacters) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"Gate", true},
      {"_gate2", true},
      {"ABCDEFGHIJKLMNOP", true},
      {"ABCDEFGHIJKLMNOPQ", false},
      {"", false},
      {"2gate", false},
      {"a b", false},
      {"a-b", false},
      {"a[1]", false},
      {"..\\up", false},
      {"a\\b", false},
      {"a.b", false},
  };
  // Made before the stubs are written. WriteZoneFunctionStub does not touch the list, so it is
  // still empty at the end.
  cZoneFunctionList list(2, "Demo");
  for (const Case& c : cases) {
    EXPECT_EQ(IsScriptFunctionName(c.name), c.valid) << c.name;
    // The writer checks the name itself and does not rely on its caller. Each valid name is new to
    // the folder, so a result of 0 can only mean refusal here.
    EXPECT_EQ(WriteZoneFunctionStub("Demo", c.name), c.valid ? 1 : 0) << c.name;
  }
  EXPECT_EQ(list.CreateFunction("..\\..\\x", 2), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ZoneFunctionListTest, TheStubGoesToTheUserFolderWithoutAGameFolder) {
  // There is no Scenario/Mine in the game folder, so the path leads to the user's folder, while
  // "Demo" below is found in the game folder.
  const std::string user = GetScenarioScriptFolder("Mine");
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(user.substr(user.size() - 5), "Mine\\");
  EXPECT_EQ(GetScenarioScriptFolder("Demo"), "Scenario\\Demo\\");
  // A scenario name that climbs out of its folder yields an empty path, which callers must take as
  // a refusal.
  EXPECT_EQ(GetScenarioScriptFolder("..\\Demo"), "");
  EXPECT_EQ(FlagScriptFilePath("..", "Gate"), "");
}

}  // namespace QM_FILE_LOCAL
