/*
 * Reads small asset libraries into the asset system and checks the way from XML element to usable
 * asset. AddLibrary turns elements into assets of different kinds on one linked list, where they
 * refer to each other by tag. Resolve then replaces those tags by pointers, and assets with a
 * callback name get their function when it is registered. The system has to be open before
 * anything is loaded, so the fixture opens it for each test and closes it afterwards. Lookup,
 * failed references, unreadable files and the function table have tests of their own.
 */
#include "Framework/Text/cVorlAssetSystem.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Framework/Text/cAssetAnimation.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cAssetColor.h"
#include "Framework/Text/cAssetCursor.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cAssetUserGraphic.h"
#include "Framework/Text/cAssetUserSound.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// Writes libraries into a scratch folder and opens a fresh asset system for each test.
class AssetSystemTest : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works with an empty
  // folder path.
  void SetUp() override {
    ASSERT_FALSE(m_Temp.Path().empty());
    m_Folder = m_Temp.Path();
    cVorlAssetSystem::Open();
  }
  // Close may be called on a system that is already closed; one test relies on this.
  void TearDown() override { cVorlAssetSystem::Close(); }

  // The path is recorded even if the file could not be opened. The load that follows then fails
  // and reports it.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = m_Folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    m_Files.push_back(path);
    return path;
  }
  // A library of the given elements, read into the open system.
  void Load(const std::string& elements) {
    // The number of files written so far goes into the name, so several loads in one test do not
    // overwrite each other. A failed ASSERT here leaves just this helper, and the test carries on.
    const std::string path = Write("lib" + std::to_string(m_Files.size()) + ".xml",
                                   "<?xml version=\"1.0\"?>\n<Assets>\n" + elements + "</Assets>\n");
    ASSERT_TRUE(cVorlAssetSystem::AddLibrary(path.c_str()));
  }
  // Needs an open system, as it uses the instance without a check. Gives null for a tag that is
  // not there.
  static cAsset* Find(const char* tag) { return cVorlAssetSystem::GetInstance()->FindAsset(tag); }
  // Counts by walking the list itself, so the number does not depend on the lookup by tag.
  static int Count() {
    int n = 0;
    for (cAsset* a = cVorlAssetSystem::GetInstance()->GetFirstAsset(); a; a = a->m_Next) ++n;
    return n;
  }

  TempFolder m_Temp;
  std::string m_Folder;
  std::vector<std::string> m_Files;
};

TEST_F(AssetSystemTest, TagsInAnyOrderAreAllFound) {
  // Tags in a shuffled order, with near neighbours that differ in case or length only.
  std::vector<std::string> tags = {"bmp_guiskin", "bmp_notify", "Bmp_notify", "a", "b", "bmp", "z_last", "m"};
  // 7919 and 1000 have no common factor, so the 60 numbers differ: 0, 919, 838 and so on. The
  // count below needs tags without duplicates.
  for (int i = 0; i < 60; ++i) tags.push_back("tag" + std::to_string(i * 7919 % 1000));
  std::mt19937 shuffle(7);
  std::shuffle(tags.begin(), tags.end(), shuffle);
  std::string elements;
  for (const std::string& t : tags) elements += "<Bitmap tag=\"" + t + "\">" + t + ".tga</Bitmap>\n";
  Load(elements);
  ASSERT_EQ(Count(), static_cast<int>(tags.size()));
  for (const std::string& t : tags) {
    cAsset* asset = Find(t.c_str());
    ASSERT_NE(asset, nullptr) << t;
    EXPECT_STREQ(asset->GetTag().GetText(), t.c_str());
    // The kind is checked before the cast below, since static_cast does not test it.
    EXPECT_EQ(asset->GetKind(), kAssetBitmap);
    EXPECT_STREQ(static_cast<cAssetBitmap*>(asset)->m_Path.GetText(), (t + ".tga").c_str());
  }
  // Near misses: another case, a blank at the end, the beginning of existing tags, a tag that
  // sorts after the last one, and the empty tag.
  for (const char* missing : {"BMP_GUISKIN", "bmp_guiskin ", "tag", "zz", ""})
    EXPECT_EQ(Find(missing), nullptr) << missing;
  EXPECT_EQ(Find(nullptr), nullptr);

  // A new asset is found at the next lookup; a removed one is gone.
  cAssetColor* added = new cAssetColor();
  // The test creates this asset with new and does not delete it; after AddAsset it is in the hands
  // of the system.
  added->Init("added", 1, 2, 3, 4);
  cVorlAssetSystem::GetInstance()->AddAsset(added);
  EXPECT_EQ(Find("added"), added);
  cVorlAssetSystem::GetInstance()->RemoveAsset("bmp_notify", true);
  EXPECT_EQ(Find("bmp_notify"), nullptr);
  // Removal goes by the exact tag: the neighbour that differs in one capital letter stays.
  EXPECT_NE(Find("Bmp_notify"), nullptr);
  cVorlAssetSystem::GetInstance()->RemoveAsset("no such tag", true);
  // One asset was added and one removed, and the unknown tag changed nothing, so the count is back
  // where it started.
  EXPECT_EQ(Count(), static_cast<int>(tags.size()));
}

