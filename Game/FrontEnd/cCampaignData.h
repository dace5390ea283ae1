// The chapters and episodes of the campaign being played, and its progress.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Scenario/StoredFields.h"

class cFile;

struct cCampaignData {
  // The scenario file of the current episode of the current chapter; empty when none is known.
  static std::string GetCurrentEpisodePath();
  static void DestroyInstance();
  // The campaign's progress in a saved game.
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);
  // Reads the campaign named by the stored key again and rebuilds its progress lists.
  static void Reload();
};
