// The game's Lua interpreter: the calls the scripting engine and its host functions make, with
// the conventions the scripts were written for (tags, result codes, protected calls, pointer
// values of their own kind, true/false read as 1/0), over the system's Lua 5.1.
//
// Every state is a sandbox: only the base, string, table and math libraries, no file, process,
// loader or environment access, "print" to a handler the host gives, "dofile" only of ".lua"
// files below the folders the host allows, no precompiled chunks, a budget of VM instructions
// for every call from the host (nested calls share it; the library's C loops and the host
// functions pay into it for their work), a processor-time limit for the same call, a memory limit
// for the whole state, a nesting limit and a bound on a pattern's repetition items. A script
// error never unwinds through the host: every call from the host returns a code.
#pragma once

#include <cstddef>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

// Tags as lua_rawtag gives them. Pointer values are a kind of their own.
enum {
  LUA_TUSERDATA = 0,
  LUA_TNIL = 1,
  LUA_TNUMBER = 2,
  LUA_TSTRING = 3,
  LUA_TTABLE = 4,
  LUA_TFUNCTION = 5,
  LUA_TPOINTER = 6,
  LUA_TNONE = -1
};

// Result codes of lua_call, lua_dofile and lua_dobuffer.
enum { LUA_OK = 0, LUA_ERRRUN = 1, LUA_ERRFILE = 2, LUA_ERRSYNTAX = 3, LUA_ERRMEM = 4, LUA_ERRERR = 5 };

enum { LUA_MULTRET = -1 };

// Limits every state keeps.
enum : long {
  LUA4_INSTRUCTION_BUDGET = 1000000,  // VM instructions per call from the host, nested calls included
  LUA4_MEMORY_LIMIT = 64L * 1024 * 1024,
  LUA4_MAX_NESTED_CALLS = 64,
  LUA4_TIME_LIMIT_MS = 100,                 // processor time per call from the host, nested calls included
  LUA4_MAX_PATTERN_ITEMS = 32,              // repetition items ('*', '+', '-', '?') in one pattern
  LUA4_MAX_SCRIPT_BYTES = 4L * 1024 * 1024  // source text of one script file or buffer
};

// The processor time a call from the host may take in this build. A build with the address
// sanitizer runs the host's side of a call (protected calls, error messages, host functions) many
// times slower: it gets ten times the time, so that the clock cuts the calls it cuts in the game
// and no others.
#if defined(__SANITIZE_ADDRESS__)
#define LUA4_SANITIZED_TIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUA4_SANITIZED_TIME 1
#endif
#endif
#ifdef LUA4_SANITIZED_TIME
constexpr long LUA4_TIME_LIMIT_IN_FORCE_MS = LUA4_TIME_LIMIT_MS * 10;
#else
constexpr long LUA4_TIME_LIMIT_IN_FORCE_MS = LUA4_TIME_LIMIT_MS;
#endif

// The record a hook receives and lua_getinfo fills.
struct lua_Debug {
  const char* event;     // "call", "return", "tail return"
  const char* name;      // null when unknown
  const char* namewhat;  // "global", "local", "method", "field" or ""
  const char* what;      // "Lua", "C", "main"
  const char* source;    // "@file" for a file, "=[C]" for a host function
  int currentline;       // -1 when unknown
  char short_src[60];
  alignas(8) unsigned char impl[192];  // the interpreter's own record
};
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);

// Owns one sandboxed state. The arguments are kept for the callers' sake; every state has the
// same libraries and limits. The game closes the state itself with lua_close; the owner closes
// it only when the game has not.
class LuaStateOwner {
public:
  LuaStateOwner(bool openLibraries = true, int stackSize = 0, bool throwExceptions = false);
  ~LuaStateOwner();
  LuaStateOwner(const LuaStateOwner&) = delete;
  LuaStateOwner& operator=(const LuaStateOwner&) = delete;
  lua_State* GetState() const { return m_state; }
  operator lua_State*() const { return m_state; }
  // lua_close tells the owner that its state is gone.
  void Forget() { m_state = nullptr; }

private:
  lua_State* m_state;
};

void lua_close(lua_State* L);

// Globals (reached raw: no metatable of the scripts runs inside the host) and the stack.
void lua_getglobal(lua_State* L, const char* name);
void lua_setglobal(lua_State* L, const char* name);  // pops the value
int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int index);  // a negative index pops
void lua_remove(lua_State* L, int index);
void lua_pushvalue(lua_State* L, int index);
void lua_concat(lua_State* L, int n);  // joins the top n strings or numbers into one string

void lua_pushnumber(lua_State* L, double n);
void lua_pushstring(lua_State* L, const char* s);  // copied; null pushes nil
void lua_pushnil(lua_State* L);
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
void lua_pushpointer(lua_State* L, void* p);
void lua_register(lua_State* L, const char* name, lua_CFunction fn);

double lua_tonumber(lua_State* L, int index);       // 0 for what is not a number
const char* lua_tostring(lua_State* L, int index);  // null for what is not a string or number
int lua_isnumber(lua_State* L, int index);          // numbers, numeric strings, true and false
int lua_isstring(lua_State* L, int index);          // strings and numbers
int lua_ispointer(lua_State* L, int index);         // pointer values only
void* lua_getpointer(lua_State* L, int index);      // null for what is not a pointer value
int lua_rawtag(lua_State* L, int index);            // LUA_T...; true and false are numbers
void lua_rawget(lua_State* L, int index);           // t[key at top], replaces the key
void lua_rawgeti(lua_State* L, int index, int n);   // pushes t[n]

// Protected calls. On success exactly nresults results are left (missing ones nil); on failure
// the function and its arguments are gone, nothing is left, and lua4_lasterror gives the message.
int lua_call(lua_State* L, int nargs, int nresults);
// Runs a script file (a host path through the path layer, source text only).
int lua_dofile(lua_State* L, const char* path);
// Runs a chunk of source text; name is how errors name it.
int lua_dobuffer(lua_State* L, const char* buffer, size_t size, const char* name);

// Debugging.
lua_Hook lua_setcallhook(lua_State* L, lua_Hook hook);  // gives the previous hook
int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
int lua_getstack(lua_State* L, int level, lua_Debug* ar);  // 0 beyond the outermost level
// A threshold (kilobytes) below the memory in use collects at once.
void lua_setgcthreshold(lua_State* L, int kilobytes);
int lua_getgccount(lua_State* L);  // kilobytes in use

// The sandbox's own settings.
typedef void (*lua4_PrintHandler)(void* context, const char* line);
void lua4_setprinthandler(lua_State* L, lua4_PrintHandler handler, void* context);
// Lets scripts "dofile" the ".lua" files below folder, named in scripts by prefix ("temp/x.lua",
// "Assets/Scripts/x.lua"). Both are game paths; the folder is resolved through the path layer.
void lua4_allowfolder(lua_State* L, const char* prefix, const char* folder);
// The message of the last failed call ("file:line: text", or the stop's own text).
const char* lua4_lasterror(lua_State* L);
// True once the running call from the host has spent its instruction budget: a host function
// that calls back into scripts in a loop stops there, since every further call fails at once.
int lua4_budgetspent(lua_State* L);