TEST_F(AssetSystemTest, ElementsBecomeTheirKinds) {
  Load(
      "<Bitmap tag=\"sheet\" precache=\"1\">Art\\Sheet.tga</Bitmap>\n"
      "<bitmap tag=\"lower\">x.tga</bitmap>\n"  // names are case-sensitive
      "<Picture tag=\"other\"/>\n"
      "<BitmapImage tag=\"plain\" bitmap=\"sheet\" x=\"1\" y=\"2\" width=\"30\" height=\"40\" destwidth=\"60\" "
      "destheight=\"80\"/>\n"
      "<BitmapImage tag=\"tinted\" bitmap=\"sheet\" red=\"10\" alpha=\"128\"/>\n"
      "<Color tag=\"gold\" red=\"255\" green=\"204\" blue=\"0\" alpha=\"51\"/>\n"
      "<Color tag=\"empty\"/>\n"
      "<Cursor tag=\"arrow\" image=\"plain\" hotx=\"3\" hoty=\"4\" width=\"32\" height=\"33\"/>\n"
      "<Font tag=\"big\" index=\"3\"/>\n"
      "<UserGraphic tag=\"map\" callback=\"StratMapDraw\" data=\"-7\" destwidth=\"120\" destheight=\"90\"/>\n"
      "<UserSound tag=\"bell\" callback=\"Bell\" data=\"5\"/>\n"
      "<Animation tag=\"spin\" frames=\"2\" destwidth=\"16\" destheight=\"17\">\n"
      "  <Frame image=\"plain\" sequence=\"0\" time=\"100\"/>\n"
      "  <Frame image=\"tinted\" sequence=\"1\" time=\"50\"/>\n"
      "  <Frame image=\"arrow\" sequence=\"5\" time=\"70\"/>\n"
      "  <Frame image=\"arrow\" sequence=\"-1\" time=\"70\"/>\n"
      "</Animation>\n"
      "<Color>no tag</Color>\n");
  // Ten tagged elements and the Color without a tag. The lower-case bitmap and the Picture are
  // skipped, and the Frame elements belong to their animation and are not assets themselves.
  EXPECT_EQ(Count(), 11);
  EXPECT_EQ(Find("lower"), nullptr);
  EXPECT_EQ(Find("other"), nullptr);
  EXPECT_NE(Find(""), nullptr);  // a missing tag is the empty tag

  auto* sheet = static_cast<cAssetBitmap*>(Find("sheet"));
  EXPECT_STREQ(sheet->m_Path.GetText(), "Art\\Sheet.tga");
  EXPECT_EQ(sheet->m_Precache, 1);

  auto* plain = static_cast<cAssetBitmapImage*>(Find("plain"));
  ASSERT_EQ(plain->GetKind(), kAssetBitmapImage);
  EXPECT_EQ(plain->m_X, 1);
  EXPECT_EQ(plain->m_Height, 40);
  // The size of an image asset is its destination size, 60 x 80, and not the 30 x 40 cut out of
  // the bitmap.
  EXPECT_EQ(plain->GetWidth(), 60);
  EXPECT_EQ(plain->GetHeight(), 80);
  // A missing tint value is 255.
  EXPECT_EQ(plain->m_Red + plain->m_Green + plain->m_Blue + plain->m_Alpha, 4 * 255);
  auto* tinted = static_cast<cAssetBitmapImage*>(Find("tinted"));
  EXPECT_EQ(tinted->m_Red, 10);
  EXPECT_EQ(tinted->m_Green, 255);
  EXPECT_EQ(tinted->m_Alpha, 128);

  auto* gold = static_cast<cAssetColor*>(Find("gold"));
  EXPECT_TRUE(gold->IsColor());
  EXPECT_EQ(gold->m_Green, 204);
  // The float colour is the byte value over 255: 204 / 255 = 0.8, and for alpha 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(gold->m_G, 0.8f);
  EXPECT_FLOAT_EQ(gold->m_A, 0.2f);
  // A Color takes 0 for a missing value, unlike the tint of a BitmapImage, which takes 255. A
  // Color without alpha is therefore fully transparent.
  EXPECT_EQ(static_cast<cAssetColor*>(Find("empty"))->m_Alpha, 0);

  auto* arrow = static_cast<cAssetCursor*>(Find("arrow"));
  EXPECT_EQ(arrow->m_HotY, 4);
  EXPECT_EQ(arrow->GetWidth(), 32);
  EXPECT_EQ(static_cast<cAssetFont*>(Find("big"))->m_Index, 3);
  EXPECT_TRUE(Find("big")->IsFont());

  auto* map = static_cast<cAssetUserGraphic*>(Find("map"));
  EXPECT_TRUE(map->IsUserDefined());
  EXPECT_EQ(map->m_UserValue, -7);
  EXPECT_EQ(map->GetWidth(), 120);
  EXPECT_TRUE(Find("bell")->IsAudio());
  EXPECT_EQ(static_cast<cAssetUserSound*>(Find("bell"))->m_UserValue, 5);

  // Frames outside 0 to frames - 1 are ignored.
  auto* spin = static_cast<cAssetAnimation*>(Find("spin"));
  // The frame count comes from the attribute. The frames numbered 5 and -1 name an image that
  // exists, so it is their number alone that drops them.
  ASSERT_EQ(spin->GetFrameCount(), 2);
  EXPECT_STREQ(spin->GetFrame(0)->imageTag.GetText(), "plain");
  EXPECT_STREQ(spin->GetFrame(1)->imageTag.GetText(), "tinted");
  EXPECT_EQ(spin->GetFrame(1)->time, 50);
  EXPECT_EQ(spin->GetWidth(), 16);

  // Everything refers to assets that exist: all resolve.
  EXPECT_TRUE(cVorlAssetSystem::Resolve());
  // From here on the tags have been turned into pointers to the same objects that the lookup
  // returns.
  EXPECT_EQ(plain->m_Bitmap, sheet);
  EXPECT_EQ(arrow->m_Image, plain);
  // The times add up to the period, 100 + 50 = 150. A frame starts where the one before it stops,
  // and its end is inclusive: frame 0 covers 0 to 99, frame 1 covers 100 to 149.
  EXPECT_EQ(spin->GetPeriod(), 150);
  EXPECT_EQ(spin->GetFrame(1)->start, 100);
  EXPECT_EQ(spin->GetFrame(1)->end, 149);
}

