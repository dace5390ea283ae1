/*
 * Writes small table files into a temporary folder, loads them through TextTable and checks which
 * records come out and how their texts are formatted. The fixture's load() does the writing and
 * loading, so a test supplies only file contents and then looks at count, records or the get
 * calls. The table lives in the fixture, so a second load within one test meets the records of the
 * first. Two concerns run through the tests: what a damaged or odd file leaves in the table, and
 * what happens when a record's format does not fit the arguments passed.
 */
#include "Engine/ilib/TextTable.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/TextModes.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace QM_FILE_LOCAL {

class TextTableTest : public TextModeTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    // path_ is the real lower-case name used for writing, while name_ spells the same file in
    // upper case with backslashes, so each load also exercises the path translation.
    ASSERT_EQ(mkdir((dir_ + "/resource").c_str(), 0755), 0);
    path_ = dir_ + "/resource/t_basic.txr";
    // The engine names files in Windows' form: backslashes and any case.
    name_ = dir_ + "\\RESOURCE\\T_BASIC.TXR";
  }
  void TearDown() override {
    table_.clear();
    win32::ClearPathCache();
    TextModeTest::TearDown();
  }
  // Writes the table file and loads it.
  bool load(const std::string& contents) {
    // Binary mode keeps line ends and the 0x1A byte exactly as the test spells them.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    win32::NotePathCreated(path_);
    return table_.load(name_.c_str());
  }

  TempFolder temp_;
  std::string dir_, path_, name_;
  TextTable table_;
};

// A title line, the record count, lines skipped up to the one starting with "#", then the records.
// Only the first three bars of a record separate fields, so the PIPE text keeps its own bar. Two
// records share NAME and 2 to show which one a lookup picks.
const char kBasic[] =
    "Basic texts\r\n"
    "4\r\n"
    "; ids, keys and numbers\r\n"
    "#id|key|number|text\r\n"
    "7|NAME|2|Hello %1s\r\n"
    "8|DATE|1|%1d.%2d.%3,4d\r\n"
    "9|PIPE|1|a|b %1d\r\n"
    "12|NAME|2|second NAME 2\r\n";

TEST_F(TextTableTest, FindsRecordsByKeyAndNumberOrById) {
  ASSERT_TRUE(load(kBasic));
  ASSERT_EQ(table_.count, 4);
  const TextRecord& r = table_.records[0];
  EXPECT_EQ(r.id, 7);
  EXPECT_EQ(r.number, 2);
  EXPECT_STREQ(r.key, "NAME");
  EXPECT_STREQ(r.raw_line, "7|NAME|2|Hello %1s");
  EXPECT_STREQ(r.text, "Hello %1s");

  EXPECT_STREQ(table_.get("NAME", 2, "s", "you"), "Hello you");  // the first in file order
  EXPECT_STREQ(table_.get("DATE", 1, "ddd", 1, 2, 2000), "1.2.2000");
  EXPECT_STREQ(table_.get("PIPE", 1, "d", 5), "a|b 5");
  // Keys are exact; a missing record gives the key back.
  EXPECT_STREQ(table_.get("name", 2, "s", "you"), "name");
  EXPECT_STREQ(table_.get("NAME", 3, ""), "NAME");

  EXPECT_STREQ(table_.get_by_id(8, "ddd", 3, 4, 5), "3.4.5");
  EXPECT_STREQ(table_.get_by_id(12, ""), "second NAME 2");
  // Id 10 lies between the existing 9 and 12. A missing id gives an empty text, since there is no
  // key to hand back.
  EXPECT_STREQ(table_.get_by_id(10, ""), "");

  table_.clear();
  EXPECT_EQ(table_.count, 0);
  EXPECT_STREQ(table_.get("NAME", 2, "s", "you"), "NAME");
  EXPECT_STREQ(table_.get_by_id(8, "ddd", 1, 2, 3), "");
}

// A record's format comes from the file and must not decide what is read from the caller: a
// record that wants other arguments than its caller gives is reported once and gives its key.
TEST_F(TextTableTest, RecordsWhoseFormatsDoNotFitTheirArgumentsAreRefused) {
  ErrorBoxRecorder boxes;
  ASSERT_TRUE(
      load("x\r\n6\r\n#\r\n1|DATE|1|%1s\r\n2|DATE|2|%3,4d-%2d-%4d\r\n3|DATE|5|%1f\r\n"
           "4|NAME|1|%1d\r\n5|DATE|3|%1d%1s\r\n6|DATE|4|%2d %1z %3?{a|b} 100%%\r\n"));
  // The order of the rows matters: the get_by_id row expects no box because the first row has
  // already reported record 1. In the last row %2d gives 12, %1z gives nothing for 0 and so leaves
  // two blanks together, %3? picks "a" for 1, and %% gives one percent sign.
  struct Case {
    const char* what;
    std::function<const char*()> call;
    const char* expected;
    size_t boxes;
  } cases[] = {
      {"a text from an integer", [&] { return table_.date_format(0, 1, 2, 2000); }, "DATE", 1},
      {"a fourth of three", [&] { return table_.date_format(1, 1, 2, 2000); }, "DATE", 1},
      {"a real from an integer", [&] { return table_.weekday_name(3, true); }, "DATE", 1},
      {"an argument where none is given", [&] { return table_.name_text(1); }, "NAME", 1},
      {"one number as two kinds", [&] { return table_.date_word(true, 7); }, "DATE", 1},
      {"by id, a record already reported", [&] { return table_.get_by_id(1, "d", 5); }, "", 0},
      {"a record that fits", [&] { return table_.get("DATE", 4, "ddd", 0, 12, 1); }, "12  a 100%", 0},
  };
  for (const Case& c : cases) {
    // Emptied before each call, so the count below belongs to this case alone.
    boxes.boxes.clear();
    EXPECT_STREQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(boxes.boxes.size(), c.boxes) << c.what;
  }
  // A refusal does not disable the record: DATE 1 wants a text, and works once it is given one.
  EXPECT_STREQ(table_.get("DATE", 1, "s", "1.2.2000"), "1.2.2000") << "the same record with the arguments it wants";
  boxes.boxes.clear();
  EXPECT_STREQ(table_.date_format(0, 1, 2, 2000), "DATE");
  EXPECT_TRUE(boxes.boxes.empty()) << "reported once";
}

