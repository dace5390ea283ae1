/*
 * Checks a table of texts looked up by tag, filled from XML files or by single calls, and the list
 * of languages that decides where bare file names are looked for. Tests write small libraries into
 * a scratch folder, load them into the singleton and compare what a lookup returns. A tag that is
 * not in the table comes back as it was passed in, which several tests use to show that nothing
 * was stored. Texts and language belong to the one instance, so it is destroyed after each test.
 */
#include "Framework/Text/cTextLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace QM_FILE_LOCAL {

class cTextLibraryTest : public ::testing::Test {
protected:
  // The pointer goes stale as soon as the instance is destroyed. A test that does so has to fetch
  // it again before the next use.
  void SetUp() override { library_ = cTextLibrary::GetInstance(); }
  void TearDown() override { cTextLibrary::DestroyInstance(); }

  // Tags and texts go into the XML unescaped, so callers must pass strings that are valid there.
  // Entries keep the order of the vector.
  void WriteTexts(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string xml = "<?xml version=\"1.0\"?>\n<TextLibrary>\n";
    for (const auto& t : texts) xml += "  <Text tag=\"" + t.first + "\">" + t.second + "</Text>\n";
    xml += "</TextLibrary>\n";
    folder_.MakeFile(relative, xml);
  }

  TempFolder folder_;
  cTextLibrary* library_ = nullptr;
};

TEST_F(cTextLibraryTest, MissingTagComesBackAsTheSamePointer) {
  const char* tag = "[NOT_THERE]";
  // EXPECT_EQ on two char pointers compares addresses, not letters. A caller can therefore tell a
  // missing tag by comparing the result with its argument, and that result lives just as long as
  // the caller's own string.
  EXPECT_EQ(library_->GetText(tag), tag);
  library_->SetText("[THERE]", "here");
  EXPECT_EQ(library_->GetText(tag), tag);
  EXPECT_EQ(library_->GetText(nullptr), nullptr);
}

TEST_F(cTextLibraryTest, LaterFileOverridesEarlier) {
  WriteTexts("a.xml", {{"[VICTORY]", "Victory!"}, {"[DEFEAT]", "Defeat"}});
  WriteTexts("b.xml", {{"[VICTORY]", "Triumph"}, {"[DRAW]", "Draw"}});
  std::string a = folder_.Path() + "\\a.xml";  // a backslash: used as the path
  std::string b = folder_.Path() + "\\b.xml";
  EXPECT_TRUE(library_->LoadFile(a.c_str()));
  EXPECT_EQ(library_->GetCount(), 2);
  EXPECT_STREQ(library_->GetText("[VICTORY]"), "Victory!");
  EXPECT_TRUE(library_->LoadFile(b.c_str()));
  // Three and not four: "[VICTORY]" is in both files, and the later text replaces the earlier one
  // under the same tag. Tags that the second file does not mention keep their text.
  EXPECT_EQ(library_->GetCount(), 3);
  EXPECT_STREQ(library_->GetText("[VICTORY]"), "Triumph");
  EXPECT_STREQ(library_->GetText("[DEFEAT]"), "Defeat");
  EXPECT_STREQ(library_->GetText("[DRAW]"), "Draw");
}

TEST_F(cTextLibraryTest, FileContents) {
  folder_.MakeFile("odd.xml",
                   "<TextLibrary>"
                   "<Text tag=\"[EMPTY]\"></Text>"
                   "<Text>no tag</Text>"
                   "<Other tag=\"[OTHER]\">ignored</Other>"
                   "<Text tag=\"[AMP]\">Fish &amp; Chips</Text>"
                   "</TextLibrary>");
  std::string path = folder_.Path() + "\\odd.xml";
  library_->LoadFile(path.c_str());
  // An empty text counts as found: the result is "" and not the tag.
  EXPECT_STREQ(library_->GetText("[EMPTY]"), "");
  // An element without a tag attribute is stored under the empty tag.
  EXPECT_STREQ(library_->GetText(""), "no tag");
  // Kept in a variable because the next check compares addresses, and two equal literals need not
  // share one.
  const char* other = "[OTHER]";
  EXPECT_EQ(library_->GetText(other), other);
  EXPECT_STREQ(library_->GetText("[AMP]"), "Fish & Chips");
}

TEST_F(cTextLibraryTest, BadFilesAddNothing) {
  folder_.MakeFile("wrongroot.xml", "<Texts><Text tag=\"[A]\">a</Text></Texts>");
  folder_.MakeFile("broken.xml", "<TextLibrary><Text tag=\"[B]");
  folder_.MakeFile("empty.xml", "");
  // The first file is well-formed but has another root element, the second breaks off inside a
  // text, the third is empty and the last was never written. The count at the end shows that none
  // of them left a partial result.
  for (const char* name : {"wrongroot.xml", "broken.xml", "empty.xml", "missing.xml"}) {
    std::string path = folder_.Path() + "\\" + name;
    EXPECT_FALSE(library_->LoadFile(path.c_str())) << name;
  }
  EXPECT_EQ(library_->GetCount(), 0);
}

