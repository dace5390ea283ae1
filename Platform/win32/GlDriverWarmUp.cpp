#include "Platform/win32/GlDriverWarmUp.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>

namespace win32 {

namespace {

struct WarmUp {
  std::mutex lock;
  std::thread worker;
  bool started = false;
  // Held open until the renderer's context exists: closing the last connection that uses the
  // driver unloads it again.
  Display* display = nullptr;
  void* library = nullptr;

  ~WarmUp() { End(); }

  void Finish() {
    std::lock_guard<std::mutex> guard(lock);
    if (worker.joinable()) worker.join();
  }
  void End() {
    Finish();
    std::lock_guard<std::mutex> guard(lock);
    if (display) XCloseDisplay(display);
    display = nullptr;
    if (library) dlclose(library);
    library = nullptr;
  }
};

WarmUp& State() {
  static WarmUp state;
  return state;
}

// The same library SDL opens for OpenGL windows, so that both reach the same driver.
const char* GlLibraryName() {
  const char* named = std::getenv("SDL_VIDEO_GL_DRIVER");
  return named && *named ? named : "libGL.so.1";
}

void Load(WarmUp* state) {
  void* library = dlopen(GlLibraryName(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) return;
  // The frame buffer configurations of a screen are the driver's answer (the version alone is
  // answered by the dispatching library without it): asking for them sets the display up and
  // loads its driver.
  using ChooseConfigs = void** (*)(Display*, int, const int*, int*);
  auto choose = reinterpret_cast<ChooseConfigs>(dlsym(library, "glXChooseFBConfig"));
  Display* display = choose ? XOpenDisplay(nullptr) : nullptr;
  if (display) {
    const int any[] = {0};
    int count = 0;
    if (void** configs = choose(display, DefaultScreen(display), any, &count)) XFree(configs);
  }
  state->display = display;
  state->library = library;
}

}  // namespace

void StartGlDriverWarmUp() {
  WarmUp& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.started) return;
  state.started = true;
  // Two threads use Xlib from here on, each over its own connection: the library's locks must be
  // set up before either connection is opened (a library that sets them up by itself when loaded
  // answers at once).
  if (!XInitThreads()) return;
  state.worker = std::thread(&Load, &state);
}

void FinishGlDriverWarmUp() { State().Finish(); }

void EndGlDriverWarmUp() { State().End(); }

}  // namespace win32
