// Lua 5.1 first, in its own namespace, then our older-convention names over it.
#include "Platform/lua4/Lua51Inside.h"
#include "Platform/lua4/Lua4.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Platform/win32/Win32Path.h"

using CFn = l51::lua_CFunction;

namespace {

// Per state: limits, the host's settings and the last error.
struct Sandbox {
  LuaStateOwner* owner = nullptr;
  l51::lua_State* state = nullptr;
  size_t used = 0;
  // The allocator refuses only while Lua code runs: a refusal raises an error, and an error
  // must never cross a host function's frames.
  bool inLua = false;
  int depth = 0;
  long remaining = LUA4_INSTRUCTION_BUDGET;
  bool stopped = false;
  const char* stopReason = "instruction limit reached";
  // The stop message of a block the budget could not pay for, made where it was asked for: the
  // interpreter's memory error unwinds without saying where.
  std::string refusal;
  // Instructions between two count hooks; the clock at the outermost call's start and at the
  // last count hook.
  int hookStep = 0;
  double started = 0;
  double startedProcessor = -1;  // read at the call's first count hook; -1 before it
  double lastStep = 0;
  lua_Hook callHook = nullptr;
  lua4_PrintHandler print = nullptr;
  void* printContext = nullptr;
  std::vector<std::pair<std::string, std::string>> folders;  // prefix, game folder
  std::string lastError;
};

// The count hook sees the budget in steps of this many instructions.
constexpr int kHookStep = 250;
// A few instructions of the interpreter's own work on large values (an order comparison of two
// long strings, a call passing thousands of values on) take longer than the charges see. The
// clock is read at every count hook; after a step that took longer than its instructions should,
// hooks come every few instructions until steps run at speed again, and a call past the time
// limit in processor time stops as one past its budget does. A script within its budget runs far
// inside that limit, so the clock decides only for a call that no charge could bound.
constexpr int kFineHookStep = 8;
constexpr double kSlowInstructionSeconds = 1e-6;
constexpr double kTimeLimitSeconds = LUA4_TIME_LIMIT_IN_FORCE_MS * 1e-3;
// What the allocator charges the budget for memory a script's work grows by. Fresh memory costs
// far more than copying it: the first touch of each page faults, and on a virtual machine under
// load 16 MB of it took 100-180 ms, so a call may grow by about 4 MB in all before its budget
// runs out (the scripts a game ships grow by kilobytes).
constexpr size_t kGrownBytesPerInstruction = 4;
// Bytes compared or copied in place, where the memory is already there.
constexpr size_t kBytesPerInstruction = 16;
constexpr size_t kLargeGrowth = 256 * 1024;

l51::lua_State* S(lua_State* L) { return reinterpret_cast<l51::lua_State*>(L); }
lua_State* G(l51::lua_State* L) { return reinterpret_cast<lua_State*>(L); }

// The wall clock is cheap to read; the thread's processor time, which does not count the turns
// of other programs, is read only once the wall clock says the limit may have passed.
double Seconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Sandbox* Box(l51::lua_State* L) {
  void* ud = nullptr;
  l51::lua_getallocf(L, &ud);
  return static_cast<Sandbox*>(ud);
}

std::string StopMessage(l51::lua_State* L, const char* reason);

void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  Sandbox* box = static_cast<Sandbox*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    box->used -= osize;
    return nullptr;
  }
  if (nsize > osize && box->inLua) {
    if (box->used - osize + nsize > static_cast<size_t>(LUA4_MEMORY_LIMIT)) return nullptr;
    // A large block the budget cannot pay for is refused as memory beyond the limit is, before
    // its pages are touched: the charge after the fact would stop the call only once the slow
    // part was done.
    const size_t growth = nsize - osize;
    if (growth >= kLargeGrowth && static_cast<long>(growth / kGrownBytesPerInstruction) > box->remaining) {
      if (!box->stopped && box->state) box->refusal = StopMessage(box->state, "instruction limit reached");
      box->stopped = true;
      box->remaining = 0;
      return nullptr;
    }
    // Growing costs work as instructions do: a script that builds ever longer strings, one
    // instruction each, meets its budget at the count hook's next step instead of running for
    // the square of its instructions.
    box->remaining -= static_cast<long>(growth / kGrownBytesPerInstruction);
    // A few instructions may allocate much (a doubling string), and fresh memory is slow to
    // touch: after a large growth, or one the budget cannot pay, the count hook comes at the next
    // instruction rather than at its next step, to see the budget and the clock.
    if ((box->remaining <= 0 || growth >= kLargeGrowth) && box->state && !box->stopped)
      l51::lua_sethook(box->state, l51::lua_gethook(box->state), l51::lua_gethookmask(box->state), 1);
  }
  void* grown = std::realloc(ptr, nsize);
  if (!grown) return nullptr;
  box->used = box->used - osize + nsize;
  return grown;
}

// Host mode for the span of a scope: allocations are not refused.
class HostMode {
public:
  explicit HostMode(Sandbox* box) : m_box(box), m_saved(box->inLua) { box->inLua = false; }
  ~HostMode() { m_box->inLua = m_saved; }

private:
  Sandbox* m_box;
  bool m_saved;
};

bool Valid(l51::lua_State* L, int index) {
  const int top = l51::lua_gettop(L);
  return index != 0 && (index > 0 ? index <= top : -index <= top);
}

// "script stopped: <reason> at <file>:<line>" for the running function. It asks nothing of the
// interpreter's allocator, so the allocator may call it.
std::string StopMessage(l51::lua_State* L, const char* reason) {
  l51::lua_Debug ar;
  std::memset(&ar, 0, sizeof ar);
  int line = -1;
  std::string file = "?";
  for (int level = 0; l51::lua_getstack(L, level, &ar); ++level) {
    if (l51::lua_getinfo(L, "Sl", &ar) && ar.currentline >= 0) {
      line = ar.currentline;
      file = ar.short_src;
      break;
    }
  }
  return std::string("script stopped: ") + reason + " at " + file + ":" + std::to_string(line);
}

