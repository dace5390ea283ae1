// Glyph archives and the slot cache of a face, over archives the font tool makes.
#include "Engine/ilib/TextModes.h"
#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/GlyphArchive.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFace.h"
#include "Framework/Text/cFontSystem.h"
#include "tools/fontgen/FontGen.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>

namespace QM_FILE_LOCAL {

const char16_t kA = 0x0410, kB = 0x0411, kC = 0x0412, kD = 0x0413;

// SetUp puts the fixture font and the Cyrillic archive into the scratch folder, but loads no font.
// A test calls LoadFonts first, then picks the text mode, then draws or measures. Until LoadFonts
// has run, face is null and InkIn cannot be used.
class GlyphArchiveTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    mono = WriteFixtureFont(temp.Path());
    fontgen::ArchiveSpec spec;
    spec.ttf = std::string(fontgen::kDejaVuFolder) + "/DejaVuSans.ttf";
    spec.pixel_height = 14;
    // The range 0x0410 to 0x044F covers kA to kD and leaves 0x0500 outside, which the tests use as
    // the character the archive does not hold.
    spec.ranges = {{0x0410, 0x044F}};
    std::string error;
    ASSERT_TRUE(fontgen::build_glyph_archive(spec, &items, &slot, &error)) << error;
    WriteArchive("Cyrillic.res", items);
  }
  void TearDown() override {
    // The font system goes before the base class runs, because TextDisplayTest::TearDown expects
    // the device's count to fall to 0 and a texture page still held by a face would keep it up.
    cFontSystem::DestroyInstance();
    select_text_mode(0);
    TextDisplayTest::TearDown();
  }
  void WriteArchive(const char* name, const std::vector<fontgen::ArchiveItem>& list) {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(fontgen::resx_image(list, &image, &error)) << error;
    WriteFile(temp / name, image);
  }
  // Font 0 over the fixture face with the archive; `slots` slots of the archive's size.
  void LoadFonts(int slots, bool sloted = true, int cellHeight = 0) {
    // A cellHeight of 0 keeps the archive's own slot height. Another value makes the slots shorter
    // or taller than the glyphs, which the clipping test needs.
    const int height = cellHeight > 0 ? cellHeight : slot.height;
    const std::string sizes = "SlotWidth=" + std::to_string(slot.width) + "\nSlotHeight=" + std::to_string(height);
    // Each slot takes one texel more than its width and the region one row more than its height.
    // Four slots therefore need 4 * (slot.width + 1) texels, and a smaller region would give fewer
    // slots than the tests assert.
    const std::string region = "[SLOTEDFACE.1]\nFile=" + mono +
                               "\nX=0\nY=96\nWidth=" + std::to_string(slots * (slot.width + 1)) +
                               "\nHeight=" + std::to_string(height + 1) + "\n" + sizes + "\n";
    WriteText(temp / "Font.ini", FontIni({{mono, 14,
                                           "ColorRed=255\nColorGreen=255\nColorBlue=255\nColorAlpha=255\nExtendFile=" +
                                               (temp / "Cyrillic.res") + "\nExtendGreen=0\nExtendYOffset=2\n"}},
                                         sloted ? region : "", sloted ? 1 : 0));
    ASSERT_TRUE(fonts()->Load((temp / "Font.ini").c_str()));
    face = fonts()->GetFace(0);
  }
  cFontSystem* fonts() { return cFontSystem::GetInstance(); }
  // Reads the width straight from the archive file, so the expected value does not pass through
  // the font system under test. The width starts at -1, so a lookup that leaves it alone cannot be
  // taken for a real width.
  int ArchiveWidth(char16_t code) {
    GlyphArchive archive;
    archive.Load((temp / "Cyrillic.res").c_str());
    int top, width = -1, height;
    const MonoBitmap* bitmap;
    archive.GetGlyph(code, &top, &width, &height, &bitmap);
    return width;
  }
  // Queues at (100, 50) and flushes at once, so the slots are filled and sprite->draws is complete
  // when this returns. Positions in the tests count from that point.
  void Draw(const std::u16string& text) {
    fonts()->QueueText(0, wide(text).c_str(), 100, 50, 255, -1, -1, -1);
    fonts()->FlushText();
  }
  // Opaque texels in a slot of the page, or in the rows below it.
  int InkIn(const GlyphSlot* s, int rowsBelow = 0) {
    IDirect3DTexture9* t = face->GetTexturePage()->GetTexture();
    D3DLOCKED_RECT locked;
    // The lock covers only this rectangle, so pBits already points at its first texel and the loop
    // counts from 0, not from s->x. Pitch is in bytes and is divided by 4 for 32-bit texels.
    const RECT r = rowsBelow ? RECT{s->x, s->y + s->height, s->x + s->width, s->y + s->height + rowsBelow}
                             : RECT{s->x, s->y, s->x + s->width, s->y + s->height};
    // A failed lock gives -1, which fails both kinds of check made on the result: more than 0, and
    // equal to 0.
    if (FAILED(t->LockRect(0, &locked, &r, D3DLOCK_READONLY))) return -1;
    int ink = 0;
    for (int y = 0; y < (rowsBelow ? rowsBelow : s->height); ++y)
      for (int x = 0; x < s->width; ++x)
        ink += static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] == 0xFFFFFFFFu;
    t->UnlockRect(0);
    return ink;
  }

  std::string mono;
  std::vector<fontgen::ArchiveItem> items;
  fontgen::SlotSize slot;
  cFace* face = nullptr;
};

