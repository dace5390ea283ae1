// The engine's toolbox: its random generator, rounding, integer roots and distances, number
// texts, blank-padded field helpers, string helpers with 1-based positions, file tests, the
// millisecond clock, 1-based row tables and the spiral walk. Only the generator, the field
// scratch buffer, the weighted roll and the flag live in the object; the rest is static.
// Texts handed back in static buffers stay valid until the next call of the same operation.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

class Util {
public:
  char scratch[121];  // field readers
  unsigned char flag;
  uint32_t seed;
  int32_t roll;        // last roll_percent
  int32_t chance_sum;  // running sum of add_chance

  Util();

  // --- Random numbers: seed = seed * 22695477 + 1; every draw advances it once.
  void seed_with_time();
  void set_seed(uint32_t value) { seed = value; }
  uint32_t get_seed() const { return seed; }
  int random(int n);  // 0 .. n - 1
  int random15();     // 0 .. 32767
  // Other modules know the 15-bit draw by this name.
  int next15() { return random15(); }
  uint32_t random_raw();           // the new seed
  float random_fraction();         // random15 / 32768
  float random_unit();             // random15 * 32769 / 2^30, just below 1 at most
  int random_int(int lo, int hi);  // lo .. hi
  // Other modules know random_int by this name.
  int random_range(int lo, int hi) { return random_int(lo, hi); }
  float random_float(float lo, float hi);
  int roll_percent();          // 1 .. 100; the chance sum starts again
  int add_chance(int weight);  // 1 while the roll lies below the sum of the weights so far

  // --- Numbers.
  static int32_t round(double x);  // halves away from zero
  // Held within 16 bits: a value beyond them takes the nearest limit.
  static int16_t saturate16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
  // Truncated toward zero within 16 bits; beyond them, or not a number, the limit of its sign.
  static int16_t truncate16(float v) {
    if (!(v > -32768.0f && v < 32768.0f)) return v > 0 ? INT16_MAX : INT16_MIN;
    return static_cast<int16_t>(std::trunc(v));
  }
  static double round_half_up(double x, int n);
  static float round_hundredths(float x);  // halves toward zero
  // Mode 1 toward minus infinity, 2 toward plus infinity, else nearest with halves toward zero.
  static float round_decimals(float x, int n, int mode);
  static int clamp(int v, int lo, int hi);
  static double clamp_float(double v, double lo, double hi);
  static int isqrt(int32_t a);  // 0 for a negative value
  static int hypot(int a, int b);
  static int distance(int x1, int y1, int x2, int y2);
  static int chebyshev_distance(int x1, int y1, int x2, int y2);
  // a * b / c over a 64-bit product, truncated or rounded (the rounded signed form rounds the
  // magnitudes and takes the sign of a * b * c). A zero divisor gives 0.
  static int32_t mul_div(int32_t a, int32_t b, int32_t c);
  static int32_t mul_div_round(int32_t a, int32_t b, int32_t c);
  static uint32_t mul_div_unsigned(uint32_t a, uint32_t b, uint32_t c);
  static uint32_t mul_div_unsigned_round(uint32_t a, uint32_t b, uint32_t c);
  static bool nearly_equal(float a, float b, float tolerance);
  static int direction_difference(int a, int b);  // directions 0 to 7
  // Degrees of a step; each of dx and dy counts by its sign.
  static int step_heading(int dx, int dy);
  static void heading_step(int degrees, int* dx, int* dy);
  static int rect_gap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);
  static void set_bit(uint32_t& word, int i);  // i from 0 to 19; others change nothing
  static uint64_t available_memory();
  static void delay(float seconds);

  // --- Number texts (static buffers).
  static const char* format_number(int32_t value, int style);
  static const char* format_real(double value, int style);
  static const char* int_text(int32_t value);
  static const char* guid_text_parts(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8]);
  // Any GUID record with the four usual parts.
  template <class Guid>
  static const char* guid_text(const Guid& guid) {
    return guid_text_parts(guid.Data1, guid.Data2, guid.Data3, guid.Data4);
  }
  static const char* ordinal_text(int32_t n);

  // --- Strings: 1-based positions; n of -1 (or any negative, where stated) means "all".
  static int substring(char* out, const char* text, int start, int n);
  static int find_char(const char* text, char c, int start, int last);
  static int find_text(const char* text, const char* pattern, int start, int limit);
  static char* cut_at_word(char* out, const char* text, int n);
  static char to_upper(char c);
  static char to_lower(char c);
  static int length_without_leading_blanks(const char* text, int start, int n);
  static int length_without_trailing_blanks(const char* text, int start, int n);
  static char* copy_trim_left(char* out, const char* text);
  static char* copy_trim_right(char* out, const char* text);
  static char* copy_first_word(char* out, const char* text);
  static char* trim_left(char* text);
  static char* trim_right(char* text);
  static char* first_word(char* text);
  static char* blanks(char* out, int n);
  static int is_blank(const char* text, int n);
  // Blanks from the end of the text, or from the first `c` when it occurs, up to length n; the
  // text holds n + 1 bytes.
  static char* pad(char* text, int n, char c);
  static bool is_name_char(char c);
  static int word_equal(const char* text, const char* word);
  static int begins_with(const char* text, const char* prefix);
  static int begins_with_nocase(const char* text, const char* prefix);
  static uint32_t hash(const char* text, int n);

  // --- Blank-padded fields of at most 120 bytes in the scratch buffer.
  const char* field_text(const char* field, int n);
  static char* copy_field(char* out, const char* field, int n);  // out holds n + 1 bytes
  int field_int(const char* field, int n);
  double field_real(const char* field, int n);

  // --- Files, through the platform's path layer.
  static bool file_exists(const char* name);
  static bool is_directory(const char* path);
  // -1, 0, 1 by last write time; 2 when only the first exists, -2 when only the second.
  static int compare_file_times(const char* path, const char* other);
  static char* file_name_part(char* out, const char* path);  // out holds 261 bytes
  static char* replace_extension(char* out, const char* name, const char* extension);

  static uint32_t get_time();  // milliseconds

  // --- Row tables: n rows of `size` bytes, numbered from 1.
  typedef int (*RowCompare)(const void* key, const void* row);
  static void delete_row(void* table, int n, int size, int r);
  // The table has room for n + 1 rows; a null row inserts zeros.
  static void* insert_row(void* table, int n, int size, int r, const void* row);
  // The first row equal to the key, 0 when none; `position` receives where the key would go
  // after all rows equal to it.
  static int binary_search(const void* key, const void* table, int n, int size, RowCompare compare, int* position);

  // --- Fills.
  static void fill16(void* target, uint16_t value, int count);
  // Sets every byte of the block that lies in none of the `count` ranges, given as pairs
  // (const void* address, int length).
  static void fill_except(void* target, int byte, int size, int count, ...);

  // --- The square spiral around a centre: index 1 is the centre, then ring after ring.
  static void spiral_offset(int index, int width, int height, int* dx, int* dy);
  static void spiral_lookup(int index, int width, int height, int* dx, int* dy);
};

// The program's generator and the spare one seeded beside it.
extern Util util;
extern Util util_second;
