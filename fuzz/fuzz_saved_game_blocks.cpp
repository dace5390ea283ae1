// The saved game's blocks of the game's managers, one at a time. The first byte chooses the
// block, the second the file version (the last releases around the empty forms and beyond),
// the rest is the stream. A block refused must leave the statistics as they were; one taken
// must end inside the stream. A refused events block adds no event.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameTimer.h"
#include "tests/Game/TestLevel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // A fresh level each input: a block taken fills the level's managers.
  RenewHeldLevel();
  // Every level has its clock; the events block dates its timers from it.
  cGameTimer::GetInstance();
  const auto block = static_cast<savedgame::SavedBlock>(data[0] % savedgame::kSavedBlockCount);
  const int32_t version = savedgame::kEmptyFormsFrom - 2 + data[1] % 4;
  cMemoryFile in;
  in.Open("block", kFileReadWrite);
  in.Write(data + 2, static_cast<int32_t>(size - 2));
  in.Seek(0, 0);
  cStatisticsManager::Reset();
  cStatisticsManager::AddStat(STAT_MOUSE_CLICKS, 3, -1, -1, -1, 1);
  const bool taken = savedgame::ReadBlock(block, in, SavedGameAt(version)) == kStoredOk;
  if (in.Seek(0, 1) > in.GetSize()) std::abort();
  if (!taken && cStatisticsManager::GetStat(STAT_MOUSE_CLICKS, 3, -1) != 1) std::abort();
  if (!taken && EventManager::HasInstance() && EventManager::GetInstance()->GetSlotCount() != 0) std::abort();
  cStatisticsManager::DestroyInstance();
  EventManager::DestroyInstance();
  return 0;
}
