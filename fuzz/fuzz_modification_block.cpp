// The live modifications' block of a saved game. The first byte is the file version, the rest
// the stream. The block is only read past: an accepted one must end where its counts say, and
// neither outcome may change what the manager holds.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cModificationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  if (size < 1) return 0;
  const int32_t version = data[0];
  cMemoryFile in;
  in.Open("block", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  cModificationManager* manager = cModificationManager::GetInstance();
  if (manager->Load(in, SavedGameAt(version)) == kStoredOk) {
    const int32_t read = in.Seek(0, 1);
    if (version < cModificationManager::kBlockVersion ? read != 0 : read < 144) __builtin_trap();
  }
  for (int16_t scope = 0; scope < MOD_SCOPE_COUNT; ++scope)
    for (int32_t kind = 0; kind < MOD_KIND_COUNT; ++kind)
      if (manager->GetLiveCount(scope, kind) != 0) __builtin_trap();
  RenewHeldLevel();
  return 0;
}
