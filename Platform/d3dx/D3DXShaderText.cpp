/*
 * Reads the text forms of shaders, a whole program or a file of fragments, into records, and
 * writes single declarations back as text. Both parsers split the text into numbered lines, break
 * each '@' line into tokens and pass those to the same helpers for types, constants and variables,
 * while GLSL is carried over untouched. Errors come back as a false result and a message that
 * begins with the line number. For a program, registers are given out last, when the profile's
 * limits and the complete list of constants are known; fragment constants get none here. The text
 * that constant_line and variable_line build follows the syntax that the parsers accept.
 */
#include "Platform/d3dx/D3DXShaderText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace d3dx {
namespace {

// The text has no line ending. The number counts from 1 in the source and stays with the line, so
// that messages are right wherever the line is used.
struct Line {
  std::string text;
  int number;
};

// The loop runs one step past the text so that a last line without a newline is stored too. Both
// "\n" and "\r\n" end a line.
std::vector<Line> split_lines(const char* text, size_t length) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == '\n') {
      size_t end = i;
      if (end > start && text[end - 1] == '\r') --end;
      lines.push_back({std::string(text + start, end - start), number++});
      start = i + 1;
    }
  }
  // A final newline ends the last line and does not start another: "a\nb\n" gives two lines. Empty
  // text still gives one empty line.
  if (!lines.empty() && lines.back().text.empty() && length && text[length - 1] == '\n') lines.pop_back();
  return lines;
}

// Both ends stop at each other, so a string of nothing but spaces comes out empty.
std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Both tests look at the first characters, so they expect trimmed text.
bool is_header(const std::string& t) { return !t.empty() && t[0] == '@'; }
bool is_ignorable(const std::string& t) { return t.empty() || t.compare(0, 2, "//") == 0; }

std::string fail_text(int line, const std::string& message) { return std::to_string(line) + ": error: " + message; }

// The point and the signs are included so that a number such as -1.5e+3 stays one token;
// valid_name later keeps them out of names.
bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+';
}

// Words and the punctuation : = [ ] , of one header line, with macros replaced.
std::vector<std::string> tokens(const std::string& s, const std::vector<ShaderMacro>& macros) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == ':' || c == '=' || c == '[' || c == ']' || c == ',') {
      out.push_back(std::string(1, c));
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      break;  // a comment ends the line
    } else {
      size_t j = i;
      while (j < s.size() && word_char(s[j])) ++j;
      if (j == i) j = i + 1;  // a stray character is a token of its own, and an error later
      std::string word = s.substr(i, j - i);
      bool replaced = false;
      // Searched from the back, so a later definition of the same name wins.
      for (auto m = macros.rbegin(); m != macros.rend() && !replaced; ++m) {
        if (m->name == word) {
          // The value is split without macros, so a macro named inside another's value is not
          // replaced, and one that names itself cannot recurse without end. A value may give
          // several tokens, or none if it is empty.
          const std::vector<std::string> value = tokens(m->value, {});
          out.insert(out.end(), value.begin(), value.end());
          replaced = true;
        }
      }
      if (!replaced) out.push_back(word);
      i = j;
    }
  }
  return out;
}

