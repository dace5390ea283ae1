/*
 * Checks how a path with either kind of slash and any letter case is turned into the real path on
 * a case-sensitive disk. A table of cases runs against a small tree made anew for each test, from
 * an absolute start and relative to the current folder. The later tests change the disk, through
 * the file calls or without them, and ask again, so that names remembered from an earlier answer
 * must not go stale.
 */
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using win32::PathState;

namespace QM_FILE_LOCAL {

struct PathCase {
  const char* given;
  const char* expected;  // relative to the test folder; "" for the folder itself
  PathState state;
};

// Names found on disk take the disk's case, names not found keep the case given:
// assets/scripts/NewFile.Txt becomes Assets/Scripts/NewFile.Txt. A dot-dot removes the name before
// it even if that name does not exist, as in assets/nothing/../scripts. A file used as a folder
// counts as a missing parent.
const PathCase kPathCases[] = {
    {"assets/scripts/global/INIT.LUA", "Assets/Scripts/Global/init.lua", PathState::Exists},
    {"Assets\\Scripts\\Global\\init.lua", "Assets/Scripts/Global/init.lua", PathState::Exists},
    {"ASSETS/scripts\\GLOBAL/./Init.Lua", "Assets/Scripts/Global/init.lua", PathState::Exists},
    {"assets\\Scripts\\..\\SCRIPTS\\global\\init.lua", "Assets/Scripts/Global/init.lua", PathState::Exists},
    {"assets/nothing/../scripts", "Assets/Scripts", PathState::Exists},
    {"assets//scripts\\", "Assets/Scripts", PathState::Exists},
    {"assets/scripts/..", "Assets", PathState::Exists},
    {"assets/scripts/NewFile.Txt", "Assets/Scripts/NewFile.Txt", PathState::LeafMissing},
    {"assets/Missing/New.txt", "Assets/Missing/New.txt", PathState::ParentMissing},
    {"data/readme.TXT/inside", "Data/README.txt/inside", PathState::ParentMissing},
    {"data\\readme.txt", "Data/README.txt", PathState::Exists},
};

class Win32PathTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_root.Path().empty());
    m_root.MakeFile("Assets/Scripts/Global/init.lua");
    m_root.MakeFile("Data/README.txt");
    // The cache outlives a single test, so names remembered from an earlier one are dropped.
    win32::ClearPathCache();
  }
  TempFolder m_root;
};

TEST_F(Win32PathTest, ResolvesTheTableOfCasesFromAnAbsoluteStart) {
  for (const PathCase& c : kPathCases) {
    std::string out;
    std::string given = m_root.Path() + "/" + c.given;
    EXPECT_EQ(win32::ResolvePath(given.c_str(), out), c.state) << c.given;
    EXPECT_EQ(out, m_root / c.expected) << c.given;
  }
}

TEST_F(Win32PathTest, ResolvesTheTableOfCasesFromTheCurrentFolder) {
  CurrentFolder here(m_root.Path());
  ASSERT_TRUE(here.Ok());
  for (const PathCase& c : kPathCases) {
    std::string out;
    EXPECT_EQ(win32::ResolvePath(c.given, out), c.state) << c.given;
    EXPECT_EQ(out, m_root / c.expected) << c.given;
  }
  // A second pass answers from the cache and must say the same.
  for (const PathCase& c : kPathCases) {
    std::string out;
    EXPECT_EQ(win32::ResolvePath(c.given, out), c.state) << c.given;
    EXPECT_EQ(out, m_root / c.expected) << c.given;
  }
}

TEST_F(Win32PathTest, EmptyAndNullPathsAreInvalid) {
  std::string out = "stale";
  EXPECT_EQ(win32::ResolvePath("", out), PathState::Invalid);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(win32::ResolvePath(nullptr, out), PathState::Invalid);
}

