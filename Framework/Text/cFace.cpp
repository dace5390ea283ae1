/*
 * Measures and draws text from glyph rectangles in one texture page. Load reads the page and then
 * the XML table; characters outside the table come from an attached archive and are drawn into
 * slots of the page when first needed. m_CodeToSlot leads from a code to its slot, and a list
 * linked through m_Slots keeps the order of use. Both describe what the page holds, so they are
 * reset whenever the page is replaced or released. GetTextWidth and DrawText move the pen by the
 * same rules, which keeps measured and drawn text in step.
 */
#include "Framework/Text/cFace.h"

#include "Engine/ilib/Pixel.h"
#include "Engine/ilib/TextPtr.h"
#include "Engine/ilib/Util.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/GlyphArchive.h"
#include "Framework/Text/cVorlTexture.h"
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/win32/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

const uint32_t kUnderscore = 95;
const int kSubGlyphGrowth = 32;
// Slot numbers and links are 16-bit.
const int kMaxSlots = 32767;

// A glyph's or sub-glyph's rectangle in the texture page, from the element's attributes.
void ReadRectangle(cXMLFile& doc, XmlElement* e, Glyph& glyph) {
  // Saturated, not cut to 16 bits: a width of 40000 becomes 32767 and not a negative number, which
  // would read as no glyph.
  glyph.x = Util::saturate16(doc.GetAttributeInt(e, "x"));
  glyph.y = Util::saturate16(doc.GetAttributeInt(e, "y"));
  glyph.width = Util::saturate16(doc.GetAttributeInt(e, "width"));
  glyph.height = Util::saturate16(doc.GetAttributeInt(e, "height"));
}

D3DCOLOR Argb(const uint8_t c[4]) {
  // The bytes come as red, green, blue, alpha, while D3DCOLOR has alpha on top: {255, 128, 0, 255}
  // gives 0xFFFF8000.
  return (static_cast<D3DCOLOR>(c[3]) << 24) | (static_cast<D3DCOLOR>(c[0]) << 16) |
         (static_cast<D3DCOLOR>(c[1]) << 8) | c[2];
}

// The archive character of a code, when the archive has one with room.
bool ArchiveChar(const GlyphArchive* archive, uint32_t code, int* top, int* width, int* height,
                 const MonoBitmap** bitmap) {
  if (!archive || code < archive->GetLowestCode() || code > archive->GetHighestCode()) return false;
  // A character without width counts as missing, so the callers go on to the "_" fallback.
  return archive->GetGlyph(code, top, width, height, bitmap) && *width > 0;
}

}  // namespace

cFace::cFace()
    : m_Texture(nullptr),
      m_TextureWidth(0),
      m_TextureHeight(0),
      m_Height(0),
      m_LineHeight(0),
      m_HighestCode(0),
      m_LowestCode(0),
      m_GlyphCount(0),
      m_Glyphs(nullptr),
      m_SubGlyphCount(0),
      m_SubGlyphCapacity(0),
      m_SubGlyphs(nullptr),
      m_HighestExtendedCode(0),
      m_LowestExtendedCode(0),
      m_ExtendedCodeCount(0),
      m_CodeToSlot(nullptr),
      m_Archive(nullptr),
      m_SlotX(0),
      m_SlotY(0),
      m_SlotWidth(0),
      m_SlotHeight(0),
      m_SlotCellWidth(1),
      m_SlotCellHeight(1),
      m_SlotCount(0),
      m_LockCount(0),
      m_Slots(nullptr),
      m_LruHead(-1),
      m_LruTail(-1),
      m_ExtendedYOffset(0) {
  std::memset(m_DefaultColour, 255, sizeof(m_DefaultColour));
}

cFace::~cFace() {
  // The texture was made with new, the tables with the malloc family, so each is released in its
  // own way. The archive is not owned and stays.
  delete m_Texture;
  std::free(m_Glyphs);
  std::free(m_SubGlyphs);
  std::free(m_CodeToSlot);
  std::free(m_Slots);
}

