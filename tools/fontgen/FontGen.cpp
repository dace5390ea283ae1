/*
 * Rasterises TrueType outlines with stb_truetype at whole-pixel positions and stores the results
 * as texture pages, glyph tables and 1-bit glyph archives. The exported generate drives the work
 * in three passes. It builds the archives first, because the slot sizes measured there decide how
 * much room the pages must reserve. It then renders one page for each distinct family and size,
 * and last writes the font list from the pages and slot sizes still held in memory. A failing step
 * returns false up the chain, and files written before it stay on disk.
 */
#include "tools/fontgen/FontGen.h"

#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace fontgen {

// No slash at the end: generate adds "/" before each file name.
const char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu";

namespace {

// A loaded TrueType font at one pixel height.
struct Font {
  // `info` keeps a pointer into these bytes, so they must stay unchanged for as long as the font
  // is used. A copied Font would still point at the original's buffer.
  std::vector<uint8_t> data;
  stbtt_fontinfo info;
  float scale = 0;
  int ascent = 0, descent = 0, line_gap = 0;  // pixels; descent positive

  // Must succeed before any other method is called, since they all read `info` and `scale`.
  // `error` may be null.
  bool open(const std::string& path, int pixel_height, std::string* error) {
    if (!res_archive::read_file(path, &data) || data.empty()) {
      if (error) *error = "cannot read " + path;
      return false;
    }
    // Index 0 picks the first font of a collection, or the only one in a plain file. A negative
    // result means the data is no known font format.
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
      if (error) *error = "not a TrueType font: " + path;
      return false;
    }
    if (pixel_height < 4 || pixel_height > 128) {
      if (error) *error = "pixel height out of range";
      return false;
    }
    // The scale makes ascent minus descent span pixel_height. The two are then rounded separately,
    // so their sum can be a pixel off: at 16 pixels, 12.6 and 3.4 give 13 + 3 = 16, but 12.5 and
    // 3.5 give 13 + 4 = 17.
    scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixel_height));
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    ascent = static_cast<int>(std::lround(a * scale));
    // The font gives the descent as a negative number below the baseline, hence the sign change.
    descent = static_cast<int>(std::lround(-d * scale));
    line_gap = static_cast<int>(std::lround(g * scale));
    return true;
  }
  // Glyph index 0 stands for a missing character. Space is accepted without a lookup, so it always
  // gets an advance.
  bool has(int code) const { return code == 32 || stbtt_FindGlyphIndex(&info, code) != 0; }
  int advance(int code) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, code, &adv, &lsb);
    return static_cast<int>(std::lround(adv * scale));
  }
  // Ink box relative to the pen on the baseline (y down).
  void box(int code, int* x0, int* y0, int* x1, int* y1) const {
    // y0 is negative for ink above the baseline. A character without an outline, such as space,
    // gives an empty box.
    stbtt_GetCodepointBitmapBox(&info, code, scale, scale, x0, y0, x1, y1);
  }
  // Coverage of the ink box, (x1 - x0) x (y1 - y0) bytes.
  std::vector<uint8_t> coverage(int code, int w, int h) const {
    // w and h must be the size that box() gave for the same code. An empty box yields an empty
    // vector, so callers must not index it.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    if (w > 0 && h > 0) stbtt_MakeCodepointBitmap(&info, out.data(), w, h, w, scale, scale, code);
    return out;
  }
};

// Smallest power of two not below v: 150 gives 256, 256 stays 256. The caller passes at most 1024,
// far from where the shift would overflow.
int next_pow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  return res_archive::write_bytes(path, bytes, error);
}

