// The bar over a site that shows the result of a diplomatic or espionage attempt for a while.
#pragma once

#include <cstdint>

class cDiplomacyMessageBar {
public:
  // Replaces the bar that is up with one over the site; the icon follows the diplomacy flag.
  // False when no bar is shown.
  static bool Show(int32_t siteId, const char* text, bool diplomacy);
  static void Remove();
};
