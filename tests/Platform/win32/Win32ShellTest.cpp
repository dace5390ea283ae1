/*
 * Checks where the user folders are placed and what the shell layer lets a caller delete. The
 * first test drives the folder lookups through environment variables, and the Environment object
 * puts them back at the end. The fixture builds a small tree with a data folder, a game folder and
 * an outside folder, and its Delete helper passes names to SHFileOperationA. The game folder is
 * process-wide state, so it is saved in SetUp and restored in TearDown.
 */
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Shell.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace QM_FILE_LOCAL {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
  // Tells a variable that was unset from one that was set to an empty string, and restores each to
  // its own state.
  ~Environment() {
    for (auto& saved : m_saved) {
      if (saved.second.first) {
        setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
      } else {
        unsetenv(saved.first.c_str());
      }
    }
  }
  void Set(const char* name, const char* value) {
    // Saves only at the first change of a name. Setting QUELMARCH_HOME twice, as the test below
    // does, must not overwrite the original value with the first test value.
    if (m_saved.find(name) == m_saved.end()) {
      const char* old = std::getenv(name);
      m_saved[name] = {old != nullptr, old ? old : ""};
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

private:
  std::map<std::string, std::pair<bool, std::string>> m_saved;
};

std::string SpecialFolder(int folder, BOOL create) {
  char path[MAX_PATH];
  return SHGetSpecialFolderPathA(nullptr, path, folder, create) ? std::string(path) : std::string("<none>");
}

TEST(Win32Shell, UserFoldersFollowTheXdgRulesAndQuelmarchHome) {
  TempFolder home;
  // Declared after the temporary folder and so destroyed before it: the variables stop naming the
  // folder before it goes.
  Environment environment;
  environment.Set("QUELMARCH_HOME", nullptr);
  environment.Set("HOME", home.Path().c_str());
  environment.Set("XDG_DATA_HOME", nullptr);
  environment.Set("XDG_CONFIG_HOME", "relative/is/ignored");
  environment.Set("XDG_CACHE_HOME", (home / "cachehere").c_str());
  EXPECT_EQ(SpecialFolder(CSIDL_PERSONAL, FALSE), "<none>");  // missing and not to be made
  // The create flag inside the folder number works like the create argument, even with FALSE
  // passed. The next lookup can then pass FALSE because the folder exists.
  EXPECT_EQ(SpecialFolder(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, FALSE), home / ".local/share/Quelmarch");
  EXPECT_TRUE(home.Exists(".local/share/Quelmarch"));
  EXPECT_EQ(SpecialFolder(CSIDL_APPDATA, FALSE), home / ".local/share/Quelmarch");
  EXPECT_EQ(SpecialFolder(CSIDL_INTERNET_CACHE, TRUE), home / "cachehere/Quelmarch");
  EXPECT_EQ(win32::GetUserConfigFolder(), home / ".config/Quelmarch");
  EXPECT_EQ(SpecialFolder(0x0024, TRUE), "<none>");  // a folder the layer does not know

  // From here this one variable decides all four folders, although XDG_CACHE_HOME is still set,
  // and no "Quelmarch" part is appended.
  environment.Set("QUELMARCH_HOME", (home / "qm").c_str());
  EXPECT_EQ(SpecialFolder(CSIDL_PERSONAL, TRUE), home / "qm/data");
  EXPECT_EQ(win32::GetUserCacheFolder(), home / "qm/cache");
  EXPECT_EQ(win32::GetUserConfigFolder(), home / "qm/config");
  EXPECT_EQ(win32::GetUserRuntimeFolder(), home / "qm/run");
}

class Win32ShellDeleteTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_home.Path().empty());
    m_home.SetHome();
    m_saved = win32::GetGameFolder();
    win32::SetGameFolder(m_home / "game");
    m_home.MakeFile("data/Quelmarch/Saved Games/one.sav");
    m_home.MakeFile("data/Quelmarch/temp/Map/a.txt");
    m_home.MakeFile("game/Scenario/Old/old.qsc");
    m_home.MakeFile("outside/keep.txt");
  }
  void TearDown() override { win32::SetGameFolder(m_saved); }

  int Delete(const std::string& list) {
    std::string names = list;
    // Together with the terminator of c_str() this gives two nulls at the end. A '\0' inside the
    // argument separates two names, and an empty argument gives an empty list.
    names.push_back('\0');  // the list ends with an empty name
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = names.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationA(&operation);
  }

  TempFolder m_home;
  std::string m_saved;
};

TEST_F(Win32ShellDeleteTest, RefusesEmptyRootsAndEverythingOutside) {
  std::string data = m_home / "data";
  const std::string refused[] = {
      std::string(),
      "/",
      "\\",
      "C:\\",
      m_home / "outside",
      m_home / "outside/keep.txt",
      data,                                                          // the user folder itself
      data + "/Quelmarch/../../outside",                             // out again by name
      m_home / "game",                                               // the game folder itself
      m_home / "game/Scenario" + '\0' + m_home.Path() + "/outside",  // one bad name spoils the list
  };
  // A nonzero result means refusal. The file checks after the loop show that nothing was removed
  // on the way to it.
  for (const std::string& list : refused) {
    EXPECT_NE(Delete(list), 0) << list;
  }
  EXPECT_TRUE(m_home.Exists("outside/keep.txt"));
  EXPECT_TRUE(m_home.Exists("data/Quelmarch/Saved Games/one.sav"));
  EXPECT_TRUE(m_home.Exists("game/Scenario/Old/old.qsc"));
  EXPECT_NE(Delete(data + "/Quelmarch/missing"), 0);
}

TEST_F(Win32ShellDeleteTest, DeletesTreesInsideAndRemovesLinksWithoutFollowing) {
  ASSERT_EQ(symlink((m_home / "outside").c_str(), (m_home / "data/Quelmarch/temp/Map/link").c_str()), 0);
  // Wrong case and backslashes still have to find data/Quelmarch/temp on a case-sensitive disk.
  EXPECT_EQ(Delete(m_home / "DATA\\quelmarch\\TEMP"), 0);
  EXPECT_FALSE(m_home.Exists("data/Quelmarch/temp"));
  EXPECT_TRUE(m_home.Exists("outside/keep.txt"));
  EXPECT_EQ(GetFileAttributesA((m_home / "data/quelmarch/temp").c_str()), INVALID_FILE_ATTRIBUTES);

  // Two names in one call, one below the game folder and one below the data folder, both in
  // another case than on disk.
  std::string list = m_home / "game/scenario/old" + '\0' + m_home.Path() + "/data/Quelmarch/Saved Games/ONE.SAV";
  EXPECT_EQ(Delete(list), 0);
  EXPECT_FALSE(m_home.Exists("game/Scenario/Old"));
  EXPECT_FALSE(m_home.Exists("data/Quelmarch/Saved Games/one.sav"));
  EXPECT_TRUE(m_home.Exists("data/Quelmarch/Saved Games"));
}

TEST_F(Win32ShellDeleteTest, OnlyDeletionIsOffered) {
  SHFILEOPSTRUCTA operation = {};
  // An existing folder below the data folder, so a missing or outside name cannot be what makes
  // the call fail.
  std::string from = m_home / "data/Quelmarch/Saved Games";
  from.push_back('\0');
  operation.wFunc = FO_COPY;
  operation.pFrom = from.c_str();
  EXPECT_NE(SHFileOperationA(&operation), 0);
  EXPECT_NE(SHFileOperationA(nullptr), 0);
}

}  // namespace QM_FILE_LOCAL
