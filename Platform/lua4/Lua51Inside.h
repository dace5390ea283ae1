// Lua 5.1's own interface, for the layer's implementation and the benchmarks that measure it
// against a bare state: its headers live in namespace l51 and their macros are taken away, so
// that its names and ours (the same calls with the older conventions, Lua4.h) never meet. The
// interpreter's type tags and codes stay reachable as l51c::. Include it before Lua4.h.
#pragma once

// The C headers the interpreter's headers include come first, so that they stay in the global
// namespace.
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

namespace l51 {
extern "C" {
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>
}
}  // namespace l51

namespace l51c {
constexpr int TNIL = LUA_TNIL, TBOOLEAN = LUA_TBOOLEAN, TLIGHT = LUA_TLIGHTUSERDATA, TNUMBER = LUA_TNUMBER,
              TSTRING = LUA_TSTRING, TTABLE = LUA_TTABLE, TFUNCTION = LUA_TFUNCTION;
constexpr int ERRRUN = LUA_ERRRUN, ERRSYNTAX = LUA_ERRSYNTAX, ERRMEM = LUA_ERRMEM, ERRERR = LUA_ERRERR;
}  // namespace l51c

#undef lua_getglobal
#undef lua_setglobal
#undef lua_tostring
#undef lua_register
#undef lua_getgccount
#undef lua_call
#undef LUA_TNONE
#undef LUA_TNIL
#undef LUA_TBOOLEAN
#undef LUA_TLIGHTUSERDATA
#undef LUA_TNUMBER
#undef LUA_TSTRING
#undef LUA_TTABLE
#undef LUA_TFUNCTION
#undef LUA_TUSERDATA
#undef LUA_TTHREAD
#undef LUA_ERRRUN
#undef LUA_ERRSYNTAX
#undef LUA_ERRMEM
#undef LUA_ERRERR
#undef LUA_ERRFILE
#undef LUA_MULTRET
