/*
 * Runs the game-set list against real files in a temporary folder that is made the working
 * directory. The tests write set files under Resource, then init() lists them, find_set() turns a
 * header name into an index from 1, open_set() takes that index and load() fills the one table
 * that table() returns. That order matters, because load() gives null while no set is open. Error
 * boxes are recorded, so a test can also check that none appeared.
 */
#include "Engine/ilib/GameSet.h"
#include "Engine/ilib/Mem.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include "Engine/ilib/DbImage.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace QM_FILE_LOCAL {

// The header table: one record of the set's name (8 bytes) and description (60 bytes).
Bytes header_table(const std::string& name, const std::string& description) {
  std::string record = name;
  // Pads the name to its field width so that the description starts at byte 8: "BETA" gets four
  // spaces.
  record.resize(8, ' ');
  record += description;
  return make_db_image({{"NAME", 'C', 8, 0}, {"DESC", 'C', 60, 0}}, {record});
}

// Each text is exactly 10 characters, the width of the UNIT field, so a record's raw text can be
// compared with it directly.
const std::vector<std::string> kUnits = {"Pikeman   ", "Archer    "};

class GameSetTest : public ::testing::Test {
protected:
  TempFolder dir;
  ErrorBoxRecorder boxes;
  char old_dir[4096] = {};

  void SetUp() override {
    // The old directory is saved before the change, so that TearDown can leave the temporary
    // folder before dir is destroyed.
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(chdir(dir.file("").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir), 0); }

  void make_set(const std::string& file, const std::vector<res_archive::Item>& items) {
    // The result is ignored because later calls in the same test find the folder already there.
    mkdir(dir.file("Resource").c_str(), 0755);
    std::string error;
    ASSERT_TRUE(res_archive::write_file(res_archive::Format::Resx, items, dir.file("Resource/" + file), &error))
        << error;
  }
  // The mixed case of the file names matters: a plain byte order would put GAMMA before beta,
  // while the list is expected as ALPHA, BETA, GAMMA. In Alpha.SET the header comes second, so it
  // has to be found by name and not by position.
  void make_sets() {
    const Bytes units = make_db_image({{"UNIT", 'C', 10, 0}}, kUnits);
    make_set("beta.set", {{"HEADER", header_table("BETA", "Second set")}, {"UNITS", units}});
    make_set("Alpha.SET",
             {{"UNITS", units}, {"HEADER", header_table("ALPHA", "The first set, with a long description")}});
    make_set("GAMMA.set", {{"HEADER", header_table("GAMMA", "")}});
    // Not sets: a damaged library and one without a header.
    write_all(dir.file("Resource/broken.set"), Bytes{1});
    make_set("noheader.set", {{"UNITS", units}});
    make_set("other.res", {{"HEADER", header_table("OTHER", "not a set file")}});
  }
};

TEST_F(GameSetTest, WithoutSetsTheListIsEmpty) {
  GameSet sets;
  sets.init();
  EXPECT_EQ(sets.set_count, 0);
  for (const char* name : {"ALPHA", "", "RELEASE"}) EXPECT_EQ(sets.find_set(name), 0);
  EXPECT_EQ(sets.open_set(1), 0);
  EXPECT_EQ(sets.load("UNITS"), nullptr);
  sets.deinit();
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GameSetTest, ListsReadableSetsByFileNameWithTheirHeaders) {
  make_sets();
  const int blocks = Mem::count;
  {
    GameSet sets;
    sets.init();
    ASSERT_EQ(sets.set_count, 3);
    const char* names[] = {"ALPHA", "BETA", "GAMMA"};
    const char* descriptions[] = {"The first set, with a long description", "Second set", ""};
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(sets.sets[i].name, names[i]);
      EXPECT_STREQ(sets.sets[i].description, descriptions[i]);
      EXPECT_EQ(sets.find_set(names[i]), i + 1);
    }
    // The match is exact: case counts, and so does a trailing space, although the field in the
    // file is padded with spaces.
    EXPECT_EQ(sets.find_set("alpha"), 0);
    EXPECT_EQ(sets.find_set("ALPHA "), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);  // the damaged library
    // The table read the headers from a library buffer that is gone: it must be closed.
    EXPECT_EQ(sets.table()->get_record(1), nullptr);
  }
  EXPECT_EQ(Mem::count, blocks);
}

TEST_F(GameSetTest, OpensASetAndLoadsItsTables) {
  make_sets();
  GameSet sets;
  sets.init();
  EXPECT_EQ(sets.open_set(0), 0);
  EXPECT_EQ(sets.open_set(4), 0);
  ASSERT_EQ(sets.open_set(2), 1);
  EXPECT_EQ(sets.current_set, 2);
  Db* units = sets.load("UNITS");
  ASSERT_EQ(units, sets.table());
  ASSERT_EQ(units->header.record_count, 2u);
  EXPECT_EQ(db_text(units->get_record(2), 10), kUnits[1]);
  EXPECT_EQ(units->field_count(), -1);
  // A missing RELEASE table gives null, whereas the missing ARMIES table below ends the program.
  EXPECT_EQ(sets.load("RELEASE"), nullptr);
  sets.close_set();
  EXPECT_EQ(sets.set_open, 0);
  EXPECT_EQ(sets.table()->get_record(1), nullptr);
  EXPECT_EQ(sets.load("UNITS"), nullptr);

  // The statement runs in a child process, so opening set 1 there does not change this process.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder fatal_boxes;
        sets.open_set(1);
        sets.load("ARMIES");
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Error Loading ARMIES");
}

// The name in a set's header is a label: the set is opened from the file it was listed from,
// whatever the header says, and a set gone since the listing is refused without ending anything.
TEST_F(GameSetTest, OpensTheFileASetWasListedFromNotTheNameInItsHeader) {
  const Bytes units = make_db_image({{"UNIT", 'C', 10, 0}}, kUnits);
  make_set("campaign.set", {{"HEADER", header_table("OTHER", "named unlike its file")}, {"UNITS", units}});
  make_set("escape.set", {{"HEADER", header_table("..\\..\\x", "a name that climbs out")}, {"UNITS", units}});
  make_set("gone.set", {{"HEADER", header_table("GONE", "")}});
  GameSet sets;
  sets.init();
  ASSERT_EQ(sets.set_count, 3);
  for (const char* name : {"OTHER", "..\\..\\x"}) {
    SCOPED_TRACE(name);
    const int index = sets.find_set(name);
    ASSERT_NE(index, 0);
    ASSERT_EQ(sets.open_set(index), 1);
    Db* table = sets.load("UNITS");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(db_text(table->get_record(1), 10), kUnits[0]);
  }
  // The file goes after init(), so GONE is still listed and it is the opening that fails.
  ASSERT_EQ(std::remove(dir.file("Resource/gone.set").c_str()), 0);
  EXPECT_EQ(sets.open_set(sets.find_set("GONE")), 0);
  // The loop left a set open; the refused open closes it, so its UNITS table can no longer be
  // loaded.
  EXPECT_EQ(sets.set_open, 0);
  EXPECT_EQ(sets.load("UNITS"), nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace QM_FILE_LOCAL
