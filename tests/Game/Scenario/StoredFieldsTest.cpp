/*
 * Checks the field-list form of stored records, in which a single Fields template names a record's
 * fields in stored order and serves the writer, the reader and the text dump alike. Sample covers
 * plain fields, gates on version and kind of file, a list and an optional part; Texts covers
 * length-prefixed and fixed texts and a part that stores itself. The tests write filled records to
 * bytes, compare sizes or exact bytes, then read them back. Damaged copies must give the right
 * status and leave the fields checked in the live record as they were.
 */
#include "Game/Scenario/StoredFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

struct Point {
  int16_t x = 0;
  int16_t y = 0;
};

struct Extra {
  int32_t countdown[3] = {};
};

// One record with every kind of field the list form offers.
struct Sample {
  uint8_t flag = 0;
  int32_t id = 0;
  float heading = 0.0f;
  char name[8] = {};
  int32_t pairs[2][2] = {};
  bool repairable = false;
  int32_t addedLater = 0;
  int32_t liveOnly = 0;
  std::vector<Point> rally;
  std::unique_ptr<Extra> extra;

  Sample() = default;
  // The optional part is held by a unique_ptr, so the copy has to be spelled out: it gets an Extra
  // of its own, or null where the source has none. A field added to Sample must be added here and
  // in operator= too, or copies carry its default instead.
  Sample(const Sample& o)
      : flag(o.flag),
        id(o.id),
        heading(o.heading),
        repairable(o.repairable),
        addedLater(o.addedLater),
        liveOnly(o.liveOnly),
        rally(o.rally),
        extra(o.extra ? new Extra(*o.extra) : nullptr) {
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(pairs, o.pairs, sizeof pairs);
  }
  // Taking the argument by value makes the deep copy first, so the extra part can be moved out of
  // it and assigning a record to itself does no harm.
  Sample& operator=(Sample o) {
    flag = o.flag;
    id = o.id;
    heading = o.heading;
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(pairs, o.pairs, sizeof pairs);
    repairable = o.repairable;
    addedLater = o.addedLater;
    liveOnly = o.liveOnly;
    rally = o.rally;
    extra = std::move(o.extra);
    return *this;
  }

  // The order of the calls is the order of the bytes, so moving one changes the stored form and
  // the offsets the tests below patch.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("flag", flag);
    f("id", id);
    // Has to follow the id's own line: on a read, the id holds the stored value only from there
    // on.
    f.Check(id >= 0);
    f("heading", heading);
    f("name", name);
    f("pairs", pairs);
    // A bool in memory, stored as one byte whatever size the compiler gives it.
    f.template As<uint8_t>("repairable", repairable);
    if (at.version > 5) f("addedLater", addedLater);
    // Takes up one byte in versions 3 and 4 with no member behind it, so the fields after it stay
    // in step.
    if (at.version >= 3 && at.version <= 4) f.template Unused<uint8_t>("oldFlag");
    if (at.SavedGame()) f("liveOnly", liveOnly);
    // Stored as a 16-bit count, then x and y of each point: two points take 2 + 2*4 = 10 bytes.
    // More than 4 points are refused, in writing as in reading.
    f.template List<int16_t>("rally", rally, 4, [&](Point& p) {
      f("x", p.x);
      f("y", p.y);
    });
    // One byte for whether the part is there, then its three countdown values, 13 bytes in all
    // when it is.
    f.Optional("extra", extra, [&](Extra& e) { f("countdown", e.countdown); });
  }
};

// Each field differs from its default, so one that is lost on the way cannot pass for one that was
// stored.
Sample Filled() {
  Sample s;
  s.flag = 7;
  s.id = 42;
  s.heading = 1.5f;
  std::memcpy(s.name, "Keep", 5);
  s.pairs[1][0] = -3;
  s.repairable = true;
  s.addedLater = 9;
  s.liveOnly = 11;
  s.rally = {{1, 2}, {3, 4}};
  s.extra.reset(new Extra());
  s.extra->countdown[2] = 1234;
  return s;
}

// A failed write is reported by EXPECT_EQ, which does not stop the test; the caller still gets
// whatever bytes were made.
StoredBytes Written(const Sample& s, const StoredContext& at) {
  int16_t status = kStoredOk;
  StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, s, at); }, &status);
  EXPECT_EQ(status, kStoredOk);
  return bytes;
}