bool cFace::Load(const char* fontDataPath, const char* texturePath) {
  m_FontDataPath = fontDataPath ? fontDataPath : "";
  m_TexturePath = texturePath ? texturePath : "";
  // Both loaders run before the results are joined, so one failing does not skip the other.
  const bool texture = LoadTexture();
  const bool data = LoadFontData();
  return texture && data;
}

bool cFace::LoadTexture() {
  delete m_Texture;
  m_Texture = new (std::nothrow) cVorlTexture();
  if (m_Texture) {
    // A face page is never evicted for the budget: its slots hold pictures drawn into it
    // that a page made again from its file would not have.
    m_Texture->SetListed(false);
    // A page is read, decoded and uploaded when it is first drawn: a screen uses few of the
    // faces, and making all of them held up the start. A face with slots needs its page now,
    // to clear the slots' region.
    m_Texture->Load(m_TexturePath.GetText(), 1, m_SlotCount > 0);
    m_TextureWidth = m_Texture->GetWidth();
    m_TextureHeight = m_Texture->GetHeight();
  }
  m_LockCount = 0;
  if (m_SlotCount > 0) ClearSlotRegion();
  // The new page has none of the slot pictures. If the old codes were kept, FindSlot would return
  // slots whose texels are blank.
  ResetSlots();
  return true;
}

bool cFace::LoadFontData() {
  cXMLFile doc;
  // Without a readable file or a FontData root, the table of an earlier load stays in place.
  // Beyond that point the old table is dropped.
  if (!doc.SetFileName(m_FontDataPath.GetText()) || !doc.Load()) return true;
  XmlElement* root = doc.FindRoot("FontData");
  if (!root) return true;
  const int minCode = doc.GetAttributeInt(root, "mincode");
  const int maxCode = doc.GetAttributeInt(root, "maxcode");
  m_Height = doc.GetAttributeInt(root, "height");
  m_LineHeight = doc.GetAttributeInt(root, "lineheight");
  std::free(m_Glyphs);
  m_Glyphs = nullptr;
  m_GlyphCount = 0;
  std::free(m_SubGlyphs);
  m_SubGlyphs = nullptr;
  m_SubGlyphCount = 0;
  m_SubGlyphCapacity = 0;
  // Codes are character values of at most 16 bits; a range beyond that is no table.
  if (minCode < 0 || maxCode > 0xFFFF || maxCode < minCode) return true;
  m_LowestCode = minCode;
  m_HighestCode = maxCode;
  // Zeroed records have width 0, which means no glyph, so codes the file leaves out need no
  // further work. Codes 32 to 126 make 95 records, with code 65 at index 33.
  m_Glyphs = static_cast<Glyph*>(std::calloc(static_cast<size_t>(maxCode - minCode + 1), sizeof(Glyph)));
  if (!m_Glyphs) return true;
  m_GlyphCount = maxCode - minCode + 1;

  // FirstChildNamed walks the glyphs; FirstChild, the other kind of iteration, their children.
  for (XmlElement* g = doc.FirstChildNamed(root, "Glyph"); g; g = doc.NextChildNamed()) {
    const int code = doc.GetAttributeInt(g, "code");
    if (code < minCode || code > maxCode) continue;
    Glyph& glyph = m_Glyphs[code - minCode];
    ReadRectangle(doc, g, glyph);
    glyph.trailing = Util::saturate16(doc.GetAttributeInt(g, "trailing"));
    glyph.leading = Util::saturate16(doc.GetAttributeInt(g, "leading"));
    // A code that appears twice keeps its later record, with a new chain of sub-glyphs.
    glyph.next = 0;
    int previous = 0;  // the sub-glyph whose next names the following one; 0: the glyph itself
    for (XmlElement* s = doc.FirstChild(g); s; s = doc.NextChild()) {
      if (!s->name || std::strcmp(s->name, "SubGlyph") != 0) continue;
      if (m_SubGlyphCount == 0) m_SubGlyphCount = 1;  // entry 0 is never used
      if (m_SubGlyphCount >= 32767) break;            // indexes are 16-bit
      if (m_SubGlyphCount >= m_SubGlyphCapacity) {
        const int capacity = m_SubGlyphCapacity + kSubGlyphGrowth;
        // On failure the old block is still valid, and the glyph keeps the sub-glyphs read so far.
        // On success only the added entries are cleared, because realloc leaves them undefined.
        Glyph* grown = static_cast<Glyph*>(std::realloc(m_SubGlyphs, sizeof(Glyph) * static_cast<size_t>(capacity)));
        if (!grown) break;
        m_SubGlyphs = grown;
        std::memset(m_SubGlyphs + m_SubGlyphCapacity, 0, sizeof(Glyph) * kSubGlyphGrowth);
        m_SubGlyphCapacity = capacity;
      }
      // The links are indexes because growing the array can move it. If a glyph's two sub-glyphs
      // land in entries 1 and 2, the glyph's next is 1, entry 1 has next 2 and entry 2 has next 0.
      Glyph& sub = m_SubGlyphs[m_SubGlyphCount];
      ReadRectangle(doc, s, sub);
      sub.offsetX = Util::saturate16(doc.GetAttributeInt(s, "offsetx"));
      sub.offsetY = Util::saturate16(doc.GetAttributeInt(s, "offsety"));
      sub.next = 0;
      (previous == 0 ? glyph.next : m_SubGlyphs[previous].next) = static_cast<int16_t>(m_SubGlyphCount);
      previous = m_SubGlyphCount;
      ++m_SubGlyphCount;
    }
  }
  return true;
}

