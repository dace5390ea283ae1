// The crash report. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a plain-text
// report (system, program, faulting module, signal, instruction bytes, registers, call stack,
// loaded modules) next to the program as "<program>-YYYY-MM-DD-HHMMSS.dmz", using only what is
// safe inside a signal handler, and lets the signal end the process. On the next start the
// "Bug Report" dialog offers that report; only when the player presses Send does it go to the
// bug-report host over the comm client, in one frame of mode 1.
//
// The host and port are settings: the values "Host" (text) and "Port" (number) under
// HKEY_CURRENT_USER\Software\Tessaly\Quelmarch\BugReport, by default "localhost" and 2907.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

// The message sent: kind, product, description, e-mail, then the report text.
constexpr int CRASH_PACKET_SIZE = 2100;
constexpr int CRASH_PACKET_PRODUCT = 1;
constexpr int CRASH_PACKET_DESCRIPTION = 34;
constexpr int CRASH_PACKET_EMAIL = 163;
constexpr int CRASH_PACKET_TEXT = 200;
// The report text that fits both the packet and one frame of the comm client's send block.
constexpr int CRASH_PACKET_MAX_TEXT = 1888;
constexpr int CRASH_REPORT_SIZE = 8000;
constexpr int CRASH_EMAIL_SIZE = 32;
constexpr int CRASH_DESCRIPTION_SIZE = 128;
constexpr uint16_t CRASH_REPORT_DEFAULT_PORT = 2907;
extern const char CRASH_REPORT_DEFAULT_HOST[];
extern const char CRASH_REPORT_SETTINGS_KEY[];

// The player's texts, filled by the dialog.
extern char bug_report_email[CRASH_EMAIL_SIZE];
extern char bug_report_description[CRASH_DESCRIPTION_SIZE];

// Fills the zeroed packet and returns the bytes to send: 200 + the report's length, the report
// cut to CRASH_PACKET_MAX_TEXT characters. An e-mail of blanks only counts as none.
int crash_fill_packet(uint8_t packet[CRASH_PACKET_SIZE], const char* description, const char* email,
                      const char* report);

// "<program without its extension>-YYYY-MM-DD-HHMMSS.dmz"; false when it does not fit.
bool crash_dump_name(const char* program, int year, int month, int day, int hour, int minute, int second, char* out,
                     int capacity);

// Where a fault happened, as the signal handler sees it; null for a report without one.
struct CrashContext {
  int signal;
  const void* info;     // siginfo_t
  const void* context;  // ucontext_t
};

// The process's unhandled-fault filter: a higher layer's own note of a fault that nothing else
// caught (the framework's crash file and start-up log line). It runs on the faulting thread,
// after the report file is written; what it returns does not keep the process alive.
typedef LONG (*UnhandledFaultFilter)(const CrashContext* context);

// Shows the "Bug Report" dialog for a report text; IDOK when the player pressed Send (the e-mail
// and description are then in bug_report_email and bug_report_description), else 0.
// Without a display it answers 0 at once: nobody is there to press Send.
typedef INT_PTR (*BugReportDialogFunction)(HINSTANCE instance, const char* report);
INT_PTR show_bug_report_dialog(HINSTANCE instance, const char* report);
// The dialog (resource 101) and its string table (ids 1 to 6), and its procedure.
void register_bug_report_dialog(HINSTANCE instance);
void bug_report_dialog_init(HWND dialog);
INT_PTR CALLBACK bug_report_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern const char* const bug_report_strings[7];

// The receive routine of the report's comm client: the host's answers are of no interest.
class CommClient;
void ignore_received(CommClient* client, const uint8_t* payload, int length);

class CrashReporter {
public:
  // Catches the fatal signals, then offers a report that an earlier run left (once).
  static bool install(HINSTANCE instance = nullptr);
  static void release();
  // The crash sequence for a report made by the program itself (context null) or after a
  // fault: build the text, the dialog, the send on Send, and with `dump` the ".dmz" file.
  static void report(HINSTANCE instance, const CrashContext* context, bool dump, int unused);
  // The report text into `out` (at most `capacity` − 1 characters, terminated); its length.
  // Safe inside a signal handler.
  static int build_report(const CrashContext* context, char* out, int capacity);
  // The module that holds an address: its path and base. Safe inside a signal handler.
  static bool find_module(uintptr_t address, const char** path, uintptr_t* base);
  // Sends a report to the bug-report host; true when the message went out whole.
  static bool send_report(const char* report, const char* description, const char* email);
  // Offers the newest report an earlier run left next to the program and not offered yet.
  static bool offer_saved_report(HINSTANCE instance);
  // Writes the ".dmz" file for a report now; false when it cannot be created.
  static bool write_dump(const char* report, int length);

  // The program's path; taken from the system at install unless set before (tests set it).
  static void set_program_path(const char* path);
  static const char* program_path();

  static BugReportDialogFunction dialog_function;
  // Filled by the framework while it is open, null otherwise.
  static UnhandledFaultFilter unhandled_filter;
};
