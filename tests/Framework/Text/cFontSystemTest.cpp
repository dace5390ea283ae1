/*
 * Drives the font system singleton with small font lists written to a scratch folder and checks
 * loading, measuring, queued drawing and the life of face pages. A test builds an ini text, loads
 * it through the fixture, then asks the system by font index or face index. Text takes two steps:
 * QueueText resolves the colours and stores a request, and FlushText turns the stored requests
 * into sprite draws, which the display test base records. The list, the queue and the faces live
 * in the one instance, so tear-down destroys it and the next test starts empty.
 */
#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFace.h"
#include "Framework/Text/cFontSystem.h"

#include <cstring>

class cFontSystemTest : public TextDisplayTest {
protected:
  // The path kept in mono has no extension: the font system adds ".xml" and ".tga" to it, as the
  // first test checks.
  void SetUp() override {
    TextDisplayTest::SetUp();
    mono = WriteFixtureFont(temp.Path());
  }
  // The font system goes first, while the display set up by the base class is still there for its
  // faces to let go of.
  void TearDown() override {
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }
  // Writes the text over the previous Font.ini and hands back the result of the load, so a test
  // can expect a refusal as well as a success.
  bool Load(const std::string& ini) {
    WriteText(temp / "Font.ini", ini);
    return fonts()->Load((temp / "Font.ini").c_str());
  }
  // Asks for the instance on each call and keeps no pointer, because a test may destroy the system
  // midway and go on with a new one.
  cFontSystem* fonts() { return cFontSystem::GetInstance(); }

  std::string mono;
};

TEST_F(cFontSystemTest, FontsWithTheSameFileAndSizeShareAFace) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}, {mono, 14}, {mono, 16}, {temp / "Other", 14}, {temp / "mono", 14}})));
  EXPECT_TRUE(fonts()->IsLoaded());
  ASSERT_EQ(fonts()->GetFontCount(), 5);
  // Faces are numbered in the order in which a new pair of path and size turns up. Fonts 0 and 1
  // are the same pair and share face 0, size 16 opens face 1, and the two other paths open faces 2
  // and 3 although their size is 14 again.
  const int expected[] = {0, 0, 1, 2, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fonts()->GetFontInfo(i)->FaceIndex, expected[i]) << i;
  ASSERT_EQ(fonts()->GetFaceCount(), 4);
  EXPECT_EQ(fonts()->GetFontFace(0), fonts()->GetFontFace(1));
  // Another size of the same picture loads the same files into a face of its own.
  EXPECT_STREQ(fonts()->GetFace(1)->GetFontDataPath().GetText(), (mono + ".xml").c_str());
  EXPECT_STREQ(fonts()->GetFace(1)->GetTexturePath().GetText(), (mono + ".tga").c_str());
  // The height comes from the font data and not from the point size: the same file loaded at size
  // 14 measures 16 as well.
  EXPECT_EQ(fonts()->GetFontHeight(2, "x"), 16);
  // Missing files: a face without glyphs that measures 0 and draws nothing.
  EXPECT_EQ(fonts()->GetTextWidth(3, "abc"), 0);
  EXPECT_EQ(fonts()->GetFace(2)->GetTexturePage()->IsCreated(), false);
}

// With Scale=on the point size is multiplied by the screen width over 1024 and the fraction is
// dropped: 20 x 800 / 1024 = 15.6 gives 15. The factor also enlarges, as mode 5 shows by turning
// 14 into 21. The floor of 12 applies to the scaled result.
TEST_F(cFontSystemTest, ScaleOnShrinksThePointSizeBelowTheVirtualWidth) {
  struct Case {
    int16_t mode;
    const char* scale;
    int pointSize;
    int expected;
  } cases[] = {
      {1, "on", 14, 12},  // 14 x 800 / 1024 = 10, raised to 12
      {2, "on", 14, 14},  // 1024 wide: unchanged
      {1, "On", 14, 14},  // only "on" counts
      {1, "on", 20, 15}, {5, "on", 14, 21}, {1, "off", 14, 14},
  };
  for (const Case& c : cases) {
    // The mode has to be set before the load, since the PointSize checked below is the one that
    // this load stored.
    SetMode(c.mode);
    ASSERT_TRUE(Load(FontIni({{mono, c.pointSize, std::string("Scale=") + c.scale + "\n"}})));
    EXPECT_EQ(fonts()->GetFontInfo(0)->PointSize, c.expected) << c.mode << " " << c.scale << " " << c.pointSize;
    fonts()->Unload();
  }
}

