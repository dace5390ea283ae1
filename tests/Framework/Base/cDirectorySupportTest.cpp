/*
 * These tests run cDirectorySupport and the free file, tree-search and path functions beside it
 * against a temporary home and game folder. The fixture points the home and the current folder
 * there, and Init then fills a table of folders, read by index, and picks the language. Later
 * tests pack and unpack archives, delete and copy folders, walk trees and split paths, checking
 * results on disk through TempFolder. Both cDirectorySupport and cTextLibrary are single
 * instances, so they are destroyed between tests to keep one test's table and language out of the
 * next.
 */
#include "Framework/Base/cDirectorySupport.h"

#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>

#include <set>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

// A user home and a game folder (the current folder) inside one temporary folder.
class cDirectorySupportTest : public ::testing::Test {
protected:
  // The home is set and the game folder made before anything asks for a path. The path cache is
  // cleared last, so that no lookup from an earlier folder is reused.
  void SetUp() override {
    home_.SetHome();
    home_.MakeFolders("game");
    current_ = new CurrentFolder(home_ / "game");
    ASSERT_TRUE(current_->Ok());
    win32::ClearPathCache();
  }
  // Runs before home_ is destroyed, so current_ is released while its folder still exists.
  void TearDown() override {
    cDirectorySupport::DestroyInstance();
    cTextLibrary::DestroyInstance();
    delete current_;
  }

  // The check is EXPECT because a function that returns a value cannot use ASSERT; a failed Init
  // is reported and the test goes on.
  cDirectorySupport* InitWithUserFolders() {
    cDirectorySupport* support = cDirectorySupport::GetInstance();
    EXPECT_TRUE(support->Init(true));
    return support;
  }

  std::string User(const std::string& relative) const { return Folder(0) + relative; }
  // The index must be within 0 to 11: GetDirectory gives null outside that range and the result is
  // used here unchecked.
  std::string Folder(int index) const { return cDirectorySupport::GetInstance()->GetDirectory(index)->GetText(); }

  // Reads the names with minizip itself, so they are seen exactly as stored. An archive that
  // cannot be opened gives an empty list, which then fails the caller's comparison.
  static std::vector<std::string> EntryNames(const std::string& zipPath) {
    std::vector<std::string> names;
    unzFile archive = unzOpen(win32::ResolvePath(zipPath.c_str()).c_str());
    if (!archive) return names;
    for (int r = unzGoToFirstFile(archive); r == UNZ_OK; r = unzGoToNextFile(archive)) {
      // Room for 1000 characters and the terminator.
      char name[1001];
      unz_file_info info;
      if (unzGetCurrentFileInfo(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK) {
        names.push_back(name);
      }
    }
    unzClose(archive);
    return names;
  }

  // An archive made directly with minizip, names as given.
  void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Names go in unaltered, which lets tests store ".." or a drive letter. An ASSERT that fails
    // here leaves only this helper, not the calling test.
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const auto& e : entries) {
      ASSERT_EQ(zipOpenNewFileInZip(archive, e.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION),
                ZIP_OK);
      zipWriteInFileInZip(archive, e.second.data(), unsigned(e.second.size()));
      zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
  }

  TempFolder home_;
  // A pointer because its folder is made only in SetUp. The fixture owns it and deletes it in
  // TearDown.
  CurrentFolder* current_ = nullptr;
};

