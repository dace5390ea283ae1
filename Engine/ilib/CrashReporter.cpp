/*
 * Turns a fatal signal or a direct call into a text report of process, fault, registers, call
 * stack and modules, saves it beside the program and, if the user agrees, sends it over TCP. A
 * crash only writes its file: the next install finds the newest one not yet offered, shows the
 * dialog and sends it from a healthy process. The signal path works in static buffers that prepare
 * fills beforehand, so prepare must run before the handlers are set. Report building, the stack
 * walk and the module lookup share one module table, and the dialog hands its texts to the sender
 * through two global buffers.
 */
#include "Engine/ilib/CrashReporter.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/commcli.h"
#include "Engine/ilib/commpoll.h"
#include "Platform/win32/Win32Dialog.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Registry.h"
#include "Engine/ilib/Util.h"

#include <arpa/inet.h>
#include <execinfo.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

const char CRASH_REPORT_DEFAULT_HOST[] = "localhost";
const char CRASH_REPORT_SETTINGS_KEY[] = "Software\\Tessaly\\Quelmarch\\BugReport";

char bug_report_email[CRASH_EMAIL_SIZE];
char bug_report_description[CRASH_DESCRIPTION_SIZE];

// May be replaced by the program; with null here run_dialog takes the answer as 0 and nothing is
// sent.
BugReportDialogFunction CrashReporter::dialog_function = show_bug_report_dialog;
// Called from the signal handler once the report file has been written, so whatever is set here is
// bound by the limits of a signal handler.
UnhandledFaultFilter CrashReporter::unhandled_filter = nullptr;

namespace {

const char kProduct[] = "Quelmarch";
constexpr int kMaxFrames = 20;
// The position in this list is also the position in s_old_actions, which install fills and release
// puts back.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the signal handler needs is prepared beforehand: it may not allocate.
char s_program[4096];
char s_os_text[256];
long s_tz_offset = 0;  // seconds east of UTC, taken at install
// Read end first, write end second; both are -1 while there is no pipe, and readable then answers
// false.
int s_probe_pipe[2] = {-1, -1};
bool s_installed = false;
bool s_prepared = false;
struct sigaction s_old_actions[kSignalCount];
alignas(16) char s_alt_stack[64 * 1024];
// Static because the handler can neither allocate nor spend its alternate stack of 64 KB on large
// buffers.
char s_signal_report[CRASH_REPORT_SIZE];
// The 64 characters beyond the path hold what crash_dump_name adds, such as
// "-2024-03-05-070809.dmz" with 22.
char s_dump_name[sizeof(s_program) + 64];
// Set by the first fatal signal and not cleared again, so a second, different signal raised during
// the report does not start another one over the same buffers.
volatile sig_atomic_t s_in_handler = 0;

// One file mapped into the process, from its lowest mapped address up to, but not including, its
// highest. The range spans all of the file's segments and any gap between them.
struct Module {
  uintptr_t low;
  uintptr_t high;
  char path[256];
};
Module s_modules[512];
int s_module_count = 0;

// ---- text without the C library's formatting, which a signal handler may not use ----

struct Text {
  char* out;
  int capacity;
  int length;

  // Appends what fits and drops the rest, keeping one character for the terminator, so a full
  // buffer still holds a valid text. It relies on length being below capacity on entry.
  void put(const char* text) {
    while (*text != '\0' && length < capacity - 1) out[length++] = *text++;
    out[length] = '\0';
  }
  // Writes exactly `digits` digits, at most 16 because of the buffer, filled from the right:
  // 0x1A2B with 8 digits gives "00001A2B". Higher digits that do not fit are dropped.
  void put_hex(uint64_t value, int digits) {
    char buffer[17];
    for (int i = digits - 1; i >= 0; --i) {
      buffer[i] = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    }
    buffer[digits] = '\0';
    put(buffer);
  }
  void put_dec(long value, int min_digits = 1) {
    char buffer[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating as unsigned keeps the most negative long defined, which has no positive counterpart
    // in its own type.
    unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      buffer[n++] = static_cast<char>('0' + magnitude % 10);
      // Digits come out lowest first and zeros follow until min_digits is reached: 7 with two
      // digits gives '7', then '0', which the loop below turns round into "07". The do loop makes
      // a plain 0 print one digit.
      magnitude /= 10;
    } while (magnitude != 0 || n < min_digits);
    if (negative) buffer[n++] = '-';
    char ordered[24];
    for (int i = 0; i < n; ++i) ordered[i] = buffer[n - 1 - i];
    ordered[n] = '\0';
    put(ordered);
  }
};

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Days since 1970-01-01 to a civil date.
void civil_from_days(long days, int* year, int* month, int* day) {
  // Moves the origin to 1 March of year 0, so that each counted year ends with February and the
  // leap day comes last. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era,
  // day 306 of the year, month index 10, which is 1 January; 4 x 400 + 369 + 1 gives 1970.
  days += 719468;
  // Division truncates towards zero, so negative days are shifted first to round down to the right
  // 400-year era.
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long doe = days - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2 ? 1 : 0));
}

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// Uses the offset stored by prepare instead of localtime_r, which a signal handler may not call.
// One offset therefore serves every time in the report, whatever its date.
LocalTime local_time_of(long utc_seconds) {
  const long local = utc_seconds + s_tz_offset;
  long days = local / 86400;
  long rest = local % 86400;
  // The remainder of a negative time is negative: for -1 the day is first 0 with rest -1, and
  // becomes day -1 with rest 86399, so 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  LocalTime t{};
  civil_from_days(days, &t.year, &t.month, &t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// Reads lower-case digits, as the kernel writes them in the maps file, and leaves the cursor on
// the first other character. Without any digit the result is 0 and the cursor stays put.
uint64_t parse_hex(const char** cursor) {
  uint64_t value = 0;
  const char* p = *cursor;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
    } else {
      break;
    }
  }
  *cursor = p;
  return value;
}