// Measures every glyph, finds the smallest page width that holds them, then draws. `out` is
// assigned only at the end, so a failure leaves it untouched.
bool render_face(const FaceSpec& spec, FacePage* out, std::string* error) {
  Font font;
  if (!font.open(spec.ttf, spec.pixel_height, error)) return false;
  if (spec.min_code < 1 || spec.max_code < spec.min_code || spec.max_code > 0xFFFF) {
    if (error) *error = "bad code range";
    return false;
  }
  FacePage page;
  page.min_code = spec.min_code;
  page.max_code = spec.max_code;
  page.face_height = font.ascent + font.descent;
  page.line_height = page.face_height + font.line_gap;

  // The ink box is kept beside the layout rectangle because drawing needs both, while only the
  // rectangle goes into the glyph table.
  struct Pending {
    GlyphBox box;
    int x0, y0, x1, y1;
  };
  std::vector<Pending> pending;
  for (int code = spec.min_code; code <= spec.max_code; ++code) {
    // Latin-1 values; the C1 controls have no glyphs.
    if (code < 32 || (code >= 127 && code < 160)) continue;
    // A code the font lacks gets no entry in the table at all, not an empty one.
    if (!font.has(code)) continue;
    Pending p;
    font.box(code, &p.x0, &p.y0, &p.x1, &p.y1);
    const int advance = font.advance(code);
    p.box.code = code;
    // The rectangle covers both the ink and the advance. With x0 = -2, x1 = 7 and an advance of 6,
    // leading is 2 and width is 2 + 7 = 9, from two texels left of the pen to seven right of it.
    p.box.leading = std::max(0, -p.x0);
    p.box.trailing = advance;
    p.box.width = p.box.leading + std::max(advance, p.x1);
    p.box.height = page.face_height;
    if (p.box.width <= 0) continue;
    pending.push_back(p);
  }

  // Rows of glyphs with a texel between neighbours; the slot rows below them.
  const int slot_block = spec.slot_rows > 0 ? spec.slot_rows * (spec.slot_height + 1) : 0;
  int width = 64;
  int used_height = 0;
  // Each pass lays out all glyphs afresh, overwriting x and y, so the boxes keep the positions of
  // the width that fitted. Widths tried are 64, 128, 256, 512 and 1024.
  for (;; width *= 2) {
    if (width > 1024) {
      if (error) *error = "glyphs do not fit a 1024 x 1024 page";
      return false;
    }
    int x = 0, y = 0;
    bool fits = true;
    for (Pending& p : pending) {
      if (p.box.width + 1 > width) {
        fits = false;
        break;
      }
      // With width 64 and glyphs 9 wide, each takes 10 texels. Six end at x = 60, and the seventh
      // starts a new row because 60 + 10 exceeds 64.
      if (x + p.box.width + 1 > width) {
        x = 0;
        y += page.face_height + 1;
      }
      p.box.x = x;
      p.box.y = y;
      x += p.box.width + 1;
    }
    // One slot across is enough to pass, as the number of slot rows is fixed and only their length
    // depends on the width.
    if (spec.slot_rows > 0 && spec.slot_width + 1 > width) fits = false;
    used_height = y + page.face_height + 1 + slot_block;
    // Since the used height is at most the width, itself a power of two, rounding the height up
    // cannot make the page taller than it is wide.
    if (fits && used_height <= width) break;
  }
  page.width = width;
  page.height = next_pow2(used_height);
  page.bgra.assign(static_cast<size_t>(page.width) * page.height * 4, 0);

  for (const Pending& p : pending) {
    const int w = p.x1 - p.x0, h = p.y1 - p.y0;
    const std::vector<uint8_t> cov = font.coverage(p.box.code, w, h);
    // The pen stands at box.x + leading. With x0 = -2 and leading 2 the ink starts at box.x; with
    // x0 = 1 and leading 0 it starts one texel in.
    const int left = p.box.x + p.box.leading + p.x0;
    const int top = p.box.y + font.ascent + p.y0;
    for (int r = 0; r < h; ++r) {
      const int ty = top + r;
      // Some outlines reach above the ascent or below the descent. Those rows are cut, or they
      // would run into the glyphs of the next row or the slots.
      if (ty < p.box.y || ty >= p.box.y + p.box.height) continue;
      for (int c = 0; c < w; ++c) {
        const int tx = left + c;
        if (tx < p.box.x || tx >= p.box.x + p.box.width) continue;
        uint8_t* texel = &page.bgra[(static_cast<size_t>(ty) * page.width + tx) * 4];
        // Only alpha carries the shape. The colours are written per font in the list, so fonts of
        // different colours can share one page.
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = cov[static_cast<size_t>(r) * w + c];
      }
    }
    page.glyphs.push_back(p.box);
  }
  if (spec.slot_rows > 0) {
    page.slot_x = 0;
    // The slots start right under the last glyph row, so texels added by rounding the height up
    // lie below them. slot_h includes the gap texel of each row: 4 rows of 16 make 68.
    page.slot_y = used_height - slot_block;
    page.slot_w = page.width;
    page.slot_h = slot_block;
  }
  *out = std::move(page);
  return true;
}

