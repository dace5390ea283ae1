// The speech balloon beside a site that shows the result of a diplomatic or espionage attempt
// for eight seconds of the system clock (it keeps ageing while the game is paused). One at a
// time: the next replaces it.
#pragma once

#include <cstdint>

#include "Game/Hud/cAttachedPanel.h"

class cDiplomacyMessageBar final : public cAttachedPanel {
public:
  enum { kLines = 10, kLineBytes = 64, kWrapWidth = 128, kLineHeight = 16 };
  enum : uint32_t { kShowTime = 8000 };  // ms

  // Replaces the balloon that is up with one over the site; the background follows the flag.
  // False when no balloon could be shown.
  static bool Show(int32_t siteId, const char* text, bool diplomacy);
  static void Remove();
  // The balloon that is up, or null.
  static cDiplomacyMessageBar* Current();

  cDiplomacyMessageBar(cMapObjectActiveInstance* object, const char* text, bool diplomacy);
  ~cDiplomacyMessageBar() override;
  void Update(uint32_t now) override;
  void OnClose() override;

  int16_t m_skin = -1;
  int16_t m_font = 0;
  uint8_t m_diplomatic = 1;
  int16_t m_textX = 110;
  int16_t m_textTop = 0;
  int16_t m_lineHeight = kLineHeight;
  int16_t m_lineCount = 0;
  char m_lines[kLines][kLineBytes] = {};
  int16_t m_background = -1;
  int16_t m_lineTexts[kLines] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t m_expiry = 0;
};