TEST_F(cFontSystemTest, KeysTakeTheirDefaults) {
  // The two fonts leave out different keys, so a default is checked on one and a given value on
  // the other.
  ASSERT_TRUE(Load(FontIni({{mono, 14, "ColorRed=10\nColorGreen=20\nColorBlue=30\nExtendFile=x.res\n"},
                            {mono, 14, "ColorAlpha=200\nExtendRed=100\nExtendYOffset=-3\nLineHeight=21\n"}})));
  const FontInfo* a = fonts()->GetFontInfo(0);
  EXPECT_EQ(a->ColorRed, 10);
  EXPECT_EQ(a->ColorBlue, 30);
  EXPECT_EQ(a->ColorAlpha, 0) << "a font without ColorAlpha is invisible";
  EXPECT_EQ(a->ExtendRed, 255);
  EXPECT_EQ(a->ExtendAlpha, 255);
  EXPECT_EQ(a->ExtendYOffset, 0);
  // 0 stands for "not given". cFont then works out a line height of its own, 16 + 16 / 4 = 20 for
  // this font.
  EXPECT_EQ(a->LineHeight, 0);
  const FontInfo* b = fonts()->GetFontInfo(1);
  EXPECT_EQ(b->ColorAlpha, 200);
  EXPECT_EQ(b->ExtendRed, 100);
  EXPECT_EQ(b->ExtendYOffset, -3);
  EXPECT_EQ(b->LineHeight, 21);
  // An archive that cannot be read adds nothing.
  EXPECT_EQ(fonts()->GetArchiveCount(), 0);
}

TEST_F(cFontSystemTest, BadFontListsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}})));
  EXPECT_FALSE(fonts()->Load((temp / "Missing.ini").c_str()));
  EXPECT_EQ(fonts()->GetFontCount(), 1) << "the loaded list stays";
  // A negative count, a count that is too large and a negative SlotedFace each refuse the list as
  // a whole, and the single font loaded before is still counted afterwards.
  EXPECT_FALSE(Load("[FONTSYSTEM]\nNumFonts=-3\n"));
  EXPECT_FALSE(Load("[FONTSYSTEM]\nNumFonts=40000\n"));
  EXPECT_FALSE(Load("[FONTSYSTEM]\nNumFonts=1\nSlotedFace=-1\n"));
  EXPECT_EQ(fonts()->GetFontCount(), 1);
  // A path of 300 characters and a null path are refused by the return value, with no file
  // involved.
  EXPECT_FALSE(fonts()->Load(std::string(300, 'a').c_str()));
  EXPECT_FALSE(fonts()->Load(nullptr));

  // The next call to fonts() makes a new system without a list. In that state measuring answers 0
  // while CheckFont and QueueText answer -1, so callers need no check of their own before they use
  // it.
  cFontSystem::DestroyInstance();
  EXPECT_FALSE(fonts()->Load((temp / "Missing.ini").c_str()));
  EXPECT_FALSE(fonts()->IsLoaded());
  EXPECT_EQ(fonts()->GetTextWidth(0, "abc"), 0);
  EXPECT_EQ(fonts()->GetFontHeight(0, "abc"), 0);
  EXPECT_EQ(fonts()->CheckFont(0), -1);
  EXPECT_EQ(fonts()->QueueText(0, "abc", 0, 0, 255, -1, -1, -1), -1);
}

