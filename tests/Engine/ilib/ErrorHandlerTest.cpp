/*
 * Checks the error reporter's boxes, prompts and fatal exits. The fixture tests run in this
 * process: an ErrorBoxRecorder takes the place of the message box, and lambdas in the callback
 * table write to one shared trace, so the order of callbacks and boxes can be compared. A fatal
 * report ends its process, so those tests run in a death test's child, and the parent judges the
 * exit status and what the child wrote to stderr.
 */
#include "Engine/ilib/ErrorHandler.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Platform/win32/Win32MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kIconError = MB_ICONERROR, kIconQuestion = MB_ICONQUESTION, kIconWarning = MB_ICONWARNING;
constexpr UINT kYesNo = MB_YESNO, kDefaultButton2 = MB_DEFBUTTON2, kTaskModal = MB_TASKMODAL;
constexpr int kIdOk = IDOK, kIdCancel = IDCANCEL, kIdYes = IDYES, kIdNo = IDNO;

// The lambdas installed as callbacks capture nothing, so they reach the running test's trace
// through this pointer. It is null outside SetUp to TearDown.
std::vector<std::string>* g_trace = nullptr;

// Installs callbacks that record their order beside the boxes, and removes them afterwards.
class ErrorHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_trace = &trace;
    ErrorHandler::callback[0] = [] { g_trace->push_back("cb0"); };
    ErrorHandler::callback[1] = [] { g_trace->push_back("cb1"); };
    ErrorHandler::callback[2] = [] { g_trace->push_back("cb2"); };
  }
  void TearDown() override {
    // A callback left behind would push through g_trace, which is null from here on.
    for (auto& cb : ErrorHandler::callback) cb = nullptr;
    ErrorHandler::in_error = 0;
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
  // Built before SetUp and destroyed after TearDown. Its destructor puts back the box function it
  // saved, even when a test has assigned another one in between.
  ErrorBoxRecorder boxes;
};

TEST_F(ErrorHandlerTest, MessageBoxFormatsAndShowsBetweenCallbacks) {
  // Replaces the recorder for this test, so that the box lands in the same trace as the callbacks
  // and its place between them shows.
  ErrorHandler::box_function = [](HWND, const char* text, const char* caption, UINT type) {
    g_trace->push_back(std::string("box ") + caption + ": " + text + " type " + std::to_string(type));
    return kIdOk;
  };
  ErrorHandler::message_box("failed to create %s %d", "water bump texture", 3);
  // Callback 0 is absent: a plain message box runs only 1 and 2. Type 16 is MB_ICONERROR.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"cb1", "box Quelmarch: failed to create water bump texture 3 type 16", "cb2"}));
  EXPECT_EQ(ErrorHandler::in_error, 0);
}

TEST_F(ErrorHandlerTest, MessageBoxCutsLongTextTo1023Characters) {
  std::string long_text(3000, 'x');
  // The long text goes in as an argument, so it is the formatted result that must be cut, not the
  // format string.
  ErrorHandler::message_box("%s", long_text.c_str());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, std::string(1023, 'x'));
  EXPECT_EQ(boxes.boxes[0].caption, "Quelmarch");
  EXPECT_EQ(boxes.boxes[0].type, kIconError);
}

// A report raised from inside a callback, fatal or not, is dropped and returns to the callback.
TEST_F(ErrorHandlerTest, ReportsFromInsideABoxAreDropped) {
  // Had one of the fatal calls not been dropped, the process would end here; the trace entry after
  // them shows that all four came back.
  ErrorHandler::callback[1] = [] {
    g_trace->push_back("cb1");
    ErrorHandler::message_box("nested");
    ErrorHandler::fatal("nested fatal %d", 1);
    ErrorHandler::out_of_memory();
    ErrorHandler::fatal_at("nested", "file", 1);
    g_trace->push_back("cb1 returned");
  };
  ErrorHandler::message_box("outer");
  EXPECT_EQ(trace, (std::vector<std::string>{"cb1", "cb1 returned", "cb2"}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "outer");
}

TEST_F(ErrorHandlerTest, PromptsAnswerAsTheBoxDoes) {
  struct Case {
    int answer;
    bool yes;
  } cases[] = {{kIdYes, true}, {kIdOk, true}, {kIdNo, false}, {kIdCancel, false}};
  for (const Case& c : cases) {
    boxes.answers.push_back(c.answer);
    EXPECT_EQ(MsgBox::ask_yes_no("Error reading file a.bin, Retry ?"), c.yes) << c.answer;
  }
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[0].caption, "Quelmarch");
  EXPECT_EQ(boxes.boxes[0].type, kIconWarning | kYesNo | kDefaultButton2 | kTaskModal);

  // ask hands back the button's id itself, where ask_yes_no reduces it to a bool.
  boxes.answers.push_back(kIdCancel);
  EXPECT_EQ(MsgBox::ask("Which?"), kIdCancel);
  EXPECT_EQ(boxes.boxes.back().type, kIconQuestion | kTaskModal);
  // A given type is used as it is.
  MsgBox::ask_yes_no("x", nullptr, kYesNo);
  EXPECT_EQ(boxes.boxes.back().type, kYesNo);
  // Prompts do not run the error callbacks.
  EXPECT_TRUE(trace.empty());
}

