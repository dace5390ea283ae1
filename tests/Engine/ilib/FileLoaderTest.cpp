/*
 * Checks a loader that reads a file, whole or in part, into a buffer of its own or one of the
 * caller's and leaves the outcome in its public fields. The tests look at done and error right
 * after read returns, without waiting. A missing file shows up in two ways: read records an error
 * code, whereas set_path ends the process. A small on/off flag is tested at the end.
 */
#include "Engine/ilib/FileLoader.h"

#include "Engine/ilib/EngineReady.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

TEST(FileLoader, ReadsWholeFilesAndParts) {
  TempFolder temp;
  Bytes data = pattern(5000, 3);
  // Stored as Model.SMO but requested as model.smo, so on a case-sensitive file system set_path
  // has to match names regardless of case.
  write_all(temp.file("Model.SMO"), data);
  FileLoader l;
  EXPECT_EQ(l.done, 0);
  ASSERT_TRUE(l.set_path(temp.file("model.smo").c_str()));

  EXPECT_EQ(l.read(nullptr, 1, -1, nullptr, nullptr), 1);
  EXPECT_EQ(l.done, 1);
  EXPECT_EQ(l.error, FILELOADER_OK);
  EXPECT_EQ(l.size, 5000);
  EXPECT_EQ(l.bytes_read, 5000);
  EXPECT_EQ(l.priority, 100);
  EXPECT_EQ(l.owns_buffer, 1);
  EXPECT_EQ(Bytes(l.buffer, l.buffer + 5000), data);

  unsigned char* own = l.buffer;
  l.read(nullptr, 1, 5000, nullptr, nullptr);  // an own buffer of that size is kept
  EXPECT_EQ(l.buffer, own);
  l.read(nullptr, 1, 100, nullptr, nullptr);
  EXPECT_EQ(l.bytes_read, 100);
  EXPECT_EQ(Bytes(l.buffer, l.buffer + 100), Bytes(data.begin(), data.begin() + 100));

  unsigned char mine[16];
  int token = 0;
  auto done = [](void*, void*, int) {};
  // With a caller's buffer, owns_buffer drops to 0, since the loader must not free this stack
  // array. The callback is only checked for being stored.
  l.read(mine, 0, 16, done, &token);
  EXPECT_EQ(l.buffer, mine);
  EXPECT_EQ(l.owns_buffer, 0);
  EXPECT_EQ(l.bytes_read, 16);
  EXPECT_EQ(l.user, &token);
  EXPECT_NE(l.callback, nullptr);
  EXPECT_EQ(Bytes(mine, mine + 16), Bytes(data.begin(), data.begin() + 16));
  EXPECT_EQ(l.set_priority(7), 7);
}

TEST(FileLoader, RecordsFailures) {
  TempFolder temp;
  write_all(temp.file("empty.bin"), {});
  struct Case {
    const char* name;
    const char* file;
    int require;
    int error;
  } cases[] = {
      {"empty, data required", "empty.bin", 1, FILELOADER_FAILED},
      {"empty, no data required", "empty.bin", 0, FILELOADER_OK},
      {"missing", "missing.bin", 1, FILELOADER_NOT_FOUND},
  };
  for (const Case& c : cases) {
    FileLoader l;
    // Written straight into the field because set_path would end the process for missing.bin.
    std::snprintf(l.path, sizeof l.path, "%s", temp.file(c.file).c_str());
    // The return value is 1 even for the missing file, so callers have to look at error.
    EXPECT_EQ(l.read(nullptr, c.require, -1, nullptr, nullptr), 1) << c.name;
    EXPECT_EQ(l.done, 1) << c.name;
    EXPECT_EQ(l.error, c.error) << c.name;
    EXPECT_EQ(l.bytes_read, 0) << c.name;
  }
}

TEST(FileLoaderDeathTest, PathWithoutFileIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        FileLoader l;
        l.set_path("no\\such\\model.smo");
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Cannot open no.such.model\\.smo");
}

TEST(EngineReady, OnAndOff) {
  EngineReadyFlag flag;
  EXPECT_EQ(flag.value, 0);
  flag.on();
  EXPECT_EQ(flag.value, 1);
  flag.off();
  EXPECT_EQ(flag.value, 0);
  EXPECT_EQ(engine_ready.value, 0);
}

}  // namespace QM_FILE_LOCAL
