// The demon stone: armies of one side drain it down, faster the more of them there are, and its
// life shows the share left; left alone it regenerates and, while its vanish timer runs, fades
// out in its last minute and disappears. It is never captured and takes no damage.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Objects/cBuildingInstance.h"

class cDemonStoneInstance : public cBuildingKind<cDemonStoneInstance> {
public:
  // A stone that does not accept this attacker.
  bool RefusesAttacker(const cMapObjectActiveInstance* attacker) const;
  enum { kVanishTime = 300000, kFadeTime = 60000 };
  // A charge above this makes the stone worth heading for.
  enum { kTargetedCharge = 40 };
  // Most drainers a stored block may list.
  enum { kMaxStoredDrainers = 4096 };

  // Before Load: drain time 0, vanish time 300000.
  cDemonStoneInstance();
  explicit cDemonStoneInstance(const cBuildingStart& start);

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  void TakeDamage(int32_t, int32_t) override {}
  // A killer's side takes the stone's power; the stones are placed anew and this one destroyed.
  void Die(cMapObjectActiveInstance* killer) override;
  int32_t GetDamageEffectLevels() override { return 0; }
  // The building's fields, then the drain: versions 9 to 37 kept figures no longer used.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    if (at.version >= 38) {
      f("drainLeft", m_drainLeft);
      f.template List<int16_t>("drainers", m_drainers, kMaxStoredDrainers, [&](InstanceId& id) { f("id", id); });
    } else if (at.version >= 23) {
      for (const char* name : {"oldDrain", "oldDrain2", "oldDrain3"}) f.template Unused<int32_t>(name);
    } else if (at.version >= 9) {
      f.template Unused<int32_t>("oldDrain");
    }
    if (at.version >= 73) f("charge", m_charge);
    if (at.version >= 87) f("vanishActive", m_vanishActive);
  }

  bool AddDrainer(InstanceId army);
  bool IsDrainerOrCompatible(InstanceId army) const;
  bool AllDrainersOfSide(int16_t side) const;
  // A charged stone that some army is heading for.
  bool IsTargeted() const;
  // A charged stone with a neutral guard bound to it: a small party would meet the guard first.
  bool HasGuardian() const;

  // The type's drain time, in ms per percent of life.
  int32_t DrainTimePerPercent() const;

  int32_t m_drainLeft = 0;
  int32_t m_vanishLeft = kVanishTime;
  std::vector<InstanceId> m_drainers;
  int16_t m_charge = 0;
  uint8_t m_vanishActive = 1;

private:
  // A charged stone that some army matches.
  template <class Match>
  bool ChargedAndAnyArmy(Match match) const;
  void Init();
  void StepDrain(int32_t time, int32_t elapsed);
  // On the host, the message that tells every machine the stone dies; then the death itself.
  void Vanish(cMapObjectActiveInstance* killer);
};
