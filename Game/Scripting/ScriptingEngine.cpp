/*
 * Owns the Lua state and the scripting log, and carries calls from the game into scripts.
 * Initialize replaces the state, registers the host functions and then loads the global scripts,
 * which may use those functions as they load. ScriptCall uses the stack methods in a fixed order:
 * BeginCall, one push per argument, EndCall, then reading and popping the results. Without a state
 * the methods do nothing or report failure, and without an open log file the writers return at
 * once.
 */
#include "Game/Scripting/ScriptingEngine.h"

#include <cstring>
#include <ctime>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cLogger.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Path.h"

namespace {

const char kRule[] = "----------------------------------------------------------------------";
static_assert(sizeof kRule - 1 == 70, "the log's rules are 70 characters");

const char* LoadText(int status) {
  switch (status) {
    case LUA_ERRRUN: return "ERROR: runtime error when loading file: ";
    case LUA_ERRFILE: return "ERROR: file error when loading file: ";
    case LUA_ERRSYNTAX: return "ERROR: syntax error when loading file: ";
    case LUA_ERRMEM: return "ERROR: memory error when loading file: ";
    case LUA_ERRERR: return "ERROR: error when loading file: ";
    default: return "ERROR: unknown error when loading file: ";
  }
}

const char* CallText(int status) {
  switch (status) {
    case LUA_ERRRUN: return "ERROR: runtime error when calling function";
    case LUA_ERRFILE: return "ERROR: file error when calling function";
    case LUA_ERRSYNTAX: return "ERROR: syntax error when calling function";
    case LUA_ERRMEM: return "ERROR: memory error when calling function";
    case LUA_ERRERR: return "ERROR: error when calling function";
    default: return "ERROR: unknown error when calling function";
  }
}

// NewState registers this with the engine as its first parameter, which turns the plain callback
// back into a method call.
void PrintToLog(void* engine, const char* line) { static_cast<ScriptingEngine*>(engine)->Log(line); }

}  // namespace

ScriptingEngine::ScriptingEngine() {
  NewState();
  // Beside "Startup.log", in the user's folder: the game's folder may not be writable.
  const char* folder = GetLogFolder("Quelmarch");
  if (folder && *folder) {
    m_logPath = win32::ResolvePath((std::string(folder) + "\\ScriptingEngine.log").c_str());
    // The old file is removed first because mode "a" would otherwise add to the log of an earlier
    // run.
    std::remove(m_logPath.c_str());
    m_log = std::fopen(m_logPath.c_str(), "a");
  }
  WriteRaw("\n");
  WriteRaw(kRule);
  WriteRaw("\n");
  Log("ScriptingEngine Created");
}

ScriptingEngine::~ScriptingEngine() {
  Log("ScriptingEngine Destroyed");
  WriteRaw(kRule);
  WriteRaw("\n");
  if (m_log) std::fclose(m_log);
  m_state.reset();
}

void ScriptingEngine::NewState() {
  // The old state is closed before the new one is built, so the two never exist side by side.
  m_state.reset();
  m_state.reset(new ScriptLuaState);
  lua_State* L = GetState();
  if (!L) return;
  lua4_setprinthandler(L, PrintToLog, this);
  // The folders whose scripts a script may run; the temp folder holds what a host sent.
  for (const char* folder : {"Assets/Scripts", "Assets/Campaign", "Scenario", "Tutorial"})
    lua4_allowfolder(L, folder, folder);
  cString* temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp);
  if (temp && temp->GetText() && *temp->GetText()) lua4_allowfolder(L, "temp", temp->GetText());
}

lua_State* ScriptingEngine::GetState() const { return m_state ? m_state->owner.GetState() : nullptr; }

void ScriptingEngine::WriteRaw(const char* text) {
  if (!m_log || m_logFull) return;
  const long length = static_cast<long>(std::strlen(text));
  std::fputs(text, m_log);
  // Flushed after each text, so that the lines before a crash are in the file.
  std::fflush(m_log);
  m_logBytes += length;
}

