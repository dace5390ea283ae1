// What a building takes from parts of the game that are not built yet, under their owners'
// own names. The bodies in BuildingNeeds.cpp are minimal stand-ins that note their call, do no
// work they cannot do and report failure where a result is asked. Each owner replaces its part:
//   the production queue (cProductionInfo);
//   the per-building record of the computer player (cBuildingAI: its step and its answer to
//   attacks; its placement, removal and side change are built, in Game/AI/cBuildingAI.cpp);
//   the garrison's unit groups (UnitGroupManager);
//   the rally lines and the repair crown of the HUD (cAnimatedLine, cCrownPanel);
//   the techs researched for one building (completed again after a load);
//   the editor scenario's removal of a building (cEditorScenarioData::RemoveBuilding);
//   the building's looping sounds (the sound manager);
//   the construction sparkle effect and the event scripts run through the script host;
//   for garrisons, capture and selection: the unit groups (UnitGroup), the notification panel,
//   the game's sound player, the selection manager, the production panel and the editor
//   scenario's building records;
//   the city, village and mercenary camp kinds' attitudes and ambassador prices, the portal
//   kind's previous portal;
//   for neutral production: the queue's items, what the building sees (cVisibleUnitsPool) and
//   the armies' promotion.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cFile;
class cArmyInstance;
class cBuildingInstance;
class ParticleEffect;
struct ProductionOption;

// A building's production queue. Until it is built no item can be queued, so its record holds
// only the number of queued items, always 0.
class cProductionInfo {
public:
  void Step(int32_t time);
  void CancelAll();
  // Queues one item of the option; false when it was not queued.
  bool AddItem(const ProductionOption& option);
  int16_t GetItemCount() const { return m_itemCount; }
  bool Save(cFile& stream, int32_t version) const;
  // False for a stored queue with items: they cannot be read yet.
  bool Load(cFile& stream, int32_t version);

  int32_t m_ownerId = -1;
  int16_t m_ownerSide = 8;
  GridPos m_origin;
  int16_t m_itemCount = 0;
};

// The computer player's record of one building.
class cBuildingAI {
public:
  void Step(int32_t time);
  void OnPlaced(cBuildingInstance* building);
  void OnRemoved(cBuildingInstance* building);
  void OnSideChange(int16_t newSide, int16_t oldSide);
  // True when the computer player answers the attack.
  bool OnAttacked(int32_t attackerId);
};

// A group of armies of the army code; a garrison is one. Until the army code exists no group
// holds anyone.
class UnitGroup {
public:
  virtual ~UnitGroup() = default;
  virtual int16_t GetCount() const { return 0; }
  // Null for an index outside the group or a member that no longer exists.
  virtual cArmyInstance* GetUnit(int16_t) const { return nullptr; }
  virtual void AddUnit(int32_t) {}
  virtual void RemoveUnit(int32_t) {}
  virtual void RemoveEntry(int16_t) {}
};

struct UnitGroupManager {
  static UnitGroupManager* GetInstance();
  // The new group's id; -1 while no group can be made.
  int32_t CreateGroup();
  void DeleteGroup(int32_t groupId);
  // Null for an id that names no group.
  UnitGroup* GetGroup(int32_t groupId);
  static bool SaveGroup(cFile& stream, int32_t groupId, int32_t version);
  // False: no group can be read yet.
  static bool LoadGroup(cFile& stream, int32_t groupId, int32_t version);
};

