/*
 * Runs script text through ParticleEmitterTokenizer and checks both of its layers. The first cuts
 * the text into tokens with a type and a line; the second, the parse_ readers, takes numbers,
 * vectors, colours, times and blend modes from the token list through a shared cursor. scan() and
 * texts() serve the first layer by copying the list out, and Reader serves the second by placing
 * the cursor on the first token. A reader that succeeds leaves the cursor behind its value, and
 * one that fails leaves its message in error.
 */
#include "Engine/ParticleEmitterTokenizer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Compares by value, so that whole token lists can be checked with one EXPECT_EQ.
struct Scanned {
  std::string text;
  int type;
  int line;
  bool operator==(const Scanned& o) const { return text == o.text && type == o.type && line == o.line; }
};

// The token list counts from 1 and gives out untyped pointers, hence the cast. The texts are
// copied into strings because the tokenizer, and its list with it, is gone when this returns.
std::vector<Scanned> scan(const std::string& source) {
  ParticleEmitterTokenizer tokenizer;
  tokenizer.tokenize(source.c_str());
  std::vector<Scanned> out;
  for (int i = 1; i <= tokenizer.token_count(); ++i) {
    const auto* t = static_cast<const Token*>(tokenizer.tokens.element(i));
    out.push_back({t->text, t->type, t->line});
  }
  return out;
}

std::vector<std::string> texts(const std::string& source) {
  std::vector<std::string> out;
  for (const Scanned& s : scan(source)) out.push_back(s.text);
  return out;
}

using Texts = std::vector<std::string>;