// `bgra` must hold width x height x 4 bytes. TGA stores its pixels in the same blue, green, red,
// alpha order, so they are copied as they are.
std::vector<uint8_t> tga_image(int width, int height, const std::vector<uint8_t>& bgra) {
  std::vector<uint8_t> out(18, 0);
  out.reserve(out.size() + bgra.size());
  out[2] = 2;  // uncompressed true colour
  put_le16(&out[12], width);
  put_le16(&out[14], height);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top row first
  out.insert(out.end(), bgra.begin(), bgra.end());
  return out;
}

// Glyphs come out in rising code order, as render_face collected them. The longest row, with seven
// numbers of up to 11 characters, stays well under the 256 bytes of `line`.
std::string fontdata_xml(const FacePage& page) {
  std::string xml;
  char line[256];
  std::snprintf(line, sizeof(line), "<FontData mincode=\"%d\" maxcode=\"%d\" height=\"%d\" lineheight=\"%d\">\n",
                page.min_code, page.max_code, page.face_height, page.line_height);
  xml += line;
  for (const GlyphBox& g : page.glyphs) {
    std::snprintf(line, sizeof(line),
                  "  <Glyph code=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" trailing=\"%d\" "
                  "leading=\"%d\"/>\n",
                  g.code, g.x, g.y, g.width, g.height, g.trailing, g.leading);
    xml += line;
  }
  xml += "</FontData>\n";
  return xml;
}