void PushStopMessage(l51::lua_State* L, const char* reason) { l51::lua_pushstring(L, StopMessage(L, reason).c_str()); }

// Stops the running call: every later instruction raises again, so a pcall inside the script
// cannot go on past the budget.
int Stop(l51::lua_State* L, Sandbox* box, const char* reason = "instruction limit reached") {
  if (!box->stopped) {
    box->stopped = true;
    box->stopReason = reason;
    box->remaining = 0;
    l51::lua_sethook(L, l51::lua_gethook(L), l51::lua_gethookmask(L) | LUA_MASKCOUNT, 1);
  }
  PushStopMessage(L, box->stopReason);
  return l51::lua_error(L);
}

void Hook(l51::lua_State* L, l51::lua_Debug* ar) {
  Sandbox* box = Box(L);
  if (ar->event == LUA_HOOKCOUNT) {
    if (box->stopped) {
      Stop(L, box);
      return;
    }
    box->remaining -= box->hookStep;
    if (box->remaining <= 0) {
      Stop(L, box);
      return;
    }
    // The processor clock is a system call where the wall clock is not: it is read from the
    // call's first count hook, a few hundred instructions in, which most calls never reach.
    if (box->startedProcessor < 0) box->startedProcessor = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double now = Seconds(CLOCK_MONOTONIC);
    if (now - box->started > kTimeLimitSeconds &&
        Seconds(CLOCK_THREAD_CPUTIME_ID) - box->startedProcessor > kTimeLimitSeconds) {
      Stop(L, box, "time limit reached");
      return;
    }
    const int step = now - box->lastStep > box->hookStep * kSlowInstructionSeconds ? kFineHookStep : kHookStep;
    box->lastStep = now;
    if (step != box->hookStep) {
      box->hookStep = step;
      l51::lua_sethook(L, Hook, l51::lua_gethookmask(L), step);
    }
    return;
  }
  if (!box->callHook) return;
  lua_Debug record;
  std::memset(&record, 0, sizeof record);
  static_assert(sizeof(l51::lua_Debug) <= sizeof record.impl, "the interpreter's record fits");
  std::memcpy(record.impl, ar, sizeof *ar);
  record.event = ar->event == LUA_HOOKCALL ? "call" : ar->event == LUA_HOOKRET ? "return" : "tail return";
  record.currentline = -1;
  HostMode host(box);
  box->callHook(G(L), &record);
}

void SetHookMask(l51::lua_State* L, Sandbox* box) {
  const int mask = LUA_MASKCOUNT | (box->callHook ? LUA_MASKCALL | LUA_MASKRET : 0);
  if (box->hookStep == 0) box->hookStep = kHookStep;
  l51::lua_sethook(L, Hook, mask, box->stopped ? 1 : box->hookStep);
}

// Charges work done inside a library function; stops the call when the budget cannot pay it.
void Charge(l51::lua_State* L, Sandbox* box, double cost) {
  if (box->stopped || cost >= static_cast<double>(box->remaining)) {
    Stop(L, box);
    return;
  }
  box->remaining -= static_cast<long>(cost);
}

// The library's C loops run where the count hook sees nothing. Each function that loops is
// charged for its work before it runs, from its arguments' sizes, or, where only the loop
// knows (a table's entries, a sort's comparisons), as it goes: one call's time stays bounded by
// the budget like a run of instructions. A step of a plain loop over memory (a value or a byte
// moved) costs a fraction of an instruction; a step that calls out (a comparison, a callback)
// costs a whole one.
constexpr double kStepsPerInstruction = 16.0;
constexpr double kValuesPerInstruction = 4.0;

// What a call of a host function costs, whatever it does.
constexpr double kHostCallInstructions = 8.0;

// Calls the wrapped library function (upvalue 1) with the arguments as they stand.
int CallThrough(l51::lua_State* L) {
  l51::lua_pushvalue(L, lua_upvalueindex(1));
  l51::lua_insert(L, 1);
  l51::lua_call(L, l51::lua_gettop(L) - 1, LUA_MULTRET);
  return l51::lua_gettop(L);
}

size_t StringLength(l51::lua_State* L, int index) {
  return l51::lua_type(L, index) == l51c::TSTRING ? l51::lua_objlen(L, index) : 0;
}

// The number at index, or fallback when there is none; what is no number is left for the library
// function itself to refuse.
double NumberOr(l51::lua_State* L, int index, double fallback) {
  return l51::lua_isnumber(L, index) ? l51::lua_tonumber(L, index) : fallback;
}

// The length of s:sub(i, j) as the string library computes it.
double RangeLength(double length, double i, double j) {
  if (i < 0) i += length + 1;
  if (j < 0) j += length + 1;
  if (i < 1) i = 1;
  if (j > length) j = length;
  return j >= i ? j - i + 1 : 0;
}

// The matcher recurses once for every repetition item it meets, and its backtracking multiplies
// with each: a pattern with more of them than any real script writes, or with more captures open
// at once than the interpreter keeps, is refused before it runs. Before one runs, the work its
// backtracking can take is bounded from the subject's length and the pattern's (every start
// position tries every pattern item; each '*', '+' or '-' can try every position, '?' two ways,
// %b and back-references scan the subject); the call pays that bound, and one the budget cannot
// pay stops the script.
struct PatternScan {
  const char* refusal = nullptr;  // why the pattern is refused, or null
  double bound = 0;               // the steps its backtracking can take
};