TEST_F(cDirectorySupportTest, UserFolderTable) {
  // A language counts as installed when its folder holds VQRText.xml; an empty library is enough.
  // With English among three of them, English is chosen.
  home_.MakeFile("game/English/VQRText.xml", "<TextLibrary/>");
  home_.MakeFile("game/French/VQRText.xml", "<TextLibrary/>");
  home_.MakeFile("game/Spanish/VQRText.xml", "<TextLibrary/>");
  cDirectorySupport* support = InitWithUserFolders();

  std::string user = Folder(0);
  EXPECT_EQ(user, home_.Path() + "/data\\Quelmarch\\");
  const char* names[] = {"Saved Games", "Music",        "Scenario", "CustomGameData", "HeightMaps", "ColorMaps",
                         "Cache",       "BlockingData", "temp"};
  // What the game can make again lives in the cache folder, what the player made in the user one.
  const std::string cache = home_.Path() + "/cache\\";
  // Table entries 3 to 11 pair with names[0] to names[8]. Entry 8 is names[5], "ColorMaps", under
  // the user folder; entry 9 is names[6], "Cache", the first one under the cache folder.
  for (int i = 3; i <= 11; ++i) {
    const bool remade = i >= 9;
    EXPECT_EQ(Folder(i), (remade ? cache : user) + names[i - 3] + "\\") << i;
    EXPECT_TRUE(home_.Exists(std::string(remade ? "cache/" : "data/Quelmarch/") + names[i - 3])) << names[i - 3];
  }
  EXPECT_TRUE(home_.Exists("cache/Cache/Path"));
  // Entries 1 and 2 carry no trailing separator, unlike entry 0 and entries 3 to 11, so code that
  // joins names to them has to add one.
  EXPECT_EQ(Folder(2), home_ / "game");
  EXPECT_EQ(Folder(1), home_.Path() + "/cache");
  // Twelve is the first index past the table; both ends answer null.
  EXPECT_EQ(support->GetDirectory(12), nullptr);
  EXPECT_EQ(support->GetDirectory(-1), nullptr);

  cTextLibrary* library = cTextLibrary::GetInstance();
  EXPECT_EQ(library->GetLanguage(), 0);
  EXPECT_TRUE(library->IsLanguageAvailable(0));
  EXPECT_TRUE(library->IsLanguageAvailable(1));
  EXPECT_TRUE(library->IsLanguageAvailable(3));
  // Index 2 is the one language asked about here that has no folder.
  EXPECT_FALSE(library->IsLanguageAvailable(2));
  EXPECT_STREQ(support->GetLanguageName().GetText(), "English");
  EXPECT_STREQ(support->GetLanguageCode().GetText(), "en");
}

TEST_F(cDirectorySupportTest, LanguageChoice) {
  struct Case {
    std::vector<const char*> folders;
    int16_t expected;
  } cases[] = {
      {{"French", "Spanish"}, 3},  // the last available wins
      {{"english", "French"}, 1},  // two are not enough to prefer English
      {{"English", "German", "Hungarian"}, 0},
      {{"Korean"}, 8},
      {{}, 0},  // none installed: English
  };
  // Each case gets its own game folder and fresh instances. The cases place the preference for
  // English between two and three languages: "english" with French gives 1, while English with two
  // others gives 0.
  for (const Case& c : cases) {
    TempFolder game;
    for (const char* folder : c.folders) game.MakeFile(std::string(folder) + "/VQRText.xml", "<TextLibrary/>");
    // Destroyed at the end of each round before game, since locals go in reverse order, so the
    // current folder is let go before it is removed.
    CurrentFolder in(game.Path());
    win32::ClearPathCache();
    cDirectorySupport::GetInstance()->Init(false);
    EXPECT_EQ(cTextLibrary::GetInstance()->GetLanguage(), c.expected) << c.folders.size();
    cDirectorySupport::DestroyInstance();
    cTextLibrary::DestroyInstance();
  }
}

TEST_F(cDirectorySupportTest, WithoutUserFolders) {
  cDirectorySupport* support = cDirectorySupport::GetInstance();
  support->Init(false);
  EXPECT_EQ(Folder(0), home_ / "game" + "\\");
  EXPECT_EQ(Folder(1), home_ / "game");
  // The entries for user folders still exist, so the pointer is not null, but their text is empty.
  // Callers must test for that before joining a name.
  EXPECT_TRUE(support->GetDirectory(3)->IsEmpty());
  EXPECT_TRUE(support->GetDirectory(11)->IsEmpty());
  EXPECT_FALSE(home_.Exists("data/Quelmarch"));
}

