/*
 * Owns the fonts, their glyph faces and glyph archives, and a fixed queue of text to draw. Load
 * reads the font list from an ini file, gives fonts with the same picture and size one face, and
 * attaches archives of extra characters. Measuring calls go from font index to face and give 0 or
 * false when either is missing. QueueText resolves the colours and copies the text, so the caller
 * need not keep its buffer; FlushText later draws the requests in order and empties the queue.
 */
#include "Framework/Text/cFontSystem.h"

#include "Engine/ilib/TextPtr.h"
#include "Framework/Base/cIniFile.h"
#include "Framework/Text/GlyphArchive.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Framework/Text/cFace.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

const int kMaxPath = 259;
// Font, face and archive counts are 16-bit.
const int kMaxCount = 32767;

// Slot layout for the face whose picture has the same File; needed only while Load runs.
struct SlotedFaceInfo {
  cString File;
  int16_t X = 0, Y = 0, Width = 0, Height = 0, SlotWidth = 0, SlotHeight = 0;
};

// Keeps the low 8 bits rather than clamping: 300 becomes 44.
uint8_t Byte(int v) { return static_cast<uint8_t>(v); }
int16_t Short(int v) { return static_cast<int16_t>(v); }

// Sections count from 1 and font indexes from 0, so font 0 is read from FONT.1.
cString Section(const char* name, int number) {
  cString s;
  s.Format("%s.%d", name, number);
  return s;
}

// The keys <prefix>Red, <prefix>Green, <prefix>Blue and <prefix>Alpha of a section, in that order.
void ReadChannels(cIniFile& ini, const cString& section, const char* prefix, const cString& fallback,
                  uint8_t* const channels[4]) {
  // The order must match the channel arrays that Load builds.
  static const char* const kNames[4] = {"Red", "Green", "Blue", "Alpha"};
  for (int i = 0; i < 4; ++i) {
    cString key;
    key.Format("%s%s", prefix, kNames[i]);
    *channels[i] = Byte(ini.GetInt(section, key, fallback));
  }
}

}  // namespace

void CopyWholeCharacters(char* out, const char* text, int limit) {
  const int unit = text_unit_size();
  int used = 0;
  TextPtr p(text);
  while (p.get() != 0) {
    TextPtr next = p;
    next.next();
    const int bytes = static_cast<int>(next.ptr() - p.ptr());
    // With limit 5 and 2-byte characters, two are copied; the third would reach 6, so the
    // terminator goes at 4.
    if (used + bytes > limit) break;
    std::memcpy(out + used, p.ptr(), static_cast<size_t>(bytes));
    used += bytes;
    p = next;
  }
  std::memset(out + used, 0, static_cast<size_t>(unit));
}

void cFontSystem::DestroyInstance() {
  if (cFontSystem* fonts = Singleton<cFontSystem>::Peek()) fonts->Unload();
  Singleton<cFontSystem>::Destroy();
}

cFontSystem::cFontSystem()
    : m_FontCount(0),
      m_FaceCount(0),
      m_Fonts(nullptr),
      m_Faces(nullptr),
      m_ArchiveCount(0),
      m_Archives(nullptr),
      m_QueueCount(0),
      m_Loaded(0) {
  std::memset(m_Queue, 0, sizeof(m_Queue));
}

cFontSystem::~cFontSystem() { Unload(); }

