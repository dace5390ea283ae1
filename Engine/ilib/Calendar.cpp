/*
 * Converts between calendar dates, serial day numbers and Windows file times, and formats dates
 * and minutes of the day as text. day_number builds on day_of_year and days_before_year; date_part
 * reverses it through month_and_day, and add_months uses both directions. An invalid date or day
 * number comes back as -1, or as empty text from date_text. date_text and clock_digits return
 * shared static buffers, so the next call of the same method overwrites the earlier result.
 */
#include "Engine/ilib/Calendar.h"

#include "Engine/ilib/TextTable.h"
#include "Platform/win32/Win32Time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

Calendar calendar;

namespace {

// Days before each month of a common year; the last entry is the year's length.
const int kMonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Makes 1 January of year 1 day 1721426; 1 January 2000 is 1 + 730119 + 1721425 = 2451545.
constexpr int kDayZero = 1721425;

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date text lives for the whole program once made.
char g_date_text[DATE_TEXT_CHARS + 1];
char g_clock_digits[6] = "00:00";

// 100-nanosecond ticks from 1601 to 1970.
constexpr long long kUnixEpochTicks = 116444736000000000LL;

// The high half is widened before the shift, since shifting it as a 32-bit value would lose it.
long long file_time_ticks(const FILETIME& t) {
  return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// size counts the terminator; text that does not fit is cut, and a full buffer stays unchanged.
void append(char* text, int size, const char* more) {
  const size_t used = std::strlen(text);
  if (used + 1 >= static_cast<size_t>(size)) return;
  std::snprintf(text + used, size - used, "%s", more);
}

}  // namespace

int Calendar::days_before_year(int year) const {
  const int y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

// Gives February 28 days; callers that know the year add the leap day themselves.
int Calendar::month_length(int month) const {
  if (month < 1 || month > 12) return 0;
  return kMonthStart[month] - kMonthStart[month - 1];
}

// Counts from 1, so 1 March 2000 is 59 + 1 + 1 = 61.
int Calendar::day_of_year(int year, int month, int day) const {
  if (year < 0 || month < 1 || month > 12 || day < 1) return -1;
  int length = month_length(month);
  if (month == 2 && is_leap(year)) ++length;
  if (day > length) return -1;
  return kMonthStart[month - 1] + (month > 2 && is_leap(year) ? 1 : 0) + day;
}

int Calendar::day_number(int year, int month, int day) const {
  const int d = day_of_year(year, month, day);
  if (d < 0) return -1;
  return d + days_before_year(year) + kDayZero;
}

// Expects eight digits, year, month, day, and ignores whatever follows. A short string stops at
// its terminator, which fails the digit test.
int Calendar::day_number_from_text(const char* text) const {
  if (!text) return -1;
  int value[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  const char* p = text;
  for (int part = 0; part < 3; ++part) {
    for (int i = 0; i < widths[part]; ++i, ++p) {
      if (*p < '0' || *p > '9') return -1;
      value[part] = value[part] * 10 + (*p - '0');
    }
  }
  return day_number(value[0], value[1], value[2]);
}

int Calendar::month_and_day(int year, int day_of_year, int* month, int* day) const {
  const bool leap = is_leap(year);
  const int length = leap ? 366 : 365;
  int m = 0, d = 0;
  if (day_of_year >= 1 && day_of_year <= length) {
    // From day 60 of a leap year the month ends shift by one. Day 60 stays in February as the
    // 29th, so the extra day is subtracted only from March on: day 61 gives 61 - 59 - 1 = 1.
    const int extra = leap && day_of_year >= 60 ? 1 : 0;
    m = 1;
    while (kMonthStart[m] + extra < day_of_year) ++m;
    d = day_of_year - kMonthStart[m - 1] - (extra && m > 2 ? 1 : 0);
  }
  if (month) *month = m;
  if (day) *day = d;
  return m ? 0 : -1;
}

int Calendar::date_part(int day_number, char part) const {
  if (day_number <= kDayZero || day_number > CALENDAR_LAST_DAY) return -1;
  const int n = day_number - kDayZero;
  const int y = static_cast<int>(n / 365.2425);
  int year = y + 1;
  int d = n - days_before_year(year);
  // The average year length can guess one year too late: n = 1461 gives year 5 with d = 0, which
  // is really day 366 of year 4.
  if (d <= 0) {
    d = n - days_before_year(y);
    year = y;
  }
  const int length = is_leap(year) ? 366 : 365;
  // It can also guess too early: n = 110668 gives year 303 with d = 366, which is day 1 of year
  // 304.
  if (d > length) {
    ++year;
    d -= length;
  }
  if (part == 'Y') return year;
  int month, day;
  month_and_day(year, d, &month, &day);
  if (part == 'M') return month;
  if (part == 'D') return day;
  return 0;
}

// 1 is Monday and 7 is Sunday: 2451545 % 7 + 1 = 6, a Saturday.
int Calendar::weekday(int day_number) const { return day_number % 7 + 1; }

int Calendar::add_months(int day_number, int months) const {
  const int year0 = date_part(day_number, 'Y');
  if (year0 < 0) return -1;
  // The remainder keeps the sign of months, so the zero-based month lies in -11..22 and a single
  // correction by 12 is enough.
  int month = date_part(day_number, 'M') - 1 + months % 12;
  int year = year0 + months / 12;
  if (month >= 12) month -= 12, ++year;
  if (month < 0) month += 12, --year;
  ++month;
  int day = date_part(day_number, 'D');
  const int length = month_length(month) + (month == 2 && is_leap(year) ? 1 : 0);
  // 31 January plus one month becomes the last day of February.
  if (day > length) day = length;
  return this->day_number(year, month, day);
}

int Calendar::day_number_of_file_time(const FILETIME& time) const {
  const time_t seconds = static_cast<time_t>((file_time_ticks(time) - kUnixEpochTicks) / 10000000LL);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return -1;
  return day_number(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

double Calendar::minutes_of_file_time(const FILETIME& time) const {
  const long long second_of_day = (file_time_ticks(time) / 10000000LL) % 86400;
  const int hour = static_cast<int>(second_of_day / 3600);
  const int minute = static_cast<int>(second_of_day / 60 % 60);
  const int second = static_cast<int>(second_of_day % 60);
  return hour * 60 + minute + second / 60.0;
}

int Calendar::today() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return day_number(now.wYear, now.wMonth, now.wDay);
}

double Calendar::now_minutes() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wHour * 60 + now.wMinute + now.wSecond / 60.0;
}

char* Calendar::clock_text(char* buffer, int size, double minutes, bool seconds, bool twelve_hour) const {
  if (!buffer || size <= 0) return buffer;
  const int hours = static_cast<int>(minutes / 60);
  const double m = minutes - hours * 60;
  const int whole = static_cast<int>(m);
  const int secs = static_cast<int>((m - whole) * 60);
  if (twelve_hour) {
    // Hours 0 and 12 both show as 12, told apart by the mark; 13 shows as 1.
    int shown = hours < 13 ? hours : hours - 12;
    if (shown == 0) shown = 12;
    const char* mark = hours > 11 ? text_table.pm_text() : text_table.am_text();
    if (seconds)
      std::snprintf(buffer, size, "%d:%.2d:%.2d %s", shown, whole, secs, mark);
    else
      std::snprintf(buffer, size, "%d:%.2d %s", shown, whole, mark);
  } else if (seconds) {
    std::snprintf(buffer, size, "%d:%.2d:%.2d", hours, whole, secs);
  } else {
    std::snprintf(buffer, size, "%d:%.2d", hours, whole);
  }
  return buffer;
}

char* Calendar::hhmm_text(char* buffer, int size, double minutes) const {
  if (!buffer || size <= 0) return buffer;
  const int hours = static_cast<int>(minutes / 60);
  std::snprintf(buffer, size, "%.2d%.2d", hours, static_cast<int>(minutes - hours * 60));
  return buffer;
}

const char* Calendar::clock_digits(int hhmm) const {
  // Negating as unsigned keeps even the lowest int defined.
  unsigned value = hhmm < 0 ? 0u - static_cast<unsigned>(hhmm) : static_cast<unsigned>(hhmm);
  // Filled from the last digit backwards, skipping the colon at index 2; 930 becomes 09:30, and
  // digits beyond four are dropped.
  const int places[4] = {4, 3, 1, 0};
  for (int place : places) {
    g_clock_digits[place] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return g_clock_digits;
}

const char* Calendar::date_text(int day_number, int variant, int weekday_mode) const {
  static const char empty[1] = "";
  if (day_number <= kDayZero || day_number > CALENDAR_LAST_DAY) return empty;
  const int year = date_part(day_number, 'Y');
  const int month = date_part(day_number, 'M');
  const int day = date_part(day_number, 'D');
  std::snprintf(g_date_text, sizeof g_date_text, "%s", text_table.date_format(variant, day, month, year));
  // Mode 0 leaves the weekday out; mode 1 and other nonzero modes choose between the two forms of
  // its name.
  if (weekday_mode) {
    append(g_date_text, sizeof g_date_text, " (");
    append(g_date_text, sizeof g_date_text, text_table.weekday_name(weekday(day_number), weekday_mode != 1));
    append(g_date_text, sizeof g_date_text, ")");
  }
  return g_date_text;
}
