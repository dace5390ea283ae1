// A small font for the text tests, written into a temporary folder: a 256 x 128 page and a
// FontData table of codes 32 to 126 in which every glyph is 10 wide and advances 10, except
// "." (3 wide and advancing 3, or as asked), "W" (14 wide, starts 2 left of the pen, advances 10), "|" (two
// sub-glyphs) and "A", which has no glyph.
#pragma once

#include "Framework/Text/cFontSystem.h"
#include "tools/fontgen/FontGen.h"

#include <cstdio>
#include <string>
#include <vector>

inline std::string FixtureFontData(int dotWidth = 3) {
  std::string xml = "<FontData mincode=\"32\" maxcode=\"126\" height=\"16\" lineheight=\"18\">\n";
  char line[256];
  for (int c = 32; c <= 126; ++c) {
    if (c == 'A') continue;
    const int x = ((c - 32) % 16) * 16, y = ((c - 32) / 16) * 16;
    int width = 10, trailing = 10, leading = 0;
    if (c == '.') width = trailing = dotWidth;
    if (c == 'W') {
      width = 14;
      leading = 2;
    }
    std::snprintf(line, sizeof(line),
                  "<Glyph code=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"16\" trailing=\"%d\" leading=\"%d\"", c,
                  x, y, width, trailing, leading);
    xml += line;
    if (c == '|') {
      xml +=
          "><SubGlyph x=\"200\" y=\"100\" width=\"4\" height=\"4\" offsetx=\"1\" offsety=\"-5\"/>"
          "<Other x=\"1\"/>"
          "<SubGlyph x=\"210\" y=\"100\" width=\"5\" height=\"3\" offsetx=\"2\" offsety=\"20\"/></Glyph>\n";
    } else {
      xml += "/>\n";
    }
  }
  xml += "<Glyph code=\"300\" x=\"0\" y=\"0\" width=\"10\" height=\"16\" trailing=\"10\"/>\n";
  xml += "</FontData>\n";
  return xml;
}

// Writes folder/NAME.xml and folder/NAME.tga; returns folder/NAME, the File of Font.ini.
inline std::string WriteFixtureFont(const std::string& folder, const char* name = "Mono", int dotWidth = 3) {
  const std::string base = folder + "/" + name;
  std::string error;
  const std::string xml = FixtureFontData(dotWidth);
  fontgen::write_file(base + ".xml", std::vector<uint8_t>(xml.begin(), xml.end()), &error);
  std::vector<uint8_t> page(256 * 128 * 4, 0);
  for (size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = page[i + 3] = 0xFF;
  fontgen::write_file(base + ".tga", fontgen::tga_image(256, 128, page), &error);
  return base;
}

// One FONT section of Font.ini.
struct IniFont {
  IniFont(const std::string& f, int size = 14, const std::string& more = "") : file(f), pointSize(size), extra(more) {}
  std::string file;
  int pointSize;
  std::string extra;  // more "Key=Value\n" lines
};

inline std::string FontIni(const std::vector<IniFont>& fonts, const std::string& sloted = "", int slotedCount = 0) {
  std::string ini = "[FONTSYSTEM]\nNumFonts=" + std::to_string(fonts.size()) + "\n";
  if (slotedCount) ini += "SlotedFace=" + std::to_string(slotedCount) + "\n";
  for (size_t i = 0; i < fonts.size(); ++i) {
    ini += "[FONT." + std::to_string(i + 1) + "]\nFile=" + fonts[i].file +
           "\nPointSize=" + std::to_string(fonts[i].pointSize) + "\n" + fonts[i].extra;
  }
  return ini + sloted;
}
