/*
 * Builds log paths below the documents folder and writes time-stamped lines to them. A cLogger
 * fixes its path in the constructor, and an empty path turns later writes into no-ops. The first
 * enabling writes the header, which empties the file; Log then appends, opening and closing the
 * file for each call. GetLogFolder and GetDebugLogPath return static buffers that the next call
 * overwrites, so a caller must copy text it wants to keep.
 */
#include "Framework/Base/cLogger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Framework/Base/cSystemInfo.h"

#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

#include "Platform/win32/Win32Shell.h"

namespace {

const char kLogRule[] = "--------------------------------------------------------------------------------";

// The result is ignored because the call also fails when the folder already exists, which is the
// usual case.
void MakeLogFolder(const char* path) { CreateDirectoryA(path, nullptr); }

// TRUE asks the shell to create the folder if it is missing. The buffer must hold MAX_PATH
// characters.
bool DocumentsFolder(char* out) { return SHGetSpecialFolderPathA(nullptr, out, CSIDL_PERSONAL, TRUE) != FALSE; }

// The C runtime's text of the local time, as ctime gives it, without its line feed.
void TimeStamp(char* out, size_t size) {
  time_t now = time(nullptr);
  char buffer[64];
  // A failed conversion gives an empty stamp instead of unset bytes.
  if (!ctime_r(&now, buffer)) buffer[0] = 0;
  size_t n = strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = 0;
  snprintf(out, size, "%s", buffer);
}

// printf into a buffer sized to the result.
bool FormatText(std::vector<char>& out, const char* format, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // real pass. The measured length excludes the terminator, hence the extra byte.
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return false;
  out.resize(static_cast<size_t>(n) + 1);
  vsnprintf(out.data(), out.size(), format, args);
  return true;
}

}  // namespace

const char* GetLogFolder(const char* name) {
  static char folder[MAX_PATH];
  if (!name) name = "Debug Logs";
  char documents[MAX_PATH];
  documents[0] = 0;
  int n;
  if (DocumentsFolder(documents)) {
    n = snprintf(folder, sizeof folder, "%s\\%s", documents, name);
  } else {
    // No documents folder to be had: the folder is made in the current one.
    n = snprintf(folder, sizeof folder, "%s", name);
  }
  // A cut name would be some other folder; the loggers then write nowhere.
  if (n < 0 || n >= static_cast<int>(sizeof folder)) folder[0] = 0;
  if (folder[0]) MakeLogFolder(folder);
  return folder;
}

const char* GetDebugLogPath(const char* fileName) {
  static char path[MAX_PATH];
  const char* folder = GetLogFolder(nullptr);
  const int n = snprintf(path, sizeof path, "%s\\%s", folder, fileName ? fileName : "");
  // A cut name would be some other file.
  if (n < 0 || n >= static_cast<int>(sizeof path) || !folder[0] || !fileName || !*fileName) path[0] = 0;
  return path;
}

// The format needs one integer conversion. With "Log%03d.txt" and files 000 and 001 present, out
// becomes "Log002.txt". Only the bare name is returned, without the folder; without a log folder
// it is the name for 0.
void FindFreeLogName(const char* format, char* out, int size) {
  if (!format || !out || size <= 0) return;
  const char* folder = GetLogFolder("Debug Logs");
  for (int i = 0; i < 1000; ++i) {
    snprintf(out, static_cast<size_t>(size), format, i);
    if (!folder[0]) return;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", folder, out);
    // Opening for reading serves as the existence test: the first name that does not open is
    // taken.
    FILE* f = win32::OpenStdioFile(path, "r");
    if (!f) return;
    fclose(f);
  }
}

// The path is built even when logging starts disabled, so that Enable can write the header later.
cLogger::cLogger(const char* fileName, int flags, int16_t indentStep, bool enabled)
    : m_Enabled(enabled), m_HeaderWritten(false), m_IndentStep(indentStep), m_Indent(0) {
  m_Path[0] = 0;
  const char* folder = GetLogFolder((flags & FLAG_TITLE_FOLDER) ? "Quelmarch" : "Debug Logs");
  int n = snprintf(m_Path, sizeof m_Path, "%s\\%s", folder, fileName ? fileName : "");
  // A cut name would write to some other file.
  if (n < 0 || n >= static_cast<int>(sizeof m_Path) || !folder[0] || !fileName || !*fileName) m_Path[0] = 0;
  if (m_Enabled) WriteHeader();
}