PatternScan ScanPattern(size_t subjectLength, const char* pattern, size_t patternLength) {
  PatternScan scan;
  const double n = static_cast<double>(subjectLength) + 1.0;
  const double p = static_cast<double>(patternLength) + 1.0;
  scan.bound = (patternLength > 0 && pattern[0] == '^') ? p : n * p;
  int items = 0, open = 0;
  bool inSet = false;
  for (size_t i = 0; i < patternLength; ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < patternLength) {
      const char next = pattern[i + 1];
      if (!inSet && (next == 'b' || (next >= '1' && next <= '9'))) scan.bound *= n;
      ++i;
      continue;
    }
    if (inSet) {
      if (c == ']') inSet = false;
      continue;
    }
    if (c == '[') {
      inSet = true;
      if (i + 1 < patternLength && pattern[i + 1] == '^') ++i;
      if (i + 1 < patternLength && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      if (++open > LUA_MAXCAPTURES) scan.refusal = "pattern has too many captures open at once";
    } else if (c == ')') {
      --open;
    } else if (i > 0 && (c == '*' || c == '+' || c == '-' || c == '?')) {
      if (++items > LUA4_MAX_PATTERN_ITEMS) scan.refusal = "pattern has too many repetition items";
      scan.bound *= c == '?' ? 2 : n;
    }
    if (scan.refusal) break;
    scan.bound = std::min(scan.bound, 1e18);
  }
  return scan;
}

// find, match, gmatch and gsub; upvalue 2 is true for find, whose fourth argument asks for a
// plain search.
int CountedPattern(l51::lua_State* L) {
  Sandbox* box = Box(L);
  size_t subjectLength = 0;
  size_t patternLength = 0;
  const char* subject = l51::lua_tolstring(L, 1, &subjectLength);
  const char* pattern = l51::lua_tolstring(L, 2, &patternLength);
  if (subject && pattern) {
    const bool plain = l51::lua_toboolean(L, lua_upvalueindex(2)) && l51::lua_toboolean(L, 4);
    double bound = (static_cast<double>(subjectLength) + 1) * (static_cast<double>(patternLength) + 1);
    if (!plain) {
      const PatternScan scan = ScanPattern(subjectLength, pattern, patternLength);
      if (scan.refusal) return l51::luaL_error(L, "%s", scan.refusal);
      bound = scan.bound;
    }
    Charge(L, box, bound / kStepsPerInstruction);
  }
  return CallThrough(L);
}

// string.rep asks for its whole result first, so a huge one fails as a memory error at once
// rather than after growing a buffer to the limit. It appends one copy at a time.
int CountedRep(l51::lua_State* L) {
  size_t length = 0;
  l51::luaL_checklstring(L, 1, &length);
  const double times = l51::luaL_checknumber(L, 2);
  const double total = static_cast<double>(length) * (times > 0 ? times : 0);
  if (total > static_cast<double>(LUA4_MEMORY_LIMIT)) {
    l51::lua_newuserdata(L, static_cast<size_t>(LUA4_MEMORY_LIMIT) + 1);  // refused: raises a memory error
  }
  Charge(L, Box(L), (times > 0 ? times : 0) + total / kStepsPerInstruction);
  return CallThrough(L);
}

// string.sub: the result is looked up among the strings there are, compared byte by byte with
// any of its length, even when nothing new is made.
int CountedSub(l51::lua_State* L) {
  const double length = static_cast<double>(StringLength(L, 1));
  const double i = NumberOr(L, 2, 1), j = NumberOr(L, 3, -1);
  Charge(L, Box(L), RangeLength(length, i, j) / kStepsPerInstruction);
  return CallThrough(L);
}

// A function that would push more values than the stack allows raises an error instead, having
// done nothing: it pays for no more than that many.
double Values(double n) { return std::min(n, static_cast<double>(LUAI_MAXCSTACK)) / kValuesPerInstruction; }

// string.byte: a value pushed for every byte of the range.
int CountedByte(l51::lua_State* L) {
  const double length = static_cast<double>(StringLength(L, 1));
  const double i = NumberOr(L, 2, 1), j = NumberOr(L, 3, i);
  Charge(L, Box(L), Values(RangeLength(length, i, j)));
  return CallThrough(L);
}

// lower, upper, reverse: a byte at a time through a buffer.
int CountedBytes(l51::lua_State* L) {
  Charge(L, Box(L), static_cast<double>(StringLength(L, 1)) / kStepsPerInstruction);
  return CallThrough(L);
}

// string.format: the format and every string it copies, a byte at a time, and each item the C
// library formats (widths and precisions are two digits at most, but a number of 308 digits
// printed at such a width is still some work).
constexpr double kFormatItemInstructions = 64;

int CountedFormat(l51::lua_State* L) {
  const int top = l51::lua_gettop(L);
  double bytes = 0;
  for (int i = 1; i <= top; ++i) bytes += static_cast<double>(StringLength(L, i));
  size_t length = 0;
  const char* format = l51::lua_tolstring(L, 1, &length);
  double items = 0;
  for (size_t i = 0; format && i < length; ++i) items += format[i] == '%' ? 1 : 0;
  Charge(L, Box(L), top + items * kFormatItemInstructions + bytes / kStepsPerInstruction);
  return CallThrough(L);
}

// Functions that take or give back as many values as they are handed: char, select, tonumber
// (which scans its string a character at a time).
constexpr double kScannedBytesPerInstruction = 4;

int CountedArguments(l51::lua_State* L) {
  const int top = l51::lua_gettop(L);
  Charge(L, Box(L),
         top / kValuesPerInstruction + static_cast<double>(StringLength(L, 1)) / kScannedBytesPerInstruction);
  return CallThrough(L);
}

// The length the table library takes for the table at index 1 (0 for what is no table).
double TableLength(l51::lua_State* L) {
  return l51::lua_type(L, 1) == l51c::TTABLE ? static_cast<double>(l51::lua_objlen(L, 1)) : 0;
}

// unpack(t, i, j): a value for each of i..j.
int CountedUnpack(l51::lua_State* L) {
  const double i = NumberOr(L, 2, 1), j = NumberOr(L, 3, TableLength(L));
  Charge(L, Box(L), Values(j >= i ? j - i + 1 : 0));
  return CallThrough(L);
}

// table.concat(t, sep, i, j): each piece and separator appended.
int CountedConcat(l51::lua_State* L) {
  const double i = NumberOr(L, 3, 1), j = NumberOr(L, 4, TableLength(L));
  const double pieces = j >= i ? j - i + 1 : 0;
  Charge(L, Box(L), pieces + pieces * static_cast<double>(StringLength(L, 2)) / kStepsPerInstruction);
  return CallThrough(L);
}