// Accepts what GLSL can declare: letters, digits and underscores, no digit in front, and not the
// gl_ prefix, which the language reserves.
bool valid_name(const std::string& n) {
  if (n.empty() || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return n.compare(0, 3, "gl_") != 0;
}

// Sets rows and columns as well as the base type, because register counts and the number of
// defaults are worked out from them. A vector is one column: vec3 has 3 rows and 1 column. Types
// beyond those tested here, such as bvec2, are refused.
bool parse_type(const std::string& word, ShaderType* t) {
  t->glsl = word;
  t->rows = t->columns = 1;
  t->matrix = false;
  if (word == "float") {
    t->base = BaseType::Float;
    return true;
  }
  if (word == "int") {
    t->base = BaseType::Int;
    return true;
  }
  if (word == "bool") {
    t->base = BaseType::Bool;
    return true;
  }
  if (word == "sampler2D") {
    t->base = BaseType::Sampler2D;
    return true;
  }
  if (word == "sampler3D") {
    t->base = BaseType::Sampler3D;
    return true;
  }
  if (word == "samplerCube") {
    t->base = BaseType::SamplerCube;
    return true;
  }
  if (word.size() == 4 && (word.compare(0, 3, "vec") == 0) && word[3] >= '2' && word[3] <= '4') {
    t->base = BaseType::Float;
    t->rows = static_cast<UINT>(word[3] - '0');
    return true;
  }
  if (word.size() == 5 && word.compare(0, 4, "ivec") == 0 && word[4] >= '2' && word[4] <= '4') {
    t->base = BaseType::Int;
    t->rows = static_cast<UINT>(word[4] - '0');
    return true;
  }
  if (word.compare(0, 3, "mat") == 0) {
    UINT c = 0, r = 0;
    if (word.size() == 4 && word[3] >= '2' && word[3] <= '4') {
      // GLSL names the columns first: mat3x2 has 3 columns of 2 rows. Mixing them up would give
      // the wrong number of registers, since a matrix takes one per column.
      c = r = static_cast<UINT>(word[3] - '0');
    } else if (word.size() == 6 && word[4] == 'x' && word[3] >= '2' && word[3] <= '4' && word[5] >= '2' &&
               word[5] <= '4') {
      c = static_cast<UINT>(word[3] - '0');
      r = static_cast<UINT>(word[5] - '0');
    } else {
      return false;
    }
    t->base = BaseType::Float;
    t->matrix = true;
    t->columns = c;
    t->rows = r;
    return true;
  }
  return false;
}

// The base type alone decides the set, so a matrix goes with float. What is left over after int,
// bool and float are the samplers.
RegisterSet set_of(const ShaderType& t) {
  switch (t.base) {
    case BaseType::Int: return RegisterSet::Int4;
    case BaseType::Bool: return RegisterSet::Bool;
    case BaseType::Float: return RegisterSet::Float4;
    default: return RegisterSet::Sampler;
  }
}

// These letters are both demanded by parse_uniform and written by constant_line, so a change here
// alters the syntax in both directions.
char set_letter(RegisterSet s) {
  switch (s) {
    case RegisterSet::Bool: return 'b';
    case RegisterSet::Int4: return 'i';
    case RegisterSet::Float4: return 'c';
    default: return 's';
  }
}

// Limits come float, int, bool, sampler.
int limit_index(RegisterSet s) {
  // This order must match the limits in the table of shader_profile, as assign_registers uses the
  // index for both.
  switch (s) {
    case RegisterSet::Float4: return 0;
    case RegisterSet::Int4: return 1;
    case RegisterSet::Bool: return 2;
    default: return 3;
  }
}

// Values of int and bool constants also become floats: true is 1 and false is 0.
bool parse_number(const std::string& w, float* v) {
  if (w == "true") {
    *v = 1.0f;
    return true;
  }
  if (w == "false") {
    *v = 0.0f;
    return true;
  }
  char* end = nullptr;
  const double d = std::strtod(w.c_str(), &end);
  // The whole word must be used up, which refuses "1.0f". The empty word needs its own test,
  // because strtod stops at its end and would seem to have read it all.
  if (w.empty() || *end) return false;
  *v = static_cast<float>(d);
  return true;
}

// Splits trailing digits off as the index: TEXCOORD12 is usage TEXCOORD with index 12, and COLOR
// has index 0. The names are compared exactly, in capitals, and the word is kept as written for
// variable_line.
bool parse_semantic(const std::string& word, ShaderVariable* v) {
  static const struct {
    const char* name;
    BYTE usage;
  } kUsages[] = {{"POSITIONT", D3DDECLUSAGE_POSITIONT},
                 {"POSITION", D3DDECLUSAGE_POSITION},
                 {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
                 {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
                 {"NORMAL", D3DDECLUSAGE_NORMAL},
                 {"PSIZE", D3DDECLUSAGE_PSIZE},
                 {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
                 {"TANGENT", D3DDECLUSAGE_TANGENT},
                 {"BINORMAL", D3DDECLUSAGE_BINORMAL},
                 {"COLOR", D3DDECLUSAGE_COLOR},
                 {"FOG", kUsageFog},
                 {"DEPTH", kUsageDepth}};
  size_t digits = word.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(word[digits - 1]))) --digits;
  const std::string base = word.substr(0, digits);
  const std::string index = word.substr(digits);
  // Two digits are enough for the highest index, 15, and the limit keeps atoi within the range of
  // int.
  if (index.size() > 2) return false;
  const int n = index.empty() ? 0 : std::atoi(index.c_str());
  if (n > 15) return false;
  for (const auto& u : kUsages) {
    if (base == u.name) {
      v->semantic = word;
      v->usage = u.usage;
      v->usage_index = static_cast<BYTE>(n);
      return true;
    }
  }
  return false;
}

// "@uniform type name[n] : c0 = v, v" (tokens after the directive).
bool parse_uniform(const std::vector<std::string>& t, int line, bool allow_register, ShaderConstant* c,
                   std::string* error) {
  size_t i = 0;
  // The parts must come in the order type, name, array size, register, defaults. Each optional
  // part moves i past itself, so what i points at is the next thing to judge.
  if (t.size() < 2 || !parse_type(t[0], &c->type)) {
    *error = fail_text(line, "a constant needs a known type and a name");
    return false;
  }
  c->name = t[1];
  c->line = line;
  if (!valid_name(c->name)) {
    *error = fail_text(line, "'" + c->name + "' is not a name");
    return false;
  }
  i = 2;
  if (i < t.size() && t[i] == "[") {
    char* end = nullptr;
    const long n = i + 2 < t.size() ? std::strtol(t[i + 1].c_str(), &end, 10) : 0;
    // The order of these tests matters: end is set only if strtol ran, which needs the three
    // tokens of "[n]", so the count must be tested before *end.
    if (i + 2 >= t.size() || *end || t[i + 2] != "]" || n < 1 || n > 4096) {
      *error = fail_text(line, "the array size of '" + c->name + "' must be a number from 1 to 4096");
      return false;
    }
    c->elements = static_cast<UINT>(n);
    c->is_array = true;
    i += 3;
  }
  c->set = set_of(c->type);
  // A vector or scalar takes one register per element, a matrix one per column: mat4 with 3
  // elements takes 12, vec2 with 3 elements takes 3.
  c->register_count = (c->type.matrix ? c->type.columns : 1) * c->elements;
  if (i < t.size() && t[i] == ":") {
    if (!allow_register) {
      *error = fail_text(line, "fragment constants take no register: the linker places them");
      return false;
    }
    const std::string& r = i + 1 < t.size() ? t[i + 1] : std::string();
    char* end = nullptr;
    const long n = r.size() > 1 ? std::strtol(r.c_str() + 1, &end, 10) : -1;
    // As above, the length goes first because end is null for a shorter word. The letter must suit
    // the type: c12 is right for a vec4, i12 is not.
    if (r.size() < 2 || *end || n < 0 || r[0] != set_letter(c->set)) {
      *error = fail_text(
          line, std::string("the register of '") + c->name + "' must be " + set_letter(c->set) + " and a number");
      return false;
    }
    c->fixed_register = static_cast<int>(n);
    i += 2;
  }
  if (i < t.size() && t[i] == "=") {
    // Counts single values and not registers: vec3[2] wants 6 and mat3x2 wants 6 as well. The list
    // must be complete, as no value is filled in or repeated.
    const size_t want = static_cast<size_t>(c->type.rows) * c->type.columns * c->elements;
    if (c->set == RegisterSet::Sampler) {
      *error = fail_text(line, "samplers take no default");
      return false;
    }
    // The list runs to the end of the line, so nothing can follow the defaults. Commas are skipped
    // wherever they stand and so only separate for the reader.
    for (++i; i < t.size(); ++i) {
      if (t[i] == ",") continue;
      float v;
      if (!parse_number(t[i], &v)) {
        *error = fail_text(line, "'" + t[i] + "' is not a value");
        return false;
      }
      c->defaults.push_back(v);
    }
    if (c->defaults.size() != want) {
      *error = fail_text(line, "'" + c->name + "' needs " + std::to_string(want) + " default values, not " +
                                   std::to_string(c->defaults.size()));
      return false;
    }
  }
  // Catches leftovers if there was no list of defaults, such as a second name.
  if (i != t.size()) {
    *error = fail_text(line, "unexpected '" + t[i] + "'");
    return false;
  }
  return true;
}

// "@in type name : SEMANTIC", "@out ...", or "@shared type name".
bool parse_variable(const std::vector<std::string>& t, int line, bool with_semantic, ShaderVariable* v,
                    std::string* error) {
  v->line = line;
  const size_t want = with_semantic ? 4 : 2;
  // The token count is tested first, as the other tests index into the list. The comparison with
  // Bool keeps samplers out and rests on the order of BaseType, so a new base type must be placed
  // with this in mind.
  if (t.size() != want || !parse_type(t[0], &v->type) || !valid_name(t[1]) || (with_semantic && t[2] != ":") ||
      v->type.base > BaseType::Bool) {
    *error = fail_text(line, with_semantic ? "expected: type name : SEMANTIC" : "expected: type name");
    return false;
  }
  v->name = t[1];
  if (with_semantic && !parse_semantic(t[3], v)) {
    *error = fail_text(line, "'" + t[3] + "' is not a semantic");
    return false;
  }
  return true;
}

// Names must be unique within a program or fragment.
bool check_unique(const std::string& name, int line, std::set<std::string>* names, std::string* error) {
  // The insertion is the test: it fails if the name is there already. The caller chooses the scope
  // by the set it passes and by when it clears it.
  if (!names->insert(name).second) {
    *error = fail_text(line, "'" + name + "' is declared twice");
    return false;
  }
  return true;
}

// Takes the lines from "from" up to but not including "to". Blank lines and comments stay in, so
// the code keeps its line count and compiler messages can be traced to the source. Even the last
// line gets a newline.
std::string join_code(const std::vector<Line>& lines, size_t from, size_t to) {
  std::string code;
  for (size_t i = from; i < to; ++i) {
    code += lines[i].text;
    code += '\n';
  }
  return code;
}

std::string format_float(float v) {
  char buffer[32];
  // Nine significant digits are enough for a float to be read back as the same value.
  std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(v));
  return buffer;
}

}  // namespace

