/*
 * Covers what the game knows of the scenarios on disk: their titles, their paths, whether they
 * belong to the game or the user, and the listing and deleting of such files. The fixture writes
 * two scenarios into the game's folder and one into the user's, each in a folder of its own name,
 * and the catalogue and the lists are then read from that disk state. Titles come from language
 * header files whose text two parsers treat differently, which is why one scenario can carry two
 * titles.
 */
#include "Game/Scenario/cScenarioFiles.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Game/Scenario/EditorScenarioFixture.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/ScenarioTextHeader.h"
#include "Game/Scenario/cFileList.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

void WriteText(const std::string& path, const std::string& text) {
  cFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileWrite)) << path;
  file.Write(text.data(), static_cast<int32_t>(text.size()));
  file.Close();
}

bool Exists(const std::string& path) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  file.Close();
  return true;
}

// Scenarios written by the scenario writer into the game's scenario folder and the user's, with
// their language text headers beside them, and the text library in English.
class ScenarioFilesTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The home is placed below the working directory, so that the user's scenarios written here
    // stay out of a real home directory.
    const std::string home = std::string(cwd) + "/home";
    mkdir(home.c_str(), 0700);
    setenv("QUELMARCH_HOME", home.c_str(), 1);
    // The order counts: the variable is set, paths worked out before are forgotten, and the
    // directory support is made anew, so that the folder it reports lies under the new home.
    win32::ClearPathCache();
    cDirectorySupport::DestroyInstance();
    cDirectorySupport::GetInstance()->Init(true);
    const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario);
    ASSERT_TRUE(folder && folder->GetText());
    user_ = folder->GetText();
    cTextLibrary::GetInstance()->SetLanguage(0);
    cTextLibrary::GetInstance()->SetLanguageAvailable(0);
    // SaveScenario writes the scenario that is loaded, so one must exist before the three calls
    // below; the three files hold the same level and differ in name and header.
    BuildScenario();
    CreateDirectoryA("Scenario", nullptr);
    Scenario("Scenario\\", "Vale", "name=Misty Vale\r\ndesc=A quiet valley\r\n");
    Scenario("Scenario\\", "Ford", "");
    Scenario(user_, "Mine", "title=My Map\ndesc=Mine alone\n");
  }
  void TearDown() override {
    cScenarioFiles::DestroyInstance();
    cScenarioList::DestroyInstance();
    cSaveGameList::DestroyInstance();
    cTextLibrary::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    unsetenv("QUELMARCH_HOME");
    win32::ClearPathCache();
    EditorScenarioFixture::TearDown();
  }
  // header empty: none is written.
  static void Scenario(const std::string& folder, const std::string& name, const std::string& header) {
    CreateDirectoryA((folder + name).c_str(), nullptr);
    ASSERT_EQ(cScenarioFile::SaveScenario((folder + name + "\\" + name + ".qsc").c_str()), kStoredOk);
    if (!header.empty()) WriteText(folder + name + "\\" + name + ".en", header);
  }
  std::string user_;
};

TEST_F(ScenarioFilesTest, TheCatalogueListsTheScenariosByTheTitlesOfTheirHeaders) {
  cScenarioFiles::TitleMap map;
  ASSERT_TRUE(cScenarioFiles::GetInstance()->Scan(&map));
  EXPECT_FALSE(cScenarioFiles::GetInstance()->Scan(nullptr));
  // Ford has no header and is listed by its file name. For the others five characters go:
  // name=Misty Vale gives Misty Vale, while title=My Map loses the word title and keeps the equals
  // sign.
  const cScenarioFiles::TitleMap expected{{"Misty Vale", "Vale"}, {"Ford", "Ford"}, {"=My Map", "Mine"}};
  EXPECT_EQ(map, expected) << "the list skips exactly five characters of the first line";

  cScenarioList* list = cScenarioList::GetInstance();
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_STREQ(list->GetName(2), "Mine") << "the user's scenarios follow the game's";
  EXPECT_EQ(list->GetName(3), nullptr);
  EXPECT_EQ(list->GetTitle(-1), nullptr);
  EXPECT_STREQ(list->GetScenarioPath(2), "Mine\\Mine.qsc");
  EXPECT_STREQ(list->GetHeaderPath(2), "Mine\\Mine.en");

  cScenarioFiles* files = cScenarioFiles::GetInstance();
  // Titles are matched without regard to case, and a name that matches nothing comes back as it
  // was given.
  EXPECT_STREQ(files->GetPath("misty VALE").GetText(), "Vale");
  EXPECT_STREQ(files->GetPath("Nowhere").GetText(), "Nowhere");
  EXPECT_EQ(files->Classify("Misty Vale"), cScenarioFiles::kGameTitle);
  EXPECT_EQ(files->Classify("vale"), cScenarioFiles::kGameFile);
  EXPECT_EQ(files->Classify("=My Map"), cScenarioFiles::kUserTitle);
  EXPECT_EQ(files->Classify("Mine"), cScenarioFiles::kUserFile);
  EXPECT_EQ(files->Classify("Nowhere"), cScenarioFiles::kUnknown);
  EXPECT_NE(files->ScenarioFileOpens("Ford"), 0);
  EXPECT_EQ(files->ScenarioFileOpens("Nowhere"), 0);
}

