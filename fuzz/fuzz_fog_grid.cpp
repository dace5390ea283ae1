// The fog grid block of a saved game: the first byte chooses the fog options and the file
// version, the next four the grid's width and height (kept small), the rest is the block.
// A block that loads must leave its words in the grid exactly.
#include "FuzzSupport.h"

#include <cstring>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Platform/win32/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // The fog's options are a game's: a saved game's block is read in one.
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  cGameScenarioData* options = cGameScenarioData::GetInstance();
  options->m_fogOfWar = (data[0] & 1) ? 1 : 0;
  options->m_hiddenMap = (data[0] & 2) ? 1 : 0;
  const int32_t version = (data[0] & 4) ? 18 : 91;
  const int16_t width = le_i16(data + 1) % 64;
  const int16_t height = le_i16(data + 3) % 64;

  cMemoryFile in;
  in.Open("fog", kFileReadWrite);
  in.Write(data + 5, static_cast<int32_t>(size - 5));
  in.Seek(0, 0);
  const bool loaded = GlobalVisibilityMap::Load(in, SavedGameAt(version), width, height) == kStoredOk;
  const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance();
  const int16_t w = static_cast<int16_t>(fog->GetWidth()), h = static_cast<int16_t>(fog->GetHeight());
  for (int16_t y = 0; y < h; ++y)
    for (int16_t x = 0; x < w; ++x) {
      const uint32_t word = fog->GetWord(x, y);
      if (loaded && (options->m_fogOfWar || options->m_hiddenMap)) {
        const size_t at = 5 + 4 * (static_cast<size_t>(y) * w + x);
        uint32_t stored = 0;
        std::memcpy(&stored, data + at, 4);  // the fuzzer's hosts are little-endian
        if (stored != word) __builtin_trap();
      }
      GlobalVisibilityMap::GetVisibility(GridPos(x, y), word);
    }
  GlobalVisibilityMap::DestroyInstance();
  return 0;
}
