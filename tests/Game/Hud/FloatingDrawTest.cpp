// What the HUD's leaf widgets hand to the sprite batch: a button's image for each state with its
// tint and its caption, a check box's checked images without tint, and a text in its colour.
#include <cstdio>
#include <string>
#include <vector>

#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFontSystem.h"
#include "HudTextureFiles.h"
#include "Game/Hud/cFloatingButton.h"
#include "Game/Hud/cFloatingCheckbox.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"

namespace QM_FILE_LOCAL {

// Draws single widgets by hand and compares what reaches the recording sprite batch and the font
// system's text queue. SetUp builds a font and a texture table from generated files, so that every
// expected position can be worked out from round numbers. Pictures arrive in the batch during the
// widget's draw, while text only joins the queue and reaches the batch at a flush. Each check
// therefore goes through DrawOnce, which empties both before it draws.
class FloatingDrawTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    // One font: every printable character a glyph 10 wide on a white page.
    std::string xml = "<FontData mincode=\"32\" maxcode=\"126\" height=\"16\" lineheight=\"18\">\n";
    // Glyphs sit in cells of 16 x 16, sixteen to a row: 'A' is code 65, so 65 - 32 = 33 puts it in
    // column 1 of row 2, at (16, 32). The 95 glyphs take six rows, 96 of the page's 128 lines.
    for (int c = 32; c <= 126; ++c) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "<Glyph code=\"%d\" x=\"%d\" y=\"%d\" width=\"10\" height=\"16\" trailing=\"10\" leading=\"0\"/>\n",
                    c, ((c - 32) % 16) * 16, ((c - 32) / 16) * 16);
      xml += line;
    }
    WriteText(temp / "Mono.xml", xml + "</FontData>\n");
    WriteFile(temp / "Mono.tga", Tga(256, 128, 0xFF));
    WriteText(temp / "Font.ini",
              "[FONTSYSTEM]\nNumFonts=1\n[FONT.1]\nFile=" + temp.Path() +
                  "/Mono\nPointSize=14\nColorAlpha=255\nColorRed=200\nColorGreen=200\nColorBlue=200\n");
    ASSERT_TRUE(cFontSystem::GetInstance()->Load((temp / "Font.ini").c_str()));
    // The HUD's texture table with the sheet at index 3.
    ASSERT_TRUE(temp.Enter());
    cFloatingManager* hud = cFloatingManager::GetInstance();
    // Entries are numbered in the order of loading, so the first three names are there to move the
    // sheet to index 3.
    for (const char* name : {"A.tga", "B.tga", "C.tga", "Sheet.tga"}) {
      ASSERT_TRUE(WriteHudTexture(temp.Path(), name, Tga(64, 64, 0xFF)));
      hud->LoadTexture(name);
    }
    sheet = hud->GetTexture(3);
    ASSERT_NE(sheet, nullptr);
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    EXPECT_TRUE(temp.Leave());
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }
  // The sprite draws and text requests of one widget draw at offset (10, 20).
  void DrawOnce(cFloatingObject& widget) {
    sprite->draws.clear();
    // Flushing empties the queue but turns text left from an earlier draw into sprite draws, hence
    // the second clear after it.
    cFontSystem::GetInstance()->FlushText();
    sprite->draws.clear();
    widget.Draw(PackPosition(10, 20), nullptr);
  }
  static std::vector<TextDrawRequest> Queued() {
    std::vector<TextDrawRequest> out;
    cFontSystem* fonts = cFontSystem::GetInstance();
    for (int i = 0; i < fonts->GetQueueCount(); ++i) out.push_back(*fonts->GetRequest(i));
    return out;
  }
  // One drawn piece: source x, where its corners land, and its colour.
  void ExpectPiece(const SpriteDraw& d, int sourceX, float x, float y, float w, float h, D3DCOLOR colour) {
    EXPECT_EQ(d.texture, sheet->GetTexture());
    EXPECT_EQ(d.source.left, sourceX);
    EXPECT_EQ(d.Width(), 16);
    EXPECT_NEAR(d.At(0, 0).x, x, 1e-3);
    EXPECT_NEAR(d.At(0, 0).y, y, 1e-3);
    // The corner is given in source pixels. A 16-pixel piece stretched to a width of 20 must put
    // its local 16 at x + 20.
    EXPECT_NEAR(d.At(16, 16).x, x + w, 1e-3);
    EXPECT_NEAR(d.At(16, 16).y, y + h, 1e-3);
    EXPECT_EQ(d.colour, colour);
  }
  cVorlTexture* sheet = nullptr;
};

