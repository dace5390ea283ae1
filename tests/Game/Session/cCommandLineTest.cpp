/*
 * Checks how command line text becomes the fields of cCommandLine. Each case parses one text and
 * compares a full set of expected fields, so an option that disturbs a field other than its own is
 * caught as well. Reset, null input and the lifetime of the shared instance have tests of their
 * own.
 */
#include "Game/Session/cCommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace QM_FILE_LOCAL {

// Rows are filled by position, so the order here must match the initialisers below. The text
// pointers are borrowed and must outlive the row.
struct Fields {
  int lobby, host, numPlayers;
  const char* ip;
  const char* level;
  const char* playerName;
  const char* hostName;
  int victory, aiResigns, hiddenMap, neutrals, resource, lobbyId;
};

// The values that are not zero or empty are aiResigns 1, neutrals 2 and resource 1; rows below
// repeat them for options they do not give.
const Fields kReset = {0, 0, 0, "", "", "", "", 0, 1, 0, 2, 1, 0};

// Uses checks that do not stop the test, so one run reports each field that differs, labelled with
// the text that was parsed.
void ExpectFields(const cCommandLine& c, const Fields& f, const std::string& where) {
  EXPECT_EQ(c.m_lobby, f.lobby) << where;
  EXPECT_EQ(c.m_host, f.host) << where;
  EXPECT_EQ(c.m_numPlayers, f.numPlayers) << where;
  EXPECT_STREQ(c.m_ip.GetText(), f.ip) << where;
  EXPECT_STREQ(c.m_level.GetText(), f.level) << where;
  EXPECT_STREQ(c.m_playerName.GetText(), f.playerName) << where;
  EXPECT_STREQ(c.m_hostName.GetText(), f.hostName) << where;
  EXPECT_EQ(c.m_victory, f.victory) << where;
  EXPECT_EQ(c.m_aiResigns, f.aiResigns) << where;
  EXPECT_EQ(c.m_hiddenMap, f.hiddenMap) << where;
  EXPECT_EQ(c.m_neutrals, f.neutrals) << where;
  EXPECT_EQ(c.m_resource, f.resource) << where;
  EXPECT_EQ(c.m_lobbyId, f.lobbyId) << where;
}

TEST(cCommandLineTest, EveryOptionPrefixAndBadValue) {
  // The longest values that are kept. Of the 36 characters given to -IP below, the first 31
  // remain. Both strings are named variables because the rows point into them.
  const std::string maxIp(31, '9');
  const std::string maxName(63, 'n');
  struct Case {
    std::string text;
    Fields expected;
  } cases[] = {
      {"", kReset},
      {"-NOSOUND", kReset},
      {"-LOBBY", {1, 0, 0, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      {"-LOBBYX", {1, 0, 0, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      {"-NUMPLAYERS:4 -HOST", {0, 1, 4, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      {"-IP:192.168.0.7 -VICTORY:2", {0, 0, 0, "192.168.0.7", "", "", "", 2, 1, 0, 2, 1, 0}},
      {"-HIDDENMAP:1 -NEUTRALS:0 -RESOURCE:3 -AIRESIGNS:0 -PLOBBYID:77", {0, 0, 0, "", "", "", "", 0, 0, 1, 0, 3, 77}},
      {"-LEVEL:\"Twin Rivers\" -PNAME:\"Aline\" -HNAME:\"Host Box\"",
       {0, 0, 0, "", "Twin Rivers", "Aline", "Host Box", 0, 1, 0, 2, 1, 0}},
      // A quoted option needs its quote; a missing closing quote takes the rest.
      {"-LEVEL:Plain -PNAME:\"Open", {0, 0, 0, "", "", "Open", "", 0, 1, 0, 2, 1, 0}},
      // A number option without a number keeps the reset value; a negative number is read.
      {"-NUMPLAYERS:x -VICTORY:-3", {0, 0, 0, "", "", "", "", -3, 1, 0, 2, 1, 0}},
      // Options are case-sensitive; unknown ones are passed over.
      {"-lobby -host -FOO -NUMPLAYERS:2", {0, 0, 2, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      // Found also inside a word.
      {"game.exe/-HOST", {0, 1, 0, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      // Past 32 bits a number holds at the limit.
      {"-NUMPLAYERS:99999999999", {0, 0, 2147483647, "", "", "", "", 0, 1, 0, 2, 1, 0}},
      // Long values are cut to their room.
      {"-IP:" + maxIp + "12345", {0, 0, 0, maxIp.c_str(), "", "", "", 0, 1, 0, 2, 1, 0}},
      {"-PNAME:\"" + maxName + "xyz\"", {0, 0, 0, "", "", maxName.c_str(), "", 0, 1, 0, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    // A new object for each case, so nothing carries over from the text before.
    cCommandLine line;
    line.Parse(c.text.c_str());
    ExpectFields(line, c.expected, c.text);
  }
}

TEST(cCommandLineTest, ResetKeepsTheNamesAndNullParsesNothing) {
  cCommandLine line;
  line.Parse("-HOST -NUMPLAYERS:3 -PNAME:\"Aline\" -HNAME:\"Bo\" -LEVEL:\"Map\" -IP:1.2.3.4");
  // Clears the level and the address along with the numbers, but keeps the player and host names.
  line.Reset();
  ExpectFields(line, {0, 0, 0, "", "", "Aline", "Bo", 0, 1, 0, 2, 1, 0}, "after Reset");
  line.Parse(nullptr);
  ExpectFields(line, {0, 0, 0, "", "", "Aline", "Bo", 0, 1, 0, 2, 1, 0}, "after null");
}

TEST(cCommandLineTest, TheSingletonIsMadeOnceAndDestroyed) {
  cCommandLine* first = cCommandLine::GetInstance();
  EXPECT_EQ(cCommandLine::GetInstance(), first);
  cCommandLine::DestroyInstance();
  // The second call finds no instance and has to do nothing.
  cCommandLine::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