void cFace::ReleaseTexture() {
  // The glyph table and the slot layout survive, so text can still be measured, and LoadTexture
  // alone makes the face drawable again.
  ResetSlots();
  // Locks still counted have to be undone while the Direct3D texture exists, before the page is
  // deleted.
  if (m_Texture && m_LockCount > 0 && m_Texture->GetTexture()) {
    while (m_LockCount > 0) {
      m_Texture->GetTexture()->UnlockRect(0);
      --m_LockCount;
    }
  }
  m_LockCount = 0;
  delete m_Texture;
  m_Texture = nullptr;
}

const Glyph* cFace::GetTableGlyph(uint32_t code) const {
  // Both sides are compared in 64 bits, so a large unsigned code cannot turn negative and slip
  // under the limits. A code inside the range may still have an empty record; callers check the
  // width.
  if (!m_Glyphs || static_cast<int64_t>(code) < m_LowestCode || static_cast<int64_t>(code) > m_HighestCode)
    return nullptr;
  return &m_Glyphs[code - static_cast<uint32_t>(m_LowestCode)];
}

const Glyph* cFace::FallbackGlyph(uint32_t c) const {
  const Glyph* g = GetTableGlyph(c);
  if (g && g->width > 0) return g;
  g = GetTableGlyph(kUnderscore);
  return g && g->width > 0 ? g : nullptr;
}

// Measures one character without touching the page or the slots, so it works before anything is
// uploaded. n is the number of characters placed so far. On false the pen stays at x and right is
// not written, and the caller must not count the character.
bool cFace::AdvanceChar(uint32_t c, int n, int x, int* pen, int* right) {
  *pen = x;
  Glyph archiveGlyph;
  const Glyph* g = nullptr;
  int top = 0, width = 0, height = 0;
  const MonoBitmap* bitmap = nullptr;
  // The table answers for its whole range, even where a record is empty; the archive is asked only
  // about codes outside it. DrawText chooses in the same order, and the two must stay alike.
  if (GetTableGlyph(c)) {
    g = FallbackGlyph(c);
  } else if (m_Archive && ArchiveChar(m_Archive, c, &top, &width, &height, &bitmap)) {
    std::memset(&archiveGlyph, 0, sizeof(archiveGlyph));
    archiveGlyph.width = Util::saturate16(width);
    // One pixel of space follows the picture, as in FillSlot, so measured and drawn text advance
    // equally.
    archiveGlyph.trailing = Util::saturate16(width + 1);
    g = &archiveGlyph;
  } else {
    g = FallbackGlyph(c);
  }
  if (!g || g->width <= 0) return false;
  // The first character is not pulled left by its leading, so the pen goes that much further. With
  // leading 2, trailing 10 and width 9 from x 0, the first gives right 9 and pen 12, a second one
  // like it right 19 and pen 22.
  if (n == 0) {
    *right = x + g->width;
    *pen = x + g->leading + g->trailing;
  } else {
    *right = x - g->leading + g->width;
    *pen = x + g->trailing;
  }
  return true;
}