// Parentheses, braces, commas and colons end a word, but an equals sign does not: SIZE=2 stays one
// token, and "=" is a token of its own when blanks surround it. Two slashes start a comment even
// directly after a word, while a single one is a token. A quoted text keeps its quotes, blanks and
// line feeds, and without a closing quote it runs to the end of the source.
TEST(ParticleTokenizer, CutsWordsPunctuationQuotesAndComments) {
  struct Case {
    const char* source;
    Texts tokens;
  } cases[] = {
      {"", {}},
      {"  \t\r\n // only a comment\n   ", {}},
      {"SIZE=2", {"SIZE=2"}},
      {"SIZE = 2", {"SIZE", "=", "2"}},
      {"RANDOM(0.5, 1)", {"RANDOM", "(", "0.5", ",", "1", ")"}},
      {"RANDOM ( 0.5 , 1 )", {"RANDOM", "(", "0.5", ",", "1", ")"}},
      {"XYZ(1,2,3)", {"XYZ", "(", "1", ",", "2", ",", "3", ")"}},
      {"1.00// note\n{", {"1.00", "{"}},
      {"a // last line without a line feed", {"a"}},
      {"a/b:c", {"a", "/", "b", ":", "c"}},
      {"{x}", {"{", "x", "}"}},
      {"name\"quoted, with blanks\nand a line\"after", {"name", "\"quoted, with blanks\nand a line\"", "after"}},
      {"\"open to the end", {"\"open to the end"}},
      {"\"\"", {"\"\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.source), c.tokens) << c.source;
}

// The first character decides for numbers: a digit or a minus sign is enough, so "-" alone counts
// as a number and ".5" does not. Keywords must match in full, so "colo" stays unknown although
// longer keywords begin with it.
TEST(ParticleTokenizer, ClassifiesThroughTheKeywordTableIgnoringCase) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {
      {"12", PTOKEN_NUMBER},
      {"-", PTOKEN_NUMBER},
      {"-3.5", PTOKEN_NUMBER},
      {".5", PTOKEN_UNKNOWN},
      {"\"x\"", PTOKEN_QUOTED},
      {"=", PTOKEN_EQUALS},
      {",", PTOKEN_COMMA},
      {"(", PTOKEN_OPEN_PAREN},
      {")", PTOKEN_CLOSE_PAREN},
      {"{", PTOKEN_OPEN_BRACE},
      {"}", PTOKEN_CLOSE_BRACE},
      {":", PTOKEN_UNKNOWN},
      {"/", PTOKEN_UNKNOWN},
      {"particlesystem", PTOKEN_PARTICLESYSTEM},
      {"ParticleSystem", PTOKEN_PARTICLESYSTEM},
      {"EventSequence", PTOKEN_EVENTSEQUENCE},
      {"random", PTOKEN_RANDOM},
      {"xyz", PTOKEN_XYZ},
      {"Rgba", PTOKEN_RGBA},
      {"texture", PTOKEN_TEXTURE},
      {"model", PTOKEN_MODEL},
      {"fade", PTOKEN_FADE},
      {"so", PTOKEN_SO},
      {"at", PTOKEN_AT},
      {"initial", PTOKEN_INITIAL},
      {"final", PTOKEN_FINAL},
      {"color_modulate", PTOKEN_COLOR_OP_NAME},
      {"COLOR_ALPHA", PTOKEN_COLOR_OP_NAME},
      {"Alpha_Texture", PTOKEN_ALPHA_OP_NAME},
      {"position", PTOKEN_POSITION},
      {"numParticles", PTOKEN_NUMERIC_PROPERTY},
      {"rotation_speed", PTOKEN_NUMERIC_PROPERTY},
      {"has_rotation", PTOKEN_NUMERIC_PROPERTY},
      {"rotation_axis", PTOKEN_VECTOR_PROPERTY},
      {"offset", PTOKEN_VECTOR_PROPERTY},
      {"colorop", PTOKEN_COLOROP},
      {"alphaop", PTOKEN_ALPHAOP},
      {"coloralpha", PTOKEN_NUMBER_EVENT},
      {"EventTimer", PTOKEN_NUMBER_EVENT},
      {"size", PTOKEN_NUMBER_EVENT},
      {"velocity", PTOKEN_VELOCITY},
      {"velocityz", PTOKEN_NUMBER_EVENT},
      {"color", PTOKEN_COLOR},
      {"colo", PTOKEN_UNKNOWN},
      {"SIZE=2", PTOKEN_UNKNOWN},
      {"{}", PTOKEN_UNKNOWN},
      {"zzz", PTOKEN_UNKNOWN},
      {"(((", PTOKEN_UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParticleEmitterTokenizer::classify(c.text), c.type) << c.text;
  // Every keyword of the table is found by its own text.
  for (const ParticleKeyword& k : particle_keywords) EXPECT_EQ(ParticleEmitterTokenizer::classify(k.text), k.type);
}

TEST(ParticleTokenizer, TokensCarryTheLineOfTheirLastCharacter) {
  const std::vector<Scanned> got = scan("a\n\nb c\n\"x\ny\" // z\nd");
  const std::vector<Scanned> want = {{"a", PTOKEN_UNKNOWN, 1},
                                     {"b", PTOKEN_UNKNOWN, 3},
                                     {"c", PTOKEN_UNKNOWN, 3},
                                     {"\"x\ny\"", PTOKEN_QUOTED, 5},
                                     {"d", PTOKEN_UNKNOWN, 6}};
  EXPECT_EQ(got, want);
}

// Characters beyond the limit are dropped, not turned into another token; otherwise there would be
// more than four here. The opening quote counts toward the limit, which leaves room for one q
// less, and the closing quote is lost with the rest.
TEST(ParticleTokenizer, LongTokensAreCutAndTheNextTokenStartsWhereItShould) {
  const std::string word(300, 'w');
  const std::string quoted = "\"" + std::string(5000, 'q') + "\"";
  const Texts got = texts(word + " next " + quoted + " after");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], std::string(TOKENIZER_MAX_TOKEN, 'w'));
  EXPECT_EQ(got[1], "next");
  EXPECT_EQ(got[2], "\"" + std::string(TOKENIZER_MAX_TOKEN - 1, 'q'));
  EXPECT_EQ(got[3], "after");
}

// Reading stops at the first character that no longer fits a decimal number: "3e" gives 3 because
// its exponent has no digits, and "0x10" gives the 0 before the x. Infinity and not-a-number
// spellings yield 0, and a value too large for a float is held at the largest finite one, so the
// result is always finite in these cases.
TEST(ParticleTokenizer, NumberValuesReadTheLeadingDecimalNumberOnly) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"1.5", 1.5f},      {"-", 0.0f},          {"-2e3", -2000.0f}, {"1.5abc", 1.5f}, {"3e", 3.0f},
      {"-.5", -0.5f},     {"0x10", 0.0f},       {"-inf", 0.0f},     {"-nan", 0.0f},   {"7.", 7.0f},
      {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX}, {"1e-999", 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(ParticleEmitterTokenizer::number_value(c.text), c.value) << c.text;
}