void ScriptingEngine::Log(const char* message) {
  if (!m_log || m_logFull) return;
  const std::time_t now = std::time(nullptr);
  std::string line = std::ctime(&now);
  // ctime ends its text with a newline, which would split the time from the message.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  line += '\t';
  line += message ? message : "";
  line += '\n';
  // The size is tested with the new line included: at 16777200 bytes a line of 40 would pass the
  // limit of 16777216, so the notice is written instead. m_logFull is set after the notice because
  // WriteRaw refuses to write once it is set.
  if (m_logBytes + static_cast<long>(line.size()) > kMaxLogBytes) {
    WriteRaw("ScriptingEngine.log is full: no further lines are written\n");
    m_logFull = true;
    return;
  }
  WriteRaw(line.c_str());
}

void ScriptingEngine::Initialize(HostAPIRegistration registerHostAPI, int32_t debugLevel) {
  m_debugLevel = debugLevel;
  // The constructor already made a state; this one replaces it, so globals and host objects of the
  // earlier state are gone.
  NewState();
  lua_State* L = GetState();
  if (!L) return;
  m_hostFunctionNames.clear();
  HostRegistrar registrar(this, L);
  if (registerHostAPI) registerHostAPI(registrar);
  // Set before the global scripts load, so their calls are traced as well.
  if (m_debugLevel != 0) lua_setcallhook(L, TraceHook);
  // Lua 4 counts this threshold in kilobytes. Setting it to 0 after the loop runs a collection at
  // once, which clears what loading left behind.
  lua_setgcthreshold(L, 500);
  std::vector<std::string> files;
  ListFilesWithExtension(&files, "assets/scripts/global", ".lua");
  for (const std::string& file : files) LoadScript(file.c_str());
  lua_setgcthreshold(L, 0);
}

bool ScriptingEngine::LoadScript(const char* path) {
  lua_State* L = GetState();
  const std::string name = path ? path : "";
  Log(("Loading Script: " + name).c_str());
  // A missing state is reported as a memory error, so the code below needs no case of its own for
  // it.
  const int status = L ? lua_dofile(L, name.c_str()) : LUA_ERRMEM;
  if (status != 0) {
    Log((LoadText(status) + name).c_str());
    if (L) Log((std::string("ERROR: ") + lua4_lasterror(L)).c_str());
  }
  // Looked for even after a failed load, since a file that stops at a runtime error may have
  // defined it by then. Its own failure is logged but does not change the return value.
  if (IsFunctionDefined("InitScript")) {
    CallFunction("InitScript");
    // Without this, the next file that has no InitScript would run this one again.
    ClearGlobal("InitScript");
  }
  Log(("Done Loading Script: " + name).c_str());
  return status == 0;
}

bool ScriptingEngine::IsFunctionDefined(const char* name) {
  lua_State* L = GetState();
  if (!L || !name) return false;
  lua_getglobal(L, name);
  const bool defined = lua_rawtag(L, -1) == LUA_TFUNCTION;
  // An index of -2 drops just the value looked up, so the stack is as high as before.
  lua_settop(L, -2);
  return defined;
}

int ScriptingEngine::CallFunction(const char* name) {
  lua_State* L = GetState();
  if (!L) return LUA_ERRMEM;
  lua_getglobal(L, name ? name : "");
  // In Lua 4 lua_call is protected: it returns a status instead of jumping out, and it takes the
  // function off the stack either way.
  const int status = lua_call(L, 0, 0);
  if (status != 0) {
    Log((std::string(CallText(status)) + ": " + (name ? name : "")).c_str());
    Log((std::string("ERROR: ") + lua4_lasterror(L)).c_str());
  }
  return status;
}

bool ScriptingEngine::CallFunction(const char* name, int32_t a, int32_t b, int32_t c, int argc) {
  ScriptCall call(name, 0);
  const int32_t values[3] = {a, b, c};
  for (int i = 0; i < argc && i < 3; ++i) call.SetArg(i, ScriptValue(values[i]));
  // Asked before the call because Call does not tell whether anything ran. True means that the
  // function was found and started; an error inside it only reaches the log.
  if (call.IsEmpty() || !IsFunctionDefined(name)) return false;
  call.Call();
  return true;
}

void ScriptingEngine::ClearGlobal(const char* name) {
  lua_State* L = GetState();
  if (!L || !name) return;
  lua_pushnil(L);
  lua_setglobal(L, name);
}