// Either output may be null if the caller does not want it; neither is touched for an unknown
// profile. A limit of 0 means that the profile lacks the set, so a sampler in vs_2_0 is accepted
// by the parser and then finds no room in assign_registers.
bool shader_profile(const std::string& profile, DWORD* version, UINT limits[4]) {
  static const struct {
    const char* name;
    DWORD version;
    UINT limits[4];  // float, int, bool, sampler
  } kProfiles[] = {
      {"vs_1_1", D3DVS_VERSION(1, 1), {256, 16, 16, 0}},  {"vs_2_0", D3DVS_VERSION(2, 0), {256, 16, 16, 0}},
      {"vs_3_0", D3DVS_VERSION(3, 0), {256, 16, 16, 4}},  {"ps_1_1", D3DPS_VERSION(1, 1), {8, 0, 0, 4}},
      {"ps_1_2", D3DPS_VERSION(1, 2), {8, 0, 0, 4}},      {"ps_1_3", D3DPS_VERSION(1, 3), {8, 0, 0, 4}},
      {"ps_1_4", D3DPS_VERSION(1, 4), {8, 0, 0, 6}},      {"ps_2_0", D3DPS_VERSION(2, 0), {32, 16, 16, 16}},
      {"ps_3_0", D3DPS_VERSION(3, 0), {224, 16, 16, 16}},
  };
  for (const auto& p : kProfiles) {
    if (profile == p.name) {
      if (version) *version = p.version;
      if (limits) std::memcpy(limits, p.limits, sizeof(p.limits));
      return true;
    }
  }
  return false;
}