TEST_F(AssetSystemTest, AReferenceToTheWrongKindFailsToResolve) {
  // The list holds the newest first: "late" is resolved first and "early" never.
  Load(
      "<Color tag=\"red\" red=\"255\"/>\n"
      "<Cursor tag=\"early\" image=\"red_img\"/>\n"
      "<BitmapImage tag=\"red_img\" bitmap=\"red\"/>\n"
      "<Bitmap tag=\"sheet\">s.tga</Bitmap>\n"
      "<BitmapImage tag=\"late\" bitmap=\"sheet\"/>\n");
  // Resolve stops at the first failure. "red_img" asks for a bitmap and finds a colour, so
  // "early", which is older, is not reached and keeps its null pointer although the tag it names
  // exists.
  EXPECT_FALSE(cVorlAssetSystem::Resolve());
  EXPECT_NE(static_cast<cAssetBitmapImage*>(Find("late"))->m_Bitmap, nullptr);
  EXPECT_EQ(static_cast<cAssetBitmapImage*>(Find("red_img"))->m_Bitmap, nullptr);
  EXPECT_EQ(static_cast<cAssetCursor*>(Find("early"))->m_Image, nullptr);
  // Unresolved assets draw nothing.
  static_cast<cGraphicAsset*>(Find("red_img"))->Draw(0, 0, 0, -1, -1);
  // Draw has to cope with the null image pointer left by the failed Resolve.
  static_cast<cGraphicAsset*>(Find("early"))->Draw(0, 0, 0, -1, -1);

  // An image reference needs a graphic asset and a bitmap reference needs a bitmap. A callback
  // that nobody has registered is no failure, and neither is an animation without frames.
  const struct {
    const char* library;
    bool resolves;
  } cases[] = {
      {"<Cursor tag=\"c\" image=\"nothing\"/>", false},
      {"<Cursor tag=\"c\" image=\"col\"/><Color tag=\"col\"/>", false},  // a colour is not graphic
      {"<Cursor tag=\"c\" image=\"ug\"/><UserGraphic tag=\"ug\" callback=\"none\"/>", true},
      {"<BitmapImage tag=\"i\" bitmap=\"ani\"/><Animation tag=\"ani\"/>", false},  // graphic, not a bitmap
      {"<Animation tag=\"ani\" frames=\"1\"><Frame sequence=\"0\" image=\"snd\"/></Animation>"
       "<UserSound tag=\"snd\"/>",
       false},
      {"<Animation tag=\"ani\" frames=\"0\"/>", true},
      {"<UserSound tag=\"snd\" callback=\"unregistered\"/>", true},
  };
  for (const auto& c : cases) {
    // Opening again gives an empty system. Without it the cursor of the first case would stay on
    // the list and make Resolve fail in the cases that should succeed.
    cVorlAssetSystem::Open();
    Load(c.library);
    EXPECT_EQ(cVorlAssetSystem::Resolve(), c.resolves) << c.library;
  }
}

