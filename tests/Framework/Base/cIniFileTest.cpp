/*
 * Tests how INI text is parsed, looked up, changed and written back, using real files in a
 * temporary folder. Each test puts its input on disk through Write, opens it with a cIniFile and
 * checks the values found or the bytes left in the file. The four flags of Open turn on, in order,
 * writing, creating a missing file, ignoring case and keeping backups. Changes reach the disk
 * through Save, through opening another file or through the destructor, so some tests hold the
 * object in an inner block and read the file after it ends.
 */
#include "Framework/Base/cIniFile.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace QM_FILE_LOCAL {

class cIniFileTest : public ::testing::Test {
protected:
  // Returns the full path as a string that the caller must keep, because Open is handed a pointer
  // into it.
  std::string Write(const std::string& contents, const char* name = "test.ini") {
    folder_.MakeFile(name, contents);
    return folder_ / name;
  }
  TempFolder folder_;
};

TEST_F(cIniFileTest, ParsesLines) {
  // Line endings are mixed on purpose: "k = v\r\n" must give " v" with no carriage return left in
  // it. [Empty] has a header but no keys, and the bracket in "x=[not a header" does not start its
  // line, so it opens no section.
  std::string path = Write(
      "a=1\n"
      "// comment=no\n"
      "   \t \n"
      "\n"
      "[S]\r\n"
      "k = v\r\n"
      "  colour=red ; note  \n"
      "dup=1\n"
      "dup=2\n"
      "flag\n"
      "semi=a;b;c\n"
      "[Empty]\n"
      "[T]\n"
      "x=[not a header\n"
      "url=http://host\n");
  cIniFile ini(4);
  ASSERT_TRUE(ini.Open(path.c_str(), false, false, true, false));

  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"", "a", "1"},     // before any header: the unnamed section
      {"S", "k ", " v"},  // no trimming around "="
      {"S", "k", "<none>"},
      {"S", "colour", "red "},  // cut before the last ";"
      {"S", "dup", "2"},        // the last of equal keys wins
      {"S", "flag", ""},        // a key without "=" has an empty value
      {"S", "semi", "a;b"},
      {"s", "DUP", "2"},  // case ignored
      {"S", "// comment", "<none>"},
      {"T", "x", "[not a header"},
      {"T", "url", "http://host"},
      {"Missing", "a", "<none>"},
      {"Empty", "a", "<none>"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ini.GetValue(c.section, c.key, "<none>").GetText(), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_STREQ(ini.GetValue("a").GetText(), "1");
  // Without a default, a missing key gives an empty string.
  EXPECT_TRUE(ini.GetValue("k ").IsEmpty()) << "the one-argument form reads only the unnamed section";

  // Only sections with keys have names of their own.
  cStringArray names;
  // The four are the unnamed section, S, Empty and T, in file order. The keyless [Empty] still
  // takes a place, but its name reads as empty.
  EXPECT_EQ(ini.GetSectionNames(names), 4);
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_STREQ(names.GetAt(1).GetText(), "S");
  EXPECT_TRUE(names.GetAt(2).IsEmpty());
  EXPECT_STREQ(names.GetAt(3).GetText(), "T");

  cStringArray keys;
  ini.GetKeyNames("S", keys);
  // Both "dup" lines are kept as keys, which makes six: "k ", colour, dup, dup, flag and semi.
  // Only the lookup by name settles on the last one.
  ASSERT_EQ(keys.GetSize(), 6);
  EXPECT_STREQ(keys.GetAt(0).GetText(), "k ");
  EXPECT_STREQ(keys.GetAt(5).GetText(), "semi");
}

// With the third flag off, section names and key names must both match exactly.
TEST_F(cIniFileTest, CaseMattersWhenAsked) {
  std::string path = Write("[S]\nKey=1\n");
  cIniFile ini(2);
  ASSERT_TRUE(ini.Open(path.c_str(), false, false, false, false));
  EXPECT_STREQ(ini.GetValue("S", "Key", "-").GetText(), "1");
  EXPECT_STREQ(ini.GetValue("s", "Key", "-").GetText(), "-");
  EXPECT_STREQ(ini.GetValue("S", "key", "-").GetText(), "-");
}