void ScriptingEngine::SetGlobalNumber(const char* name, int32_t value) {
  lua_State* L = GetState();
  if (!L || !name) return;
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

void ScriptingEngine::BeginCall(const char* name, int32_t argumentCount, int32_t resultCount) {
  lua_State* L = GetState();
  if (!L) return;
  lua_getglobal(L, name ? name : "");
  // The list works as a stack: a script may call a host function that starts another ScriptCall
  // before the outer one has ended.
  m_state->pending.push_back(PendingCall{argumentCount, resultCount, name ? name : ""});
}

int ScriptingEngine::EndCall() {
  lua_State* L = GetState();
  if (!L || m_state->pending.empty()) return LUA_ERRRUN;
  // A copy, because a nested BeginCall during lua_call can grow the list and move its entries. The
  // entry itself is removed after the call, when nested calls have removed theirs.
  const PendingCall call = m_state->pending.back();
  const int status = lua_call(L, call.arguments, call.results);
  if (status != 0) {
    Log((std::string(CallText(status)) + ": " + call.name).c_str());
    Log((std::string("ERROR: ") + lua4_lasterror(L)).c_str());
  }
  m_state->pending.pop_back();
  return status;
}

void ScriptingEngine::PushNumber(double value) {
  if (lua_State* L = GetState()) lua_pushnumber(L, value);
}
void ScriptingEngine::PushString(const char* text) {
  if (lua_State* L = GetState()) lua_pushstring(L, text);
}
void ScriptingEngine::PushPointer(void* pointer) {
  if (lua_State* L = GetState()) lua_pushpointer(L, pointer);
}
bool ScriptingEngine::IsTopNumber() { return GetState() && lua_isnumber(GetState(), -1); }
bool ScriptingEngine::IsTopString() { return GetState() && lua_isstring(GetState(), -1); }
bool ScriptingEngine::IsTopPointer() { return GetState() && lua_ispointer(GetState(), -1); }
double ScriptingEngine::TopToNumber() { return GetState() ? lua_tonumber(GetState(), -1) : 0.0; }
// The text belongs to Lua and is sure to last only while the value is on the stack, so copy it
// before Pop.
const char* ScriptingEngine::TopToString() { return GetState() ? lua_tostring(GetState(), -1) : nullptr; }
void* ScriptingEngine::TopToPointer() { return GetState() ? lua_getpointer(GetState(), -1) : nullptr; }
void ScriptingEngine::Pop(int count) {
  // Pop(1) sets the top to -2, which drops one value.
  if (lua_State* L = GetState()) lua_settop(L, -count - 1);
}

void ScriptingEngine::TraceHook(lua_State* L, lua_Debug* ar) {
  // Cleared first, so that the tests below find null for whatever lua_getinfo leaves unfilled.
  ar->name = nullptr;
  ar->namewhat = nullptr;
  ar->what = nullptr;
  ar->source = nullptr;
  ar->short_src[0] = '\0';
  lua_getinfo(L, "Sln", ar);
  std::string line;
  lua_Debug level;
  // One tab for each caller above the running function, which is level 0, so nested calls appear
  // indented.
  for (int depth = 1; lua_getstack(L, depth, &level); ++depth) line += '\t';
  if (ar->source && std::strlen(ar->source) >= 3) {
    // Skips the '@' that Lua puts before a file name.
    line += ar->source + 1;
    line += "(" + std::to_string(ar->currentline == -1 ? 0 : ar->currentline) + ") : ";
  } else {
    line += "ENGINE(unknown) : ";
  }
  line += std::string("(") + (ar->event ? ar->event : "unknown") + ")\t";
  line += std::string(ar->name ? ar->name : "unknown function") + " (" + (ar->what ? ar->what : "unknown") + ")";
  if (ScriptingEngine* engine = Singleton<ScriptingEngine>::Peek()) engine->Log((" TRACE: " + line).c_str());
  OutputDebugStringA((line + "\n").c_str());
}

double CallScriptNumber(const char* function, int argc, const double* argv) {
  ScriptCall call(function, 1);
  for (int i = 0; i < argc; ++i) call.SetArg(i, ScriptValue(argv[i]));
  // A numeric string counts as a number, so a result of "12" gives 12, while "abc" stays a string
  // and gives 0. The number is copied out before the local call and its results go away.
  return call.Call().GetNumber();
}