TEST(StoredFieldsTest, OneListWritesReadsAndNamesEveryField) {
  // The four contexts take the gates in different mixes: addedLater alone, addedLater with
  // liveOnly, the unused byte with liveOnly, and none of them.
  for (const StoredContext at : {ScenarioAt(6), SavedGameAt(6), SavedGameAt(4), ScenarioAt(2)}) {
    SCOPED_TRACE(at.version);
    EXPECT_TRUE(FieldsRoundTrip(Filled(), Sample(), at));
  }
  // The widths the list names, the gates it keeps: 1+4+4+8+16+1 always, +4 after version 5,
  // +1 for versions 3 and 4, +4 in a saved game, then 2+2*4 for the list and 1+12 for the part.
  const size_t common = 1 + 4 + 4 + 8 + 16 + 1 + 2 + 8 + 1 + 12;
  // The common fields come to 57 bytes, so this record has 57 + 4 = 61; the saved game below adds
  // liveOnly for 65, and version 4 has the unused byte in place of addedLater for 58.
  EXPECT_EQ(Written(Filled(), ScenarioAt(6)).size(), common + 4);
  EXPECT_EQ(Written(Filled(), SavedGameAt(6)).size(), common + 8);
  EXPECT_EQ(Written(Filled(), ScenarioAt(4)).size(), common + 1);

  const std::string dump = DumpRecord(Filled(), SavedGameAt(6));
  EXPECT_NE(dump.find("name = \"Keep\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("pairs = [[0, 0], [-3, 0]]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rally = 2 items\n  x = 1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("countdown = [0, 0, 1234]"), std::string::npos) << dump;
}

TEST(StoredFieldsTest, ABadRecordIsRefusedAndTheLiveOneKeepsItsFields) {
  const StoredContext at = SavedGameAt(6);
  const StoredBytes good = Written(Filled(), at);
  StoredBytes negativeId = good;
  // The id fills bytes 1 to 4, lowest first, so 42 becomes 0xFF00002A, a negative number.
  negativeId[4] = 0xFF;  // the id's high byte
  StoredBytes longList = good;
  // Flag, id, heading, name, pairs, repairable, addedLater and liveOnly come first, which puts the
  // count at byte 42. The sum holds only for a saved game after version 5.
  const size_t countAt = 1 + 4 + 4 + 8 + 16 + 1 + 4 + 4;
  longList[countAt] = 5;  // one more than the list takes
  struct Case {
    const char* what;
    StoredBytes bytes;
    int16_t status;
  } cases[] = {
      {"cut inside the list", StoredBytes(good.begin(), good.begin() + static_cast<long>(countAt) + 3),
       kStoredTruncated},
      {"cut inside the part", StoredBytes(good.begin(), good.end() - 1), kStoredTruncated},
      {"a value the check refuses", negativeId, kStoredBadValue},
      {"a count over its limit", longList, kStoredBadValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sample live;
    live.id = 5;
    live.rally = {{8, 9}};
    EXPECT_EQ(ReadFromBytes(c.bytes, [&](cFile& f) { return ReadRecord(f, live, at); }), c.status);
    EXPECT_EQ(live.id, 5);
    // Stops the test here if the list changed size, since the next line indexes it.
    ASSERT_EQ(live.rally.size(), 1u);
    EXPECT_EQ(live.rally[0].x, 8);
  }
}

TEST(StoredFieldsTest, ATextEndsInsideItsFieldAndAListTooLongIsNotWritten) {
  Sample s = Filled();
  std::memset(s.name, 'x', sizeof s.name);  // no terminator in memory
  const StoredBytes bytes = Written(s, ScenarioAt(6));
  // Byte 16, the eighth of the name: the writer puts a zero there though memory holds an x, so
  // only seven characters are stored.
  EXPECT_EQ(bytes[1 + 4 + 4 + 7], 0) << "the last byte of a text field";
  std::memcpy(s.name, "ab\0yyyyy", sizeof s.name);  // something after the terminator
  const StoredBytes cleared = Written(s, ScenarioAt(6));
  EXPECT_EQ(StoredBytes(cleared.begin() + 9, cleared.begin() + 17), StoredBytes({'a', 'b', 0, 0, 0, 0, 0, 0}));

  s.rally.resize(5);
  int16_t status = kStoredOk;
  BytesWrittenBy([&](cFile& f) { return WriteRecord(f, s, ScenarioAt(6)); }, &status);
  EXPECT_EQ(status, kStoredBadValue) << "a reader would refuse it";
}

// A part of another owner that stores itself; its Load says only whether it was read.
struct Counter {
  int32_t n = 0;
  int16_t Save(cFile& stream, const StoredContext&) const {
    FieldWriter out(stream);
    out.I32(n);
    return out.Status();
  }
  // Sets n even when the read fails, so the caller has to go by the result.
  bool Load(cFile& stream, const StoredContext&) {
    FieldReader in(stream);
    n = in.I32();
    return in.Ok();
  }
};

// Texts kept in cStrings, in each form a record stores them, and a part that stores itself.
struct Texts {
  cString plain, named, cut, fixed;
  Counter counter;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // The type argument is the width of the stored length: four bytes here, two for named and one
    // for cut.
    f.template Text<int32_t>("plain", plain, StoredText{8});
    f.template Text<int16_t>("named", named, StoredText{100, 3, StoredText::kEndAfterText});
    f.template Text<uint8_t>("cut", cut, StoredText{5, 4, StoredText::kEndAlways, true, 1, true});
    f.template FixedText<6>("fixed", fixed);
    f.Part("counter", counter, at);
  }
};

Texts FilledTexts(const char* plain, const char* named, const char* cut, const char* fixed) {
  Texts t;
  t.plain = plain;
  t.named = named;
  t.cut = cut;
  t.fixed = fixed;
  t.counter.n = 7;
  return t;
}

TEST(StoredFieldsTest, TextsOfStatedLengthAndPartsThatStoreThemselves) {
  const StoredContext at = ScenarioAt(1);
  int16_t status = kStoredOk;
  const Texts full = FilledTexts("abc", "Hello", "toolong", "abcdefgh");
  const StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, full, at); }, &status);
  ASSERT_EQ(status, kStoredOk);
  const StoredBytes expected = {3,   0,   0,   0,   'a', 'b', 'c',            // no terminator
                                6,   0,   'H', 'e', 'l', 'l', 'o', 0,         // its terminator counted
                                5,   't', 'o', 'o', 'l', 0,                   // cut to what a reader keeps
                                'a', 'b', 'c', 'd', 'e', 0,   7,   0, 0, 0};  // the fixed field, the part
  EXPECT_EQ(bytes, expected);

  Texts back;
  ASSERT_EQ(ReadFromBytes(bytes, [&](cFile& f) { return ReadRecord(f, back, at); }), kStoredOk);
  EXPECT_STREQ(back.plain.GetText(), "abc");
  EXPECT_STREQ(back.named.GetText(), "Hel") << "a reader keeps 3 characters and passes over the rest";
  EXPECT_STREQ(back.cut.GetText(), "tool");
  EXPECT_STREQ(back.fixed.GetText(), "abcde");
  EXPECT_EQ(back.counter.n, 7);
  EXPECT_TRUE(FieldsRoundTrip(FilledTexts("", "", "", ""), Texts(), at));
  const std::string dump = DumpRecord(full, at);
  EXPECT_NE(dump.find("named = \"Hello\"\ncut = \"toolong\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("counter = (its own record)"), std::string::npos) << dump;

  // In these bytes plain's length is at 0 to 3, named's at 7 and 8, cut's at 15 with its zero at
  // 20, the fixed field at 21 to 26 and the counter at 27 to 30. A change to the texts above moves
  // these places.
  StoredBytes overLimit = bytes, negative = bytes, shortCut = bytes, unterminated = bytes;
  overLimit[0] = 9;
  negative[3] = 0xFF;
  shortCut[15] = 0;        // below the least length the form takes
  unterminated[20] = 'x';  // kept whole, yet without its zero
  struct Case {
    const char* what;
    StoredBytes bytes;
    int16_t status;
  } cases[] = {
      {"a length over the limit", overLimit, kStoredBadValue},
      {"a negative length", negative, kStoredBadValue},
      {"a length under the least", shortCut, kStoredBadValue},
      {"a text without its zero", unterminated, kStoredBadValue},
      {"cut inside a text", StoredBytes(bytes.begin(), bytes.begin() + 12), kStoredTruncated},
      {"cut inside the part", StoredBytes(bytes.begin(), bytes.end() - 2), kStoredTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texts live = FilledTexts("live", "", "", "");
    EXPECT_EQ(ReadFromBytes(c.bytes, [&](cFile& f) { return ReadRecord(f, live, at); }), c.status);
    // Most of the cases fail after plain has been read as "abc", so this also shows that fields
    // read before the fault do not reach the live record.
    EXPECT_STREQ(live.plain.GetText(), "live");
  }

  // Nine characters against plain's limit of eight: the write fails and nothing is cut to fit,
  // unlike cut, whose form shortens the text.
  const Texts tooLong = FilledTexts("123456789", "", "", "");
  BytesWrittenBy([&](cFile& f) { return WriteRecord(f, tooLong, at); }, &status);
  EXPECT_EQ(status, kStoredBadValue) << "a reader would refuse it";
}

}  // namespace QM_FILE_LOCAL
