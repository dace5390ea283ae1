// What the mini-map takes from subsystems that are not built yet, under their owners' own
// names. The bodies in StratMapNeeds.cpp are minimal stand-ins that do no work they cannot do:
//   the HUD's notification panel (cNotificationPanel), whose notices and pings the mini-map
//   points at and which the input handler's keys post to;
//   the army's garrison (the building that holds a garrisoned army);
//   the flag instance manager's list of flags (editor).
// Tests play a missing owner's part through g_StratMapNeeds.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"

class cArmyInstance;

// --- The HUD's notification panel -----------------------------------------------------------
struct cNotificationPanel {
  struct Notice {
    uint8_t hasCell;
    GridPos cell;
    uint8_t hasObject;
    int32_t objectId;
    uint32_t startTime;  // timeGetTime, milliseconds
  };
  struct Ping {
    GridPos cell;
    uint32_t startTime;
    uint32_t endTime;
  };
  // Null: the panel exists only in a running game, and the HUD does not exist yet.
  static cNotificationPanel* GetInstance();
  // A notice with a title and a body text.
  static void AddMessage(const char* title, const char* body);
  // Around a resolution change (bodies in Game/Session/LevelLoaderNeeds.cpp).
  static void Show();
  static void Hide();
  VectorDynArray<Notice> m_notices;
  VectorDynArray<Ping> m_pings;
};

// --- Armies ---------------------------------------------------------------------------------
// The id of the building that holds a garrisoned army; negative for none. No army garrisons
// until the armies can enter buildings.
int16_t ArmyGarrisonBuilding(const cArmyInstance* army);

// --- Flags ----------------------------------------------------------------------------------
// Hands the cell of each flag of the flag instance manager's list, in list order, to visit.
// There are no flags until the flag manager exists.
void ForEachFlagCell(void (*visit)(GridPos cell, void* user), void* user);

// The doubles: a test fills what it plays.
struct StratMapNeeds {
  cNotificationPanel* notificationPanel = nullptr;
  int16_t (*garrisonBuilding)(const cArmyInstance* army) = nullptr;
  void (*forEachFlagCell)(void (*visit)(GridPos cell, void* user), void* user) = nullptr;
};
extern StratMapNeeds g_StratMapNeeds;
