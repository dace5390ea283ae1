/*
 * Shows one tooltip at a time, tied to the object it explains, and lends its frame to other
 * panels. A caller first calls ShowFor, which clears or replaces the tooltip, then fills it with
 * SetText or one of the SetLines forms, which set the size and build the frame and lines, and last
 * calls SetAnchor, which needs that size. Update watches the cursor and closes the tooltip once it
 * leaves the owner's rectangle. Closing destroys the instance, so a pointer to it must not be kept
 * across HideFor.
 */
#include "Game/Hud/cPopupHelp.h"

#include <algorithm>
#include <cstring>

#include "Framework/Text/cFont.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cVorlCursor.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"

namespace {

constexpr float kHideMargin = 0.8f;
constexpr int16_t kScreenMargin = 10;

// The frame's cells of "VQR Skin1.tga", row by row: source x, y, width, height.
struct FrameCell {
  int16_t x, y, w, h;
};
constexpr FrameCell kFrameCells[9] = {
    {400, 843, 6, 6},  {406, 843, 106, 6}, {512, 843, 6, 6},   {400, 849, 6, 10}, {406, 849, 106, 10},
    {512, 849, 6, 10}, {400, 859, 6, 6},   {406, 859, 106, 6}, {512, 859, 6, 6},
};

struct IconCell {
  int16_t x, y, w, h;
};
constexpr IconCell kIconCells[8] = {
    {678, 843, 21, 21}, {722, 843, 21, 21}, {634, 843, 21, 21}, {744, 843, 21, 21},
    {656, 843, 21, 21}, {700, 843, 21, 21}, {335, 859, 18, 20}, {788, 843, 21, 21},
};

// The frame piece's place and size in a panel of the given size; the frame is never smaller than
// 118 x 22, so on a smaller panel it reaches past the edges.
void FramePiece(int piece, int16_t width, int16_t height, int16_t out[4]) {
  // Corners stay 6 x 6 and the edges and middle stretch. In a 200 x 72 panel m is 188 and n is 60,
  // so piece 5, the right edge, lies at x 194, y 6 and measures 6 x 60.
  const int16_t m = static_cast<int16_t>(width - 12 > 106 ? width - 12 : 106);
  const int16_t n = static_cast<int16_t>(height - 12 > 10 ? height - 12 : 10);
  const int16_t xs[3] = {0, 6, static_cast<int16_t>(6 + m)}, ws[3] = {6, m, 6};
  const int16_t ys[3] = {0, 6, static_cast<int16_t>(6 + n)}, hs[3] = {6, n, 6};
  out[0] = xs[piece % 3];
  out[1] = ys[piece / 3];
  out[2] = ws[piece % 3];
  out[3] = hs[piece / 3];
}

// The source cell keeps its size; only the drawn size changes, which is what stretches a piece.
cFloatingImage FrameImage(int16_t skin, int piece, int16_t width, int16_t height) {
  const FrameCell& cell = kFrameCells[piece];
  return cFloatingObject::PackImage(skin, cell.x, cell.y, cell.w, cell.h, 255, 0, 0, width, height);
}

// Adds the nine pieces to the panel; the index of each goes to `indexes` when given.
void AddFrame(cFloatingPanel* panel, int16_t skin, int16_t* indexes) {
  for (int piece = 0; piece < 9; ++piece) {
    int16_t place[4];
    FramePiece(piece, panel->m_width, panel->m_height, place);
    cFloatingGraphic* graphic = new cFloatingGraphic(PackPosition(place[0], place[1]), place[2], place[3]);
    // The frame is decoration and must not take the mouse.
    graphic->m_mouseEnabled = 0;
    graphic->SetImage(FrameImage(skin, piece, place[2], place[3]));
    const int16_t index = panel->AddChild(graphic);
    // A negative index means the panel did not take the piece, so it is still ours to free.
    if (index < 0) delete graphic;
    if (indexes) indexes[piece] = index;
  }
}

}  // namespace

// A missing asset, or one naming a font the font system lacks, falls back to the first font so
// that the tooltip still measures and draws.
int16_t cPopupHelp::FontOf(const char* tag) {
  cAssetFont* asset = FindFontAsset(tag);
  if (!asset || !cFontSystem::HasInstance()) return 0;
  const int32_t index = asset->m_Index;
  return index >= 0 && index < cFontSystem::GetInstance()->GetFontCount() ? static_cast<int16_t>(index) : 0;
}