TEST_F(cFontSystemTest, GlyphMetrics) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}})));
  EXPECT_EQ(fonts()->GetFontHeight(0, "x"), 16);
  EXPECT_EQ(fonts()->GetFontHeight(0, nullptr), 0);
  EXPECT_EQ(fonts()->GetFontHeight(1, "x"), 0);
  EXPECT_EQ(fonts()->GetFontHeight(-1, "x"), 0);
  // Both start at -1, a value that no case expects, so a result that was not written would show.
  int pen = -1, right = -1;
  // First character: right edge x + width, pen x + leading + trailing.
  ASSERT_TRUE(fonts()->AdvanceChar(0, 'W', 0, 100, &pen, &right));
  // The four results fix W's metrics: width 14, leading 2, trailing 10. First in the text it ends
  // at 100 + 14 and moves the pen to 100 + 2 + 10. Later it is pulled left by its leading, ends at
  // 100 - 2 + 14 and moves the pen to 100 + 10.
  EXPECT_EQ(right, 114);
  EXPECT_EQ(pen, 112);
  // Later ones: right edge x - leading + width, pen x + trailing.
  ASSERT_TRUE(fonts()->AdvanceChar(0, 'W', 1, 100, &pen, &right));
  EXPECT_EQ(right, 112);
  EXPECT_EQ(pen, 110);
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},       {"a", 10}, {"ab", 20}, {"WW", 24}, {"a.", 13}, {"A", 10},  // no glyph for "A": measured as "_"
      {"\x7f", 10},                                                             // outside the table: "_"
      {"a\x01", 20},
  };
  // A text is as wide as the right edge of its last character, not as the pen position. For "WW"
  // the first W leaves the pen at 12 and the second ends at 12 - 2 + 14 = 24, though the pen stops
  // at 22.
  for (const Case& c : cases) EXPECT_EQ(fonts()->GetTextWidth(0, c.text), c.width) << c.text;
  EXPECT_FALSE(fonts()->AdvanceChar(5, 'a', 0, 0, &pen, &right));
}

TEST_F(cFontSystemTest, WithoutUnderscoreAMissingCharacterTakesNoRoom) {
  std::string xml = FixtureFontData();
  const std::string underscore = "<Glyph code=\"95\"";
  // Code 95 is "_". Giving its entry another code takes the fallback glyph away and leaves the
  // rest of the data as it was. If the search text were not found, replace would throw, so a
  // changed fixture cannot pass unnoticed.
  xml.replace(xml.find(underscore), underscore.size(), "<Glyph code=\"0\"");
  const std::string base = temp / "NoUnderscore";
  // Just the glyph data is written under this name, without a picture: loading and measuring do
  // not need one.
  WriteText(base + ".xml", xml);
  ASSERT_TRUE(Load(FontIni({{base, 14}})));
  // The two "a" give 10 each, and the "A" in between adds 0.
  EXPECT_EQ(fonts()->GetTextWidth(0, "aAa"), 20);
}

TEST_F(cFontSystemTest, DrawingPlacesGlyphsAndSubGlyphs) {
  ASSERT_TRUE(Load(FontIni({{mono, 14, "ColorRed=255\nColorGreen=255\nColorBlue=255\nColorAlpha=255\n"}})));
  // The colour given here, 10, 20, 30, replaces the font's white and arrives in the sprite as 0A,
  // 14, 1E behind the alpha FF.
  ASSERT_EQ(fonts()->QueueText(0, "aW|", 100, 50, 255, 10, 20, 30), 0);
  fonts()->FlushText();
  EXPECT_EQ(fonts()->GetQueueCount(), 0);
  EXPECT_EQ(sprite->begins, 1);
  EXPECT_EQ(sprite->ends, 1);
  // "a", "W", then "|" and its two sub-glyphs; the "Other" child is not one.
  ASSERT_EQ(sprite->draws.size(), 5u);
  const SpriteDraw* d = sprite->draws.data();
  // The fixture's picture is a grid of 16 x 16 cells with 16 in a row, starting at the blank (32).
  // "a" is cell 97 - 32 = 65, so column 1 and row 4, which is left 16 and top 64.
  EXPECT_EQ(d[0].source.left, (('a' - 32) % 16) * 16);
  EXPECT_EQ(d[0].source.top, (('a' - 32) / 16) * 16);
  EXPECT_FLOAT_EQ(d[0].At(0, 0).x, 100.0f);
  EXPECT_FLOAT_EQ(d[0].At(0, 0).y, 50.0f);
  EXPECT_EQ(d[0].colour, 0xFF0A141Eu);
  EXPECT_EQ(d[1].Width(), 14);
  EXPECT_FLOAT_EQ(d[1].At(0, 0).x, 108.0f) << "pen 10 less W's leading 2";
  // W leaves the pen at 110 + 10 = 120. The sub-glyphs of "|" are placed relative to that point
  // and to the text's y of 50: by 1 and -5 for the first, by 2 and +20 for the second.
  EXPECT_FLOAT_EQ(d[2].At(0, 0).x, 120.0f);
  EXPECT_EQ(d[3].source.left, 200);
  EXPECT_FLOAT_EQ(d[3].At(0, 0).x, 121.0f);
  EXPECT_FLOAT_EQ(d[3].At(0, 0).y, 45.0f);
  EXPECT_EQ(d[4].source.left, 210);
  EXPECT_FLOAT_EQ(d[4].At(0, 0).x, 122.0f);
  EXPECT_FLOAT_EQ(d[4].At(0, 0).y, 70.0f);
  EXPECT_GT(fonts()->GetFace(0)->GetSubGlyphCount(), 2);
}

