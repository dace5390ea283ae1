// The engine's calendar and time of day. The sky lighting reads the minute of the day and the
// minutes passed since an earlier minute; one day of game time lasts one hour of engine time.
#pragma once

#include <cstdint>

class DayClock {
public:
  int32_t start_day;  // day number of the starting date
  int32_t start_year;
  int32_t day_number;  // current day number
  float time;          // minute of the day, 0 <= time < day_length
  int32_t day, month, year;
  float day_start;   // minute at which a new day begins
  float day_length;  // minutes in a day

  DayClock() { clear(); }
  void clear();
  void init(int32_t y, int32_t m, int32_t d);
  // Moves the clock by the engine's frame time while the engine runs.
  void advance();
  void new_day();
  // Minutes from t to now, across midnight.
  float elapsed_since(float t) const;
  float get_time() const { return time; }
  void set_time(float minutes) { time = minutes; }
};

extern DayClock day_clock;