namespace {

// Gives 0 for a null text or without a font system, so a line with only an icon can be measured
// too.
int32_t TextWidth(int16_t font, const char* text) {
  if (!text || !cFontSystem::HasInstance()) return 0;
  return cFont(font).GetTextWidth(text);
}

int16_t IconWidth(int32_t icon) { return cPopupHelp::GetIconImage(icon).destWidth; }

}  // namespace

// Copies at most bytes - 1 bytes and always terminates, so `bytes` must be at least 1. A cut steps
// back over UTF-8 continuation bytes to avoid splitting a character: four bytes of "abé" into a
// buffer of 4 would cut before the last byte of "é", so only "ab" is kept.
void CopyCutText(char* out, size_t bytes, const char* from, size_t length) {
  if (length > bytes - 1) {
    length = bytes - 1;
    while (length > 0 && (static_cast<unsigned char>(from[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(out, from, length);
  out[length] = '\0';
}

cPopupHelp::cPopupHelp() : cFloatingPanel(PackPosition(0, 0), 128, 32, 0) {
  ForgetChildren();
  m_skin = cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  m_boldFont = FontOf("font_tiny heading");
  m_normalFont = FontOf("font_small");
  SetPriority(kPriority);
}

// Uses -1 because 0 is a valid child index. This has to follow every DeleteChildren, or the old
// indexes would point at whatever is added next.
void cPopupHelp::ForgetChildren() {
  std::fill(std::begin(m_frame), std::end(m_frame), int16_t{-1});
  std::fill(std::begin(m_lineTexts), std::end(m_lineTexts), int16_t{-1});
  std::fill(std::begin(m_lineIcons), std::end(m_lineIcons), int16_t{-1});
  std::fill(std::begin(m_textLines), std::end(m_textLines), int16_t{-1});
}

cPopupHelp::~cPopupHelp() { ForgetInstance(this); }

void cPopupHelp::ShowTextAt(cFloatingObject* owner, const char* text, int16_t x, int16_t y) {
  ShowFor(owner);
  cPopupHelp* tooltip = GetInstance();
  tooltip->SetText(text, 0, 0, 10, 10, 10, 10);
  const int16_t point[2] = {x, y};
  tooltip->SetAnchor(point);
}

void cPopupHelp::ShowFor(cFloatingObject* owner) {
  cPopupHelp* tooltip = GetInstance();
  // For the same owner the panel stays and only its contents go, ready to be filled again; its
  // stored rectangle is not read anew. A null owner never takes this path.
  if (tooltip->m_owner && tooltip->m_owner == owner) {
    tooltip->DeleteChildren();
    tooltip->ForgetChildren();
    return;
  }
  // Passing the current owner always matches, so the old tooltip is destroyed here and the
  // instance has to be fetched again.
  HideFor(tooltip->m_owner);
  tooltip = GetInstance();
  tooltip->m_owner = owner;
  tooltip->Show();
  // The rectangle is taken once, in screen coordinates, and Update tests the cursor against it.
  // Without an owner Update does nothing, so such a tooltip stays until HideFor(nullptr) or the
  // next ShowFor.
  if (owner) {
    const int32_t at = owner->GetScreenPosition();
    tooltip->m_ownerRect[0] = PositionX(at);
    tooltip->m_ownerRect[1] = PositionY(at);
    tooltip->m_ownerRect[2] = owner->m_width;
    tooltip->m_ownerRect[3] = owner->m_height;
  }
  tooltip->m_active = 1;
}

void cPopupHelp::HideFor(cFloatingObject* owner) {
  cPopupHelp* tooltip = GetInstance();
  // A late call from an earlier owner must not close the tooltip that now belongs to another.
  if (owner != tooltip->m_owner) return;
  tooltip->m_active = 0;
  tooltip->m_owner = nullptr;
  tooltip->Unregister();
  // OnClose destroys the instance, so nothing may use `tooltip` after it.
  tooltip->OnClose();
}

bool cPopupHelp::OnMouse(int32_t, int32_t) { return false; }

void cPopupHelp::OnClose() { DestroyInstance(); }

// The rectangle is x, y, width, height, widened by the margin on each side. For a left edge of 100
// and a width of 96, x = 99.5 and x = 196.5 still count as inside, while 99 and 197 have left.
bool cPopupHelp::CursorLeft(const int16_t rect[4], float x, float y) {
  const float left = rect[0], top = rect[1], right = left + rect[2], bottom = top + rect[3];
  return x < left - kHideMargin || y < top - kHideMargin || x >= right + kHideMargin || y >= bottom + kHideMargin;
}

void cPopupHelp::Update(uint32_t) {
  if (!m_active || !m_owner) return;
  float x = 0, y = 0;
  GetMousePositionFloat(&x, &y);
  // HideFor destroys this very panel, so it must stay the last step.
  if (CursorLeft(m_ownerRect, x, y)) HideFor(m_owner);
}

void cPopupHelp::SetAnchor(const int16_t point[2]) {
  int16_t x = point[0], y = point[1];
  // The tooltip stands above the point if there is room, else 10 below it, centred across. At 200
  // x 68, the point (500, 300) gives (400, 232); with y = 60, which is not above 78, the top goes
  // to 70.
  if (y > m_height + 10)
    y = static_cast<int16_t>(y - m_height);
  else
    y = static_cast<int16_t>(y + 10);
  x = static_cast<int16_t>(x - m_width / 2);
  m_position = PackPosition(x, y);
  ClampToScreen();
}

void cPopupHelp::ClampToScreen() {
  int16_t x = X(), y = Y();
  if (x < kScreenMargin) x = kScreenMargin;
  if (y < kScreenMargin) y = kScreenMargin;
  // Keeps the right edge at 1014 and the bottom at 758 at most, 10 pixels inside a 1024 x 768
  // screen. These tests come after the left and top ones, so they win for a panel too large for
  // both.
  if (x + m_width > 1013) x = static_cast<int16_t>(1014 - m_width);
  if (y + m_height > 757) y = static_cast<int16_t>(758 - m_height);
  m_position = PackPosition(x, y);
}

// Reads the panel's current size, so the size must be set before the call.
void cPopupHelp::BuildFrame() { AddFrame(this, m_skin, m_frame); }

// Adds the frame at the panel's present size and doesn't report the indexes. A caller that resizes
// the panel later must know the first piece's index for ResizePopupFrame.
void AddPopupFrame(cFloatingPanel* panel) {
  if (!panel) return;
  AddFrame(panel, cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga"), nullptr);
}

void ResizePopupFrame(cFloatingPanel* panel, int16_t first) {
  // The nine pieces must be consecutive children in the order AddFrame added them, since the
  // offset from `first` selects the piece.
  if (!panel || first < 0 || first + 9 > panel->m_childCount) return;
  for (int piece = 0; piece < 9; ++piece) {
    auto* graphic = dynamic_cast<cFloatingGraphic*>(panel->m_children[first + piece]);
    if (!graphic) continue;
    int16_t place[4];
    FramePiece(piece, panel->m_width, panel->m_height, place);
    graphic->m_position = PackPosition(place[0], place[1]);
    graphic->SetWidth(place[2]);
    graphic->SetHeight(place[3]);
    // The texture is taken from the image already on the piece, so the caller need not know it.
    const int16_t skin = graphic->m_images.size() > 0 ? graphic->m_images[0].texture : int16_t{-1};
    graphic->SetImage(FrameImage(skin, piece, place[2], place[3]));
  }
}

cFloatingImage cPopupHelp::GetIconImage(int32_t icon) {
  // Uses the tooltip's texture if there is one, so that asking for an icon does not create a
  // tooltip.
  const int16_t skin =
      HasInstance() ? PeekInstance()->m_skin : cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  // Icons count from 1; any other number gives an image of zero size.
  if (icon < 1 || icon > 8) return cFloatingObject::PackImage(skin, 0, 0, 0, 0, 255, 0, 0, 0, 0);
  const IconCell& cell = kIconCells[icon - 1];
  return cFloatingObject::PackImage(skin, cell.x, cell.y, cell.w, cell.h, 255, 0, 0, cell.w, cell.h);
}

// Adds 6 after an icon, 8 between parts and 20 for the side margins. Two parts, each with a
// 21-pixel icon and a 40-pixel text, make 67 + 67 + 8 + 20 = 162.
int32_t cPopupHelp::LineWidth(const Line& line) const {
  const int16_t font = line.bold ? m_boldFont : m_normalFont;
  int32_t width = 0;
  for (int i = 0; i < line.partCount; ++i) {
    const Part& part = line.parts[i];
    width += TextWidth(font, part.text);
    if (part.icon != 0) width += IconWidth(part.icon) + 6;
    if (i > 0) width += 8;
  }
  return width + 20;
}

void cPopupHelp::LayOutLines(int32_t count, const Line* lines, bool costLine) {
  m_lineCount = count;
  // A count outside 1..kLines lays out no lines, though m_lineCount still records it.
  const int n = count >= 1 && count <= kLines ? count : 0;
  int32_t widths[kLines] = {};
  int32_t widest = 0;
  for (int i = 0; i < n; ++i) {
    widths[i] = LineWidth(lines[i]);
    widest = std::max(widest, widths[i]);
  }
  // Rounds the width up to a multiple of 64, with 128 as the least: 129 to 192 give 192, and 193
  // gives 256.
  const int32_t width = widest <= 128 ? 128 : 192 + 64 * ((widest - 129) / 64);
  // Each further line reserves 20 pixels, bold or not, so three lines make 32 + 40 = 72.
  m_height = static_cast<int16_t>(n >= 1 ? 32 + 20 * (n - 1) : 0);
  m_width = static_cast<int16_t>(width);
  BuildFrame();
  int32_t y = n < 6 || costLine ? 7 : 10;
  for (int i = 0; i < n; ++i) {
    const Line& line = lines[i];
    const int16_t font = line.bold ? m_boldFont : m_normalFont;
    // The 10 is the left half of the margin LineWidth added. A line of 162 in a panel of 192
    // starts at 96 - 81 + 10 = 25, and its 142 pixels of content leave 25 on the right as well.
    int32_t x = width / 2 - widths[i] / 2 + 10;
    for (int p = 0; p < line.partCount; ++p) {
      const Part& part = line.parts[p];
      if (part.icon != 0) {
        const cFloatingImage icon = GetIconImage(part.icon);
        auto* graphic = new cFloatingGraphic(PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                                             icon.destWidth, icon.destHeight);
        graphic->m_mouseEnabled = 0;
        graphic->SetImage(icon);
        // There is one slot per line, so on a line with several parts this keeps the last icon,
        // and m_lineTexts below the last text.
        m_lineIcons[i] = AddChild(graphic);
        if (m_lineIcons[i] < 0) delete graphic;
        x += icon.destWidth + 6;
      }
      if (part.text) {
        auto* text = new cFloatingText(PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                                       static_cast<int16_t>(width - 20), 20, font, part.text);
        text->m_mouseEnabled = 0;
        m_lineTexts[i] = AddChild(text);
        if (m_lineTexts[i] < 0) delete text;
        // The steps here and after the icon must match the gaps in LineWidth, or the line would no
        // longer be centred.
        x += TextWidth(font, part.text) + 8;
      }
    }
    y += line.bold ? 20 : 16;
  }
}

// Each icon, text and bold flag becomes a line with one part; only the first `count` lines are
// used. Icon 0 means no icon and a null text adds no text widget.
void cPopupHelp::SetLines(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2,
                          const char* text2, uint8_t bold2, int32_t icon3, const char* text3, uint8_t bold3,
                          int32_t icon4, const char* text4, uint8_t bold4, int32_t icon5, const char* text5,
                          uint8_t bold5, int32_t icon6, const char* text6, uint8_t bold6, int32_t icon7,
                          const char* text7, uint8_t bold7, int32_t icon8, const char* text8, uint8_t bold8) {
  const Line lines[kLines] = {
      {{{icon1, text1}}, 1, bold1}, {{{icon2, text2}}, 1, bold2}, {{{icon3, text3}}, 1, bold3},
      {{{icon4, text4}}, 1, bold4}, {{{icon5, text5}}, 1, bold5}, {{{icon6, text6}}, 1, bold6},
      {{{icon7, text7}}, 1, bold7}, {{{icon8, text8}}, 1, bold8},
  };
  LayOutLines(count, lines, false);
}

// As SetLines, but the second line holds two icon and text pairs side by side under one bold flag.
// The cost layout starts at y = 7 even with six lines or more.
void cPopupHelp::SetLinesTwoCosts(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2a,
                                  const char* text2a, int32_t icon2b, const char* text2b, uint8_t bold2, int32_t icon3,
                                  const char* text3, uint8_t bold3, int32_t icon4, const char* text4, uint8_t bold4,
                                  int32_t icon5, const char* text5, uint8_t bold5, int32_t icon6, const char* text6,
                                  uint8_t bold6, int32_t icon7, const char* text7, uint8_t bold7, int32_t icon8,
                                  const char* text8, uint8_t bold8) {
  const Line lines[kLines] = {
      {{{icon1, text1}}, 1, bold1}, {{{icon2a, text2a}, {icon2b, text2b}}, 2, bold2},
      {{{icon3, text3}}, 1, bold3}, {{{icon4, text4}}, 1, bold4},
      {{{icon5, text5}}, 1, bold5}, {{{icon6, text6}}, 1, bold6},
      {{{icon7, text7}}, 1, bold7}, {{{icon8, text8}}, 1, bold8},
  };
  LayOutLines(count, lines, true);
}

// The same layout with three pairs on the second line.
void cPopupHelp::SetLinesThreeCosts(int32_t count, int32_t icon1, const char* text1, uint8_t bold1, int32_t icon2a,
                                    const char* text2a, int32_t icon2b, const char* text2b, int32_t icon2c,
                                    const char* text2c, uint8_t bold2, int32_t icon3, const char* text3, uint8_t bold3,
                                    int32_t icon4, const char* text4, uint8_t bold4, int32_t icon5, const char* text5,
                                    uint8_t bold5, int32_t icon6, const char* text6, uint8_t bold6, int32_t icon7,
                                    const char* text7, uint8_t bold7, int32_t icon8, const char* text8, uint8_t bold8) {
  const Line lines[kLines] = {
      {{{icon1, text1}}, 1, bold1}, {{{icon2a, text2a}, {icon2b, text2b}, {icon2c, text2c}}, 3, bold2},
      {{{icon3, text3}}, 1, bold3}, {{{icon4, text4}}, 1, bold4},
      {{{icon5, text5}}, 1, bold5}, {{{icon6, text6}}, 1, bold6},
      {{{icon7, text7}}, 1, bold7}, {{{icon8, text8}}, 1, bold8},
  };
  LayOutLines(count, lines, true);
}

void cPopupHelp::SetText(const char* text, uint8_t bold, int32_t alignment, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  left = std::max(left, 0);
  right = std::max(right, 0);
  if (!text) text = "";
  while (*text == ' ' || *text == '\t' || *text == '\v' || *text == '\f') ++text;
  // The table holds 20 lines of 255 characters: more lines are dropped, a longer line is cut.
  char lines[kTextLines][kTextLineBytes];
  int count = 0;
  for (const char* start = text;;) {
    const char* end = start;
    while (*end && *end != '\n' && *end != '\r') ++end;
    CopyCutText(lines[count++], kTextLineBytes, start, static_cast<size_t>(end - start));
    // Only a line feed leads on to another line, and a full table stops the loop before it could
    // write past the end. A text that ends in a line feed gets an empty last line.
    if (*end != '\n' || count == kTextLines) break;
    start = end + 1;
  }
  const int16_t font = bold ? m_boldFont : m_normalFont;
  const int32_t lineHeight = bold ? 20 : 16;
  int32_t widest = 0;
  for (int j = 0; j < count; ++j) widest = std::max(widest, TextWidth(font, lines[j]));
  // Two lines that each end in a line feed make three rows: in the normal font with margins of 10,
  // 16 * 3 + 10 + 10 = 68.
  m_height = static_cast<int16_t>(lineHeight * count + top + bottom);
  m_width = static_cast<int16_t>(widest + left + right);
  BuildFrame();
  const int32_t flags = alignment == 1 ? 18 : alignment == 2 ? 20 : 0;
  for (int j = 0; j < count; ++j) {
    // Every line's box is as wide as the widest line, so justification lines them up with one
    // another.
    auto* line = new cFloatingText(PackPosition(static_cast<int16_t>(left), static_cast<int16_t>(top + j * lineHeight)),
                                   static_cast<int16_t>(widest), 20, font, lines[j]);
    line->m_justification = flags;
    line->m_mouseEnabled = 0;
    m_textLines[j] = AddChild(line);
    if (m_textLines[j] < 0) delete line;
  }
}

// Reaches only lines laid out by the SetLines forms, not those of SetText. On a line with several
// parts, the last text is the one coloured; a line without text is left alone.
void cPopupHelp::SetLineColour(int16_t index, int16_t red, int16_t green, int16_t blue) {
  if (index < 0 || index >= kLines) return;
  const int16_t child = m_lineTexts[index];
  if (child < 0 || child >= m_childCount) return;
  if (auto* text = dynamic_cast<cFloatingText*>(m_children[child])) text->SetColour(red, green, blue);
}
