/*
 * Loads small asset libraries from XML and checks what their bitmap, image and font assets do on
 * the null device. LoadLibrary writes a sheet texture and a library around the elements a test
 * passes in, then adds and resolves it, so images are linked to their bitmaps before a test looks
 * them up by tag. Draws go through the recording sprite of the base fixture, where the tests read
 * source rectangle, colour, texture and output position. The asset system is open from SetUp to
 * TearDown and closes before the device is released.
 */
#include "Framework/Text/cAssetBitmap.h"

#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "tools/fontgen/FontGen.h"

namespace QM_FILE_LOCAL {

// Bitmap assets over the null device: a library whose sheet is a TGA file of the scratch folder.
class AssetBitmapTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    cVorlAssetSystem::Open();
  }
  void TearDown() override {
    // The textures go before the device is counted.
    cVorlAssetSystem::Close();
    TextDisplayTest::TearDown();
  }

  void LoadLibrary(const std::string& elements) {
    // The file is written as Sheet.tga while the library names it \SHEET.tga, so drawing the sheet
    // also depends on a path lookup that accepts a backslash and another letter case.
    WriteFile(temp / "Sheet.tga", fontgen::tga_image(64, 32, std::vector<uint8_t>(64 * 32 * 4, 0xFF)));
    const std::string path = temp / "Assets.xml";
    WriteText(path,
              "<Assets>\n<Bitmap tag=\"sheet\">" + temp.Path() + "\\SHEET.tga</Bitmap>\n" + elements + "</Assets>\n");
    ASSERT_TRUE(cVorlAssetSystem::AddLibrary(path.c_str()));
    // AddLibrary only reads the elements here. Resolve then ties the names in them to assets, and
    // an image drawn before that would lack its sheet.
    ASSERT_TRUE(cVorlAssetSystem::Resolve());
  }
  static cAssetBitmapImage* Image(const char* tag) {
    // The cast is unchecked, so the tag must belong to a BitmapImage of the loaded library.
    return static_cast<cAssetBitmapImage*>(cVorlAssetSystem::GetInstance()->FindAsset(tag));
  }
};

