#include "Platform/win32/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace win32 {

bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* display = info.info.x11.display;
  // A manager that follows the desktop conventions names its check window on the root window
  // and on that window itself; a manager that has left leaves the root's property behind.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  auto checkWindow = [&](::Window of, ::Window* found) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                         &data) == Success &&
                      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
    if (read) *found = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return read;
  };
  ::Window manager = 0, self = 0;
  if (!checkWindow(DefaultRootWindow(display), &manager)) return false;
  // A stale property names a window that is gone: the request to read it then fails quietly.
  int (*previous)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  const bool alive = checkWindow(manager, &self) && self == manager;
  XSync(display, False);
  XSetErrorHandler(previous);
  return alive;
#else
  (void)window;
  return true;
#endif
}

}  // namespace win32
