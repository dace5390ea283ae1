/*
 * Defines the level's constructor and destructor where the manager types are complete, as making
 * and destroying them requires.
 */
#include "Game/Level/cLevel.h"

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cDemonstoneManager.h"

cLevel::cLevel() = default;

cLevel::~cLevel() = default;