TEST_F(cDirectorySupportTest, ZipRoundTrip) {
  cDirectorySupport* support = InitWithUserFolders();
  std::string big(5000, '\0');
  // The value wraps at 256, and as 7 is odd each run of 256 bytes holds every byte value once,
  // zeros included. Code that treats contents as text would cut this file short.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  home_.MakeFile("data/Quelmarch/Scenario/Map1/a.txt", "alpha");
  home_.MakeFile("data/Quelmarch/Scenario/Map1/sub/b.txt", "beta");
  home_.MakeFile("data/Quelmarch/Scenario/Map1/sub/big.bin", big);
  home_.MakeFile("data/Quelmarch/Scenario/Map1/empty.txt", "");

  std::string source = Folder(5) + "Map1\\";
  // The archive goes to the temp folder, outside the folder being packed, so it cannot become one
  // of its own entries.
  std::string zip = Folder(11) + "Map1.zip";
  ASSERT_TRUE(support->ZipFolder(source.c_str(), zip.c_str()));
  std::vector<std::string> names = EntryNames(zip);
  // Compared as a set because the order of entries is not part of the rule. Names are relative to
  // the source folder and joined with a backslash, and the folder "sub" gets no entry of its own.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"a.txt", "empty.txt", "sub\\b.txt", "sub\\big.bin"}));

  std::string target = Folder(11) + "Unpacked";  // no trailing separator: one is added
  ASSERT_TRUE(support->UnzipFile(zip.c_str(), target.c_str()));
  EXPECT_EQ(home_.Read("cache/temp/Unpacked/a.txt"), "alpha");
  EXPECT_EQ(home_.Read("cache/temp/Unpacked/sub/b.txt"), "beta");
  EXPECT_EQ(home_.Read("cache/temp/Unpacked/sub/big.bin"), big);
  EXPECT_TRUE(home_.Exists("cache/temp/Unpacked/empty.txt"));

  // Archives of other tools: "/" separators and folder entries.
  std::string other = home_ / "other.zip";
  // The entry "dir/" has no contents and stands for a folder, so it must not be unpacked as a
  // file; otherwise dir/c.txt would have no place to go.
  MakeZip(other, {{"dir/", ""}, {"dir/c.txt", "gamma"}});
  ASSERT_TRUE(support->UnzipFile(other.c_str(), (Folder(11) + "Other\\").c_str()));
  EXPECT_EQ(home_.Read("cache/temp/Other/dir/c.txt"), "gamma");
}

TEST_F(cDirectorySupportTest, HostileArchivesAreRefusedWithNothingWritten) {
  cDirectorySupport* support = InitWithUserFolders();
  // The names climb out through "..", start at a root or name a drive, with both kinds of
  // separator. "sub\..\..\evil.txt" goes down one level and up two, so looking only at the start
  // of a name would not catch it.
  const char* hostile[] = {"../evil.txt", "sub\\..\\..\\evil.txt", "sub/../../evil.txt", "..",          "/abs.txt",
                           "\\abs.txt",   "C:\\evil.txt",          "C:evil.txt",         "ok/..\\..\\x"};
  for (const char* name : hostile) {
    std::string zip = home_ / "hostile.zip";
    // A good entry first: it must not be written either.
    MakeZip(zip, {{"good.txt", "fine"}, {name, "owned"}});
    // Neither In nor Deep exists beforehand, so a missing In shows that not even the folders were
    // made. "../evil.txt" would land inside In, so the same check covers it.
    std::string target = Folder(11) + "In\\Deep\\";
    EXPECT_FALSE(support->UnzipFile(zip.c_str(), target.c_str())) << name;
    EXPECT_FALSE(home_.Exists("cache/temp/In")) << name;
    EXPECT_FALSE(home_.Exists("cache/temp/evil.txt")) << name;
    EXPECT_FALSE(home_.Exists("data/Quelmarch/evil.txt")) << name;
  }
}

// Archives come from peers: what they unpack to is held to what the caller expects, and to
// a fixed limit otherwise, before anything is written.
TEST_F(cDirectorySupportTest, ArchivesUnpackingToMoreThanTheLimitAreRefusedWithNothingWritten) {
  cDirectorySupport* support = InitWithUserFolders();
  std::string zip = home_ / "large.zip";
  // Each entry fits below either limit; only their sum of 600000 passes 599999. Sizes must
  // therefore be added up over the archive, and the second call shows that a total equal to the
  // limit is accepted.
  MakeZip(zip, {{"a.bin", std::string(300000, '\0')}, {"b.bin", std::string(300000, '\0')}});
  std::string target = Folder(11) + "Large\\";
  EXPECT_FALSE(support->UnzipFile(zip.c_str(), target.c_str(), 599999));
  EXPECT_FALSE(home_.Exists("cache/temp/Large"));
  ASSERT_TRUE(support->UnzipFile(zip.c_str(), target.c_str(), 600000));
  EXPECT_EQ(home_.Read("cache/temp/Large/b.bin").size(), 300000u);

  // A small archive whose entry claims nearly 4 GiB, beyond the limit every caller has.
  std::string bomb = home_ / "bomb.zip";
  MakeZip(bomb, {{"c.bin", "small"}});
  std::string bytes = home_.Read("bomb.zip");
  // This signature starts an entry's record in the central directory at the end of a zip file. The
  // local header before the data has another signature, so the search passes over it.
  size_t central = bytes.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  // The uncompressed size sits 24 bytes into that record, low byte first. The loop writes F0 FF FF
  // FF, which is 0xFFFFFFF0 or 4294967280 bytes, while the stored data stays five bytes long.
  for (int k = 0; k < 4; ++k) bytes[central + 24 + k] = char(0xF0 | (k ? 0xFF : 0));
  home_.MakeFile("bomb.zip", bytes);
  // No limit is passed, so the refusal comes from the built-in one.
  EXPECT_FALSE(support->UnzipFile(bomb.c_str(), (Folder(11) + "Bomb\\").c_str()));
  EXPECT_FALSE(home_.Exists("cache/temp/Bomb"));
}

