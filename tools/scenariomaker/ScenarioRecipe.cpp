/*
 * Turns recipe text into a Recipe, one keyword line at a time, and refuses the whole text at its
 * first fault. Read cuts out a line, SplitWords cuts it into words, and ReadLine chooses a branch
 * by the first word and stores the result. They share one fault string: empty means all is well,
 * and once it is set the LineReader parsers return fallback values and reading ends. File order
 * matters, since a line is checked against what earlier lines stored: 'size' before cells, 'side'
 * before its cities and armies, a river before a ford. The caller's Recipe is written only on
 * success.
 */
#include "tools/scenariomaker/ScenarioRecipe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Platform/win32/Win32Path.h"

namespace recipe {
namespace {

// One line cut into words: bare words end at white space, a word in double quotes may hold
// spaces and ends at the closing quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* fault) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // The carriage return counts as white space, so lines ending in CR LF read the same as lines
    // ending in LF alone.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A '#' starts a comment only where a word could begin: "a #b" gives one word, while "a#b"
    // stays whole and a '#' inside quotes is plain text.
    if (c == '#') break;
    if (c == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        *fault = "a quoted text has no closing quote";
        return false;
      }
      // Two quotes with nothing between them still give a word, an empty one, so the word count
      // stays true and Text can refuse it later.
      words->push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // A quote also ends a bare word, so ab"c d" gives the two words ab and c d.
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '"') ++end;
    words->push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

// Typed access to the words of one line. It owns neither the words nor the fault string, so both
// must outlive it; Read builds a new one for each line over the same fault string.
class LineReader {
public:
  LineReader(const std::vector<std::string>& words, std::string* fault) : m_words(words), m_fault(fault) {}

