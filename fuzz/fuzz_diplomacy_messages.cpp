// The diplomacy and demonstone messages of a running level: a frame of one of their ids, with any
// payload and any sender, goes to the dispatcher of a one-player session whose level has sides of
// both races, sites of each kind with agents, a demonstone, an army and a registered action.
// Whatever arrives, nothing crashes, every agent count stays within 0..10 and no side's stock
// turns into something that is not a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/ORVMain.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GameSessionFuzz.h"
#include "tests/Game/TestLevel.h"

namespace {

// The first input byte picks an entry by its remainder over the 14 ids: byte 16 gives entry 2, id
// 344. Adding an id shifts what existing inputs select.
constexpr int16_t kIds[] = {342, 343, 344, 360, 361, 362, 363, 365, 366, 367, 368, 369, 400, 401};
// Sites take object ids 0 to 2, the demonstone 3 and the army 4, so the checks after a message can
// find the sites by number.
constexpr int kSites = 3;

// Runs once per process, so one input's effects carry over to the next and the checks must hold
// for what has piled up, not just for a single message.
void MakeLevel() {
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 4; ++side) {
    scenario->CreateSide(side);
    cGameSide* record = scenario->GetGameSide(side);
    // Race alternates while control splits at side 2, so the four sides cover each pairing of race
    // and controller once.
    record->m_race = side % 2;
    record->m_controller = side < 2 ? cSide::kHuman : cSide::kComputer;
    for (float& amount : record->m_resources.m_amount) amount = 500.0f;
  }
  cMapSystem::GetInstance()->Initialize(32, 32);
  cMapSystem::GetInstance()->SetupMapSectors();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int32_t kind = 0; kind < kSites; ++kind) {
    cBuildingInstance* site = table->CreateBlankBuilding(kind, kind);
    site->m_side = static_cast<int16_t>(kind == 2 ? 8 : kind);
    site->AttachActors();
    // The slots get 0, 1, 2, 0, 1, 2, 0, 1 agents, so a message can meet a side with none to take
    // away as well as one with some.
    for (int s = 0; s < 8; ++s) site->m_spiesInside[s] = site->m_succubiInside[s] = s % 3;
  }
  table->CreateBlankDemonStone(kSites)->AttachActors();
  cArmyInstance* army = table->CreateBlankArmy(kSites + 1);
  army->m_side = 1;
  army->AttachActors();
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  const char* script =
      "function Decide() return 1 end function Accept() end function Refuse() end\n"
      "HOST_REGISTER_DIPLOMATIC_ACTION({Id = 'Act', Flag_Diplomacy = 1, Flag_City = 1, DecisionFunc = 'Decide',"
      " AcceptFunc = 'Accept', RefuseFunc = 'Refuse', Flag_HumanDecision = 1})";
  lua_dobuffer(L, script, std::strlen(script), "level");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::HostAloneQuietly();
  MakeLevel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both control bytes must be present, and the limit of 300 keeps the copy below inside the
  // 302-byte frame.
  if (size < 2 || size > 300) return 0;
  const int16_t id = kIds[data[0] % (sizeof kIds / sizeof *kIds)];
  // The second byte sets both the local side and the sender: 7 gives side 1 (7 % 3) and sender 2
  // (7 >> 2 is 1).
  cGameMode::SetLocalSide(static_cast<int16_t>(data[1] % 3));
  const uint32_t senders[3] = {cMultiplayerManager::GetInstance()->GetLocalPlayerId(), 2, 0};
  const uint32_t sender = senders[(data[1] >> 2) % 3];
  uint8_t frame[302];
  // The id goes in low byte first and takes the place of the two control bytes, so the frame is as
  // long as the input: 344 becomes 0x58, 0x01.
  frame[0] = static_cast<uint8_t>(id);
  frame[1] = static_cast<uint8_t>(id >> 8);
  std::memcpy(frame + 2, data + 2, size - 2);
  DispatchNetMessage(sender, frame, static_cast<uint16_t>(size));
  for (int32_t kind = 0; kind < kSites; ++kind) {
    const cBuildingInstance* site =
        dynamic_cast<const cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(kind));
    // An id that no longer names a building gives null here and has no counts to check.
    if (!site) continue;
    for (int s = 0; s < 8; ++s)
      for (const int32_t* counts : {site->m_spiesInside, site->m_succubiInside, site->m_ambassadorsInside})
        if (counts[s] < 0 || counts[s] > 10) std::abort();
  }
  // A stock may take any finite value, negative ones included; infinity fails just as NaN does.
  for (int16_t side = 0; side < 4; ++side)
    for (float amount : cGameScenarioData::GetInstance()->GetGameSide(side)->m_resources.m_amount)
      if (!std::isfinite(amount)) std::abort();
  return 0;
}
