#include "Engine/ar3d/DayClock.h"

#include "Engine/LightSys.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/Calendar.h"

DayClock day_clock;

void DayClock::clear() {
  start_day = start_year = day_number = 0;
  time = 0.0f;
  day = month = year = 0;
  day_start = 0.0f;
  day_length = 1440.0f;
}

void DayClock::init(int32_t y, int32_t m, int32_t d) {
  clear();
  year = y;
  month = m;
  day = d;
  start_day = day_number = calendar.day_number(y, m, d);
  start_year = y;
  day_start = 0.0f;
  day_length = 1440.0f;
  time = day_start;
}

void DayClock::advance() {
  if (sys.time_scale == 0.0f) return;
  // One day per hour of engine time: 1440 minutes per 3,600,000 ms.
  time += static_cast<float>(sys.game_frame_time) * 24.0f / 60.0f / 1000.0f;
  if (time >= day_length) {
    time = day_start;
    new_day();
  }
}

void DayClock::new_day() {
  // Months have up to 31 days; the day is set back to 1 below when the month changes.
  if (day < 31) ++day;
  ++day_number;
  const int m = calendar.date_part(day_number, 'M');
  if (m > 0 && m != month) {
    day = 1;
    month = m;
  }
  const int y = calendar.date_part(day_number, 'Y');
  if (y > 0 && y != year) {
    month = 1;
    year = y;
  }
  LightSys::on_new_day();
}

float DayClock::elapsed_since(float t) const {
  float d = time - t;
  if (d < 0.0f) d += day_length - day_start;
  return d;
}
