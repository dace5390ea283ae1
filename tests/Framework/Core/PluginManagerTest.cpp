/*
 * Runs PluginManager against small plug-in libraries copied into temporary folders and judges it
 * mostly by its log. GetInstance creates the single manager, LoadPlugins scans a folder below the
 * game folder, and DestroyInstance unloads what is held and writes the closing lines. Expected
 * results are therefore lists of log lines in their exact order. A test that checks the closing
 * lines has to destroy the manager before reading the log.
 */
#include "Framework/Core/PluginManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Shell.h"

namespace QM_FILE_LOCAL {

// A game folder, the current folder apart from it, and the player's folders, where the log goes.
class PluginManagerTest : public ::testing::Test {
protected:
  // The home decides where the log goes, so it is set before a test can create the manager. The
  // path cache is cleared after the game folder has changed, so that nothing found for an earlier
  // test is used. If the current folder could not be changed, the tests that depend on it would
  // prove nothing.
  void SetUp() override {
    home.SetHome();
    win32::SetGameFolder(game.Path());
    win32::ClearPathCache();
    ASSERT_TRUE(here.Ok());
  }
  // The manager goes first, while its log folder and the game folder are still in place. Some
  // tests have already destroyed it, so DestroyInstance must accept being called again.
  void TearDown() override {
    PluginManager::DestroyInstance();
    win32::SetGameFolder("");
    win32::ClearPathCache();
  }

  // Copies a built test plug-in into a folder of the given root under a name of its own.
  static void Install(const TempFolder& root, const std::string& kind, const std::string& as) {
    // A name without a slash goes straight into the root. copy_file throws when the target exists,
    // so a name can be used only once in a root.
    const size_t slash = as.find_last_of('/');
    if (slash != std::string::npos) root.MakeFolders(as.substr(0, slash));
    std::filesystem::copy_file(std::string(QM_TEST_PLUGIN_DIR) + "/SamplePlugin_" + kind + ".plug", root / as);
  }

  // The log's lines without their time stamps.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(home.Read("data/Quelmarch/PluginManager.log"));
    for (std::string line; std::getline(in, line);) {
      // Only the first tab ends the time stamp. Later ones are the log's own indentation and must
      // stay: a stamp followed by a tab and "\t\tVersion:\t2" keeps both leading tabs.
      const size_t tab = line.find('\t');
      lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
  }

  // Lines of the log that mention any of the given texts, in order.
  std::vector<std::string> LinesWith(std::initializer_list<const char*> texts) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines()) {
      for (const char* text : texts) {
        if (line.find(text) != std::string::npos) {
          found.push_back(line);
          // Without this a line that holds two of the texts would be listed twice.
          break;
        }
      }
    }
    return found;
  }

  TempFolder home;
  TempFolder game;
  TempFolder current;
  // Members are initialised in the order of their declaration, so this must stay below current,
  // whose path it uses.
  CurrentFolder here{current.Path()};
};

