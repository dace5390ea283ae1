/*
 * Looks up 1-bit glyph bitmaps by character code in a resx library. Load opens the library and
 * fills a table that leads from a code's high byte to an item; GetGlyph follows that table to the
 * item, its record and its bitmap, checking each step against the item's size. Load starts with
 * Close, so an archive can be loaded again, but a bitmap pointer from GetGlyph must not be used
 * after either call.
 */
#include "Framework/Text/GlyphArchive.h"

#include "Engine/ilib/ResX.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Path.h"

#include <cstring>

namespace {

const uint32_t kItemHead = 10;
const uint32_t kRecordBytes = 7;

// First and last code of a well-formed item: its records fit it and the range is not empty.
bool ItemRange(ResX* library, int item, uint16_t* first, uint16_t* last) {
  const unsigned char* data = library->read(item);
  const uint32_t size = library->size(item);
  if (!data || size < kItemHead) return false;
  *first = le16(data + 6);
  *last = le16(data + 8);
  if (*last < *first) return false;
  // Codes 0x4E00 to 0x4EFF need 256 records, so the item must hold at least 10 + 7 * 256 = 1802
  // bytes.
  return kItemHead + kRecordBytes * (static_cast<uint32_t>(*last - *first) + 1u) <= size;
}

}  // namespace

GlyphArchive::GlyphArchive() : m_Library(nullptr), m_LowestCode(0), m_HighestCode(0) {
  std::memset(m_BlockIndex, 0, sizeof(m_BlockIndex));
}

GlyphArchive::~GlyphArchive() { Close(); }

void GlyphArchive::Close() {
  delete m_Library;
  m_Library = nullptr;
  std::memset(m_BlockIndex, 0, sizeof(m_BlockIndex));
  m_LowestCode = 0;
  m_HighestCode = 0;
}

bool GlyphArchive::Load(const char* name) {
  Close();
  m_Name = name ? name : "";
  // The library reader stops the program on a missing file; a missing archive only loses its
  // characters.
  if (!name || !*name || !win32::PathExists(name)) return false;
  m_Library = new ResX();
  if (!m_Library->init(name, 1, 0)) {
    Close();
    return false;
  }
  bool any = false;
  uint16_t lowest = 0xFFFF, highest = 0;
  // Item numbers are kept as int16_t, hence the stop at 32767.
  for (int i = 1; i <= m_Library->count && i <= 32767; ++i) {
    uint16_t first = 0, last = 0;
    if (!ItemRange(m_Library, i, &first, &last)) continue;
    any = true;
    if (first < lowest) lowest = first;
    if (last > highest) highest = last;
    // An item from 0x4E80 to 0x5010 fills entries 0x4E, 0x4F and 0x50. Where two items share a
    // high byte, the later one takes the entry.
    for (int h = first >> 8; h <= (last >> 8); ++h) m_BlockIndex[h] = static_cast<int16_t>(i);
  }
  m_LowestCode = any ? lowest : 0;
  m_HighestCode = any ? highest : 0;
  // Lowest 1 above highest 0 makes a range test on the two match no code.
  if (!any) m_LowestCode = 1;  // an empty range
  return true;
}

bool GlyphArchive::GetGlyph(uint32_t code, int* top, int* width, int* height, const MonoBitmap** bitmap) const {
  if (!m_Library || code > 0xFFFF) return false;
  const int item = m_BlockIndex[code >> 8];
  if (item == 0) return false;
  uint16_t first = 0, last = 0;
  // The table knows only the high byte, so the exact range is tested here.
  if (!ItemRange(m_Library, item, &first, &last)) return false;
  if (code < first || code > last) return false;
  const unsigned char* data = m_Library->read(item);
  const uint32_t size = m_Library->size(item);
  const unsigned char* record = data + kItemHead + kRecordBytes * (code - first);
  // ItemRange has proved that area is at most size, so the unsigned subtractions below cannot
  // wrap.
  const uint32_t area = kItemHead + kRecordBytes * (static_cast<uint32_t>(last - first) + 1u);
  const uint32_t offset = le32(record + 3);
  // The bitmap's header and bits must lie inside the item.
  if (offset > size - area || size - area - offset < 4) return false;
  const unsigned char* bits = data + area + offset;
  // The bits are counted as one run and rounded up to bytes: 13 by 10 is 130 bits, so 17 bytes.
  const uint64_t bytes = (static_cast<uint64_t>(le16(bits)) * le16(bits + 2) + 7) / 8;
  if (bytes > size - area - offset - 4) return false;
  *top = static_cast<int8_t>(record[0]);
  *width = record[1];
  *height = record[2];
  *bitmap = bits;
  return true;
}