// Fatal reports run every callback in order, show the text and end with exit code -2.
TEST(ErrorHandlerDeathTest, FatalReportsEndTheProgram) {
  // In this style the child runs the test binary afresh instead of continuing from a fork, so it
  // starts without the parent's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    void (*raise)();
    const char* expected;
  } cases[] = {
      {[] { ErrorHandler::fatal("Error opening file %s.", "missing.bin"); },
       "cb0\ncb1\n\\[box Quelmarch\\] Error opening file missing.bin\\.\ncb2\n"},
      {[] { ErrorHandler::out_of_memory(); },
       "cb0\ncb1\n\\[box Quelmarch\\] Insufficient Memory, execution interrupt\\.\ncb2\n"},
      {[] { ErrorHandler::fatal_at("bad token", "Engine\\ilib\\x", 12); },
       "\\[box Quelmarch\\] Error : bad token\nFile : Engine.ilib.x\nLine : 12\n"},
      {[] { ErrorHandler::fatal_at(nullptr, "parse.c", 9); },
       "\\[box Quelmarch\\] parse.c\\(9\\) : Error on File : parse.c\nLine : 9\n"},
  };
  // The expected texts are regular expressions searched for anywhere in stderr. Brackets and
  // parentheses are therefore escaped, the plain dots in "Engine.ilib.x" match the backslashes,
  // and the last two cases can leave out the callback lines.
  for (const Case& c : cases) {
    // The recorder and callbacks are set up inside the statement, so only the child has them. A
    // raise that returned would let the statement finish without exiting, which fails the test.
    // The status is -2 & 0xFF = 254.
    EXPECT_EXIT(
        {
          ErrorBoxRecorder boxes;
          ErrorHandler::callback[0] = [] { std::fputs("cb0\n", stderr); };
          ErrorHandler::callback[1] = [] { std::fputs("cb1\n", stderr); };
          ErrorHandler::callback[2] = [] { std::fputs("cb2\n", stderr); };
          c.raise();
          std::fputs("returned\n", stderr);
        },
        ::testing::ExitedWithCode(kFatalExitStatus), c.expected);
  }
}

// Without a stand-in the platform's message box shows the report, captioned with the title.
TEST(ErrorHandlerDeathTest, ThePlatformBoxShowsTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ErrorHandler::fatal("Error opening file %s.", "Maps\\x.map"), ::testing::ExitedWithCode(kFatalExitStatus),
              "Quelmarch: Error opening file Maps.x\\.map\\.");
}

TEST(ErrorHandlerDeathTest, FatalTextIsCutTo103Characters) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string text(200, 'y');
  // The recorder prints "] " before the text and a newline after it, so with both in the pattern
  // exactly 103 characters match, neither 102 nor 104.
  std::string expected = "\\] " + std::string(103, 'y') + "\n";
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        ErrorHandler::fatal("%s", text.c_str());
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
}

TEST(ErrorHandlerDeathTest, FailingOperatorNewReportsExhaustedMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // If the ASSERT inside fails, it returns from the statement, and the death test counts that as a
  // failure too.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        // The handler is what a failing operator new calls; asking the sanitizer's heap for an
        // impossible block would end the test another way.
        std::new_handler handler = std::get_new_handler();
        ASSERT_EQ(handler, &ErrorHandler::new_handler);
        handler();
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Insufficient Memory, execution interrupt\\.");
}

}  // namespace QM_FILE_LOCAL