TEST_F(GlyphArchiveTest, ArchiveCharactersMeasureByTheirWidth) {
  LoadFonts(4);
  select_text_mode(2);
  EXPECT_EQ(fonts()->GetArchiveCount(), 1);
  const int a = ArchiveWidth(kA), b = ArchiveWidth(kB);
  ASSERT_GT(a, 0);
  EXPECT_EQ(fonts()->GetTextWidth(0, wide(std::u16string(1, kA)).c_str()), a);
  // Neighbouring archive characters stand one pixel apart, and no gap follows the last one.
  EXPECT_EQ(fonts()->GetTextWidth(0, wide(std::u16string{kA, kB}).c_str()), a + 1 + b);
  EXPECT_EQ(fonts()->GetTextWidth(0, wide(u"a").c_str()), 10);
  // Outside the archive's range: "_".
  EXPECT_EQ(fonts()->GetTextWidth(0, wide(u"\u0500").c_str()), 10);
}

TEST_F(GlyphArchiveTest, ArchiveCharactersAreRenderedIntoSlotsAndDrawnInTheExtendColour) {
  LoadFonts(4);
  ASSERT_EQ(face->GetSlotCount(), 4);
  select_text_mode(2);
  Draw(std::u16string{u'a', kA});
  ASSERT_EQ(sprite->draws.size(), 2u);
  const GlyphSlot* s = face->GetSlot(0);
  EXPECT_EQ(s->code, kA);
  EXPECT_GT(InkIn(s), 0);
  const SpriteDraw& d = sprite->draws[1];
  EXPECT_EQ(d.source.left, s->x);
  EXPECT_EQ(d.source.top, s->y);
  EXPECT_EQ(d.Width(), ArchiveWidth(kA));
  EXPECT_EQ(d.Height(), slot.height);
  // The text starts at x 100 and "a" measures 10, so the archive character begins at 110. Its y is
  // 50 plus the ExtendYOffset of 2.
  EXPECT_FLOAT_EQ(d.At(0, 0).x, 110.0f);
  EXPECT_FLOAT_EQ(d.At(0, 0).y, 52.0f) << "the extended y offset";
  EXPECT_EQ(d.colour, 0xFFFF00FFu) << "ExtendGreen 0";
  EXPECT_EQ(sprite->draws[0].colour, 0xFFFFFFFFu);
}

