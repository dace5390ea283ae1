// The scenario editor's core: what the panes have chosen (terrain, object types, the side of new
// armies, each placement tool's operation), the placement tools and terrain brushes that the
// editor's input handler applies at the cells it picks, the undo steps, and two display
// switches (the position overlay and the marking of non-walkable cells). The tools live in
// cEditorMainTools.cpp, the brushes in cEditorMainBrushes.cpp, the overlay in
// cEditorMainOverlay.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/cScenarioData.h"

class cMemoryFile;
class cArmyInstance;
class cBuildingInstance;
class cFeatureInstance;
class cFlagInstance;

class cEditorMain : public SingletonBase<cEditorMain> {
public:
  // The kinds of new buildings: the same numbers as a building instance's kind.
  enum Category : int32_t {
    CATEGORY_LAIR = 0,
    CATEGORY_CITY = 1,
    CATEGORY_VILLAGE = 2,
    CATEGORY_PORTAL = 3,
    CATEGORY_SITE = 4,
    CATEGORY_DEMONSTONE = 5,
    CATEGORY_STRATEGIC_POINT = 7,
  };
  enum BuildingOp : int32_t { BUILDING_ADD = 0, BUILDING_EDIT = 1, BUILDING_DELETE = 2 };
  // Features, particles: 0 add, 1 delete. Characters and flags also 2 edit.
  enum ObjectOp : int32_t { OP_ADD = 0, OP_DELETE = 1, OP_EDIT = 2 };
  // The editor input handler's tools that this core serves.
  enum Mode : int32_t {
    MODE_FEATURES = 5,
    MODE_BUILDINGS = 6,
    MODE_PARTICLES = 7,
    MODE_CHARACTERS = 8,
    MODE_FLAGS = 10,
    MODE_NON_WALKABLE = 11,
  };
  enum { kMaxUndoSteps = 4, kUndoReserve = 100000, kNewFlagRadius = 5 };
  // Heights and light values the brushes keep to.
  enum { kLowestHeight = -200, kHighestHeight = 2000, kDarkest = 20, kBrightest = 250, kResetLight = 150 };

  cEditorMain();
  virtual ~cEditorMain();
  cEditorMain(const cEditorMain&) = delete;
  cEditorMain& operator=(const cEditorMain&) = delete;

  // --- The panes' choices -------------------------------------------------------------------
  void SetBuildingOp(int32_t op);
  void SetFeatureOp(int32_t op);
  void SetParticleOp(int32_t op);
  void SetCharacterOp(int32_t op);
  void SetFlagOp(int32_t op);
  void SetBuildingType(int16_t id);
  void SetFeatureType(int16_t displayId);
  void SetParticleType(int16_t scriptId);
  void SetCharacterType(int16_t id);
  // 0 neutral, n side n - 1; a value outside 0..8 is refused and the side stays.
  bool SetArmySide(int16_t side);
  // The side index an army of the chosen side belongs to (8 for neutral).
  int16_t ArmySideIndex() const {
    return m_armySide == 0 ? static_cast<int16_t>(cScenarioData::kNeutralSide) : m_armySide - 1;
  }

  // The input handler's placement ghost, by its tool and the operations chosen.
  void UpdatePlacementGhost();

  // --- Placement tools (cEditorMainTools.cpp) -------------------------------------------------
  // Adding places at the cell; deleting and editing take the object the input handler picked
  // under the cursor (null: none there). Null position: none given.
  void UseBuildingTool(int16_t x, int16_t y, cBuildingInstance* picked);
  void UseCharacterTool(int16_t x, int16_t y, cArmyInstance* picked);
  void UseFeatureTool(int16_t x, int16_t y, const float* position, cFeatureInstance* picked);
  void UseFlagTool(int16_t x, int16_t y, const float* position, cFlagInstance* picked);
  void UseParticleTool(int16_t screenX, int16_t screenY, const float position[3]);
  void FeatureRightButton(int16_t, int16_t) {}
  void ReturnToEditedBuilding();
  void PlaceBuilding(int16_t x, int16_t y);
  void PlaceArmy(int16_t x, int16_t y);
  void PlaceFeature(int16_t x, int16_t y, const float position[3]);
  void PlaceFlag(int16_t x, int16_t y, const float position[3]);
  void RemoveFeaturesUnderBuilding(int16_t x, int16_t y);
  void ResetFeatureScales();

