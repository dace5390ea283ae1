/*
 * Checks the byte sum of single files, then the scenario sum that adds scripts to it, on small
 * files written to a fresh temporary folder which each test removes at its end.
 */
#include "Game/Map/FileChecksum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

TEST(FileChecksumTest, SumsTheBytesAndRefusesAMissingFile) {
  char pattern[] = "/tmp/quelmarch-checksum-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  win32::ClearPathCache();
  const struct {
    const char* name;  // null: no file
    std::string content;
    // An empty file sums to 0, so -1 is left to mean that no file was read. For "abc" the sum is
    // 97 + 98 + 99 = 294.
    int32_t sum;
  } cases[] = {
      {"abc.txt", "abc", 294},
      {"empty.txt", "", 0},
      {nullptr, "", -1},
      // Bytes count as unsigned, and a file longer than one read still sums whole.
      {"high.bin", std::string(3, '\xFF'), 765},
      {"long.bin", std::string(10000, '\x01'), 10000},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + (c.name ? c.name : "missing.txt");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the sum is taken.
    if (c.name) std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(GetFileChecksum(path.c_str()), c.sum) << path;
  }
  EXPECT_EQ(GetFileChecksum(""), -1);
  EXPECT_EQ(GetFileChecksum(nullptr), -1);
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(FileChecksumTest, AScenarioChecksumCoversItsScripts) {
  char pattern[] = "/tmp/quelmarch-checksum-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  win32::ClearPathCache();
  const std::string scenario = dir + "/Map.qsc";
  std::ofstream(scenario, std::ios::binary) << "map";
  const int32_t alone = GetScenarioChecksum(scenario.c_str());
  EXPECT_EQ(alone, GetFileChecksum(scenario.c_str()));
  std::ofstream(dir + "/Map.lua", std::ios::binary) << "x = 1";
  // Map.lua is new to the folder, so paths cached before it was written are dropped.
  win32::ClearPathCache();
  const int32_t withScript = GetScenarioChecksum(scenario.c_str());
  EXPECT_NE(withScript, alone);
  std::ofstream(dir + "/Map.lua", std::ios::binary) << "x = 2";
  // The two scripts differ only in their last character, so it is the content that counts and not
  // just the script's presence.
  EXPECT_NE(GetScenarioChecksum(scenario.c_str()), withScript);
  std::ofstream(dir + "/notes.txt", std::ios::binary) << "not a script";
  win32::ClearPathCache();
  std::ofstream(dir + "/Map.lua", std::ios::binary) << "x = 1";
  // With the script back at "x = 1" the earlier sum returns, although notes.txt now lies beside
  // it.
  EXPECT_EQ(GetScenarioChecksum(scenario.c_str()), withScript);
  EXPECT_EQ(GetScenarioChecksum((dir + "/missing.qsc").c_str()), -1);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace QM_FILE_LOCAL