// table.insert(t, pos, v) moves every entry from pos up one place, even from a position far
// below the table's start, and pays for them; table.remove(t, pos) every entry above pos down
// one (a position off the table removes nothing).
int CountedInsert(l51::lua_State* L) {
  const double end = TableLength(L) + 1;
  const double pos = l51::lua_gettop(L) == 3 ? NumberOr(L, 2, end) : end;
  Charge(L, Box(L), 1 + (end > pos ? end - pos : 0));
  return CallThrough(L);
}

int CountedRemove(l51::lua_State* L) {
  const double end = TableLength(L);
  const double pos = NumberOr(L, 2, end);
  Charge(L, Box(L), 1 + (pos >= 1 && end > pos ? end - pos : 0));
  return CallThrough(L);
}

// table.foreachi calls its function for each of 1..n.
int CountedForeachi(l51::lua_State* L) {
  Charge(L, Box(L), 1 + TableLength(L));
  return CallThrough(L);
}

// A table's entries are counted only by visiting them: maxn and foreach pay as they go. Finding
// the next entry looks the key up again: a few instructions' work.
constexpr int kEntriesPerCharge = 256;
constexpr double kEntryInstructions = 4;

int CountedMaxn(l51::lua_State* L) {
  l51::luaL_checktype(L, 1, l51c::TTABLE);
  Sandbox* box = Box(L);
  double largest = 0;
  int seen = 0;
  l51::lua_pushnil(L);
  while (l51::lua_next(L, 1)) {
    l51::lua_pop(L, 1);
    if (l51::lua_type(L, -1) == l51c::TNUMBER && l51::lua_tonumber(L, -1) > largest) largest = l51::lua_tonumber(L, -1);
    if (++seen == kEntriesPerCharge) {
      Charge(L, box, seen * kEntryInstructions);
      seen = 0;
    }
  }
  Charge(L, box, seen * kEntryInstructions);
  l51::lua_pushnumber(L, largest);
  return 1;
}

int CountedForeach(l51::lua_State* L) {
  l51::luaL_checktype(L, 1, l51c::TTABLE);
  l51::luaL_checktype(L, 2, l51c::TFUNCTION);
  Sandbox* box = Box(L);
  l51::lua_settop(L, 2);
  l51::lua_pushnil(L);
  while (l51::lua_next(L, 1)) {
    Charge(L, box, kEntryInstructions);
    l51::lua_pushvalue(L, 2);
    l51::lua_pushvalue(L, -3);
    l51::lua_pushvalue(L, -3);
    l51::lua_call(L, 2, 1);
    if (l51::lua_type(L, -1) != l51c::TNIL) return 1;
    l51::lua_pop(L, 2);
  }
  return 0;
}

// table.sort as a heap sort: its comparisons stay n log n whatever the order of the entries
// (the library's quicksort meets n squared on an order made against it), and each is charged,
// a comparison of two strings by their length too. Entries are read and written raw, as the
// library does; a comparison function's errors and "attempt to compare" pass to the script.
bool SortLess(l51::lua_State* L, Sandbox* box, int a, int b) {
  l51::lua_rawgeti(L, 1, a);
  l51::lua_rawgeti(L, 1, b);
  double cost = 1;
  if (l51::lua_type(L, -1) == l51c::TSTRING && l51::lua_type(L, -2) == l51c::TSTRING)
    cost += static_cast<double>(std::min(l51::lua_objlen(L, -1), l51::lua_objlen(L, -2))) / kBytesPerInstruction;
  Charge(L, box, cost);
  if (l51::lua_type(L, 2) == l51c::TNIL) {
    const bool less = l51::lua_lessthan(L, -2, -1) != 0;
    l51::lua_pop(L, 2);
    return less;
  }
  l51::lua_pushvalue(L, 2);
  l51::lua_insert(L, -3);
  l51::lua_call(L, 2, 1);
  const bool less = l51::lua_toboolean(L, -1) != 0;
  l51::lua_pop(L, 1);
  return less;
}

void SortSwap(l51::lua_State* L, int a, int b) {
  l51::lua_rawgeti(L, 1, a);
  l51::lua_rawgeti(L, 1, b);
  l51::lua_rawseti(L, 1, a);
  l51::lua_rawseti(L, 1, b);
}

void SiftDown(l51::lua_State* L, Sandbox* box, int root, int end) {
  for (int child = 2 * root; child <= end; child = 2 * root) {
    if (child < end && SortLess(L, box, child, child + 1)) ++child;
    if (!SortLess(L, box, root, child)) return;
    SortSwap(L, root, child);
    root = child;
  }
}

int CountedSort(l51::lua_State* L) {
  l51::luaL_checktype(L, 1, l51c::TTABLE);
  if (l51::lua_type(L, 2) > 0) l51::luaL_checktype(L, 2, l51c::TFUNCTION);
  l51::lua_settop(L, 2);
  l51::luaL_checkstack(L, 8, "sort");
  Sandbox* box = Box(L);
  const double length = TableLength(L);
  // A heap's children are at 2i and 2i + 1: a length past half the int range has none the
  // budget could pay for anyway.
  if (length > static_cast<double>(LUA4_INSTRUCTION_BUDGET)) Charge(L, box, length);
  const int n = static_cast<int>(length);
  for (int root = n / 2; root >= 1; --root) SiftDown(L, box, root, n);
  for (int end = n; end > 1; --end) {
    SortSwap(L, 1, end);
    SiftDown(L, box, 1, end - 1);
  }
  return 0;
}

// Puts wrapper in place of table.field, with the old function as its first upvalue and, as its
// second, whether the field is string.find.
void WrapField(l51::lua_State* L, const char* table, const char* field, CFn wrapper) {
  l51::lua_getfield(L, LUA_GLOBALSINDEX, table);
  l51::lua_getfield(L, -1, field);
  l51::lua_pushboolean(L, std::strcmp(field, "find") == 0);
  l51::lua_pushcclosure(L, wrapper, 2);
  l51::lua_setfield(L, -2, field);
  l51::lua_pop(L, 1);
}