int cFace::GetTextWidth(const char* text) {
  if (!text) return 0;
  int pen = 0, n = 0, right = 0;
  for (TextPtr p(text); p.get() != 0; p.next()) {
    int r = 0;
    if (AdvanceChar(p.get(), n, pen, &pen, &r)) {
      ++n;
      right = r;
    }
  }
  // This is the right edge of the last character, not the pen: the two characters of the example
  // in AdvanceChar measure 19, not 22.
  return right;
}

void cFace::DrawText(float x, float y, const char* text, const uint8_t colour[4], const uint8_t extendColour[4]) {
  if (!text) return;
  const D3DCOLOR plain = Argb(colour), extended = Argb(extendColour);
  int pen = 0, n = 0;
  for (TextPtr p(text); p.get() != 0; p.next()) {
    const uint32_t c = p.get();
    const Glyph* g = nullptr;
    D3DCOLOR tint = plain;
    int yOffset = 0;
    if (GetTableGlyph(c)) {
      g = FallbackGlyph(c);
    } else if (m_Archive) {
      const int16_t slot = FindSlot(c);
      int top = 0, width = 0, height = 0;
      const MonoBitmap* bitmap = nullptr;
      // Only pictures from a slot take the extended colour and the vertical offset; a "_" standing
      // in for an unknown character keeps the plain colour.
      if (slot >= 0) {
        g = &m_Slots[slot].glyph;
        tint = extended;
        yOffset = m_ExtendedYOffset;
      } else if (ArchiveChar(m_Archive, c, &top, &width, &height, &bitmap)) {
        // Known but not drawable now (no page yet): it takes its room as measured.
        pen += width + 1;
        ++n;
        continue;
      }
    }
    if (!g || g->width <= 0) g = FallbackGlyph(c);
    if (!g || g->width <= 0) continue;
    const float x0 = x + static_cast<float>(pen - (n > 0 ? g->leading : 0));
    const float y0 = y + static_cast<float>(yOffset);
    if (m_Texture) {
      m_Texture->DrawTinted(g->x, g->y, g->width, g->height, x0, y0, g->width, g->height, tint, 0.0f, nullptr);
      // The guard ends the walk after as many steps as there are entries, so a chain that loops
      // cannot hang the drawing. Slot glyphs have next 0 and skip it.
      int guard = m_SubGlyphCount;
      for (int s = g->next; s > 0 && s < m_SubGlyphCount && guard-- > 0; s = m_SubGlyphs[s].next) {
        const Glyph& sub = m_SubGlyphs[s];
        m_Texture->DrawTinted(sub.x, sub.y, sub.width, sub.height, x0 + sub.offsetX, y + sub.offsetY, sub.width,
                              sub.height, tint, 0.0f, nullptr);
      }
    }
    pen += n > 0 ? g->trailing : g->trailing + g->leading;
    ++n;
  }
}

void cFace::DrawTextDefault(float x, float y, const char* text) {
  DrawText(x, y, text, m_DefaultColour, m_DefaultColour);
}

// ---------------------------------------------------------------------------
// Slot cache