// The count is an upper limit, not a promise: loading stops at the count, an empty line, the 0x1A
// byte or the end of the file, whichever comes first. The literal with \x1a is split in two
// because the following "2" would otherwise be read as part of the hex escape.
TEST_F(TextTableTest, RecordLinesAgainstTheCount) {
  struct Case {
    const char* name;
    std::string file;
    int count;
    const char* last_text;
  } cases[] = {
      {"more lines than the count", "x\r\n2\r\n#\r\n1|A|1|a\r\n2|B|1|b\r\n3|C|1|c\r\n4|D|1|d\r\n", 2, "b"},
      {"fewer lines than the count", "x\r\n10\r\n#\r\n1|A|1|a\r\n2|B|1|b\r\n", 2, "b"},
      {"huge count", "x\r\n999999999\r\n#\r\n1|A|1|a\r\n", 1, "a"},
      {"negative count", "x\r\n-5\r\n#\r\n1|A|1|a\r\n", 0, nullptr},
      {"empty line ends the list", "x\r\n5\r\n#\r\n1|A|1|a\r\n\r\n\r\n2|B|1|b\r\n", 1, "a"},
      {"end mark ends the text",
       std::string("x\r\n5\r\n#\r\n1|A|1|a\r\n\x1a"
                   "2|B|1|b\r\n"),
       1, "a"},
      {"line feeds alone", "x\n3\n# heading\n1|A|1|a\n2|B|1|b\n3|C|1|c", 3, "c"},
      {"no final line end", "x\r\n2\r\n#\r\n1|A|1|a\r\n2|B|1|b", 2, "b"},
  };
  for (const Case& c : cases) {
    // Nothing is cleared between cases, so each load has to replace the records of the one before.
    ASSERT_TRUE(load(c.file)) << c.name;
    EXPECT_EQ(table_.count, c.count) << c.name;
    // With a count of 0 there is no last record, and the index would be -1.
    if (c.last_text) {
      EXPECT_STREQ(table_.records[table_.count - 1].text, c.last_text) << c.name;
    }
  }
}

TEST_F(TextTableTest, OversizedFieldsAreCut) {
  std::string long_text(300, 't');
  ASSERT_TRUE(
      load("x\r\n3\r\n#\r\n5|TOOLONGKEY|1|short\r\n6|K|2|" + long_text + "\r\n123456789012345678|NOFIELDS\r\n"));
  ASSERT_EQ(table_.count, 3);
  EXPECT_STREQ(table_.records[0].key, "TOOLONGK");
  EXPECT_EQ(table_.records[0].id, 5);
  EXPECT_EQ(std::string(table_.records[1].raw_line).size(), 199u);
  EXPECT_EQ(std::string(table_.records[1].text), std::string(199 - 6, 't'));
  EXPECT_STREQ(table_.records[2].key, "NOFIELDS");
  EXPECT_STREQ(table_.records[2].text, "");
  EXPECT_STREQ(table_.get("TOOLONGK", 1, ""), "short");
}

// Three failures: no "#" line, an empty file, and a file ending at its count. Each returns false
// and leaves the four earlier records usable.
TEST_F(TextTableTest, FileWithoutHeadingKeepsTheTable) {
  ASSERT_TRUE(load(kBasic));
  EXPECT_FALSE(load("x\r\n2\r\n1|A|1|a\r\n2|B|1|b\r\n"));
  EXPECT_FALSE(load(""));
  EXPECT_FALSE(load("x\r\n2"));
  EXPECT_EQ(table_.count, 4);
  EXPECT_STREQ(table_.get("NAME", 2, "s", "again"), "Hello again");
}

TEST_F(TextTableTest, MissingFileStopsTheProgram) {
  ASSERT_TRUE(load(kBasic));
  // This style starts the test again in a new process for the exit check, so SetUp and the first
  // load run there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string missing = dir_ + "\\RESOURCE\\NONE.TXR";
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        table_.load(missing.c_str());
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Error opening file .*NONE.TXR");
  EXPECT_EQ(table_.count, 4);
}

// 0x82 lies in the lead-byte range 81-9f, so it and the bar after it form one character. A split
// by single bytes would end the key at 0x82 and read "Y" as the number.
TEST_F(TextTableTest, RecordLinesSplitByCharacters) {
  // In the lead-byte mode a "|" that is the second byte of a character separates nothing.
  select_text_mode(3, "81-9f");
  ASSERT_TRUE(load("x\r\n1\r\n#\r\n4|K\x82|Y|3|v\r\n"));
  ASSERT_EQ(table_.count, 1);
  EXPECT_STREQ(table_.records[0].key, "K\x82|Y");
  EXPECT_EQ(table_.records[0].number, 3);
  EXPECT_STREQ(table_.records[0].text, "v");
}

}  // namespace QM_FILE_LOCAL