  // --- Terrain brushes (cEditorMainBrushes.cpp) -----------------------------------------------
  void RaiseTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount);
  void LowerTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount);
  void FlattenTerrain(int16_t x, int16_t y, int16_t inner, int16_t outer);
  void SmoothTerrain(int16_t x, int16_t y, int16_t radius, float keep);
  void RoughenTerrain(int16_t x, int16_t y, int16_t radius, int16_t noise);
  void LightenTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount);
  void DarkenTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount);
  void ResetLighting();
  void PaintTexture(int16_t x, int16_t y, int16_t radius, int16_t strength, bool round);
  void PaintNonWalkable(int16_t x, int16_t y, int16_t size, bool set);

  // --- Displays -----------------------------------------------------------------------------
  void RefreshNonWalkableDisplay();
  // The map's sector drawing asks; false while there is no editor.
  static bool IsNonWalkableDisplayOn();
  // The radius (cells) the zone tool gives a new flag.
  static int32_t GetZoneRadius() { return kNewFlagRadius; }
  // The main loop's step in the editor: the position overlay's lines while it is on
  // (cEditorMainOverlay.cpp).
  static void QueueOverlay();
  // The overlay's line of a cell: its height and -1 when it is non-walkable, else 0; false off the
  // map.
  static bool CellLine(int16_t x, int16_t y, char* out, int size);

  // --- Undo ---------------------------------------------------------------------------------
  void TakeSnapshot();
  void Undo();
  void ResetUndo();
  void ClearUndo();
  int32_t GetUndoCount() const { return static_cast<int32_t>(m_snapshots.size()); }

  int16_t m_terrainId = 0;
  int16_t m_featureDisplayId = 0;
  int16_t m_buildingTypeId = 0;
  int16_t m_particleScriptId = 0;
  int16_t m_armyTypeId = 0;
  int16_t m_armySide = 0;
  // The building whose editor pane is open; the owner of a portal or site being placed.
  InstanceId m_editedBuilding = 0;
  int32_t m_buildingCategory = CATEGORY_LAIR;
  int32_t m_buildingOp = BUILDING_ADD;
  int32_t m_featureOp = OP_ADD;
  int32_t m_particleOp = OP_ADD;
  int32_t m_characterOp = OP_ADD;
  int32_t m_flagOp = OP_ADD;
  bool m_undoOn = false;
  bool m_snapshotArmed = false;
  bool m_overlayOn = false;
  bool m_nonWalkableDisplay = false;

private:
  // After a portal or a site is placed, or on leaving their placement: back to editing the owner.
  void ReturnToOwner(int32_t category);
  // The end of every height brush: automatic texturing when the terrain pane has it on, then
  // the refresh of the square.
  void FinishHeightBrush(int16_t x, int16_t y, int16_t radius, int16_t textureRadius);
  // The add of buildings and armies: displays to show, a cell and the ghost's placement test
  // there, then the step and the placement.
  void AddWithGhost(int16_t x, int16_t y, void (cEditorMain::*place)(int16_t, int16_t));
  // Lighten (sign 1) and darken (sign -1).
  void ShadeTerrain(int16_t x, int16_t y, int16_t radius, int16_t amount, int32_t sign);
  // A choice of a pane: stored, then the ghost follows it.
  template <class V>
  void Choose(V& field, V value) {
    field = value;
    UpdatePlacementGhost();
  }

  std::vector<std::unique_ptr<cMemoryFile>> m_snapshots;
  // Smoothing's results, computed from the heights before the brush; kept between steps.
  std::vector<int32_t> m_smoothed;
};

// The square of radius r around (x, y) clipped to a map of width by height cells.
struct BrushSquare {
  int16_t lowX, lowY, highX, highY;
  static BrushSquare Around(int16_t x, int16_t y, int32_t r, int16_t width, int16_t height);
  bool Empty() const { return lowX > highX || lowY > highY; }
};