bool cFontSystem::Load(const char* path) {
  if (!path || std::strlen(path) > static_cast<size_t>(kMaxPath)) return false;
  cIniFile ini(16);
  if (!ini.Open(path, false, false, true, false)) return false;
  const cString empty("");
  const cString full("255");
  const cString zero("0");
  const int fontCount = ini.GetInt("FONTSYSTEM", "NumFonts", empty);
  const int slotedCount = ini.GetInt("FONTSYSTEM", "SlotedFace", empty);
  // Counts from the file are checked before anything is allocated or changed.
  if (fontCount < 0 || fontCount > kMaxCount || slotedCount < 0 || slotedCount > kMaxCount) return false;

  FontInfo* fonts = new (std::nothrow) FontInfo[fontCount > 0 ? fontCount : 1];
  if (!fonts) return false;
  // Up to here a failure leaves the previous fonts in place. From here they are gone, and running
  // out of memory for the arrays or a face leaves the system empty.
  Unload();
  m_Fonts = fonts;
  m_FontCount = Short(fontCount);

  const int screenWidth = VorlDisplayLink::GetScreenWidth();
  int extended = 0;
  for (int i = 0; i < fontCount; ++i) {
    FontInfo& f = m_Fonts[i];
    const cString section = Section("FONT", i + 1);
    f.PointSize = ini.GetInt(section, "PointSize", empty);
    f.Baseline = ini.GetInt(section, "Baseline", empty);
    uint8_t* const colour[4] = {&f.ColorRed, &f.ColorGreen, &f.ColorBlue, &f.ColorAlpha};
    ReadChannels(ini, section, "Color", empty, colour);
    f.LineHeight = ini.GetInt(section, "LineHeight", empty);
    f.File = ini.GetValue(section, "File", empty);
    f.ExtendFile = ini.GetValue(section, "ExtendFile", empty);
    uint8_t* const extend[4] = {&f.ExtendRed, &f.ExtendGreen, &f.ExtendBlue, &f.ExtendAlpha};
    // The fallback of 255 changes nothing when QueueText multiplies: v * 255 / 255 is v.
    ReadChannels(ini, section, "Extend", full, extend);
    f.ExtendYOffset = ini.GetInt(section, "ExtendYOffset", zero);
    const cString scale = ini.GetValue(section, "Scale", empty);
    f.Scale = scale.Compare("on", false) == 0 ? 1 : 0;
    // Scaled sizes are relative to a screen 1024 wide: at 1280 a 16 becomes 20, and at 800 a 14
    // becomes 10 and is raised to 12. This must come before faces are shared, because the final
    // size is compared there.
    if (f.Scale && screenWidth != 1024) {
      f.PointSize = f.PointSize * screenWidth / 1024;
      if (f.PointSize < 12) f.PointSize = 12;
    }
    if (!f.ExtendFile.IsEmpty()) ++extended;
  }

  // Fonts with the same picture at the same size share a face.
  int faces = 0;
  for (int i = 0; i < fontCount; ++i) {
    FontInfo& f = m_Fonts[i];
    // Looks for the earliest font that matches. Files A, B, A at one size get faces 0, 1, 0.
    int j = 0;
    while (j < i && !(m_Fonts[j].File.Compare(f.File, false) == 0 && m_Fonts[j].PointSize == f.PointSize)) ++j;
    f.FaceIndex = j < i ? m_Fonts[j].FaceIndex : faces++;
  }

  std::vector<SlotedFaceInfo> sloted(static_cast<size_t>(slotedCount));
  for (int i = 0; i < slotedCount; ++i) {
    SlotedFaceInfo& s = sloted[static_cast<size_t>(i)];
    const cString section = Section("SLOTEDFACE", i + 1);
    s.File = ini.GetValue(section, "File", empty);
    s.X = Short(ini.GetInt(section, "X", empty));
    s.Y = Short(ini.GetInt(section, "Y", empty));
    s.Width = Short(ini.GetInt(section, "Width", empty));
    s.Height = Short(ini.GetInt(section, "Height", empty));
    s.SlotWidth = Short(ini.GetInt(section, "SlotWidth", empty));
    s.SlotHeight = Short(ini.GetInt(section, "SlotHeight", empty));
  }

  m_Faces = new (std::nothrow) cFace*[faces > 0 ? faces : 1]();
  m_Archives = new (std::nothrow) GlyphArchive*[extended > 0 ? extended : 1]();
  if (!m_Faces || !m_Archives) {
    Unload();
    return false;
  }
  m_ArchiveCount = 0;
  for (int k = 0; k < faces; ++k) {
    cFace* face = new (std::nothrow) cFace();
    if (!face) {
      Unload();
      return false;
    }
    m_Faces[k] = face;
    // Raised as each face is stored, so that Unload deletes exactly those that exist.
    m_FaceCount = Short(k + 1);
    // The search needs no bound: every number below faces was given to at least one font.
    int l = 0;
    while (m_Fonts[l].FaceIndex != k) ++l;
    const FontInfo& first = m_Fonts[l];
    face->Load((first.File + ".xml").GetText(), (first.File + ".tga").GetText());
    // The first font on this face with an ExtendFile decides the offset and archive for all fonts
    // sharing it. No font before l uses the face, so the search starts there.
    int m = l;
    while (m < fontCount && !(m_Fonts[m].FaceIndex == k && !m_Fonts[m].ExtendFile.IsEmpty())) ++m;
    if (m >= fontCount) continue;
    const FontInfo& ext = m_Fonts[m];
    face->SetExtendedYOffset(Short(ext.ExtendYOffset));
    GlyphArchive* archive = nullptr;
    // Faces naming the same archive share one object, owned by m_Archives.
    for (int a = 0; a < m_ArchiveCount && !archive; ++a)
      if (m_Archives[a]->GetName().Compare(ext.ExtendFile, false) == 0) archive = m_Archives[a];
    if (!archive) {
      archive = new (std::nothrow) GlyphArchive();
      if (!archive) continue;
      // An archive that cannot be read gives its faces no extra characters.
      if (!archive->Load(ext.ExtendFile.GetText()) || m_ArchiveCount >= extended) {
        delete archive;
        continue;
      }
      m_Archives[m_ArchiveCount++] = archive;
    }
    // The first slot entry for the picture is used. Without one the archive stays loaded but is
    // not attached to this face.
    for (const SlotedFaceInfo& s : sloted) {
      if (s.File.Compare(first.File, false) != 0) continue;
      face->AttachGlyphArchive(archive);
      face->SetupSlots(s.X, s.Y, s.Width, s.Height, s.SlotWidth, s.SlotHeight);
      break;
    }
  }
  m_Loaded = 1;
  return true;
}