// One line of /proc/self/maps: "low-high perms offset dev inode   path".
void add_module_line(const char* line) {
  const char* p = line;
  const uint64_t low = parse_hex(&p);
  if (*p != '-') return;
  ++p;
  const uint64_t high = parse_hex(&p);
  // Passes over the permissions, offset, device and inode. In "5500-5600 r-xp 00000000 08:01 42
  // /lib/x.so" the cursor then stands behind "42", and the next loop skips the padding before the
  // path.
  for (int field = 0; field < 4; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  }
  while (*p == ' ') ++p;
  if (*p != '/') return;  // anonymous memory, the stack, the heap
  // A library has several lines, one for each segment. They are merged into one entry whose low
  // end serves as the base for offsets, so 1000-2000 and 2000-5000 of the same path become
  // 1000-5000.
  for (int i = 0; i < s_module_count; ++i) {
    if (std::strcmp(s_modules[i].path, p) == 0) {
      if (low < s_modules[i].low) s_modules[i].low = low;
      if (high > s_modules[i].high) s_modules[i].high = high;
      return;
    }
  }
  // With the table full further files are left out; their addresses then appear in the report
  // without a module.
  if (s_module_count >= static_cast<int>(sizeof(s_modules) / sizeof(s_modules[0]))) return;
  Module& module = s_modules[s_module_count++];
  module.low = low;
  module.high = high;
  size_t n = 0;
  while (p[n] != '\0' && n < sizeof(module.path) - 1) {
    module.path[n] = p[n];
    ++n;
  }
  module.path[n] = '\0';
}

// The loaded modules, read afresh; open and read are safe in a signal handler.
void read_modules() {
  // Starting from zero makes a repeated call replace the table. Paths handed out by find_module
  // point into it and change their meaning here.
  s_module_count = 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char chunk[4096];
  char line[1024];
  int line_length = 0;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      // The partial line stays in `line` between reads, so one that straddles two chunks is still
      // put together whole. A line beyond 1023 characters loses its end.
      if (chunk[i] == '\n') {
        line[line_length] = '\0';
        add_module_line(line);
        line_length = 0;
      } else if (line_length < static_cast<int>(sizeof(line)) - 1) {
        line[line_length++] = chunk[i];
      }
    }
  }
  ::close(fd);
}

// Whether `length` bytes at `address` can be read: the kernel refuses to copy them otherwise.
bool readable(uintptr_t address, int length) {
  if (s_probe_pipe[1] < 0 || address == 0) return false;
  // The bytes go through the pipe because a bad address makes write fail with an error, where
  // reading it directly would raise another fault inside the handler.
  if (::write(s_probe_pipe[1], reinterpret_cast<const void*>(address), static_cast<size_t>(length)) != length) {
    return false;
  }
  char drain[64];
  // Empties the pipe for the next probe. The pipe is non-blocking, so the read that finds it empty
  // returns -1 and ends the loop instead of hanging.
  while (::read(s_probe_pipe[0], drain, sizeof(drain)) > 0) {
  }
  return true;
}