TEST_F(AssetBitmapTest, ImagesDrawTheirRectangleOfTheSheet) {
  LoadLibrary(
      "<BitmapImage tag=\"img\" bitmap=\"sheet\" x=\"8\" y=\"4\" width=\"16\" height=\"8\" destwidth=\"32\" "
      "destheight=\"24\"/>\n"
      "<BitmapImage tag=\"faded\" bitmap=\"sheet\" width=\"16\" height=\"16\" destwidth=\"16\" destheight=\"16\" "
      "alpha=\"128\"/>\n"
      "<BitmapImage tag=\"red\" bitmap=\"sheet\" width=\"4\" height=\"4\" green=\"0\" blue=\"16\"/>\n");
  // A size of -1 asks for the image's destwidth or destheight. The source is x, y, x + width, y +
  // height, so 8, 4, 16, 8 gives {8, 4, 24, 12}. Colour parts that are not named stay 255: alpha
  // 128 gives 0x80FFFFFF, and green 0 with blue 16 gives 0xFFFF0010.
  const struct {
    const char* tag;
    int32_t width, height;  // asked for
    RECT source;
    D3DCOLOR colour;
    float outWidth, outHeight;
  } cases[] = {
      {"img", -1, -1, {8, 4, 24, 12}, 0xFFFFFFFFu, 32, 24},  // the default size
      {"img", 48, 8, {8, 4, 24, 12}, 0xFFFFFFFFu, 48, 8},
      {"faded", -1, -1, {0, 0, 16, 16}, 0x80FFFFFFu, 16, 16},  // through the tinted path
      {"red", 8, 8, {0, 0, 4, 4}, 0xFFFF0010u, 8, 8},
  };
  for (const auto& c : cases) {
    sprite->draws.clear();
    Image(c.tag)->Draw(100, 50, 0, c.width, c.height);
    ASSERT_EQ(sprite->draws.size(), 1u) << c.tag;
    const SpriteDraw& d = sprite->draws[0];
    EXPECT_EQ(d.source.left, c.source.left) << c.tag;
    EXPECT_EQ(d.source.top, c.source.top) << c.tag;
    EXPECT_EQ(d.source.right, c.source.right) << c.tag;
    EXPECT_EQ(d.source.bottom, c.source.bottom) << c.tag;
    EXPECT_EQ(d.colour, c.colour) << c.tag;
    EXPECT_NEAR(d.At(0, 0).x, 100.0f, 1e-3) << c.tag;
    EXPECT_NEAR(d.At(0, 0).y, 50.0f, 1e-3) << c.tag;
    // The far corner shows the scaling. For the first case 16 by 8 texels become 32 by 24 pixels,
    // so point (16, 8) lands at (132, 74).
    EXPECT_NEAR(d.At(static_cast<float>(d.Width()), static_cast<float>(d.Height())).x, 100.0f + c.outWidth, 1e-3);
    EXPECT_NEAR(d.At(static_cast<float>(d.Width()), static_cast<float>(d.Height())).y, 50.0f + c.outHeight, 1e-3);
    EXPECT_EQ(d.texture,
              static_cast<cAssetBitmap*>(cVorlAssetSystem::GetInstance()->FindAsset("sheet"))->m_Texture->GetTexture());
  }
  // The sprite batch hands the quads to the null device.
  const uint64_t before = Triangles();
  device->BeginScene();
  sprite->Begin(0);
  Image("img")->Draw(0, 0, 0, -1, -1);
  sprite->End();
  device->EndScene();
  EXPECT_GT(Triangles(), before);

  // A zero size draws nothing.
  sprite->draws.clear();
  Image("img")->Draw(0, 0, 0, 0, -1);
  Image("faded")->Draw(0, 0, 0, 16, 0);
  EXPECT_TRUE(sprite->draws.empty());

  // Part of the image: offset into it, a source size of its own or the image's.
  Image("img")->DrawPart(2, 1, 10, 20, 0, -1, -1, 4, -1);
  ASSERT_EQ(sprite->draws.size(), 1u);
  EXPECT_EQ(sprite->draws[0].source.left, 10);
  EXPECT_EQ(sprite->draws[0].source.top, 5);
  EXPECT_EQ(sprite->draws[0].Width(), 4);
  EXPECT_EQ(sprite->draws[0].Height(), 8);
}

TEST_F(AssetBitmapTest, BitmapsAreCreatedWhenDrawnOrPreloaded) {
  WriteFile(temp / "Pre.tga", fontgen::tga_image(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0xFF)));
  LoadLibrary(
      "<Bitmap tag=\"pre\" precache=\"1\">" + temp.Path() +
      "/Pre.tga</Bitmap>\n"
      "<Bitmap tag=\"missing\" precache=\"1\">" +
      temp.Path() +
      "/None.tga</Bitmap>\n"
      "<BitmapImage tag=\"lost\" bitmap=\"missing\" width=\"4\" height=\"4\" destwidth=\"4\" destheight=\"4\"/>\n");
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  auto* sheet = static_cast<cAssetBitmap*>(assets->FindAsset("sheet"));
  auto* pre = static_cast<cAssetBitmap*>(assets->FindAsset("pre"));
  ASSERT_NE(sheet->m_Texture, nullptr);
  EXPECT_FALSE(sheet->m_Texture->IsCreated());
  EXPECT_FALSE(pre->m_Texture->IsCreated());
  // The list also holds a precached bitmap whose file does not exist, so preloading has to get
  // past a failed load.
  assets->PreloadAll();
  EXPECT_TRUE(pre->m_Texture->IsCreated());
  EXPECT_FALSE(sheet->m_Texture->IsCreated());  // not precached

  // A missing file shows nothing.
  Image("lost")->Draw(0, 0, 0, -1, -1);
  EXPECT_TRUE(sprite->draws.empty());
}

TEST_F(AssetBitmapTest, FontAssetsHoldAFontOfTheirIndex) {
  LoadLibrary("<Font tag=\"f\" index=\"2\"/>\n");
  auto* font = static_cast<cAssetFont*>(cVorlAssetSystem::GetInstance()->FindAsset("f"));
  ASSERT_NE(font->m_Font, nullptr);
  EXPECT_EQ(font->m_Font->GetFont(), 2);
}

}  // namespace QM_FILE_LOCAL