cLogger::~cLogger() {}

// Writes stamp, colon, tab, indent blanks and text. With an indent of 4, the text "ok" follows the
// tab after four blanks. Nothing is written while logging is disabled or when the formatting
// fails.
void cLogger::Log(const char* format, ...) {
  if (!m_Enabled || !format) return;
  char stamp[64];
  TimeStamp(stamp, sizeof stamp);
  char prefix[80];
  snprintf(prefix, sizeof prefix, "%s:\t", stamp);

  std::vector<char> text;
  va_list args;
  va_start(args, format);
  bool formatted = FormatText(text, format, args);
  va_end(args);
  if (!formatted) return;

  if (!m_Path[0]) return;
  FILE* f = win32::OpenStdioFile(m_Path, "a");
  if (!f) return;
  std::string blanks(static_cast<size_t>(m_Indent > 0 ? m_Indent : 0), ' ');
  size_t length = strlen(text.data());
  bool endsWithLine = length > 0 && text[length - 1] == '\n';
  // A line feed is added only when the text lacks one. The finished text is passed as an argument,
  // so a percent sign in it is not interpreted again.
  fprintf(f, endsWithLine ? "%s%s%s" : "%s%s%s\n", prefix, blanks.c_str(), text.data());
  fclose(f);
}

void cLogger::Indent(int16_t op) {
  switch (op) {
    case INDENT_IN: m_Indent = static_cast<int16_t>(m_Indent + m_IndentStep); break;
    case INDENT_OUT:
      m_Indent = static_cast<int16_t>(m_Indent - m_IndentStep);
      // Surplus INDENT_OUT calls stop at 0, so a later INDENT_IN starts from the margin.
      if (m_Indent < 0) m_Indent = 0;
      break;
    // The rule goes through Log, so it carries a stamp and the indent and appears only while
    // enabled.
    case INDENT_RULE: Log("%s\n", kLogRule); break;
    default: break;
  }
}

void cLogger::Enable() {
  // The header is written once because it empties the file; enabling again after Disable continues
  // the same log.
  if (!m_HeaderWritten) WriteHeader();
  m_Enabled = true;
}

void cLogger::Disable() { m_Enabled = false; }

// A direct call starts the log afresh: the file is emptied and the indent returns to 0.
void cLogger::WriteHeader() {
  cSystemInfo info;
  // Set before the file is opened, so a failed open is not retried by Enable.
  m_HeaderWritten = true;
  m_Indent = 0;
  if (!m_Path[0]) return;
  FILE* f = win32::OpenStdioFile(m_Path, "w");
  if (!f) return;

  char created[80];
  time_t now = time(nullptr);
  struct tm local;
  created[0] = 0;
  // When strftime returns 0 the buffer contents are unspecified, so the text is emptied.
  if (!localtime_r(&now, &local) || strftime(created, sizeof created, "%H:%M:%S  -  %a, %b %d, %Y", &local) == 0)
    created[0] = 0;

  fprintf(f, "%s\n", kLogRule);
  // The file as the player finds it: one separator throughout.
  const std::string shown = win32::ResolvePath(m_Path);
  fprintf(f, "Logfile:    %s\n", shown.empty() ? m_Path : shown.c_str());
  fprintf(f, "Created on: %s\n", created);
  fprintf(f, "CPU Type:   %s\n", info.m_CpuName);
  fprintf(f, "CPU Speed:  %s\n", info.m_CpuSpeedText);
  fprintf(f, "CPU MMX:    %d\n", info.m_MMX ? 1 : 0);
  fprintf(f, "CPU Dual:   %d\n", info.m_Dual ? 1 : 0);
  fprintf(f, "Memory:     %ld Mb\n", static_cast<long>(info.m_Memory));
  fprintf(f, "Vid Memory: %ld Mb\n", static_cast<long>(info.m_VideoMemory));
  // GetText can give null, which must not reach a %s conversion.
  fprintf(f, "OS:         %s\n", info.m_OsName.GetText() ? info.m_OsName.GetText() : "");
  fprintf(f, "DirectX:    %s\n", info.m_DirectXText.GetText() ? info.m_DirectXText.GetText() : "");
  fprintf(f, "%s\n", kLogRule);
  fclose(f);
}
