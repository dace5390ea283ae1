// The engine's calendar: Gregorian dates as Julian day numbers (1 January of year 1 is day
// 1721426, 31 December 9999 day 5373484), weekdays 1 Monday to 7 Sunday, minutes of a day as
// real numbers (hours x 60 + minutes + seconds / 60), and clock and date texts. It holds no
// state; `calendar` is the program's one object.
#pragma once

#include "Platform/win32/Win32Types.h"

enum {
  CALENDAR_FIRST_DAY = 1721426,
  CALENDAR_LAST_DAY = 5373484,
  DATE_TEXT_CHARS = 400,
};

class Calendar {
public:
  // -1 when day_of_year rejects the date.
  int day_number(int year, int month, int day) const;
  // Eight digits YYYYMMDD as a dBase date field holds them; -1 for anything else.
  int day_number_from_text(const char* text) const;
  // 'Y', 'M' or 'D' of a day number; 0 for another letter; -1 for a day outside the calendar.
  int date_part(int day_number, char part) const;
  int weekday(int day_number) const;
  // 1-based; -1 when year < 0, the month is not 1..12 or the day not in the month.
  int day_of_year(int year, int month, int day) const;
  int days_before_year(int year) const;
  // 0 with month and day set; -1 with both 0 when the day is not in the year.
  int month_and_day(int year, int day_of_year, int* month, int* day) const;
  // Days of the month in a common year; 0 for a month outside 1..12.
  int month_length(int month) const;
  // The same day `months` later (or earlier), cut to the end of a shorter month, 29 February
  // in leap years; -1 for a day outside the calendar.
  int add_months(int day_number, int months) const;

  // The local date of a file time (UTC).
  int day_number_of_file_time(const FILETIME& time) const;
  // Minutes of the day of a file time, taken as it is.
  double minutes_of_file_time(const FILETIME& time) const;
  int today() const;
  double now_minutes() const;

  // Clock texts into the caller's buffer of `size` bytes (cut to fit); the buffer is returned.
  // Twenty-four-hour "13:00" or "13:00:30"; twelve-hour "1:00 pm" with the marks of the text
  // table.
  char* clock_text(char* buffer, int size, double minutes, bool seconds, bool twelve_hour) const;
  // Hours and minutes as four digits: 570.0 gives "0930".
  char* hhmm_text(char* buffer, int size, double minutes) const;
  // The last four decimal digits of HHMM as "HH:MM", in a static text the next call overwrites.
  const char* clock_digits(int hhmm) const;
  // The "DATE" record 2 (variant non-zero) or 1 with day, month and year; with a weekday mode,
  // " (" the weekday's name ")" behind, short for mode 1, long for others. A static text the
  // next call overwrites; empty for a day outside the calendar.
  const char* date_text(int day_number, int variant, int weekday_mode) const;
};

extern Calendar calendar;
