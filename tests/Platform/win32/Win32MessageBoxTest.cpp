/*
 * Checks that a message box answers with the button marked as default and prints caption and text
 * as one line on stderr, and that debug output appears there only while QUELMARCH_DEBUG is set.
 * Each call sits between the start and end of a stderr capture, so its output is compared exactly.
 */
#include "Platform/win32/Win32MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace QM_FILE_LOCAL {

TEST(Win32MessageBox, AnswersWithTheDefaultButtonAndWritesToStderr) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING | MB_TASKMODAL, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, "Error reading file x, Retry ?", "Quelmarch", c.type);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_EQ(written, "Quelmarch: Error reading file x, Retry ?\n");
  }
}

TEST(Win32MessageBox, DebugOutputOnlyWhenAsked) {
  // The variable may be inherited from the shell, so it is cleared first; clearing it at the end
  // keeps it from later tests.
  unsetenv("QUELMARCH_DEBUG");
  testing::internal::CaptureStderr();
  OutputDebugStringA("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("QUELMARCH_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugStringA("#################Reset D3D Device\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "#################Reset D3D Device\n");
  unsetenv("QUELMARCH_DEBUG");
}

}  // namespace QM_FILE_LOCAL
