// The key bindings of "Assets\Keys.xml": the key names, single characters, types, ids, races,
// the order of lookups and what a broken or missing file gives.
#include "Game/Input/cKeyManager.h"

#include "Game/Rules/cStatisticsManager.h"
#include "InputFixture.h"

namespace QM_FILE_LOCAL {

// Each test writes its own Keys.xml with WriteKeys and then calls Read, because the manager takes
// its bindings from the file when the singleton is made. A file written after that changes nothing
// until the next Read.
class cKeyManagerTest : public InputFixture {
protected:
  // The XML declaration goes in front of every body, so a body holds the root element alone. The
  // path cache is cleared after the write, so that a lookup made before the file existed does not
  // answer for it.
  void WriteKeys(const std::string& body) {
    temp_.MakeFile("Assets/Keys.xml", "<?xml version=\"1.0\"?>\n" + body);
    win32::ClearPathCache();
  }
  // A manager read afresh.
  static cKeyManager* Read() {
    // GetInstance alone would hand back the manager already made, with its old bindings.
    // Destroying it first ends the life of every pointer from an earlier Read, so callers take the
    // new one.
    cKeyManager::DestroyInstance();
    return cKeyManager::GetInstance();
  }
};

TEST(KeyNameTable, HoldsEveryNameWithItsCode) {
  KeyNameTable table;
  BuildKeyNameTable(table);
  // The total catches a name added or lost outside the sample below.
  EXPECT_EQ(table.size(), 179u);
  // The sample takes points from each run of codes. Within a run the codes are consecutive: CTRL_F
  // is 470 and CTRL_S, 13 letters on, is 483; CTRL_F1 to CTRL_F12 run from 720 to 731.
  const struct {
    const char* name;
    int code;
  } cases[] = {{"SPACE", 32},          {"ENTER", 13},       {"BACKTAB", 11},         {"F10", 319},
               {"(0x00010000L)", 307}, {"CTRL_S", 483},     {"CTRL_F", 470},         {"CTRL_Y", 489},
               {"CTRL_0", 448},        {"CTRL_SPACE", 432}, {"ALT_F4", 703},         {"ALT_Z", 690},
               {"ALT_ESCAPE", 627},    {"CTRL_F1", 720},    {"CTRL_F12", 731},       {"SHIFT_F1", 740},
               {"SHIFT_F12", 751},     {"KEYPAD_9", 509},   {"KEYPAD_DECIMAL", 515}, {"SHIFT_ENTER", 800},
               {"SHIFTCTRL_TAB", 801}, {"SCROLLLOCK", 814}, {"PAUSE", 323},          {"LEFTSHIFT", 802}};
  for (const auto& c : cases) {
    auto it = table.find(c.name);
    ASSERT_NE(it, table.end()) << c.name;
    EXPECT_EQ(it->second, c.code) << c.name;
  }
  // Names are exact: case counts, and the Delete key has no name of its own.
  EXPECT_EQ(table.count("space"), 0u);
  EXPECT_EQ(table.count("DELETE"), 0u);
  EXPECT_EQ(table.count("CTRL_a"), 0u);
}

TEST_F(cKeyManagerTest, KeysByNameOrCharacterWithTheirTypesAndIds) {
  WriteKeys(
      "<Keys>\n"
      "  <Key char=\"SPACE\" type=\"army\" name=\"fen_spearman\"/>\n"
      "  <Key char=\" \" type=\"particle\" name=\"second\"/>\n"
      "  <Key char=\"a\" type=\"spell\" name=\"Mire Bloom\"/>\n"
      "  <Key char=\"A\" type=\"script\" name=\"OnA\"/>\n"
      "  <Key char=\"F10\" type=\"ds_spell\" id=\"12\"/>\n"
      "  <Key char=\"CTRL_S\" type=\"Army\" name=\"wrong case\"/>\n"
      "  <Key char=\"ALT_F4\" name=\"no type\"/>\n"
      "  <Other char=\"b\" type=\"army\"/>\n"
      "  <Key char=\"\xE9\" type=\"script\" name=\"high\"/>\n"
      "</Keys>\n");
  cKeyManager* keys = Read();
  // Eight Key elements count, the second one for key 32 among them; the Other element does not.
  EXPECT_EQ(keys->GetBindingCount(), 8);
  // An absent id reads as -1 and an absent name as an empty string. "Army" gives KEY_BINDING_OTHER
  // because the type text is compared with its case, and so does a Key without a type.
  const struct {
    KeyCode code;
    int type;
    const char* name;
    int16_t id;
  } cases[] = {{32, KEY_BINDING_ARMY, "fen_spearman", -1}, {97, KEY_BINDING_SPELL, "Mire Bloom", -1},
               {65, KEY_BINDING_SCRIPT, "OnA", -1},        {319, KEY_BINDING_DS_SPELL, "", 12},
               {483, KEY_BINDING_OTHER, "wrong case", -1}, {703, KEY_BINDING_OTHER, "no type", -1},
               {0xE9, KEY_BINDING_SCRIPT, "high", -1}};
  for (const auto& c : cases) {
    const KeyBinding* b = keys->FindBinding(c.code);
    ASSERT_NE(b, nullptr) << c.code;
    EXPECT_EQ(b->type, c.type) << c.code;
    EXPECT_EQ(b->name, c.name) << c.code;
    EXPECT_EQ(b->id, c.id) << c.code;
    EXPECT_EQ(keys->GetBindingType(c.code), c.type) << c.code;
    EXPECT_STREQ(keys->GetBindingName(c.code), c.name) << c.code;
  }
  // The second binding of key 32 is stored but never found; 'b' sat in another element.
  EXPECT_EQ(keys->FindBinding(32)->name, "fen_spearman");
  EXPECT_EQ(keys->FindBinding('b'), nullptr);
  EXPECT_EQ(keys->GetBindingType('b'), KEY_BINDING_NONE) << "not the army binding";
  EXPECT_EQ(keys->GetBindingName('b'), nullptr);
  // 0xE9 is 233; read as a signed char it would be 233 - 256 = -23, and the binding would be
  // stored under that code.
  EXPECT_EQ(keys->FindBinding(static_cast<KeyCode>(-23)), nullptr) << "a character above 127 is not negative";
}

TEST_F(cKeyManagerTest, UnknownKeyTextsAreReportedAndSkipped) {
  // Four of the five keys are refused: the wrong case, a name the table lacks, an empty text and
  // no char attribute. Only the last, under its odd table name, is kept as code 307.
  WriteKeys(
      "<Keys>\n"
      "  <Key char=\"space\" type=\"army\"/>\n"
      "  <Key char=\"DELETE\" type=\"army\"/>\n"
      "  <Key char=\"\" type=\"army\"/>\n"
      "  <Key type=\"army\"/>\n"
      "  <Key char=\"(0x00010000L)\" type=\"army\" name=\"del\"/>\n"
      "</Keys>\n");
  cKeyManager* keys = Read();
  EXPECT_EQ(keys->GetBindingCount(), 1);
  EXPECT_STREQ(keys->GetBindingName(307), "del");
  const std::string log = StartupLog();
  EXPECT_NE(log.find("WARNING: Unknown key: space. ignoring..."), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: Unknown key: DELETE. ignoring..."), std::string::npos) << log;
  // One such line satisfies the search, so it does not tell the empty char from the absent one;
  // the count of 1 above covers both.
  EXPECT_NE(log.find("WARNING: Unknown key: . ignoring..."), std::string::npos) << log;
}

TEST_F(cKeyManagerTest, RaceBindingsFollowTheLocalSide) {
  WriteKeys(
      "<Keys>\n"
      "  <Key char=\"F5\" type=\"army\" name=\"mortal\" race=\"0\"/>\n"
      "  <Key char=\"F5\" type=\"army\" name=\"demon\" race=\"1\"/>\n"
      "  <Key char=\"F6\" type=\"army\" name=\"both\" race=\"-1\"/>\n"
      "  <Key char=\"F7\" type=\"army\" name=\"demon by its low byte\" race=\"257\"/>\n"
      "</Keys>\n");
  // Without a game the local side counts as mortal.
  cKeyManager* keys = Read();
  // F5, F6 and F7 have the codes 314, 315 and 316. The race is compared while the file is read, so
  // a binding of the other race is not stored at all and the count is 2.
  EXPECT_STREQ(keys->GetBindingName(314), "mortal");
  EXPECT_STREQ(keys->GetBindingName(315), "both");
  EXPECT_EQ(keys->GetBindingName(316), nullptr);
  EXPECT_EQ(keys->GetBindingCount(), 2);

  // A demon side at the next read; the bindings of a game stay as they were read.
  cGameMode::SetLocalSide(2);
  cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = 1;
  EXPECT_STREQ(keys->GetBindingName(314), "mortal");
  keys = Read();
  // The flag can go back at once, since the new manager has already chosen its bindings. 257 is
  // 0x101, whose low byte is 1, so F7 now counts as a demon key.
  cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = 0;
  EXPECT_STREQ(keys->GetBindingName(314), "demon");
  EXPECT_STREQ(keys->GetBindingName(315), "both");
  EXPECT_STREQ(keys->GetBindingName(316), "demon by its low byte");
  EXPECT_EQ(keys->GetBindingCount(), 3);
}

TEST_F(cKeyManagerTest, AMissingOrRootlessFileGivesNoBindingsAndNoReport) {
  // The null body must come first: the later rounds leave a file behind, and "no file" could not
  // be tested after them. The second body has another root, the third a Key tag that is never
  // closed.
  for (const char* body : {static_cast<const char*>(nullptr), "<Bindings><Key char=\"a\"/></Bindings>\n",
                           "<Keys><Key char=\"a\" type=\"army\"</Keys>"}) {
    SCOPED_TRACE(body ? body : "no file");
    if (body) WriteKeys(body);
    cKeyManager* keys = Read();
    EXPECT_EQ(keys->GetBindingCount(), 0);
    EXPECT_EQ(keys->FindBinding('a'), nullptr);
    EXPECT_EQ(StartupLog().find("WARNING"), std::string::npos);
  }
}

}  // namespace QM_FILE_LOCAL
