// Action tables a script could hand HOST_REGISTER_DIPLOMATIC_ACTION, made from the input: keys of
// the script format (and others) with numbers of any size, texts and tables as values. Whatever
// the table, the sandbox's state survives, no Id longer than a message carries is registered,
// and the offered lists and outcomes at a site of each kind run on the registry that results.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Game/TestLevel.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/ORVMain.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The key byte is taken modulo the 38 entries, but byte 0 is spent on starting a new table, so
// "Id" is reached through 38, 76 and the further multiples.
const char* const kKeys[] = {"Id",
                             "Name",
                             "Description",
                             "Detail",
                             "Requirements",
                             "DetailInputs",
                             "Cost",
                             "RangeMin",
                             "RangeMax",
                             "NumAmbassadorsRequired",
                             "BaseAmountFunc",
                             "AmountFunc",
                             "RequestFunc",
                             "LegalFunc",
                             "DecisionFunc",
                             "RefuseFunc",
                             "AcceptFunc",
                             "Flag_Diplomacy",
                             "Flag_Espionage",
                             "Flag_EspionageDemon",
                             "Flag_City",
                             "Flag_Village",
                             "Flag_Lair",
                             "Flag_TargetMortal",
                             "Flag_TargetDemon",
                             "Flag_CostsGold",
                             "Flag_CostsFood",
                             "Flag_CostsReputation",
                             "Flag_CostsSouls",
                             "Flag_CostsBlood",
                             "Flag_CostsStone",
                             "Flag_NeutralOnly",
                             "Flag_NonNeutralOnly",
                             "Flag_HumanDecision",
                             "Flag_Camp",
                             "Flag_HasAttachedSite",
                             "Flag_HasGarrison",
                             "Other"};
// Pieces of script source pasted in as they stand, so texts carry their own quotes. 2^31 and -2^31
// - 1 lie one step outside int32 at either end, 0/0 and 1/0 ask for a NaN and an infinity, and
// 'Decide' names the one function the script defines.
const char* const kValues[] = {
    "0",   "1",        "-1",      "25", "2^31", "-2^31 - 1", "1e300", "0/0",
    "1/0", "'Decide'", "'[TAG]'", "{}", "nil",  "2.9",       "'x'",   "'0123456789012345678901234567890123'"};

void MakeLevel() {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 3; ++side) {
    scenario->CreateSide(side);
    scenario->GetGameSide(side)->m_controller = side == 0 ? cSide::kHuman : cSide::kComputer;
  }
  cMapSystem::GetInstance()->Initialize(32, 32);
  cMapSystem::GetInstance()->SetupMapSectors();
  for (int32_t kind = 0; kind < 3; ++kind) {
    cBuildingInstance* site = cActiveObjectInstanceManager::GetInstance()->CreateBlankBuilding(kind, kind);
    // Site 0 goes to side 8, which is not among the sides created above; sites 1 and 2 go to the
    // computer sides of the same number, so the human side 0 owns none.
    site->m_side = static_cast<int16_t>(kind == 0 ? 8 : kind);
    site->AttachActors();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  // The level is made once and kept for later inputs, while the script engine and the action
  // registry are renewed in each run.
  HeldLevel();
  MakeLevel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  std::string script = "function Decide(a, s, d) return a end\n";
  // Each pair of bytes is one key and its value; a zero key byte starts the next table.
  script += "HOST_REGISTER_DIPLOMATIC_ACTION({";
  // Bytes 38 1 0 0 17 1 give one table with Id = 1 and a second with Flag_Diplomacy = 1. A zero
  // key drops its value byte too, and an odd last byte is ignored. Lua accepts the comma left
  // before the closing brace.
  for (size_t i = 0; i + 1 < size; i += 2) {
    if (data[i] == 0) {
      script += "})\nHOST_REGISTER_DIPLOMATIC_ACTION({";
      continue;
    }
    script += std::string(kKeys[data[i] % (sizeof kKeys / sizeof *kKeys)]) + " = " +
              kValues[data[i + 1] % (sizeof kValues / sizeof *kValues)] + ", ";
  }
  script += "})\n";
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  // The previous run destroyed the engine, so the host functions are registered again before the
  // script needs them. The action registry is a separate singleton and is emptied on its own, so
  // that only this input's actions are offered.
  engine->Initialize(RegisterHostAPI);
  *cDiplomaticActionManager::GetInstance() = cDiplomaticActionManager();
  lua_State* L = engine->GetState();
  // The result is not looked at, because a script that stops with an error is an acceptable
  // outcome; the loops below work on whatever was registered by then.
  lua_dobuffer(L, script.data(), script.size(), "@fuzz.lua");
  // Holds after a failed script as well: neither a registration call nor an error may leave a
  // value on the stack.
  if (lua_gettop(L) != 0) std::abort();
  cDiplomaticActionManager* registry = cDiplomaticActionManager::GetInstance();
  std::vector<cLegalActionEntry> list;
  for (int32_t site = 0; site < 3; ++site)
    for (int actionClass = 0; actionClass < 3; ++actionClass) {
      const cBuildingInstance* building =
          dynamic_cast<const cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(site));
      registry->GetLegalActions(actionClass, 0, building, &list);
      for (const cLegalActionEntry& entry : list) {
        // The length is checked on offered actions, so an Id is examined once its action is legal
        // for some site and class.
        if (entry.action->Id.GetLength() > cDiplomaticAction::kMaxIdLength) std::abort();
        registry->PerformAction(entry.action->Id.GetText(), 1, site, actionClass);
      }
    }
  *cDiplomaticActionManager::GetInstance() = cDiplomaticActionManager();
  // The engine goes after the registry is emptied, so no registered action outlives the script
  // functions it names.
  ScriptingEngine::DestroyInstance();
  return 0;
}