// Places constants in two passes, those with a register of their own first. In a single pass, one
// without a register could take a number that a later line asks for. Each set has its own
// numbering, so c0 and s0 do not collide.
bool assign_registers(std::vector<ShaderConstant>* constants, const UINT limits[4], std::string* error) {
  std::vector<bool> used[4];
  for (int s = 0; s < 4; ++s) used[s].assign(limits[s], false);
  auto fits = [&](int s, UINT first, UINT count) {
    // Written as a subtraction so that first + count cannot overflow: with a limit of 256, first
    // 254 and count 4, the room is 2 and the answer is no.
    if (first > limits[s] || count > limits[s] - first) return false;
    for (UINT r = first; r < first + count; ++r)
      if (used[s][r]) return false;
    return true;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (ShaderConstant& c : *constants) {
      const int s = limit_index(c.set);
      // The first pass skips constants without a register of their own, the second those that have
      // one.
      if ((pass == 0) != (c.fixed_register >= 0)) continue;
      if (pass == 0) {
        if (!fits(s, static_cast<UINT>(c.fixed_register), c.register_count)) {
          *error = fail_text(c.line, "'" + c.name + "' does not fit at " + set_letter(c.set) +
                                         std::to_string(c.fixed_register) + ": taken or beyond the profile's " +
                                         std::to_string(limits[s]) + " registers");
          return false;
        }
        c.register_index = static_cast<UINT>(c.fixed_register);
      } else {
        // Takes the lowest gap that holds the constant in one piece, in order of declaration. With
        // c0 and c3 taken, a vec4 goes to c1 and a mat4 after it to c4 through c7.
        UINT first = 0;
        while (first < limits[s] && !fits(s, first, c.register_count)) ++first;
        if (first >= limits[s] || !fits(s, first, c.register_count)) {
          *error = fail_text(c.line, "no room for '" + c.name + "' (" + std::to_string(c.register_count) + " " +
                                         set_letter(c.set) + " registers; the profile has " +
                                         std::to_string(limits[s]) + ")");
          return false;
        }
        c.register_index = first;
      }
      // Marked at once, so the next constant in either pass sees these as taken.
      for (UINT r = c.register_index; r < c.register_index + c.register_count; ++r) used[s][r] = true;
    }
  }
  return true;
}