TEST_F(AssetSystemTest, LibrariesThatCannotBeReadAddNothing) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"wrongroot.xml", "<Library><Bitmap tag=\"a\">a.tga</Bitmap></Library>"},
      {"lowerroot.xml", "<assets><Bitmap tag=\"a\">a.tga</Bitmap></assets>"},
      {"broken.xml", "<Assets><Bitmap tag=\"a>a.tga</Bitmap></Assets>"},
      {"empty.xml", ""},
  };
  for (const auto& c : cases) {
    // The root element has to be "Assets" in exactly this case; a file that is malformed or empty
    // is refused in the same way. The count is checked after each file, so a partial load would be
    // traced to its case.
    EXPECT_FALSE(cVorlAssetSystem::AddLibrary(Write(c.name, c.text).c_str())) << c.name;
    EXPECT_EQ(Count(), 0) << c.name;
  }
  EXPECT_FALSE(cVorlAssetSystem::AddLibrary((m_Folder + "/missing.xml").c_str()));
  EXPECT_EQ(Count(), 0);

  // Two libraries add up; the path layer finds them in any case and with either separator.
  Write("Two.xml", "<Assets><Color tag=\"c2\"/></Assets>");
  Load("<Color tag=\"c1\"/>");
  // The file was written as "Two.xml" and is asked for with a backslash and other letter case.
  EXPECT_TRUE(cVorlAssetSystem::AddLibrary((m_Folder + "\\two.XML").c_str()));
  EXPECT_NE(Find("c1"), nullptr);
  EXPECT_NE(Find("c2"), nullptr);

  // Without an open system the static calls refuse.
  cVorlAssetSystem::Close();
  EXPECT_FALSE(cVorlAssetSystem::HasInstance());
  // This path belongs to the library with "c1", which was read successfully above, so the refusal
  // comes from the closed system and not from the file.
  EXPECT_FALSE(cVorlAssetSystem::AddLibrary(m_Files.back().c_str()));
  EXPECT_FALSE(cVorlAssetSystem::Resolve());
  // A second Close in a row must do no harm, and the tear-down adds a third.
  cVorlAssetSystem::Close();
}

TEST_F(AssetSystemTest, AnAnimationWithTooManyFramesIsRefused) {
  Load("<Animation tag=\"huge\" frames=\"2000000000\"/><Animation tag=\"fine\" frames=\"3\"/>");
  // The oversized animation is left out but does not spoil the library: Load insists that
  // AddLibrary succeeds, and the next element is read as usual.
  EXPECT_EQ(Find("huge"), nullptr);
  ASSERT_NE(Find("fine"), nullptr);
  // There are no Frame elements here, so the 3 comes from the attribute alone.
  EXPECT_EQ(static_cast<cAssetAnimation*>(Find("fine"))->GetFrameCount(), 3);
}