void cFace::AttachGlyphArchive(GlyphArchive* archive) {
  m_Archive = archive;
  // The size and base of the map belong to the former archive's code range, so it cannot be
  // reused. With a null archive the face works from its table alone.
  std::free(m_CodeToSlot);
  m_CodeToSlot = nullptr;
  m_ExtendedCodeCount = 0;
  if (!archive) return;
  m_LowestExtendedCode = archive->GetLowestCode();
  m_HighestExtendedCode = archive->GetHighestCode();
  if (m_HighestExtendedCode >= m_LowestExtendedCode) {
    m_ExtendedCodeCount = m_HighestExtendedCode - m_LowestExtendedCode + 1;
    m_CodeToSlot = static_cast<int16_t*>(std::malloc(sizeof(int16_t) * static_cast<size_t>(m_ExtendedCodeCount)));
    if (!m_CodeToSlot) m_ExtendedCodeCount = 0;
  }
  // The map is raw memory until ResetSlots fills it with -1. If there are no slots yet, SetupSlots
  // does this later, and until then FindSlot returns before reading the map. The two setup calls
  // can therefore come in either order.
  if (m_SlotCount > 0) ResetSlots();
}

void cFace::ClearSlotRegion() {
  if (!m_Texture || !m_Texture->GetTexture() || m_SlotWidth <= 0 || m_SlotHeight <= 0) return;
  IDirect3DTexture9* texture = m_Texture->GetTexture();
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(0, &desc))) return;
  const UINT bytes = d3d9_bytes_per_pixel(desc.Format);
  const RECT rect = {m_SlotX, m_SlotY, m_SlotX + m_SlotWidth, m_SlotY + m_SlotHeight};
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, &rect, D3DLOCK_NOSYSLOCK))) return;
  ++m_LockCount;
  if (bytes > 0) {
    // Pitch is the distance between rows of the page, which is usually wider than the region, so
    // each row is cleared on its own.
    for (int row = 0; row < m_SlotHeight; ++row)
      std::memset(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(row) * locked.Pitch, 0,
                  static_cast<size_t>(m_SlotWidth) * bytes);
  }
  texture->UnlockRect(0);
  --m_LockCount;
}

void cFace::SetupSlots(int16_t x, int16_t y, int16_t width, int16_t height, int16_t slotWidth, int16_t slotHeight) {
  m_SlotX = x;
  m_SlotY = y;
  m_SlotWidth = width;
  m_SlotHeight = height;
  m_SlotCellWidth = slotWidth;
  m_SlotCellHeight = slotHeight;
  std::free(m_Slots);
  m_Slots = nullptr;
  m_SlotCount = 0;
  m_LruHead = m_LruTail = -1;
  // The page has to exist here, because the region is trimmed to its real size: on a page 256
  // wide, a region at x 200 with width 100 is cut to 56.
  if (m_Texture && m_Texture->CreateDeviceTexture() == kTextureOk && m_Texture->GetTexture()) {
    m_TextureWidth = m_Texture->GetWidth();
    m_TextureHeight = m_Texture->GetHeight();
    if (m_SlotX + m_SlotWidth > m_TextureWidth) m_SlotWidth = Util::saturate16(m_TextureWidth - m_SlotX);
    if (m_SlotY + m_SlotHeight > m_TextureHeight) m_SlotHeight = Util::saturate16(m_TextureHeight - m_SlotY);
    if (m_SlotWidth < 0) m_SlotWidth = 0;
    if (m_SlotHeight < 0) m_SlotHeight = 0;
    ClearSlotRegion();
  }
  // A slot needs at least one texel, and the region must start inside the page.
  if (slotWidth <= 0 || slotHeight <= 0 || m_SlotX < 0 || m_SlotY < 0) return;
  // Each cell takes one extra texel to keep neighbouring pictures apart. A region of 100 by 50
  // with cells of 16 by 16 gives 100 / 17 = 5 columns and 50 / 17 = 2 rows, so 10 slots.
  const int columns = m_SlotWidth / (slotWidth + 1);
  const int rows = m_SlotHeight / (slotHeight + 1);
  int count = columns * rows;
  if (count <= 0) return;
  if (count > kMaxSlots) count = kMaxSlots;
  m_Slots = static_cast<GlyphSlot*>(std::calloc(static_cast<size_t>(count), sizeof(GlyphSlot)));
  if (!m_Slots) return;
  m_SlotCount = static_cast<int16_t>(count);
  for (int i = 0; i < count; ++i) {
    GlyphSlot& s = m_Slots[i];
    // Slots are numbered row by row: with 5 columns and a cell step of 17, slot 7 is in column 2
    // of row 1, at 34, 17 from the region's corner.
    s.x = Util::saturate16(m_SlotX + (i % columns) * (slotWidth + 1));
    s.y = Util::saturate16(m_SlotY + (i / columns) * (slotHeight + 1));
    s.width = slotWidth;
    s.height = slotHeight;
  }
  // Without an archive the list stays unlinked, with its ends at -1, until AttachGlyphArchive
  // resets it.
  if (m_Archive) ResetSlots();
}