// A and B carry versions 2 and 3 of the same plug-in, and the manager keeps one entry for each
// plug-in name. The log shows the order of the exchange: the old version is unloaded and stopped
// before the new one starts, so the two never run together.
TEST_F(PluginManagerTest, NewerVersionReplacesTheOlderOne) {
  Install(game, "v2", "Plugins/A_Sample.plug");  // folder and extension matched in any case
  Install(game, "v3", "Plugins/B_Sample.PLUG");
  PluginManager* manager = PluginManager::GetInstance();
  manager->LoadPlugins("plugins", ".plug");
  ASSERT_EQ(manager->GetCount(), 1);
  EXPECT_EQ(manager->GetPlugin(0)->GetVersion(), 3u);
  EXPECT_EQ(manager->FindIndex("Sample Plugin"), 0);
  EXPECT_EQ(manager->FindPlugin("Sample Plugin"), manager->GetPlugin(0));
  EXPECT_EQ(manager->FindIndex("Other Plugin"), -1);
  EXPECT_EQ(manager->FindPlugin("Other Plugin"), nullptr);
  // With one plug-in loaded, -1 and 1 are the nearest indexes outside the range; both give null.
  EXPECT_EQ(manager->GetPlugin(-1), nullptr);
  EXPECT_EQ(manager->GetPlugin(1), nullptr);

  PluginManager::DestroyInstance();
  const std::vector<std::string> expected = {
      "PluginManager: Loading Plugins from \"plugins\" directory...",
      "\tPluginManager: Loading Plugin: plugins\\A_Sample.plug",
      "\t\tVersion:\t2",
      "Sample Plugin 2 started",
      "\tPluginManager: Loading Plugin: plugins\\B_Sample.PLUG",
      "\t\tVersion:\t3",
      "\t\t Already loaded lower version (2). Updating...",
      "\tUnloading Plugin: Sample Plugin",
      "Sample Plugin 2 stopped",
      "Sample Plugin 3 started",
      "PluginManager: Done loading Plugins from \"plugins\" directory...",
      "PluginManager: Shutting Down",
      "\tUnloading Plugin: Sample Plugin",
      "Sample Plugin 3 stopped",
      "PluginManager Destroyed",
  };
  // The search respects case, so "Loading" does not catch the "Unloading" lines and both are
  // listed. The blank after "Sample Plugin" picks the lines with a version number behind the name.
  EXPECT_EQ(
      LinesWith({"Loading", "Done", "Version", "Already", "Sample Plugin ", "Unloading", "Shutting", "Destroyed"}),
      expected);
}

// The first library sets the mark at 3. The equal B and the older C are both turned away with the
// same message, and neither logs a start, which leaves one started line and two discards.
TEST_F(PluginManagerTest, EqualOrOlderVersionIsDiscarded) {
  Install(game, "v3", "plugins/A.plug");
  Install(game, "v3", "plugins/B.plug");
  Install(game, "v2", "plugins/C.plug");
  PluginManager* manager = PluginManager::GetInstance();
  manager->LoadPlugins("plugins", ".plug");
  EXPECT_EQ(manager->GetCount(), 1);
  EXPECT_EQ(
      LinesWith({"Already", "started"}),
      (std::vector<std::string>{"Sample Plugin 3 started", "\t\t Already loaded higher version (3). Discarding...",
                                "\t\t Already loaded higher version (3). Discarding..."}));
  EXPECT_TRUE(manager->LoadPlugin("plugins\\C.plug"));  // delivered, though discarded
}