TEST_F(ScenarioFilesTest, TheTextHeaderFallsBackToAnyLanguageThenToTheDefault) {
  cScenarioFiles* files = cScenarioFiles::GetInstance();
  cTextLibrary::GetInstance()->SetLanguage(1);  // French: no header of that language exists
  EXPECT_STREQ(files->ReadTextHeader("Scenario\\Vale\\Vale.qsc", nullptr, false).GetText(), "Misty Vale");
  EXPECT_STREQ(files->ReadTextHeader((user_ + "Mine\\Mine.qsc").c_str(), nullptr, true).GetText(), "My Map");
  EXPECT_STREQ(cEditorScenarioData::GetInstance()->m_description, "Mine alone");
  // Ford has no header at all: the given default is returned, and without a default the path
  // itself.
  EXPECT_STREQ(files->ReadTextHeader("Scenario\\Ford\\Ford.qsc", "Shallows", false).GetText(), "Shallows");
  EXPECT_STREQ(files->ReadTextHeader("Scenario\\Ford\\Ford.qsc", nullptr, false).GetText(), "Scenario\\Ford\\Ford.qsc");

  files->DeleteTextHeaders("Scenario\\Vale\\Vale");
  EXPECT_FALSE(Exists("Scenario\\Vale\\Vale.en"));
}

TEST_F(ScenarioFilesTest, DeletingTouchesOnlyTheUsersScenarios) {
  cScenarioFiles* files = cScenarioFiles::GetInstance();
  EXPECT_FALSE(files->DeleteScenario("Misty Vale"));
  EXPECT_TRUE(Exists("Scenario\\Vale\\Vale.qsc"));
  EXPECT_TRUE(files->DeleteScenario("=My Map"));
  EXPECT_FALSE(Exists(user_ + "Mine\\Mine.qsc"));
  EXPECT_FALSE(files->DeleteScenario("Nowhere"));
}

TEST_F(ScenarioFilesTest, FileListsGoNewestFirstAndByNameWhenWrittenTogether) {
  CreateDirectoryA("Saves", nullptr);
  const struct {
    const char* name;
    time_t written;
  } saves[] = {{"b.sav", 2000}, {"C.sav", 1000}, {"a.sav", 1000}, {".hidden.sav", 3000}, {"z.sav", 3000}};
  for (const auto& s : saves) {
    WriteText(std::string("Saves\\") + s.name, "x");
    const utimbuf times{s.written, s.written};
    // utime is a POSIX call and needs the forward slash, while cFile is given the Windows form of
    // the same path. Setting the times here makes the order independent of when the files were
    // written.
    ASSERT_EQ(utime((std::string("Saves/") + s.name).c_str(), &times), 0);
  }
  cFileList list;
  ASSERT_TRUE(list.Fill(
      "Saves\\*.sav", [](const char* n) { return n[0] != '.'; }, 7, true));
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetName(i));
  // The filter drops .hidden.sav. The rest goes by time, 3000, 2000, then the two of 1000 by name
  // without regard to case; by plain byte values C would stand before a.
  EXPECT_EQ(names, (std::vector<std::string>{"z.sav", "b.sav", "a.sav", "C.sav"}));
  EXPECT_EQ(list.m_userValue, 7);

  std::vector<ListedFile> files;
  // This listing takes no filter and no times: the hidden file is in it and the order is by name
  // alone.
  ListFilesWithExtension(&files, "Saves", ".sav");
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0].path, "Saves\\.hidden.sav");
  EXPECT_EQ(files[1].path, "Saves\\a.sav");
  EXPECT_EQ(files[2].path, "Saves\\b.sav");
  EXPECT_EQ(files[3].path, "Saves\\C.sav");
  EXPECT_EQ(files[1].size, 1u);
  std::vector<ListedFile> none;
  ListFilesWithExtension(&none, "Missing", ".sav");
  EXPECT_TRUE(none.empty());
}

TEST(ScenarioTextHeader, BothReadersStayWithinTheirFieldsAndWhatWasRead) {
  const struct {
    // Parse cuts at an equals sign, ParseListTitle drops five characters: of "no key here" it
    // leaves "y here", and "abc" is too short to leave anything. The value x=y gives y, so the
    // last equals sign counts. A zero byte ends the text, which hides the desc line after it. 150
    // letters are cut to 99 and 79, leaving room for the terminating zero.
    std::string bytes;
    std::string title;
    std::string description;
    std::string listTitle;
  } cases[] = {
      {"name=My Map\ndesc=Mine", "My Map", "Mine", "My Map"},
      {"title=My Map\r\ndesc=x=y\r\n", "My Map", "y", "=My Map"},
      {"no key here", "no key here", "", "y here"},
      {"abc", "abc", "", ""},
      {"", "", "", ""},
      {std::string("name=A\0B\ndesc=C", 15), "A", "", "A"},
      {"name=" + std::string(150, 't'), std::string(99, 't'), "", std::string(79, 't')},
  };
  for (const auto& c : cases) {
    char title[scenario_header::kTitleSize];
    char description[scenario_header::kDescriptionSize];
    char listTitle[scenario_header::kListTitleSize];
    scenario_header::Parse(c.bytes.data(), c.bytes.size(), title, description);
    scenario_header::ParseListTitle(c.bytes.data(), c.bytes.size(), listTitle);
    EXPECT_EQ(title, c.title) << c.bytes;
    EXPECT_EQ(description, c.description) << c.bytes;
    EXPECT_EQ(listTitle, c.listTitle) << c.bytes;
  }
}

}  // namespace QM_FILE_LOCAL