void cFace::ResetSlots() {
  // Forgets every code and links the slots in index order, so filling starts with slot 0. For
  // three slots next becomes 1, 2, -1 and previous -1, 0, 1; with no slots both ends are -1.
  if (m_CodeToSlot)
    for (int i = 0; i < m_ExtendedCodeCount; ++i) m_CodeToSlot[i] = -1;
  for (int i = 0; i < m_SlotCount; ++i) {
    m_Slots[i].code = 0;
    m_Slots[i].next = static_cast<int16_t>(i + 1 < m_SlotCount ? i + 1 : -1);
    m_Slots[i].previous = static_cast<int16_t>(i - 1);
  }
  m_LruHead = m_SlotCount > 0 ? 0 : -1;
  m_LruTail = static_cast<int16_t>(m_SlotCount - 1);
}

int16_t cFace::FindSlot(uint32_t code) {
  // The page is not created here; until it exists, DrawText only leaves room for the character.
  if (!m_CodeToSlot || !m_Slots || !m_Archive || !m_Texture || !m_Texture->IsCreated()) return -1;
  if (static_cast<int64_t>(code) < m_LowestExtendedCode || static_cast<int64_t>(code) > m_HighestExtendedCode)
    return -1;
  int16_t& entry = m_CodeToSlot[code - static_cast<uint32_t>(m_LowestExtendedCode)];
  int16_t slot = -1;
  // The map entry counts only if the slot still carries this code.
  if (entry >= 0 && entry < m_SlotCount && m_Slots[entry].code == code) {
    slot = entry;
  } else {
    int top, width, height;
    const MonoBitmap* bitmap;
    // The archive is asked before the list is touched, so a character it does not have cannot push
    // out one in use. The head is the slot unused for longest.
    if (m_LruHead < 0 || !ArchiveChar(m_Archive, code, &top, &width, &height, &bitmap)) return -1;
    slot = m_LruHead;
  }
  // To the tail: the most recently used.
  GlyphSlot& s = m_Slots[slot];
  // Unlinks the slot and appends it. With the order 0, 1, 2, using slot 0 makes 1 the head and
  // gives 1, 2, 0.
  if (slot != m_LruTail) {
    if (s.previous >= 0)
      m_Slots[s.previous].next = s.next;
    else
      m_LruHead = s.next;
    if (s.next >= 0) m_Slots[s.next].previous = s.previous;
    s.previous = m_LruTail;
    s.next = -1;
    if (m_LruTail >= 0) m_Slots[m_LruTail].next = slot;
    m_LruTail = slot;
    if (m_LruHead < 0) m_LruHead = slot;
  }
  if (s.code != code) {
    // The code losing its slot gives up its map entry too, so no two codes lead to one slot.
    if (s.code != 0 && s.code >= m_LowestExtendedCode && s.code <= m_HighestExtendedCode)
      m_CodeToSlot[s.code - m_LowestExtendedCode] = -1;
    // Marked free before the fill, so that a failed fill does not leave the slot claiming its
    // former character.
    s.code = 0;
    if (!FillSlot(s, code)) return -1;
    entry = slot;
  }
  return slot;
}

