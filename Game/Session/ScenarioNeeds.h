// What the scenario model, its sides and building option records take from subsystems that are
// not built yet, under those subsystems' own names. The bodies in ScenarioNeeds.cpp are minimal
// stand-ins, each replaced by its owner:
//   the computer players (SideManager's per-side players), declared with their other
//   stand-ins in Game/VQRMain/VQRMainNeeds.h;
// No stand-in reports work it did not do: what cannot be done fails or changes nothing, and
// each stand-in notes its call (needs_call).
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Map/GridPos.h"

class cFile;