// The digits in the file names put the broken libraries before the good one. Its being loaded
// shows that a failure does not end the scan, and they also let the errors be compared with the
// cases by index.
TEST_F(PluginManagerTest, BrokenLibrariesAreLoggedAndSkipped) {
  struct Case {
    const char* file;
    const char* kind;  // null: a text file that is no library
    const char* error;
  };
  const Case cases[] = {
      {"plugins/1_Text.plug", nullptr, "\t\tPluginManager ERROR: "},
      {"plugins/2_NoEntry.plug", "NoEntry", "\t\tPluginManager ERROR: CreatePlugin not found"},
      {"plugins/3_Refuse.plug", "Refuse", "\t\tPluginManager ERROR: CreatePlugin delivered no plugin"},
  };
  for (const Case& c : cases) {
    if (c.kind) {
      Install(game, c.kind, c.file);
    } else {
      game.MakeFile(c.file, "not a library");
    }
  }
  Install(game, "v2", "plugins/4_Good.plug");
  game.MakeFile("plugins/Notes.txt", "not a plug-in");
  PluginManager* manager = PluginManager::GetInstance();
  manager->LoadPlugins("plugins", ".plug");
  EXPECT_EQ(manager->GetCount(), 1);

  const std::vector<std::string> errors = LinesWith({"ERROR"});
  // An ASSERT, since the next line indexes the vector up to 2.
  ASSERT_EQ(errors.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(errors[i].rfind(cases[i].error, 0), 0u) << errors[i];
  // The text file is not mentioned at all: the extension sorts it out before a load is tried.
  EXPECT_EQ(LinesWith({"Notes"}).size(), 0u);
  for (const Case& c : cases) {
    std::string path = c.file;
    // LoadPlugin gets the path with a backslash, as the scan logs it. Replacing the first slash is
    // enough because these names have just one.
    path[path.find('/')] = '\\';
    EXPECT_FALSE(manager->LoadPlugin(path.c_str())) << path;
  }
}

TEST_F(PluginManagerTest, LibrariesOutsideTheGameFolderAreNeverLoaded) {
  // The current folder and a user-writable folder hold plug-ins; the game folder has none.
  Install(current, "v2", "plugins/Here.plug");
  TempFolder elsewhere;
  Install(elsewhere, "v3", "Away.plug");
  game.MakeFolders("plugins");
  // The link lies inside the game folder but its target does not, so comparing the path of the
  // link alone would let it through.
  ASSERT_EQ(symlink((elsewhere / "Away.plug").c_str(), (game / "plugins/Linked.plug").c_str()), 0);

  PluginManager* manager = PluginManager::GetInstance();
  manager->LoadPlugins("plugins", ".plug");
  EXPECT_FALSE(manager->LoadPlugin((elsewhere / "Away.plug").c_str()));
  EXPECT_FALSE(manager->LoadPlugin("..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\tmp\\x.plug"));
  manager->LoadPlugins("..", ".plug");
  EXPECT_EQ(manager->GetCount(), 0);
  EXPECT_EQ(LinesWith({"started"}).size(), 0u);
  // Four refusals in all, which fits one each for the link, the absolute path, the path that
  // climbs out, and the scan of the parent folder.
  EXPECT_EQ(LinesWith({"ERROR"}).size(), 4u);
}

// Two managers in a row write to the same file, so the second must append. Each session opens with
// an empty line and a rule of 70 dashes and closes with another rule. A missing plug-in folder
// still logs its start and end lines and no error between them.
TEST_F(PluginManagerTest, LogIsFramedAndAppendedInThePlayersFolder) {
  PluginManager::GetInstance()->LoadPlugins("plugins", ".plug");  // no such folder
  PluginManager::DestroyInstance();
  PluginManager::GetInstance();
  PluginManager::DestroyInstance();
  // Never beside the program, nor wherever it was started from.
  EXPECT_FALSE(game.Exists("PluginManager.log"));
  EXPECT_FALSE(current.Exists("PluginManager.log"));

  const std::string dashes(70, '-');
  const std::vector<std::string> expected = {
      "",
      dashes,
      "PluginManager Created",
      "PluginManager: Loading Plugins from \"plugins\" directory...",
      "PluginManager: Done loading Plugins from \"plugins\" directory...",
      "PluginManager: Shutting Down",
      "PluginManager Destroyed",
      dashes,
      "",
      dashes,
      "PluginManager Created",
      "PluginManager: Shutting Down",
      "PluginManager Destroyed",
      dashes,
  };
  EXPECT_EQ(LogLines(), expected);
  // Each line starts with the local time as ctime gives it.
  const std::string log = home.Read("data/Quelmarch/PluginManager.log");
  // ctime gives 24 characters before its line break, such as "Wed Jun 30 21:49:08 1993". With the
  // tab that makes 25, so index 3 is the blank after the weekday, 13 the first colon and 24 the
  // tab.
  const std::string first = log.substr(log.find("PluginManager Created") - 25, 25);
  EXPECT_EQ(first[24], '\t');
  EXPECT_EQ(first[3], ' ');
  EXPECT_EQ(first[13], ':');
}

}  // namespace QM_FILE_LOCAL