// The tests tell these functions apart by address. Each one counts in a slot of its own.
int g_Calls[3];
void FirstFunction(int32_t, UserDrawRecord*) { ++g_Calls[0]; }
void SecondFunction(int32_t, UserDrawRecord*) { ++g_Calls[1]; }
void OtherFunction(int32_t, UserDrawRecord*) { ++g_Calls[2]; }

TEST_F(AssetSystemTest, UserFunctionsArePickedUpWhenRegistered) {
  Load(
      "<UserGraphic tag=\"g1\" callback=\"draw\"/><UserGraphic tag=\"g2\" callback=\"draw\"/>"
      "<UserSound tag=\"s\" callback=\"draw\"/><UserGraphic tag=\"o\" callback=\"other\"/>");
  // Resolving succeeds although no function is registered yet; the assets simply keep a null
  // function until one arrives.
  ASSERT_TRUE(cVorlAssetSystem::Resolve());
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  auto* g1 = static_cast<cAssetUserGraphic*>(Find("g1"));
  auto* g2 = static_cast<cAssetUserGraphic*>(Find("g2"));
  auto* s = static_cast<cAssetUserSound*>(Find("s"));
  EXPECT_EQ(g1->m_Function, nullptr);

  assets->RegisterUserFunction("draw", FirstFunction);
  assets->RegisterUserFunction("draw", SecondFunction);  // the first one stays
  // Registering reaches assets that were resolved before. Both graphics and the sound carry the
  // callback name "draw" and are served from the same table, while "other" stays without a
  // function.
  EXPECT_EQ(g1->m_Function, FirstFunction);
  EXPECT_EQ(g2->m_Function, FirstFunction);
  EXPECT_EQ(s->m_Function, FirstFunction);
  EXPECT_EQ(static_cast<cAssetUserGraphic*>(Find("o"))->m_Function, nullptr);
  // Callback names are case-sensitive.
  EXPECT_EQ(assets->FindUserFunction("DRAW"), nullptr);

  // Unregistering drops the first: the second takes over.
  assets->UnregisterUserFunction("draw");
  // Unregistering takes away one entry, not the name as a whole, and the assets are pointed at the
  // entry that remains. After the second call none is left and they go back to null.
  EXPECT_EQ(g1->m_Function, SecondFunction);
  assets->UnregisterUserFunction("draw");
  EXPECT_EQ(g1->m_Function, nullptr);
  // A name that is not in the table is ignored.
  assets->UnregisterUserFunction("never registered");

  // Freed entries are used again; the table grows by 8 beyond them.
  for (int i = 0; i < 17; ++i) assets->RegisterUserFunction(("f" + std::to_string(i)).c_str(), OtherFunction);
  // The names were passed in from temporary strings that are gone by now, so the lookup must not
  // depend on the caller's memory.
  EXPECT_EQ(assets->FindUserFunction("f0"), OtherFunction);
  EXPECT_EQ(assets->FindUserFunction("f16"), OtherFunction);
  EXPECT_EQ(assets->FindUserFunction("f17"), nullptr);

  cUserAssetFunctionArray table;
  EXPECT_EQ(table.GetCapacity(), 0);
  for (int i = 0; i < 9; ++i) table.Add(("n" + std::to_string(i)).c_str(), FirstFunction);
  // The first Add makes room for 8 entries and the ninth adds another 8, which gives 16 for 9
  // entries.
  EXPECT_EQ(table.GetCapacity(), 16);
  EXPECT_EQ(table.GetCount(), 9);
  table.Remove("n3");
  table.Add("again", SecondFunction);
  // Nine entries less "n3" plus "again" makes nine once more, with no growth of the table.
  EXPECT_EQ(table.GetCount(), 9);
  EXPECT_EQ(table.GetCapacity(), 16);
  EXPECT_EQ(table.Find("again"), SecondFunction);
  EXPECT_EQ(table.Find("n3"), nullptr);
}

}  // namespace QM_FILE_LOCAL