// A tokenizer over a text with its cursor on the first token.
struct Reader {
  ParticleEmitterTokenizer t;
  // The cursor is set explicitly after tokenizing, since the readers start from wherever it
  // stands.
  explicit Reader(const char* text) {
    t.tokenize(text);
    t.rewind();
  }
  // Gives a readable stand-by text at the end of the list, so a cursor gone too far shows as a
  // failed comparison instead of a null access.
  std::string current() const { return t.current_token() ? t.current_token()->text : "(none)"; }
};

// The word "next" behind each value is needed for more than checking the cursor: a value that ends
// the text makes its reader fail with the end-of-file message.
TEST(ParticleTokenizer, ValueReadersGiveRangesAndLeaveTheCursorAfterTheValue) {
  {
    Reader r("RANDOM ( 2 , 1 ) next");
    float range[2];
    ASSERT_TRUE(r.t.parse_number(range));
    EXPECT_EQ(range[0], 2.0f);  // no reordering
    EXPECT_EQ(range[1], 1.0f);
    EXPECT_EQ(r.current(), "next");
  }
  {
    // A plain component is written to both ends, so low and high differ just in y, where RANDOM
    // stands.
    Reader r("XYZ(1, RANDOM(2, 3), -4) next");
    D3DVECTOR low, high;
    ASSERT_TRUE(r.t.parse_vector(low, high));
    EXPECT_EQ(low.x, 1.0f);
    EXPECT_EQ(low.y, 2.0f);
    EXPECT_EQ(low.z, -4.0f);
    EXPECT_EQ(high.x, 1.0f);
    EXPECT_EQ(high.y, 3.0f);
    EXPECT_EQ(high.z, -4.0f);
    EXPECT_EQ(r.current(), "next");
  }
  {
    // Channels lose their fraction and keep 8 bits: 300 - 256 = 44, -1 becomes 255, and 255.9
    // becomes 255. The ends of RANDOM(255.9, 0) stay in their written order. For 1e30 no result is
    // fixed; it must just not stop the reader.
    Reader r("RGBA(300, -1, RANDOM(255.9, 0), 1e30) next");
    uint8_t low[4], high[4];
    ASSERT_TRUE(r.t.parse_color(low, high));
    EXPECT_EQ(low[0], 44);  // 300 keeps its low 8 bits
    EXPECT_EQ(low[1], 255);
    EXPECT_EQ(low[2], 255);
    EXPECT_EQ(high[2], 0);
    EXPECT_EQ(r.current(), "next");
  }
  {
    float range[2];
    // Starts at a value that is neither 0 nor 1, so the first check proves that the reader wrote
    // it.
    uint8_t fade = 9;
    Reader at("fade so at RANDOM(1, 2) next");
    // The last two arguments are the times that "initial" and "final" stand for, here 0 and 7. An
    // "at" time ignores both.
    ASSERT_TRUE(at.t.parse_time(range, fade, 0.0f, 7.0f));
    EXPECT_EQ(fade, 1);
    EXPECT_EQ(range[0], 1.0f);
    EXPECT_EQ(range[1], 2.0f);
    Reader initial("initial next");
    ASSERT_TRUE(initial.t.parse_time(range, fade, 0.0f, 7.0f));
    EXPECT_EQ(fade, 0);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.0f);
    Reader final_time("FADE SO FINAL next");
    ASSERT_TRUE(final_time.t.parse_time(range, fade, 0.0f, 7.0f));
    EXPECT_EQ(fade, 1);
    EXPECT_EQ(range[0], 7.0f);
    EXPECT_EQ(range[1], 7.0f);
    EXPECT_EQ(final_time.current(), "next");
  }
  {
    int32_t op = -1;
    // Two readers in a row on one cursor: the second finds its word only if the first moved on by
    // exactly one token.
    Reader c("color_texture alpha_vertex next");
    ASSERT_TRUE(c.t.parse_color_op(op));
    EXPECT_EQ(op, PARTICLE_COLOR_TEXTURE);
    ASSERT_TRUE(c.t.parse_alpha_op(op));
    EXPECT_EQ(op, PARTICLE_ALPHA_VERTEX);
    EXPECT_EQ(c.current(), "next");
  }
}

