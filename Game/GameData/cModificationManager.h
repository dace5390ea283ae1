// Owns every modification definition, by kind and position, and every live modification, by
// scope (side 0..7, 8 for all sides) and kind; creates, applies, unapplies and deletes the live
// ones, and gives new objects those already in force.
#pragma once

#include <initializer_list>
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/LevelManager.h"
#include "Game/GameData/cModification.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cXMLFile;
struct XmlElement;

class cModificationManager : public LevelManager<cModificationManager> {
public:
  enum { kRecordSize = 21, kBlockVersion = 14 };

  // Deletes every definition and live record; unapplies nothing (the objects are gone).
  virtual ~cModificationManager();
  cModificationManager(const cModificationManager&) = delete;
  cModificationManager& operator=(const cModificationManager&) = delete;

  // Reads the "Mod" elements of the game data in effect, replacing the definitions held.
  void LoadDefinitions();
  // The same from one open document; the types and techs the owners name must be loaded.
  void LoadDefinitions(cXMLFile& xml, XmlElement* root);
  // One "Mod" element; null for an unknown "type".
  static std::unique_ptr<cModification> ReadDefinition(cXMLFile& xml, XmlElement* element);
  // Numbers the definition within its kind and enters it in its owners' lists.
  void AddDefinition(std::unique_ptr<cModification> definition);
  // Null for a kind outside 0..7 or an index outside the kind's list.
  cModification* GetModification(int32_t kind, int16_t index) const;
  int16_t GetDefinitionCount(int32_t kind) const;

  // Creates, stores and applies one; null (and nothing done) when the definition does not exist
  // or the scope is no side.
  LiveModification* AddLiveModification(int16_t defIndex, int32_t kind, int32_t targetId, int32_t targetKind,
                                        int16_t side);
  // Unapplies, removes and deletes; a record not held is logged and left alone.
  void RemoveLiveModification(LiveModification* record);
  // The live modifications already in force for the object's side and for all sides.
  void ApplyToObject(int32_t instanceId);
  // 0 for a scope outside 0..8 or a kind outside 0..7.
  int16_t GetLiveCount(int16_t scope, int32_t kind) const;
  // Null outside the lists.
  LiveModification* GetLiveModification(int16_t scope, int32_t kind, int16_t i) const;
  // Each live modification of those kinds held for the side, then (withNeutral) for all sides,
  // in list order.
  template <class Visit>
  void ForEachSideLive(int16_t side, bool withNeutral, std::initializer_list<int32_t> kinds, Visit visit) const {
    const int16_t scopes[2] = {side, withNeutral ? int16_t(MOD_SCOPE_ALL) : int16_t(-1)};
    for (int16_t scope : scopes)
      for (int32_t kind : kinds) {
        const int16_t count = GetLiveCount(scope, kind);
        for (int16_t i = 0; i < count; ++i) visit(GetLiveModification(scope, kind, i));
      }
  }

  // The live lists of a saved game: 72 groups of a count and 21-byte records.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // Reads past the block (owners rebuild the live lists). A damaged block gives its status with
  // an error line giving the offset where reading stopped; nothing held changes either way.
  int16_t Load(cFile& stream, const StoredContext& at);

private:
  cModificationManager() = default;
  friend class LevelSlot<cModificationManager>;
  void Apply(const std::shared_ptr<LiveModification>& record, bool add);

  std::vector<std::unique_ptr<cModification>> m_definitions[MOD_KIND_COUNT];
  std::vector<std::shared_ptr<LiveModification>> m_live[MOD_SCOPE_COUNT][MOD_KIND_COUNT];
};
