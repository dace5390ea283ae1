// The saved game's block of commanders: eight lists of side, count and ids. A block refused
// must leave the lists as they were; one taken holds each list under its own side with ids the
// instance table can name, no more than the stream held.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Map/InstanceId.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFile in;
  in.Open("commanders", kFileReadWrite);
  in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  cMoraleManager::Initialize();
  cMoraleManager::GetList(2)->m_commanders = {7, 9};
  const bool taken = cMoraleManager::Load(in, SavedGameAt(92)) == kStoredOk;
  if (in.Seek(0, 1) > in.GetSize()) std::abort();
  size_t ids = 0;
  for (int32_t side = 0; side < cMoraleManager::kSides; ++side) {
    const cCommanderList* list = cMoraleManager::GetList(side);
    if (list->m_side != side) std::abort();
    for (InstanceId id : list->m_commanders)
      if (!IsValidInstanceId(id)) std::abort();
    ids += list->m_commanders.size();
  }
  if (taken && ids * 4 + 64 > size) std::abort();
  if (!taken && cMoraleManager::GetList(2)->m_commanders != std::vector<InstanceId>{7, 9}) std::abort();
  cMoraleManager::DestroyInstance();
  return 0;
}