bool cFace::FillSlot(GlyphSlot& slot, uint32_t code) {
  int top = 0, width = 0, height = 0;
  const MonoBitmap* bitmap = nullptr;
  if (!m_Archive->GetGlyph(code, &top, &width, &height, &bitmap)) return false;
  IDirect3DTexture9* texture = m_Texture->GetTexture();
  D3DSURFACE_DESC desc;
  if (!texture || FAILED(texture->GetLevelDesc(0, &desc))) return false;
  const UINT bytes = d3d9_bytes_per_pixel(desc.Format);
  // Only the cell is locked, so pBits is its top left corner and the rows and columns below count
  // from there.
  const RECT rect = {slot.x, slot.y, slot.x + slot.width, slot.y + slot.height};
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, &rect, D3DLOCK_NOSYSLOCK))) return false;
  ++m_LockCount;
  uint8_t* base = static_cast<uint8_t*>(locked.pBits);
  // The whole cell is cleared, or a narrower character would show remains of the one before it.
  if (bytes > 0)
    for (int row = 0; row < slot.height; ++row)
      std::memset(base + static_cast<ptrdiff_t>(row) * locked.Pitch, 0, static_cast<size_t>(slot.width) * bytes);

  // The part of the bitmap that falls inside the slot, as a bitmap of its own.
  const int bw = le16(bitmap), bh = le16(bitmap + 2);
  // A negative top puts the picture's start above the cell: top -2 skips two rows and draws from
  // row 0. With top 3 no row is skipped, but only slot.height - 3 rows fit.
  const int firstRow = top < 0 ? -top : 0;
  const int rows = std::min(bh - firstRow, slot.height - std::max(top, 0));
  const int columns = std::min(bw, static_cast<int>(slot.width));
  if ((bytes == 2 || bytes == 4) && rows > 0 && columns > 0) {
    // The drawing functions are given no limits, so an oversized picture has to be cut before it
    // reaches them. The size is a 4-byte header plus the bits rounded up to bytes: 10 by 5 is 50
    // bits, so 7 bytes and 11 in all.
    std::vector<uint8_t> clipped(4 + (static_cast<size_t>(rows) * columns + 7) / 8, 0);
    put_le16(put_le16(clipped.data(), static_cast<uint32_t>(columns)), static_cast<uint32_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Bits run on from row to row without padding, lowest bit first. With bw 10, row 2 and
        // column 3 is bit 23: byte 2 after the header, mask 1 << 7.
        const size_t from = static_cast<size_t>(r + firstRow) * bw + c;
        if (!(bitmap[4 + (from >> 3)] & (1u << (from & 7)))) continue;
        const size_t to = static_cast<size_t>(r) * columns + c;
        clipped[4 + (to >> 3)] |= static_cast<uint8_t>(1u << (to & 7));
      }
    if (bytes == 2)
      pixel_draw_glyph_16(base, locked.Pitch, 0, std::max(top, 0), clipped.data(), 0xFFFF);
    else
      pixel_draw_glyph_32(base, locked.Pitch, 0, std::max(top, 0), clipped.data(), 0xFFFFFFFFu);
  }
  texture->UnlockRect(0);
  --m_LockCount;

  // The code is set only once the cell is written; the failures above leave it 0, as FindSlot set
  // it.
  slot.code = static_cast<uint16_t>(code);
  std::memset(&slot.glyph, 0, sizeof(slot.glyph));
  slot.glyph.x = slot.x;
  slot.glyph.y = slot.y;
  slot.glyph.width = Util::saturate16(width);
  // The full cell height is drawn, because top is already part of the picture's place inside the
  // cell.
  slot.glyph.height = slot.height;
  slot.glyph.trailing = Util::saturate16(width + 1);
  slot.glyph.leading = 0;
  return true;
}
