// The date and time accessors of the basic text table.
#include "Engine/ilib/Calendar.h"
#include "Engine/ilib/TextTable.h"

#include <cmath>
#include <cstdlib>

namespace {

// Record 1 with nothing in the two larger units, 2 with only the middle one, 3 with the largest.
int unit_record(int largest, int middle) {
  // The largest unit is tested first, so 1 hour and 0 minutes gives record 3 although its middle
  // unit is zero.
  if (largest > 0) return 3;
  return middle > 0 ? 2 : 1;
}

}  // namespace

const char* TextTable::date_format(int variant, int day, int month, int year) {
  // The kinds text holds one letter for each argument behind it, since a variadic call carries no
  // types; change the two together.
  return get("DATE", variant ? 2 : 1, "ddd", day, month, year);
}

const char* TextTable::date_word(bool flag, int value) { return get("DATE", flag ? 3 : 4, "d", value); }

const char* TextTable::weekday_name(int weekday, bool long_name) {
  return get("DATE", long_name ? 5 : 6, "d", weekday);
}

const char* TextTable::am_text() { return get("AMPM", 1, ""); }
const char* TextTable::pm_text() { return get("AMPM", 2, ""); }
const char* TextTable::year_text() { return get("YEAR", 1, ""); }
const char* TextTable::name_text(int number) { return get("NAME", number, ""); }
const char* TextTable::popup_text(int number) { return get("POPUP", number, ""); }

const char* TextTable::time_span_text(int hours, int minutes, int seconds, bool by_units, bool short_text) {
  const char* key = short_text ? (by_units ? "TS" : "T") : (by_units ? "TSA" : "T-A");
  return get(key, by_units ? unit_record(hours, minutes) : 1, "ddd", hours, minutes, seconds);
}

const char* TextTable::date_span_text(int days, int months, int years, bool by_units, bool short_text) {
  const char* key = short_text ? (by_units ? "DS" : "D") : (by_units ? "DSA" : "D-A");
  // The record receives the largest unit first, so its %1 is the years although this method takes
  // the days first.
  return get(key, by_units ? unit_record(years, months) : 1, "ddd", years, months, days);
}

const char* TextTable::minute_span_text(double a, double b, bool by_units, bool short_text) {
  // Either argument may be the later one. A span of 90.5 minutes gives whole 90, hours 1, minutes
  // 30 and seconds 30; a remaining part of a second is dropped.
  const double t = std::fabs(a - b);
  const int whole = static_cast<int>(t);
  const int hours = whole / 60;
  const int minutes = whole - hours * 60;
  const int seconds = static_cast<int>((t - hours * 60 - minutes) * 60);
  return time_span_text(hours, minutes, seconds, by_units, short_text);
}

const char* TextTable::day_span_text(int a, int b, bool by_units, bool short_text) {
  // The span is laid on the calendar from 1 January 2000. Months and days of a date count from 1,
  // so one is taken off each: 31 days reach 1 February and give 0 years, 1 month, 0 days.
  const int s = std::abs(b - a) + calendar.day_number(2000, 1, 1);
  const int years = calendar.date_part(s, 'Y') - 2000;
  const int months = calendar.date_part(s, 'M') - 1;
  const int days = calendar.date_part(s, 'D') - 1;
  return date_span_text(days, months, years, by_units, short_text);
}

bool TextTable::load_basic() { return load(TEXT_TABLE_FILE); }
