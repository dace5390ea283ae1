// The scenario as its file stores it and as the editor edits it: the header and sides, which
// rules a player may no longer change before a game, the 150 x 150 preview picture, and one
// option record per placed building. Every scenario is read into this object, also when a game
// starts from it; the game's buildings are then made from the option records (cScenarioObjects).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cScenarioData.h"

class cVorlTexture;

class cEditorScenarioData : public cScenarioData, public SingletonBase<cEditorScenarioData> {
public:
  enum { kPreviewSize = 150, kPreviewPixels = kPreviewSize * kPreviewSize };
  enum { kDescriptionField = 50 };
  // The ids a record's 16-bit field can name.
  enum { kMaxRecordedId = 32767 };

  // Makes data the instance (null: none) and hands back the previous one, not deleted.
  static cEditorScenarioData* SetInstance(cEditorScenarioData* data);

  cEditorScenarioData();
  ~cEditorScenarioData() override;

  // The scenario-info section: playable flag, header and sides, preview, fixed flags, option
  // lists. A damaged section is refused and the record, sides, preview and options stay.
  int16_t Load(cFile* stream, const StoredContext& at) override;
  int16_t Save(cFile* stream, const StoredContext& at) override;
  void SetDefaults() override;
  int16_t LoadSides(cFile& stream, const StoredContext& at) override;
  int16_t SaveSides(cFile& stream, const StoredContext& at) override;

  // A damaged list is refused and the records stay as they were.
  virtual int16_t LoadOptionLists(cFile& stream, const StoredContext& at);
  virtual int16_t SaveOptionLists(cFile& stream, const StoredContext& at);
  // Once the map is read: drops, with a log line each, the records the writer would leave out
  // (a building whose cell is not on the map), so that what is loaded saves back the same.
  // Gives the number dropped.
  int32_t DropOffMapOptions();

  void BuildPreviewTexture();
  void RenderPreview();
  void SetDescription(const char* text);
  // Whether at least two sides have a start: a start city or lair of their race, a candidate
  // aligned to them, or an army.
  bool IsPlayable() const;
  void ValidateBuildingOwners();
  // 150 x 150; null when the scenario has no preview.
  cVorlTexture* GetPreviewTexture() const { return m_previewTexture.get(); }

  // The heading in radians that what is placed next takes: the editor's tools give it the
  // placement tool's rotation before they place.
  float m_placementHeading = 0.0f;

  // The ten lock bytes, stored in this order (resourceSetupFixed from version 34).
  uint8_t m_lockReserved = 0;
  uint8_t m_ageFixed = 0;
  uint8_t m_victoryFixed = 0;
  uint8_t m_hiddenMapFixed = 0;
  uint8_t m_fogOfWarFixed = 0;
  uint8_t m_neutralStrengthFixed = 0;
  uint8_t m_aiResignsFixed = 0;
  uint8_t m_lockFlagA = 0;
  uint8_t m_lockFlagB = 1;
  uint8_t m_resourceSetupFixed = 0;
  char m_description[kDescriptionField] = {};  // from the language text header; not stored
  uint8_t m_playable = 0;
  std::unique_ptr<cVorlTexture> m_previewTexture;
  std::vector<uint32_t> m_previewPixels;  // kPreviewPixels, row after row
  std::vector<std::unique_ptr<cBuildingOptions>> m_buildingOptions;
  int32_t m_villageAgeCursor = 0;

protected:
  cSide* NewSide(int16_t index) override;

private:
  using OptionList = std::vector<std::unique_ptr<cBuildingOptions>>;
  struct EditorForm;
  // One list per kind, each of (int32 index, record) pairs ended by -1.
  template <class F>
  static void OptionLists(F& f, const StoredContext& at, OptionList& list);
};
