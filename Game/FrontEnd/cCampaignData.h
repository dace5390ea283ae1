// The chapters and episodes of the campaign being played, and its progress.
#pragma once

#include <cstdint>
#include <string>

class cFile;

struct cCampaignData {
  // The scenario file of the current episode of the current chapter; empty when none is known.
  static std::string GetCurrentEpisodePath();
  static void DestroyInstance();
  // The campaign's progress in a saved game.
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
  // Reads the campaign named by the stored key again and rebuilds its progress lists.
  static void Reload();
};
