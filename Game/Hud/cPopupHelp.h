// The HUD tooltip: one small framed panel that the hover callbacks of the HUD fill with a short
// body and place beside the cursor. It belongs to at most one owner object, draws above every
// other panel, never takes the mouse, and takes itself down when the cursor leaves its owner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cPopupHelp final : public cFloatingPanel, public HudPanelInstance<cPopupHelp> {
public:
  enum { kLines = 8, kTextLines = 20, kTextLineBytes = 256, kFramePieces = 9, kPriority = 2000 };

  // Makes the tooltip belong to the owner (null: an ownerless tooltip); the same owner again keeps
  // the tooltip and its place and only empties it.
  static void ShowFor(cFloatingObject* owner);
  // Takes the tooltip down when, and only when, it belongs to the owner.
  static void HideFor(cFloatingObject* owner);
  // The usual free-text tooltip: the owner's (null: none), its lines split at line feeds,
  // anchored at a point of the virtual screen.
  static void ShowTextAt(cFloatingObject* owner, const char* text, int16_t x, int16_t y);

  ~cPopupHelp() override;
  bool OnMouse(int32_t position, int32_t button) override;
  // The auto-hide: the cursor more than a small margin outside the owner takes the tooltip down.
  void Update(uint32_t now) override;
  void OnClose() override;
  // Whether a cursor point in the virtual screen has left the owner's rectangle (x, y, width,
  // height) by the margin that lets the tooltip survive the cursor resting on the edge.
  static bool CursorLeft(const int16_t rect[4], float x, float y);

  // Places the tooltip above (or, near the top, below) a point of the virtual screen, centred.
  void SetAnchor(const int16_t point[2]);
  void ClampToScreen();
  void BuildFrame();

  // The line builders: a count, then for each of the lines 1 to 8 an icon number (0 none), a
  // text (null none) and a bold flag; lines past the count are ignored.
  void SetLines(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2, const char* text2,
                uint8_t bold2, int32_t icon3, const char* text3, uint8_t bold3, int32_t icon4, const char* text4,
                uint8_t bold4, int32_t icon5, const char* text5, uint8_t bold5, int32_t icon6, const char* text6,
                uint8_t bold6, int32_t icon7, const char* text7, uint8_t bold7, int32_t icon8, const char* text8,
                uint8_t bold8);
  // As SetLines, with two parts side by side on line 2.
  void SetLinesTwoCosts(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2a,
                        const char* text2a, int32_t icon2b, const char* text2b, uint8_t bold2, int32_t icon3,
                        const char* text3, uint8_t bold3, int32_t icon4, const char* text4, uint8_t bold4,
                        int32_t icon5, const char* text5, uint8_t bold5, int32_t icon6, const char* text6,
                        uint8_t bold6, int32_t icon7, const char* text7, uint8_t bold7, int32_t icon8,
                        const char* text8, uint8_t bold8);
  // As SetLines, with three parts side by side on line 2.
  void SetLinesThreeCosts(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2a,
                          const char* text2a, int32_t icon2b, const char* text2b, int32_t icon2c, const char* text2c,
                          uint8_t bold2, int32_t icon3, const char* text3, uint8_t bold3, int32_t icon4,
                          const char* text4, uint8_t bold4, int32_t icon5, const char* text5, uint8_t bold5,
                          int32_t icon6, const char* text6, uint8_t bold6, int32_t icon7, const char* text7,
                          uint8_t bold7, int32_t icon8, const char* text8, uint8_t bold8);
  // A free text split at line feeds; alignment 1 right, 2 centred, else left; margins in pixels.
  void SetText(const char* text, uint8_t bold, int32_t alignment, int32_t left, int32_t top, int32_t right,
               int32_t bottom);
  static cFloatingImage GetIconImage(int32_t icon);
  // The font index of a font asset; a missing asset falls back to the first font.
  static int16_t FontOf(const char* tag);
  // Colours the text of line index + 1 of the last line builder; any other index is ignored.
  void SetLineColour(int16_t index, int16_t red, int16_t green, int16_t blue);

  int16_t m_skin = -1;
  int16_t m_boldFont = 0;
  int16_t m_normalFont = 0;
  int16_t m_frame[kFramePieces];
  int16_t m_lineTexts[kLines];
  int16_t m_lineIcons[kLines];
  int16_t m_textLines[kTextLines];
  int32_t m_lineCount = 0;
  cFloatingObject* m_owner = nullptr;
  int16_t m_ownerRect[4] = {-1, -1, -1, -1};
  uint8_t m_active = 0;

  // One part of a line: an icon (0 none) and a text (null none).
  struct Part {
    int32_t icon;
    const char* text;
  };
  struct Line {
    Part parts[3];
    int partCount;
    uint8_t bold;
  };

private:
  cPopupHelp();
  friend class Singleton<cPopupHelp>;
  // The child indexes name nothing once the children are gone.
  void ForgetChildren();
  // The three line builders' one layout; line 2 may hold several parts, and then y starts at 7.
  void LayOutLines(int32_t count, const Line* lines, bool costLine);
  int32_t LineWidth(const Line& line) const;
};

// The tooltip's nine-piece frame on another panel, for its current size (nothing for null);
// ResizePopupFrame refits the nine consecutive children from `first` on.
void AddPopupFrame(cFloatingPanel* panel);
void ResizePopupFrame(cFloatingPanel* panel, int16_t first);

// Copies at most `bytes` - 1 bytes of a text of `length` bytes, never splitting a UTF-8
// character, and terminates it: a table line of fixed size cut from a longer text.
void CopyCutText(char* out, size_t bytes, const char* from, size_t length);