void WrapLibrary(l51::lua_State* L) {
  for (const char* name : {"find", "match", "gmatch", "gsub"}) WrapField(L, "string", name, CountedPattern);
  for (const char* name : {"lower", "upper", "reverse"}) WrapField(L, "string", name, CountedBytes);
  WrapField(L, "string", "rep", CountedRep);
  WrapField(L, "string", "sub", CountedSub);
  WrapField(L, "string", "byte", CountedByte);
  WrapField(L, "string", "char", CountedArguments);
  WrapField(L, "string", "format", CountedFormat);
  for (const char* name : {"select", "tonumber"}) WrapField(L, "_G", name, CountedArguments);
  WrapField(L, "_G", "unpack", CountedUnpack);
  WrapField(L, "table", "concat", CountedConcat);
  WrapField(L, "table", "insert", CountedInsert);
  WrapField(L, "table", "remove", CountedRemove);
  WrapField(L, "table", "foreachi", CountedForeachi);
  const std::pair<const char*, CFn> replaced[] = {
      {"maxn", CountedMaxn}, {"foreach", CountedForeach}, {"sort", CountedSort}};
  for (const auto& entry : replaced) WrapField(L, "table", entry.first, entry.second);
}

// pcall and xpcall that give way to a stopped call instead of catching it.
int SandboxPcall(l51::lua_State* L) {
  l51::luaL_checkany(L, 1);
  const int status = l51::lua_pcall(L, l51::lua_gettop(L) - 1, LUA_MULTRET, 0);
  if (Box(L)->stopped) return l51::lua_error(L);
  l51::lua_pushboolean(L, status == 0);
  l51::lua_insert(L, 1);
  return l51::lua_gettop(L);
}

// The handler runs after the failed call has unwound, as an ordinary call: an error raised from
// the count hook would run a handler given to the interpreter with the hook switched off.
int SandboxXpcall(l51::lua_State* L) {
  l51::luaL_checkany(L, 2);
  l51::lua_settop(L, 2);
  l51::lua_pushvalue(L, 1);
  const int status = l51::lua_pcall(L, 0, LUA_MULTRET, 0);
  if (Box(L)->stopped) return l51::lua_error(L);
  if (status != 0) {
    l51::lua_pushvalue(L, 2);
    l51::lua_insert(L, -2);
    l51::lua_call(L, 1, 1);
  }
  l51::lua_pushboolean(L, status == 0);
  l51::lua_replace(L, 1);
  l51::lua_remove(L, 2);
  return l51::lua_gettop(L);
}

// A value as print shows it, without running any metatable.
void AppendValue(l51::lua_State* L, int index, std::string& out) {
  switch (l51::lua_type(L, index)) {
    case l51c::TNUMBER:
    case l51c::TSTRING: {
      size_t length = 0;
      l51::lua_pushvalue(L, index);
      const char* text = l51::lua_tolstring(L, -1, &length);
      out.append(text, length);
      l51::lua_pop(L, 1);
      break;
    }
    case l51c::TNIL: out += "nil"; break;
    case l51c::TBOOLEAN: out += l51::lua_toboolean(L, index) ? "true" : "false"; break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "%s: %p", l51::lua_typename(L, l51::lua_type(L, index)),
                    l51::lua_topointer(L, index));
      out += text;
    }
  }
}

int SandboxPrint(l51::lua_State* L) {
  Sandbox* box = Box(L);
  const int n = l51::lua_gettop(L);
  double bytes = 0;
  for (int i = 1; i <= n; ++i) bytes += static_cast<double>(StringLength(L, i));
  Charge(L, box, n + bytes / kStepsPerInstruction);
  HostMode host(box);
  std::string line;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) line += '\t';
    AppendValue(L, i, line);
  }
  if (box->print) box->print(box->printContext, line.c_str());
  return 0;
}

bool IEquals(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Splits a script's path into components; false for an absolute path or one that climbs out.
bool SplitScriptPath(const char* path, std::vector<std::string>& parts) {
  if (!path || !*path || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':')) return false;
  std::string part;
  for (const char* c = path;; ++c) {
    if (*c == '/' || *c == '\\' || *c == '\0') {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*c == '\0') break;
    } else {
      part += *c;
    }
  }
  return !parts.empty();
}

bool EndsWithLua(const std::string& name) { return name.size() > 4 && IEquals(name.substr(name.size() - 4), ".lua"); }

// The game path a script's dofile names, or empty when the sandbox does not allow it.
std::string AllowedScriptPath(Sandbox* box, const char* path) {
  std::vector<std::string> parts;
  if (!SplitScriptPath(path, parts) || !EndsWithLua(parts.back())) return std::string();
  for (const auto& folder : box->folders) {
    std::vector<std::string> prefix;
    if (!SplitScriptPath(folder.first.c_str(), prefix) || prefix.size() >= parts.size()) continue;
    bool match = true;
    for (size_t i = 0; i < prefix.size() && match; ++i) match = IEquals(prefix[i], parts[i]);
    if (!match) continue;
    std::string out = folder.second;
    for (size_t i = prefix.size(); i < parts.size(); ++i) out += "/" + parts[i];
    return out;
  }
  return std::string();
}

// Loads a file's source text as a chunk (pushed), or pushes a message and gives the code.
int LoadFile(l51::lua_State* L, const char* path, size_t* bytes = nullptr) {
  std::string text;
  {
    const std::string resolved = win32::ResolvePath(path);
    std::FILE* file = resolved.empty() ? nullptr : std::fopen(resolved.c_str(), "rb");
    if (!file) {
      l51::lua_pushfstring(L, "cannot open %s", path ? path : "");
      return LUA_ERRFILE;
    }
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      if (text.size() + got > static_cast<size_t>(LUA4_MAX_SCRIPT_BYTES)) {
        std::fclose(file);
        l51::lua_pushfstring(L, "%s is too large", path);
        return LUA_ERRFILE;
      }
      text.append(chunk, got);
    }
    std::fclose(file);
  }
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    l51::lua_pushfstring(L, "%s: precompiled chunks are not run", path);
    return LUA_ERRSYNTAX;
  }
  if (bytes) *bytes = text.size();
  const std::string name = std::string("@") + path;
  const int status = l51::luaL_loadbuffer(L, text.data(), text.size(), name.c_str());
  return status == 0 ? 0 : status == l51c::ERRMEM ? LUA_ERRMEM : LUA_ERRSYNTAX;
}

