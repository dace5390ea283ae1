#include "Game/VQRMain/GuardedStretch.h"

#include <csetjmp>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

#include "Engine/ilib/CrashReporter.h"
#include "Platform/win32/Win32MessageBox.h"

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

sigjmp_buf s_Jump;
volatile sig_atomic_t s_Guarding = 0;
// The thread running the stretch: only its faults can go back to the stretch's start.
volatile pid_t s_GuardingThread = 0;
// The handlers the stretch stands in for, which take every other fault.
struct sigaction s_Previous[kSignalCount];
// The report is built inside the handler, where only static storage is safe.
char s_Report[CRASH_REPORT_SIZE];
volatile int s_ReportLength = 0;

pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void OnFault(int signal, siginfo_t* info, void* context) {
  if (!s_Guarding || s_GuardingThread != ThisThread()) {
    // Another thread's fault (the music worker, the network) cannot jump into this thread's
    // stretch: the handler the stretch stood in for takes it, and the process ends there.
    for (int i = 0; i < kSignalCount; ++i) {
      if (kSignals[i] == signal) sigaction(signal, &s_Previous[i], nullptr);
    }
    raise(signal);
    return;
  }
  const CrashContext crash{signal, info, context};
  s_ReportLength = CrashReporter::build_report(&crash, s_Report, sizeof(s_Report));
  s_Guarding = 0;
  siglongjmp(s_Jump, 1);
}

}  // namespace

bool RunGuardedStretch(HINSTANCE instance, void (*body)(void* context), void* context) {
  struct sigaction action {};
  action.sa_sigaction = &OnFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &s_Previous[i]);

  bool completed = true;
  if (sigsetjmp(s_Jump, 1) == 0) {
    s_GuardingThread = ThisThread();
    s_Guarding = 1;
    body(context);
    s_Guarding = 0;
  } else {
    completed = false;
  }
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &s_Previous[i], nullptr);

  if (!completed) {
    const int length = s_ReportLength;
    BugReportDialogFunction dialog =
        CrashReporter::dialog_function ? CrashReporter::dialog_function : &show_bug_report_dialog;
    if (dialog(instance, s_Report) == IDOK)
      CrashReporter::send_report(s_Report, bug_report_description, bug_report_email);
    CrashReporter::write_dump(s_Report, length);
  }
  return completed;
}