TEST_F(cFontSystemTest, SlotRegionIsCutIntoSlotsWithAGap) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}})));
  cFace* face = fonts()->GetFace(0);
  // A slot takes its size plus a gap of 1. With 19 x 19 slots the step is 20, so 100 x 40 gives 5
  // columns and 2 rows. A region that sticks out of the 256 x 128 page is cut first: from 200, 100
  // there remain 56 x 28, enough for 2 columns and 1 row.
  struct Case {
    int16_t x, y, w, h, sw, sh;
    int count;
  } cases[] = {
      {0, 88, 100, 40, 19, 19, 10},    // 5 columns, 2 rows
      {200, 100, 100, 40, 19, 19, 2},  // cut to the page: 56 x 28
      {0, 0, 10, 10, 19, 19, 0},      {0, 0, 100, 40, 0, 19, 0}, {0, 0, 100, 40, -1, 19, 0},  // no slot without a texel
  };
  for (const Case& c : cases) {
    face->SetupSlots(c.x, c.y, c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(face->GetSlotCount(), c.count) << c.x << "," << c.y << " " << c.sw;
  }
  // Set up again because the last case above left the face without slots.
  face->SetupSlots(0, 88, 100, 40, 19, 19);
  EXPECT_EQ(face->GetSlot(4)->x, 80);
  EXPECT_EQ(face->GetSlot(4)->y, 88);
  // Slots are numbered along a row first: slot 4 is the last of the upper row at 4 x 20 = 80, and
  // slot 5 starts the next row at 88 + 20 = 108.
  EXPECT_EQ(face->GetSlot(5)->x, 0);
  EXPECT_EQ(face->GetSlot(5)->y, 108);
  EXPECT_EQ(face->GetSlot(9)->width, 19);
}

TEST_F(cFontSystemTest, QueueHoldsOneHundredTwentyRequests) {
  ASSERT_TRUE(Load(FontIni({{mono, 14, "ColorRed=1\nColorGreen=2\nColorBlue=3\nColorAlpha=255\nExtendRed=128\n"},
                            {mono, 14, "ColorAlpha=0\n"}})));
  for (int i = 0; i < 120; ++i) ASSERT_EQ(fonts()->QueueText(0, "a", i, 0, 255, -1, -1, -1), 0);
  // A full queue refuses the request and keeps the 120 it has; nothing is overwritten. The flush
  // below empties it and makes room again.
  EXPECT_EQ(fonts()->QueueText(0, "a", 0, 0, 255, -1, -1, -1), -1);
  EXPECT_EQ(fonts()->GetQueueCount(), 120);
  fonts()->FlushText();
  EXPECT_EQ(sprite->begins, 120) << "one batch per request";
  EXPECT_EQ(fonts()->QueueText(0, "a", 0, 0, 255, -1, -1, -1), 0);
  EXPECT_EQ(fonts()->QueueText(2, "a", 0, 0, 255, -1, -1, -1), -1);
  EXPECT_EQ(fonts()->QueueText(-1, "a", 0, 0, 255, -1, -1, -1), -1);

  // Request 0 is the one queued after the flush. The two refused calls with bad font indexes took
  // no place in the queue.
  const TextDrawRequest* r = fonts()->GetRequest(0);
  EXPECT_EQ(r->red, 1);
  EXPECT_EQ(r->blue, 3);
  EXPECT_EQ(r->alpha, 255);
  EXPECT_EQ(r->extendRed, 0);  // 1 x 128 / 255
  // A colour of -1 means the font's own value, so green stays 2 while red and blue are replaced.
  // The extend colours are scaled by the final colour: red 200 x 128 / 255 = 100, blue 50 x 255 /
  // 255 = 50.
  ASSERT_EQ(fonts()->QueueText(0, "a", 0, 0, 128, 200, -1, 50), 0);
  r = fonts()->GetRequest(1);
  EXPECT_EQ(r->alpha, 128);
  EXPECT_EQ(r->red, 200);
  EXPECT_EQ(r->green, 2);
  EXPECT_EQ(r->blue, 50);
  EXPECT_EQ(r->extendRed, 100);
  EXPECT_EQ(r->extendBlue, 50);
  EXPECT_EQ(r->extendAlpha, 128);
  ASSERT_EQ(fonts()->QueueText(1, "a", 0, 0, 128, -1, -1, -1), 0);
  // The alpha passed in is scaled by the font's ColorAlpha: 0 x 128 / 255 = 0. The request is
  // still queued.
  EXPECT_EQ(fonts()->GetRequest(2)->alpha, 0);

  const std::string longText(300, 'b');
  ASSERT_EQ(fonts()->QueueText(0, longText.c_str(), 0, 0, 255, -1, -1, -1), 0);
  // A text that is too long is cut to 255 bytes and accepted, not refused.
  EXPECT_EQ(std::strlen(fonts()->GetRequest(3)->text), 255u);
}

