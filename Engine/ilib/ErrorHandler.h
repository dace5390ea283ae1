// Engine error boxes: every failure the engine cannot carry on from ends here.
// Boxes are titled with the game's title; fatal reports end the process with exit code -2.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdarg>

// Exit code of every fatal report and of exhausted memory.
constexpr int ERROR_HANDLER_EXIT_CODE = -2;

// Called with no arguments around a box so the display can leave its full-screen flip chain.
typedef void (*ErrorCallback)();

// Shows one box and gives the pressed button. The engine calls the platform's MessageBoxA through
// it; tests put their own in its place to read the text and to answer prompts.
typedef int (*ErrorBoxFunction)(HWND owner, const char* text, const char* caption, UINT type);

class ErrorHandler {
public:
  // 0: before formatting (fatal reports and exhausted memory only); 1: after formatting, before
  // the box; 2: after the box. Installed by the engine's start-up; each may be null.
  static ErrorCallback callback[3];
  // Set while a box is up: a report raised meanwhile (from a callback or a nested failure) is
  // dropped, and a fatal one returns to its caller instead of ending the process.
  static unsigned char in_error;
  // The box routine; see ErrorBoxFunction.
  static ErrorBoxFunction box_function;

  // Shows the printf-style text and returns when the box is closed.
  static void message_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Shows the text and ends the process; returns only when another box is up.
  static void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void fatal_v(const char* format, va_list args);
  // "Insufficient Memory, execution interrupt." and the end of the process.
  static void out_of_memory();
  // "Error : text\nFile : file\nLine : line\n", or the file-only form for a null text.
  static void fatal_at(const char* text, const char* file, int line);
  // Handler of failing operator new: reports exhausted memory.
  static void new_handler();
};

// Plain prompts, titled with the game's title. A null owner means the engine's window.
class MsgBox {
public:
  // True when the box answers IDOK or IDYES. Type 0: a warning with Yes and No.
  static bool ask_yes_no(const char* text, HWND owner = nullptr, UINT type = 0);
  // The pressed button. Type 0: a question.
  static int ask(const char* text, HWND owner = nullptr, UINT type = 0);
};

// The game's title, the caption of every engine box.
extern const char* const ENGINE_BOX_TITLE;
