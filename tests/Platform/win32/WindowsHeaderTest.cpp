// Code written for Windows includes only Windows.h and calls the unsuffixed names.
#include "Platform/win32/Windows.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

TEST(WindowsHeader, UnsuffixedNamesReachTheLayer) {
  TempFolder root;
  ASSERT_TRUE(CreateDirectory((root / "Plugins").c_str(), nullptr));
  // The folder made as "Plugins" is reached here in another case and through a backslash, so the
  // lookup must allow for both.
  HANDLE file = CreateFile((root / "plugins\\Sample.PLUG").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile((root / "PLUGINS\\*.plug").c_str(), &data);
  // Stops the test on a failed search, before data is read.
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The name keeps the case it was created with, not the pattern's.
  EXPECT_STREQ(data.cFileName, "Sample.PLUG");
  EXPECT_FALSE(FindNextFile(search, &data));
  FindClose(search);
  EXPECT_EQ(GetFileAttributes((root / "plugins/sample.plug").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFile((root / "plugins/sample.plug").c_str()));
  // Only an empty folder can be removed, so the file goes first.
  EXPECT_TRUE(RemoveDirectory((root / "plugins").c_str()));
}

}  // namespace QM_FILE_LOCAL