// An animated line from one world point to another, drawn by the HUD.
class cAnimatedLine {
public:
  void SetEnds(const float start[3], const float end[3]);
  void Draw();
  float m_start[3] = {0.0f, 0.0f, 0.0f};
  float m_end[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_animated = 1;
  uint8_t m_visible = 0;
};

// The crown the HUD shows over a building while it is repaired.
class cCrownPanel {
public:
  explicit cCrownPanel(cBuildingInstance* building);
  void Show(bool on);
  uint8_t m_shown = 0;
};

struct BuildingNeeds {
  // A looping sound of the building in that variant; -1 when none could be started.
  static int16_t StartLoopSound(cBuildingInstance* building, int32_t variant);
  static void RefreshLoopSound(int16_t handle);
  static void StopLoopSound(int16_t handle);
  // The "SwirlingSparkle" effect at a point with its emission area; null when it cannot be made.
  static ParticleEffect* CreateConstructionEffect(const float position[3], float area);
  static void StopConstructionEffect(ParticleEffect* effect);
  // A named event script of the building's own or its type's; false when it did not run.
  static bool RunScript(const char* function, int32_t a, int32_t b, int32_t c, int argc);
  // The notice "[CONSTRUCTION_COMPLETE]" for the local player at a cell.
  static void ShowConstructionComplete(cBuildingInstance* building);
  // Whether the stream being read or written is a saved game (the level loader's flag); a
  // scenario file without the loader.
  static bool IsSavedGame();
  // The game has ended (cVictoryConditions): no side scores any more.
  static bool IsGameOver();
  // The name of a tech (kind 2) or spell (kind 3) by id; null when unknown.
  static const char* ProductionItemName(int kind, int32_t id);
  // The production queue's first queued unit; false when there is none.
  static bool FirstQueuedUnit(const cBuildingInstance* building, int16_t* typeId);
  // The per-side attitudes and ambassador prices of the city, village and mercenary camp kinds.
  static void RollAttitudes(cBuildingInstance* building);
  static void UpdateAmbassadorCosts(cBuildingInstance* building);

  // A notice to the local player (cNotificationPanel::AddMessage, or AddMessageAtCell when a
  // cell is given).
  static void PostNotice(const char* text, const GridPos* cell);
  // The game's sound player: a sample at a world position, an interface sample, and the
  // building's selection sound (the new handle, -1 when none played).
  static void PlayWorldSound(const char* file, const float position[3]);
  static void PlayScreenSound(const char* file);
  static int32_t PlaySelectSound(cBuildingInstance* building, int32_t previous);
  // The destruction sound chosen by the building's kind (cvqrSoundManager).
  static void PlayDestroyedSound(cBuildingInstance* building);
  // The selection manager: the selection cleared, then refreshed.
  static void ClearSelection();
  static void UpdateSelection();
  // The production panel shows this building (null: none).
  static void ShowProductionBuilding(cBuildingInstance* building);
  // The editor scenario's building record at that index takes the side.
  static void SetEditorBuildingSide(int16_t index, int16_t side);
  // The portal kind's own step when it dies.
  static void PortalDeath(cBuildingInstance* building);
  // The selections panel re-evaluates the selected unit's buttons (cSelectionsPanel).
  static void RefreshUnitButtons();
  // The portal kind's record of the portal it levelled up from (cPortalInstance).
  static void SetPreviousPortal(cBuildingInstance* portal, int32_t previousId);
  // What the building sees (cVisibleUnitsPool::FindVisibleUnits): the counts of its second and
  // third lists of allied objects; false, both 0, when nothing could be looked at.
  static bool CountVisibleAllies(cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond);
  // A free promotion of an army to its next level (cMapObjectActiveInstance::Promote); false
  // when none was made.
  static bool PromoteFree(cArmyInstance* army);
};

// The doubles: a test fills what it plays.
struct BuildingNeedsHooks {
  bool (*isSavedGame)() = nullptr;
  bool (*gameOver)() = nullptr;
  int16_t (*startLoopSound)(cBuildingInstance* building, int32_t variant) = nullptr;
  bool (*firstQueuedUnit)(const cBuildingInstance* building, int16_t* typeId) = nullptr;
  int32_t (*createGroup)() = nullptr;
  void (*deleteGroup)(int32_t groupId) = nullptr;
  UnitGroup* (*getGroup)(int32_t groupId) = nullptr;
  void (*notice)(const char* text, const GridPos* cell) = nullptr;
  void (*script)(const char* function, int32_t a, int32_t b, int32_t c, int argc) = nullptr;
  bool (*addItem)(cProductionInfo* queue, const ProductionOption& option) = nullptr;
  bool (*visibleAllies)(cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond) = nullptr;
  bool (*promote)(cArmyInstance* army) = nullptr;
};
extern BuildingNeedsHooks g_BuildingNeeds;
