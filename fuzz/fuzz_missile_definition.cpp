// A missile definition file ("Assets\Missiles\*.xml"). Whatever it holds, it reads as a whole
// type or as none; a whole type has a name, finite numbers and trails that step at least one
// point, and a missile of it flies, strikes the ground and ends without fault.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("Missile.xml", data, size)) return 0;
  std::unique_ptr<cMissile> type = cMissileManager::ReadMissileFile("Missile.xml");
  if (!type) return 0;
  if (type->GetName().IsEmpty()) std::abort();
  if (!std::isfinite(type->m_speed) || !std::isfinite(type->m_duration) || !std::isfinite(type->m_shakeMagnitude))
    std::abort();
  if (type->m_trailCount != static_cast<int16_t>(type->m_trails.size())) std::abort();
  for (const std::unique_ptr<TrailDefinition>& trail : type->m_trails)
    if (trail->step < 1) std::abort();
  // The type reads no device: the quads and textures are left to the draw pass.
  cGameTimer::GetInstance()->m_total = 1000;
  cMissileManager::GetInstance()->AddMissile(std::move(type));
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  cMissileInstance* m = missiles->ShootTowardsLocation(0, {0, 0, 40}, {600, 300, 0}, -1, 0, 0.0f);
  if (!m || m->GetPointCount() < 1 || m->GetPointCount() > cMissileInstance::kMaxPoints) std::abort();
  missiles->InduceMissilesNear({0, 0, 40}, 1.0f);
  for (int32_t t = 1000; t < 20000 && missiles->GetCount() > 0; t += 250) missiles->Update(t);
  cMissileInstanceManager::DestroyInstance();
  cMissileManager::DestroyInstance();
  cGameTimer::DestroyInstance();
  return 0;
}
