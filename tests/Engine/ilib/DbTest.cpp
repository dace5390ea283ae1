/*
 * Checks that Db reads, refuses and rewrites dBase III tables. The fixture keeps one four-record
 * table both as bytes and as a file, and sources() opens it in three ways that must behave alike.
 * The writer tests save changed copies to out.dbf, which expect_table opens with a fresh Db and
 * compares with the expected fields and records. Recorded error boxes show whether a problem was
 * reported, and a refused table must give exactly one.
 */
#include "Engine/ilib/Db.h"
#include "Engine/ilib/Mem.h"

#include "Engine/ilib/DbImage.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace QM_FILE_LOCAL {

// NAME C 10, SCORE N 6.2, FLAG L 1: records of length 18.
const std::vector<DbFieldSpec> kFields = {{"NAME", 'C', 10, 0}, {"SCORE", 'N', 6, 2}, {"FLAG", 'L', 1, 0}};
// Data without the deletion flag, 17 characters each: NAME at 0 to 9, SCORE at 10 to 15, FLAG at
// 16. The flag makes 18 bytes in the file.
const std::vector<std::string> kRecords = {"Arden     12.50 T", "Brisk      3.00 F", "Corvo     99.99 T",
                                           "Dunmore    0.10 F"};

std::string padded(const std::string& data, int length) {
  std::string out = data.substr(0, static_cast<size_t>(length));
  out.resize(static_cast<size_t>(length), ' ');
  return out;
}

class DbTest : public ::testing::Test {
protected:
  TempFolder dir;
  std::string path = dir.file("table.dbf");
  ErrorBoxRecorder boxes;
  Bytes table = make_db_image(kFields, kRecords);

  void SetUp() override { write_all(path, table); }

  // A way to get a table in memory or one record at a time.
  struct Source {
    const char* label;
    // Gets the table both as bytes and as a path and uses one of them, so a test that changes the
    // table has to write the file as well before it goes through the sources.
    std::function<int(Db&, const Bytes&, const std::string&)> open;
  };
  static std::vector<Source> sources() {
    return {
        {"file, all records", [](Db& db, const Bytes&, const std::string& p) { return db.open(p.c_str(), 1, 1); }},
        {"file, one at a time", [](Db& db, const Bytes&, const std::string& p) { return db.open(p.c_str(), 0, 1); }},
        {"image", [](Db& db, const Bytes& b, const std::string&) {
           return db.attach(b.data(), static_cast<uint32_t>(b.size()), 1);
         }}};
  }
  void overwrite(long at, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, at, SEEK_SET);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // File offset of the data of record n, counted from 1, past its flag. Record 3 is at 129 + 2 *
  // 18 + 1 = 166.
  long record_at(int n) const { return 32 + 32 * 3 + 1 + static_cast<long>(n - 1) * 18 + 1; }
};

