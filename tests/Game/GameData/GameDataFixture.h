// The game data records in a scratch working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"

class GameDataFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The readers' lists (types without flags) go to the user's log folder: the test's own.
    ASSERT_TRUE(temp_.Enter());
  }
  void TearDown() override { EXPECT_TRUE(temp_.Leave()); }

  // A memory stream holding bytes, positioned at its start.
  static void Fill(cMemoryFile& stream, const std::vector<unsigned char>& bytes) {
    stream.Close();
    stream.Open("stream", kFileWrite);
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(0, 0);
  }
  // An empty memory stream open for writing.
  static void Empty(cMemoryFile& stream) {
    stream.Close();
    stream.Open("stream", kFileWrite);
  }
  static std::vector<unsigned char> Contents(cMemoryFile& stream) {
    std::vector<unsigned char> out(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0, 0);
    if (!out.empty()) stream.Read(out.data(), static_cast<int32_t>(out.size()));
    return out;
  }

  TempFolder temp_;
};