// Does once, in ordinary context, the work that a signal handler may not do: formatting the system
// text, asking for the time zone, opening the pipe and loading the unwinder. Later calls return at
// once, which is what lets build_report_from call it from the handler.
void prepare() {
  if (s_prepared) return;
  s_prepared = true;
  // A path given by set_program_path beforehand is kept. readlink writes no terminator, hence the
  // byte held back and the zero set by hand; on failure the path stays empty.
  if (s_program[0] == '\0') {
    const ssize_t n = ::readlink("/proc/self/exe", s_program, sizeof(s_program) - 1);
    s_program[n > 0 ? n : 0] = '\0';
  }
  utsname name{};
  if (::uname(&name) == 0) {
    std::snprintf(s_os_text, sizeof(s_os_text), "Linux:  %s, %s", name.release, name.machine);
  } else {
    std::snprintf(s_os_text, sizeof(s_os_text), "Linux:  unknown");
  }
  const time_t now = std::time(nullptr);
  tm local{};
  if (::localtime_r(&now, &local) != nullptr) s_tz_offset = local.tm_gmtoff;
  if (s_probe_pipe[0] < 0 && ::pipe2(s_probe_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    s_probe_pipe[0] = s_probe_pipe[1] = -1;
  }
  // The first backtrace loads the unwinder; after this it does not allocate.
  void* frames[2];
  ::backtrace(frames, 2);
}

// The address of the instruction at the fault, from the machine context the kernel saved. It is 0
// without a context or on other processors, and the report then treats it like any address outside
// the modules.
uintptr_t fault_pc(const CrashContext* context) {
#if defined(__x86_64__)
  const ucontext_t* uc = static_cast<const ucontext_t*>(context->context);
  return uc != nullptr ? static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
  const ucontext_t* uc = static_cast<const ucontext_t*>(context->context);
  return uc != nullptr ? static_cast<uintptr_t>(uc->uc_mcontext.pc) : 0;
#else
  (void)context;
  return 0;
#endif
}

void put_registers(Text& text, const CrashContext* context) {
#if defined(__x86_64__)
  const ucontext_t* uc = static_cast<const ucontext_t*>(context->context);
  if (uc == nullptr) return;
  const greg_t* r = uc->uc_mcontext.gregs;
  struct Row {
    const char* names[4];
    int regs[4];
  };
  // Four registers to a line; a null name ends a shorter row, so the zeros beside it are never
  // used as indices.
  const Row rows[] = {
      {{"RAX", "RBX", "RCX", "RDX"}, {REG_RAX, REG_RBX, REG_RCX, REG_RDX}},
      {{"RSI", "RDI", "RSP", "RBP"}, {REG_RSI, REG_RDI, REG_RSP, REG_RBP}},
      {{"R8", "R9", "R10", "R11"}, {REG_R8, REG_R9, REG_R10, REG_R11}},
      {{"R12", "R13", "R14", "R15"}, {REG_R12, REG_R13, REG_R14, REG_R15}},
      {{"RIP", "EFlags", nullptr, nullptr}, {REG_RIP, REG_EFL, 0, 0}},
  };
  text.put("\r\nRegisters:");
  for (const Row& row : rows) {
    text.put("\r\n");
    for (int i = 0; i < 4 && row.names[i] != nullptr; ++i) {
      if (i > 0) text.put("  ");
      text.put(row.names[i]);
      text.put(": ");
      text.put_hex(static_cast<uint64_t>(r[row.regs[i]]), 16);
    }
  }
#else
  (void)text;
  (void)context;
#endif
}

// The frames from the fault (or from `caller`, the reporter's caller) outwards.
void walk_stack(Text& text, const CrashContext* context, uintptr_t caller) {
  // Larger than kMaxFrames because the reporter's own frames and the signal frame take up places
  // before the interesting ones are reached.
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  uintptr_t addresses[kMaxFrames];
  int used = 0;
  int start = 1;  // past this function
  if (context != nullptr) {
    const uintptr_t pc = fault_pc(context);
    // The fault address is put first by itself, so it heads the list even when the unwinder does
    // not give it. In that case start stays 1 and the handler's frames follow it.
    addresses[used++] = pc;
    // Behind the handler's own frames and the signal frame, the unwinder gives the fault's
    // address itself; its callers follow.
    for (int i = 0; i < count; ++i) {
      if (reinterpret_cast<uintptr_t>(frames[i]) == pc) {
        start = i + 1;
        break;
      }
    }
  } else {
    // The return address taken in build_report or report marks where the program's own frames
    // begin; everything before it belongs to the reporter. Without a match only the first frame is
    // skipped.
    for (int i = 0; i < count; ++i) {
      if (reinterpret_cast<uintptr_t>(frames[i]) == caller) {
        start = i;
        break;
      }
    }
  }
  for (int i = start; i < count && used < kMaxFrames; ++i) addresses[used++] = reinterpret_cast<uintptr_t>(frames[i]);

  uintptr_t previous_base = 0;
  for (int i = 0; i < used; ++i) {
    const uintptr_t address = addresses[i];
    const char* path = nullptr;
    uintptr_t base = 0;
    if (CrashReporter::find_module(address, &path, &base)) {
      // The module's line is written only when the module changes, and its frames follow as
      // offsets: 0x5512A0 in a module at 0x550000 gives "+000012A0". Offsets stay comparable
      // between runs although the loader moves the modules.
      if (base != previous_base) {
        text.put("\r\n");
        text.put_hex(base, 16);
        text.put("  ");
        text.put(path);
        previous_base = base;
      }
      text.put("\r\n  +");
      text.put_hex(address - base, 8);
    } else {
      text.put("\r\n");
      text.put_hex(address, 16);
      // Forgetting the base makes the next frame inside a module print its heading again, even if
      // it is the same module as before the unknown address.
      previous_base = 0;
    }
    if (context != nullptr && i == 0) text.put("  Exception Offset");
  }
}

// `caller` is used only without a context, to find where the stack listing starts.
int build_report_from(const CrashContext* context, char* out, int capacity, uintptr_t caller);

// Builds the report in static memory, writes the file, then calls the filter, in that order, so
// trouble in the filter cannot cost the report. The signal is blocked while its handler runs, so
// the raise at the end takes effect on return, with the default action that SA_RESETHAND has
// restored.
void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  if (!s_in_handler) {
    s_in_handler = 1;
    const CrashContext crash{signal, info, context};
    const int length = CrashReporter::build_report(&crash, s_signal_report, sizeof(s_signal_report));
    CrashReporter::write_dump(s_signal_report, length);
    if (UnhandledFaultFilter filter = CrashReporter::unhandled_filter) filter(&crash);
  }
  // The handler was reset to the default on entry: the signal now ends the process, and a
  // fault in the handler itself ends it too.
  ::raise(signal);
}