TEST_F(cIniFileTest, NumbersAndLongLines) {
  std::string longValue(600, 'v');
  std::string path = Write("[N]\ni=42\nf=2.5\nbad=abc\n[L]\nlong=" + longValue + "\nafter=1\n");
  cIniFile ini(1);  // grows one section at a time
  ASSERT_TRUE(ini.Open(path.c_str(), false, false, true, false));
  EXPECT_EQ(ini.GetInt("N", "i", "0"), 42);
  EXPECT_FLOAT_EQ(ini.GetFloat("N", "f", "0"), 2.5f);
  // The default is text that stands in only for a missing key. "abc" is present, so it is
  // converted itself and gives 0, not 7.
  EXPECT_EQ(ini.GetInt("N", "bad", "7"), 0);
  EXPECT_EQ(ini.GetInt("N", "missing", "7"), 7);
  EXPECT_EQ(ini.GetValue("L", "long", "").GetText(), longValue) << "a long line stays one line";
  EXPECT_STREQ(ini.GetValue("L", "after", "").GetText(), "1");
}

TEST_F(cIniFileTest, ReadingStopsAtAZeroByte) {
  // The zero byte is added as a char because a literal would end at it. Key c stands on a later
  // line than the zero, so its absence shows that reading ends there and does not just skip one
  // line.
  std::string path = Write(std::string("a=1\n") + '\0' + "b=2\nc=3\n");
  cIniFile ini(4);
  ASSERT_TRUE(ini.Open(path.c_str(), false, false, true, false));
  EXPECT_STREQ(ini.GetValue("a").GetText(), "1");
  EXPECT_TRUE(ini.GetValue("c").IsEmpty());
}

TEST_F(cIniFileTest, MissingFiles) {
  cIniFile ini(4);
  std::string missing = folder_ / "none.ini";
  // A failed Open must leave the object usable: no file name, defaults from every lookup here, and
  // nothing created on disk.
  EXPECT_FALSE(ini.Open(missing.c_str(), false, false, true, false));
  EXPECT_TRUE(ini.GetFileName().IsEmpty());
  EXPECT_STREQ(ini.GetValue("S", "k", "d").GetText(), "d");
  EXPECT_FALSE(folder_.Exists("none.ini"));

  // With create the file is made, empty.
  EXPECT_TRUE(ini.Open(missing.c_str(), false, true, true, false));
  EXPECT_TRUE(folder_.Exists("none.ini"));
  EXPECT_EQ(folder_.Read("none.ini"), "");
}

TEST_F(cIniFileTest, ChangesAreSavedInWriteMode) {
  std::string path = Write("top=0\n[Video]\nWidth=800\nHeight=600\n[Sound]\nVolume=5\n");
  {
    cIniFile ini(4);
    ASSERT_TRUE(ini.Open(path.c_str(), true, false, true, false));
    ini.SetValue("Video", "Width", "1024");
    ini.SetValue("Video", "Depth", "32");
    ini.SetValue("New", "Key", "v");
    // The two-argument form sets a key of the unnamed section.
    ini.SetValue("top", "1");
    // The result tells whether something was removed, so a repeated delete and an unknown section
    // both give false.
    EXPECT_TRUE(ini.DeleteKey("Video", "Height"));
    EXPECT_FALSE(ini.DeleteKey("Video", "Height"));
    EXPECT_FALSE(ini.DeleteKey("Nowhere", "Height"));
    EXPECT_TRUE(ini.DeleteSection("Sound"));
    EXPECT_FALSE(ini.DeleteSection("Sound"));
    EXPECT_STREQ(ini.GetValue("New", "Key", "").GetText(), "v") << "sections after the deleted one move down";
  }
  // Lines come out with CR LF although the input had bare line feeds. The unnamed section is
  // written first and without a header, and the new key Depth follows the existing Width.
  EXPECT_EQ(folder_.Read("test.ini"),
            "top=1\r\n"
            "[Video]\r\n"
            "Width=1024\r\n"
            "Depth=32\r\n"
            "[New]\r\n"
            "Key=v\r\n");

  // And read back as written.
  cIniFile again(4);
  ASSERT_TRUE(again.Open(path.c_str(), false, false, true, false));
  EXPECT_STREQ(again.GetValue("Video", "Width", "").GetText(), "1024");
  EXPECT_STREQ(again.GetValue("top").GetText(), "1");
}