// Many texts end in a spare x. Without it a reader could run out of tokens first and report the
// end of the file instead of the error meant. The vector case with a broken RANDOM shows that a
// failing number keeps its own message rather than getting one about vectors.
TEST(ParticleTokenizer, ValueReadersFailWithTheirMessages) {
  enum Kind { NUMBER, VECTOR, COLOR, TIME, COLOR_OP, ALPHA_OP };
  struct Case {
    Kind kind;
    const char* text;
    const char* message;
  } cases[] = {
      {NUMBER, "x", "Expecting either Random(...) or a number value."},
      {NUMBER, "RANDOM 1", "Expecting opening paren after Random keyword."},
      {NUMBER, "RANDOM(x", "Expecting first number within Random(...)."},
      {NUMBER, "RANDOM(1 2", "Expecting comma within Random(...)."},
      {NUMBER, "RANDOM(1, x", "Expecting second number within Random(...)."},
      {NUMBER, "RANDOM(1, 2 x", "Missing close paren on Random(...)."},
      {NUMBER, "RANDOM(1, 2)", "Unexpected end-of-file."},
      {NUMBER, "5", "Unexpected end-of-file."},
      {NUMBER, "RANDOM(1,", "Unexpected end-of-file."},
      {VECTOR, "ABC(1,2,3) x", "Expecting XYZ(...)!"},
      {VECTOR, "XYZ 1", "Expecting ( after XYZ!"},
      {VECTOR, "XYZ(1 2 3) x", "Vector components must be seperated by a comma."},
      {VECTOR, "XYZ(1, 2, 3 x", "Expecting ) to close vector."},
      {VECTOR, "XYZ(1, RANDOM 2, 3) x", "Expecting opening paren after Random keyword."},
      {COLOR, "RGB(1,2,3,4) x", "Expecting RGBA(...)!"},
      {COLOR, "RGBA 1", "Expecting ( after RGBA!"},
      {COLOR, "RGBA(1, 2, 3 4) x", "Color components must be seperated by a comma."},
      {COLOR, "RGBA(1, 2, 3, 4 x", "Expecting ) to close vector."},
      {TIME, "FADE AT 1 x", "Expecting \"so\" after \"fade\"."},
      {TIME, "FADE SO INITIAL x", "Cannot use \"fade so\" modifier on \"initial\" times."},
      {TIME, "SIZE = 1", "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
      {TIME, "FADE SO", "Unexpected end-of-file."},
      {COLOR_OP, "ALPHA_VERTEX x", "Expecting color op mode (COLOR_MODULATE, COLOR_VERTEX or COLOR_TEXTURE)."},
      {COLOR_OP, "COLOR_ALPHA x", "Invalid color op mode!"},
      {ALPHA_OP, "COLOR_VERTEX x", "Expecting alpha op mode (ALPHA_MODULATE, ALPHA_VERTEX or ALPHA_TEXTURE)."},
      {ALPHA_OP, "ALPHA_BLEND x", "Invalid alpha op mode!"},
  };
  for (const Case& c : cases) {
    Reader r(c.text);
    float range[2];
    D3DVECTOR low, high;
    uint8_t cl[4], ch[4], fade;
    int32_t op;
    // Starts as true so that a kind without a branch in the switch would fail the check below.
    bool ok = true;
    switch (c.kind) {
      case NUMBER: ok = r.t.parse_number(range); break;
      case VECTOR: ok = r.t.parse_vector(low, high); break;
      case COLOR: ok = r.t.parse_color(cl, ch); break;
      // The initial and final times can be anything here, because no case gets as far as using a
      // result.
      case TIME: ok = r.t.parse_time(range, fade, 0, 0); break;
      case COLOR_OP: ok = r.t.parse_color_op(op); break;
      case ALPHA_OP: ok = r.t.parse_alpha_op(op); break;
    }
    EXPECT_FALSE(ok) << c.text;
    ASSERT_NE(r.t.error, nullptr) << c.text;
    EXPECT_STREQ(r.t.error, c.message) << c.text;
  }
}

// With no tokens at all, rewinding leaves no current token; both accessors must return null, and a
// reader must turn that into an ordinary error.
TEST(ParticleTokenizer, ReadersOnAnEmptyListReportTheEndOfTheText) {
  Reader r("");
  float range[2];
  EXPECT_EQ(r.t.current_token(), nullptr);
  EXPECT_EQ(r.t.next_token(), nullptr);
  EXPECT_FALSE(r.t.parse_number(range));
  EXPECT_STREQ(r.t.error, "Unexpected end-of-file.");
}

}  // namespace QM_FILE_LOCAL