TEST_F(Win32PathTest, NamesEqualButForCaseResolveToTheSmallestNameUnlessOneMatchesExactly) {
  m_root.MakeFile("Twins/foo", "lower");
  m_root.MakeFile("Twins/Foo", "upper");
  // FOO matches neither twin exactly, so the smallest name in byte order wins: F is 0x46 and f is
  // 0x66, which puts Foo first.
  EXPECT_EQ(win32::ResolvePath((m_root / "twins/FOO").c_str()), m_root / "Twins/Foo");
  EXPECT_EQ(win32::ResolvePath((m_root / "twins/foo").c_str()), m_root / "Twins/foo");
}

TEST_F(Win32PathTest, CacheFollowsFilesCreatedDeletedAndMovedThroughTheLayer) {
  std::string asked = m_root / "ASSETS/SCRIPTS/newfile.txt";
  std::string out;
  // Asked before it exists: the folder's names are now cached without it.
  EXPECT_EQ(win32::ResolvePath(asked.c_str(), out), PathState::LeafMissing);

  HANDLE file = CreateFileA((m_root / "assets/scripts/NewFile.Txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(m_root.Exists("Assets/Scripts/NewFile.Txt"));  // created with the case given
  EXPECT_EQ(win32::ResolvePath(asked.c_str(), out), PathState::Exists);
  EXPECT_EQ(out, m_root / "Assets/Scripts/NewFile.Txt");

  ASSERT_TRUE(MoveFileA(asked.c_str(), (m_root / "assets/scripts/Moved.txt").c_str()));
  EXPECT_EQ(win32::ResolvePath(asked.c_str(), out), PathState::LeafMissing);
  EXPECT_EQ(win32::ResolvePath((m_root / "assets/scripts/MOVED.TXT").c_str(), out), PathState::Exists);
  EXPECT_EQ(out, m_root / "Assets/Scripts/Moved.txt");

  ASSERT_TRUE(DeleteFileA((m_root / "assets/scripts/moved.TXT").c_str()));
  EXPECT_EQ(win32::ResolvePath((m_root / "assets/scripts/MOVED.TXT").c_str(), out), PathState::LeafMissing);
  // With the file gone there is no disk name to copy, so the last name comes back as asked,
  // MOVED.TXT, not as Moved.txt.
  EXPECT_EQ(out, m_root / "Assets/Scripts/MOVED.TXT");
}

TEST_F(Win32PathTest, RemovedFolderTakesItsCachedPathsAlong) {
  std::string out;
  ASSERT_EQ(win32::ResolvePath((m_root / "assets/scripts/global/init.lua").c_str(), out), PathState::Exists);
  ASSERT_TRUE(DeleteFileA((m_root / "ASSETS/scripts/global/init.lua").c_str()));
  ASSERT_TRUE(RemoveDirectoryA((m_root / "assets/scripts/GLOBAL").c_str()));
  // ParentMissing rather than LeafMissing shows that the folder's name went too; a remembered
  // Global would leave only init.lua missing.
  EXPECT_EQ(win32::ResolvePath((m_root / "assets/scripts/global/init.lua").c_str(), out), PathState::ParentMissing);
  // Made again in another case, it is found in that case.
  ASSERT_TRUE(CreateDirectoryA((m_root / "assets/scripts/gLoBaL").c_str(), nullptr));
  EXPECT_EQ(win32::ResolvePath((m_root / "assets/scripts/global").c_str(), out), PathState::Exists);
  EXPECT_EQ(out, m_root / "Assets/Scripts/gLoBaL");
}

TEST_F(Win32PathTest, FilesMadeOutsideTheLayerAreFoundToo) {
  std::string out;
  // Asking first gets the names in Data remembered without this file. MakeFile then adds it
  // without the win32 calls, so the next query has to notice the change by itself.
  EXPECT_EQ(win32::ResolvePath((m_root / "data/other.TXT").c_str(), out), PathState::LeafMissing);
  m_root.MakeFile("Data/Other.txt");
  EXPECT_EQ(win32::ResolvePath((m_root / "data/other.TXT").c_str(), out), PathState::Exists);
  EXPECT_EQ(out, m_root / "Data/Other.txt");
}

}  // namespace QM_FILE_LOCAL