  size_t Count() const { return m_words.size(); }
  bool Ok() const { return m_fault->empty(); }
  // Keeps the first fault and drops later ones, so a branch may go on after a failure without
  // hiding the real cause behind a follow-up message.
  void Fail(const std::string& what) {
    if (m_fault->empty()) *m_fault = what;
  }
  // Exactly `low` to `high` words after the keyword.
  bool Arguments(size_t low, size_t high) {
    // The keyword itself is not counted. The subtraction relies on at least one word, which Read
    // ensures by skipping lines without words.
    const size_t n = m_words.size() - 1;
    if (n < low || n > high) {
      if (low == high)
        Fail("'" + m_words[0] + "' takes " + std::to_string(low) + " values, not " + std::to_string(n));
      else
        Fail("'" + m_words[0] + "' takes " + std::to_string(low) + " to " + std::to_string(high) + " values, not " +
             std::to_string(n));
      return false;
    }
    return true;
  }
  // Yields `low` on any failure, so callers get a value inside the range and need not test after
  // each call; the fault string tells them apart from a real `low`.
  int32_t Number(size_t at, const char* what, int32_t low, int32_t high) {
    if (!Ok()) return low;
    if (at >= m_words.size()) {
      Fail(std::string(what) + " is missing");
      return low;
    }
    return ParseNumber(m_words[at], what, low, high);
  }
  int32_t ParseNumber(const std::string& word, const char* what, int32_t low, int32_t high) {
    if (!Ok()) return low;
    const char* text = word.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // The whole word must be used up: "12x" stops at the x and is refused, as is "0x10" in base
    // 10. ERANGE catches digits too many even for a long long.
    if (word.empty() || end == text || *end != '\0' || errno == ERANGE) {
      Fail(std::string(what) + " '" + word + "' is not a whole number");
      return low;
    }
    // Compared while still a long long, so a value such as 5000000000 is refused here instead of
    // being cut to 32 bits by the cast below.
    if (value < low || value > high) {
      Fail(std::string(what) + " " + word + " is outside " + std::to_string(low) + ".." + std::to_string(high));
      return low;
    }
    return static_cast<int32_t>(value);
  }
  // Unlike Number it does not check `at`, so the caller must have checked the word count first.
  // The length is counted in bytes, so a letter stored as several bytes uses up several.
  std::string Text(size_t at, const char* what, size_t longest) {
    if (!Ok()) return std::string();
    const std::string& word = m_words[at];
    if (word.empty() || word.size() > longest) {
      Fail(std::string(what) + " must hold 1 to " + std::to_string(longest) + " characters");
      return std::string();
    }
    // Read as unsigned char, so bytes from 0x80 up pass; as a signed char they would be negative
    // and fall under the 0x20 test.
    for (unsigned char c : word)
      if (c < 0x20 || c == 0x7F) {
        Fail(std::string(what) + " holds a control character");
        return std::string();
      }
    return word;
  }
  // "key=low..high" with a key of the list; the key's range is written into *range.
  bool KeyedRange(size_t at, const char* key, int32_t low, int32_t high, Range* range) {
    const std::string& word = m_words[at];
    const std::string prefix = std::string(key) + "=";
    // False means only that the word has another key, so the caller can try the next one. A
    // matching key with a bad range returns true with the fault set.
    if (word.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = word.substr(prefix.size());
    const size_t dots = rest.find("..");
    if (dots == std::string::npos) {
      Fail(std::string(key) + " wants low..high, not '" + rest + "'");
      return true;
    }
    // For "height=10..20" the rest is "10..20" and dots is 2, so the low end is "10" and the high
    // end starts at index 4, "20". An end left out is an empty word, which ParseNumber refuses.
    range->low = ParseNumber(rest.substr(0, dots), key, low, high);
    range->high = ParseNumber(rest.substr(dots + 2), key, low, high);
    if (Ok() && range->low > range->high) Fail(std::string(key) + " range " + rest + " runs backwards");
    return true;
  }
  // Needs the map size to be known: with a width of 0 the range would be 0..-1 and no x could fit.
  // NeedsSize makes sure of that.
  Point Cell(size_t at, int32_t width, int32_t height) {
    Point p;
    p.x = Number(at, "x", 0, width - 1);
    p.y = Number(at + 1, "y", 0, height - 1);
    return p;
  }
  const std::string& Word(size_t at) const { return m_words[at]; }

private:
  const std::vector<std::string>& m_words;
  std::string* m_fault;
};

int32_t SideValue(LineReader& in, size_t at) {
  // 0..7 are side slots; "neutral" is the game's side 8.
  if (in.Ok() && at < in.Count() && in.Word(at) == "neutral") return 8;
  return in.Number(at, "side", 0, kMaxSides - 1);
}

Colour ColourAt(LineReader& in, size_t at) {
  Colour c;
  c.r = in.Number(at, "red", 0, 255);
  c.g = in.Number(at + 1, "green", 0, 255);
  c.b = in.Number(at + 2, "blue", 0, 255);
  return c;
}

// A course of at least two points from word `at` to the end of the line.
std::vector<Point> Course(LineReader& in, size_t at, const Recipe& r) {
  std::vector<Point> points;
  // Needs `at` to be no greater than Count(), or the unsigned difference wraps; the river and road
  // branches check this first. For "river 3 20 2 0 0 10 10" there are 8 words and `at` is 4, so n
  // is 4: two points.
  const size_t n = in.Count() - at;
  if (n < 4 || n % 2 != 0) {
    in.Fail("a course wants at least two x y points");
    return points;
  }
  if (n / 2 > kMaxCoursePoints) {
    in.Fail("a course holds at most " + std::to_string(kMaxCoursePoints) + " points");
    return points;
  }
  for (size_t i = at; i + 1 < in.Count() && in.Ok(); i += 2) points.push_back(in.Cell(i, r.width, r.height));
  return points;
}

// Keeps empty parts: "a,,b" gives three entries, the middle one empty, and an empty text gives one
// empty entry. The scatter branch relies on this to refuse stray commas.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Sees only the sides read so far, which is why a 'side' line must stand above the lines that use
// its slot.
bool HasSide(const Recipe& r, int32_t slot) {
  for (const Side& s : r.sides)
    if (s.slot == slot) return true;
  return false;
}

// Keywords that place things on cells need the size first.
bool NeedsSize(const std::string& keyword) {
  // This lists the exceptions, so a keyword not named here waits for 'size', among them 'victory',
  // 'time_limit' and 'domination_goal'. An unknown word before 'size' is therefore reported as
  // coming too early, not as unknown.
  return keyword != "title" && keyword != "description" && keyword != "size" && keyword != "seed" &&
         keyword != "keep_clear" && keyword != "noise" && keyword != "paint" && keyword != "side" && keyword != "sky" &&
         keyword != "fog" && keyword != "ambient" && keyword != "sun";
}

// Branches check the word count before they touch words by index, then fill and store their entry
// even if a value failed. That does no harm, because Read discards the whole Recipe once a fault
// is set. Entries keep their line number so that they can be traced back to the text.
bool ReadLine(LineReader& in, int line, Recipe& r) {
  const std::string keyword = in.Word(0);
  if (NeedsSize(keyword) && r.width == 0) {
    in.Fail("'" + keyword + "' comes before 'size'");
    return false;
  }
  if (keyword == "title" || keyword == "description") {
    if (!in.Arguments(1, 1)) return false;
    std::string& target = keyword == "title" ? r.title : r.description;
    // A filled text marks the keyword as already given; this works because Text never accepts an
    // empty one.
    if (!target.empty()) in.Fail("a second '" + keyword + "'");
    target = in.Text(1, keyword.c_str(), kMaxTextLength);
  } else if (keyword == "size") {
    if (!in.Arguments(2, 2)) return false;
    // Width 0 stands for "no size yet", both here and in the NeedsSize test above.
    if (r.width != 0) in.Fail("a second 'size'");
    r.width = in.Number(1, "width", kMinMapSize, kMaxMapSize);
    r.height = in.Number(2, "height", kMinMapSize, kMaxMapSize);
  } else if (keyword == "seed") {
    if (!in.Arguments(1, 1)) return false;
    // The upper limit is the largest int32_t, the type Number returns. A second 'seed' is not
    // refused: the last one counts, as with 'keep_clear'.
    r.seed = static_cast<uint32_t>(in.Number(1, "seed", 0, 2147483647));
  } else if (keyword == "keep_clear") {
    if (!in.Arguments(1, 1)) return false;
    r.keepClear = in.Number(1, "cells", 0, 32);
  } else if (keyword == "noise") {
    if (!in.Arguments(4, 4)) return false;
    if (r.noise.present) in.Fail("a second 'noise'");
    r.noise.present = true;
    r.noise.base = in.Number(1, "base height", kMinHeight, kMaxHeight);
    r.noise.amplitude = in.Number(2, "amplitude", 0, kMaxHeight);
    r.noise.scale = in.Number(3, "cell scale", 1, kMaxMapSize);
    r.noise.octaves = in.Number(4, "octaves", 1, kMaxOctaves);
  } else if (keyword == "hill") {
    if (!in.Arguments(4, 4)) return false;
    Hill h;
    h.centre = in.Cell(1, r.width, r.height);
    h.radius = in.Number(3, "radius", 1, kMaxRadius);
    h.height = in.Number(4, "height", -kMaxHeight, kMaxHeight);
    r.hills.push_back(h);
  } else if (keyword == "river") {
    // With fewer than three values Arguments is sure to fail and words the message. Past this
    // point words 1 to 3 exist and Course may start at 4, where it reports a course that is too
    // short.
    if (in.Count() < 4) return in.Arguments(3, 3 + 2 * kMaxCoursePoints);
    River river;
    river.width = in.Number(1, "width", 1, 32);
    river.depth = in.Number(2, "depth", 1, 1000);
    river.bank = in.Number(3, "bank", 0, 32);
    river.course = Course(in, 4, r);
    river.line = line;
    r.rivers.push_back(river);
  } else if (keyword == "ford") {
    if (!in.Arguments(4, 4)) return false;
    // Asks only that some river stands above; whether the ford's cell lies on one is not checked
    // here.
    if (r.rivers.empty()) in.Fail("a 'ford' before any 'river'");
    Ford f;
    f.centre = in.Cell(1, r.width, r.height);
    f.radius = in.Number(3, "radius", 1, 32);
    f.depth = in.Number(4, "depth", 0, 1000);
    r.fords.push_back(f);
  } else if (keyword == "paint") {
    if (!in.Arguments(1, 4)) return false;
    PaintRule rule;
    rule.terrain = in.Text(1, "terrain", kMaxNameLength);
    rule.line = line;
    bool seen[3] = {false, false, false};
    // The ranges may come in any order, and one left out keeps the default of PaintRule. `seen`
    // catches a key given twice, which the word count alone would let through.
    for (size_t i = 2; i < in.Count() && in.Ok(); ++i) {
      int which = -1;
      if (in.KeyedRange(i, "height", kMinHeight, kMaxHeight, &rule.height))
        which = 0;
      else if (in.KeyedRange(i, "slope", 0, kMaxSlope, &rule.slope))
        which = 1;
      else if (in.KeyedRange(i, "water", 0, kMaxWaterDistance, &rule.water))
        which = 2;
      if (which < 0)
        in.Fail("'" + in.Word(i) + "' is none of height=, slope=, water=");
      else if (seen[which])
        in.Fail("'" + in.Word(i) + "' repeats a range");
      else
        seen[which] = true;
    }
    r.paint.push_back(rule);
  } else if (keyword == "road") {
    // Same guard as for a river, with two fixed values: Text reads word 1 without a bounds check,
    // and Course starts at 3.
    if (in.Count() < 3) return in.Arguments(2, 2 + 2 * kMaxCoursePoints);
    Road road;
    road.terrain = in.Text(1, "terrain", kMaxNameLength);
    road.width = in.Number(2, "width", 1, 8);
    road.course = Course(in, 3, r);
    road.line = line;
    r.roads.push_back(road);
  } else if (keyword == "side") {
    if (!in.Arguments(3, 3)) return false;
    Side s;
    s.slot = in.Number(1, "side", 0, kMaxSides - 1);
    const std::string race = in.Word(2);
    if (race == "mortal")
      s.race = kMortal;
    else if (race == "demon")
      s.race = kDemon;
    else
      in.Fail("race '" + race + "' is neither mortal nor demon");
    s.civilisation = in.Number(3, "civilisation", 0, kMaxCivilisation);
    s.line = line;
    // Must run before the push_back, or the new side would find itself and count as a duplicate.
    for (const Side& other : r.sides)
      if (other.slot == s.slot) in.Fail("side " + std::to_string(s.slot) + " is given twice");
    r.sides.push_back(s);
  } else if (keyword == "start_city") {
    if (!in.Arguments(5, 5)) return false;
    Building b;
    b.kind = kStartCity;
    b.side = in.Number(1, "side", 0, kMaxSides - 1);
    b.type = in.Text(2, "type", kMaxNameLength);
    b.cell = in.Cell(3, r.width, r.height);
    b.sites = in.Number(5, "site slots", 0, kMaxSites);
    b.line = line;
    // Tested only while there is no fault, since a failed Number leaves side 0 here, which the
    // line may never have named.
    if (in.Ok() && !HasSide(r, b.side)) in.Fail("side " + std::to_string(b.side) + " has no 'side' line before it");
    r.buildings.push_back(b);
  } else if (keyword == "army") {
    if (!in.Arguments(5, 5)) return false;
    Army a;
    a.side = in.Number(1, "side", 0, kMaxSides - 1);
    a.type = in.Text(2, "type", kMaxNameLength);
    a.cell = in.Cell(3, r.width, r.height);
    a.headingDegrees = in.Number(5, "heading", 0, 359);
    a.line = line;
    if (in.Ok() && !HasSide(r, a.side)) in.Fail("side " + std::to_string(a.side) + " has no 'side' line before it");
    r.armies.push_back(a);
  } else if (keyword == "village" || keyword == "camp" || keyword == "strategic_point" || keyword == "demonstone") {
    if (!in.Arguments(3, 3)) return false;
    Building b;
    // The last arm takes whatever is left, so a keyword added to the condition above without an
    // arm of its own would become a demon stone.
    b.kind = keyword == "village"           ? kVillage
             : keyword == "camp"            ? kCamp
             : keyword == "strategic_point" ? kStrategicPoint
                                            : kDemonStone;
    b.type = in.Text(1, "type", kMaxNameLength);
    b.cell = in.Cell(2, r.width, r.height);
    b.line = line;
    r.buildings.push_back(b);
  } else if (keyword == "scatter") {
    if (!in.Arguments(5, 5)) return false;
    Scatter s;
    // The 255 limits the whole comma list; the loop below then holds each single name to
    // kMaxNameLength.
    s.displays = SplitList(in.Text(1, "displays", 255));
    for (const std::string& d : s.displays)
      if (in.Ok() && (d.empty() || d.size() > kMaxNameLength))
        in.Fail("a display name in '" + in.Word(1) + "' is empty or too long");
    s.count = in.Number(2, "count", 1, kMaxScatter);
    s.centre = in.Cell(3, r.width, r.height);
    s.radius = in.Number(5, "radius", 1, kMaxRadius);
    s.line = line;
    r.scatters.push_back(s);
  } else if (keyword == "feature") {
    if (!in.Arguments(4, 4)) return false;
    Feature f;
    f.display = in.Text(1, "display", kMaxNameLength);
    f.cell = in.Cell(2, r.width, r.height);
    f.headingDegrees = in.Number(4, "heading", 0, 359);
    f.line = line;
    r.features.push_back(f);
  } else if (keyword == "flag") {
    if (!in.Arguments(5, 5)) return false;
    Flag f;
    f.name = in.Text(1, "flag name", kMaxNameLength);
    f.cell = in.Cell(2, r.width, r.height);
    f.radius = in.Number(4, "radius", 1, 64);
    // A flag may be neutral, and a numbered side is not checked against the 'side' lines, unlike
    // for cities and armies.
    f.side = SideValue(in, 5);
    f.line = line;
    for (const Flag& other : r.flags)
      if (other.name == f.name) in.Fail("flag '" + f.name + "' is named twice");
    r.flags.push_back(f);
  } else if (keyword == "emitter") {
    if (!in.Arguments(4, 4)) return false;
    Emitter e;
    e.script = in.Text(1, "particle script", kMaxNameLength);
    e.cell = in.Cell(2, r.width, r.height);
    e.headingDegrees = in.Number(4, "heading", 0, 359);
    e.line = line;
    r.emitters.push_back(e);
  } else if (keyword == "victory") {
    if (!in.Arguments(1, 1)) return false;
    static const char* const kKinds[] = {"annihilation", "king_of_the_hill", "diediablo", "domination", "custom"};
    if (r.victory != kVictoryDefault) in.Fail("a second 'victory'");
    // The position in kKinds is the stored value, so "domination" gives 3. Reordering the names
    // changes what recipes mean, and a new name needs the loop bound raised too.
    for (int32_t kind = 0; kind < 5; ++kind)
      if (in.Word(1) == kKinds[kind]) r.victory = kind;
    if (r.victory == kVictoryDefault) in.Fail("no victory type named '" + in.Word(1) + "'");
  } else if (keyword == "time_limit") {
    if (!in.Arguments(1, 1)) return false;
    // The mark for "not given" is -1, not 0, because 0 is a value the line may set.
    // 'domination_goal' works the same way.
    if (r.timeLimitSeconds != -1) in.Fail("a second 'time_limit'");
    r.timeLimitSeconds = in.Number(1, "seconds", 0, 24 * 3600);
  } else if (keyword == "domination_goal") {
    if (!in.Arguments(1, 1)) return false;
    if (r.dominationGoal != -1) in.Fail("a second 'domination_goal'");
    r.dominationGoal = in.Number(1, "points", 0, 1000000);
  } else if (keyword == "sky") {
    if (!in.Arguments(1, 1)) return false;
    if (!r.environment.sky.empty()) in.Fail("a second 'sky'");
    r.environment.sky = in.Text(1, "sky", kMaxNameLength);
    r.environment.skyLine = line;
  } else if (keyword == "fog") {
    Environment& e = r.environment;
    if (e.fogGiven) in.Fail("a second 'fog'");
    e.fogGiven = true;
    // Two forms of different length, so the count is tested with the first word instead of by
    // Arguments. In "fog on 120 130 140 50 400" the colour is words 2 to 4, near is 50 and far is
    // 400.
    if (in.Count() == 2 && in.Word(1) == "off") {
      e.fogOn = false;
    } else if (in.Count() == 7 && in.Word(1) == "on") {
      e.fogOn = true;
      e.fogColour = ColourAt(in, 2);
      e.fogNear = in.Number(5, "fog near", 0, 100000);
      e.fogFar = in.Number(6, "fog far", 0, 100000);
      // Equal distances are refused as well, so a fog that is on has a depth of at least 1.
      if (in.Ok() && e.fogFar <= e.fogNear) in.Fail("fog far must lie beyond fog near");
    } else {
      in.Fail("'fog' wants 'off' or 'on red green blue near far'");
    }
  } else if (keyword == "ambient") {
    if (!in.Arguments(4, 4)) return false;
    Environment& e = r.environment;
    if (e.ambientGiven) in.Fail("a second 'ambient'");
    e.ambientGiven = true;
    e.ambient = ColourAt(in, 1);
    e.ambientBrightness = in.Number(4, "brightness", 0, 400);
  } else if (keyword == "sun") {
    if (!in.Arguments(6, 6)) return false;
    Environment& e = r.environment;
    if (e.sunGiven) in.Fail("a second 'sun'");
    e.sunGiven = true;
    e.sun = ColourAt(in, 1);
    e.sunHeading = in.Number(4, "heading", 0, 359);
    e.sunPitch = in.Number(5, "pitch", 0, 90);
    e.sunBrightness = in.Number(6, "brightness", 0, 400);
  } else {
    in.Fail("unknown keyword '" + keyword + "'");
  }
  return in.Ok();
}

}  // namespace

// The text needs no closing zero, as only `size` bounds it. `error` may be null, and *out is left
// untouched on failure.
bool Read(const char* text, size_t size, const char* fileName, Recipe* out, std::string* error) {
  Recipe r;
  r.file = fileName ? fileName : "recipe";
  std::string fault;
  int line = 0;
  size_t at = 0;
  while (at < size && fault.empty()) {
    ++line;
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    const std::string raw(text + at, end - at);
    // Steps over the line feed. After a last line without one, `at` ends at size + 1, which also
    // stops the loop.
    at = end + 1;
    if (line > kMaxLines) {
      fault = "more than " + std::to_string(kMaxLines) + " lines";
      break;
    }
    // Must come before the parsing: ParseNumber works on a C string and would take a zero byte for
    // the end of the word, accepting whatever follows it.
    if (raw.find('\0') != std::string::npos) {
      fault = "a zero byte";
      break;
    }
    std::vector<std::string> words;
    if (!SplitWords(raw, &words, &fault)) break;
    if (words.empty()) continue;
    LineReader in(words, &fault);
    // The result can be ignored because a failure also sets `fault`, which ends the loop with
    // `line` still at the faulty line.
    ReadLine(in, line, r);
  }
  if (fault.empty()) {
    // What the whole recipe must hold.
    if (r.width == 0)
      fault = "no 'size'";
    else if (r.title.empty())
      fault = "no 'title'";
    else if (r.paint.empty())
      fault = "no 'paint' rule";
    else if (r.sides.size() < 2)
      fault = "fewer than two sides";
    else if (r.environment.sky.empty())
      fault = "no 'sky'";
    if (!fault.empty()) line = 0;
  }
  if (!fault.empty()) {
    if (error) *error = r.file + ":" + (line > 0 ? std::to_string(line) + ": " : std::string(" ")) + fault;
    return false;
  }
  *out = std::move(r);
  return true;
}

bool ReadFile(const char* path, Recipe* out, std::string* error) {
  // The resolved path serves only to open the file; messages carry the path as the caller gave it.
  const std::string real = win32::ResolvePath(path);
  std::ifstream in(real, std::ios::binary);
  if (!in) {
    if (error) *error = std::string(path) + ": cannot be opened";
    return false;
  }
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named text.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = std::string(path) + ": cannot be read";
    return false;
  }
  return Read(text.data(), text.size(), path, out, error);
}

}  // namespace recipe
