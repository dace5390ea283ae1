// The missiles' block of a saved game. The first byte picks the version the block is read at
// (before the block existed, before the launch flag, before the induced flag, or now); the rest
// is the block. A refused block leaves no missile; an accepted one holds missiles whose place on
// their path lies within it, and writes back to a block that reads again to as many missiles.
#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t versions[] = {13, 66, 74, 93};
  const StoredContext at = SavedGameAt(versions[data[0] % 4]);
  cGameTimer::GetInstance()->m_total = 5000;
  std::unique_ptr<cMissile> arrow(new cMissile());
  arrow->m_name.Assign("arrow");
  arrow->m_speed = 600.0f;
  cMissileManager::GetInstance()->AddMissile(std::move(arrow));
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();

  cMemoryFile block;
  block.Open("missiles", kFileReadWrite);
  block.Write(data + 1, static_cast<int32_t>(size - 1));
  block.Seek(0, 0);
  const int16_t status = missiles->Load(block, at);
  if (status != kStoredOk) {
    if (missiles->GetCount() != 0) std::abort();
  } else {
    for (const cMissileInstance* m : missiles->GetMissiles()) {
      if (m->IsLaunched() && (m->GetPointIndex() < 0 || m->GetPointIndex() > m->GetPointCount())) std::abort();
      if (!m->IsLaunched() && m->GetPointIndex() != -1) std::abort();
    }
    const int16_t count = missiles->GetCount();
    cMemoryFile out;
    out.Open("again", kFileReadWrite);
    if (missiles->Save(out, SavedGameAt(93)) != kStoredOk) std::abort();
    out.Seek(0, 0);
    if (missiles->Load(out, SavedGameAt(93)) != kStoredOk || missiles->GetCount() != count) std::abort();
    missiles->Update(5000);
  }
  cMissileInstanceManager::DestroyInstance();
  cMissileManager::DestroyInstance();
  cGameTimer::DestroyInstance();
  return 0;
}
