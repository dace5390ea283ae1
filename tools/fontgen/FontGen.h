// Makes the game's bitmap fonts from a TrueType font: for every face a texture page (32-bit TGA,
// white texels whose alpha is the glyph coverage) and its glyph table (FontData XML), a glyph
// archive (a resx library of 1-bit glyph blocks) for characters beyond the pages, and the font
// list "Font.ini" that ties fonts to faces. The fontgen program and the tests call this library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// Where Debian's fonts-dejavu-core puts its fonts.
extern const char kDejaVuFolder[];

struct GlyphBox {
  int code;
  int x, y, width, height;  // rectangle in the page
  int trailing;             // advance of the pen
  int leading;              // how far the rectangle starts left of the pen
};

struct FaceSpec {
  std::string ttf;        // TrueType file
  int pixel_height = 16;  // em size in pixels
  int min_code = 32;      // codes are Latin-1 values
  int max_code = 255;
  // Rows of archive slots reserved at the bottom of the page (0: none); each slot is
  // slot_width x slot_height with one texel of gap.
  int slot_rows = 0;
  int slot_width = 0;
  int slot_height = 0;
};

struct FacePage {
  int width = 0, height = 0;  // powers of two
  std::vector<uint8_t> bgra;  // width x height x 4, top row first
  int min_code = 0, max_code = 0;
  int face_height = 0;  // ascent - descent, the height of every glyph rectangle
  int line_height = 0;
  std::vector<GlyphBox> glyphs;
  // The slot region (zero size when none).
  int slot_x = 0, slot_y = 0, slot_w = 0, slot_h = 0;
};

// Renders the codes of the face that the font has; false with the reason when the font
// cannot be read or the glyphs do not fit the largest page (1024 x 1024).
bool render_face(const FaceSpec& spec, FacePage* out, std::string* error);

// A 32-bit uncompressed TGA with 8 alpha bits, top row first.
std::vector<uint8_t> tga_image(int width, int height, const std::vector<uint8_t>& bgra);
std::string fontdata_xml(const FacePage& page);

// Slot size that holds every character of the ranges at this pixel height.
struct SlotSize {
  int width = 0, height = 0;
};

struct ArchiveSpec {
  std::string ttf;
  int pixel_height = 16;
  std::vector<std::pair<int, int>> ranges;  // inclusive code ranges, Unicode values
};

// One resx item per high byte that the ranges touch: 6 unused bytes, the first and last code
// (u16 each), a 7-byte record per code (top s8, width u8, height u8, bitmap offset u32) and the
// bitmap area of 1-bit bitmaps (width u16, height u16, rows of bits without padding, bit 0
// first). Codes the font lacks get width 0. `slot` receives the size of a slot that holds any
// of the characters.
struct ArchiveItem {
  std::string name;
  std::vector<uint8_t> bytes;
};
bool build_glyph_archive(const ArchiveSpec& spec, std::vector<ArchiveItem>* items, SlotSize* slot, std::string* error);
// The resx library image of the items (through the archive tool's writer).
bool resx_image(const std::vector<ArchiveItem>& items, std::vector<uint8_t>* out, std::string* error);

// One font of the list.
struct FontEntry {
  std::string name;    // what the game or an asset calls it; written as a comment
  std::string family;  // DejaVu file name without ".ttf"
  int point_size = 14;
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  int line_height = 0;
  bool extended = false;  // characters beyond Latin-1 come from the glyph archive
  bool scale = false;
};

// The fonts the game addresses by index (0 to 31) followed by the fonts its asset library
// names ("font_plain", "font_system", ...).
const std::vector<FontEntry>& game_fonts();
// Index of a named font in game_fonts(); -1 when absent.
int game_font_index(const std::string& name);

struct Options {
  std::string out_folder;   // the face files and the archive go to out_folder/Fonts/
  std::string ini_path;     // where "Font.ini" is written
  std::string file_prefix;  // how Font.ini names the face files: "Fonts\\" for the game folder
  std::string font_folder = kDejaVuFolder;
};

// Writes every face, the archive and Font.ini for the fonts. False with the reason on the
// first failure.
bool generate(const Options& options, const std::vector<FontEntry>& fonts, std::string* error);

// Through the platform's path layer.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace fontgen
