// Stands in for the platform's message box in engine tests: records every box and answers
// prompts from a script. In a death test's child the recorded text also goes to stderr, so the
// parent can match it.
#pragma once

#include "Engine/ilib/ErrorHandler.h"
#include "Platform/win32/Win32MessageBox.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

struct RecordedBox {
  std::string text;
  std::string caption;
  UINT type;
};

class ErrorBoxRecorder {
public:
  ErrorBoxRecorder() {
    instance() = this;
    saved_ = ErrorHandler::box_function;
    ErrorHandler::box_function = &ErrorBoxRecorder::show;
  }
  ~ErrorBoxRecorder() {
    ErrorHandler::box_function = saved_;
    instance() = nullptr;
  }

  // The answers of the next prompts, in order; when they run out a prompt answers `fallback`.
  std::deque<int> answers;
  int fallback = IDNO;
  std::vector<RecordedBox> boxes;

private:
  static ErrorBoxRecorder*& instance() {
    static ErrorBoxRecorder* current = nullptr;
    return current;
  }
  static int show(HWND, const char* text, const char* caption, UINT type) {
    ErrorBoxRecorder* self = instance();
    std::fprintf(stderr, "[box %s] %s\n", caption, text);
    self->boxes.push_back({text, caption, type});
    if (self->answers.empty()) return self->fallback;
    int answer = self->answers.front();
    self->answers.pop_front();
    return answer;
  }
  ErrorBoxFunction saved_;
};

// The status a death test sees for exit code -2.
constexpr int kFatalExitStatus = ERROR_HANDLER_EXIT_CODE & 0xFF;