TEST_F(cIniFileTest, UnchangedDataIsNotWritten) {
  std::string original = "[S]\nk=v\n";
  std::string path = Write(original);
  cIniFile ini(4);
  ASSERT_TRUE(ini.Open(path.c_str(), true, false, true, false));
  ini.SetValue("S", "k", "V");  // equal when case is ignored
  // An empty result means no backup was made. The bare line feeds also prove that the file was not
  // rewritten, since a save would have turned them into CR LF.
  EXPECT_TRUE(ini.Save(true).IsEmpty());
  EXPECT_EQ(folder_.Read("test.ini"), original);
  EXPECT_FALSE(folder_.Exists("test.ini.001"));
}

TEST_F(cIniFileTest, BackupsAreNumbered) {
  std::string path = Write("[S]\nk=new0\n", "Font.ini");
  folder_.MakeFile("Font.ini.001", "one");
  folder_.MakeFile("Font.ini.002", "two");
  // A similar name that is not a numbered backup must not affect the next number, which is 003
  // after 001 and 002.
  folder_.MakeFile("Fonts.txt", "unrelated");
  {
    cIniFile ini(4);
    ASSERT_TRUE(ini.Open(path.c_str(), true, false, true, true));
    ini.SetValue("S", "k", "new1");
    cString backup = ini.Save(true);
    EXPECT_EQ(std::string(backup.GetText()), path + ".003");
    ini.SetValue("S", "k", "new2");
  }  // the destructor saves again, into the same backup name
  // The backup holds the file as it stood before the latest write: the second save replaced new0
  // with new1 here and put new2 in Font.ini.
  EXPECT_EQ(folder_.Read("Font.ini.003"), "[S]\r\nk=new1\r\n");
  EXPECT_EQ(folder_.Read("Font.ini"), "[S]\r\nk=new2\r\n");
  EXPECT_EQ(folder_.Read("Font.ini.001"), "one");

  // A save after a save with nothing changed keeps the backup of the old file.
  {
    cIniFile ini(4);
    ASSERT_TRUE(ini.Open(path.c_str(), true, false, true, true));
    ini.SetValue("S", "k", "new3");
    EXPECT_EQ(std::string(ini.Save(true).GetText()), path + ".004");
  }
  // The destructor ran after Save with no further change. Had it made a backup again, 004 would
  // hold new3.
  EXPECT_EQ(folder_.Read("Font.ini.004"), "[S]\r\nk=new2\r\n");
}

TEST_F(cIniFileTest, OpeningAnotherFileSavesTheFirst) {
  std::string first = Write("k=1\n", "first.ini");
  std::string second = Write("k=2\n", "second.ini");
  cIniFile ini(4);
  ASSERT_TRUE(ini.Open(first.c_str(), true, false, true, false));
  ini.SetValue("k", "10");
  // The second file is opened for reading only, yet the pending change to the first must still be
  // written.
  ASSERT_TRUE(ini.Open(second.c_str(), false, false, true, false));
  EXPECT_EQ(folder_.Read("first.ini"), "k=10\r\n");
  EXPECT_STREQ(ini.GetValue("k").GetText(), "2");
}

TEST_F(cIniFileTest, OpenInCurrentFolder) {
  // The file is stored as Local.INI and opened as local.ini, so the name has to be matched without
  // regard to case even where the file system tells the two apart.
  Write("[S]\nk=here\n", "Local.INI");
  CurrentFolder in(folder_.Path());
  ASSERT_TRUE(in.Ok());
  cIniFile ini(4);
  ASSERT_TRUE(ini.OpenInCurrentFolder("local.ini", false, false, true, false));
  EXPECT_STREQ(ini.GetValue("S", "k", "").GetText(), "here");
}

}  // namespace QM_FILE_LOCAL
