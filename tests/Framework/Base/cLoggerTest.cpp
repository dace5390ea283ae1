/*
 * Tests the text log: its header, line format, indentation, folders and file names. A logger
 * reports a Windows-style path, which the fixture's helpers turn into a Linux path before they
 * read or plant a file, so the tests compare what is really on disk. The constructor takes a name,
 * folder flags, the width of one indent step and whether to start enabled. The header is written
 * when a logger is first enabled and replaces an older file, so tests of single lines enable
 * first, measure the header and compare only what follows.
 */
#include "Framework/Base/cLogger.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

namespace QM_FILE_LOCAL {

// One user home for the whole test program; each test logs to files of its own.
class cLoggerTest : public ::testing::Test {
protected:
  // The home is set before any logger exists, because the tests expect log paths to lie below it.
  static void SetUpTestSuite() {
    home_ = new TempFolder();
    home_->SetHome();
    win32::ForgetRegistry();
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
    win32::ForgetRegistry();
  }

  static TempFolder* home_;

  // Standard streams and access cannot use the backslash paths that loggers return, so the other
  // helpers all go through this conversion.
  static std::string LinuxPath(const char* path) { return win32::ResolvePath(path); }

  static bool Exists(const char* path) { return access(LinuxPath(path).c_str(), F_OK) == 0; }

