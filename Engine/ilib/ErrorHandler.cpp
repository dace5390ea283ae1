#include "Engine/ilib/ErrorHandler.h"

#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <new>

const char* const ENGINE_BOX_TITLE = "Quelmarch";

namespace {

void debug_output(const char* text) { OutputDebugStringA(text); }

// The engine's main window owns every box; before it exists and after it is gone boxes have no
// owner.
HWND engine_window() { return sys.window; }

// The cursor is shown for the time of a box.
void show_cursor(bool show) { ShowCursor(show ? TRUE : FALSE); }

void run_callback(int index) {
  if (ErrorHandler::callback[index]) ErrorHandler::callback[index]();
}

// Writes the text to the debugger output and shows it as an error box.
void error_box(const char* text) {
  debug_output(text);
  debug_output("\n");
  show_cursor(true);
  ErrorHandler::box_function(engine_window(), text, ENGINE_BOX_TITLE, MB_ICONERROR);
  show_cursor(false);
}

[[noreturn]] void end_process() {
  std::fflush(nullptr);
  // No static destructors: the process is in an unknown state after a fatal report.
  std::_Exit(ERROR_HANDLER_EXIT_CODE);
}

// The fatal path shared by every report that ends the process; `format` is already complete in
// `text` when `args` is null.
void fatal_report(char* buffer, size_t size, const char* format, va_list* args) {
  if (ErrorHandler::in_error) return;
  ErrorHandler::in_error = 1;
  run_callback(0);
  if (args)
    std::vsnprintf(buffer, size, format, *args);
  else
    std::snprintf(buffer, size, "%s", format);
  run_callback(1);
  error_box(buffer);
  run_callback(2);
  end_process();
}

// Installs the new-handler before any other static object can allocate.
struct ErrorHandlerInstaller {
  ErrorHandlerInstaller() { std::set_new_handler(&ErrorHandler::new_handler); }
};
__attribute__((init_priority(101))) ErrorHandlerInstaller g_installer;

}  // namespace

ErrorCallback ErrorHandler::callback[3] = {nullptr, nullptr, nullptr};
unsigned char ErrorHandler::in_error = 0;
ErrorBoxFunction ErrorHandler::box_function = &MessageBoxA;

void ErrorHandler::message_box(const char* format, ...) {
  if (in_error) return;
  in_error = 1;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  run_callback(1);
  error_box(buffer);
  run_callback(2);
  in_error = 0;
}

void ErrorHandler::fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fatal_v(format, args);
  va_end(args);
}

void ErrorHandler::fatal_v(const char* format, va_list args) {
  char buffer[104];
  va_list copy;
  va_copy(copy, args);
  fatal_report(buffer, sizeof buffer, format, &copy);
  va_end(copy);
}

void ErrorHandler::out_of_memory() {
  char buffer[64];
  fatal_report(buffer, sizeof buffer, "Insufficient Memory, execution interrupt.", nullptr);
}

void ErrorHandler::fatal_at(const char* text, const char* file, int line) {
  char message[156];
  if (!file) file = "";
  if (text)
    std::snprintf(message, sizeof message, "Error : %s\nFile : %s\nLine : %d\n", text, file, line);
  else
    std::snprintf(message, sizeof message, "%s(%d) : Error on File : %s\nLine : %d\n", file, line, file, line);
  char buffer[156];
  fatal_report(buffer, sizeof buffer, message, nullptr);
}

void ErrorHandler::new_handler() {
  out_of_memory();
  // Reached only while another box is up: nothing was freed, so the failing allocation must fail
  // rather than call this handler again forever.
  std::set_new_handler(nullptr);
}

bool MsgBox::ask_yes_no(const char* text, HWND owner, UINT type) {
  if (!owner) owner = engine_window();
  if (type == 0) {
    // No is the default answer: an unattended run (no display) must not retry a failing read
    // forever.
    type = MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2;
    if (!owner) type |= MB_TASKMODAL;
  }
  int answer = ErrorHandler::box_function(owner, text, ENGINE_BOX_TITLE, type);
  return answer == IDOK || answer == IDYES;
}

int MsgBox::ask(const char* text, HWND owner, UINT type) {
  if (!owner) owner = engine_window();
  if (type == 0) {
    type = MB_ICONQUESTION;
    if (!owner) type |= MB_TASKMODAL;
  }
  return ErrorHandler::box_function(owner, text, ENGINE_BOX_TITLE, type);
}
