/*
 * Scrolls the credits of the current language through a fixed band of the screen. OnOpen resets
 * the scroll, finds the fonts and reads the file into a linked list that the screen owns; each
 * Draw asks ShownLines what lies in the band, draws it and moves the offset. An empty band closes
 * the screen, and OnClose frees the list.
 */
#include "Game/FrontEnd/cCreditsMenu.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

namespace {
// Indexed by CreditsLine's type, so the order must stay normal, heading, big.
const char* const kFontTags[3] = {"font_system", "font_button", "font_big_button"};

struct NamedColour {
  const char* name;
  uint8_t red, green, blue;
};
const NamedColour kColours[] = {{"black", 0, 0, 0},      {"red", 255, 0, 0},      {"green", 0, 255, 0},
                                {"blue", 0, 0, 255},     {"yellow", 255, 255, 0}, {"cyan", 0, 255, 255},
                                {"violet", 255, 0, 255}, {"white", 255, 255, 255}};

// A null text matches nothing, so callers may pass a missing attribute straight in.
bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// A component given as an integer attribute; kept as its low byte.
void ReadComponent(cXMLFile& xml, XmlElement* e, const char* name, uint8_t* component) {
  // A missing attribute leaves the default of 255. Values beyond a byte wrap: 300 becomes 44.
  if (const char* text = xml.GetAttribute(e, name)) *component = static_cast<uint8_t>(std::atoi(text));
}
}  // namespace

cCreditsMenu::cCreditsMenu() : cVorlMenu("Assets\\Screens\\CreditsMenu.xml") {}
cCreditsMenu::~cCreditsMenu() { FreeLines(); }

int16_t cCreditsMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 0) Close();
  return 0;
}

int16_t cCreditsMenu::OnOpen() {
  // The start offset equals the band's bottom, so the first line is already inside it, at alpha 0.
  // The first Draw therefore counts one line and does not close the screen.
  m_ScrollOffset = kStartOffset;
  for (int i = 0; i < 3; ++i) m_Fonts[i] = FindFontAsset(kFontTags[i]);
  FreeLines();
  ReadFile();
  // Zero means that no step has been taken; the first Draw then sets the time base.
  m_NextStepTime = 0;
  return 0;
}

int16_t cCreditsMenu::OnClose() {
  FreeLines();
  return cVorlMenu::OnClose();
}

// Leaves the list empty and the count 0, so it may be called again by OnOpen, OnClose or the
// destructor.
void cCreditsMenu::FreeLines() {
  while (m_Lines) {
    CreditsLine* next = m_Lines->next;
    delete m_Lines;
    m_Lines = next;
  }
  m_LineCount = 0;
}

// When the file or its root is missing the list stays empty, and the first Draw closes the screen.
void cCreditsMenu::ReadFile() {
  cString path;
  cTextLibrary::GetInstance()->GetLanguageName(path, -1);
  path.Append("\\Credits.xml");
  cXMLFile xml;
  if (!xml.SetFileName(path.GetText()) || !xml.Load()) return;
  XmlElement* root = xml.FindRoot("Credits");
  if (!root) return;
  // Points at the link to fill next, which keeps the file's order without a special case for the
  // first line.
  CreditsLine** tail = &m_Lines;
  for (XmlElement* e = xml.FirstChild(root); e; e = xml.NextChild()) {
    CreditsLine* line = new (std::nothrow) CreditsLine();
    if (!line) return;
    const char* type = xml.GetAttribute(e, "type");
    if (Is(type, "blank")) {
      line->text = " ";
    } else {
      const char* text = xml.GetText(e);
      line->text = text ? text : "";
      if (Is(type, "heading"))
        line->type = CreditsLine::kHeading;
      else if (Is(type, "big"))
        line->type = CreditsLine::kBig;
    }
    // A colour name takes precedence over the components. An unknown name leaves the line white,
    // and its components are not read.
    if (const char* colour = xml.GetAttribute(e, "color")) {
      for (const NamedColour& c : kColours) {
        if (!Is(colour, c.name)) continue;
        line->red = c.red;
        line->green = c.green;
        line->blue = c.blue;
      }
    } else {
      ReadComponent(xml, e, "red", &line->red);
      ReadComponent(xml, e, "green", &line->green);
      ReadComponent(xml, e, "blue", &line->blue);
    }
    *tail = line;
    tail = &line->next;
    ++m_LineCount;
  }
}

int32_t cCreditsMenu::SpaceAfter(uint8_t type) {
  return type == CreditsLine::kHeading ? 10 : type == CreditsLine::kBig ? 15 : 0;
}

int32_t cCreditsMenu::ShownLines(CreditsShownLine* out, int32_t max) const {
  int32_t shown = 0;
  int64_t extra = 0;
  int64_t index = 0;
  for (const CreditsLine* line = m_Lines; line; line = line->next, ++index) {
    // With the offset at 550, a heading in first place lies at 550 and the next line at 550 + 16 +
    // 10 = 576. The extra is added after y is taken, so the space falls below its own line.
    const int64_t y = index * kLineHeight + m_ScrollOffset + extra;
    extra += SpaceAfter(line->type);
    if (y < kBandTop || y > kBandBottom) continue;
    int32_t alpha = 255;
    // Fades over 16 pixels at each edge: y 151 gives 16 and y 165 gives 240, so the result always
    // fits a byte.
    if (y < kBandTop + kFadeHeight)
      alpha = static_cast<int32_t>(y - kBandTop) * 16;
    else if (y > kBandBottom - kFadeHeight)
      alpha = static_cast<int32_t>(kBandBottom - y) * 16;
    // Lines beyond max, or with a null out, are still counted, so the result may exceed what was
    // written.
    if (out && shown < max) out[shown] = {line, static_cast<int32_t>(y), static_cast<uint8_t>(alpha)};
    ++shown;
  }
  return shown;
}

int16_t cCreditsMenu::Draw(uint32_t time) {
  // The band is 401 pixels high: at most 26 lines of 16 fit in it.
  CreditsShownLine shown[32];
  const int32_t count = ShownLines(shown, 32);
  for (int32_t i = 0; i < count && i < 32; ++i) {
    const CreditsShownLine& s = shown[i];
    // A line whose font was not found is not drawn but still counts and scrolls.
    const cAssetFont* font = m_Fonts[s.line->type < 3 ? s.line->type : 0];
    if (font && font->m_Font)
      font->m_Font->DrawTextCentred(kCentreX, s.y, s.line->text.GetText(), s.alpha, s.line->red, s.line->green,
                                    s.line->blue);
  }
  // Neighbouring lines are at most 31 pixels apart, far less than the band's height, so an empty
  // band means that the last line has left it.
  if (count == 0) {
    Close();
    return 0;
  }
  // The signed difference keeps working when the millisecond clock wraps. A first frame at 1000
  // sets 1030, and the next step comes after 1060. Adding kStepMs to the old value instead of
  // taking the current time lets late frames catch up, one pixel per Draw.
  if (m_NextStepTime != 0 && static_cast<int32_t>(time - m_NextStepTime) <= kStepMs) return 0;
  m_NextStepTime = m_NextStepTime == 0 ? time + kStepMs : m_NextStepTime + kStepMs;
  --m_ScrollOffset;
  return 0;
}