bool parse_shader_program(const char* text, size_t length, ShaderProgram* out, std::string* error) {
  *out = ShaderProgram();
  // Null text is read as empty whatever length says, and then fails for want of '@code'.
  const std::vector<Line> lines = split_lines(text ? text : "", text ? length : 0);
  std::set<std::string> names;
  UINT limits[4] = {0, 0, 0, 0};
  size_t i = 0;
  bool have_code = false;
  // When '@code' is found the step of the loop still runs, so i ends up at the first line of GLSL,
  // where join_code starts.
  for (; i < lines.size() && !have_code; ++i) {
    const std::string t = trimmed(lines[i].text);
    const int line = lines[i].number;
    if (is_ignorable(t)) continue;
    if (!is_header(t)) {
      *error = fail_text(line, "expected a header line starting with '@' before '@code'");
      return false;
    }
    std::vector<std::string> words = tokens(t.substr(1), {});
    const std::string directive = words.empty() ? std::string() : words[0];
    words.erase(words.begin(), words.begin() + (words.empty() ? 0 : 1));
    // The profile must come first because it brings the limits that registers are checked against.
    // Blank lines and comments may stand before it.
    if (out->profile.empty() && directive != "shader") {
      *error = fail_text(line, "a program starts with '@shader' and its profile");
      return false;
    }
    if (directive == "shader") {
      if (!out->profile.empty() || words.size() != 1 || !shader_profile(words[0], &out->version, limits)) {
        *error = fail_text(line, "'@shader' takes one known profile, once");
        return false;
      }
      out->profile = words[0];
    } else if (directive == "uniform") {
      ShaderConstant c;
      // One set of names serves uniforms, inputs and outputs, as they share a scope in the GLSL.
      // The semicolon-free line has been taken apart before the name is tested, so a malformed
      // line is reported as such.
      if (!parse_uniform(words, line, true, &c, error) || !check_unique(c.name, line, &names, error)) return false;
      out->constants.push_back(c);
    } else if (directive == "in" || directive == "out") {
      ShaderVariable v;
      if (!parse_variable(words, line, true, &v, error) || !check_unique(v.name, line, &names, error)) return false;
      (directive == "in" ? out->inputs : out->outputs).push_back(v);
    } else if (directive == "code") {
      if (!words.empty()) {
        *error = fail_text(line, "'@code' stands alone on its line");
        return false;
      }
      have_code = true;
      // The number in the source of the first line after '@code', which lets a position within the
      // code be turned into one in the file.
      out->code_line = line + 1;
    } else {
      *error = fail_text(line, "unknown directive '@" + directive + "' in a program");
      return false;
    }
  }
  if (!have_code) {
    *error = fail_text(lines.empty() ? 1 : lines.back().number, "the program has no '@code'");
    return false;
  }
  out->code = join_code(lines, i, lines.size());
  // Left until the end because placement needs all constants at once; its result is also the
  // result of the parse.
  return assign_registers(&out->constants, limits, error);
}

