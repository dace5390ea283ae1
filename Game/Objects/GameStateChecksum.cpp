#include "Game/Objects/GameStateChecksum.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StoredFields.h"

namespace {

// FNV-1a over 32 bits: cheap, and any changed byte changes the result.
uint32_t Mix(uint32_t hash, const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace

uint32_t GameStateChecksum() {
  uint32_t hash = 2166136261u;
  if (!cActiveObjectInstanceManager::HasInstance()) return hash;
  const StoredContext at = SavedGameAt(savedgame::kRecordVersion);
  cMemoryFile stream;
  stream.Open("state", 2);
  // The table's saved-game section: every live object's record, as a saved game holds them.
  cActiveObjectInstanceManager::GetInstance()->Save(stream, at);
  const int32_t size = stream.GetSize();
  stream.SeekStart();
  uint8_t chunk[4096];
  for (int32_t done = 0; done < size;) {
    const int32_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    hash = Mix(hash, chunk, n);
    done += n;
  }
  return hash;
}
