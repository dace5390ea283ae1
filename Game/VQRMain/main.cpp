// The program: the game's objects of static storage in their order, then the process entry.
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/WinMain.h"
#include "Platform/win32/Win32Window.h"

namespace {

// The program finds its data beside itself, whatever folder it was started from.
void EnterProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return;
  std::string folder(path, static_cast<size_t>(length));
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return;
  folder.resize(slash == 0 ? 1 : slash);
  if (chdir(folder.c_str()) != 0) return;
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator keeps to fixed limits. Left to adjust them, it raises the size from which a
  // block is mapped on its own to the largest such block freed (up to 32 MB): after the movies,
  // whose pictures and sound buffers come and go in megabytes, the menu's render targets and the
  // like came from the heap instead, where a zeroed block is written over page by page and a
  // freed one is seldom given back, and the idle menu held 1-5 MiB more, varying from start to
  // start. Blocks of 128 KB and more are mapped each on their own; the heap's free top goes back
  // beyond 1 MB (at 128 KB it was given back and taken again hundreds of times a second).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  // Without a display the game would run its loop unseen; say why and stop before anything
  // is written. SDL_VIDEODRIVER=dummy runs it without a window on purpose.
  if (!win32::EnsureVideo()) {
    std::fputs("Quelmarch: no display found\n", stderr);
    return EXIT_FAILURE;
  }
  EnterProgramFolder();
  // The command line as one text, the arguments in order.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  cGameGlobals::Create();
  const int result = WinMain(nullptr, nullptr, &commandLine[0], 1);
  cGameGlobals::Destroy();
  // WinMain says 1 after a normal run and 0 after every early way out; the shell wants 0 for
  // success.
  return result == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