  // A closing line feed adds no empty entry, so "a\nb\n" counts as two lines. A file that cannot
  // be opened gives an empty list.
  static std::vector<std::string> Lines(const char* path) {
    std::ifstream in(LinuxPath(path), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // Keeps every byte, line feeds included, so the size of one reading can serve as an offset into
  // a later one.
  static std::string Contents(const char* path) {
    std::ifstream in(LinuxPath(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Replaces what the file held. The stream closes on return, so a logger opened next finds the
  // text in place.
  static void WriteFile(const char* path, const char* text) {
    std::ofstream out(LinuxPath(path), std::ios::binary);
    out << text;
  }
};

TempFolder* cLoggerTest::home_ = nullptr;

// Used both for the frame of the header and for the line that INDENT_RULE writes.
const std::string kDashes(80, '-');
// ctime's text of the local time, a colon and a tab.
const char kStamp[] = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}:\t";

TEST_F(cLoggerTest, HeaderIsWrittenOncePerFile) {
  cLogger log("header.log", 0, 3, true);
  std::vector<std::string> lines = Lines(log.GetPath());
  // Twelve lines: a rule, the path, the creation time, eight labelled system lines and a closing
  // rule.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], kDashes);
  // The path as the player finds the file, with one separator throughout.
  EXPECT_EQ(lines[1], "Logfile:    " + LinuxPath(log.GetPath()));
  EXPECT_EQ(lines[1].find('\\'), std::string::npos) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("Created on: [0-9]{2}:[0-9]{2}:[0-9]{2}  -  "
                                                    "[A-Z][a-z]{2}, [A-Z][a-z]{2} [0-9]{2}, [0-9]{4}")))
      << lines[2];
  const char* labels[] = {"CPU Type:   ", "CPU Speed:  ", "CPU MMX:    ", "CPU Dual:   ",
                          "Memory:     ", "Vid Memory: ", "OS:         ", "DirectX:    "};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[3 + i].rfind(labels[i], 0), 0u) << lines[3 + i];
  EXPECT_TRUE(std::regex_match(lines[5], std::regex("CPU MMX:    [01]")));
  EXPECT_TRUE(std::regex_match(lines[7], std::regex("Memory:     [0-9]+ Mb")));
  EXPECT_EQ(lines[8], "Vid Memory: 256 Mb");  // the display driver's figure
  EXPECT_EQ(lines[11], kDashes);

  log.Log("first");
  log.Disable();
  log.Log("hidden");
  log.Enable();  // enabling again appends: no second header
  log.Log("second");
  lines = Lines(log.GetPath());
  // The 12 header lines plus "first" and "second"; "hidden" was dropped, not held back until
  // Enable.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_TRUE(std::regex_match(lines[12], std::regex(std::string(kStamp) + "first")));
  EXPECT_TRUE(std::regex_match(lines[13], std::regex(std::string(kStamp) + "second")));
}

TEST_F(cLoggerTest, DisabledLoggerWritesNothingUntilEnabled) {
  // Serves only to learn the path, so that an older file can be planted there. It starts disabled
  // and so leaves the file alone.
  cLogger probe("late.log", 0, 3, false);
  WriteFile(probe.GetPath(), "an older log\n");

  cLogger log("late.log", 0, 3, false);
  log.Log("ignored");
  EXPECT_EQ(Contents(log.GetPath()), "an older log\n");
  log.Enable();  // the header replaces the older file
  std::vector<std::string> lines = Lines(log.GetPath());
  // Just the header: the older text is gone and "ignored" was not kept for later.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], kDashes);
  EXPECT_TRUE(log.IsEnabled());
}

TEST_F(cLoggerTest, LineFormatAndIndent) {
  cLogger log("lines.log", 0, 3, false);
  log.Enable();
  // Taken before anything is logged, so that the header can be cut off below.
  size_t headerSize = Contents(log.GetPath()).size();

  log.Indent(cLogger::INDENT_OUT);  // never below 0
  EXPECT_EQ(log.GetIndent(), 0);
  log.Indent(cLogger::INDENT_IN);
  EXPECT_EQ(log.GetIndent(), 3);
  log.Log("x");
  // A text that already ends in a line feed gets no second one, while an empty text still produces
  // a stamped line.
  log.Log("ends with a line feed\n");
  log.Log("%s", "");
  log.Indent(cLogger::INDENT_IN);
  // The second step in makes the indent 6, hence the six spaces after the stamp in the expected
  // text.
  log.Log("n=%d", 42);
  log.SetIndent(cLogger::INDENT_OUT);
  log.Indent(cLogger::INDENT_OUT);
  log.Indent(cLogger::INDENT_RULE);
  log.Indent(7);  // other values do nothing
  EXPECT_EQ(log.GetIndent(), 0);

  std::string body = Contents(log.GetPath()).substr(headerSize);
  std::string s(kStamp);
  std::regex expected(s + "   x\n" + s + "   ends with a line feed\n" + s + "   \n" + s + "      n=42\n" + s + kDashes +
                      "\n");
  // The expression has to cover the whole body, so an extra or missing line fails too. The rule
  // carries no stamp.
  EXPECT_TRUE(std::regex_match(body, expected)) << body;
}

TEST_F(cLoggerTest, FoldersByFlags) {
  cLogger debug("where.log", 0, 3, false);
  cLogger title("where.log", cLogger::FLAG_TITLE_FOLDER, 3, false);
  std::string debugPath = debug.GetPath();
  std::string titlePath = title.GetPath();
  EXPECT_NE(debugPath.find("Debug Logs\\where.log"), std::string::npos) << debugPath;
  EXPECT_NE(titlePath.find("Quelmarch\\where.log"), std::string::npos) << titlePath;
  // Both sit in the same documents folder.
  EXPECT_EQ(debugPath.substr(0, debugPath.size() - strlen("Debug Logs\\where.log")),
            titlePath.substr(0, titlePath.size() - strlen("Quelmarch\\where.log")));
  // A std::string must not be built from null, so the variable has to be set by now.
  const std::string home = getenv("QUELMARCH_HOME");
  EXPECT_EQ(LinuxPath(debug.GetPath()).rfind(home, 0), 0u);

  std::string folder = GetLogFolder(nullptr);
  // The folder comes without a closing backslash; callers add their own separator.
  EXPECT_EQ(folder + "\\where.log", debugPath);
  EXPECT_TRUE(Exists(folder.c_str()));
  EXPECT_NE(folder.back(), '\\');
}

TEST_F(cLoggerTest, NamesMatchFilesOfAnyCase) {
  // The file is made directly by its Linux path, to fix the upper-case spelling on disk. The
  // stream is a temporary and closes before the logger looks for the file.
  std::string folder = LinuxPath(GetLogFolder(nullptr));
  { std::ofstream(folder + "/MIXED.LOG") << "kept\n"; }
  cLogger log("Mixed.log", 0, 3, false);
  log.Disable();
  log.Enable();
  log.Log("appended");
  std::ifstream in(folder + "/MIXED.LOG");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, kDashes);  // the header replaced the file of the other case
  // A second file with the requested spelling would mean that the existing one was not recognised.
  EXPECT_FALSE(std::filesystem::exists(folder + "/Mixed.log"));
}

TEST_F(cLoggerTest, LongTextsAndNamesAreSafe) {
  cLogger log("long.log", 0, 3, false);
  log.Enable();
  size_t headerSize = Contents(log.GetPath()).size();
  std::string text(10000, 'z');
  log.Log("%s", text.c_str());  // beyond a 4,096-byte work area, written whole
  std::string body = Contents(log.GetPath()).substr(headerSize);
  EXPECT_NE(body.find(text + "\n"), std::string::npos);

  // A name that does not fit the path field writes nowhere rather than to a cut name.
  std::string name(400, 'n');
  // This logger starts enabled, so both the header and the Log call below must cope with the empty
  // path.
  cLogger tooLong(name.c_str(), 0, 3, true);
  EXPECT_STREQ(tooLong.GetPath(), "");
  tooLong.Log("nothing");
}

TEST_F(cLoggerTest, FindFreeLogNameSkipsExistingFiles) {
  std::string folder = GetLogFolder(nullptr);
  // Takes free000.txt and free001.txt, which leaves 002 as the first free number.
  for (int i = 0; i < 2; ++i) {
    char path[300];
    snprintf(path, sizeof path, "%s\\free%03d.txt", folder.c_str(), i);
    WriteFile(path, "taken");
  }
  char name[MAX_PATH];
  FindFreeLogName("free%03d.txt", name);
  // The result is a bare name without its folder. Numbering starts at 0, as the next pattern
  // shows, and the digits follow the pattern's own format.
  EXPECT_STREQ(name, "free002.txt");
  FindFreeLogName("other%d.txt", name);
  EXPECT_STREQ(name, "other0.txt");
}

}  // namespace QM_FILE_LOCAL