TEST_F(cFontSystemTest, FlushClosesAnOpenBatchAndOpensItAgain) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}})));
  // The test opens a batch itself. The flush closes it, opens and closes one for its single
  // request and then reopens the caller's batch, which makes 3 begins and 2 ends with a batch
  // still open.
  VorlDisplayLink::BeginSprites();
  fonts()->QueueText(0, "ab", 0, 0, 255, -1, -1, -1);
  fonts()->FlushText();
  EXPECT_TRUE(VorlDisplayLink::InSpriteBatch());
  EXPECT_EQ(sprite->begins, 3);
  EXPECT_EQ(sprite->ends, 2);
  VorlDisplayLink::EndSprites();
  // Requests of fonts that went away with a reload are dropped.
  fonts()->QueueText(0, "ab", 0, 0, 255, -1, -1, -1);
  fonts()->Unload();
  // Forgets the draws of the first flush, so that whatever is recorded from here on comes from the
  // second one.
  sprite->draws.clear();
  fonts()->FlushText();
  EXPECT_TRUE(sprite->draws.empty());
}

// A face's page is read and made when the face is first drawn (a screen draws few of the faces),
// and again after a reset only when drawn again.
TEST_F(cFontSystemTest, FaceTexturesAreMadeWhenFirstDrawnAndAgainAfterAReset) {
  ASSERT_TRUE(Load(FontIni({{mono, 14}})));
  // The face object outlives ReleaseFaces and RestoreFaces, so this pointer stays good for the
  // whole test. What comes and goes is the page it holds.
  cFace* face = fonts()->GetFace(0);
  ASSERT_NE(face->GetTexturePage(), nullptr);
  EXPECT_FALSE(face->GetTexturePage()->IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0);
  // 256 x 128 x 4 = 131072 bytes, and the shift turns bytes into kilobytes: 131090 >> 10 = 128.
  // The 18 added bytes vanish in the rounding.
  const int32_t pageKB = (18 + 256 * 128 * 4) >> 10;
  // A failed ASSERT inside the lambda leaves just the lambda, not the test.
  auto draw = [&] {
    ASSERT_EQ(fonts()->QueueText(0, "a", 0, 0, 255, -1, -1, -1), 0);
    fonts()->FlushText();
  };
  draw();
  ASSERT_TRUE(face->GetTexturePage()->IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), pageKB);
  fonts()->ReleaseFaces();
  EXPECT_EQ(face->GetTexturePage(), nullptr);
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0);
  // Restoring gives the face a page object again but no texture yet. The texture and its share of
  // the budget come back with the next draw.
  fonts()->RestoreFaces();
  ASSERT_NE(face->GetTexturePage(), nullptr);
  EXPECT_FALSE(face->GetTexturePage()->IsCreated());
  draw();
  EXPECT_TRUE(face->GetTexturePage()->IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), pageKB);
  // Face pages hold slot pictures, so the budget never evicts them.
  EXPECT_EQ(cTextureList::FindLeastRecentlyUsed(), nullptr);
}