// Registry settings of the bug report.
bool read_setting(const char* value, DWORD type, void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, CRASH_REPORT_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD found = 0;
  DWORD got = size;
  const bool ok = RegQueryValueExA(key, value, nullptr, &found, static_cast<LPBYTE>(data), &got) == ERROR_SUCCESS &&
                  found == type && got <= size;
  RegCloseKey(key);
  return ok;
}

void write_setting_text(const char* value, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, CRASH_REPORT_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
}

// One waiting window message while the report waits for its connection; false on WM_QUIT.
bool pump_window_message() {
  MSG message{};
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return true;
  if (message.message == WM_QUIT) return false;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

// Clears both texts first, so that an earlier report's description or address cannot go out with
// this one. The error handler's callbacks 1 and 2 bracket the dialog. The last bytes are set to
// zero afterwards because a replaced dialog function fills the buffers by its own rules.
INT_PTR run_dialog(HINSTANCE instance, const char* report) {
  bug_report_email[0] = '\0';
  bug_report_description[0] = '\0';
  if (ErrorHandler::callback[1] != nullptr) ErrorHandler::callback[1]();
  const INT_PTR answer =
      CrashReporter::dialog_function != nullptr ? CrashReporter::dialog_function(instance, report) : 0;
  if (ErrorHandler::callback[2] != nullptr) ErrorHandler::callback[2]();
  bug_report_email[CRASH_EMAIL_SIZE - 1] = '\0';
  bug_report_description[CRASH_DESCRIPTION_SIZE - 1] = '\0';
  return answer;
}

// The folder of the program with its separator, and the program's name without its extension.
void split_program(char* folder, size_t folder_size, char* stem, size_t stem_size) {
  const char* slash = std::strrchr(s_program, '/');
  const size_t folder_length = slash != nullptr ? static_cast<size_t>(slash - s_program) + 1 : 0;
  std::snprintf(folder, folder_size, "%.*s", static_cast<int>(folder_length), s_program);
  std::snprintf(stem, stem_size, "%s", s_program + folder_length);
  const size_t length = std::strlen(stem);
  // Has to agree with crash_dump_name, or saved reports would not be found: "/g/Game.exe" splits
  // into "/g/" and "Game", and a name of four characters or fewer is kept whole.
  if (length > 4 && stem[length - 4] == '.') stem[length - 4] = '\0';
}

}  // namespace

// ---- the dialog's texts and the dialog ----

// The dialog tells what the report holds; the e-mail address goes only when typed.
const char* const bug_report_strings[] = {
    nullptr,
    "An error report can be created to provide us with the necessary information to fix this problem. If you "
    "choose to send this report, it will be added to our error report database. \n\nThe report holds your "
    "system's version, the program's path, the loaded modules, the processor registers and the call stack at "
    "the error, and the description you type below. Your e-mail address is sent only if you type it.",
    "This application has encountered an error. We apologize for any inconvenience. ",
    "Please provide any relevant details about what was happening when the problem occurred:",
    "View Bug Report",
    "Email (Optional) :",
    "Send",
};