int SandboxDofile(l51::lua_State* L) {
  Sandbox* box = Box(L);
  int status = 0;
  size_t fileBytes = 0;
  {
    HostMode host(box);
    const char* path = l51::lua_tolstring(L, 1, nullptr);
    const std::string allowed = AllowedScriptPath(box, path);
    if (allowed.empty()) {
      l51::luaL_where(L, 1);
      l51::lua_pushfstring(L, "dofile: \"%s\" is not a script this game may run", path ? path : "?");
      l51::lua_concat(L, 2);
      status = LUA_ERRRUN;
    } else {
      status = LoadFile(L, allowed.c_str(), &fileBytes);
    }
  }
  if (status != 0) return l51::lua_error(L);
  // Reading the chunk was work of the interpreter's own, a step a byte.
  Charge(L, box, static_cast<double>(fileBytes) / kStepsPerInstruction);
  const int base = l51::lua_gettop(L) - 1;
  l51::lua_call(L, 0, LUA_MULTRET);
  return l51::lua_gettop(L) - base;
}

// The host's functions run in host mode, so that nothing they do can raise an error.
int HostTrampoline(l51::lua_State* L) {
  Sandbox* box = Box(L);
  // A host function checks its arguments and may write a warning: more than an instruction's work.
  Charge(L, box, kHostCallInstructions);
  const auto fn = reinterpret_cast<::lua_CFunction>(l51::lua_touserdata(L, lua_upvalueindex(1)));
  int results = 0;
  {
    HostMode host(box);
    results = fn(G(L));
  }
  const int top = l51::lua_gettop(L);
  return results < 0 ? 0 : results > top ? top : results;
}

// The older library's global names beside the newer tables; trigonometry in degrees.
const char kPrelude[] = R"(
local m, s, t = math, string, table
local rad, deg = m.rad, m.deg
local msin, mcos, mtan, masin, macos, matan, matan2 = m.sin, m.cos, m.tan, m.asin, m.acos, m.atan, m.atan2
sin = function(x) return msin(rad(x)) end
cos = function(x) return mcos(rad(x)) end
tan = function(x) return mtan(rad(x)) end
asin = function(x) return deg(masin(x)) end
acos = function(x) return deg(macos(x)) end
atan = function(x) return deg(matan(x)) end
atan2 = function(y, x) return deg(matan2(y, x)) end
abs, ceil, floor, sqrt, min, max = m.abs, m.ceil, m.floor, m.sqrt, m.min, m.max
log, log10, exp, frexp, ldexp, deg, rad = m.log, m.log10, m.exp, m.frexp, m.ldexp, m.deg, m.rad
random, randomseed, mod, PI = m.random, m.randomseed, m.fmod, m.pi
strlen, strsub, strlower, strupper, strchar, strrep, strbyte = s.len, s.sub, s.lower, s.upper, s.char, s.rep, s.byte
format, strfind, gsub = s.format, s.find, s.gsub
getn, tinsert, tremove, sort, foreach, foreachi = t.getn, t.insert, t.remove, t.sort, t.foreach, t.foreachi
)";

void OpenSandbox(l51::lua_State* L) {
  const CFn libraries[] = {l51::luaopen_base, l51::luaopen_table, l51::luaopen_string, l51::luaopen_math};
  for (CFn open : libraries) {
    l51::lua_pushcfunction(L, open);
    l51::lua_call(L, 0, 0);
  }
  l51::lua_settop(L, 0);
  const char* removed[] = {"io",      "os",         "package",  "debug",          "coroutine",
                           "load",    "loadstring", "loadfile", "require",        "module",
                           "setfenv", "getfenv",    "newproxy", "collectgarbage", "gcinfo"};
  for (const char* name : removed) {
    l51::lua_pushnil(L);
    l51::lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  l51::lua_getfield(L, LUA_GLOBALSINDEX, "string");
  l51::lua_pushnil(L);
  l51::lua_setfield(L, -2, "dump");
  l51::lua_pop(L, 1);
  const std::pair<const char*, CFn> replaced[] = {
      {"print", SandboxPrint}, {"dofile", SandboxDofile}, {"pcall", SandboxPcall}, {"xpcall", SandboxXpcall}};
  for (const auto& entry : replaced) {
    l51::lua_pushcfunction(L, entry.second);
    l51::lua_setfield(L, LUA_GLOBALSINDEX, entry.first);
  }
  WrapLibrary(L);
  if (l51::luaL_loadbuffer(L, kPrelude, sizeof kPrelude - 1, "=prelude") == 0) l51::lua_pcall(L, 0, 0, 0);
  l51::lua_settop(L, 0);
}

// Takes the error message off the stack into the sandbox.
void KeepError(l51::lua_State* L, Sandbox* box) {
  const char* message = l51::lua_type(L, -1) == l51c::TSTRING || l51::lua_type(L, -1) == l51c::TNUMBER
                            ? l51::lua_tolstring(L, -1, nullptr)
                            : nullptr;
  box->lastError = message ? message : "(error object is not a string)";
  l51::lua_pop(L, 1);
}

int Code(int status) {
  switch (status) {
    case 0: return LUA_OK;
    case l51c::ERRRUN: return LUA_ERRRUN;
    case l51c::ERRSYNTAX: return LUA_ERRSYNTAX;
    case l51c::ERRMEM: return LUA_ERRMEM;
    case l51c::ERRERR: return LUA_ERRERR;
    default: return LUA_ERRRUN;
  }
}

// Runs the function below its nargs arguments, protected, with the budget of the outermost call.
int ProtectedCall(l51::lua_State* L, Sandbox* box, int nargs, int nresults) {
  if (box->depth >= LUA4_MAX_NESTED_CALLS) {
    l51::lua_settop(L, -(nargs + 1) - 1);
    box->lastError = "too many nested script calls";
    return LUA_ERRRUN;
  }
  if (box->depth == 0) {
    box->remaining = LUA4_INSTRUCTION_BUDGET;
    box->stopped = false;
    box->refusal.clear();
    box->hookStep = kHookStep;
    box->started = box->lastStep = Seconds(CLOCK_MONOTONIC);
    box->startedProcessor = -1;
    SetHookMask(L, box);
  }
  ++box->depth;
  const bool saved = box->inLua;
  box->inLua = true;
  const int status = l51::lua_pcall(L, nargs, nresults, 0);
  box->inLua = saved;
  --box->depth;
  if (status != 0) {
    HostMode host(box);
    KeepError(L, box);
    if (status == l51c::ERRMEM && !box->refusal.empty()) {
      box->lastError = box->refusal;
      return LUA_ERRRUN;
    }
  }
  return Code(status);
}

}  // namespace

