#include "Framework/Text/TextFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

TEST(TextFormat, EachPlaceTakesTheNextValueAndAFaultyTextLosesNothingTheCallerGave) {
  const FormatValue values[] = {FormatValue::Int(1),     FormatValue::Real(120.5), FormatValue::Real(-3.5),
                                FormatValue::Text("Ur"), FormatValue::Int(-7),     FormatValue::Real(0.25)};
  const struct {
    const char* format;
    size_t count;
    bool ok;
    const char* text;
  } cases[] = {
      {"Camera %d: %.1f %.1f", 3, true, "Camera 1: 120.5 -3.5"},
      {"%i%% %5.2f", 2, true, "1% 120.50"},
      {"%d %f %e %s %+04d %.0f%%", 6, true, "1 120.500000 -3.500000e+00 Ur -007 0%"},
      {"no places", 6, true, "no places"},
      {"%d", 6, true, "1"},  // values left over are not shown
      // A value of another kind than its place asks is written as its own text.
      {"%s %d %d %f", 4, false, "1 120.5 -3.5 Ur"},
      // A place with no value, or an unknown conversion, gives nothing.
      {"%d of %d", 1, false, "1 of "},
      {"%d %n%q|%", 6, false, "1 |%"},
      {"(100%) %", 6, false, "(100%) %"},
      {"%999999d|%-+-+-+d|", 6, false, "||"},
      // An unknown or oversized place still takes its value, so the next place meets its own.
      {"%123d|%d|%lu|%d", 6, false, "|120.5||Ur"},
      // A length letter changes nothing: the value's kind decides.
      {"%ld %lf %Lf %hs %hd", 6, true, "1 120.500000 -3.500000 Ur -7"},
      // A "%" before a space and a word of prose is a percent sign, and the word stays whole.
      {"50% more, +10% to %s", 4, false, "50% more, +10% to 1"},
      {"% d|% 5.1f", 2, true, " 1| 120.5"},
      {"%s and %s", 0, false, " and "},
      {nullptr, 0, true, ""},
  };
  for (const auto& c : cases) {
    std::string out = "garbage";
    EXPECT_EQ(FormatChecked(c.format, values, c.count, &out), c.ok) << (c.format ? c.format : "null");
    EXPECT_EQ(out, c.text) << (c.format ? c.format : "null");
  }
  // A value is never read as a format of its own.
  EXPECT_EQ(FormatText("Hill: %s (%d)", {"A%s%n", 3}), "Hill: A%s%n (3)");
}

TEST(TextFormat, TheTextIsCutToItsRoomOnACharacterBoundary) {
  std::string out;
  const FormatValue cell[] = {17, -1};
  EXPECT_TRUE(FormatChecked("Cell %d %d", cell, 2, &out, 5));
  EXPECT_EQ(out, "Cell ");
  EXPECT_EQ(FormatText("%s", {"ab\xC3\xA9"}, 3), "ab") << "a two-byte letter is not split";
  EXPECT_EQ(FormatText("%s", {"ab\xC3\xA9"}, 4), "ab\xC3\xA9");

  const FormatValue one[] = {FormatValue::Text("long value")};
  char small[6];
  std::memset(small, 'z', sizeof small);
  EXPECT_TRUE(FormatChecked("%s", one, 1, small, sizeof small));
  EXPECT_STREQ(small, "long ");
  char none[1] = {'z'};
  FormatChecked("%s", one, 1, none, 1);
  EXPECT_EQ(none[0], '\0');
  // A text longer than a place's work area keeps its whole form.
  const std::string wide(400, 'w');
  EXPECT_EQ(FormatText("<%s>", {wide}), "<" + wide + ">");
}

}  // namespace QM_FILE_LOCAL