namespace {

constexpr int kBugReportResource = 101;
constexpr int IDC_BUG_EMAIL = 1000;
constexpr int IDC_BUG_HEADLINE = 1002;
constexpr int IDC_BUG_TEXT = 1005;
constexpr int IDC_BUG_VIEW = 1007;
constexpr int IDC_BUG_DESCRIPTION = 1010;
constexpr int IDC_BUG_DETAILS_LABEL = 1012;
constexpr int IDC_BUG_EMAIL_LABEL = 1013;

// The captions are empty here; bug_report_dialog_init fills them from the string table. Positions
// and sizes are in dialog units.
const DialogItemResource kBugReportItems[] = {
    {IDC_BUG_HEADLINE, "STATIC", "", SS_CENTER, 7, 7, 169, 18},
    {IDC_BUG_TEXT, "STATIC", "", SS_LEFT, 7, 28, 169, 72},
    {IDC_BUG_DETAILS_LABEL, "STATIC", "", SS_LEFT, 7, 104, 169, 18},
    {IDC_BUG_DESCRIPTION, "EDIT", "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 7, 124, 169, 42},
    {IDC_BUG_EMAIL_LABEL, "STATIC", "", SS_LEFT, 7, 174, 62, 10},
    {IDC_BUG_EMAIL, "EDIT", "", ES_AUTOHSCROLL, 70, 172, 106, 12},
    {IDC_BUG_VIEW, "BUTTON", "", BS_PUSHBUTTON, 7, 198, 80, 14},
    {IDOK, "BUTTON", "", BS_DEFPUSHBUTTON, 126, 198, 50, 14},
};
const DialogResource kBugReportDialog = {"Bug Report",
                                         DS_MODALFRAME | DS_CENTER | DS_SETFONT,
                                         0,
                                         0,
                                         183,
                                         221,
                                         "Times New Roman",
                                         9,
                                         kBugReportItems,
                                         static_cast<int>(sizeof(kBugReportItems) / sizeof(kBugReportItems[0]))};

// The report the dialog's "View Bug Report" shows.
const char* s_dialog_report = nullptr;

}  // namespace

void register_bug_report_dialog(HINSTANCE instance) {
  // The ids are the indices of bug_report_strings, whose entry 0 is a null place holder.
  for (UINT id = 1; id <= 6; ++id) RegisterStringResource(instance, id, bug_report_strings[id]);
  RegisterDialogResource(instance, MAKEINTRESOURCEA(kBugReportResource), &kBugReportDialog);
}

void bug_report_dialog_init(HWND dialog) {
  struct Text {
    UINT string;
    int control;
  };
  const Text texts[] = {{2, IDC_BUG_HEADLINE},    {1, IDC_BUG_TEXT}, {3, IDC_BUG_DETAILS_LABEL},
                        {5, IDC_BUG_EMAIL_LABEL}, {4, IDC_BUG_VIEW}, {6, IDOK}};
  for (const Text& text : texts) {
    char buffer[512];
    if (LoadStringA(nullptr, text.string, buffer, sizeof(buffer)) > 0) SetDlgItemTextA(dialog, text.control, buffer);
  }
  // One character less than the buffers, leaving room for the terminator when the texts are
  // fetched.
  SendDlgItemMessageA(dialog, IDC_BUG_EMAIL, EM_LIMITTEXT, CRASH_EMAIL_SIZE - 1, 0);
  SendDlgItemMessageA(dialog, IDC_BUG_DESCRIPTION, EM_LIMITTEXT, CRASH_DESCRIPTION_SIZE - 1, 0);
  SetFocus(GetDlgItem(dialog, IDOK));
}

INT_PTR CALLBACK bug_report_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    bug_report_dialog_init(dialog);
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      // Other notifications of the same button arrive with the same id and must not close the
      // dialog.
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      // The controls are read before EndDialog, and only for Send; cancelling leaves both global
      // texts as run_dialog cleared them.
      GetDlgItemTextA(dialog, IDC_BUG_EMAIL, bug_report_email, CRASH_EMAIL_SIZE);
      GetDlgItemTextA(dialog, IDC_BUG_DESCRIPTION, bug_report_description, CRASH_DESCRIPTION_SIZE);
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_BUG_VIEW:
      MessageBoxA(dialog, s_dialog_report != nullptr ? s_dialog_report : "", "Quelmarch Call Stack",
                  MB_OK | MB_ICONERROR);
      return TRUE;
    default: return FALSE;
  }
}

// Registers the texts and the template before the dialog asks for them. The report is only
// borrowed for the time of the modal call. Every result but IDOK, a failure to open the dialog
// included, becomes 0, so only a pressed Send counts as consent.
INT_PTR show_bug_report_dialog(HINSTANCE instance, const char* report) {
  // Without a display nobody could press Send, and the dialog layer would take its default
  // button for the answer: the report is kept, not sent.
  if (!win32::HasDisplay()) return 0;
  register_bug_report_dialog(instance);
  s_dialog_report = report;
  // The window in front is the engine's window once it exists.
  const INT_PTR answer =
      DialogBoxParamA(instance, MAKEINTRESOURCEA(kBugReportResource), GetActiveWindow(), bug_report_dialog_proc, 0);
  s_dialog_report = nullptr;
  return answer == IDOK ? IDOK : 0;
}

// The connection wants a receiver, but nothing in the sending depends on a reply, so incoming data
// is dropped.
void ignore_received(CommClient*, const uint8_t*, int) {}