// Also tidies up after a Load that failed half-way. Pointers and counts are reset so that a second
// call, such as the destructor's, frees nothing twice. Queued requests stay.
void cFontSystem::Unload() {
  if (m_Archives)
    for (int i = 0; i < m_ArchiveCount; ++i) delete m_Archives[i];
  delete[] m_Archives;
  m_Archives = nullptr;
  if (m_Faces)
    for (int i = 0; i < m_FaceCount; ++i) delete m_Faces[i];
  delete[] m_Faces;
  m_Faces = nullptr;
  delete[] m_Fonts;
  m_Fonts = nullptr;
  m_FontCount = 0;
  m_FaceCount = 0;
  m_ArchiveCount = 0;
  m_Loaded = 0;
}

const FontInfo* cFontSystem::GetFontInfo(int16_t font) const { return Valid(font) ? &m_Fonts[font] : nullptr; }

cFace* cFontSystem::GetFace(int16_t face) const {
  return m_Faces && face >= 0 && face < m_FaceCount ? m_Faces[face] : nullptr;
}

cFace* cFontSystem::GetFontFace(int16_t font) const {
  return Valid(font) ? GetFace(Short(m_Fonts[font].FaceIndex)) : nullptr;
}

// The text is only tested for null; the result is the face's height whatever the text says.
int32_t cFontSystem::GetFontHeight(int16_t font, const char* text) {
  cFace* face = text ? GetFontFace(font) : nullptr;
  return face ? face->GetHeight() : 0;
}

int32_t cFontSystem::GetTextWidth(int16_t font, const char* text) {
  cFace* face = text ? GetFontFace(font) : nullptr;
  return face ? face->GetTextWidth(text) : 0;
}

bool cFontSystem::AdvanceChar(int16_t font, uint32_t c, int n, int x, int* pen, int* right) {
  cFace* face = GetFontFace(font);
  return face ? face->AdvanceChar(c, n, x, pen, right) : false;
}

void cFontSystem::ReleaseFaces() {
  for (int i = 0; m_Faces && i < m_FaceCount; ++i) m_Faces[i]->ReleaseTexture();
}

void cFontSystem::RestoreFaces() {
  for (int i = 0; m_Faces && i < m_FaceCount; ++i) m_Faces[i]->LoadTexture();
}

int16_t cFontSystem::CheckFont(int16_t font) const { return Valid(font) ? 0 : -1; }

int16_t cFontSystem::QueueText(int16_t font, const char* text, int32_t x, int32_t y, uint8_t alpha, int16_t red,
                               int16_t green, int16_t blue) {
  if (!Valid(font) || m_QueueCount >= kMaxQueued) return -1;
  const FontInfo& f = m_Fonts[font];
  TextDrawRequest& r = m_Queue[m_QueueCount];
  r.font = font;
  r.x = x;
  r.y = y;
  // Request and font alpha multiply: 128 with a font alpha of 200 gives 25600 / 255 = 100.
  r.alpha = Byte(alpha * f.ColorAlpha / 255);
  r.red = red == -1 ? f.ColorRed : Byte(red);
  r.green = green == -1 ? f.ColorGreen : Byte(green);
  r.blue = blue == -1 ? f.ColorBlue : Byte(blue);
  // Starts from the colour resolved above, so a red of -1 uses the font's red here too: 200 with
  // ExtendRed 128 gives 100.
  r.extendRed = Byte(r.red * f.ExtendRed / 255);
  r.extendGreen = Byte(r.green * f.ExtendGreen / 255);
  r.extendBlue = Byte(r.blue * f.ExtendBlue / 255);
  r.extendAlpha = Byte(r.alpha * f.ExtendAlpha / 255);
  // The limit leaves room for the terminator unit; a longer text is cut at a whole character.
  CopyWholeCharacters(r.text, text ? text : "", static_cast<int>(sizeof(r.text)) - text_unit_size());
  ++m_QueueCount;
  return 0;
}

void cFontSystem::FlushText() {
  const bool wasOpen = VorlDisplayLink::InSpriteBatch();
  // An open sprite batch is closed first, because each request runs its own Begin and End, and is
  // opened again afterwards.
  if (wasOpen) VorlDisplayLink::EndSprites();
  ID3DXSprite* sprite = VorlDisplayLink::GetSprite();
  for (int i = 0; i < m_QueueCount; ++i) {
    const TextDrawRequest& r = m_Queue[i];
    // The fonts may have been reloaded since the request was queued.
    cFace* face = GetFontFace(r.font);
    if (!face) continue;
    const uint8_t colour[4] = {r.red, r.green, r.blue, r.alpha};
    const uint8_t extend[4] = {r.extendRed, r.extendGreen, r.extendBlue, r.extendAlpha};
    if (sprite) sprite->Begin(D3DXSPRITE_ALPHABLEND);
    face->DrawText(static_cast<float>(r.x), static_cast<float>(r.y), r.text, colour, extend);
    if (sprite) sprite->End();
  }
  // Requests whose face is gone are dropped too, not kept for the next flush.
  m_QueueCount = 0;
  if (wasOpen) VorlDisplayLink::BeginSprites();
}
