// The features of the map in one doubly linked list: numbered, saved and loaded with a count,
// updated in a running game, and found or destroyed by id or by circle for the scripts.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Objects/cMapObjectChain.h"

class cFeatureInstance;
class cMapGrid;

class cFeatureInstanceManager : public cMapObjectChain<cFeatureInstance>,
                                public SingletonBase<cFeatureInstanceManager> {
public:
  enum { kMaxFeatures = 1000000 };

  // Refuses a count that is negative or beyond kMaxFeatures (kStoredBadValue), and a record
  // cut short (kStoredTruncated), with nothing added; features of unknown displays are dropped
  // with a warning.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  void Update(int32_t gameTime) override;

  cFeatureInstance* AddFeature(int16_t displayId);
  bool RemoveFeature(cFeatureInstance* feature) { return Remove(feature); }
  void DestroyFeature(int32_t id) { DestroyById(id); }
  // The new feature's id, or -1 for an unknown display, a missing cell or a failed placement
  // (the feature is then removed again).
  int32_t CreateFeatureByName(const char* displayName, int16_t x, int16_t y, float scale, float heading);
  void DestroyFeaturesInCircle(int16_t x, int16_t y, int16_t r);
  // Every feature standing on the cell is taken off the map and deleted; a feature this table
  // does not list stays, and the cell is left with it.
  void DestroyFeaturesOn(cMapGrid& cell);
  void GetFeaturesInCircle(int16_t x, int16_t y, int16_t r, std::vector<int32_t>& ids);
  void ResetScales();
  void UpdateVisibilityAll();

private:
  cFeatureInstanceManager();
  friend class Singleton<cFeatureInstanceManager>;
  template <class Fn>
  void ForCellsInCircle(int16_t x, int16_t y, int16_t r, Fn fn);
};
