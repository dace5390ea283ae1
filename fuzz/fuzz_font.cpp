// Fonts: the first byte chooses the reader. 0: a glyph archive (a resx library of 1-bit glyph
// blocks), every code of its range looked up and its bitmap read; 1: a face's glyph table
// (FontData XML) with text measured through it; 2: the font list "Font.ini".
#include "FuzzSupport.h"

#include "Framework/Text/GlyphArchive.h"
#include "Framework/Text/cFace.h"
#include "Framework/Text/cFontSystem.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdlib>

namespace {

void read_archive(const char* path) {
  GlyphArchive archive;
  if (!archive.Load(path)) return;
  uint32_t sum = 0;
  for (uint32_t code = archive.GetLowestCode(), n = 0; code <= archive.GetHighestCode() && n < 512; ++code, ++n) {
    int top = 0, width = 0, height = 0;
    const MonoBitmap* bitmap = nullptr;
    if (!archive.GetGlyph(code, &top, &width, &height, &bitmap)) continue;
    // The bitmap's own header tells how many bits follow it.
    uint32_t w = le16(bitmap), h = le16(bitmap + 2);
    for (uint32_t i = 0; i < (w * h + 7) / 8; ++i) sum += bitmap[4 + i];
  }
  (void)sum;
}

void read_face(const char* path) {
  cFace face;
  face.Load(path, "missing.tga");
  (void)face.GetTextWidth("Quelmarch \xC4\xD6\xDC 0123456789");
  int pen = 0, right = 0;
  for (uint32_t c : {0u, 32u, 65u, 255u, 0x4E00u}) face.AdvanceChar(c, 1, 0, &pen, &right);
  for (uint32_t c = uint32_t(face.GetLowestCode()), n = 0; n < 64 && int(c) <= face.GetHighestCode(); ++c, ++n) {
    (void)face.GetTableGlyph(c);
  }
}

void read_font_list(const char* path) {
  cFontSystem* fonts = cFontSystem::GetInstance();
  if (fonts->Load(path)) {
    for (int16_t f = 0; f < fonts->GetFontCount() && f < 16; ++f) {
      (void)fonts->GetTextWidth(f, "Quelmarch");
      (void)fonts->GetFontHeight(f, "Quelmarch");
    }
  }
  cFontSystem::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  uint8_t kind = fuzz::take_u8(data, size) % 3;
  std::string path;
  const char* const names[] = {"Fonts/archive.res", "Fonts/face.xml", "English/Font.ini"};
  if (!fuzz::write_file(names[kind], data, size, &path)) return 0;
  if (kind == 0) read_archive(path.c_str());
  if (kind == 1) read_face(path.c_str());
  if (kind == 2) read_font_list(path.c_str());
  return 0;
}
