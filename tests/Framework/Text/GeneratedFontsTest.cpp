// The fonts that the font tool makes for the game load into the font system and draw.
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFace.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cFontSystem.h"
#include "tools/fontgen/FontGen.h"

#include <cstring>
#include <memory>

class GeneratedFontsTest : public TextDisplayTest {
protected:
  // The whole set is made once for the suite.
  static void SetUpTestSuite() {
    folder = new TempFolder();
    fontgen::Options options;
    options.out_folder = folder->Path();
    options.ini_path = folder->Path() + "/Font.ini";
    options.file_prefix = folder->Path() + "/Fonts/";
    std::string error;
    generated = fontgen::generate(options, fontgen::game_fonts(), &error);
    if (!generated) std::fprintf(stderr, "fontgen: %s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    TextDisplayTest::SetUp();
    ASSERT_TRUE(generated);
    ASSERT_TRUE(fonts()->Load((folder->Path() + "/Font.ini").c_str()));
  }
  void TearDown() override {
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }
  cFontSystem* fonts() { return cFontSystem::GetInstance(); }

  static TempFolder* folder;
  static bool generated;
};

TempFolder* GeneratedFontsTest::folder = nullptr;
bool GeneratedFontsTest::generated = false;

TEST_F(GeneratedFontsTest, EveryFontLoadsWithItsFace) {
  const std::vector<fontgen::FontEntry>& entries = fontgen::game_fonts();
  ASSERT_EQ(fonts()->GetFontCount(), static_cast<int>(entries.size()));
  for (int i = 0; i < fonts()->GetFontCount(); ++i) {
    cFace* face = fonts()->GetFontFace(static_cast<int16_t>(i));
    ASSERT_NE(face, nullptr) << i;
    // The pages of faces with slots are made at once, to clear the slots; the others when drawn.
    EXPECT_EQ(face->GetTexturePage()->IsCreated(), face->GetSlotCount() > 0) << i;
    EXPECT_GE(face->GetHeight(), entries[i].point_size - 2) << i;
    EXPECT_GT(fonts()->GetTextWidth(static_cast<int16_t>(i), "Quelmarch"), 0) << i;
    EXPECT_EQ(fonts()->GetFontInfo(static_cast<int16_t>(i))->ColorRed, entries[i].red) << i;
    EXPECT_GT(cFont(static_cast<int16_t>(i)).GetLineHeight(), 0) << i;
  }
  // The value fonts differ only in colour: one face.
  EXPECT_EQ(fonts()->GetFontFace(10), fonts()->GetFontFace(17));
  EXPECT_EQ(fonts()->GetFontFace(10), fonts()->GetFontFace(18));
  EXPECT_NE(fonts()->GetFontFace(15), fonts()->GetFontFace(2));
  EXPECT_LT(fonts()->GetFaceCount(), fonts()->GetFontCount());
  for (const char* name : {"font_plain", "font_system", "font_small", "font_tiny heading"})
    EXPECT_EQ(fonts()->CheckFont(static_cast<int16_t>(fontgen::game_font_index(name))), 0) << name;
  // Latin-1 letters are on the pages.
  EXPECT_GT(fonts()->GetTextWidth(0, "\xe9"), 0);
  // Beyond them, one archive per size of the extended fonts, with slots on their faces.
  EXPECT_EQ(fonts()->GetArchiveCount(), 3);
  EXPECT_GT(fonts()->GetFontFace(0)->GetSlotCount(), 0);
  EXPECT_EQ(fonts()->GetFontFace(2)->GetSlotCount(), 0);
  EXPECT_GE(fonts()->GetFontFace(0)->FindSlot(0x0416), 0) << "a Cyrillic letter";
}

TEST_F(GeneratedFontsTest, AWordDrawsOneTexturedQuadPerGlyph) {
  const char* word = "Quelmarch";
  const int length = static_cast<int>(std::strlen(word));
  cFace* face = fonts()->GetFontFace(0);
  cFont font(0);
  font.DrawText(100, 200, word, 255, -1, -1, -1);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  null->clear_log();
  null->reset_counters();
  fonts()->FlushText();
  ASSERT_EQ(device->EndScene(), D3D_OK);

  // One batch for the request, one texture: one draw of two triangles per glyph.
  EXPECT_EQ(null->counters().draw_calls, 1u);
  EXPECT_EQ(null->counters().triangles, 2u * length);
  const void* page = face->GetTexturePage()->GetTexture();
  int draws = 0;
  for (const d3d9null::CallRecord& r : null->log()) {
    if (r.call != d3d9null::Call::DrawPrimitiveUP) continue;
    ++draws;
    EXPECT_EQ(r.textures[0], page);
  }
  EXPECT_EQ(draws, 1);

  ASSERT_EQ(sprite->draws.size(), static_cast<size_t>(length));
  int pen = 0;
  for (int n = 0; n < length; ++n) {
    const Glyph* g = face->GetTableGlyph(static_cast<unsigned char>(word[n]));
    ASSERT_NE(g, nullptr);
    const SpriteDraw& d = sprite->draws[n];
    EXPECT_EQ(d.source.left, g->x) << word[n];
    EXPECT_EQ(d.source.top, g->y) << word[n];
    EXPECT_EQ(d.Width(), g->width) << word[n];
    EXPECT_EQ(d.Height(), g->height) << word[n];
    EXPECT_FLOAT_EQ(d.At(0, 0).x, 100.0f + pen - (n > 0 ? g->leading : 0)) << word[n];
    EXPECT_FLOAT_EQ(d.At(0, 0).y, 200.0f) << word[n];
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    pen += n > 0 ? g->trailing : g->trailing + g->leading;
  }
  EXPECT_EQ(font.GetTextWidth(word),
            static_cast<int>(sprite->draws.back().At(sprite->draws.back().Width(), 0).x) - 100);
}
