// The features of the map in one doubly linked list: numbered, saved and loaded with a count,
// updated in a running game, and found or destroyed by id or by circle for the scripts.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Objects/cMapObjectInstanceManager.h"

class cFeatureInstance;
class cMapGrid;

class cFeatureInstanceManager : public cMapObjectInstanceManager, public SingletonBase<cFeatureInstanceManager> {
public:
  // The most feature records a section may announce: a count beyond this is damage, refused
  // before anything is read.
  enum { kMaxFeatures = 1000000 };

  ~cFeatureInstanceManager() override;

  void Initialize() override;
  // Refuses a count that is negative or beyond kMaxFeatures (kStoredBadValue), and a record
  // cut short (kStoredTruncated), with nothing added; features of unknown displays are dropped
  // with a warning.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // Writes the number of features walked.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  void Update(int32_t gameTime) override;
  int16_t LoadSnapshot(cFile& stream, const StoredContext& at) override;

  cFeatureInstance* AddFeature(int16_t displayId);
  // Takes the feature off the map and deletes it; false when it is not in the list.
  bool RemoveFeature(cFeatureInstance* feature);
  void DestroyFeature(int32_t id);
  void DestroyAll();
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

  cFeatureInstance* m_head = nullptr;
  int32_t m_nextId = 0;
  int32_t m_count = 0;

private:
  cFeatureInstanceManager();
  friend class Singleton<cFeatureInstanceManager>;
  // The section's features, made but not joined; on a damaged section none, with the error
  // logged, and the stored status.
  static int16_t ReadSection(cFile& stream, const StoredContext& at, std::vector<cFeatureInstance*>& read);
  void Append(cFeatureInstance* feature, cFeatureInstance*& tail);
  void Unlink(cFeatureInstance* feature);
  template <class Fn>
  void ForCellsInCircle(int16_t x, int16_t y, int16_t r, Fn fn);
};