bool parse_fragment_file(const char* text, size_t length, const std::vector<ShaderMacro>& macros, FragmentFile* out,
                         std::string* error) {
  *out = FragmentFile();
  // The caller's macros come first and those of the file are added behind them, so the file's own
  // definition of a name wins.
  out->macros = macros;
  const std::vector<Line> lines = split_lines(text ? text : "", text ? length : 0);
  std::set<std::string> fragment_names;
  std::set<std::string> names;
  ShaderFragment* fragment = nullptr;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string t = trimmed(lines[i].text);
    const int line = lines[i].number;
    ++i;
    if (is_ignorable(t)) continue;
    if (!is_header(t)) {
      *error = fail_text(line, "GLSL outside '@code' or '@common'");
      return false;
    }
    // A definition applies to header lines below it, not above. GLSL lines are not tokenised, so
    // macros are not replaced in them here.
    std::vector<std::string> words = tokens(t.substr(1), out->macros);
    const std::string directive = words.empty() ? std::string() : words[0];
    words.erase(words.begin(), words.begin() + (words.empty() ? 0 : 1));
    if (directive == "define") {
      // The value is the rest of the line as written, so that code gets it unchanged.
      const std::string rest = trimmed(t.substr(1 + std::strlen("define")));
      const size_t space = rest.find_first_of(" \t");
      // Without a space the whole rest is the name, and the macro gets an empty value.
      const std::string name = rest.substr(0, space);
      if (!valid_name(name)) {
        *error = fail_text(line, "'@define' takes a name and a value");
        return false;
      }
      out->macros.push_back({name, space == std::string::npos ? std::string() : trimmed(rest.substr(space))});
    } else if (directive == "common" || directive == "code") {
      if (!words.empty() || (directive == "code" && !fragment)) {
        *error = fail_text(line, directive == "code" ? "'@code' belongs to a fragment" : "'@common' stands alone");
        return false;
      }
      // GLSL runs up to the next line whose first visible character is '@' or to the end of the
      // file, so no line of the code itself may begin with one.
      size_t end = i;
      while (end < lines.size() && !is_header(trimmed(lines[end].text))) ++end;
      std::string code = join_code(lines, i, end);
      if (directive == "common") {
        out->commons.push_back(code);
        // Common code also closes an open fragment header, so a declaration or '@code' after it
        // needs a new '@fragment' first.
        fragment = nullptr;
      } else {
        fragment->code = code;
        fragment = nullptr;  // a fragment's header ends with its code
      }
      i = end;
    } else if (directive == "fragment") {
      if (words.size() != 1 || !valid_name(words[0])) {
        *error = fail_text(line, "'@fragment' takes one name");
        return false;
      }
      if (!fragment_names.insert(words[0]).second) {
        *error = fail_text(line, "fragment '" + words[0] + "' is defined twice");
        return false;
      }
      out->fragments.push_back(ShaderFragment());
      // Points into the vector, which may move its contents when it grows. That is harmless as
      // long as the pointer is set anew after every push_back, as it is here.
      fragment = &out->fragments.back();
      fragment->name = words[0];
      // Names need to be unique within one fragment only; two fragments may both declare the same
      // input.
      names.clear();
    } else if (directive == "uniform" || directive == "in" || directive == "out" || directive == "shared") {
      if (!fragment) {
        *error = fail_text(line, "'@" + directive + "' outside a fragment's header");
        return false;
      }
      if (directive == "uniform") {
        ShaderConstant c;
        // The false forbids a register, since a fragment's constants are not placed by this
        // parser.
        if (!parse_uniform(words, line, false, &c, error) || !check_unique(c.name, line, &names, error)) return false;
        fragment->constants.push_back(c);
      } else {
        ShaderVariable v;
        // Shared variables pass between fragments and so take no semantic, while inputs and
        // outputs must have one.
        if (!parse_variable(words, line, directive != "shared", &v, error) ||
            !check_unique(v.name, line, &names, error))
          return false;
        (directive == "in" ? fragment->inputs : directive == "out" ? fragment->outputs : fragment->shared).push_back(v);
      }
    } else {
      *error = fail_text(line, "unknown directive '@" + directive + "' in a fragment file");
      return false;
    }
  }
  return true;
}

// Writes a constant in the form parse_uniform reads, for example "@uniform vec4 tint : c3 = 1, 1,
// 1, 1". With a register it prints the assigned one and not the one asked for, so assign_registers
// must have run; read back, the constant is then fixed at that place.
std::string constant_line(const ShaderConstant& c, bool with_register) {
  std::string s = "@uniform " + c.type.glsl + " " + c.name;
  // Goes by is_array and not by the count, so an array of one element keeps its brackets.
  if (c.is_array) s += "[" + std::to_string(c.elements) + "]";
  if (with_register) s += std::string(" : ") + set_letter(c.set) + std::to_string(c.register_index);
  if (!c.defaults.empty()) {
    s += " =";
    for (size_t i = 0; i < c.defaults.size(); ++i) s += (i ? ", " : " ") + format_float(c.defaults[i]);
  }
  return s;
}

// The directive is given without its '@'. A variable with no semantic gets no colon either, which
// is the form that '@shared' takes.
std::string variable_line(const char* directive, const ShaderVariable& v) {
  return std::string("@") + directive + " " + v.type.glsl + " " + v.name +
         (v.semantic.empty() ? "" : " : " + v.semantic);
}

}  // namespace d3dx