TEST_F(GlyphArchiveTest, AGlyphLargerThanItsSlotIsCutToTheSlot) {
  LoadFonts(2, true, 6);
  ASSERT_EQ(face->GetSlotCount(), 2);
  // The page is opaque white where no slot is: clear the row under the slots to see spills.
  {
    IDirect3DTexture9* t = face->GetTexturePage()->GetTexture();
    D3DLOCKED_RECT locked;
    // With a slot height of 6 the region covers rows 96 to 102. Row 102 is the spare one under the
    // slots, and it is cleared before the glyph is rendered.
    const RECT r = {0, 96 + 6, 64, 96 + 7};
    ASSERT_EQ(t->LockRect(0, &locked, &r, 0), D3D_OK);
    std::memset(locked.pBits, 0, 64 * 4);
    t->UnlockRect(0);
  }
  select_text_mode(2);
  Draw(std::u16string(1, kA));
  // Ink inside the slot proves that the glyph was rendered. Without it the check for an empty row
  // below would pass on a blank page.
  EXPECT_GT(InkIn(face->GetSlot(0)), 0);
  EXPECT_EQ(InkIn(face->GetSlot(0), 1), 0) << "nothing below the slot";
}

TEST_F(GlyphArchiveTest, QueuedWideTextKeepsWholeCharactersAndItsTerminator) {
  LoadFonts(4);
  select_text_mode(2);
  const std::string text = wide(std::u16string(300, u'x'));
  ASSERT_EQ(fonts()->QueueText(0, text.c_str(), 0, 0, 255, -1, -1, -1), 0);
  const char* queued = fonts()->GetRequest(0)->text;
  // Of the 300 characters 127 are kept. They fill bytes 0 to 253, and bytes 254 and 255 hold the
  // two-byte terminator.
  EXPECT_EQ(TextPtr(queued).length(), 127);
  EXPECT_EQ(queued[254], 0);
  EXPECT_EQ(queued[255], 0);
}

TEST_F(GlyphArchiveTest, SlotsAreReusedLeastRecentlyUsedFirst) {
  LoadFonts(3);
  ASSERT_EQ(face->GetSlotCount(), 3);
  select_text_mode(2);
  Draw(std::u16string{kA, kB, kC});
  EXPECT_EQ(face->GetSlot(0)->code, kA);
  EXPECT_EQ(face->GetSlot(1)->code, kB);
  EXPECT_EQ(face->GetSlot(2)->code, kC);
  // A is used again, so B is now the oldest and D takes its slot.
  EXPECT_EQ(face->FindSlot(kA), 0);
  // The order of use is now B, C, A, so D replaces B in slot 1 and leaves A in slot 0.
  Draw(std::u16string(1, kD));
  EXPECT_EQ(face->GetSlot(1)->code, kD);
  EXPECT_EQ(face->GetSlot(0)->code, kA);
  // B comes back into the oldest slot, C's.
  EXPECT_EQ(face->FindSlot(kB), 2);
  // FindSlot is more than a lookup: a character without a slot is given one. After B took slot 2
  // the order of use is A, D, B, so C replaces A in slot 0.
  EXPECT_EQ(face->FindSlot(kC), 0);
  EXPECT_EQ(face->FindSlot(0x0500), -1) << "outside the archive";
}

TEST_F(GlyphArchiveTest, ADeviceResetEmptiesTheSlotsAndTheyAreFilledAgain) {
  LoadFonts(4);
  select_text_mode(2);
  Draw(std::u16string{kA, kB});
  // The faces are released before they are restored, as around a device reset. Code 0 marks a slot
  // as empty afterwards.
  fonts()->ReleaseFaces();
  fonts()->RestoreFaces();
  for (int i = 0; i < face->GetSlotCount(); ++i) EXPECT_EQ(face->GetSlot(i)->code, 0) << i;
  EXPECT_EQ(InkIn(face->GetSlot(0)), 0) << "the slot region is cleared";
  sprite->draws.clear();
  Draw(std::u16string(1, kB));
  // B sat behind A before the reset. It now lands in slot 0, which shows that the old assignment
  // is forgotten and filling starts from the front.
  EXPECT_EQ(face->GetSlot(0)->code, kB);
  EXPECT_GT(InkIn(face->GetSlot(0)), 0);
  EXPECT_EQ(sprite->draws.size(), 1u);
}

