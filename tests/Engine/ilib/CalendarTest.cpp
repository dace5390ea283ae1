/*
 * Checks the conversions between dates, Julian day numbers, file times and display texts, made
 * through the program-wide objects calendar and text_table. The first tests work on numbers alone
 * and need no set-up. The CalendarTexts fixture writes a small text table to a temporary folder
 * and loads it into text_table, since the am/pm, date and span texts are put together from its
 * records; it clears the table again so that the next test starts empty. Valid day numbers run
 * from 1 January of year 1 to 31 December 9999, and results outside that come back as -1 or as an
 * empty text.
 */
#include "Engine/ilib/Calendar.h"

#include "Engine/ilib/TextTable.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace QM_FILE_LOCAL {

// The valid cases include both ends of the range and leap days by the Gregorian rule: 2000 divides
// by 400 and has a 29 February, while 1900 divides by 100 alone and has none. Month 0, month 13,
// day 0 and a negative year must give -1 and not roll over into a neighbouring date.
TEST(Calendar, DayNumbersOfDates) {
  struct Case {
    int year, month, day, number;
  } cases[] = {
      {1, 1, 1, 1721426},      {2000, 1, 1, 2451545}, {9999, 12, 31, 5373484}, {2000, 2, 29, 2451604},
      {1999, 12, 31, 2451544}, {1900, 3, 1, 2415080}, {1900, 2, 29, -1},       {2001, 2, 29, -1},
      {2000, 13, 1, -1},       {2000, 0, 1, -1},      {2000, 4, 31, -1},       {2000, 1, 0, -1},
      {-1, 1, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(calendar.day_number(c.year, c.month, c.day), c.number) << c.year << "-" << c.month << "-" << c.day;

  EXPECT_EQ(calendar.day_of_year(2000, 2, 29), 60);
  EXPECT_EQ(calendar.day_of_year(2000, 12, 31), 366);
  EXPECT_EQ(calendar.day_of_year(1999, 12, 31), 365);
  // Weekdays run from 1 for Monday to 7 for Sunday, which agrees with number % 7 + 1: 2451545
  // leaves 5, so 6, and 2451547 leaves 0, so 1.
  EXPECT_EQ(calendar.weekday(2451545), 6) << "1 January 2000 was a Saturday";
  EXPECT_EQ(calendar.weekday(2451546), 7);
  EXPECT_EQ(calendar.weekday(2451547), 1);
}

TEST(Calendar, DatePartsInvertDayNumbersAcrossTheWholeRange) {
  EXPECT_EQ(calendar.date_part(2451604, 'M'), 2);
  EXPECT_EQ(calendar.date_part(2451604, 'D'), 29);
  EXPECT_EQ(calendar.date_part(2451604, 'Y'), 2000);
  // An unknown part letter gives 0, while a day number out of range gives -1, so the two failures
  // can be told apart.
  EXPECT_EQ(calendar.date_part(2451604, 'X'), 0);
  EXPECT_EQ(calendar.date_part(5373485, 'Y'), -1);
  EXPECT_EQ(calendar.date_part(1721425, 'Y'), -1);
  EXPECT_EQ(calendar.date_part(1721426, 'D'), 1);
  EXPECT_EQ(calendar.date_part(5373484, 'M'), 12);

  // Every day of the years around the turns of centuries and a sample of the rest.
  auto check = [](int n) {
    // A failed ASSERT here returns from the lambda alone, so the loops below go on to the
    // remaining days.
    int y = calendar.date_part(n, 'Y'), m = calendar.date_part(n, 'M'), d = calendar.date_part(n, 'D');
    ASSERT_EQ(calendar.day_number(y, m, d), n) << y << "-" << m << "-" << d;
  };
  for (int year : {1, 4, 100, 400, 1600, 1900, 2000, 2100, 9999}) {
    int first = calendar.day_number(year, 1, 1);
    // The span starts two days before the year and reaches past its end: a leap year fills first
    // to first + 365, and the last two steps fall in the next year. For years 1 and 9999 it
    // overshoots the valid range, hence the filter.
    for (int n = first - 2; n <= first + 367; ++n)
      if (n > 1721425 && n <= CALENDAR_LAST_DAY) check(n);
  }
  // Steps of 997 days over about 3.65 million days make 3664 checks, enough to sample the range
  // without walking through it.
  for (int n = CALENDAR_FIRST_DAY; n <= CALENDAR_LAST_DAY; n += 997) check(n);
}

TEST(Calendar, MonthAndDayOfADayOfTheYear) {
  struct Case {
    int year, day_of_year, result, month, day;
  } cases[] = {
      {2000, 59, 0, 2, 28},   {2000, 60, 0, 2, 29},  {2000, 61, 0, 3, 1}, {1999, 60, 0, 3, 1},
      {2000, 366, 0, 12, 31}, {1999, 366, -1, 0, 0}, {1999, 0, -1, 0, 0}, {1999, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // Starting at 99 shows that both outputs are written even on failure, where they must become
    // 0. Day 60 tells the year kinds apart: 31 + 29 = 60 is 29 February in 2000, but 31 + 28 = 59
    // makes it 1 March in 1999.
    int month = 99, day = 99;
    EXPECT_EQ(calendar.month_and_day(c.year, c.day_of_year, &month, &day), c.result) << c.day_of_year;
    EXPECT_EQ(month, c.month) << c.year << " " << c.day_of_year;
    EXPECT_EQ(day, c.day) << c.year << " " << c.day_of_year;
  }
  // month_length takes no year, so February has its common-year length of 28.
  EXPECT_EQ(calendar.month_length(2), 28);
  EXPECT_EQ(calendar.month_length(12), 31);
}

// A day that the target month lacks is cut to that month's last day, so 31 January 2000 plus 1
// gives 29 February. Negative counts borrow from the year: March 2001 less 15 months is December
// 1999.
TEST(Calendar, AddingMonthsKeepsTheDayOrTheMonthsEnd) {
  struct Case {
    int year, month, day, months, to_year, to_month, to_day;
  } cases[] = {
      {2000, 1, 31, 1, 2000, 2, 29},  {2001, 1, 31, 1, 2001, 2, 28},    {2000, 1, 31, -1, 1999, 12, 31},
      {2001, 3, 15, 12, 2002, 3, 15}, {2001, 3, 15, -15, 1999, 12, 15}, {2000, 2, 29, 12, 2001, 2, 28},
      {2000, 5, 31, 1, 2000, 6, 30},  {2000, 12, 1, 1, 2001, 1, 1},     {2000, 1, 1, -12, 1999, 1, 1},
      {2000, 6, 10, 0, 2000, 6, 10},  {2000, 6, 10, 25, 2002, 7, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calendar.add_months(calendar.day_number(c.year, c.month, c.day), c.months),
              calendar.day_number(c.to_year, c.to_month, c.to_day))
        << c.year << "-" << c.month << "-" << c.day << " + " << c.months;
  }
  // Day number 0 lies below the valid range, so there is no date to move.
  EXPECT_EQ(calendar.add_months(0, 1), -1);
}

TEST(Calendar, DayNumbersFromDbaseDateTexts) {
  EXPECT_EQ(calendar.day_number_from_text("20000101"), 2451545);
  EXPECT_EQ(calendar.day_number_from_text("20000229xyz"), 2451604) << "only the first eight characters count";
  // Too short, blank, eight characters long but with dashes, and month 13: each fails in its own
  // way and gives the same -1.
  for (const char* bad : {"", "2000", "2000011", "        ", "2000-1-1", "20001301"})
    EXPECT_EQ(calendar.day_number_from_text(bad), -1) << "'" << bad << "'";
  EXPECT_EQ(calendar.day_number_from_text(nullptr), -1);
}

TEST(Calendar, FileTimes) {
  // 2000-01-01 13:00:30 UTC.
  const long long ticks = (946731630LL * 10000000LL) + 116444736000000000LL;
  // A FILETIME counts 100-nanosecond ticks from 1601, split into low and high 32 bits; the
  // constant added above is the distance from 1601 to 1970.
  FILETIME t{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  // 13 * 60 + 0.5 = 780.5. This is checked before TZ is set, so it holds on any machine only if
  // the minutes are counted in UTC. The day number below follows the local zone instead.
  EXPECT_DOUBLE_EQ(calendar.minutes_of_file_time(t), 780.5);

  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned; after this, old serves
  // just to tell whether TZ was set at all.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(calendar.day_number_of_file_time(t), 2451545);
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: already the next day there
  tzset();
  EXPECT_EQ(calendar.day_number_of_file_time(t), 2451546);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The basic text table with the date and time records, loaded into the program's table.
class CalendarTexts : public ::testing::Test {
protected:
  // Writes the table in the file's own form: a title line, the record count, a column line, then
  // one id|key|number|text line per record, with CRLF ends. In the texts, %1d, %2d and %3d name an
  // argument by position, so a record may use them in another order or leave some out.
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    ASSERT_EQ(mkdir((dir_ + "/Resource").c_str(), 0755), 0);
    path_ = dir_ + "/Resource/T_Basic.txr";
    const std::string records[] = {
        "DATE|1|%1d/%2d/%3,4d",
        "DATE|2|%3,4d-%2d-%1d",
        "DATE|5|long %1d",
        "DATE|6|short %1d",
        "DATE|3|word %1d",
        "DATE|4|other %1d",
        "AMPM|1|am",
        "AMPM|2|pm",
        "TSA|1|%3d seconds",
        "TSA|2|%2d min %3d s",
        "TSA|3|%1d h %2d min %3d s",
        "T-A|1|%1d:%2d:%3d",
        "TS|1|%3ds",
        "TS|2|%2dm%3ds",
        "TS|3|%1dh%2dm%3ds",
        "T|1|%1d.%2d.%3d",
        "DSA|1|%3d days",
        "DSA|2|%2d months %3d days",
        "DSA|3|%1d years %2d months %3d days",
        "D-A|1|%1d/%2d/%3d",
        "DS|1|%3dd",
        "DS|2|%2dm%3dd",
        "DS|3|%1dy%2dm%3dd",
        "D|1|%1d %2d %3d",
    };
    std::string file = "Basic texts\r\n" + std::to_string(std::size(records)) + "\r\n#id|key|number|text\r\n";
    int id = 1;
    for (const std::string& r : records) file += std::to_string(id++) + "|" + r + "\r\n";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    // The file was made with plain stdio, so the path layer is told of it before load asks for it
    // with backslashes and in capitals.
    win32::NotePathCreated(path_);
    ASSERT_TRUE(text_table.load((dir_ + "\\RESOURCE\\T_BASIC.TXR").c_str()));
  }
  void TearDown() override {
    text_table.clear();
    win32::ClearPathCache();
  }
  TempFolder temp_;
  std::string dir_, path_;
};

// Minutes count from midnight and fractions carry the seconds: 719.75 is 11:59:45. On the
// twelve-hour clock hours 0 and 12 both show as 12, and seconds that are not shown are dropped,
// not rounded.
TEST_F(CalendarTexts, ClockTexts) {
  struct Case {
    double minutes;
    bool seconds, twelve;
    const char* text;
  } cases[] = {
      {0.0, false, true, "12:00 am"},      {0.0, true, false, "0:00:00"},    {780.5, true, true, "1:00:30 pm"},
      {780.5, false, false, "13:00"},      {780.5, true, false, "13:00:30"}, {720.0, false, true, "12:00 pm"},
      {719.75, true, true, "11:59:45 am"}, {60.0, false, true, "1:00 am"},   {1439.0, false, true, "11:59 pm"},
  };
  char buffer[32];
  for (const Case& c : cases)
    EXPECT_STREQ(calendar.clock_text(buffer, sizeof buffer, c.minutes, c.seconds, c.twelve), c.text) << c.minutes;

  // Room for four characters and the terminator, so "1:00:30 pm" ends after "1:00".
  char tiny[5];
  EXPECT_STREQ(calendar.clock_text(tiny, sizeof tiny, 780.5, true, true), "1:00") << "cut to the buffer";

  EXPECT_STREQ(calendar.hhmm_text(buffer, sizeof buffer, 570.0), "0930");
  EXPECT_STREQ(calendar.hhmm_text(buffer, sizeof buffer, 5.0), "0005");
  // Rounding up would give 2400, which is no time of day.
  EXPECT_STREQ(calendar.hhmm_text(buffer, sizeof buffer, 1439.9), "2359");

  struct Digits {
    int hhmm;
    // Just the last four digits count: 123456 gives hours 34 and minutes 56, with no check that
    // they form a real time.
    const char* text;
  } digits[] = {{1230, "12:30"}, {5, "00:05"}, {2359, "23:59"}, {123456, "34:56"}, {0, "00:00"}};
  for (const Digits& d : digits) EXPECT_STREQ(calendar.clock_digits(d.hhmm), d.text) << d.hhmm;
}

TEST_F(CalendarTexts, DateTextsWithWeekdays) {
  // The second argument picks the date layout (0 is DATE 1, 1 is DATE 2) and the third the weekday
  // suffix: 0 none, 1 the short text of DATE 6, 2 the long text of DATE 5.
  EXPECT_STREQ(calendar.date_text(2451545, 0, 0), "1/1/2000");
  EXPECT_STREQ(calendar.date_text(2451604, 1, 0), "2000-2-29");
  EXPECT_STREQ(calendar.date_text(2451545, 0, 1), "1/1/2000 (short 6)");
  EXPECT_STREQ(calendar.date_text(2451545, 0, 2), "1/1/2000 (long 6)");
  EXPECT_STREQ(calendar.date_text(1721425, 0, 0), "");
  EXPECT_STREQ(calendar.date_text(5373485, 0, 1), "");
  EXPECT_STREQ(text_table.date_word(true, 3), "word 3");
  EXPECT_STREQ(text_table.date_word(false, 3), "other 3");
  EXPECT_STREQ(text_table.year_text(), "YEAR") << "a record the table lacks gives its key";
}

// When by_units is set, the largest non-zero unit picks record 1, 2 or 3, and smaller units are
// then shown even when zero, as in "1 h 0 min 5 s". Otherwise one fixed layout shows all three
// numbers.
TEST_F(CalendarTexts, SpansChooseTheirRecordByTheLargestUnitPresent) {
  struct Case {
    int large, middle, small;
    bool by_units, short_text;
    const char* time;
    const char* date;
  } cases[] = {
      {0, 0, 5, true, false, "5 seconds", "5 days"},
      {0, 2, 5, true, false, "2 min 5 s", "2 months 5 days"},
      {1, 0, 5, true, false, "1 h 0 min 5 s", "1 years 0 months 5 days"},
      {1, 2, 3, false, false, "1:2:3", "1/2/3"},
      {0, 0, 5, true, true, "5s", "5d"},
      {0, 2, 5, true, true, "2m5s", "2m5d"},
      {4, 2, 5, true, true, "4h2m5s", "4y2m5d"},
      {4, 2, 5, false, true, "4.2.5", "4 2 5"},
  };
  for (const Case& c : cases) {
    // The two functions take their units in opposite order: time from large to small, date from
    // small to large.
    EXPECT_STREQ(text_table.time_span_text(c.large, c.middle, c.small, c.by_units, c.short_text), c.time);
    EXPECT_STREQ(text_table.date_span_text(c.small, c.middle, c.large, c.by_units, c.short_text), c.date);
  }

  EXPECT_STREQ(text_table.minute_span_text(600.0, 730.5, true, false), "2 h 10 min 30 s");
  // The order of the two times does not matter; half a minute apart gives 30 seconds.
  EXPECT_STREQ(text_table.minute_span_text(730.5, 730.0, true, true), "30s");
  // Counted from 1 January 2000: 40 days are 1 month and 9 days.
  EXPECT_STREQ(text_table.day_span_text(2451545, 2451585, true, false), "1 months 9 days");
  EXPECT_STREQ(text_table.day_span_text(2451585, 2451545, true, false), "1 months 9 days");
  // Just the difference matters, so 0 and 400 need not be valid day numbers. Counted from 1
  // January 2000, 400 less the leap year's 366 leaves 34, and less January's 31 leaves 3.
  EXPECT_STREQ(text_table.day_span_text(0, 400, true, true), "1y1m3d");
}

TEST_F(CalendarTexts, LoadBasicReadsTheTableBesideTheProgram) {
  // Dropping the table that SetUp loaded makes sure that the "am" below comes from load_basic.
  text_table.clear();
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // The result is kept and asserted after the working directory is restored; an earlier ASSERT
  // would leave later tests running in the temporary folder.
  const bool loaded = text_table.load_basic();
  ASSERT_EQ(chdir(old), 0);
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(text_table.am_text(), "am");
}

}  // namespace QM_FILE_LOCAL
