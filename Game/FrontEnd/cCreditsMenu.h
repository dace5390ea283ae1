// The credits: lines read from "Credits.xml" in the current language's folder scroll up the
// middle of the screen, one pixel every 30 ms, fading in and out at the edges of a fixed band,
// until the last line has left the band; then the screen closes by itself. The screen's
// button (code 0) ends them at once.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

class cAssetFont;

struct CreditsLine {
  enum { kNormal = 0, kHeading = 1, kBig = 2 };
  cString text;
  CreditsLine* next = nullptr;
  uint8_t type = kNormal;
  uint8_t red = 255, green = 255, blue = 255;
};

// A line inside the band in this frame: where it is drawn and how opaque.
struct CreditsShownLine {
  const CreditsLine* line;
  int32_t y;
  uint8_t alpha;
};

template <class T>
class Singleton;

class cCreditsMenu : public cVorlMenu, public SingletonBase<cCreditsMenu> {
public:
  enum { kStartOffset = 550, kLineHeight = 16, kBandTop = 150, kBandBottom = 550, kFadeHeight = 16, kStepMs = 30 };
  enum { kCentreX = 512 };

  ~cCreditsMenu() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;
  // One frame: draws the lines in the band, closes the screen when none is left in it, and
  // moves the text up one pixel per 30 ms of the given time.
  int16_t Draw(uint32_t time) override;

  // The lines inside the band at the current scroll offset, in order; writes at most max of
  // them and returns how many there are.
  int32_t ShownLines(CreditsShownLine* out, int32_t max) const;
  // Extra space after a line of a type.
  static int32_t SpaceAfter(uint8_t type);

  int32_t m_ScrollOffset = kStartOffset;
  CreditsLine* m_Lines = nullptr;
  int32_t m_LineCount = 0;
  cAssetFont* m_Fonts[3] = {};
  uint32_t m_NextStepTime = 0;

private:
  friend class Singleton<cCreditsMenu>;
  cCreditsMenu();
  void FreeLines();
  void ReadFile();
};
