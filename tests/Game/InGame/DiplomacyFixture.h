// Sites of the demo game data on the flat map, sides 0 to 3 (0 the local player's, human) and a
// running script state; with PlayAlone, a one-player session, so that an outcome travels as the
// game sends it: message 363 through the dispatcher back to this machine. Script functions of the tests
// write their calls into the global "calls".
#pragma once

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "../Rules/RulesFixture.h"
#include "../Scripting/ScriptGlobals.h"
#include "Framework/Core/RootWindow.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Platform/win32/Win32Path.h"
#include "tests/Game/BuiltGameFolder.h"

class DiplomacyFixture : public RulesFixture {
protected:
  enum : int16_t { kLair = 2000, kTown = 2020, kVillage = 2030, kCamp = 2035 };

  void SetUp() override {
    RulesFixture::SetUp();
    Side(0)->m_controller = cSide::kHuman;
    // The boxes read the demo game folder's screen descriptions from the working folder.
    ASSERT_TRUE(CopyBuiltScreens());
    win32::ClearPathCache();
    ASSERT_EQ(RootWindow::Create(), 0);
  }
  // The one-player game's session, which this machine hosts alone.
  void PlayAlone() {
    session_ = std::make_unique<NetMachine>();
    ASSERT_TRUE(session_->HostAlone());
  }
  void TearDown() override {
    session_.reset();
    cVorlMenu::CloseAll();
    cDiplomacyActionNotify::DestroyInstance();
    RootWindow::Destroy();
    RulesFixture::TearDown();
  }
  static cGameSide* Side(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }
  static cDiplomaticActionManager* Registry() { return cDiplomaticActionManager::GetInstance(); }
  // A built site of that type for the side (8 neutral).
  static cBuildingInstance* Site(int16_t type, int16_t side) {
    if (type == kLair) return Table()->CreateLair(type, side, 1);
    if (type == kTown) return Table()->CreateCity(type, side, 1);
    return Table()->CreateVillage(type, side, 1);
  }
  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  // Registers an action of the Id with the table's other fields as Lua text.
  static ::testing::AssertionResult Register(const std::string& id, const std::string& fields) {
    return Run("HOST_REGISTER_DIPLOMATIC_ACTION({Id = '" + id + "', " + fields + "})");
  }
  // Lua functions that append "<name>(amount,site,side)" to "calls"; the decision answers the
  // global "answer".
  static ::testing::AssertionResult DefineCalls() {
    return Run(
        "function Note(name, a, b, c) calls = (calls or '') .. name .. '(' .. a .. ',' .. b .. ',' .. c .. ')' end\n"
        "answer = 1\n"
        "function Request(a, b, c) Note('Request', a, b, c) end\n"
        "function Decide(a, b, c) Note('Decide', a, b, c) return answer end\n"
        "function Accept(a, b, c) Note('Accept', a, b, c) end\n"
        "function Refuse(a, b, c) Note('Refuse', a, b, c) end\n");
  }
  static constexpr const char* kCalls =
      "RequestFunc = 'Request', DecisionFunc = 'Decide', AcceptFunc = 'Accept', RefuseFunc = 'Refuse'";
  // The calls written so far, which are then forgotten.
  static std::string Calls() { return Log(); }

  std::unique_ptr<NetMachine> session_;
};