LuaStateOwner::LuaStateOwner(bool, int, bool) : m_state(nullptr) {
  Sandbox* box = new Sandbox;
  l51::lua_State* L = l51::lua_newstate(Allocate, box);
  if (!L) {
    delete box;
    return;
  }
  box->owner = this;
  box->state = L;
  OpenSandbox(L);
  SetHookMask(L, box);
  m_state = G(L);
}

LuaStateOwner::~LuaStateOwner() {
  if (m_state) lua_close(m_state);
}

void lua_close(lua_State* L) {
  if (!L) return;
  Sandbox* box = Box(S(L));
  if (box->owner) box->owner->Forget();
  l51::lua_close(S(L));
  delete box;
}

void lua_getglobal(lua_State* L, const char* name) {
  l51::lua_checkstack(S(L), 2);
  HostMode host(Box(S(L)));
  l51::lua_pushstring(S(L), name ? name : "");
  l51::lua_rawget(S(L), LUA_GLOBALSINDEX);
}

void lua_setglobal(lua_State* L, const char* name) {
  if (l51::lua_gettop(S(L)) < 1) return;
  l51::lua_checkstack(S(L), 2);
  HostMode host(Box(S(L)));
  l51::lua_pushstring(S(L), name ? name : "");
  l51::lua_insert(S(L), -2);
  l51::lua_rawset(S(L), LUA_GLOBALSINDEX);
}

int lua_gettop(lua_State* L) { return l51::lua_gettop(S(L)); }

void lua_settop(lua_State* L, int index) {
  const int top = l51::lua_gettop(S(L));
  if (index < 0) {
    if (-index - 1 > top) index = -top - 1;
  } else if (index > top && !l51::lua_checkstack(S(L), index - top)) {
    return;
  }
  l51::lua_settop(S(L), index);
}

void lua_remove(lua_State* L, int index) {
  if (Valid(S(L), index)) l51::lua_remove(S(L), index);
}

void lua_pushvalue(lua_State* L, int index) {
  if (!l51::lua_checkstack(S(L), 1)) return;
  if (Valid(S(L), index))
    l51::lua_pushvalue(S(L), index);
  else
    l51::lua_pushnil(S(L));
}

void lua_concat(lua_State* L, int n) {
  l51::lua_State* s = S(L);
  if (n < 1 || n > l51::lua_gettop(s) || !l51::lua_checkstack(s, 1)) return;
  HostMode host(Box(s));
  std::string joined;
  for (int i = -n; i < 0; ++i) {
    size_t length = 0;
    const char* text = l51::lua_isstring(s, i) ? l51::lua_tolstring(s, i, &length) : nullptr;
    if (text) joined.append(text, length);
  }
  l51::lua_pop(s, n);
  l51::lua_pushlstring(s, joined.data(), joined.size());
}

void lua_pushnumber(lua_State* L, double n) {
  if (l51::lua_checkstack(S(L), 1)) l51::lua_pushnumber(S(L), n);
}

void lua_pushstring(lua_State* L, const char* s) {
  if (!l51::lua_checkstack(S(L), 1)) return;
  HostMode host(Box(S(L)));
  if (s)
    l51::lua_pushstring(S(L), s);
  else
    l51::lua_pushnil(S(L));
}

void lua_pushnil(lua_State* L) {
  if (l51::lua_checkstack(S(L), 1)) l51::lua_pushnil(S(L));
}

void lua_pushcclosure(lua_State* L, ::lua_CFunction fn, int n) {
  l51::lua_State* s = S(L);
  if (n > 0) lua_settop(L, -n - 1);  // host functions take no upvalues
  if (!fn || !l51::lua_checkstack(s, 2)) return;
  HostMode host(Box(s));
  l51::lua_pushlightuserdata(s, reinterpret_cast<void*>(fn));
  l51::lua_pushcclosure(s, HostTrampoline, 1);
}

void lua_pushpointer(lua_State* L, void* p) {
  if (l51::lua_checkstack(S(L), 1)) l51::lua_pushlightuserdata(S(L), p);
}

void lua_register(lua_State* L, const char* name, ::lua_CFunction fn) {
  lua_pushcclosure(L, fn, 0);
  lua_setglobal(L, name);
}

double lua_tonumber(lua_State* L, int index) {
  if (!Valid(S(L), index)) return 0.0;
  if (l51::lua_type(S(L), index) == l51c::TBOOLEAN) return l51::lua_toboolean(S(L), index) ? 1.0 : 0.0;
  return l51::lua_tonumber(S(L), index);
}

const char* lua_tostring(lua_State* L, int index) {
  if (!Valid(S(L), index) || !l51::lua_isstring(S(L), index)) return nullptr;
  HostMode host(Box(S(L)));
  return l51::lua_tolstring(S(L), index, nullptr);
}

int lua_isnumber(lua_State* L, int index) {
  if (!Valid(S(L), index)) return 0;
  return l51::lua_type(S(L), index) == l51c::TBOOLEAN || l51::lua_isnumber(S(L), index);
}