TEST_F(cDirectorySupportTest, BadArchives) {
  cDirectorySupport* support = InitWithUserFolders();
  std::string target = Folder(11) + "Out\\";
  EXPECT_FALSE(support->UnzipFile((home_ / "missing.zip").c_str(), target.c_str()));
  home_.MakeFile("garbage.zip", "this is not an archive at all");
  EXPECT_FALSE(support->UnzipFile((home_ / "garbage.zip").c_str(), target.c_str()));
  EXPECT_FALSE(home_.Exists("cache/temp/Out"));

  // A damaged entry: the stored bytes no longer inflate to what the checksum says.
  std::string zip = home_ / "damaged.zip";
  MakeZip(zip, {{"a.txt", std::string(4000, 'a') + std::string(4000, 'b')}});
  std::string bytes = home_.Read("damaged.zip");
  // The first "a.txt" is in the local header, where the data follows the name directly as no extra
  // field was written. Five bytes skip the name and ten more land inside the deflate data.
  size_t at = bytes.find("a.txt") + 5 + 10;  // inside the compressed data
  bytes[at] = char(bytes[at] ^ 0x55);
  bytes[at + 1] = char(bytes[at + 1] ^ 0x55);
  home_.MakeFile("damaged.zip", bytes);
  // This damage shows only while the entry is being inflated, so failure is required but nothing
  // is said about what is left in the target folder.
  EXPECT_FALSE(support->UnzipFile(zip.c_str(), target.c_str()));

  EXPECT_FALSE(support->ZipFolder((Folder(11) + "x\\").c_str(), (home_ / "nofolder/deeper/x.zip").c_str()));
}

TEST_F(cDirectorySupportTest, DeleteFolder) {
  cDirectorySupport* support = InitWithUserFolders();
  home_.MakeFile("cache/temp/Transfer/sub/a.txt");
  home_.MakeFile("cache/temp/Transfer/b.txt");
  // The folder is not empty and is named in other letter case: its files and subfolder must go
  // with it, while the parent folder temp stays.
  EXPECT_TRUE(support->DeleteFolder((Folder(11) + "TRANSFER\\").c_str()));
  EXPECT_FALSE(home_.Exists("cache/temp/Transfer"));
  EXPECT_TRUE(home_.Exists("cache/temp"));
  EXPECT_FALSE(support->DeleteFolder((Folder(11) + "Transfer\\").c_str())) << "already gone";

  TempFolder outside;
  outside.MakeFile("keep/me.txt");
  home_.MakeFile("cache/temp/keep.txt");
  const std::string refused[] = {"",
                                 "\\",
                                 "/",
                                 "C:\\",
                                 "C:",
                                 "ab",
                                 outside / "keep",
                                 outside.Path(),
                                 Folder(0),
                                 home_.Path() + "/data",
                                 "/tmp",
                                 Folder(11) + "..\\..\\..\\.."};
  // The list holds empty and root-like paths, a bare drive, a short relative name, folders outside
  // the table, the user folder itself and its parent. The last path starts in temp but climbs out
  // through "..", so comparing beginnings alone would let it pass.
  for (const std::string& path : refused) EXPECT_FALSE(support->DeleteFolder(path.c_str())) << "'" << path << "'";
  EXPECT_TRUE(outside.Exists("keep/me.txt"));
  EXPECT_TRUE(home_.Exists("cache/temp/keep.txt"));

  // Without the table nothing is deletable.
  cDirectorySupport::DestroyInstance();
  EXPECT_FALSE(cDirectorySupport::GetInstance()->DeleteFolder((home_.Path() + "/cache/temp").c_str()));
  EXPECT_TRUE(home_.Exists("cache/temp"));
}

