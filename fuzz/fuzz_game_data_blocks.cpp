// The game data's stored blocks inside scenarios and saved games: an object's statistics block
// and the event script names of buildings and armies, each read at a version the input picks
// (every version gate and some newer than this program's). A block that loads must save and
// load again to the same record.
// Input: one byte choosing the block, one byte of version, then the block.
#include "FuzzSupport.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cArmyEventScripts.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cObjectStats.h"

#include <cstdlib>
#include <cstring>

namespace {

void Open(cMemoryFile& stream, const uint8_t* data, size_t size) {
  stream.Open("block", kFileWrite);
  if (size > 0) stream.Write(data, static_cast<int32_t>(size));
  stream.Seek(0, 0);
}

// A block's Save and Load, whether it takes the file's context and gives the stored status or
// takes the version and gives whether it succeeded.
template <class Block>
auto SaveBlock(const Block& b, cFile& s, int32_t v) -> decltype(b.Save(s, ScenarioAt(v)), bool()) {
  return b.Save(s, ScenarioAt(v)) == kStoredOk;
}
template <class Block>
auto SaveBlock(const Block& b, cFile& s, int32_t v) -> decltype(b.Save(s, v), bool()) {
  return b.Save(s, v);
}
template <class Block>
auto LoadBlock(Block& b, cFile& s, int32_t v) -> decltype(b.Load(s, ScenarioAt(v)), bool()) {
  return b.Load(s, ScenarioAt(v)) == kStoredOk;
}
template <class Block>
auto LoadBlock(Block& b, cFile& s, int32_t v) -> decltype(b.Load(s, v), bool()) {
  return b.Load(s, v);
}

// Saves the loaded record and loads it again into a fresh one.
template <class Block>
Block SavedAndLoaded(const Block& loaded) {
  cMemoryFile again;
  again.Open("again", kFileWrite);
  if (!SaveBlock(loaded, again, 91)) std::abort();
  again.Seek(0, 0);
  Block reread;
  if (!LoadBlock(reread, again, 91)) std::abort();
  if (again.Seek(0, 1) != again.GetSize()) std::abort();
  return reread;
}

template <int N>
void CheckNames(const ScriptCall (&a)[N], const ScriptCall (&b)[N]) {
  for (int i = 0; i < N; ++i)
    if (a[i].GetFunction().Compare(b[i].GetFunction(), false) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int kind = fuzz::take_u8(data, size) % 3;
  const int32_t version = fuzz::take_u8(data, size);
  cMemoryFile stream;
  Open(stream, data, size);
  switch (kind) {
    case 0: {
      cObjectStats stats;
      if (LoadBlock(stats, stream, version)) {
        const cObjectStats reread = SavedAndLoaded(stats);
        if (std::memcmp(&stats, &reread, sizeof stats) != 0) std::abort();
      }
      break;
    }
    case 1: {
      cBuildingEventScripts scripts;
      if (LoadBlock(scripts, stream, version)) CheckNames(scripts.m_slots, SavedAndLoaded(scripts).m_slots);
      break;
    }
    default: {
      cArmyEventScripts scripts;
      if (LoadBlock(scripts, stream, version)) CheckNames(scripts.m_slots, SavedAndLoaded(scripts).m_slots);
      break;
    }
  }
  if (stream.Seek(0, 1) > stream.GetSize()) std::abort();
  return 0;
}