TEST_F(cTextLibraryTest, TagsFoundInAnyInsertionOrder) {
  std::vector<std::string> tags;
  for (int i = 0; i < 200; ++i) tags.push_back("[T" + std::to_string(i) + "]");
  std::vector<std::vector<std::string>> orders = {tags, tags, tags};
  // The same 200 tags are entered in ascending, descending and shuffled order. The generator has a
  // fixed seed, so a failure can be repeated.
  std::sort(orders[0].begin(), orders[0].end());
  std::sort(orders[1].rbegin(), orders[1].rend());
  std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(7));
  for (const auto& order : orders) {
    // Each order needs an empty library. Otherwise the tags of the previous round would be found
    // whatever this round does.
    cTextLibrary::DestroyInstance();
    library_ = cTextLibrary::GetInstance();
    for (const std::string& tag : order) library_->SetText(tag.c_str(), (tag + "!").c_str());
    // "[" is the beginning of each of the other tags and so sorts before them. Added last, it
    // tests an insertion in front of a filled table.
    library_->SetText("[", "smallest");
    ASSERT_EQ(library_->GetCount(), 201);
    for (const std::string& tag : tags) ASSERT_EQ(std::string(library_->GetText(tag.c_str())), tag + "!");
    EXPECT_STREQ(library_->GetText("["), "smallest");
  }
  // Letter case makes another tag.
  library_->SetText("[t1]", "lower");
  EXPECT_STREQ(library_->GetText("[T1]"), "[T1]!");
  EXPECT_STREQ(library_->GetText("[t1]"), "lower");
  // A null text does not remove the entry. It is stored as an empty text, so the lookup gives ""
  // and not the tag.
  library_->SetText("[t1]", nullptr);
  EXPECT_STREQ(library_->GetText("[t1]"), "");
}

TEST_F(cTextLibraryTest, BareNamesComeFromTheLanguageFolder) {
  WriteTexts("German/VQRText.xml", {{"[YES]", "Ja"}});
  WriteTexts("undefined/VQRText.xml", {{"[YES]", "??"}});
  // Bare names are looked up in a language folder below the current folder, so the test has to
  // move into the scratch folder before it loads one.
  CurrentFolder in(folder_.Path());
  ASSERT_TRUE(in.Ok());

  library_->LoadFile("VQRText.xml");
  EXPECT_STREQ(library_->GetText("[YES]"), "??") << "no language: the folder \"undefined\"";

  library_->SetLanguage(2);
  EXPECT_EQ(library_->GetCount(), 0) << "a language change empties the library";
  EXPECT_STREQ(library_->GetText("[YES]"), "[YES]");
  // The change of language dropped the texts but loaded nothing in their place; the same name has
  // to be loaded again and now leads to the German folder.
  library_->LoadFile("VQRText.xml");
  EXPECT_STREQ(library_->GetText("[YES]"), "Ja");
}

TEST_F(cTextLibraryTest, LanguageTable) {
  cString out;
  // Index -1 means the current language. None is chosen yet, so it reads "undefined" here and
  // "French" once SetLanguage(1) has run.
  EXPECT_STREQ(library_->GetLanguageName(out, -1).GetText(), "undefined");
  EXPECT_STREQ(library_->GetLanguageCode(out, -1).GetText(), "!!");
  struct Case {
    int16_t index;
    const char* name;
    const char* code;
  } cases[] = {{0, "English", "en"},        {2, "German", "ge"},     {9, "ChineseTrad", "cht"},
               {10, "ChineseSimp", "chs"},  {11, "Hungarian", "hu"}, {12, "invalid!", "invalid!"},
               {-2, "invalid!", "invalid!"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(library_->GetLanguageName(out, c.index).GetText(), c.name) << c.index;
    EXPECT_STREQ(library_->GetLanguageCode(out, c.index).GetText(), c.code) << c.index;
  }
  library_->SetLanguage(1);
  EXPECT_STREQ(library_->GetLanguageName(out, -1).GetText(), "French");

  for (int i : {-1, 0, 11, 12}) EXPECT_FALSE(library_->IsLanguageAvailable(i));
  // Marking a language outside the table is ignored: of these three calls just the one for 3 has
  // an effect.
  for (int i : {-1, 3, 12}) library_->SetLanguageAvailable(i);
  EXPECT_TRUE(library_->IsLanguageAvailable(3));
  EXPECT_FALSE(library_->IsLanguageAvailable(12));
  EXPECT_FALSE(library_->IsLanguageAvailable(-1));
}

}  // namespace QM_FILE_LOCAL