int lua_isstring(lua_State* L, int index) { return Valid(S(L), index) && l51::lua_isstring(S(L), index); }

int lua_ispointer(lua_State* L, int index) { return Valid(S(L), index) && l51::lua_type(S(L), index) == l51c::TLIGHT; }

void* lua_getpointer(lua_State* L, int index) {
  return lua_ispointer(L, index) ? l51::lua_touserdata(S(L), index) : nullptr;
}

int lua_rawtag(lua_State* L, int index) {
  if (!Valid(S(L), index)) return LUA_TNONE;
  switch (l51::lua_type(S(L), index)) {
    case l51c::TNIL: return LUA_TNIL;
    case l51c::TBOOLEAN:
    case l51c::TNUMBER: return LUA_TNUMBER;
    case l51c::TSTRING: return LUA_TSTRING;
    case l51c::TTABLE: return LUA_TTABLE;
    case l51c::TFUNCTION: return LUA_TFUNCTION;
    case l51c::TLIGHT: return LUA_TPOINTER;
    default: return LUA_TUSERDATA;
  }
}

void lua_rawget(lua_State* L, int index) {
  l51::lua_State* s = S(L);
  if (l51::lua_gettop(s) < 1) return;
  if (!Valid(s, index) || l51::lua_type(s, index) != l51c::TTABLE || l51::lua_type(s, -1) == l51c::TNIL) {
    l51::lua_pop(s, 1);
    l51::lua_pushnil(s);
    return;
  }
  l51::lua_rawget(s, index);
}

void lua_rawgeti(lua_State* L, int index, int n) {
  l51::lua_State* s = S(L);
  if (!l51::lua_checkstack(s, 1)) return;
  if (!Valid(s, index) || l51::lua_type(s, index) != l51c::TTABLE) {
    l51::lua_pushnil(s);
    return;
  }
  l51::lua_rawgeti(s, index, n);
}

int lua_call(lua_State* L, int nargs, int nresults) {
  l51::lua_State* s = S(L);
  Sandbox* box = Box(s);
  if (nargs < 0 || nargs + 1 > l51::lua_gettop(s) || (nresults > 0 && !l51::lua_checkstack(s, nresults))) {
    box->lastError = "bad call from the host";
    return LUA_ERRRUN;
  }
  return ProtectedCall(s, box, nargs, nresults);
}

int lua_dofile(lua_State* L, const char* path) {
  l51::lua_State* s = S(L);
  Sandbox* box = Box(s);
  int status = 0;
  {
    HostMode host(box);
    status = LoadFile(s, path);
  }
  if (status != 0) {
    KeepError(s, box);
    return status;
  }
  return ProtectedCall(s, box, 0, 0);
}

int lua_dobuffer(lua_State* L, const char* buffer, size_t size, const char* name) {
  l51::lua_State* s = S(L);
  Sandbox* box = Box(s);
  HostMode host(box);
  if (size > 0 && buffer[0] == LUA_SIGNATURE[0]) {
    box->lastError = std::string(name ? name : "?") + ": precompiled chunks are not run";
    return LUA_ERRSYNTAX;
  }
  if (size > static_cast<size_t>(LUA4_MAX_SCRIPT_BYTES)) {
    box->lastError = std::string(name ? name : "?") + " is too large";
    return LUA_ERRSYNTAX;
  }
  const int status = l51::luaL_loadbuffer(s, buffer, size, name ? name : "=buffer");
  if (status != 0) {
    KeepError(s, box);
    return status == l51c::ERRMEM ? LUA_ERRMEM : LUA_ERRSYNTAX;
  }
  return ProtectedCall(s, box, 0, 0);
}

lua_Hook lua_setcallhook(lua_State* L, lua_Hook hook) {
  Sandbox* box = Box(S(L));
  const lua_Hook previous = box->callHook;
  box->callHook = hook;
  SetHookMask(S(L), box);
  return previous;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  if (!ar || !what) return 0;
  l51::lua_Debug* inner = reinterpret_cast<l51::lua_Debug*>(ar->impl);
  if (!l51::lua_getinfo(S(L), what, inner)) return 0;
  if (std::strchr(what, 'S')) {
    // A host function's source is two characters long, so that a trace can tell it from a file.
    ar->what = inner->what;
    ar->source = inner->what && std::strcmp(inner->what, "C") == 0 ? "=C" : inner->source;
    std::memcpy(ar->short_src, inner->short_src, sizeof ar->short_src);
    ar->short_src[sizeof ar->short_src - 1] = '\0';
  }
  if (std::strchr(what, 'l')) ar->currentline = inner->currentline;
  if (std::strchr(what, 'n')) {
    ar->name = inner->name;
    ar->namewhat = inner->namewhat;
  }
  return 1;
}

int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  if (!ar) return 0;
  std::memset(ar, 0, sizeof *ar);
  ar->currentline = -1;
  return l51::lua_getstack(S(L), level, reinterpret_cast<l51::lua_Debug*>(ar->impl));
}

void lua_setgcthreshold(lua_State* L, int kilobytes) {
  HostMode host(Box(S(L)));
  if (kilobytes < l51::lua_gc(S(L), LUA_GCCOUNT, 0)) l51::lua_gc(S(L), LUA_GCCOLLECT, 0);
}

int lua_getgccount(lua_State* L) { return l51::lua_gc(S(L), LUA_GCCOUNT, 0); }

void lua4_setprinthandler(lua_State* L, lua4_PrintHandler handler, void* context) {
  Sandbox* box = Box(S(L));
  box->print = handler;
  box->printContext = context;
}

void lua4_allowfolder(lua_State* L, const char* prefix, const char* folder) {
  if (!prefix || !folder) return;
  Box(S(L))->folders.emplace_back(prefix, folder);
}

const char* lua4_lasterror(lua_State* L) { return Box(S(L))->lastError.c_str(); }

int lua4_budgetspent(lua_State* L) { return Box(S(L))->stopped ? 1 : 0; }
