// What a saved game takes from subsystems that are not built yet, under their owners' names.
// The owners whose other stand-ins are declared elsewhere have their saved-game blocks declared
// there too (cMapSelection, cStatisticsManager and EventManager in VQRMainNeeds.h,
// cSideSelection in VorlSystemNeeds.h, cDemonstoneManager in ObjectsNeeds.h,
// cMissileInstanceManager in MapNeeds.h, cMoraleManager in LevelLoaderNeeds.h); every body is in
// SaveGameNeeds.cpp. Until its owner exists a block holds nothing: its Save writes no byte and
// its Load reads none, so a file written now reads back whole now. Each notes its call
// (needs_call), which costs nothing while tracing is off.
#pragma once

#include <cstdint>

class cFile;

// The campaign's progress (the front end's campaign screens).
struct cCampaignData {
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
  // Reads the campaign named by the stored key again and rebuilds its progress lists.
  static void Reload();
};

// The HUD's resource bar.
struct cResourcesPanel {
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
