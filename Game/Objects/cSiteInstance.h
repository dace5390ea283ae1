// The resource site: gold and food for a mortal owner from the resource modifications on it, a
// fixed rate for a demon owner, and the red demon look while a demon side holds it.
#pragma once

#include <cmath>
#include <cstdint>

#include "Game/Objects/cBuildingInstance.h"

class cFile;
class cResourceModification;

// The site's values as they are stored: most carried unchanged from the site type, the demon
// owner's two figures, and the demon-owned flag.
struct SiteValues {
  enum { kBlockSize = 25 };
  uint8_t typeHead[8] = {};
  float demonIncome = 0.0f;
  uint8_t typeMiddle[8] = {};
  int32_t demonSecond = 0;
  uint8_t demonOwned = 0;

  int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  // Refuses a short read or a demon rate that is no number; the values are then unchanged.
  int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("typeHead", typeHead);
    f("demonIncome", demonIncome);
    f.Check(std::isfinite(demonIncome));
    f("typeMiddle", typeMiddle);
    f("demonSecond", demonSecond);
    f("demonOwned", demonOwned);
    f.Check(demonOwned <= 1);
  }
};

class cSiteInstance : public cBuildingKind<cSiteInstance> {
public:
  cSiteInstance();
  explicit cSiteInstance(const cBuildingStart& start);

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  // The building's fields, then the site's values (older sites kept their type's).
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    if (at.version > 8) f.Record("site", m_site, at);
  }
  // A site stored without its values takes its type's.
  void LoadDone(const StoredContext& at);
  void ApplyUpkeep(int32_t time) override;
  void ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) override;
  void Die(cMapObjectActiveInstance* killer) override;
  float GetGoldIncome() override;
  float GetFoodIncome() override;
  float GetDemonIncome() const { return m_site.demonOwned ? m_site.demonIncome : 0.0f; }
  int32_t GetUpkeep() const { return 0; }
  void RefreshLook();

  SiteValues m_site;

private:
  void FillFromType();
  // The sum of one value of the resource modifications on the site.
  float SumResource(float (*pick)(const cResourceModification&)) const;
};
