// The live objects of a scenario: the buildings its option records make (in the editor each
// record becomes exactly its building, in a game the records are read with the die), the armies
// and buildings sections of its file, and what the editor's placement tool adds and removes.
// The scenario model keeps the records and names no live object; this side of the level makes
// the objects from them and keeps record and building linked both ways (the record holds the
// building's id, the building the record's list index).
#pragma once

#include <cstdint>
#include <memory>

#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/cEditorScenarioData.h"

class cArmyInstance;
class cBuildingInstance;
class cFile;
struct StoredContext;

class cScenarioObjects {
public:
  explicit cScenarioObjects(cEditorScenarioData& data) : m_data(data) {}

  // --- The file's sections of live objects -------------------------------------------------
  // Removes every building and makes them again from the option records; reads nothing.
  void RebuildBuildings(const StoredContext& at);
  // Removes every army, then reads the armies section.
  int16_t ReloadArmies(cFile& stream, const StoredContext& at);
  // A damaged armies section is refused and the armies it made are removed again.
  int16_t LoadArmies(cFile& stream, const StoredContext& at);
  int16_t SaveArmies(cFile& stream, const StoredContext& at);
  int16_t SaveBuildings(cFile& stream, const StoredContext& at);
  // Stops at a record no building can read (an unknown kind, a taken slot).
  int16_t LoadBuildings(cFile& stream, const StoredContext& at);

  // --- Building set-up from the option records ---------------------------------------------
  void SetupGameBuildings();
  void SetupEditorBuildings();
  bool PlaceBuilding(int32_t index);
  void AssignStartCities();

  // --- Editor placement --------------------------------------------------------------------
  // The new building, linked both ways with its new record; null leaves neither behind. What is
  // placed takes the scenario's placement heading.
  cBuildingInstance* AddCity(int16_t type, int16_t side, GridPos cell);
  cBuildingInstance* AddLair(int16_t type, int16_t side, GridPos cell);
  cBuildingInstance* AddVillage(int16_t type, int16_t side, GridPos cell);
  cBuildingInstance* AddDemonStone(int16_t type, int16_t side, GridPos cell);
  cBuildingInstance* AddStrategicPoint(int16_t type, int16_t side, GridPos cell);
  cBuildingInstance* AddSite(int16_t type, int16_t side, InstanceId parent, GridPos cell);
  cBuildingInstance* AddPortal(int16_t type, int16_t side, InstanceId parent, GridPos cell);
  cArmyInstance* AddArmy(int16_t type, int16_t side, GridPos cell);
  void DeleteArmy(InstanceId id);
  void RemoveBuilding(InstanceId id);

private:
  // The set-up's passes, one kind each.
  void SetupGameCity(int32_t index, cCityOptions& record);
  void SetupGameLair(int32_t index, cLairOptions& record);
  void SetupGameVillage(int32_t index, cVillageOptions& record);
  void SetupGameSite(int32_t index, cSiteOptions& record);
  void SetupGamePortal(int32_t index, cPortalOptions& record);
  void FinishGameBuilding(int32_t index, cBuildingInstance* building);
  // A site or portal made for record `index`: attached to its parent, then placed.
  void FinishAttachedBuilding(int32_t index, cBuildingInstance* parent, cBuildingInstance* building);
  // Heading and cell of record `index` for its building; a building that does not fit is
  // deleted and the record marked not placed.
  bool PlaceRecordBuilding(int32_t index, cBuildingInstance* building);
  int16_t StartAge() const;

  // The building of a kind by type, side and requested id; null when none could be made.
  static cBuildingInstance* MakeBuilding(int32_t kind, int16_t type, int16_t side, InstanceId id);
  // The common steps of the Add family.
  cBuildingInstance* AddBuilding(std::unique_ptr<cBuildingOptions> record, int16_t type, int16_t side,
                                 InstanceId parent, GridPos cell);

  cEditorScenarioData& m_data;
};
