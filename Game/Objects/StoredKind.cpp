/*
 * Asks the scenario loader whether its load kind is 1.
 */
#include "Game/Objects/StoredKind.h"

#include "Game/Session/cScenarioLoader.h"

bool SavedGameStream() { return cScenarioLoader::GetInstance()->m_loadKind == 1; }