TEST_F(cDirectorySupportTest, CopyFolder) {
  cDirectorySupport* support = InitWithUserFolders();
  home_.MakeFile("src/one.txt", "1");
  home_.MakeFile("src/two.dat", "2");
  home_.MakeFile("src/sub/three.txt", "3");
  home_.MakeFile("x/y/two.dat", "old");
  home_.MakeFolders("x");
  // The folder z does not exist yet, so the copy has to create it.
  std::string destination = home_.Path() + "\\x\\y\\z\\";
  EXPECT_TRUE(support->CopyFolder((home_ / "src" + "\\").c_str(), destination.c_str()));
  EXPECT_EQ(home_.Read("x/y/z/one.txt"), "1");
  EXPECT_EQ(home_.Read("x/y/z/two.dat"), "2");
  // Only files directly in the source are copied; subfolders are left out.
  EXPECT_FALSE(home_.Exists("x/y/z/sub"));

  // Existing files are replaced; a dot in the last name stops the folder walk there.
  home_.MakeFile("x/y/z/one.txt", "stale");
  EXPECT_TRUE(support->CopyFolder((home_ / "src" + "\\").c_str(), (home_.Path() + "\\x\\y\\z\\").c_str()));
  EXPECT_EQ(home_.Read("x/y/z/one.txt"), "1");
  // The walk stops at the dot, so the folder made is n/m and not n/m.x.
  EXPECT_TRUE(support->CopyFolder((home_ / "src" + "\\").c_str(), (home_.Path() + "\\n\\m.x").c_str()));
  EXPECT_TRUE(home_.Exists("n/m"));
}

TEST_F(cDirectorySupportTest, TreeWalkGoesThreeLevelsDown) {
  home_.MakeFile("tree/f0.txt");
  home_.MakeFile("tree/A/f1.txt");
  home_.MakeFile("tree/A/B/f2.txt");
  home_.MakeFile("tree/A/B/C/f3.txt");
  home_.MakeFile("tree/A/B/C/D/f4.txt");      // too deep
  home_.MakeFile("tree/dot.ted/hidden.txt");  // a dotted folder is not entered
  home_.MakeFile("tree/E/f5.dat");
  std::set<std::string> found;
  std::string root = home_ / "tree" + "\\";
  // The search state is kept behind these functions, not by the caller, so one walk has to finish
  // before another starts. GetTreeFindFolder tells where the current hit lies and must be asked
  // before moving on.
  for (const char* name = FindFirstInTree(root.c_str(), "*.txt"); name; name = FindNextInTree()) {
    std::string folder = GetTreeFindFolder();
    ASSERT_EQ(folder.compare(0, root.size(), root), 0);
    // The folder comes back with the root in front and a separator at the end: cutting the root
    // from "...tree\A\" and adding the name gives "A\f1.txt".
    found.insert(folder.substr(root.size()) + name);
  }
  FindCloseTree();
  EXPECT_EQ(found, (std::set<std::string>{"f0.txt", "A\\f1.txt", "A\\B\\f2.txt", "A\\B\\C\\f3.txt"}));
  EXPECT_EQ(FindNextInTree(), nullptr);
  EXPECT_EQ(FindFirstInTree((home_ / "none" + "\\").c_str(), "*.*"), nullptr);
}