// Lays the texts at fixed offsets and returns the number of bytes to send, which ends with the
// last character of the report: a report of 100 characters gives CRASH_PACKET_TEXT + 100. Null
// texts leave their field zero.
int crash_fill_packet(uint8_t packet[CRASH_PACKET_SIZE], const char* description, const char* email,
                      const char* report) {
  // The zeros also terminate the description and address, since copy moves characters only and
  // stops one short of those fields' sizes.
  std::memset(packet, 0, CRASH_PACKET_SIZE);
  packet[0] = 1;
  auto copy = [packet](int offset, const char* text, size_t limit) {
    size_t n = 0;
    while (text != nullptr && text[n] != '\0' && n < limit) ++n;
    if (n > 0) std::memcpy(packet + offset, text, n);
    return n;
  };
  copy(CRASH_PACKET_PRODUCT, kProduct, 32);
  copy(CRASH_PACKET_DESCRIPTION, description, CRASH_DESCRIPTION_SIZE - 1);
  // An address of nothing but spaces and tabs counts as not typed and its field stays zero.
  bool typed = false;
  for (const char* p = email; p != nullptr && *p != '\0'; ++p) {
    if (*p != ' ' && *p != '\t') typed = true;
  }
  if (typed) copy(CRASH_PACKET_EMAIL, email, CRASH_EMAIL_SIZE - 1);
  const size_t text = copy(CRASH_PACKET_TEXT, report, CRASH_PACKET_MAX_TEXT);
  return CRASH_PACKET_TEXT + static_cast<int>(text);
}

// Puts the file beside the program: "/g/Game.exe" on 5 March 2024 at 07:08:09 gives
// "/g/Game-2024-03-05-070809.dmz". Month, day and time keep two digits each, because
// offer_saved_report finds the newest file by comparing names as text.
bool crash_dump_name(const char* program, int year, int month, int day, int hour, int minute, int second, char* out,
                     int capacity) {
  // No C library formatting: the signal handler names its file with this.
  Text text{out, capacity, 0};
  if (capacity <= 0) return false;
  out[0] = '\0';
  size_t length = 0;
  while (program[length] != '\0') ++length;
  size_t name_start = length;
  while (name_start > 0 && program[name_start - 1] != '/' && program[name_start - 1] != '\\') --name_start;
  // "Game.exe" loses its extension; a program without one keeps its whole name.
  if (length - name_start > 4 && program[length - 4] == '.') length -= 4;
  if (static_cast<int>(length) + 22 > capacity) return false;
  for (size_t i = 0; i < length; ++i) out[i] = program[i];
  text.length = static_cast<int>(length);
  out[length] = '\0';
  text.put("-");
  text.put_dec(year);
  text.put("-");
  text.put_dec(month, 2);
  text.put("-");
  text.put_dec(day, 2);
  text.put("-");
  text.put_dec(hour, 2);
  text.put_dec(minute, 2);
  text.put_dec(second, 2);
  text.put(".dmz");
  return true;
}

// ---- CrashReporter ----

void CrashReporter::set_program_path(const char* path) {
  // Also decides the folder and name of the report files. Null is stored as an empty path, which
  // prepare, if it has not run yet, replaces with the path of the running executable.
  std::snprintf(s_program, sizeof(s_program), "%s", path != nullptr ? path : "");
}

const char* CrashReporter::program_path() {
  prepare();
  return s_program;
}

// Handlers are set before the saved report is offered, so a crash inside the dialog is reported
// too. A second call does nothing until release has run, and does not offer the report again.
bool CrashReporter::install(HINSTANCE instance) {
  if (s_installed) return true;
  prepare();
  stack_t stack{};
  stack.ss_sp = s_alt_stack;
  stack.ss_size = sizeof(s_alt_stack);
  ::sigaltstack(&stack, nullptr);  // a stack overflow still gets its report
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  // SA_SIGINFO brings the fault's details and context, SA_ONSTACK moves the handler to the stack
  // set above, and SA_RESETHAND restores the default action on entry so the signal can end the
  // process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &s_old_actions[i]);
  s_installed = true;
  offer_saved_report(instance);
  return true;
}

void CrashReporter::release() {
  if (!s_installed) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &s_old_actions[i], nullptr);
  s_installed = false;
}

// Reads the table only if it is empty; build_report_from refreshes it for each report. The path
// returned belongs to the table and must not be kept beyond the next refresh.
bool CrashReporter::find_module(uintptr_t address, const char** path, uintptr_t* base) {
  if (s_module_count == 0) read_modules();
  for (int i = 0; i < s_module_count; ++i) {
    if (address >= s_modules[i].low && address < s_modules[i].high) {
      *path = s_modules[i].path;
      *base = s_modules[i].low;
      return true;
    }
  }
  return false;
}

