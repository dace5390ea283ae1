/*
 * Turns the words of a particle script into typed tokens and reads numbers, vectors, colours,
 * times and blend operations from them. Words go in through add_token, which sorts each into a
 * type; the parse methods then share one cursor over the token list. Each parse method expects the
 * cursor on the first token of its construct and, on success, leaves it on the token after, so
 * calls can follow one another directly. A malformed construct returns false after a message has
 * been passed to fail, and callers hand that false on without a second message.
 */
#include "Engine/ParticleEmitterTokenizer.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char PARTICLE_MSG_END_OF_FILE[] = "Unexpected end-of-file.";

namespace {

constexpr char kCharUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares as unsigned bytes after folding a to z only, so the order does not depend on the
// locale. A shorter word sorts before its extensions, as COLOR before COLORALPHA, because its
// terminator is the smallest value. It is constexpr so that the table order can be checked during
// the build with the same comparison the search uses.
constexpr int compare_upper(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(kCharUpper(*a));
    const unsigned char y = static_cast<unsigned char>(kCharUpper(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

}  // namespace

// Kept in search order, so that nothing ever sorts it at run time (the check below fails the
// build when an entry is added out of place).
constexpr ParticleKeyword particle_keywords[PARTICLE_KEYWORD_COUNT] = {
    {"(", PTOKEN_OPEN_PAREN},
    {")", PTOKEN_CLOSE_PAREN},
    {",", PTOKEN_COMMA},
    {"=", PTOKEN_EQUALS},
    {"ALPHAOP", PTOKEN_ALPHAOP},
    {"AT", PTOKEN_AT},
    {"COLOR", PTOKEN_COLOR},
    {"COLORALPHA", PTOKEN_NUMBER_EVENT},
    {"COLORBLUE", PTOKEN_NUMBER_EVENT},
    {"COLORGREEN", PTOKEN_NUMBER_EVENT},
    {"COLOROP", PTOKEN_COLOROP},
    {"COLORRED", PTOKEN_NUMBER_EVENT},
    {"DESTBLENDING", PTOKEN_NUMERIC_PROPERTY},
    {"EMITRADIUS", PTOKEN_VECTOR_PROPERTY},
    {"EMITRATE", PTOKEN_NUMERIC_PROPERTY},
    {"EVENTSEQUENCE", PTOKEN_EVENTSEQUENCE},
    {"EVENTTIMER", PTOKEN_NUMBER_EVENT},
    {"FADE", PTOKEN_FADE},
    {"FINAL", PTOKEN_FINAL},
    {"FOLLOWCAMERA", PTOKEN_NUMERIC_PROPERTY},
    {"GRAVITY", PTOKEN_VECTOR_PROPERTY},
    {"HAS_ROTATION", PTOKEN_NUMERIC_PROPERTY},
    {"INITIAL", PTOKEN_INITIAL},
    {"ISSMO", PTOKEN_NUMERIC_PROPERTY},
    {"LIFETIME", PTOKEN_NUMERIC_PROPERTY},
    {"LOOP", PTOKEN_NUMERIC_PROPERTY},
    {"MODEL", PTOKEN_MODEL},
    {"NUMPARTICLES", PTOKEN_NUMERIC_PROPERTY},
    {"OFFSET", PTOKEN_VECTOR_PROPERTY},
    {"ORIENTATION", PTOKEN_VECTOR_PROPERTY},
    {"ORIR", PTOKEN_NUMERIC_PROPERTY},
    {"PARTICLESYSTEM", PTOKEN_PARTICLESYSTEM},
    {"POSITION", PTOKEN_POSITION},
    {"RANDOM", PTOKEN_RANDOM},
    {"RCHANGE", PTOKEN_NUMERIC_PROPERTY},
    {"RGBA", PTOKEN_RGBA},
    {"ROTATION_AXIS", PTOKEN_VECTOR_PROPERTY},
    {"ROTATION_CENTER", PTOKEN_VECTOR_PROPERTY},
    {"ROTATION_SPEED", PTOKEN_NUMERIC_PROPERTY},
    {"SELFROTATION", PTOKEN_NUMERIC_PROPERTY},
    {"SELFROTAXIS", PTOKEN_VECTOR_PROPERTY},
    {"SELFROTSPEED", PTOKEN_NUMERIC_PROPERTY},
    {"SIZE", PTOKEN_NUMBER_EVENT},
    {"SO", PTOKEN_SO},
    {"SOURCEBLENDING", PTOKEN_NUMERIC_PROPERTY},
    {"SPAWNDIR", PTOKEN_VECTOR_PROPERTY},
    {"TEXTURE", PTOKEN_TEXTURE},
    {"TEXTURENUMBER", PTOKEN_NUMERIC_PROPERTY},
    {"TEXTUREPERIOD", PTOKEN_NUMERIC_PROPERTY},
    {"TIMEDELAY", PTOKEN_NUMERIC_PROPERTY},
    {"VELOCITY", PTOKEN_VELOCITY},
    {"VELOCITYX", PTOKEN_NUMBER_EVENT},
    {"VELOCITYY", PTOKEN_NUMBER_EVENT},
    {"VELOCITYZ", PTOKEN_NUMBER_EVENT},
    {"XYZ", PTOKEN_XYZ},
    {"{", PTOKEN_OPEN_BRACE},
    {"}", PTOKEN_CLOSE_BRACE},
};

namespace {

// Checking neighbours is enough, since the order carries over from pair to pair. Equal neighbours
// fail too, so a search can match one entry at most.
constexpr bool keywords_sorted() {
  for (int i = 1; i < PARTICLE_KEYWORD_COUNT; ++i)
    if (compare_upper(particle_keywords[i - 1].text, particle_keywords[i].text) >= 0) return false;
  return true;
}
static_assert(keywords_sorted(), "the keyword table must stay sorted ignoring case, without doubles");

const char kMsgRandomOrNumber[] = "Expecting either Random(...) or a number value.";
const char kMsgRandomOpen[] = "Expecting opening paren after Random keyword.";
const char kMsgRandomFirst[] = "Expecting first number within Random(...).";
const char kMsgRandomComma[] = "Expecting comma within Random(...).";
const char kMsgRandomSecond[] = "Expecting second number within Random(...).";
const char kMsgRandomClose[] = "Missing close paren on Random(...).";
const char kMsgXyz[] = "Expecting XYZ(...)!";
const char kMsgXyzOpen[] = "Expecting ( after XYZ!";
const char kMsgVectorComma[] = "Vector components must be seperated by a comma.";
const char kMsgVectorClose[] = "Expecting ) to close vector.";
const char kMsgRgba[] = "Expecting RGBA(...)!";
const char kMsgRgbaOpen[] = "Expecting ( after RGBA!";
const char kMsgColorComma[] = "Color components must be seperated by a comma.";
const char kMsgFadeSo[] = "Expecting \"so\" after \"fade\".";
const char kMsgFadeInitial[] = "Cannot use \"fade so\" modifier on \"initial\" times.";
const char kMsgTime[] = "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"";
const char kMsgColorOp[] = "Expecting color op mode (COLOR_MODULATE, COLOR_VERTEX or COLOR_TEXTURE).";
const char kMsgColorOpInvalid[] = "Invalid color op mode!";
const char kMsgAlphaOp[] = "Expecting alpha op mode (ALPHA_MODULATE, ALPHA_VERTEX or ALPHA_TEXTURE).";
const char kMsgAlphaOpInvalid[] = "Invalid alpha op mode!";

// The prefix must be given in capitals, as only the text is folded. A text shorter than the prefix
// fails at its terminator, before anything beyond it is read.
bool prefix_ignoring_case(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (kCharUpper(*text) != *prefix) return false;
  return true;
}

bool is(const Token* t, int type) { return t && t->type == type; }

// How a tuple such as XYZ(...) or RGBA(...) is named, and what is said when it is malformed.
struct TupleWords {
  ParticleTokenType keyword;
  const char* missing;
  const char* open;
  const char* comma;
};

const TupleWords kXyzWords = {PTOKEN_XYZ, kMsgXyz, kMsgXyzOpen, kMsgVectorComma};
const TupleWords kRgbaWords = {PTOKEN_RGBA, kMsgRgba, kMsgRgbaOpen, kMsgColorComma};

// The tuple's `count` numbers (each a number or a Random range); the cursor is left on its
// closing parenthesis.
bool parse_tuple(ParticleEmitterTokenizer& p, const TupleWords& words, int count, float ranges[][2]) {
  Token* t = p.current_token();
  if (!t) return p.fail(PARTICLE_MSG_END_OF_FILE);
  if (t->type != words.keyword) return p.fail(words.missing);
  if (!(t = p.next_token())) return false;
  if (t->type != PTOKEN_OPEN_PAREN) return p.fail(words.open);
  // Each pass first steps off the opening parenthesis or the comma, then parse_number leaves the
  // cursor on whatever follows the number. That token must be a comma, or the closing parenthesis
  // after the last component, so both too few and too many components are refused.
  for (int i = 0; i < count; ++i) {
    if (!p.next_token() || !p.parse_number(ranges[i])) return false;
    const bool last = i == count - 1;
    if (!is(p.current_token(), last ? PTOKEN_CLOSE_PAREN : PTOKEN_COMMA))
      return p.fail(last ? kMsgVectorClose : words.comma);
  }
  return true;
}

}  // namespace

int compare_keyword_text(const char* a, const char* b) { return compare_upper(a, b); }

// Keeps the whole part of the value modulo 256: 300 gives 44, 255.9 gives 255 and -1 gives 255.
// Infinities and NaN give 0.
uint8_t particle_low_byte(float value) {
  if (!std::isfinite(value)) return 0;
  // Reduced before the cast, because converting a floating value outside the range of uint8_t is
  // undefined. fmod keeps the sign of its argument, hence the correction for negative values.
  double m = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
  if (m < 0) m += 256.0;
  return static_cast<uint8_t>(m);
}

ParticleEmitterTokenizer::ParticleEmitterTokenizer() : tokens(sizeof(Token), 30, 0) {}

ParticleEmitterTokenizer::~ParticleEmitterTokenizer() = default;

// Null and empty texts add nothing. The token holds the pointer it is given, so the text must stay
// valid for as long as the tokens are read.
void ParticleEmitterTokenizer::add_token(const char* text, int line) {
  if (!text || !*text) return;
  const Token token = {text, classify(text), line};
  tokens.append(&token);
}

// The first character decides for numbers and quoted texts, so "12abc" and a lone "-" both count
// as numbers; number_value later settles what they are worth. Words that match nothing become
// PTOKEN_UNKNOWN without an error here, and are refused where a parse method expects something
// else.
int ParticleEmitterTokenizer::classify(const char* text) {
  const char first = text[0];
  if ((first >= '0' && first <= '9') || first == '-') return PTOKEN_NUMBER;
  if (first == '"') return PTOKEN_QUOTED;
  // Any word with this prefix gets the type, even one that names no operation; parse_color_op and
  // parse_alpha_op check the full name. The plain keyword COLOR has no underscore and goes on to
  // the table.
  if (prefix_ignoring_case(text, "COLOR_")) return PTOKEN_COLOR_OP_NAME;
  if (prefix_ignoring_case(text, "ALPHA_")) return PTOKEN_ALPHA_OP_NAME;
  int lo = 0, hi = PARTICLE_KEYWORD_COUNT - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = compare_upper(text, particle_keywords[mid].text);
    if (c == 0) return particle_keywords[mid].type;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return PTOKEN_UNKNOWN;
}

// Reads the longest decimal number at the start of the text and ignores the rest: "12abc" gives
// 12, and a text without digits, such as "-", gives 0.
float ParticleEmitterTokenizer::number_value(const char* text) {
  // Only the decimal form counts: "inf", "nan" and hexadecimal texts are no numbers here.
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
  }
  if (!digits) return 0.0f;
  // The exponent is taken only when at least one digit follows it, so "1.5e" and "1.5e+" are both
  // read as 1.5.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // strtod gets a copy of just the scanned characters; given the whole text it would also accept
  // forms such as "0x10", which must count as 0 here. The extra byte is for the terminator.
  char number[TOKENIZER_MAX_TOKEN + 1];
  size_t n = static_cast<size_t>(p - text);
  if (n > TOKENIZER_MAX_TOKEN) n = TOKENIZER_MAX_TOKEN;
  std::memcpy(number, text, n);
  number[n] = '\0';
  const double v = std::strtod(number, nullptr);
  // Holds the result within the finite float range, so "1e99" gives FLT_MAX and no infinity
  // reaches the callers.
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// The cursor counts from 1. With five tokens, a step from 4 to 5 succeeds, while a step from 5
// fails and does not advance it. An empty list always fails.
Token* ParticleEmitterTokenizer::next_token() {
  if (tokens.cursor < 1 || tokens.cursor >= tokens.count) {
    fail(PARTICLE_MSG_END_OF_FILE);
    return nullptr;
  }
  ++tokens.cursor;
  return current_token();
}

// Reads a plain number as a range with equal ends, or Random(low, high) with the ends in the order
// written; they are not sorted. A malformed range leaves the output untouched. A token must follow
// the number, so one that ends the script fails, though its range has already been written.
bool ParticleEmitterTokenizer::parse_number(float range[2]) {
  Token* t = current_token();
  if (!t) return fail(PARTICLE_MSG_END_OF_FILE);
  if (t->type == PTOKEN_NUMBER) {
    range[0] = range[1] = number_value(t->text);
    return next_token() != nullptr;
  }
  if (t->type != PTOKEN_RANDOM) return fail(kMsgRandomOrNumber);
  if (!(t = next_token())) return false;
  if (t->type != PTOKEN_OPEN_PAREN) return fail(kMsgRandomOpen);
  if (!(t = next_token())) return false;
  if (t->type != PTOKEN_NUMBER) return fail(kMsgRandomFirst);
  const float low = number_value(t->text);
  if (!(t = next_token())) return false;
  if (t->type != PTOKEN_COMMA) return fail(kMsgRandomComma);
  if (!(t = next_token())) return false;
  if (t->type != PTOKEN_NUMBER) return fail(kMsgRandomSecond);
  const float high = number_value(t->text);
  if (!(t = next_token())) return false;
  if (t->type != PTOKEN_CLOSE_PAREN) return fail(kMsgRandomClose);
  range[0] = low;
  range[1] = high;
  return next_token() != nullptr;
}

// Regroups the ranges by end rather than by axis: XYZ(1, Random(2, 3), 4) gives low (1, 2, 4) and
// high (1, 3, 4).
bool ParticleEmitterTokenizer::parse_vector(D3DVECTOR& low, D3DVECTOR& high) {
  float c[3][2];
  if (!parse_tuple(*this, kXyzWords, 3, c)) return false;
  low = {c[0][0], c[1][0], c[2][0]};
  high = {c[0][1], c[1][1], c[2][1]};
  return next_token() != nullptr;
}

bool ParticleEmitterTokenizer::parse_color(uint8_t low[4], uint8_t high[4]) {
  float c[4][2];
  if (!parse_tuple(*this, kRgbaWords, 4, c)) return false;
  for (int i = 0; i < 4; ++i) {
    low[i] = particle_low_byte(c[i][0]);
    high[i] = particle_low_byte(c[i][1]);
  }
  return next_token() != nullptr;
}

// Accepts "at" with a number or Random range, "initial" or "final"; the last two take the times
// passed in, as a range with equal ends. "fade so" may come before "at" and "final" only. The fade
// flag is cleared first, so it never keeps a value from an earlier call.
bool ParticleEmitterTokenizer::parse_time(float range[2], uint8_t& fade, float initial_time, float final_time) {
  fade = 0;
  Token* t = current_token();
  if (!t) return fail(PARTICLE_MSG_END_OF_FILE);
  if (t->type == PTOKEN_FADE) {
    if (!(t = next_token())) return false;
    if (t->type != PTOKEN_SO) return fail(kMsgFadeSo);
    fade = 1;
    if (!(t = next_token())) return false;
  }
  switch (t->type) {
    case PTOKEN_AT: return next_token() && parse_number(range);
    case PTOKEN_INITIAL:
      if (fade) return fail(kMsgFadeInitial);
      range[0] = range[1] = initial_time;
      return next_token() != nullptr;
    case PTOKEN_FINAL: range[0] = range[1] = final_time; return next_token() != nullptr;
    default: return fail(kMsgTime);
  }
}

namespace {

// Names of an op in value order; unknown names give -1.
int find_op(const char* text, const char* const names[3]) {
  for (int i = 0; i < 3; ++i)
    if (compare_upper(text, names[i]) == 0) return i;
  return -1;
}

}  // namespace

// The result is the position of the name in kNames, so the order of that list fixes the values.
// The operation is left unchanged when the name is missing or unknown.
bool ParticleEmitterTokenizer::parse_color_op(int32_t& op) {
  static const char* const kNames[3] = {"COLOR_MODULATE", "COLOR_VERTEX", "COLOR_TEXTURE"};
  const Token* t = current_token();
  if (!t) return fail(PARTICLE_MSG_END_OF_FILE);
  if (t->type != PTOKEN_COLOR_OP_NAME) return fail(kMsgColorOp);
  const int i = find_op(t->text, kNames);
  if (i < 0) return fail(kMsgColorOpInvalid);
  op = i;  // 0, 1, 2
  return next_token() != nullptr;
}

bool ParticleEmitterTokenizer::parse_alpha_op(int32_t& op) {
  static const char* const kNames[3] = {"ALPHA_MODULATE", "ALPHA_VERTEX", "ALPHA_TEXTURE"};
  const Token* t = current_token();
  if (!t) return fail(PARTICLE_MSG_END_OF_FILE);
  if (t->type != PTOKEN_ALPHA_OP_NAME) return fail(kMsgAlphaOp);
  const int i = find_op(t->text, kNames);
  if (i < 0) return fail(kMsgAlphaOpInvalid);
  // Multiplying by 16 puts the value in bits that the colour operations, 0 to 2, do not use:
  // ALPHA_TEXTURE is at index 2 and gives 32.
  op = i * 16;  // 0, 16, 32
  return next_token() != nullptr;
}