TEST_F(GlyphArchiveTest, AnArchiveWithoutASlotRegionShowsNoneOfItsCharacters) {
  // Without a region the face has no slot to render into, so the archive is still counted but its
  // characters are measured as the substitute.
  LoadFonts(0, false);
  select_text_mode(2);
  EXPECT_EQ(fonts()->GetArchiveCount(), 1);
  EXPECT_EQ(fonts()->GetTextWidth(0, wide(std::u16string(1, kA)).c_str()), 10) << "measured as \"_\"";
}

TEST_F(GlyphArchiveTest, BlocksAreFoundByHighByteAndDamagedRecordsAreRefused) {
  // Two blocks of high byte 4: the later one wins.
  auto block = [&](int from, int to, const char* name) {
    fontgen::ArchiveSpec spec;
    spec.ttf = std::string(fontgen::kDejaVuFolder) + "/DejaVuSans.ttf";
    spec.pixel_height = 14;
    spec.ranges = {{from, to}};
    std::vector<fontgen::ArchiveItem> made;
    fontgen::SlotSize size;
    std::string error;
    EXPECT_TRUE(fontgen::build_glyph_archive(spec, &made, &size, &error)) << error;
    made[0].name = name;
    return made[0];
  };
  const fontgen::ArchiveItem first = block(0x0410, 0x041F, "ONE"), second = block(0x0430, 0x043F, "TWO");
  // A block too short for its records, and one whose first record points past its end.
  fontgen::ArchiveItem shortItem;
  shortItem.name = "SHORT";
  // Records start at byte 10, so a block of 12 bytes leaves only two for the codes 0x0500 to
  // 0x0510 that its header claims.
  shortItem.bytes.assign(12, 0);
  put_le16(&shortItem.bytes[6], 0x0500);
  put_le16(&shortItem.bytes[8], 0x0510);
  fontgen::ArchiveItem wild = block(0x0600, 0x0601, "WILD");
  // Only the first record is damaged. Code 0x0600 must be refused while its neighbour 0x0601 in
  // the same block is still found.
  wild.bytes[10 + 3] = 0xFF;
  wild.bytes[10 + 6] = 0x7F;
  WriteArchive("Shared.res", {first, second, shortItem, wild});
  GlyphArchive archive;
  ASSERT_TRUE(archive.Load((temp / "Shared.res").c_str()));
  EXPECT_EQ(archive.GetLowestCode(), 0x0410);
  EXPECT_EQ(archive.GetHighestCode(), 0x0601);
  int top, width, height;
  const MonoBitmap* bitmap;
  // 0x0415 lies in the first block, but both blocks share high byte 4 and the second replaced it
  // for that byte.
  EXPECT_FALSE(archive.GetGlyph(0x0415, &top, &width, &height, &bitmap)) << "only the later block is searched";
  EXPECT_TRUE(archive.GetGlyph(0x0435, &top, &width, &height, &bitmap));
  EXPECT_FALSE(archive.GetGlyph(0x0505, &top, &width, &height, &bitmap));
  EXPECT_FALSE(archive.GetGlyph(0x0600, &top, &width, &height, &bitmap)) << "bitmap past the block";
  EXPECT_TRUE(archive.GetGlyph(0x0601, &top, &width, &height, &bitmap));

  GlyphArchive missing;
  // After a failed load the archive can still be asked for a glyph and answers false.
  EXPECT_FALSE(missing.Load((temp / "Missing.res").c_str()));
  EXPECT_FALSE(missing.GetGlyph(0x0410, &top, &width, &height, &bitmap));
}

}  // namespace QM_FILE_LOCAL
