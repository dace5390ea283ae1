/*
 * Checks the log of memory markers: the layout of its entries, the indentation and remembered
 * value of each level, and its silence while no log is open. The entries are matched by pattern
 * because the sizes differ from run to run. A last test, outside the fixture, checks which folder
 * a bare file name ends up in.
 */
#include "Game/Session/cMemoryLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

class cMemoryLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    folder_ = temp_.Path();
    path_ = folder_ + "/pyl_mem_log.txt";
  }
  // Gives an empty string for a missing file as well as for an empty one.
  std::string Text() const {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempFolder temp_;
  std::string folder_, path_;
};

TEST_F(cMemoryLogTest, MarkersShowTheWorkingSetAndTheChangePerLevel) {
  cMemoryLog log;
  log.Marker("early.cpp", 1, "before Open");
  log.Open(path_.c_str(), -1);
  log.Marker(".\\Game\\VQRMain", 308, "Enter WinMain");
  log.PushLevel();
  log.Marker("inner.cpp", 12, "Inner");
  log.PushLevel();
  log.Marker("deeper.cpp", 13, "Deeper");
  // Two pops undo the two pushes, so the next marker is written without indentation and compared
  // with the value the first level remembered.
  log.PopLevel();
  log.PopLevel();
  log.Marker("outer.cpp", 20, "Outer");
  log.Close();
  log.Marker("late.cpp", 2, "after Close");

  const std::string text = Text();
  // The first marker of a level shows the whole working set as a positive change.
  const std::regex first(
      "^Enter WinMain\n([0-9]+\\.[0-9])KB \\(\\+([0-9]+\\.[0-9])KB\\) at \"\\.\\\\Game\\\\VQRMain\" - Line 308\n\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(text, match, first)) << text;
  // A new level starts from zero, so its first change equals the whole size.
  EXPECT_EQ(match[1], match[2]);
  // Each level indents both lines of an entry by four spaces: four here, eight for the deeper one.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("\n    Inner\n    [0-9.]+KB \\(\\+[0-9.]+KB\\) at \"inner\\.cpp\" - Line 12\n\n")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n        Deeper\n        [0-9.]+KB \\("))) << text;
  // Back at the first level, the change is against that level's last value: either sign.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("\nOuter\n[0-9.]+KB \\((\\+[0-9]|-[0-9]|0\\.0)[0-9.]*KB\\) at \"outer\\.cpp\" - Line 20\n\n$")))
      << text;
  EXPECT_EQ(text.find("before Open"), std::string::npos);
  EXPECT_EQ(text.find("after Close"), std::string::npos);
}

TEST_F(cMemoryLogTest, AFileThatCannotBeCreatedOrAMissingProcessWritesNothing) {
  cMemoryLog log;
  // The folders do not exist, so opening fails; the calls that follow must then do nothing.
  log.Open((folder_ + "/no/such/folder/log.txt").c_str(), -1);
  log.Marker("a.cpp", 1, "nothing");
  EXPECT_FALSE(log.IsOpen());
  log.Close();

  cMemoryLog other;
  other.Open(path_.c_str(), 0x7FFFFFF0);  // no such process
  other.Marker("a.cpp", 1, "nothing either");
  other.PopLevel();
  other.PopLevel();  // more pops than pushes leave the first level in place
  other.Close();
  EXPECT_EQ(Text(), "");
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST(cMemoryLogFolder, ABareNameIsWrittenInThePlayersFolderNotTheCurrentOne) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/quelmarch-memlog-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  setenv("QUELMARCH_HOME", home.c_str(), 1);
  // Paths resolved under the previous home must not be reused; the same is done again once the
  // variable is removed.
  win32::ClearPathCache();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string beside = std::string(here) + "/pyl_mem_log.txt";
  // Removes a leftover of an earlier run, which would otherwise make the check for a file beside
  // the program fail.
  std::remove(beside.c_str());

  cMemoryLog log;
  log.Open("pyl_mem_log.txt", -1);
  log.Marker(".\\Game\\VQRMain", 308, "Enter WinMain");
  log.Close();
  std::ifstream in(home + "/data/Quelmarch/pyl_mem_log.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Finding the text at position 0 means that the file starts with it.
  EXPECT_EQ(text.str().rfind("Enter WinMain\n", 0), 0u) << text.str();
  EXPECT_NE(access(beside.c_str(), F_OK), 0);

  unsetenv("QUELMARCH_HOME");
  win32::ClearPathCache();
  std::system(("rm -rf '" + home + "'").c_str());
}

}  // namespace QM_FILE_LOCAL