// `items` is cleared only once the font and the ranges have been accepted. `slot` and `error` may
// be null, `items` may not.
bool build_glyph_archive(const ArchiveSpec& spec, std::vector<ArchiveItem>* items, SlotSize* slot, std::string* error) {
  Font font;
  if (!font.open(spec.ttf, spec.pixel_height, error)) return false;
  // The set merges overlapping ranges and sorts the codes. The block loop relies on that order:
  // the first code met in a block is its lowest, the latest its highest.
  std::set<int> codes;
  for (const auto& r : spec.ranges) {
    if (r.first < 1 || r.second < r.first || r.second > 0xFFFF) {
      if (error) *error = "bad code range";
      return false;
    }
    for (int c = r.first; c <= r.second; ++c) codes.insert(c);
  }
  // One block per high byte, from its lowest to its highest wanted code.
  std::map<int, std::pair<int, int>> blocks;
  for (int c : codes) {
    auto it = blocks.find(c >> 8);
    if (it == blocks.end())
      blocks[c >> 8] = {c, c};
    else
      it->second.second = c;
  }
  SlotSize size;
  size.height = font.ascent + font.descent;
  items->clear();
  for (const auto& block : blocks) {
    const int first = block.second.first, last = block.second.second;
    const int count = last - first + 1;
    // For the codes 0x2010 to 0x20BF, block 0x20 holds 176 records, so the head takes 10 + 7 x 176
    // = 1242 bytes.
    std::vector<uint8_t> head(10 + 7 * static_cast<size_t>(count), 0);
    std::vector<uint8_t> bitmaps;
    put_le16(&head[6], first);
    put_le16(&head[8], last);
    // Runs over gaps between ranges too, because a record is found by its distance from `first`. A
    // code that is unwanted or not in the font keeps a zero record and a 0 x 0 bitmap.
    for (int code = first; code <= last; ++code) {
      const size_t rec = 10 + 7 * static_cast<size_t>(code - first);
      // Counted from the start of the bitmap area, not of the item, so a reader adds 10 + 7 x
      // count.
      const uint32_t offset = static_cast<uint32_t>(bitmaps.size());
      int top = 0, advance = 0, bw = 0, bh = 0;
      std::vector<uint8_t> bits;
      if (codes.count(code) && font.has(code)) {
        int x0, y0, x1, y1;
        font.box(code, &x0, &y0, &x1, &y1);
        advance = std::min(255, std::max(0, font.advance(code)));
        const std::vector<uint8_t> cov = font.coverage(code, x1 - x0, y1 - y0);
        // Columns count from the pen, so the ink keeps its place in the slot; ink left of the
        // pen is dropped.
        bw = std::min(255, std::max(0, x1));
        bh = std::min(255, std::max(0, y1 - y0));
        // Row of the slot where the ink begins. It is negative when the ink rises above the
        // ascent: ascent 13 and y0 = -15 give -2.
        top = std::max(-128, std::min(127, font.ascent + y0));
        bits.assign((static_cast<size_t>(bw) * bh + 7) / 8, 0);
        for (int r = 0; r < bh; ++r)
          for (int c = 0; c < bw; ++c) {
            // Turns a column counted from the pen into one of the coverage. With x0 = 2, columns 0
            // and 1 stay blank; with x0 = -1, column 0 reads coverage column 1.
            const int sc = c - x0;
            if (sc < 0 || sc >= x1 - x0) continue;
            if (cov[static_cast<size_t>(r) * (x1 - x0) + sc] >= 128) {
              // Rows follow each other without a break. In a bitmap 5 wide, row 1, column 2 is bit
              // 7, the top bit of byte 0.
              const size_t bit = static_cast<size_t>(r) * bw + c;
              bits[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
            }
          }
        // Ink may reach past the advance, so the wider of the two counts toward the slot.
        size.width = std::max(size.width, std::max(advance, bw));
      }
      head[rec] = static_cast<uint8_t>(static_cast<int8_t>(top));
      head[rec + 1] = static_cast<uint8_t>(advance);
      head[rec + 2] = static_cast<uint8_t>(bh);
      put_le32(&head[rec + 3], offset);
      const size_t at = bitmaps.size();
      bitmaps.resize(at + 4);
      put_le16(&bitmaps[at], bw);
      put_le16(&bitmaps[at + 2], bh);
      bitmaps.insert(bitmaps.end(), bits.begin(), bits.end());
    }
    ArchiveItem item;
    char name[16];
    // The high byte in hex, so 0x1E names "B1E". Codes end at 0xFFFF, which keeps it to two
    // digits.
    std::snprintf(name, sizeof(name), "B%02X", block.first);
    item.name = name;
    item.bytes = std::move(head);
    item.bytes.insert(item.bytes.end(), bitmaps.begin(), bitmaps.end());
    items->push_back(std::move(item));
  }
  if (slot) *slot = size;
  return true;
}

bool resx_image(const std::vector<ArchiveItem>& items, std::vector<uint8_t>* out, std::string* error) {
  std::vector<res_archive::Item> library;
  library.reserve(items.size());
  for (const ArchiveItem& item : items) library.push_back({item.name, item.bytes});
  return res_archive::build(res_archive::Format::Resx, library, out, error);
}

// The order is part of the interface: generate numbers the list's sections by position, so an
// entry inserted in the middle shifts every later font. Entries with the same family and size,
// such as "text" and "edit", share one face. The extended ones use sizes 12, 14 and 16, which
// makes three archives.
const std::vector<FontEntry>& game_fonts() {
  // name, family, size, colour, line height, extended
  static const std::vector<FontEntry> fonts = {
      {"system", "DejaVuSans", 14, 255, 255, 255, 255, 0, true, false},
      {"small", "DejaVuSans", 12, 230, 230, 230, 255, 0, true, false},
      {"building damage", "DejaVuSans-Bold", 16, 255, 220, 90, 255, 0, false, false},
      {"text", "DejaVuSans", 16, 255, 255, 255, 255, 0, true, false},
      {"bold", "DejaVuSans-Bold", 14, 255, 255, 255, 255, 0, false, false},
      {"button", "DejaVuSans-Bold", 16, 240, 220, 170, 255, 0, false, false},
      {"serif", "DejaVuSerif", 18, 255, 255, 255, 255, 0, false, false},
      {"name line", "DejaVuSerif-Bold", 20, 240, 210, 140, 255, 0, false, false},
      {"tiny", "DejaVuSans", 10, 255, 255, 255, 255, 0, false, false},
      {"morale line", "DejaVuSans", 11, 255, 255, 255, 255, 12, false, false},
      {"value", "DejaVuSans", 13, 255, 255, 255, 255, 0, false, false},
      {"timer", "DejaVuSans-Bold", 14, 255, 255, 200, 255, 0, false, false},
      {"heading", "DejaVuSerif-Bold", 16, 255, 255, 255, 255, 0, false, false},
      {"serif small", "DejaVuSerif", 14, 255, 255, 255, 255, 0, false, false},
      {"title", "DejaVuSerif-Bold", 24, 255, 230, 160, 255, 0, false, false},
      {"own damage", "DejaVuSans-Bold", 18, 80, 255, 80, 255, 0, false, false},
      {"enemy damage", "DejaVuSans-Bold", 18, 255, 70, 50, 255, 0, false, false},
      {"value raised", "DejaVuSans", 13, 90, 255, 90, 255, 0, false, false},
      {"value lowered", "DejaVuSans", 13, 255, 90, 90, 255, 0, false, false},
      {"large", "DejaVuSans", 20, 255, 255, 255, 255, 0, false, false},
      {"big title", "DejaVuSerif", 28, 255, 240, 200, 255, 0, false, false},
      {"huge title", "DejaVuSerif-Bold", 32, 255, 230, 160, 255, 0, false, false},
      {"description", "DejaVuSans", 12, 255, 255, 255, 255, 0, true, false},
      {"condensed", "DejaVuSansCondensed", 14, 255, 255, 255, 255, 0, false, false},
      {"condensed bold", "DejaVuSansCondensed-Bold", 14, 255, 255, 255, 255, 0, false, false},
      {"mono", "DejaVuSansMono", 12, 200, 255, 200, 255, 0, false, false},
      {"italic", "DejaVuSerif-Italic", 16, 255, 255, 255, 255, 0, false, false},
      {"list", "DejaVuSans", 14, 220, 200, 160, 255, 0, true, false},
      {"list highlight", "DejaVuSans", 14, 255, 255, 120, 255, 0, true, false},
      {"edit", "DejaVuSans", 16, 255, 255, 255, 255, 0, true, false},
      {"menu", "DejaVuSerif-Bold", 20, 255, 255, 255, 255, 0, false, false},
      {"body", "DejaVuSans", 14, 255, 255, 255, 255, 0, true, false},
      {"font_plain", "DejaVuSans", 14, 255, 255, 255, 255, 0, true, false},
      {"font_system", "DejaVuSans", 12, 255, 255, 255, 255, 0, true, false},
      {"font_system_hi", "DejaVuSans", 12, 255, 255, 120, 255, 0, true, false},
      {"font_small", "DejaVuSans", 11, 255, 255, 255, 255, 0, false, false},
      {"font_tiny heading", "DejaVuSans-Bold", 11, 255, 230, 160, 255, 0, false, false},
      {"font_button", "DejaVuSans-Bold", 14, 240, 220, 170, 255, 0, false, false},
      {"font_big_button", "DejaVuSans-Bold", 20, 240, 220, 170, 255, 0, false, false},
      {"font_hi", "DejaVuSans", 14, 255, 255, 120, 255, 0, true, false},
  };
  return fonts;
}

// The match is exact, including case, and the first entry with the name wins.
int game_font_index(const std::string& name) {
  const std::vector<FontEntry>& fonts = game_fonts();
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Codes of the glyph archive: Latin Extended, IPA, Greek, Cyrillic, Armenian, Hebrew, Latin
// Extended Additional, Greek Extended, punctuation and currency.
const std::vector<std::pair<int, int>>& archive_ranges() {
  static const std::vector<std::pair<int, int>> ranges = {{0x0100, 0x05FF}, {0x1E00, 0x1FFF}, {0x2010, 0x20BF}};
  return ranges;
}

// Serves as the key that finds shared faces, as the file name and as the name in the list:
// "DejaVuSans" at 14 gives "DejaVuSans14".
std::string face_name(const FontEntry& f) { return f.family + std::to_string(f.point_size); }

}  // namespace

bool generate(const Options& options, const std::vector<FontEntry>& fonts, std::string* error) {
  const std::string fonts_folder = options.out_folder + "/Fonts";
  // The outer folder must come first, since each call makes a single level. The results are not
  // checked; the call also reports failure when the folder already exists.
  CreateDirectoryA(options.out_folder.c_str(), nullptr);
  CreateDirectoryA(fonts_folder.c_str(), nullptr);

  // One archive per pixel height of an extended face; its slot size sizes that face's slots.
  std::map<int, SlotSize> archives;
  for (const FontEntry& f : fonts) {
    // Archives are keyed by size alone, because each is cut from DejaVuSans whatever family the
    // font has.
    if (!f.extended || archives.count(f.point_size)) continue;
    ArchiveSpec spec;
    spec.ttf = options.font_folder + "/DejaVuSans.ttf";
    spec.pixel_height = f.point_size;
    spec.ranges = archive_ranges();
    std::vector<ArchiveItem> items;
    SlotSize slot;
    std::vector<uint8_t> image;
    if (!build_glyph_archive(spec, &items, &slot, error) || !resx_image(items, &image, error)) return false;
    if (!write_file(fonts_folder + "/Extended" + std::to_string(f.point_size) + ".res", image, error)) return false;
    archives[f.point_size] = slot;
  }

  struct FaceOut {
    std::string name;
    FacePage page;
    bool slotted;
  };
  std::vector<FaceOut> faces;
  for (const FontEntry& f : fonts) {
    const std::string name = face_name(f);
    bool done = false;
    for (const FaceOut& face : faces) done = done || face.name == name;
    if (done) continue;
    // A face gets slots when any font drawn with it takes archive characters.
    bool slotted = false;
    // The whole list is searched, not just `f`: the first font of a face may be plain while a
    // later one sharing it is extended.
    for (const FontEntry& other : fonts) slotted = slotted || (other.extended && face_name(other) == name);
    FaceSpec spec;
    spec.ttf = options.font_folder + "/" + f.family + ".ttf";
    spec.pixel_height = f.point_size;
    if (slotted) {
      spec.slot_rows = 4;
      // The archive pass above has already stored this size; without it the lookup would insert a
      // zero slot.
      spec.slot_width = archives[f.point_size].width;
      spec.slot_height = archives[f.point_size].height;
    }
    FaceOut face;
    face.name = name;
    face.slotted = slotted;
    if (!render_face(spec, &face.page, error)) return false;
    const std::string base = fonts_folder + "/" + name;
    const std::string xml = fontdata_xml(face.page);
    if (!write_file(base + ".tga", tga_image(face.page.width, face.page.height, face.page.bgra), error) ||
        !write_file(base + ".xml", std::vector<uint8_t>(xml.begin(), xml.end()), error))
      return false;
    faces.push_back(std::move(face));
  }

  std::string ini = "// Fonts of the game, made by fontgen from the DejaVu fonts.\n";
  int slotted = 0;
  for (const FaceOut& face : faces) slotted += face.slotted ? 1 : 0;
  ini += "[FONTSYSTEM]\nNumFonts=" + std::to_string(fonts.size()) + "\nSlotedFace=" + std::to_string(slotted) + "\n";
  // Sections count from 1 while game_font_index counts from 0, so "building damage", index 2,
  // becomes [FONT.3].
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontEntry& f = fonts[i];
    ini += "\n// " + f.name + "\n[FONT." + std::to_string(i + 1) + "]\n";
    ini += "File=" + options.file_prefix + face_name(f) + "\n";
    ini += "PointSize=" + std::to_string(f.point_size) + "\nBaseline=0\n";
    ini += "ColorRed=" + std::to_string(f.red) + "\nColorGreen=" + std::to_string(f.green) +
           "\nColorBlue=" + std::to_string(f.blue) + "\nColorAlpha=" + std::to_string(f.alpha) + "\n";
    // Written only when set, as for "morale line" with 12; otherwise the key is left out.
    if (f.line_height > 0) ini += "LineHeight=" + std::to_string(f.line_height) + "\n";
    if (f.extended) ini += "ExtendFile=" + options.file_prefix + "Extended" + std::to_string(f.point_size) + ".res\n";
    if (f.scale) ini += "Scale=on\n";
  }
  int n = 0;
  for (const FaceOut& face : faces) {
    // Numbers run over the slotted faces only, so the last one equals the SlotedFace count written
    // at the top.
    if (!face.slotted) continue;
    const FacePage& p = face.page;
    ++n;
    ini += "\n[SLOTEDFACE." + std::to_string(n) + "]\nFile=" + options.file_prefix + face.name + "\n";
    ini += "X=" + std::to_string(p.slot_x) + "\nY=" + std::to_string(p.slot_y) + "\nWidth=" + std::to_string(p.slot_w) +
           "\nHeight=" + std::to_string(p.slot_h) + "\n";
    // A face does not keep its size, so it is taken back from a font that uses it. One exists,
    // since every face was made from a font in this list.
    int size = 0;
    for (const FontEntry& f : fonts)
      if (face_name(f) == face.name) size = f.point_size;
    ini += "SlotWidth=" + std::to_string(archives[size].width) +
           "\nSlotHeight=" + std::to_string(archives[size].height) + "\n";
  }
  // Written last, so a failed archive or face leaves any earlier font list as it was.
  return write_file(options.ini_path, std::vector<uint8_t>(ini.begin(), ini.end()), error);
}

}  // namespace fontgen
