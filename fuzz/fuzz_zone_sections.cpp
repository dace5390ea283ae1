// The zone flags' section and the terrain particle section. The first byte picks the reader
// (bit 7: terrain particles) and the file version; the rest is the stream. A refused section
// must leave its manager empty; an accepted one must write back a section that reads again.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"

namespace {
template <class Manager>
void ReadBack(Manager* manager, cMemoryFile& in, int32_t version, bool (*empty)(Manager*)) {
  if (manager->Load(in, ScenarioAt(version)) != kStoredOk) {
    if (!empty(manager)) std::abort();
    return;
  }
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (manager->Save(out, ScenarioAt(91)) != kStoredOk) std::abort();
  Manager::DestroyInstance();
  out.Seek(0, 0);
  if (Manager::GetInstance()->Load(out, ScenarioAt(91)) != kStoredOk) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  const bool particles = (data[0] & 0x80) != 0;
  const int32_t version = data[0] & 0x7F;
  cMemoryFile in;
  in.Open("section", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  if (particles) {
    ReadBack<cTerrainParticleInstanceManager>(cTerrainParticleInstanceManager::GetInstance(), in, version,
                                              [](cTerrainParticleInstanceManager* m) { return m->GetCount() == 0; });
    cTerrainParticleInstanceManager::DestroyInstance();
  } else {
    ReadBack<cFlagInstanceManager>(cFlagInstanceManager::GetInstance(), in, version,
                                   [](cFlagInstanceManager* m) { return m->m_head == nullptr && m->m_count == 0; });
    cFlagInstanceManager::DestroyInstance();
  }
  return 0;
}