TEST_F(cDirectorySupportTest, FilesAndFolders) {
  home_.MakeFile("f/file.txt", "12345");
  // Other letter case and a backslash on purpose: the calls using this path must still find
  // f/file.txt.
  std::string file = home_ / "F\\FILE.TXT";
  std::string folder = home_ / "f";
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_FALSE(FileExists(folder.c_str()));
  EXPECT_FALSE(FileExists((home_ / "f/none").c_str()));
  EXPECT_TRUE(DirectoryExists(folder.c_str()));
  EXPECT_FALSE(DirectoryExists(file.c_str()));
  EXPECT_EQ(GetFileSizeByName(file.c_str()), 5);
  // A missing file gives 0, the same as an empty one, so callers who need to tell them apart have
  // to ask FileExists.
  EXPECT_EQ(GetFileSizeByName((home_ / "f/none").c_str()), 0);

  CreateDirectoryTree((home_.Path() + "\\p\\q/r").c_str());
  EXPECT_TRUE(home_.Exists("p/q/r"));
  EXPECT_TRUE(FileCopy(file.c_str(), (home_ / "p/copy.txt").c_str()));
  EXPECT_TRUE(FileMove((home_ / "p/copy.txt").c_str(), (home_ / "p/moved.txt").c_str()));
  EXPECT_EQ(home_.Read("p/moved.txt"), "12345");
  EXPECT_TRUE(FileDelete((home_ / "p/moved.txt").c_str()));
  // q still holds r at this point. RemoveFolder takes only empty folders, unlike DeleteFolder,
  // which removes a whole tree.
  EXPECT_FALSE(RemoveFolder((home_ / "p/q").c_str())) << "not empty";
  EXPECT_TRUE(RemoveFolder((home_ / "p/q/r").c_str()));
  EXPECT_TRUE(CreateFolder((home_ / "p/s").c_str()));

  EXPECT_EQ(GetDriveKind('c'), 3);
  EXPECT_EQ(GetDriveKind('D'), 0);
  EXPECT_TRUE(IsDriveReady('C'));
  EXPECT_GT(GetDiskTotalBytes("C:\\"), 0);
  // A drive that is not there gives 0 bytes and no error value.
  EXPECT_EQ(GetDiskFreeBytes("Q:\\"), 0);
  EXPECT_EQ(FindDriveWithFile(file.c_str(), 4), 'C');
  EXPECT_EQ(FindDriveWithFile(file.c_str(), 1), 0) << "no CD-ROM drive";

  // Here the caller owns the search state, in slot and record, and passes both to each step. The
  // close call sets slot back to -1, the value that marks no open search.
  intptr_t slot = -1;
  _finddata_t record;
  std::set<std::string> names;
  for (const char* name = FindFirstEntry((home_ / "f/*.*").c_str(), &record, &slot); name;
       name = FindNextEntry(&record, &slot)) {
    EXPECT_STREQ(record.name, name);
    names.insert(name);
  }
  FindCloseEntry(&slot);
  EXPECT_EQ(slot, -1);
  EXPECT_TRUE(names.count("file.txt"));
}

// The rows fix the edge cases: a dot in a folder name is no extension, as "C:\dir.x\file" shows,
// and only the last dot counts, so "a.b.c" gives "a.b". A leading dot belongs to the name, and
// GetDrivePart hands back "dir\x" whole when it has no drive.
TEST(PathHelpers, Split) {
  struct Case {
    const char* (*helper)(const char*);
    const char* helperName;
    const char* path;
    const char* expected;
  } cases[] = {
      {GetBaseFileName, "base", "C:\\dir\\file.txt", "file"},
      {GetBaseFileName, "base", "C:\\dir.x\\file", "file"},
      {GetBaseFileName, "base", "name", "name"},
      {GetBaseFileName, "base", ".cfg", ".cfg"},
      {GetBaseFileName, "base", "", ""},
      {GetBaseFileName, "base", "a.b.c", "a.b"},
      {GetFolderPart, "folder", "a\\b\\c.txt", "a\\b\\"},
      {GetFolderPart, "folder", "c.txt", ""},
      {GetFolderPart, "folder", "/x/data\\y\\c.txt", "/x/data\\y\\"},
      {GetDrivePart, "drive", "C:\\dir", "C:"},
      {GetDrivePart, "drive", "C", ""},
      {GetDrivePart, "drive", "dir\\x", "dir\\x"},
      {GetPathWithoutDrive, "nodrive", "C:\\dir\\file.txt", "\\dir\\"},
      {GetPathWithoutDrive, "nodrive", "C", ""},
      {GetExtension, "ext", "C:\\dir\\file.txt", "txt"},
      {GetExtension, "ext", "C:\\dir.x\\file", ""},
      {GetExtension, "ext", "file", ""},
      {GetFileNamePart, "name", "C:\\dir\\file.txt", "file.txt"},
      {GetFileNamePart, "name", "file.txt", "file.txt"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.helper(c.path), c.expected) << c.helperName << "(" << c.path << ")";
}

}  // namespace QM_FILE_LOCAL
