#include "Engine/ar3d/HelperLibrary.h"

#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/win32/Win32MessageBox.h"

namespace {
HelperCheckFunction g_check = &vertexf_check_cpu;
}  // namespace

int vertexf_check_cpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2") ? 1 : 0;
#else
  // The portable build asks nothing of the processor.
  return 1;
#endif
}

void helper_library_set_check(HelperCheckFunction check) { g_check = check ? check : &vertexf_check_cpu; }

int choose_helper_library() {
  // The only candidate is the loaded library itself, so a chosen candidate is always the same
  // file byte for byte: nothing to copy, rename or restart. When it is not chosen, the loaded
  // library's own check, being the same, fails as well.
  if (g_check()) return 0;
  ErrorHandler::box_function(nullptr, "Pelk_87 invalid", SYS_WINDOW_TITLE, MB_OK);
  return 1;
}
