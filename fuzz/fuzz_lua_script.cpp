// Arbitrary bytes run as a script in the sandbox: nothing crashes, no file appears, the state
// stays within its memory limit, the stack is left empty and the next call still works.
#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Platform/lua4/Lua4.h"

namespace {
void Print(void*, const char*) {}

bool FolderIsEmpty() {
  std::error_code error;
  return std::filesystem::directory_iterator(fuzz::folder(), error) == std::filesystem::directory_iterator();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder inside;
  fuzz::clear_folder();
  {
    LuaStateOwner owner(true, 0, false);
    lua_State* L = owner.GetState();
    if (!L) std::abort();
    lua4_setprinthandler(L, Print, nullptr);
    lua4_allowfolder(L, "Assets/Scripts", "Assets/Scripts");
    lua_dobuffer(L, reinterpret_cast<const char*>(data), size, "@fuzz.lua");
    if (lua_gettop(L) != 0) std::abort();
    if (lua_getgccount(L) > LUA4_MEMORY_LIMIT / 1024 + 1024) std::abort();
    const char next[] = "fuzz_after = 1";
    // The script may have left a metatable on the globals that refuses new names: the next call
    // must still run, whatever it concludes.
    const int status = lua_dobuffer(L, next, sizeof next - 1, "@next.lua");
    if (status != LUA_OK && status != LUA_ERRRUN) std::abort();
  }
  if (!FolderIsEmpty()) std::abort();
  return 0;
}