// Must not be inlined: its return address is the point in the caller that walk_stack looks for
// among the frames.
__attribute__((noinline)) int CrashReporter::build_report(const CrashContext* context, char* out, int capacity) {
  return build_report_from(context, out, capacity, reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

namespace {

int build_report_from(const CrashContext* context, char* out, int capacity, uintptr_t caller) {
  if (out == nullptr || capacity <= 0) return 0;
  prepare();  // done by install already when a signal handler gets here
  Text text{out, capacity, 0};
  out[0] = '\0';
  // Comes before any lookup, so libraries loaded since the last report are found and the list at
  // the end matches the addresses above it.
  read_modules();
  text.put("\r\n");
  text.put(s_os_text);
  text.put("\r\nProcess:  ");
  text.put(s_program);
  if (context != nullptr) {
    const uintptr_t pc = fault_pc(context);
    const siginfo_t* info = static_cast<const siginfo_t*>(context->info);
    const char* path = nullptr;
    uintptr_t base = 0;
    struct stat status {};
    if (CrashReporter::find_module(pc, &path, &base)) {
      text.put("\r\nModule:  ");
      text.put(path);
      if (::stat(path, &status) == 0) {
        const LocalTime t = local_time_of(static_cast<long>(status.st_mtime));
        text.put("\r\nDate Modified:  ");
        text.put_dec(t.month, 2);
        text.put("/");
        text.put_dec(t.day, 2);
        text.put("/");
        text.put_dec(t.year);
      }
    } else {
      text.put("\r\nException Addr:  ");
      text.put_hex(pc, 16);
    }
    text.put("\r\nSignal:  ");
    text.put_dec(context->signal);
    text.put(" ");
    text.put(signal_name(context->signal));
    if (info != nullptr) {
      text.put(", code ");
      text.put_dec(info->si_code);
      if (context->signal == SIGSEGV || context->signal == SIGBUS) {
        const char* kind = "Fault";
#if defined(__x86_64__)
        const ucontext_t* uc = static_cast<const ucontext_t*>(context->context);
        if (uc != nullptr && context->signal == SIGSEGV) {
          // On x86 bit 1 of the page fault's error code is set for a write and clear otherwise.
          // Other processors, and SIGBUS, keep the neutral word.
          kind = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0 ? "Write" : "Read";
        }
#endif
        text.put("\r\n");
        text.put(kind);
        text.put(" Address:  ");
        text.put_hex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
      }
    }
    // After a jump to a bad address the program counter itself cannot be read, and fetching the
    // bytes unchecked would fault again in the handler. The line is then left out.
    if (readable(pc, 16)) {
      text.put("\r\nInstruction: ");
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pc);
      for (int i = 0; i < 16; ++i) {
        text.put(" ");
        text.put_hex(bytes[i], 2);
      }
    }
    put_registers(text, context);
  }
  text.put("\r\nCall Stack:");
  walk_stack(text, context, caller);
  text.put("\r\nModules:");
  for (int i = 0; i < s_module_count; ++i) {
    text.put("\r\n");
    text.put_hex(s_modules[i].low, 16);
    text.put("  ");
    text.put(s_modules[i].path);
  }
  // The text begins with its first line, not with a line break.
  int length = text.length;
  // Moves the text two places left, terminator included, hence the loop up to and including
  // length.
  if (length >= 2 && out[0] == '\r' && out[1] == '\n') {
    for (int i = 2; i <= length; ++i) out[i - 2] = out[i];
    length -= 2;
  }
  return length;
}

}  // namespace

// Used from the signal handler, so it keeps to plain system calls and the static name buffer.
// `report` must have its terminator at `length`, as that byte is written as well. False means no
// name, no file or an incomplete write.
bool CrashReporter::write_dump(const char* report, int length) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const LocalTime t = local_time_of(static_cast<long>(now.tv_sec));
  if (!crash_dump_name(s_program, t.year, t.month, t.day, t.hour, t.minute, t.second, s_dump_name,
                       sizeof(s_dump_name))) {
    return false;
  }
  const int fd = ::open(s_dump_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  // The text and its terminator.
  const char* cursor = report;
  int left = length + 1;
  // write may take fewer bytes than offered, so the rest is offered again until nothing is left.
  while (left > 0) {
    const ssize_t written = ::write(fd, cursor, static_cast<size_t>(left));
    if (written <= 0) {
      ok = false;
      break;
    }
    cursor += written;
    left -= static_cast<int>(written);
  }
  ::close(fd);
  return ok;
}

// For ordinary context only, since it allocates and opens a dialog. Not inlined for the same
// reason as build_report. The file is written on request whatever the user answers, and after the
// dialog.
__attribute__((noinline)) void CrashReporter::report(HINSTANCE instance, const CrashContext* context, bool dump, int) {
  prepare();
  char* text = static_cast<char*>(std::malloc(CRASH_REPORT_SIZE));
  if (text == nullptr) return;
  const int length =
      build_report_from(context, text, CRASH_REPORT_SIZE, reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  if (run_dialog(instance, text) == IDOK) send_report(text, bug_report_description, bug_report_email);
  if (dump) write_dump(text, length);
  std::free(text);
}

// Looks for the program's report files and offers only the newest, if its name sorts behind the
// one stored as "LastReport". Older files are passed over for good once a newer one is recorded.
// True means that a report was shown, not that it was sent.
bool CrashReporter::offer_saved_report(HINSTANCE instance) {
  prepare();
  char folder[sizeof(s_program)];
  char stem[sizeof(s_program)];
  split_program(folder, sizeof(folder), stem, sizeof(stem));
  if (stem[0] == '\0') return false;
  char last[MAX_PATH] = "";
  read_setting("LastReport", REG_SZ, last, sizeof(last) - 1);

  // Names carry the date and time in fixed widths, so the greatest name is the newest report.
  char pattern[sizeof(s_program) * 2 + 16];
  std::snprintf(pattern, sizeof(pattern), "%s%s-*.dmz", folder, stem);
  WIN32_FIND_DATAA found{};
  char newest[MAX_PATH] = "";
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    // Both tests are needed: the first drops what was already offered, the second keeps the
    // greatest so far. "Game-2024-03-05-101500.dmz" sorts behind "Game-2024-03-05-070809.dmz".
    if (std::strcmp(found.cFileName, last) > 0 && std::strcmp(found.cFileName, newest) > 0) {
      std::snprintf(newest, sizeof(newest), "%s", found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  if (newest[0] == '\0') return false;

  char path[sizeof(folder) + MAX_PATH];
  std::snprintf(path, sizeof(path), "%s%s", folder, newest);
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char* text = static_cast<char*>(std::calloc(CRASH_REPORT_SIZE, 1));
  DWORD got = 0;
  // One byte less than the buffer is read, which leaves text[got] inside it even for a file that
  // fills it.
  const bool read = text != nullptr && ReadFile(file, text, CRASH_REPORT_SIZE - 1, &got, nullptr);
  CloseHandle(file);
  if (!read) {
    std::free(text);
    return false;
  }
  text[got] = '\0';  // the file's own terminator, or the end of what was read
  // Offered once: a crash while the dialog is up does not bring the same report back.
  write_setting_text("LastReport", newest);
  if (run_dialog(instance, text) == IDOK) send_report(text, bug_report_description, bug_report_email);
  std::free(text);
  return true;
}

// Resolves the host, connects, waits for the connection, writes one packet and waits for it to
// leave. It blocks its caller meanwhile, and returns true only when the client has counted a
// message as sent.
bool CrashReporter::send_report(const char* report, const char* description, const char* email) {
  char host[256];
  std::snprintf(host, sizeof(host), "%s", CRASH_REPORT_DEFAULT_HOST);
  char setting[256] = "";
  if (read_setting("Host", REG_SZ, setting, sizeof(setting) - 1) && setting[0] != '\0') {
    std::snprintf(host, sizeof(host), "%s", setting);
  }
  DWORD port = CRASH_REPORT_DEFAULT_PORT;
  DWORD stored_port = 0;
  // A stored port outside 1 to 65535 is ignored in favour of the default, because connect takes it
  // as 16 bits.
  if (read_setting("Port", REG_DWORD, &stored_port, sizeof(stored_port)) && stored_port >= 1 && stored_port <= 65535) {
    port = stored_port;
  }

  uint8_t packet[CRASH_PACKET_SIZE];
  const int length = crash_fill_packet(packet, description, email, report);

  addrinfo hints{};
  // Only IPv4 is asked for: the cast to sockaddr_in and the size of the address text below depend
  // on it.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char address[INET_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, address, sizeof(address));
  ::freeaddrinfo(found);

  CommClient client;
  poll_fd_array dispatcher;
  CommClient* clients[1] = {&client};
  if (!dispatcher.init(1, clients, 0, nullptr, 0, nullptr)) return false;
  bool sent = false;
  const int result =
      client.connect(&dispatcher, address, static_cast<uint16_t>(port), ignore_received, 0, COMM_MODE_CHECKED);
  if (result == 1 || result == 2) {
    const DWORD start = Util::get_time();
    // Waits in steps of 50 for at most about twenty seconds, taking one window message after each
    // step so that the program's windows still respond. A refused or lost connection, a failed
    // wait or WM_QUIT ends it early.
    do {
      if (dispatcher.wait(50) < 0) break;
      if (!pump_window_message()) break;
      const int status = client.status();
      if (status == COMM_DISCONNECTED || status == COMM_CONNECT_FAILED) break;
    } while (Util::get_time() - start < 20001 && client.status() != COMM_CONNECTED);
    if (client.write(packet, static_cast<uint16_t>(length))) {
      // Up to two seconds for the send to complete.
      const DWORD written = Util::get_time();
      while (client.messages_sent() == 0 && client.status() == COMM_CONNECTED && Util::get_time() - written < 2000) {
        if (dispatcher.wait(50) < 0) break;
      }
    }
    // Read before close, while the connection's count still stands for this packet.
    sent = client.messages_sent() > 0;
    client.close();
  }
  dispatcher.destroy();
  return sent;
}