TEST_F(FloatingDrawTest, AButtonDrawsTheImageOfItsStateAndItsCaption) {
  cFloatingButton button(PackPosition(100, 50), 40, 20);
  button.SetImage(3, 0, 0, 16, 16, kImageBase, 255, 2, 3, 20, 10);
  // One picture serves two states, so the hover and the held case below both expect source x 16.
  button.SetImage(3, 16, 0, 16, 16, kImageHover | kImagePressed, 255, 2, 3, 20, 10);
  // A target size of 0 x 0 draws the piece at its source size, 16 x 16, and the alpha of 120 comes
  // out as 0x78 in the colour.
  button.SetImage(3, 32, 0, 16, 16, kImageDisabled, 120, 0, 0, 0, 0);
  button.SetCaption("OK");
  button.SetFont(0);
  const int line = button.GetFont()->GetLineHeight();
  ASSERT_GT(line, 0);

  const struct {
    int16_t state, enabled;
    int sourceX;
    D3DCOLOR colour;
    float width;
    int captionSink;
  } cases[] = {{cFloatingObject::kStateIdle, 1, 0, 0xFFFFFFFFu, 20, 0},
               {cFloatingObject::kStateHover, 1, 16, 0xFFFFFFFFu, 20, 0},
               {cFloatingObject::kStateLeft, 1, 16, 0xFFFFFFFFu, 20, 1},
               {cFloatingObject::kStateIdle, 0, 32, 0x78FFFFFFu, 16, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sourceX);
    button.m_mouseState = c.state;
    button.m_enabled = c.enabled;
    DrawOnce(button);
    ASSERT_EQ(sprite->draws.size(), 1u);
    // The enabled pictures carry an offset of (2, 3) and the disabled one none. The base is 10 +
    // 100 = 110 across and 20 + 50 = 70 down.
    const float dx = c.enabled ? 2.0f : 0.0f, dy = c.enabled ? 3.0f : 0.0f;
    ExpectPiece(sprite->draws[0], c.sourceX, 110 + dx, 70 + dy, c.width, c.enabled ? 10.0f : 16.0f, c.colour);
    const std::vector<TextDrawRequest> text = Queued();
    ASSERT_EQ(text.size(), 1u);
    EXPECT_STREQ(text[0].text, "OK");
    // Two glyphs of 10 make a caption 20 wide, so it starts at 110 + 20 - 10 = 120. The picture's
    // own offset of 2 does not move it.
    EXPECT_EQ(text[0].x, 110 + 40 / 2 - 20 / 2) << "centred in the button";
    EXPECT_EQ(text[0].y, 70 + 20 / 2 - line / 2 + c.captionSink) << "centred, sinking while held";
    EXPECT_EQ(text[0].red, 200) << "the font's own colour";
  }

  // A disabled button without a disabled picture shows nothing, caption included.
  cFloatingButton bare(PackPosition(0, 0), 40, 20);
  bare.SetImage(3, 0, 0, 16, 16, kImageBase, 255, 0, 0, 0, 0);
  bare.SetCaption("No");
  bare.m_enabled = 0;
  DrawOnce(bare);
  EXPECT_TRUE(sprite->draws.empty());
  EXPECT_TRUE(Queued().empty());
}

TEST_F(FloatingDrawTest, ACheckBoxDrawsItsCheckedImageUntintedAndItsCaptionTwoPixelsDown) {
  cFloatingCheckbox box(PackPosition(100, 50), 40, 20, 0);
  cFloatingImage tinted = cFloatingObject::PackImage(3, 0, 16, 16, 16, 255, 0, 0, 0, 0);
  // Only red is lowered, so a tinted draw shows 0xFF0AFFFF and an untinted one plain white.
  tinted.red = 10;
  box.SetImage(tinted, kImageBase);
  // The checked picture differs from the base only in its source x and keeps the red of 10, so the
  // white expected for it below shows that the tint is left out.
  tinted.sourceX = 48;
  box.SetImage(tinted, kImageChecked);
  box.SetCaption("On");
  box.SetFont(0);
  const int line = box.GetFont()->GetLineHeight();

  DrawOnce(box);
  ASSERT_EQ(sprite->draws.size(), 1u);
  ExpectPiece(sprite->draws[0], 0, 110, 70, 16, 16, 0xFF0AFFFFu);  // unchecked: the button's own draw
  box.m_checked = 1;
  DrawOnce(box);
  ASSERT_EQ(sprite->draws.size(), 1u);
  ExpectPiece(sprite->draws[0], 48, 110, 70, 16, 16, 0xFFFFFFFFu);
  const std::vector<TextDrawRequest> text = Queued();
  ASSERT_EQ(text.size(), 1u);
  // Compared with a button's caption, which is centred from 70, the check box adds 2 to the same
  // sum.
  EXPECT_EQ(text[0].y, 70 + 2 + 20 / 2 - line / 2);
}

TEST_F(FloatingDrawTest, ATextQueuesItsLineInItsColourAndItsGlyphsReachTheBatch) {
  cFloatingText text(PackPosition(200, 300), 100, 20, 0, "Hi!");
  text.SetColour(255, 0, 0);
  DrawOnce(text);
  EXPECT_TRUE(sprite->draws.empty()) << "text waits for the frame's flush";
  const std::vector<TextDrawRequest> queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_STREQ(queued[0].text, "Hi!");
  EXPECT_EQ(queued[0].x, 210);
  EXPECT_EQ(queued[0].y, 320);
  EXPECT_EQ(queued[0].red, 255);
  EXPECT_EQ(queued[0].green, 0);
  cFontSystem::GetInstance()->FlushText();
  ASSERT_EQ(sprite->draws.size(), 3u) << "one quad a glyph";
  // Each glyph advances by 10, so the third starts two advances after the first, at 210 + 20 =
  // 230. The tolerance of one pixel leaves room for a texel offset in the batch.
  EXPECT_NEAR(sprite->draws[0].At(0, 0).x, 210.0f, 1.0f);
  EXPECT_NEAR(sprite->draws[2].At(0, 0).x, 230.0f, 1.0f);
  // The mask drops the alpha byte, so only the red, green and blue set on the text are compared.
  EXPECT_EQ(sprite->draws[0].colour & 0x00FFFFFFu, 0xFF0000u);

  // An invisible text must not even be queued, since whatever is in the queue would be drawn at
  // the next flush.
  text.m_visible = 0;
  DrawOnce(text);
  EXPECT_TRUE(Queued().empty());
}

}  // namespace QM_FILE_LOCAL
