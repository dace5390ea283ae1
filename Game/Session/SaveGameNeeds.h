// What a saved game takes from subsystems that are not built yet, under their owners' names.
// The owners whose other stand-ins are declared elsewhere have their saved-game blocks declared
// there too (cStatisticsManager and EventManager in VQRMainNeeds.h, cDemonstoneManager in
// ObjectsNeeds.h, cMissileInstanceManager in MapNeeds.h, cMoraleManager and cCampaignData in
// LevelLoaderNeeds.h); every body is in SaveGameNeeds.cpp. Until its owner exists a block holds
// nothing: its Save writes no byte and its Load reads none, so a file written now reads back
// whole now. Each notes its call (needs_call), which costs nothing while tracing is off.
#pragma once

#include <cstdint>

#include "Game/Session/LevelLoaderNeeds.h"

class cFile;

// The HUD's resource bar.
struct cResourcesPanel {
  // Around a resolution change (bodies in LevelLoaderNeeds.cpp).
  static void Show();
  static void Hide();
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