TEST_F(DbTest, ReadsRecordsAndFieldsFromEverySource) {
  for (const Source& source : sources()) {
    SCOPED_TRACE(source.label);
    Db db;
    ASSERT_EQ(source.open(db, table, path), 1);
    EXPECT_EQ(db.header.record_count, 4u);
    EXPECT_EQ(db.data_length(), 17);
    ASSERT_EQ(db.field_count(), 3);
    EXPECT_STREQ(db.field(1)->name, "SCORE");
    EXPECT_EQ(db.field(3), nullptr);
    EXPECT_EQ(db.field(-1), nullptr);
    // Reading by number does not move the current record: after this loop has ended on record 4,
    // the numbers 0 and -3 still give record 1.
    for (int n = 1; n <= 4; ++n) {
      const unsigned char* r = db.get_record(n);
      ASSERT_NE(r, nullptr) << n;
      EXPECT_EQ(db_text(r, 17), kRecords[n - 1]);
    }
    // n < 1 is the current record, record 1 after opening.
    for (int n : {0, -3}) EXPECT_EQ(db_text(db.get_record(n), 17), kRecords[0]);
    EXPECT_EQ(db.get_record(5), nullptr);
    db.close();
    EXPECT_EQ(db.get_record(1), nullptr);
    EXPECT_EQ(db.field_count(), -1);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// With no records there is no current record either, so 0 gives null just as 1 does. Without the
// end mark the file stops at 129 + 4 * 18 = 201 bytes, right behind the last record.
TEST_F(DbTest, EmptyTableAndMissingEndMarkAreFine) {
  const Bytes empty = make_db_image(kFields, {});
  write_all(path, empty);
  for (const Source& source : sources()) {
    SCOPED_TRACE(source.label);
    Db db;
    ASSERT_EQ(source.open(db, empty, path), 1);
    EXPECT_EQ(db.get_record(1), nullptr);
    EXPECT_EQ(db.get_record(0), nullptr);
  }
  const Bytes unmarked = make_db_image(kFields, kRecords, false);
  write_all(path, unmarked);
  for (const Source& source : sources()) {
    SCOPED_TRACE(source.label);
    Db db;
    ASSERT_EQ(source.open(db, unmarked, path), 1);
    EXPECT_EQ(db_text(db.get_record(4), 17), kRecords[3]);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DbTest, OneRecordAtATimeKeepsTheLastRecord) {
  Db db(path.c_str(), 0, 0);
  EXPECT_EQ(db_text(db.get_record(3), 17), kRecords[2]);
  overwrite(record_at(3), "Changed");
  // The same record again comes from the buffer; another record in between reads it anew.
  EXPECT_EQ(db_text(db.get_record(3), 17), kRecords[2]);
  EXPECT_EQ(db_text(db.get_record(4), 17), kRecords[3]);
  EXPECT_EQ(db_text(db.get_record(3), 7), "Changed");
}

TEST_F(DbTest, FieldLookupsIgnoreCase) {
  Db db(path.c_str(), 1, 1);
  // Positions count from the start of the data, so SCORE is at 10 although its descriptor stores
  // 11, which includes the flag. An unknown name gives type 0 and -1 for the rest; decimals are -1
  // for fields that are not numeric.
  struct Case {
    const char* name;
    int type, position, length, decimals;
  } cases[] = {
      {"NAME", 'C', 0, 10, -1}, {"name", 'C', 0, 10, -1}, {"Score", 'N', 10, 6, 2},
      {"flag", 'L', 16, 1, -1}, {"FLAGS", 0, -1, -1, -1}, {"", 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db.field_type(c.name), c.type);
    EXPECT_EQ(db.field_position(c.name), c.position);
    EXPECT_EQ(db.field_length(c.name), c.length);
    EXPECT_EQ(db.field_decimals(c.name), c.decimals);
  }

  // The length of a non-numeric field takes both bytes: 300 is stored as 44 and 1.
  const Bytes wide = make_db_image({{"MEMO", 'C', 300, 0}, {"QTY", 'N', 10, 2}}, {"x"});
  Db w;
  ASSERT_EQ(w.attach(wide.data(), static_cast<uint32_t>(wide.size()), 1), 1);
  EXPECT_EQ(w.field(0)->length, 44);
  EXPECT_EQ(w.field_length("memo"), 300);
  // In a numeric field the second byte holds the decimals, so it must not be added to the length:
  // 10 and 2 read together would give 522.
  EXPECT_EQ(w.field_length("qty"), 10);
  EXPECT_EQ(w.field_decimals("qty"), 2);
  EXPECT_EQ(w.field_position("qty"), 300);

  Db bare;
  ASSERT_EQ(bare.attach(table.data(), static_cast<uint32_t>(table.size()), 0), 1);
  // Without descriptors the type is 0xFF, which sets this case apart from the 0 of an unknown
  // name. Records can still be read.
  EXPECT_EQ(bare.field_type("NAME"), 0xFF);
  EXPECT_EQ(bare.field_count(), -1);
  EXPECT_EQ(bare.field_position("NAME"), -1);
  EXPECT_EQ(db_text(bare.get_record(2), 17), kRecords[1]);
}

// The sound table has 129 + 4 * 18 + 1 = 202 bytes. Five records would need 219, and cutting two
// bytes takes the end mark and one byte of record 4. The huge values catch sums done in 32 bits:
// 0xFFFFFFFF records of 18 bytes plus the header wrap to 111, which would seem to fit, and a field
// of 10 bytes at 0xFFFFFFFF would end at 9. FLAG moved to 18 would end at 19, past the record
// length of 18.
TEST_F(DbTest, DamagedTablesAreRefused) {
  struct Case {
    const char* label;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(31); }},
      {"header size too small", [](Bytes& b) { put_le(&b[8], 32, 2); }},
      {"records of no length", [](Bytes& b) { put_le(&b[10], 0, 2); }},
      {"more records than the file", [](Bytes& b) { put_le(&b[4], 5, 4); }},
      {"huge record count", [](Bytes& b) { put_le(&b[4], 0xFFFFFFFFu, 4); }},
      {"header beyond the file", [](Bytes& b) { put_le(&b[8], 0xFFFF, 2); }},
      {"last record cut", [](Bytes& b) { b.resize(b.size() - 2); }},
      {"field at 0x80000000", [](Bytes& b) { put_le(&b[32 + 12], 0x80000000u, 4); }},
      {"field at 0xFFFFFFFF", [](Bytes& b) { put_le(&b[32 + 12], 0xFFFFFFFFu, 4); }},
      {"field on the deletion flag", [](Bytes& b) { put_le(&b[32 + 12], 0, 4); }},
      {"last field running past the record", [](Bytes& b) { put_le(&b[32 * 3 + 12], 18, 4); }},
      {"field longer than the record", [](Bytes& b) { put_le(&b[32 + 16], 0x100, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes damaged = table;
    c.damage(damaged);
    write_all(path, damaged);
    for (const Source& source : sources()) {
      SCOPED_TRACE(source.label);
      boxes.boxes.clear();
      // Compared again while db still exists, so a refused open has to free its blocks itself and
      // cannot leave them to the destructor.
      const int blocks = Mem::count;
      Db db;
      EXPECT_EQ(source.open(db, damaged, path), 0);
      EXPECT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(db.get_record(1), nullptr);
      EXPECT_FALSE(db.is_open());
      EXPECT_EQ(Mem::count, blocks);
    }
  }
  Db db;
  EXPECT_EQ(db.attach(nullptr, 100, 1), 0);
}

// Reads a written table back whole and compares it field for field with the expected one.
void expect_table(const std::string& path, const std::vector<DbFieldSpec>& fields,
                  const std::vector<std::string>& records) {
  Bytes written = read_all(path);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 0x1A);
  Db db;
  ASSERT_EQ(db.open(path.c_str(), 1, 1), 1);
  ASSERT_EQ(db.field_count(), static_cast<int>(fields.size()));
  EXPECT_EQ(db.header.header_size, 32 * fields.size() + 33);
  EXPECT_EQ(db.header.version, 0x03);
  EXPECT_EQ(db.header.reserved[0], 0x5A);
  int position = 0, length = 0;
  for (const DbFieldSpec& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(db.field_type(f.name.c_str()), f.type);
    EXPECT_EQ(db.field_position(f.name.c_str()), position);
    EXPECT_EQ(db.field_length(f.name.c_str()), f.length);
    position += f.length;
    length += f.length;
  }
  EXPECT_EQ(db.data_length(), length);
  ASSERT_EQ(db.header.record_count, records.size());
  for (size_t n = 0; n < records.size(); ++n) {
    // The flag sits one byte ahead of the data, and `length` leaves it out, hence length + 1 per
    // record. A blank there marks a record that is not deleted.
    EXPECT_EQ(written[db.header.header_size + n * (length + 1)], ' ');
    for (const DbFieldSpec& f : fields) {
      const int at = db.field_position(f.name.c_str());
      EXPECT_EQ(db_text(db.get_record(static_cast<int>(n) + 1) + at, f.length),
                padded(records[n].size() > static_cast<size_t>(at) ? records[n].substr(at) : "", f.length))
          << f.name << " of record " << n + 1;
    }
  }
  EXPECT_EQ(written.size(), db.header.header_size + records.size() * (length + 1) + 1);
}

TEST_F(DbTest, WritersMakeTheTablesTheyName) {
  Db db(path.c_str(), 1, 1);
  const std::string out = dir.file("out.dbf");

  ASSERT_EQ(db.write(out.c_str()), 1);
  expect_table(out, kFields, kRecords);
  EXPECT_EQ(read_all(out), table);

  ASSERT_EQ(db.write_without_record(2, out.c_str()), 1);
  expect_table(out, kFields, {kRecords[0], kRecords[2], kRecords[3]});

  const std::string added = "Eskel      1.00 T";
  // No length is passed, so the text must be exactly data_length() characters long, here 17, and
  // carry no flag.
  ASSERT_EQ(db.write_with_record(added.data(), out.c_str()), 1);
  expect_table(out, kFields, {kRecords[0], kRecords[1], kRecords[2], kRecords[3], added});

  // A new field sits behind the old ones: field position 18 (record length), blank in every record.
  ASSERT_EQ(db.add_field("RANK", 'N', 3, out.c_str()), 1);
  std::vector<DbFieldSpec> more = kFields;
  more.push_back({"RANK", 'N', 3, 0});
  expect_table(out, more, kRecords);
  // Longer than a byte: every byte of the length is kept.
  ASSERT_EQ(db.add_field("NOTES", 'C', 300, out.c_str()), 1);
  // Takes the place of RANK instead of following it: add_field wrote RANK to the file and left the
  // table in memory with three fields.
  more.back() = {"NOTES", 'C', 300, 0};
  expect_table(out, more, kRecords);

  // The fields behind a removed one move up.
  ASSERT_EQ(db.write_without_field("score", out.c_str()), 1);
  std::vector<std::string> cut;
  // Takes out the six SCORE characters, 10 to 15. FLAG moves from 16 to 10, and the data shrinks
  // from 17 to 11.
  for (const std::string& r : kRecords) cut.push_back(r.substr(0, 10) + r.substr(16));
  expect_table(out, {kFields[0], kFields[2]}, cut);

  // The table in memory still describes itself after every write.
  EXPECT_EQ(db.header.record_count, 4u);
  EXPECT_EQ(db.header.record_length, 18);
  EXPECT_EQ(db_text(db.get_record(4), 17), kRecords[3]);
}

TEST_F(DbTest, WritersRefuseWhatTheyCannotWrite) {
  Db db(path.c_str(), 1, 1);
  const std::string out = dir.file("out.dbf");
  EXPECT_EQ(db.write_without_record(0, out.c_str()), 0);
  EXPECT_EQ(db.write_without_record(5, out.c_str()), 0);
  EXPECT_EQ(db.write_without_field("NONE", out.c_str()), 0);
  EXPECT_EQ(db.add_field("BIG", 'N', 256, out.c_str()), 0);
  EXPECT_EQ(db.add_field("ZERO", 'C', 0, out.c_str()), 0);
  EXPECT_EQ(db.add_field("WIDE", 'C', 0xFFFF, out.c_str()), 0);  // the record would pass 65,535
  EXPECT_TRUE(read_all(out).empty());

  // A descriptor that points outside the record cannot be cut out of it. Such a table is
  // refused when read, so the descriptor is damaged in memory.
  Bytes odd = table;
  put_le(&odd[32 + 32 * 2 + 16], 2, 2);  // FLAG two bytes long at 17 of an 18-byte record
  Db bad;
  EXPECT_EQ(bad.attach(odd.data(), static_cast<uint32_t>(odd.size()), 1), 0);
  ASSERT_EQ(bad.attach(table.data(), static_cast<uint32_t>(table.size()), 1), 1);
  bad.fields[2].length = 2;
  EXPECT_EQ(bad.write_without_field("FLAG", out.c_str()), 0);

  // Writing needs all records and the field block in memory; lacking either ends the process
  // instead of returning 0, so it runs in a child. The value 0 opens with (0, 1), one record at a
  // time with fields, and 1 with (1, 0), all records without them.
  for (int with_fields : {0, 1}) {
    EXPECT_EXIT(
        {
          ErrorBoxRecorder fatal_boxes;
          Db one(path.c_str(), with_fields, 1 - with_fields);  // no field block, or one record at a time
          one.write(out.c_str());
        },
        ::testing::ExitedWithCode(kFatalExitStatus), "Cannot write DataBase");
  }
}

}  // namespace QM_FILE_LOCAL
