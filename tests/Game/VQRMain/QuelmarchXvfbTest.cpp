// The program as a player starts it, under a virtual X server (label "xvfb", QM_XVFB set): it
// opens its window, runs its main loop, shows its main menu and takes clicks, and ends with
// exit code 0 when the window is closed or the player quits, with the start-up log telling
// each step in order. Anywhere else these tests are skipped.
#include <gtest/gtest.h>
// The game's records, read from the saves the program writes, before X11's macros.
#include "Framework/Base/cMemoryFile.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/LittleEndian.h"
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (Bool, None, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <SDL.h>
#include <zlib.h>

// The README's pictures are written with zlib's deflate, which packs them a third smaller than
// stb's own.
namespace {
unsigned char* DeflateForPng(unsigned char* data, int length, int* outLength, int) {
  uLongf size = compressBound(static_cast<uLong>(length));
  unsigned char* out = static_cast<unsigned char*>(std::malloc(size));
  if (out && compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) == Z_OK) {
    *outLength = static_cast<int>(size);
    return out;
  }
  std::free(out);
  return nullptr;
}
}  // namespace
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS DeflateForPng
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "Game/Multiplayer/NetMachines.h"
#include "ChildProgram.h"
#include "StartupSteps.h"
#include "TempFolder.h"
#include "WholeFile.h"

namespace {

// A window's title as a window manager reads it, whatever encoding it is stored in: a message box
// may store it as UTF-8, which XFetchName does not return.
Window FindWindowNamed(Display* display, Window parent, const char* name) {
  XTextProperty title{};
  if (XGetWMName(display, parent, &title) && title.value) {
    const bool match =
        title.format == 8 && title.nitems == std::strlen(name) && std::memcmp(title.value, name, title.nitems) == 0;
    XFree(title.value);
    if (match) return parent;
  }
  Window root, up;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindowNamed(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

// What a window manager's close button sends.
bool SendClose(const char* name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window window = FindWindowNamed(display, DefaultRootWindow(display), name);
  if (window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

// A picture of the screen, 0xRRGGBB per pixel.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The screen, or only its rows from `top` on (`rows` of them, when not 0; the others stay
// black): a whole screen takes a loaded server some tens of milliseconds to copy.
Shot GrabScreen(int top = 0, int rows = 0) {
  Shot screen;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return screen;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  top = std::clamp(top, 0, attributes.height - 1);
  if (rows <= 0 || top + rows > attributes.height) rows = attributes.height - top;
  XImage* image = XGetImage(display, root, 0, top, attributes.width, rows, AllPlanes, ZPixmap);
  if (image) {
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.pixels.resize(static_cast<size_t>(screen.width) * screen.height);
    // The server's usual layout is copied row by row: a call per pixel cost more than the copy.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < rows; ++y) {
      uint32_t* row = &screen.pixels[static_cast<size_t>(top + y) * screen.width];
      if (plain) {
        std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                    static_cast<size_t>(screen.width) * 4);
        for (int x = 0; x < screen.width; ++x) row[x] &= 0xFFFFFF;
      } else {
        for (int x = 0; x < screen.width; ++x) row[x] = XGetPixel(image, x, y) & 0xFFFFFF;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return screen;
}

// Written to the working folder for a look at what the test saw.
void SaveScreen(const Shot& screen, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << screen.width << " " << screen.height << "\n255\n";
  for (uint32_t p : screen.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

// How many pixels of a rectangle differ from a colour by more than a little in some channel.
int PixelsUnlike(const Shot& screen, int left, int top, int right, int bottom, uint32_t colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t p = screen.at(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 24) {
          ++count;
          break;
        }
    }
  return count;
}

// Input as a player gives it, through the XTest extension; each call returns once the server
// has taken it.
void FakeMotion(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}
void FakeButton(unsigned button, bool down) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}
void FakeKey(KeySym symbol, bool down) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}

// The server repeats no held key: a tap is held across two of the program's pictures so that a
// frame sees it down, and a loaded machine's pictures can be slower than the repeat's delay, which
// would turn one Escape into two.
void NoKeyRepeat() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XAutoRepeatOff(display);
  XSync(display, False);
  XCloseDisplay(display);
}

// The output of a shell command line, empty when it cannot run.
std::string OutputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The stacks of a program that left a core in its working folder (the program works in its game
// folder; the tests let their programs dump one), read with gdb where it is installed; the core is
// then removed. A crash that comes once in many runs leaves nothing else to go on once its run is
// over.
std::string CrashStacks(pid_t pid, const std::string& folder) {
  namespace fs = std::filesystem;
  std::string core = folder + "/core." + std::to_string(pid);
  std::error_code error;
  if (!fs::exists(core, error)) core = folder + "/core";
  if (!fs::exists(core, error)) return "no core was left in " + folder + "\n";
  // The core names the program it was made from.
  const std::string header = OutputOf("gdb -batch -c " + core + " 2>/dev/null");
  const size_t from = header.find("Core was generated by `");
  std::string exe;
  if (from != std::string::npos) {
    const size_t start = from + 23, end = header.find_first_of(" '", start);
    exe = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  const std::string stacks =
      OutputOf("gdb -batch -ex 'set pagination off' -ex 'thread apply all bt 30' " + exe + " -c " + core + " 2>&1");
  fs::remove(core, error);
  return stacks.empty() ? "the core could not be read (is gdb installed?)\n" : stacks;
}

// Whether a child program has ended, left to be waited for; *how says how (its status or signal,
// with the stacks of a crash that dumped its core in `folder`, where it worked).
bool ProgramEnded(pid_t pid, std::string* how = nullptr, const std::string& folder = ".") {
  if (pid <= 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
    return false;
  if (how) {
    *how = info.si_code == CLD_EXITED ? "it exited with status " + std::to_string(info.si_status)
                                      : "it was ended by signal " + std::to_string(info.si_status);
    if (info.si_code == CLD_DUMPED) *how += ", and its stacks were:\n" + CrashStacks(pid, folder);
  }
  return true;
}

// The programs the tests start may dump a core when they crash (their children inherit the
// limit), for CrashStacks.
const bool kCoresKept = [] {
  rlimit limit{};
  if (getrlimit(RLIMIT_CORE, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_CORE, &limit) == 0;
}();

// The pointer leaves the menus, so that no button under it lights up.
void MovePointerAway() { FakeMotion(0, 0); }

// Where the program's picture is on the screen, for turning the menus' 1024x768 layout into
// pixels: full screen, the picture keeps its mode's shape in the window (its default 1280x1024
// mode's on a 1024x768 screen, letterboxed; the menu tests' 1024x768 fills the screen).
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  int ScreenX(int virtualX) const { return x + virtualX * width / 1024; }
  int ScreenY(int virtualY) const { return y + virtualY * height / 768; }
};

// The mode the menu tests' programs run in (see WriteTestMode).
constexpr int kTestModeWidth = 1024, kTestModeHeight = 768;

bool FindPlacement(const char* name, Placement* out, int modeWidth = 1280, int modeHeight = 1024) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Window window = FindWindowNamed(display, root, name);
  XWindowAttributes attributes;
  Window child;
  const bool found = window && XGetWindowAttributes(display, window, &attributes) &&
                     XTranslateCoordinates(display, window, root, 0, 0, &out->x, &out->y, &child);
  if (found) {
    const int64_t across = int64_t{attributes.width} * modeHeight, down = int64_t{attributes.height} * modeWidth;
    out->width = across <= down ? attributes.width : static_cast<int>(down / modeHeight);
    out->height = across <= down ? static_cast<int>(across / modeWidth) : attributes.height;
    out->x += (attributes.width - out->width) / 2;
    out->y += (attributes.height - out->height) / 2;
  }
  XCloseDisplay(display);
  return found;
}

// The menu tests' programs run full screen at 1024x768, the Xvfb screen's own size, where a
// player's default 1280x1024 would be drawn and then scaled down to fit: the software renderer,
// which spends nearly all of a window test's processor time, then fills 0.6 of the pixels, and
// the layout's pixels are the screen's. A home whose settings a test wrote keeps them.
void WriteTestMode(const std::string& home) {
  const std::string folder = home + "/config", store = folder + "/registry-current-user.txt";
  if (std::filesystem::exists(store)) return;
  std::filesystem::create_directories(folder);
  static_assert(kTestModeWidth == 1024 && kTestModeHeight == 768, "the stored mode is 2, 1024x768");
  std::ofstream(store) << "QUELMARCH-REGISTRY 1\n\n"
                       << "[Software\\Tessaly\\Quelmarch\\VideoSettings]\n"
                       << "\"Resolution\"=hex:02,00,00,00\n";
}

using Clock = std::chrono::steady_clock;

// The pictures the program presents, counted as a compositor sees them: every present repaints
// its window, which X reports as a batch of damage. The tests pace themselves by these pictures
// rather than by the clock, so that a loaded machine, on which the program draws a picture a
// second or less, only makes them slower.
class Presents {
public:
  ~Presents() { Close(); }
  // `program`, when given, is the window's process: a wait ends as soon as it has ended, where its
  // pictures would never come.
  bool Watch(const char* windowName, pid_t program = -1) {
    Close();
    program_ = program;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int errorBase = 0;
    const Window window = FindWindowNamed(display_, DefaultRootWindow(display_), windowName);
    if (!window || !XDamageQueryExtension(display_, &eventBase_, &errorBase)) {
      Close();
      return false;
    }
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
    return true;
  }
  // Waits for `count` pictures presented after the call (the damage reported before it counts
  // for none), or for the deadline.
  bool Wait(int count, Clock::time_point deadline) { return Count(count, deadline, Clock::duration::zero()); }
  // The same, with the deadline `patience` after the call and after each picture that comes.
  bool WaitEach(int count, Clock::duration patience) { return Count(count, Clock::now() + patience, patience); }

private:
  // Pictures until `count` have come or the deadline passes; each picture moves the deadline
  // `extend` on from its coming, where `extend` is not zero.
  bool Count(int count, Clock::time_point deadline, Clock::duration extend) {
    if (!display_) return false;
    XSync(display_, False);
    Take();
    int seen = 0;
    while (seen < count && Clock::now() < deadline && !ProgramEnded(program_)) {
      pollfd wait{ConnectionNumber(display_), POLLIN, 0};
      poll(&wait, 1, 20);
      const int came = Take();
      seen += came;
      if (came > 0 && extend > Clock::duration::zero()) deadline = Clock::now() + extend;
    }
    return seen >= count;
  }
  // The pictures whose damage has come in: the last report of a batch ends one.
  int Take() {
    int pictures = 0;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == eventBase_ + XDamageNotify && !reinterpret_cast<XDamageNotifyEvent*>(&event)->more) ++pictures;
    }
    return pictures;
  }
  void Close() {
    if (!display_) return;
    if (damage_) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
    display_ = nullptr;
    damage_ = 0;
  }
  Display* display_ = nullptr;
  Damage damage_ = 0;
  int eventBase_ = 0;
  pid_t program_ = -1;
};

// The program's windows come and go while the tests look at them (a box closes between
// listing the windows and reading a title): a request about a window gone since is no failure,
// where Xlib's own handler would end the test process.
int IgnoreVanishedWindows(Display*, XErrorEvent*) { return 0; }

class QuelmarchXvfb : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
    XSetErrorHandler(&IgnoreVanishedWindows);
    const char* exe = std::getenv("QM_GAME_EXE");
    if (exe == nullptr) GTEST_SKIP() << "QM_GAME_EXE names the program";
    exe_ = exe;
    ASSERT_FALSE(temp_.Path().empty());
    home_ = temp_.Path();
  }
  void TearDown() override {
    // A program that crashed fails the test with its stacks, whichever step found it gone.
    const std::string ended = Ended();
    if (ended.find("by signal") != std::string::npos) ADD_FAILURE() << ended;
    KillChild(&pid_);
    TakeCrashReports();
  }
  // A crash report lies beside the program, where its next start offers it in a box that waits
  // for a click: left there, one crash held every later test's program at that box. The report
  // moves into this test's folder and its text goes into the failure.
  void TakeCrashReports() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(exe_).parent_path();
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (it->path().extension() != ".dmz" || name.rfind("quelmarch-", 0) != 0) continue;
      const std::string kept = home_ + "/" + name;
      std::filesystem::rename(it->path(), kept, error);
      ADD_FAILURE() << "a program crashed and left " << name << " (moved to " << kept << "):\n"
                    << ReadWholeFile(kept).substr(0, 2000);
      error.clear();
    }
  }

  std::string StartupLog() const { return ReadWholeFile(home_ + "/data/Quelmarch/Startup.log"); }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(Launch(exe_));
    ASSERT_NO_FATAL_FAILURE(WaitForMainLoop());
  }
  // The program started, not yet waited for.
  void Launch(const std::string& exe) {
    if (testMode_) WriteTestMode(home_);
    started_ = Clock::now();
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setenv("QUELMARCH_HOME", home_.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void WaitForMainLoop() {
    bool looping = false;
    for (const Clock::time_point until = Deadline(); Clock::now() < until && !looping;) {
      looping = StartupLog().find("ORVMain::StartORV Entering main loop") != std::string::npos;
      if (!looping && ProgramEnded(pid_)) break;
      if (!looping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(looping) << Ended() << StartupLog();
  }
  // How the program ended, when it has, for a failure's message.
  std::string Ended() const {
    std::string how;
    return ProgramEnded(pid_, &how, std::filesystem::path(exe_).parent_path().string())
               ? "the program ended: " + how + "\n"
               : std::string();
  }

  // Screenshots until one passes the test (the first frames can still be black). A program that
  // ended meanwhile gets one last look and its end told, not the rest of the wait.
  template <typename Test>
  bool WaitForScreen(Test test, Shot* last, std::chrono::milliseconds poll = std::chrono::milliseconds(250)) {
    for (const Clock::time_point until = Deadline(); Clock::now() < until;) {
      const bool ended = ProgramEnded(pid_);
      *last = GrabScreen();
      if (last->width > 0 && test(*last)) return true;
      if (ended) {
        ADD_FAILURE() << Ended() << "while the test waited for its screen";
        return false;
      }
      std::this_thread::sleep_for(poll);
    }
    return false;
  }

  int WaitForExit() { return WaitForChildExit(&pid_, Deadline()); }

  // The end of one wait for an effect. Each wait has its own: on a loaded machine the steps
  // before it may have taken most of any time set for the whole test, and a wait that found
  // its effect late is no failure of the program.
  Clock::time_point Deadline() const { return Clock::now() + patience_; }

  // A game folder of its own under the test's home (hard links to the built one where the file
  // system allows), which the program is then started from.
  void MakeGameFolder() {
    namespace fs = std::filesystem;
    if (builtExe_.empty()) builtExe_ = exe_;
    const fs::path built = fs::path(builtExe_).parent_path();
    game_ = home_ + "/game";
    std::error_code error;
    fs::copy(built, game_, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (error) {
      fs::remove_all(game_);
      fs::copy(built, game_, fs::copy_options::recursive, error);
    }
    ASSERT_FALSE(error) << error.message();
    exe_ = game_ + "/" + fs::path(builtExe_).filename().string();
  }
  // Unlinked first: a hard link would carry the change into the built folder.
  void Replace(const std::string& relative, const std::string* contents) {
    const std::string path = game_ + "/" + relative;
    ASSERT_TRUE(std::filesystem::remove(path)) << path;
    if (contents) std::ofstream(path, std::ios::binary) << *contents;
  }

  TempFolder temp_;
  std::string exe_, home_;
  pid_t pid_ = -1;
  // How long one wait may last.
  std::chrono::seconds patience_{180};
  bool testMode_ = false;        // the program runs in the test mode (WriteTestMode), not the default
  Clock::time_point started_;    // when the program was started
  std::string game_, builtExe_;  // a game folder of the test's own, and the built program
};

TEST_F(QuelmarchXvfb, StartsOpensItsWindowAndEndsWhenTheWindowIsClosed) {
  ASSERT_NO_FATAL_FAILURE(Start());
  bool closed = false;
  for (const Clock::time_point until = Deadline(); Clock::now() < until && !closed;) {
    closed = SendClose("Quelmarch");
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(closed) << "no window named Quelmarch";
  EXPECT_EQ(WaitForExit(), 0) << "the program did not end with code 0 after its window was closed";

  const std::string log = StartupLog();
  ASSERT_NO_FATAL_FAILURE(CheckInOrder(log, StartupSteps("")));
}

}  // namespace

namespace {

// A rectangle of the menus' 1024x768 layout (the screen descriptions' own numbers).
struct Box {
  int x, y, width, height;
};
constexpr Box kQuitButton = {422, 592, 180, 40};  // "butt_quit" of MainMenu.xml
// The main menu's column of buttons inside their frames, clear of the campfire to their right;
// the backdrop between the buttons flickers in the fire's light and its smoke drifts, by a few
// pixels in a thousand from one picture to the next.
constexpr Box kMenuButtons = {432, 200, 158, 432};
constexpr int kMenuMoving = 20;
constexpr Box kSettingsButton = {422, 480, 180, 40};  // "butt_settings"
constexpr Box kQuestionBox = {272, 264, 480, 240};    // YesNoMenu.xml, centred
// Where QM_DOCS_DIR names a folder (scripts/docs-pictures), the picture the game shows is also
// written there as a small PNG for the README: the game's area at half size, each channel cut to
// five bits, which keeps the ground's grain and the file small.
void SaveDocsPicture(const Shot& screen, int left, int right, const std::string& name) {
  const char* folder = std::getenv("QM_DOCS_DIR");
  if (!folder || screen.width == 0) return;
  const int width = (right - left) / 2, height = screen.height / 2;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int shift : {16, 8, 0}) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += (screen.at(left + 2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
        rgb.push_back(static_cast<uint8_t>((sum / 4) & 0xF8));
      }
  stbi_write_png((std::string(folder) + "/" + name).c_str(), width, height, 3, rgb.data(), width * 3);
}

constexpr Box kYesButton = {272 + 40, 264 + 180, 180, 40};      // "butt_yes" sits where "butt_no" was laid out
constexpr Box kOptionsLeftEdge = {312, 174, 88, 420};           // OptionsMenu.xml, centred, left of its buttons
constexpr Box kOptionsBack = {312 + 90, 174 + 350, 220, 40};    // its "butt_back"
constexpr Box kSkirmishButton = {422, 256, 180, 40};            // "butt_skirmish"
constexpr Box kEditorButton = {422, 536, 180, 40};              // "butt_editor"
constexpr Box kEditorMenuNew = {352 + 40, 169 + 152, 240, 32};  // LevelEditorMenu2.xml, centred: "butt_new"
constexpr Box kNewMapBox = {192, 194, 640, 380};                // NewMapMenu.xml, centred
constexpr Box kBox = {272, 264, 480, 240};                      // MessageBox.xml and PlayerName.xml, centred
constexpr Box kBoxOk = {272 + 150, 264 + 180, 180, 40};         // the message box's "butt_center"
constexpr Box kNameContinue = {272 + 260, 264 + 180, 180, 40};  // PlayerName.xml's "butt_continue"
// Between the name box's two buttons, where the message box's one button sits.
constexpr Box kBetweenNameButtons = {272 + 224, 264 + 184, 32, 32};

int UnlikeIn(const Shot& screen, const Placement& at, const Box& box, uint32_t colour) {
  return PixelsUnlike(screen, at.ScreenX(box.x), at.ScreenY(box.y), at.ScreenX(box.x + box.width),
                      at.ScreenY(box.y + box.height), colour);
}
// Pixels of a rectangle in a colour's hue, lit or shaded: red, green and blue in nearly the
// colour's proportions, and bright enough for the proportions to mean something.
class Hue {
public:
  explicit Hue(uint32_t colour) : m_valid(Shares(colour, m_want) > 0) {}
  bool Holds(uint32_t pixel) const {
    double got[3];
    return m_valid && Shares(pixel, got) >= 60 && std::fabs(got[0] - m_want[0]) < 0.06 &&
           std::fabs(got[1] - m_want[1]) < 0.06 && std::fabs(got[2] - m_want[2]) < 0.06;
  }

private:
  static double Shares(uint32_t c, double out[3]) {
    const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, sum = r + g + b;
    if (sum <= 0) return 0;
    out[0] = r / sum, out[1] = g / sum, out[2] = b / sum;
    return sum;
  }
  double m_want[3] = {};
  bool m_valid;
};
int PixelsOfHueIn(const Shot& screen, const Placement& at, const Box& box, uint32_t colour) {
  const Hue hue(colour);
  int count = 0;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x) count += hue.Holds(screen.at(x, y));
  return count;
}
// Pixels of a rectangle in a colour's hue in one picture that are not the same in the other:
// what of a side's colour moved between them.
int MovedPixelsOfHueIn(const Shot& a, const Shot& b, const Placement& at, const Box& box, uint32_t colour) {
  const Hue hue(colour);
  int count = 0;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x)
      count += a.at(x, y) != b.at(x, y) && (hue.Holds(a.at(x, y)) || hue.Holds(b.at(x, y)));
  return count;
}
int AreaOf(const Placement& at, const Box& box) {
  return (at.ScreenX(box.x + box.width) - at.ScreenX(box.x)) * (at.ScreenY(box.y + box.height) - at.ScreenY(box.y));
}
// How many colour cells (each channel cut into four steps) hold at least `least` pixels of a
// rectangle: a grey box on its ground fills a handful, a building of several materials in its
// side's colour many more.
int ColourCellsIn(const Shot& s, const Placement& at, const Box& box, int least) {
  int cells[64] = {};
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x) {
      const uint32_t p = s.at(x, y);
      ++cells[((p >> 22) & 3) * 16 + ((p >> 14) & 3) * 4 + ((p >> 6) & 3)];
    }
  return static_cast<int>(std::count_if(std::begin(cells), std::end(cells), [&](int n) { return n >= least; }));
}
// How many pixels of a rectangle pass `test`, which is given each pixel's red, green and blue.
template <typename Test>
int PixelsWhere(const Shot& s, const Placement& at, const Box& box, Test test) {
  int count = 0;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x) {
      const uint32_t p = s.at(x, y);
      count += test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF))
                   ? 1
                   : 0;
    }
  return count;
}
// Pixels of a rectangle in water's blue: blue well above red and above green, bright enough to
// be more than shadow.
int WaterPixelsIn(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return b >= 40 && b > r + 25 && b > g + 8; });
}
// Pixels of a rectangle that are black: darker than the darkest ground under the fog of war.
int BlackPixelsIn(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return std::max({r, g, b}) < 12; });
}

// How many pixels of a rectangle differ between two screenshots by more than `tolerance` in
// some channel (text drawn over the world changes by much; the world shining through a bar by
// a little).
int ChangedIn(const Shot& a, const Shot& b, const Placement& at, const Box& box, int tolerance = 0) {
  int count = 0;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x) {
      const uint32_t p = a.at(x, y), q = b.at(x, y);
      for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > tolerance) {
          ++count;
          break;
        }
    }
  return count;
}

// MapSelection.xml and SideSelection.xml fill the 1024x768 layout.
constexpr Box kMapContinue = {814, 710, 180, 40};  // "butt_continue"
constexpr Box kMapList = {30, 100, 560, 480};      // "list_maps"
constexpr Box kSideStart = {814, 710, 180, 40};    // "butt_start"
constexpr Box kSideRow0 = {30, 112, 260, 26};      // "drop_side0"
constexpr Box kSideRow1 = {30, 152, 260, 26};      // "drop_side1"
constexpr Box kPlayerSwatch = {942, 125, 1, 1};    // the middle of the first row's colour swatch
constexpr Box kEnemySwatch = {942, 165, 1, 1};     // the second row's
constexpr Box kBelowRow1 = {30, 182, 260, 120};    // where drop_side1's list opens
// The open list's entry: below the box and the list's top edge, 22 pixels a line.
Box EntryOf(const Box& drop, int entry) { return {drop.x, drop.y + drop.height + 4 + 22 * entry, drop.width, 22}; }

// Where the pointer rests in the world: above the middle of the picture, off the start building
// the first camera looks at (a hovered object's ring turns, so the picture would never stand
// still) and away from the edges that scroll.
constexpr Box kRest = {512, 120, 1, 1};
// The whole picture, and how many of its pixels in a thousand may change in the world while its
// camera stands still: its banners wave and its strategic map blinks, a few hundred pixels.
constexpr Box kWholePicture = {0, 0, 1024, 768};
constexpr int kWorldMoving = 5;
// The world's picture above the mini-map's row.
constexpr Box kAboveMiniMap = {0, 0, 1024, 560};

// What a saved game holds of the player's side (the saved game's section below).
struct SavedStocks;

class QuelmarchXvfbMenu : public QuelmarchXvfb {
protected:
  QuelmarchXvfbMenu() { testMode_ = true; }
  // Answers the box over the main menu with its button and waits for the menu to stand as it
  // did before the box (menu_); the last grab is kept as `shotName`.
  bool AnswerBoxAndSeeTheMenu(const std::string& shotName) {
    ClickIn(at_, kBoxOk);
    MovePointerAway();
    Shot back;
    const bool menuBack = WaitForTheMenu(&back);
    SaveScreen(back, shotName);
    return menuBack;
  }
  // Waits for the main menu to stand as it did (menu_): its column of buttons and the quit button.
  bool WaitForTheMenu(Shot* shot) {
    return WaitForScreen(
        [&](const Shot& s) {
          return ChangedIn(s, menu_, at_, kMenuButtons) < AreaOf(at_, kMenuButtons) / 50 &&
                 ChangedIn(s, menu_, at_, kQuitButton) < AreaOf(at_, kQuitButton) / 50;
        },
        shot);
  }

  // The screen as it stands with no button lit by the pointer (the 3D backdrop behind the
  // buttons keeps moving, and the campfire beside them burns: the column of buttons and the quit
  // button are what settle).
  Shot Settled() {
    MovePointerAway();
    Shot settled;
    return SettledIn({kMenuButtons, kQuitButton}, &settled, kMenuMoving) ? settled : Shot();
  }

  // Waits for `count` pictures presented from now on; false when the program has not presented
  // them by `until` (by default a wait's own deadline).
  // Each picture is given the whole patience: a program that a busy machine slows keeps showing
  // pictures and is waited for; one that shows none for that long has stopped.
  bool Pictures(int count) { return presents_.WaitEach(count, patience_); }
  bool Pictures(int count, Clock::time_point until) { return presents_.Wait(count, until); }

  // A player's click: the pointer moves there and the left button (or `button`) goes down and up,
  // two pictures apart each, so that at least one whole frame of the program sees the pointer
  // there and then the button down, however slowly it draws.
  void ClickIn(const Placement& at, const Box& box, unsigned button = 1) {
    FakeMotion(at.ScreenX(box.x + box.width / 2), at.ScreenY(box.y + box.height / 2));
    Pictures(2);
    FakeButton(button, true);
    Pictures(2);
    FakeButton(button, false);
  }

  // A box dragged with the left button from one corner of `box` through its middle to the other,
  // each step two pictures apart, as a player selects what stands in it.
  void DragOver(const Box& box) {
    FakeMotion(at_.ScreenX(box.x), at_.ScreenY(box.y));
    Pictures(2);
    FakeButton(1, true);
    Pictures(2);
    FakeMotion(at_.ScreenX(box.x + box.width / 2), at_.ScreenY(box.y + box.height / 2));
    Pictures(2);
    FakeMotion(at_.ScreenX(box.x + box.width), at_.ScreenY(box.y + box.height));
    Pictures(2);
    FakeButton(1, false);
  }
  // A right click on a point of the layout (a box's middle), two pictures before what follows.
  void RightClickAt(const Box& spot) {
    ClickIn(at_, spot, 3);
    Pictures(2);
  }

  // A player's key press: down across two pictures and up, so that a frame sees it down whether
  // the program reads the key's message or its state; a `modifier` (Ctrl) is held around it
  // likewise, as the program reads the modifiers' state when it takes the key.
  void Tap(KeySym key, KeySym modifier = NoSymbol) {
    if (modifier != NoSymbol) {
      FakeKey(modifier, true);
      Pictures(2);
    }
    FakeKey(key, true);
    Pictures(2);
    FakeKey(key, false);
    if (modifier != NoSymbol) {
      Pictures(2);
      FakeKey(modifier, false);
    }
  }
  // Typed as a player types, a tap a letter.
  void TypeLetters(const std::string& letters) {
    for (const char c : letters) Tap(XStringToKeysym(std::string(1, c).c_str()));
  }

  // Input that the program samples once a frame (a held key, the pointer at the screen's edge),
  // held until `effect` shows on a picture presented while it is held, or the deadline passes.
  // *seen is the last picture looked at.
  template <typename Press, typename Effect>
  bool HoldUntil(Press press, Effect effect, Shot* seen) {
    press(true);
    bool shown = false;
    for (const Clock::time_point until = Deadline(); !shown && Pictures(1, until);) {
      *seen = GrabScreen();
      shown = seen->width > 0 && effect(*seen);
    }
    press(false);
    return shown;
  }

  // Starts the program and waits for its main menu: the quit button stands out from the
  // backdrop beside it, on the same row.
  void ShowMainMenu() {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Clock::time_point until = Deadline();
         Clock::now() < until && !FindPlacement("Quelmarch", &at_, kTestModeWidth, kTestModeHeight);)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GT(at_.width, 0) << "no window named Quelmarch";
    ASSERT_TRUE(presents_.Watch("Quelmarch", pid_)) << "the window's pictures cannot be counted";
    NoKeyRepeat();
    const int rowY = at_.ScreenY(kQuitButton.y + kQuitButton.height / 2);
    const int besideX = at_.ScreenX(kQuitButton.x - 60);
    // Watched on the quit button's rows alone, so that the figure below is the program's and
    // not the copying of whole screens.
    const int top = at_.ScreenY(kQuitButton.y), rows = at_.ScreenY(kQuitButton.y + kQuitButton.height) - top;
    bool drawn = false;
    for (const Clock::time_point until = Deadline(); Clock::now() < until && !drawn;) {
      const Shot band = GrabScreen(top, rows);
      drawn = band.width > 0 && UnlikeIn(band, at_, kQuitButton, band.at(besideX, rowY)) > AreaOf(at_, kQuitButton) / 2;
      if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // How long a player waits for the menu (told, not tested: times belong to benchmarks).
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    menu_ = GrabScreen();
    RecordProperty("start_to_menu_ms", static_cast<int>(seconds * 1000.0));
    std::printf("start to main menu: %.2f s\n", seconds);
    SaveScreen(menu_, "quelmarch-main-menu.ppm");
    SaveDocsPicture(menu_, at_.ScreenX(32), at_.ScreenX(992), "main-menu.png");
    ASSERT_TRUE(drawn) << "the main menu's quit button never showed";
  }

  // The scenarios of the game folder by their folders' names, sorted.
  std::vector<std::string> GameMaps() const {
    namespace fs = std::filesystem;
    const fs::path scenarios = fs::path(exe_).parent_path() / "Scenario";
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scenarios, error)) {
      const std::string name = entry.path().filename().string();
      if (fs::exists(entry.path() / (name + ".qsc"))) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The line of a scenario of the game folder in the map list as it first shows, sorted by
  // name: the titles of our scenarios sort as their folders' names do. 0 when it is missing.
  int MapLineOf(const std::string& folder) const {
    const std::vector<std::string> names = GameMaps();
    const auto found = std::find(names.begin(), names.end(), folder);
    return found == names.end() ? 0 : static_cast<int>(found - names.begin());
  }

  // Main menu, skirmish, the player's name, the map on line `mapLine` of the list, the player's
  // own side and an easy computer on the other, start: returns once the level has loaded and
  // its first frames replaced the side selection (*level is that screen).
  // `onMaps` acts on the map selection once the map is chosen (a game option set).
  void StartSkirmish(int mapLine, Shot* level, const std::function<void()>& onMaps = {}) {
    ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
    ASSERT_NO_FATAL_FAILURE(SkirmishFromTheMenu(mapLine, level, onMaps));
  }
  // The same from the main menu of a program already running.
  void SkirmishFromTheMenu(int mapLine, Shot* level, const std::function<void()>& onMaps = {}) {
    menu_ = Settled();
    ASSERT_GT(menu_.width, 0) << "the menu did not settle";
    ClickIn(at_, kSkirmishButton);
    Shot shot;
    // The name is asked for once a run: a second skirmish goes straight to the maps.
    if (!nameConfirmed_) {
      ASSERT_TRUE(
          WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2; }, &shot))
          << "no name box after the skirmish click";
      ClickIn(at_, kNameContinue);
      nameConfirmed_ = true;
    }
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) { return ChangedIn(s, menu_, at_, kMapList) > AreaOf(at_, kMapList) / 2; }, &shot))
        << "no map selection after the name";
    // The list fills one map per timer tick and then selects the remembered line: continue
    // before that has nothing to continue with.
    ASSERT_TRUE(SettledIn(kMapList, &shot)) << "the map list did not settle";
    if (mapLine > 0) {
      ClickIn(at_, LineOf(mapLine));
      MovePointerAway();
      ASSERT_TRUE(SettledIn(kMapList, &shot)) << "the map list did not settle after the choice";
    }
    if (onMaps) {
      ASSERT_NO_FATAL_FAILURE(onMaps());
      MovePointerAway();
      ASSERT_TRUE(SettledIn(kMapList, &shot)) << "the map selection did not settle after its options";
    }
    SaveScreen(shot, "quelmarch-map-selection.ppm");
    const Shot maps = shot;
    ClickIn(at_, kMapContinue);
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) { return ChangedIn(s, maps, at_, kMapList) > AreaOf(at_, kMapList) / 4; }, &shot))
        << "no side selection after continue";
    SaveScreen(shot, "quelmarch-side-selection.ppm");

    // Each choice: open the row's list, wait for it to show, pick the entry.
    const auto choose = [&](const Box& drop, const Box& under, int entry) {
      const Shot closed = GrabScreen();
      ClickIn(at_, drop);
      Shot open;
      const bool shown = WaitForScreen(
          [&](const Shot& s) { return ChangedIn(s, closed, at_, under) > AreaOf(at_, under) / 4; }, &open);
      ClickIn(at_, EntryOf(drop, entry));
      MovePointerAway();
      // The list closes on the release; the next choice's "before" must not catch it still shown.
      Shot gone;
      return shown &&
             WaitForScreen([&](const Shot& s) { return ChangedIn(s, closed, at_, under) < AreaOf(at_, under) / 8; },
                           &gone);
    };
    ASSERT_TRUE(choose(kSideRow0, kSideRow1, 0)) << "the first row's list did not open";  // the player's name
    MovePointerAway();
    ASSERT_TRUE(choose(kSideRow1, kBelowRow1, computerLine_)) << "the second row's list did not open";
    MovePointerAway();
    const Shot sides = GrabScreen();
    playerColour_ = sides.at(at_.ScreenX(kPlayerSwatch.x), at_.ScreenY(kPlayerSwatch.y)) & 0xFFFFFF;
    enemyColour_ = sides.at(at_.ScreenX(kEnemySwatch.x), at_.ScreenY(kEnemySwatch.y)) & 0xFFFFFF;
    const size_t logAt = MemoryLog().size();
    ClickIn(at_, kSideStart);
    // The level's load ends, and its first frames replace the side selection.
    const bool loaded = WaitForScreen(
        [&](const Shot& s) {
          return LoadedSince(logAt) && ChangedIn(s, sides, at_, kMapList) > AreaOf(at_, kMapList) / 4;
        },
        level);
    SaveScreen(*level, "quelmarch-skirmish-level.ppm");
    ASSERT_TRUE(loaded) << "the level was not loaded after start";
  }

  // Through the skirmish screens into the world (Twin Fords where the game folder has it, the
  // second map of the list, else the demo), the pointer resting in the middle of the picture
  // away from the edges that scroll, until the picture settles.
  void EnterTheWorld(Shot* world, const std::function<void()>& onMaps = {});
  // In the world, the camera over the player's start city (*home) and one of his guard's
  // figures beside it, well away from the city's towers (*figure).
  void AtTheCityBesideAFigure(Shot* home, Box* figure);
  // A right click beside the northern ford, the pointer then at rest; true once the figure's
  // spot holds less than a third of the `before` pixels of the player's colour (`left` shows it).
  bool SendBesideTheFord(const Box& figure, int before, Shot* left);
  // Whether the game folder holds the Twin Fords scenario the world tests play on.
  bool HasTwinFords() const {
    return std::filesystem::exists(std::filesystem::path(exe_).parent_path() / "Scenario" / "TwinFords" /
                                   "TwinFords.qsc");
  }

  std::string MemoryLog() const { return ReadWholeFile(home_ + "/data/Quelmarch/pyl_mem_log.txt"); }
  // Whether a level's load has ended since the memory log held `logAt` bytes: the log is written
  // in order and never cut, so a load of a run's second game is told from its first.
  bool LoadedSince(size_t logAt) const { return MemoryLog().find("End LoadMainGame()", logAt) != std::string::npos; }

  // From the main menu as it stands (menu_): the editor's file menu and its new-map screen
  // (*newMap), the file menu's picture kept in *editorMenu.
  void OpenTheNewMapScreen(Shot* editorMenu, Shot* newMap);
  // The same, and Escape back through both to the main menu.
  void VisitTheNewMapScreen();
  // From the main menu as it stands (menu_): a new map of that name made in the editor, a city
  // of the first side, one of the second and a flag placed on it, the map saved and the editor
  // left for the main menu; `beforeSave` acts in the editor once the flag is placed.
  void MakeAMapInTheEditor(const std::string& name, const std::function<void()>& beforeSave = {});
  // The editor's menu open (*editorMenu shows it): its quit and yes to the question, until the
  // main menu stands as menu_ showed it.
  void QuitTheEditor(const Shot& editorMenu);
  // That map made, chosen in the skirmish screen and its world shown with the first side's city
  // in sight and the computer's on the second beside it, then left for the main menu.
  void PlayAMapMadeInTheEditor();
  // From the main menu: the campaign button's scenario series, its opening cut scene skipped,
  // its first battle and the briefing's start, until the battle has loaded and its first frames
  // replaced the briefing (*level); menu_ is the main menu as it stood. `onSelect` acts on the
  // campaign select screen before the series is chosen (a difficulty set).
  void IntoTheSeriesFirstBattle(Shot* level, const std::function<void()>& onSelect = {});
  // From the main menu as it stands (menu_): the campaign button, `onSelect` there, then `choice`
  // on the campaign select screen, until the cut scene a first visit plays shows (*cutScene).
  void IntoACampaignsCutScene(const Box& choice, Shot* cutScene, const std::function<void()>& onSelect = {});
  // Escape over the cut scene, until the screen under it shows in `screen` and settles (*shown).
  void SkipTheCutScene(const Shot& cutScene, const Box& screen, Shot* shown);
  // Escape, the in-game menu's quit and yes to its question, until the main menu stands as
  // menu_ showed it; the pictures on the way are kept under `shotName`.
  void LeaveTheGame(const Shot& world, const std::string& shotName);
  // From the main menu after a game: the load game screen, its list's first save chosen.
  void ChooseTheFirstSaveFromTheMainMenu();
  // A saved game loaded by hand: the gold count changed `steps` times; a quick save by its keys,
  // read and then removed; what the game holds a few income steps after a load against the save.
  struct Rates {
    double gold, food;  // per game millisecond
  };
  void WaitForIncomeSteps(int steps);
  // A quick save by Ctrl+E, read back from its file. A game may refuse one (while a conversation
  // shows): with no file after sixty pictures the key is pressed again, rather than the game
  // running on unread for the whole of a wait's patience. The wait ends early, unread, once
  // `stop` (when given) holds for a picture; *stopped then says so.
  SavedStocks QuickSave(const std::function<bool(const Shot&)>& stop = {}, bool* stopped = nullptr);
  void ExpectStocksRunOn(const SavedStocks& saved, const Rates& rates, const std::string& how);
  Shot lastQuickSave_;
  // The second row's line in the side selection's player list: 1 an easy computer, 3 a hard one.
  int computerLine_ = 1;

  // Waits until rectangles stay the same over eight pictures in a row: more than two ticks of
  // the menus' timer (the map list reads an entry a tick) at the usual frame rate, and the first
  // pictures after an input can still show the state before it. Counted in pictures, not in
  // time: a loaded machine that draws slowly cannot pass for a still one. `moving` of every
  // thousand pixels may still change (the world's banners wave, its strategic map blinks).
  bool SettledIn(const std::vector<Box>& boxes, Shot* shot, int moving = 0) {
    Shot previous;
    int still = 0;
    for (const Clock::time_point until = Deadline(); still < 8;) {
      if (!Pictures(1, until)) {
        // What kept changing, for a look at the pictures.
        if (previous.width > 0) SaveScreen(previous, "quelmarch-unsettled.ppm");
        return false;
      }
      *shot = GrabScreen();
      if (shot->width == 0) return false;
      bool same = previous.width > 0;
      for (const Box& box : boxes)
        same = same && ChangedIn(*shot, previous, at_, box) <= static_cast<int64_t>(AreaOf(at_, box)) * moving / 1000;
      still = same ? still + 1 : 0;
      previous = *shot;
    }
    return true;
  }
  bool SettledIn(const Box& box, Shot* shot, int moving = 0) { return SettledIn(std::vector<Box>{box}, shot, moving); }
  // The world's picture once the camera stands still.
  bool WorldSettled(Shot* shot) { return SettledIn(kWholePicture, shot, kWorldMoving); }
  // A click on the mini-map, the pointer then resting in the middle: true once the world above
  // the mini-map has changed by a quarter from `before` and settled again (*after).
  bool ClickOnTheMiniMap(const Box& spot, const Shot& before, Shot* after) {
    ClickIn(at_, spot);
    FakeMotion(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    return WaitForScreen(
               [&](const Shot& s) { return ChangedIn(before, s, at_, kAboveMiniMap) > AreaOf(at_, kAboveMiniMap) / 4; },
               after) &&
           WorldSettled(after);
  }
  // The same where figures walk or fight in view, which keep the picture from ever standing
  // still (and a wait for it lets them walk out of view): once the world has changed by a
  // quarter, the camera is given a few dozen pictures at most to come to rest, a picture that
  // differs from the one before by a twentieth at most (*after).
  bool ClickOnTheMiniMapAmidMotion(const Box& spot, const Shot& before, Shot* after) {
    ClickIn(at_, spot);
    FakeMotion(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    if (!WaitForScreen(
            [&](const Shot& s) { return ChangedIn(before, s, at_, kAboveMiniMap) > AreaOf(at_, kAboveMiniMap) / 4; },
            after))
      return false;
    for (int picture = 0; picture < 40 && Pictures(1); ++picture) {
      const Shot s = GrabScreen();
      if (s.width == 0) break;
      const bool atRest = ChangedIn(*after, s, at_, kWholePicture) <= AreaOf(at_, kWholePicture) / 20;
      *after = s;
      if (atRest) break;
    }
    return true;
  }

  // A line of the map list (24 pixels a line from its top).
  static Box LineOf(int line) { return {kMapList.x + 10, kMapList.y + 24 * line + 4, 200, 16}; }

  Placement at_;
  Presents presents_;
  Shot menu_;
  uint32_t playerColour_ = 0;   // the first row's colour swatch once the sides are chosen
  uint32_t enemyColour_ = 0;    // the second row's
  bool nameConfirmed_ = false;  // the player's name given in this run

  // Twin Fords in the world with the camera at the player's city (its picture in `home`), and a
  // click on the guard's figure of the player's colour beside it, the pointer then at rest;
  // skipped when the game folder has no Twin Fords.
  void ClickTheGuardAtHome(Shot* home);
};

}  // namespace

TEST_F(QuelmarchXvfbMenu, MainMenuShowsItsButtonsAndQuitsThroughTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  ClickIn(at_, kQuitButton);
  // The question box covers the backdrop where it opens.
  const uint32_t backdrop = menu_.at(at_.ScreenX(kQuestionBox.x + 8), at_.ScreenY(kQuestionBox.y + 8));
  Shot asked;
  const bool boxShown = WaitForScreen(
      [&](const Shot& s) { return UnlikeIn(s, at_, kYesButton, backdrop) > AreaOf(at_, kYesButton) / 2; }, &asked);
  SaveScreen(asked, "quelmarch-quit-question.ppm");
  ASSERT_TRUE(boxShown) << "no question after the quit click";
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended before the answer";

  ClickIn(at_, kYesButton);
  EXPECT_EQ(WaitForExit(), 0) << "yes to the quit question did not end the program with code 0";
}

// Rows of a rectangle along which the colour changes by more than a little: none on a
// picture that only shades from top to bottom, many on a 3D scene.
int RowsWithDetail(const Shot& screen, const Placement& at, const Box& box) {
  int rows = 0;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y) {
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = static_cast<int>((screen.at(x, y) >> (8 * c)) & 0xFF);
        low[c] = std::min(low[c], v);
        high[c] = std::max(high[c], v);
      }
    if (high[0] - low[0] > 32 || high[1] - low[1] > 32 || high[2] - low[2] > 32) ++rows;
  }
  return rows;
}

// How long a player waits from the program's start to a main menu that takes clicks, the movies
// that play first left out of the game folder (they last as long as they last, and a key skips
// them): the time is told for the record, not tested.
TEST_F(QuelmarchXvfbMenu, WithoutItsMoviesTheProgramShowsItsMainMenuAndTellsHowSoon) {
  ASSERT_NO_FATAL_FAILURE(MakeGameFolder());
  ASSERT_NO_FATAL_FAILURE(Replace("MOVIE/Logo.wmv", nullptr));
  ASSERT_NO_FATAL_FAILURE(Replace("MOVIE/PYL Intro.wmv", nullptr));
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  // The log's header names the processor's clock, which is no longer measured on the way.
  EXPECT_NE(StartupLog().find("CPU Speed:"), std::string::npos) << StartupLog();
  EXPECT_EQ(StartupLog().find("CPU Speed:  \n"), std::string::npos) << StartupLog();
  EXPECT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
  std::filesystem::remove_all(game_);
}

TEST_F(QuelmarchXvfbMenu, MainMenuShowsItsIntroSceneBehindTheButtons) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  // Left of the buttons, below the title: the demo's scene, not the screen's flat picture.
  constexpr Box kBesideButtons = {40, 190, 360, 450};
  Shot scene;
  const bool shown = WaitForScreen(
      [&](const Shot& s) { return RowsWithDetail(s, at_, kBesideButtons) > kBesideButtons.height / 5; }, &scene);
  SaveScreen(scene, "quelmarch-intro-scene.ppm");
  EXPECT_TRUE(shown) << "the backdrop beside the buttons stays a flat picture";
}

TEST_F(QuelmarchXvfbMenu, SettingsOpensTheOptionsScreenAndBackClosesIt) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  // The menu as it stands with no button lit by the pointer, which starts over one.
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  ClickIn(at_, kSettingsButton);
  Shot options;
  const bool opened = WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kOptionsLeftEdge) > AreaOf(at_, kOptionsLeftEdge) / 2; },
      &options);
  SaveScreen(options, "quelmarch-options.ppm");
  ASSERT_TRUE(opened) << "no options screen after the settings click";

  ClickIn(at_, kOptionsBack);
  MovePointerAway();
  // The settings button, which the options screen covers whole, shows as it did: the 3D
  // backdrop beside it need not look as it did when the menu first showed.
  Shot back;
  const bool closed = WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kSettingsButton) < AreaOf(at_, kSettingsButton) / 50; },
      &back);
  ASSERT_TRUE(closed) << "the options screen stayed after its back button";

  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

void QuelmarchXvfbMenu::OpenTheNewMapScreen(Shot* editorMenu, Shot* newMap) {
  ClickIn(at_, kEditorButton);
  const bool shown = WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2 &&
               ChangedIn(s, menu_, at_, kBetweenNameButtons) > AreaOf(at_, kBetweenNameButtons) / 2;
      },
      editorMenu);
  SaveScreen(*editorMenu, "quelmarch-editor-menu.ppm");
  ASSERT_TRUE(shown) << "no editor menu after the editor button";
  MovePointerAway();
  ASSERT_TRUE(SettledIn(kEditorMenuNew, editorMenu)) << "the editor menu did not settle";

  ClickIn(at_, kEditorMenuNew);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, *editorMenu, at_, kNewMapBox) > AreaOf(at_, kNewMapBox) / 4; }, newMap))
      << "no new-map screen after the new button";
  SaveScreen(*newMap, "quelmarch-editor-new-map.ppm");
}

void QuelmarchXvfbMenu::VisitTheNewMapScreen() {
  Shot editorMenu, newMap;
  ASSERT_NO_FATAL_FAILURE(OpenTheNewMapScreen(&editorMenu, &newMap));

  // One Escape ends the editing of the name box, which has the keys, and leaves the screen.
  Tap(XK_Escape);
  Shot back;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, editorMenu, at_, kEditorMenuNew) < AreaOf(at_, kEditorMenuNew) / 50; },
      &back))
      << "Escape on the new-map screen did not bring the editor menu back";
  Tap(XK_Escape);
  ASSERT_TRUE(WaitForTheMenu(&back)) << "Escape on the editor menu did not bring the main menu back";
  SaveScreen(back, "quelmarch-menu-back-editor.ppm");
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the editor's menus";
}

// The editor button opens the editor's file menu on its backdrop; its new-map button opens the
// new-map screen, Escape there goes back to the file menu, and Escape on the file menu leaves
// the editor for the main menu.
TEST_F(QuelmarchXvfbMenu, TheEditorMenuLeadsToTheNewMapScreenAndEscapeLeadsBack) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  // The menu as it stands with no button lit by the pointer, which starts over one.
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  ASSERT_NO_FATAL_FAILURE(VisitTheNewMapScreen());
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// A skirmish: the player's name, the demo scenario (listed first and chosen), the player's own
// side and a computer on the other side's team, start: the level loads and the game runs.
TEST_F(QuelmarchXvfbMenu, SkirmishPicksAMapAndSidesAndTheLevelLoads) {
  Shot shot;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf("Demo"), &shot));
  // A load that fails closes its level at once; this one ran to its end and stays open.
  const std::string memory = MemoryLog();
  EXPECT_NE(memory.find("End PostLoadSetup()"), std::string::npos) << memory;
  EXPECT_EQ(memory.find("Begin ActualCloseMainGame()"), std::string::npos) << memory;
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended after start";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

void PointerTo(int x, int y) { FakeMotion(x, y); }

void QuelmarchXvfbMenu::EnterTheWorld(Shot* world, const std::function<void()>& onMaps) {
  Shot level;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf(HasTwinFords() ? "TwinFords" : "Demo"), &level, onMaps));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_TRUE(WorldSettled(world)) << "the world's picture did not settle";
}

// Mean and spread of the brightness of a rectangle (screen pixels).
struct Brightness {
  double mean = 0, deviation = 0;
  double red = 0, green = 0, blue = 0;
};
Brightness BrightnessIn(const Shot& screen, int left, int top, int right, int bottom) {
  Brightness b;
  double sum = 0, squares = 0;
  long count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t p = screen.at(x, y);
      const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      const double v = 0.299 * r + 0.587 * g + 0.114 * bl;
      sum += v;
      squares += v * v;
      b.red += r;
      b.green += g;
      b.blue += bl;
      ++count;
    }
  if (count == 0) return b;
  b.mean = sum / count;
  b.deviation = std::sqrt(std::max(0.0, squares / count - b.mean * b.mean));
  b.red /= count;
  b.green /= count;
  b.blue /= count;
  return b;
}

}  // namespace

// The world of a skirmish: the first frames show textured ground and the player's start city in
// the player's colour; page down, the arrow keys, the wheel and the pointer at the screen's edge
// move the camera; closing the window ends the game cleanly.
TEST_F(QuelmarchXvfbMenu, SkirmishShowsTheWorldAndTheCameraMoves) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  const Box whole = kWholePicture;
  SaveScreen(world, "quelmarch-world.ppm");

  const int left = at_.ScreenX(0), right = at_.ScreenX(1024);
  const auto band = [&](const Shot& s, int top, int bottom) {
    return BrightnessIn(s, left, at_.ScreenY(top), right, at_.ScreenY(bottom));
  };
  // Ground: the textures and their blends vary across it, where a flat or blank picture is one
  // colour (relative to its brightness: the fog of war dims what no one sees).
  const Brightness ground = band(world, 300, 700);
  EXPECT_GT(ground.mean, 4.0) << "the world's picture is black";
  EXPECT_GT(ground.deviation, 0.08 * ground.mean) << "the ground has no texture";

  // The player's start city stands in the middle, its banner in the colour the side selection
  // showed for the player (a side colour, far from the ground's greens and browns).
  const int swatchRed = playerColour_ >> 16, swatchGreen = (playerColour_ >> 8) & 0xFF,
            swatchBlue = playerColour_ & 0xFF;
  ASSERT_GT(std::max({swatchRed, swatchGreen, swatchBlue}) - std::min({swatchRed, swatchGreen, swatchBlue}), 80)
      << "the side selection showed no side colour for the player: " << std::hex << playerColour_;
  const Box city = {412, 260, 200, 200};
  EXPECT_GE(PixelsOfHueIn(world, at_, city, playerColour_), 20)
      << "no building in the player's colour " << std::hex << playerColour_ << " at the start city";
  // A city of several materials, its side's colour on roofs and walls: more colours than ground
  // and one building, and far more of the side's colour than a banner shows.
  EXPECT_GE(ColourCellsIn(world, at_, city, 40), 9) << "the start city shows few colours";
  EXPECT_GE(PixelsOfHueIn(world, at_, city, playerColour_), 600)
      << "the player's colour shows on little more than a banner at the start city";
  SaveDocsPicture(world, at_.ScreenX(32), at_.ScreenX(992), "world-city.png");

  // Tilted up to the game's flattest view (the game's pitch keeps the sky out of sight): page
  // down is held until the picture has changed and then stays the same over eight pictures
  // while it is still held.
  Shot tilted, previous = world;
  int still = 0;
  ASSERT_TRUE(HoldUntil([](bool down) { FakeKey(XK_Page_Down, down); },
                        [&](const Shot& s) {
                          still = ChangedIn(s, previous, at_, whole) <= AreaOf(at_, whole) * kWorldMoving / 1000
                                      ? still + 1
                                      : 0;
                          previous = s;
                          return still >= 8 && ChangedIn(world, s, at_, whole) > AreaOf(at_, whole) / 4;
                        },
                        &tilted))
      << "page down did not tilt the camera to its limit";
  ASSERT_TRUE(WorldSettled(&tilted)) << "the tilted picture did not settle";
  SaveScreen(tilted, "quelmarch-world-tilted.ppm");
  EXPECT_GT(ChangedIn(world, tilted, at_, whole), AreaOf(at_, whole) / 4) << "page down did not tilt the camera";

  // Each way of moving the camera changes the picture: a zoom, a turn, a scroll at the edge.
  // Each input is held (the wheel turned a notch at a time) until a quarter of the picture has
  // changed. The zoom comes first, facing the river: how far a held key turns the camera depends
  // on how slowly the frames come, and a turn that went far took the river out of sight.
  Shot before = tilted;
  const auto moved = [&](const Shot& s) { return ChangedIn(before, s, at_, whole) > AreaOf(at_, whole) / 4; };
  const Placement at = at_;
  const struct {
    const char* what;
    std::function<bool()> move;
  } moves[] = {
      {"zoom",
       [&] {
         // Wheel notches (X button 5, pressed and let go, one notch a picture) out to the zoom's
         // limit: until three notches in a row change the picture by less than the world's own
         // waving, however many notches a slow frame takes in at once.
         Shot last = before;
         const Clock::time_point until = Deadline();
         for (int notch = 0, idle = 0; notch < 60 && idle < 3 && Clock::now() < until; ++notch) {
           FakeButton(5, true);
           FakeButton(5, false);
           if (!Pictures(2)) return false;
           const Shot seen = GrabScreen();
           if (seen.width == 0) return false;
           idle = ChangedIn(last, seen, at_, whole) <= AreaOf(at_, whole) * kWorldMoving / 1000 ? idle + 1 : 0;
           last = seen;
         }
         return moved(last);
       }},
      {"turn",
       [&] {
         Shot seen;
         return HoldUntil([](bool down) { FakeKey(XK_Left, down); }, moved, &seen);
       }},
      {"scroll",
       [&] {
         Shot seen;
         return HoldUntil(
             [at](bool there) {
               there ? PointerTo(at.ScreenX(1), at.ScreenY(384)) : PointerTo(at.ScreenX(512), at.ScreenY(384));
             },
             moved, &seen);
       }},
  };
  for (const auto& m : moves) {
    EXPECT_TRUE(m.move()) << "the " << m.what << " moved nothing";
    Shot after;
    ASSERT_TRUE(WorldSettled(&after)) << "the picture did not settle after the " << m.what;
    SaveScreen(after, std::string("quelmarch-world-") + m.what + ".ppm");
    if (std::string(m.what) == "zoom") {
      // Zoomed out the river is in sight, under the fog of war: it shows as water, not black.
      EXPECT_GE(WaterPixelsIn(after, at_, {0, 0, 1024, 560}), 2000) << "no water in sight after the zoom";
      SaveDocsPicture(after, at_.ScreenX(32), at_.ScreenX(992), "world-river.png");
    }
    EXPECT_GT(ChangedIn(before, after, at_, whole), AreaOf(at_, whole) / 4) << "the " << m.what << " moved nothing";
    before = after;
  }

  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// StratMapMenu.xml: the screen of 200 x 200 at (0, 568), its frame's edge two texels of 32
// wide (about 12 pixels), the pad over the picture inside.
constexpr Box kStratFrameTop = {20, 570, 120, 8};  // left of the menu button
constexpr Box kStratFrameLeft = {2, 600, 8, 150};
constexpr Box kStratPadCorner = {30, 600, 10, 10};  // near the map's far corner

// Pixels near the frame's edge colour, mortal (gold) or demon (red), as the art tool draws it.
int FramePixels(const Shot& s, const Placement& at, const Box& box) {
  const int area = AreaOf(at, box);
  const int notGold = UnlikeIn(s, at, box, 0xBE9650), notRed = UnlikeIn(s, at, box, 0xC83C28);
  return area - std::min(notGold, notRed);
}

}  // namespace

// The strategic map shows in a skirmish: its frame stands in the lower left corner where its
// description puts it, and a click on its pad moves the camera across the world.
TEST_F(QuelmarchXvfbMenu, SkirmishShowsTheStrategicMapInItsCorner) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  SaveScreen(world, "quelmarch-strategic-map.ppm");
  for (const Box& edge : {kStratFrameTop, kStratFrameLeft})
    EXPECT_GT(FramePixels(world, at_, edge), AreaOf(at_, edge) * 3 / 4) << "no frame at " << edge.x << "," << edge.y;

  const Box above = kAboveMiniMap;
  Shot moved;
  ASSERT_TRUE(ClickOnTheMiniMap(kStratPadCorner, world, &moved)) << "the click on the map moved nothing";
  SaveScreen(moved, "quelmarch-strategic-map-click.ppm");
  EXPECT_GT(ChangedIn(world, moved, at_, above), AreaOf(at_, above) / 4) << "the click on the map moved nothing";
  EXPECT_LT(ChangedIn(world, moved, at_, kStratFrameLeft), AreaOf(at_, kStratFrameLeft) / 4) << "the frame stays";
  // The map's far corner: the ground runs on past the edge, no black void (inside the bars
  // beside the game's picture).
  const Box corner = {48, 0, 928, 560};
  EXPECT_LT(BlackPixelsIn(moved, at_, corner), AreaOf(at_, corner) / 100) << "black beyond the map's edge";

  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// The resource bar across the top of the world: its wooden strips stand over the picture.
TEST_F(QuelmarchXvfbMenu, TheResourceBarStandsAcrossTheTopOfTheWorld) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  SaveScreen(world, "quelmarch-resource-bar.ppm");
  const Box strip = {0, 4, 460, 16};
  int wood = 0;
  for (int y = at_.ScreenY(strip.y); y < at_.ScreenY(strip.y + strip.height); ++y)
    for (int x = at_.ScreenX(strip.x); x < at_.ScreenX(strip.x + strip.width); ++x) {
      const uint32_t p = world.at(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > g && g > b && r >= 50 && r <= 100 && b <= 60) ++wood;
    }
  EXPECT_GT(wood, AreaOf(at_, strip) / 2) << "no bar across the top";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// The mini-map's pad (StratMapMenu.xml's "strat_pad" in its screen at (0, 568)): its middle is
// the map's middle, and the map's square spans the pad's width over the square root of two.
constexpr Box kStratPad = {10, 584, 180, 180};
// The point of the pad over a cell of a map `cells` a side (Twin Fords' 120 unless told); the
// map's far edge is up.
Box PadOver(int cellX, int cellY, int cells = 120) {
  const double square = kStratPad.width / 1.414, half = cells / 2.0;
  const int x = kStratPad.x + kStratPad.width / 2 + static_cast<int>((cellX + 0.5 - half) / cells * square);
  const int y = kStratPad.y + kStratPad.height / 2 - static_cast<int>((cellY + 0.5 - half) / cells * square);
  return {x, y, 1, 1};
}
// Twin Fords' northern ford, and the player's start city.
constexpr int kFordX = 61, kFordY = 32;
constexpr int kCityX = 22, kCityY = 60;
// A start city in the middle of the picture, and the ground around it where its guard stands.
constexpr Box kStartCity = {412, 260, 200, 200};
constexpr Box kAroundCity = {212, 140, 600, 440};
// Pixels of a side's colour that move around its start city, outside the city itself, between
// a picture and one of the twenty after it. Measured on Twin Fords made without its guards: 0 at
// either city; with them, up to 100 of the player's blue and 180 of the enemy's colour over twenty pictures, the
// figures still small at the game's default zoom.
constexpr int kGuardMoving = 30;

}  // namespace

// Twin Fords starts each side with a guard of armies before its start city. With the fog of war
// turned off in the map selection, the player's guard shows beside his city and the enemy's
// beside the enemy's lair once a click on the mini-map takes the camera there, each figure in
// its side's colour and moving between pictures.
TEST_F(QuelmarchXvfbMenu, TwinFordsShowsTheGuardsOfBothSidesMovingAtTheirStartCities) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  constexpr Box kFogBox = {640, 570, 26, 26};  // MapSelection.xml's "check_fog", on for Twin Fords
  const Box inner = {kFogBox.x + 6, kFogBox.y + 6, 14, 14};
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world, [&] {
    const Shot was = GrabScreen();
    ClickIn(at_, kFogBox);
    MovePointerAway();
    Shot off;
    ASSERT_TRUE(
        WaitForScreen([&](const Shot& s) { return ChangedIn(s, was, at_, inner) > AreaOf(at_, inner) / 3; }, &off))
        << "the fog of war's box did not turn off";
  }));
  for (uint32_t colour : {playerColour_, enemyColour_}) {
    const int r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    ASSERT_GT(std::max({r, g, b}) - std::min({r, g, b}), 80) << "no side colour: " << std::hex << colour;
  }

  // The most of a side's colour that moves around the city in the middle of the picture over
  // the pictures that follow `first`, looked at until it passes the mark, or once twenty pictures
  // have shown (several steps of an idle motion at the usual rate) and ten seconds of the game's
  // own time have passed: a guard stands a while between its walks, and twenty pictures can all
  // fall within one such wait.
  const auto moving = [&](const Shot& first, uint32_t colour) {
    int most = 0;
    const Clock::time_point watched = Clock::now() + std::chrono::seconds(10);
    for (int picture = 0; (picture < 20 || Clock::now() < watched) && most < kGuardMoving;) {
      // A program that stopped presenting is told apart from figures that stand still.
      if (!Pictures(1)) {
        ADD_FAILURE() << "no picture came while the figures were watched";
        break;
      }
      const Shot later = GrabScreen();
      if (later.width == 0) break;
      // The city's banners flutter in its side's colour: only what moves beside it counts.
      most = std::max(most, MovedPixelsOfHueIn(first, later, at_, kAroundCity, colour) -
                                MovedPixelsOfHueIn(first, later, at_, kStartCity, colour));
      ++picture;
    }
    return most;
  };
  // The enemy's lair, in the middle of the map's eastern half, first: the computer soon puts some
  // of its guard into the lair, where a slow machine's later look would find fewer figures.
  Shot there;
  ASSERT_TRUE(ClickOnTheMiniMapAmidMotion(PadOver(98, 60), world, &there))
      << "the click on the mini-map did not move there";
  SaveScreen(there, "quelmarch-guard-enemy.ppm");
  EXPECT_GE(PixelsOfHueIn(there, at_, kAroundCity, enemyColour_), 20)
      << "nothing in the enemy's colour " << std::hex << enemyColour_ << " around the camera's spot";
  const int enemy = moving(there, enemyColour_);
  std::printf("the enemy's guard: %d pixels of its colour moved\n", enemy);
  EXPECT_GE(enemy, kGuardMoving) << "no figures in the enemy's colour move beside its lair";

  // Back at the player's city.
  Shot home;
  ASSERT_TRUE(ClickOnTheMiniMapAmidMotion(PadOver(kCityX, kCityY), GrabScreen(), &home))
      << "the click on the mini-map did not move back to the city";
  SaveScreen(home, "quelmarch-guard-player.ppm");
  const int player = moving(home, playerColour_);
  std::printf("the player's guard: %d pixels of his colour moved\n", player);
  EXPECT_GE(player, kGuardMoving) << "no figures in the player's colour move beside his city";

  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// The blocks of the layout searched for a figure of the player's colour beside his city.
constexpr int kBlock = 16;

bool Overlap(const Box& a, const Box& b) {
  return a.x + a.width > b.x && a.x < b.x + b.width && a.y + a.height > b.y && a.y < b.y + b.height;
}

// The block around the city, outside the city itself and the block `except`, that holds the
// most pixels of the colour: where one of the guard's figures stands. Empty when none holds any.
Box DensestBlockOfHue(const Shot& shot, const Placement& at, uint32_t colour, const Box& except = {0, 0, 0, 0}) {
  Box best = {0, 0, 0, 0};
  int most = 0;
  for (int y = kAroundCity.y; y + kBlock <= kAroundCity.y + kAroundCity.height; y += kBlock / 2)
    for (int x = kAroundCity.x; x + kBlock <= kAroundCity.x + kAroundCity.width; x += kBlock / 2) {
      const Box block = {x, y, kBlock, kBlock};
      const bool left = Overlap(block, kStartCity) || Overlap(block, except);
      const int count = left ? 0 : PixelsOfHueIn(shot, at, block, colour);
      if (count > most) {
        most = count;
        best = block;
      }
    }
  return best;
}

// The middle of the pixels of a colour's hue in a rectangle, in the layout's coordinates: where
// a city's banners stand. False when the rectangle holds none.
bool MiddleOfHueIn(const Shot& screen, const Placement& at, const Box& box, uint32_t colour, int* x, int* y) {
  const Hue hue(colour);
  int64_t sumX = 0, sumY = 0, count = 0;
  for (int py = at.ScreenY(box.y); py < at.ScreenY(box.y + box.height); ++py)
    for (int px = at.ScreenX(box.x); px < at.ScreenX(box.x + box.width); ++px)
      if (hue.Holds(screen.at(px, py))) {
        sumX += px;
        sumY += py;
        ++count;
      }
  if (count == 0 || at.width == 0 || at.height == 0) return false;
  *x = static_cast<int>((sumX / count - at.x) * 1024 / at.width);
  *y = static_cast<int>((sumY / count - at.y) * 768 / at.height);
  return true;
}

// Where a click selects the start city: its keep, in the middle of the player's colour on its
// roofs and towers. A mortal side's start city is drawn at random from its realm's city types,
// and they differ in size and shape, so no one fixed point lies on every one of them.
Box StartCityIn(const Shot& screen, const Placement& at, uint32_t colour) {
  const Box city = {kStartCity.x + 40, kStartCity.y + 80, 120, 120};
  int x = kStartCity.x + 100, y = kStartCity.y + 140;
  MiddleOfHueIn(screen, at, city, colour, &x, &y);
  return {x - 10, y - 10, 20, 20};
}

}  // namespace

// The player's hands on the world: a click on one of his guard's figures selects it and a right
// click on the mini-map beside the northern ford sends it there. Its spot beside the city
// empties, and at the ford, which lay under the fog of war, its sight lifts the fog. Each place
// is looked at from the camera the mini-map puts there, before and after.
TEST_F(QuelmarchXvfbMenu, AClickedArmyWalksToTheFordARightClickNamed) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  Shot ford, home;
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kFordX, kFordY), world, &ford))
      << "the click on the mini-map did not move there";
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kCityX, kCityY), ford, &home)) << "the click on the mini-map did not move back";
  SaveScreen(ford, "quelmarch-order-ford-before.ppm");
  SaveScreen(home, "quelmarch-order-start.ppm");
  // The city, whose banners wave in the player's colour, is where most of that colour is.
  int cityX = 0, cityY = 0;
  ASSERT_TRUE(MiddleOfHueIn(home, at_, kAroundCity, playerColour_, &cityX, &cityY));
  const Box figure = DensestBlockOfHue(home, at_, playerColour_, {cityX - 100, cityY - 100, 200, 200});
  ASSERT_GT(figure.width, 0) << "no figure of the player's colour beside his city";
  const int before = PixelsOfHueIn(home, at_, figure, playerColour_);

  ClickIn(at_, figure);
  Pictures(2);
  Shot left;
  EXPECT_TRUE(SendBesideTheFord(figure, before, &left))
      << "the clicked figure did not leave its spot (" << before << " pixels of the player's colour there)";
  SaveScreen(left, "quelmarch-order-start-after.ppm");

  Shot there, arrived;
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kFordX, kFordY), left, &there))
      << "the click on the mini-map did not move there";
  constexpr Box kFordView = {312, 184, 400, 400};
  // Lifted, not moved: the picture brightens where it changes.
  const auto mean = [&](const Shot& s) {
    return BrightnessIn(s, at_.ScreenX(kFordView.x), at_.ScreenY(kFordView.y),
                        at_.ScreenX(kFordView.x + kFordView.width), at_.ScreenY(kFordView.y + kFordView.height))
        .mean;
  };
  const double dark = mean(ford);
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(ford, s, at_, kFordView) > AreaOf(at_, kFordView) / 3 && mean(s) > dark + 5.0;
      },
      &arrived))
      << "nothing came to the ford to lift the fog there";
  SaveScreen(arrived, "quelmarch-order-ford-after.ppm");

  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {
// A slot of the command panel's grid, three rows of three in the corner.
Box CommandSlot(int s) { return Box{816 + 33 + 54 * (s / 3), 547 + 46 + 54 * (s % 3), 42, 42}; }
// The first option of a city's armies page, which opens above the command panel at (888, 67).
constexpr Box kFirstArmyOption = {888 + 56, 67 + 392, 52, 52};
}  // namespace

void QuelmarchXvfbMenu::AtTheCityBesideAFigure(Shot* home, Box* figure) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kCityX, kCityY), world, home));
  // The city's towers reach past its box: the figure is sought well away from them.
  const Box aroundTowers = {kStartCity.x - 40, kStartCity.y - 40, kStartCity.width + 80, kStartCity.height + 80};
  *figure = DensestBlockOfHue(*home, at_, playerColour_, aroundTowers);
  ASSERT_GT(figure->width, 0) << "no figure of the player's colour beside his city";
}

// One click on a figure of the guard beside the home city, the pointer then at rest.
void QuelmarchXvfbMenu::ClickTheGuardAtHome(Shot* home) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(home, &figure));
  ClickIn(at_, figure);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
}

// The command panel in the corner: a click on one of the guard's figures puts the army's
// commands on its grid (the stop button in slot 1, the combat mode in slot 6), and a click on the
// city then the town's commands, which leave slot 6 empty.
TEST_F(QuelmarchXvfbMenu, TheCommandPanelShowsTheArmysThenTheCitysCommands) {
  Shot home;
  ASSERT_NO_FATAL_FAILURE(ClickTheGuardAtHome(&home));
  if (IsSkipped()) return;
  const auto slot = CommandSlot;
  // The selections panel at (516, 585): its grid's first unit, and the garrison label of a
  // building's view.
  const Box firstUnit = {516 + 10, 585 + 32, 32, 32}, garrisonLabel = {516 + 80, 585 + 6, 160, 20};
  Shot army;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(home, s, at_, slot(1)) > AreaOf(at_, slot(1)) / 2 &&
               ChangedIn(home, s, at_, slot(6)) > AreaOf(at_, slot(6)) / 2 &&
               ChangedIn(home, s, at_, firstUnit) > AreaOf(at_, firstUnit) / 2;
      },
      &army))
      << "the army's buttons or its unit in the selections panel did not appear";
  SaveScreen(army, "quelmarch-command-army.ppm");
  ClickIn(at_, StartCityIn(home, at_, playerColour_));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot city;
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(army, s, at_, slot(7)) > AreaOf(at_, slot(7)) / 2 &&
               ChangedIn(home, s, at_, slot(7)) < AreaOf(at_, slot(7)) / 10 &&
               ChangedIn(army, s, at_, garrisonLabel) > AreaOf(at_, garrisonLabel) / 10;
      },
      &city))
      << "the city's layout or its garrison view did not replace the army's";
  SaveScreen(city, "quelmarch-command-city.ppm");
  // The armies member opens the production page above the panel; hovering its first button
  // shows the info box to its left, and a click queues the army.
  ClickIn(at_, slot(0));
  const Box firstOption = kFirstArmyOption;
  Shot page;
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(city, s, at_, firstOption) > AreaOf(at_, firstOption) / 2; }, &page))
      << "the armies page did not open";
  SaveScreen(page, "quelmarch-production-page.ppm");
  PointerTo(at_.ScreenX(firstOption.x + 26), at_.ScreenY(firstOption.y + 26));
  const Box infoBox = {firstOption.x - 300, firstOption.y - 20, 280, 100};
  Shot info;
  EXPECT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(page, s, at_, infoBox) > AreaOf(at_, infoBox) / 2; }, &info))
      << "the info box did not show beside the hovered option";
  ClickIn(at_, firstOption);
  SaveScreen(info, "quelmarch-production-info.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// The info panel at the bottom of the screen: empty in the world, it fills with the clicked
// army's page (its rows and help in the big stats frame), and a click on the own city puts the
// city's page there instead.
TEST_F(QuelmarchXvfbMenu, TheInfoPanelShowsTheClickedArmysPageThenTheCitys) {
  Shot home;
  ASSERT_NO_FATAL_FAILURE(ClickTheGuardAtHome(&home));
  if (IsSkipped()) return;
  // The panel's page: its stats frame and rows, right of the portrait (the panel is at (188, 585)).
  const Box page = {188 + 80, 585 + 30, 240, 140};
  Shot army;
  ASSERT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(home, s, at_, page) > AreaOf(at_, page) / 3; }, &army))
      << "the army's page did not fill the info panel";
  SaveScreen(army, "quelmarch-info-army.ppm");
  ClickIn(at_, StartCityIn(home, at_, playerColour_));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot city;
  EXPECT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(army, s, at_, page) > AreaOf(at_, page) / 4; }, &city))
      << "the city's page did not replace the army's";
  SaveScreen(city, "quelmarch-info-city.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// The life bar's fill: a bright green that neither the terrain nor the figures show.
int LifeBarPixelsIn(const Shot& shot, const Placement& at, const Box& box) {
  return PixelsWhere(shot, at, box, [](int r, int g, int b) { return g > 150 && r < 120 && b < 120 && g - r > 60; });
}

}  // namespace

// The bar pinned over an army: selected, one of the guard's figures shows its life bar beside it
// and its commands on the panel. CTRL+1 keeps it in the first group slot, a click on open ground
// lets it go (and the bar with it), and "1" selects it again (the camera may follow it there).
TEST_F(QuelmarchXvfbMenu, ASelectedArmyShowsItsLifeBarAndItsGroupKeySelectsItAgain) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  // The world between the resource bar and the panels, where nothing else shows the bar's green.
  const Box world = {40, 30, 940, 520};
  ASSERT_LT(LifeBarPixelsIn(home, at_, world), 4) << "a life bar before anything was selected";
  // The army's commands stand on the panel and its bar over it while it is selected.
  const auto selected = [&](const Shot& s) {
    return ChangedIn(home, s, at_, CommandSlot(1)) > AreaOf(at_, CommandSlot(1)) / 2 &&
           LifeBarPixelsIn(s, at_, world) >= 10;
  };

  ClickIn(at_, figure);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot chosen;
  ASSERT_TRUE(WaitForScreen(selected, &chosen)) << "the click did not select the figure and show its bar";
  const Box beside = {figure.x - 48, figure.y - 48, figure.width + 96, figure.height + 96};
  EXPECT_GE(LifeBarPixelsIn(chosen, at_, beside), 10) << "the bar is not pinned beside its figure";
  SaveScreen(chosen, "quelmarch-bars-selected.ppm");

  Tap(XK_1, XK_Control_L);
  Pictures(2);
  ClickIn(at_, kRest);
  Shot released;
  ASSERT_TRUE(WaitForScreen([&](const Shot& s) { return LifeBarPixelsIn(s, at_, world) < 4; }, &released))
      << "the click on open ground did not let the army go";
  Tap(XK_1);
  Shot again;
  EXPECT_TRUE(WaitForScreen(selected, &again)) << "\"1\" did not select the army again";
  SaveScreen(again, "quelmarch-bars-recalled.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

bool QuelmarchXvfbMenu::SendBesideTheFord(const Box& figure, int before, Shot* left) {
  const Box beside = PadOver(kFordX - 2, kFordY);
  FakeMotion(at_.ScreenX(beside.x), at_.ScreenY(beside.y));
  Pictures(2);
  FakeButton(3, true);
  Pictures(2);
  FakeButton(3, false);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  return WaitForScreen([&](const Shot& s) { return PixelsOfHueIn(s, at_, figure, playerColour_) * 3 < before; }, left);
}

// A box dragged over the guard beside the home city selects it, also when its lower edge cuts off
// the figure's feet: its commands stand on the panel and its bar over it. A right click on the mini-map beside the
// northern ford sends it off, and its spot beside the city empties.
TEST_F(QuelmarchXvfbMenu, ADraggedBoxSelectsTheGuardAndARightClickSendsItOff) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const Box world = {40, 30, 940, 520};
  const int before = PixelsOfHueIn(home, at_, figure, playerColour_);
  const auto drag = [&](int x0, int y0, int x1, int y1) {
    FakeMotion(at_.ScreenX(x0), at_.ScreenY(y0));
    Pictures(2);
    FakeButton(1, true);
    Pictures(2);
    FakeMotion(at_.ScreenX((x0 + x1) / 2), at_.ScreenY((y0 + y1) / 2));
    Pictures(2);
    FakeMotion(at_.ScreenX(x1), at_.ScreenY(y1));
    Pictures(2);
    FakeButton(1, false);
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  };

  // A box drawn around the figure's coat, its lower edge just under the coat and above the feet,
  // takes the army: a player boxes what he sees of a figure, and one whose feet the edge cuts off
  // was left out.
  int coatBottom = 0;
  const Hue coat(playerColour_);
  for (int y = figure.y - kBlock; y < figure.y + 2 * kBlock; ++y)
    for (int x = figure.x - 4; x < figure.x + figure.width + 4; ++x)
      if (coat.Holds(home.at(at_.ScreenX(x), at_.ScreenY(y)))) coatBottom = y;
  drag(figure.x - 30, figure.y - 40, figure.x + figure.width + 30, coatBottom + 1);
  Shot cut;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, CommandSlot(1)) > AreaOf(at_, CommandSlot(1)) / 2; }, &cut))
      << "a box around the figure's coat, above its feet, did not select it";
  SaveScreen(cut, "quelmarch-drag-cut-selected.ppm");
  // A click on open ground lets it go again.
  ClickIn(at_, kRest);
  Shot none;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, CommandSlot(1)) < AreaOf(at_, CommandSlot(1)) / 10; }, &none))
      << "a click on open ground did not let the army go";

  drag(figure.x - 30, figure.y - 30, figure.x + figure.width + 30, figure.y + figure.height + 30);
  Shot chosen;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(home, s, at_, CommandSlot(1)) > AreaOf(at_, CommandSlot(1)) / 2 &&
               LifeBarPixelsIn(s, at_, world) >= 10;
      },
      &chosen))
      << "the dragged box did not select the guard";
  SaveScreen(chosen, "quelmarch-drag-selected.ppm");

  Shot left;
  EXPECT_TRUE(SendBesideTheFord(figure, before, &left))
      << "the selected guard did not leave its spot (" << before << " pixels of the player's colour there)";
  SaveScreen(left, "quelmarch-drag-sent.ppm");
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// The mini-map's picture: 150 x 150 in the middle of its 200 x 200 screen at (0, 568).
constexpr Box kStratPicture = {25, 593, 150, 150};

// Pixels of the camera frame's pure red, which neither the terrain nor the frame's art has.
int CameraFramePixels(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
}

}  // namespace

// The demo map: the player starts at the demo's city, the world shows as on
// Twin Fords, and the mini-map outlines what the camera sees.
TEST_F(QuelmarchXvfbMenu, TheDemoMapShowsTheWorldAndTheCameraFrameOnTheMiniMap) {
  Shot level;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf("Demo"), &level));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot world;
  ASSERT_TRUE(WorldSettled(&world)) << "the world's picture did not settle";
  SaveScreen(world, "quelmarch-demo-world.ppm");

  const Brightness ground = BrightnessIn(world, at_.ScreenX(0), at_.ScreenY(300), at_.ScreenX(1024), at_.ScreenY(560));
  EXPECT_GT(ground.mean, 4.0) << "the world's picture is black";
  EXPECT_GT(ground.deviation, 0.08 * ground.mean) << "the ground has no texture";
  const Box city = {412, 260, 200, 200};
  EXPECT_GE(PixelsOfHueIn(world, at_, city, playerColour_), 20)
      << "no building in the player's colour " << std::hex << playerColour_ << " at the start city";
  EXPECT_GE(CameraFramePixels(world, at_, kStratPicture), 20) << "no camera frame on the mini-map";

  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// Escape leaves the editor's file menu, which the editor button opens, and the main menu comes
// back; a check box of the map selection shows its new state as soon as it is clicked, the pointer still over
// it, and again once the pointer has left.
TEST_F(QuelmarchXvfbMenu, EscapeClosesABoxAndACheckBoxShowsItsState) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  const Shot before = menu_;
  ClickIn(at_, kEditorButton);
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2 &&
               ChangedIn(s, before, at_, kBetweenNameButtons) > AreaOf(at_, kBetweenNameButtons) / 2;
      },
      &shot))
      << "no editor menu after the editor button";
  MovePointerAway();
  // A key press is one message: the menu's quit button answers its key-down.
  Tap(XK_Escape);
  ASSERT_TRUE(WaitForTheMenu(&shot)) << "Escape did not leave the editor menu";
  SaveScreen(shot, "quelmarch-escape-closed-box.ppm");

  ClickIn(at_, kSkirmishButton);
  ASSERT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2; }, &shot))
      << "no name box after the skirmish click";
  ClickIn(at_, kNameContinue);
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kMapList) > AreaOf(at_, kMapList) / 2; }, &shot))
      << "no map selection after the name";
  ASSERT_TRUE(SettledIn(kMapList, &shot)) << "the map list did not settle";

  constexpr Box kFogBox = {640, 570, 26, 26};  // MapSelection.xml's "check_fog", its box
  const Box inner = {kFogBox.x + 6, kFogBox.y + 6, 14, 14};
  const Shot unclicked = shot;
  for (int click = 0; click < 2; ++click) {
    const Shot was = GrabScreen();
    ClickIn(at_, kFogBox);
    Shot under;
    EXPECT_TRUE(
        WaitForScreen([&](const Shot& s) { return ChangedIn(s, was, at_, inner) > AreaOf(at_, inner) / 3; }, &under))
        << "click " << click + 1 << ": the box under the pointer looks as before";
    MovePointerAway();
    Shot away;
    ASSERT_TRUE(SettledIn(kFogBox, &away));
    SaveScreen(away, "quelmarch-check-box-" + std::to_string(click + 1) + ".ppm");
    if (click == 0)
      EXPECT_GT(ChangedIn(away, unclicked, at_, inner), AreaOf(at_, inner) / 3) << "the box shows no new state";
    else
      EXPECT_LT(ChangedIn(away, unclicked, at_, inner), AreaOf(at_, inner) / 20) << "a second click brings it back";
  }

  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// Every file below a folder, by its path relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) files.insert(fs::relative(it->path(), folder, error).string());
  return files;
}

}  // namespace

// A run from the start to the world and back out writes nothing into the game folder (an
// installed one is read-only) and every file it writes where the README's table says: the
// settings in the config folder, logs and the player's folders in the data folder, diagnostics in
// "Debug Logs", what can be made again in the cache folder, locks in the run folder.
TEST_F(QuelmarchXvfbMenu, ARunWritesOnlyWhereTheReadmeSays) {
  namespace fs = std::filesystem;
  // A game folder of the test's own: the built one is shared with the other tests' programs,
  // whose files there would be taken for this one's.
  ASSERT_NO_FATAL_FAILURE(MakeGameFolder());
  const std::string game = fs::path(exe_).parent_path().string();
  const std::set<std::string> before = FilesBelow(game);
  Shot level;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf("Demo"), &level));
  Shot world;
  ASSERT_TRUE(WorldSettled(&world)) << "the world's picture did not settle";
  ASSERT_TRUE(SendClose("Quelmarch"));
  ASSERT_EQ(WaitForExit(), 0);

  for (const std::string& file : FilesBelow(game))
    EXPECT_TRUE(before.count(file)) << "written into the game folder: " << file;

  const std::vector<std::string> places = {
      "config/",  // the settings
      "data/Quelmarch/Startup.log",
      "data/Quelmarch/pyl_mem_log.txt",
      "data/Quelmarch/PluginManager.log",
      "data/Quelmarch/ScriptingEngine.log",
      "data/Quelmarch/Screen",
      "data/Quelmarch/Saved Games/",
      "data/Quelmarch/Scenario/",
      "data/Quelmarch/Music/",
      "data/Quelmarch/CustomGameData/",
      "data/Quelmarch/HeightMaps/",
      "data/Quelmarch/ColorMaps/",
      "data/Debug Logs/",
      "cache/Cache/",
      "cache/BlockingData/",
      "cache/temp/",
      "run/",
  };
  std::set<std::string> written = FilesBelow(home_);
  // The game folder lies in the home here, and what was written there is checked above.
  for (auto file = written.begin(); file != written.end();)
    file = file->rfind("game/", 0) == 0 ? written.erase(file) : std::next(file);
  EXPECT_FALSE(written.empty());
  for (const std::string& file : written) {
    bool listed = false;
    for (const std::string& place : places) listed = listed || file.rfind(place, 0) == 0;
    EXPECT_TRUE(listed) << "written where the README's table does not say: " << file;
  }
  // The level's diagnostics went to the log folder.
  for (const char* name :
       {"time_stamp.txt", "load_map_time_stamp.txt", "map_system_time_stamp.txt", "missingFlags.txt"})
    EXPECT_TRUE(written.count(std::string("data/Debug Logs/") + name)) << name;
  fs::remove_all(game_);
}

// The settings store is written once per burst of changes, not value by value: a handful of
// times from the start to the world (each write renames a finished file over the old one).
TEST_F(QuelmarchXvfbMenu, TheSettingsAreWrittenAHandfulOfTimesOnTheWayToTheWorld) {
  namespace fs = std::filesystem;
  fs::create_directories(home_ + "/config");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (home_ + "/config").c_str(), IN_MOVED_TO), 0);
  Shot level;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf("Demo"), &level));
  Shot world;
  ASSERT_TRUE(WorldSettled(&world)) << "the world's picture did not settle";

  int renames = 0;
  alignas(inotify_event) char buffer[16384];
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + got;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string(event->name) == "registry-current-user.txt") ++renames;
      at += sizeof(inotify_event) + event->len;
    }
  close(watch);
  EXPECT_GE(renames, 1) << "the settings were never written";
  EXPECT_LE(renames, 6) << "the settings were written value by value";

  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// SIGTERM, as a desktop session's logout sends it, is a request to quit: in the world the game
// leaves as its close box makes it leave, with its settings written and status 0.
TEST_F(QuelmarchXvfbMenu, SigtermInTheWorldEndsTheGameCleanly) {
  Shot level;
  ASSERT_NO_FATAL_FAILURE(StartSkirmish(MapLineOf("Demo"), &level));
  Shot world;
  ASSERT_TRUE(WorldSettled(&world)) << "the world's picture did not settle";
  const std::string store = home_ + "/config/registry-current-user.txt";
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0) << "SIGTERM did not end the game with status 0";
  const std::string log = StartupLog();
  EXPECT_NE(log.find("ORVMain::StartORV Exiting main loop"), std::string::npos) << log;
  EXPECT_NE(log.find("Quelmarch: Exit"), std::string::npos) << log;
  // The exit writes what the settings still held in memory.
  EXPECT_NE(ReadWholeFile(store).find("PlayerName"), std::string::npos) << "the settings were not written";
}

namespace {

constexpr Box kCampaignButton = {422, 200, 180, 40};              // "butt_campaign"
constexpr Box kMultiplayerButton = {422, 312, 180, 40};           // "butt_multiplayer"
constexpr Box kLoadGameButton = {422, 368, 180, 40};              // "butt_loadgame"
constexpr Box kTutorialButton = {422, 424, 180, 40};              // "butt_tutorial"
constexpr Box kRaceBookPage = {40, 220, 160, 44};                 // "hot_racebook_mortal0"
constexpr Box kTutorialCancel = {302 + 60, 254 + 196, 300, 40};   // ChooseTutorialMenu.xml, centred: "butt_cancel"
constexpr Box kRaceBookDone = {422, 660, 180, 40};                // RaceBook.xml's "butt_done"
constexpr Box kRaceBookPictureTop = {253 + 10, 293 + 5, 60, 20};  // the top rows of the page's picture
constexpr uint32_t kEarlyBronze = 0xAF8046;                       // their colour in the demo picture
constexpr Box kOptionsVideo = {312 + 90, 174 + 288, 220, 40};     // OptionsMenu.xml's "butt_video"
// The message box is wider than the options screen: its left edge covers the backdrop there.
constexpr Box kBoxLeftOfOptions = {272 + 4, 264 + 8, 32, 224};

class QuelmarchXvfbScreens : public QuelmarchXvfbMenu {};

}  // namespace

// The load game screen, the tutorial choice and a race book page each open over the main menu's
// place and go again by their own way back, leaving the menu as it was; the race book's page
// shows its picture where the book places it.
TEST_F(QuelmarchXvfbScreens, FrontEndScreensOpenAndLeaveTheMenuAsItWas) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  menu_ = Settled();
  enum Back { kEscape, kClick };
  const struct {
    const char* what;
    Box button;
    Back back;
    Box backButton;
  } cases[] = {{"load-game", kLoadGameButton, kEscape, {}},
               {"tutorial", kTutorialButton, kClick, kTutorialCancel},
               {"race-book", kRaceBookPage, kClick, kRaceBookDone}};
  for (const auto& c : cases) {
    ClickIn(at_, c.button);
    Shot opened;
    const bool shown =
        WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2; }, &opened);
    SaveScreen(opened, std::string("quelmarch-screen-") + c.what + ".ppm");
    ASSERT_TRUE(shown) << "no screen after the " << c.what << " button";
    if (c.button.x == kRaceBookPage.x) {
      // The early bronze age's picture: its upper rows in the page's colour at (253, 293).
      Shot page;
      const bool drawn = WaitForScreen(
          [&](const Shot& s) {
            return UnlikeIn(s, at_, kRaceBookPictureTop, kEarlyBronze) < AreaOf(at_, kRaceBookPictureTop) / 10;
          },
          &page);
      SaveScreen(page, "quelmarch-race-book-picture.ppm");
      EXPECT_TRUE(drawn) << "the page's picture is not where the book places it";
    }
    MovePointerAway();
    if (c.back == kEscape) {
      Tap(XK_Escape);
    } else {
      ClickIn(at_, c.backButton);
      MovePointerAway();
    }
    Shot back;
    const bool menuBack = WaitForTheMenu(&back);
    SaveScreen(back, std::string("quelmarch-menu-after-") + c.what + ".ppm");
    ASSERT_TRUE(menuBack) << "the main menu did not come back after the " << c.what << " screen";
  }

  // The multiplayer button leads to the protocol screen in the middle, and Escape back.
  ClickIn(at_, kMultiplayerButton);
  Shot protocol;
  const bool opened =
      WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2; }, &protocol);
  SaveScreen(protocol, "quelmarch-multiplayer-protocol.ppm");
  ASSERT_TRUE(opened) << "no protocol screen after the multiplayer button";
  MovePointerAway();
  Tap(XK_Escape);
  Shot afterProtocol;
  const bool menuBack = WaitForTheMenu(&afterProtocol);
  SaveScreen(afterProtocol, "quelmarch-menu-after-multiplayer.ppm");
  ASSERT_TRUE(menuBack) << "the main menu did not come back after the protocol screen";

  // The intro movies of the options screen: nothing can play yet, and a box says so over it.
  ClickIn(at_, kSettingsButton);
  Shot options;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kOptionsLeftEdge) > AreaOf(at_, kOptionsLeftEdge) / 2; },
      &options))
      << "no options screen after the settings click";
  options = Settled();
  ClickIn(at_, kOptionsVideo);
  Shot said;
  const bool shown = WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, options, at_, kBoxLeftOfOptions) > AreaOf(at_, kBoxLeftOfOptions) / 2; },
      &said);
  SaveScreen(said, "quelmarch-not-available-movies.ppm");
  ASSERT_TRUE(shown) << "no box after the intro movies button";
  ClickIn(at_, kBoxOk);
  MovePointerAway();
  Shot back;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, options, at_, kBoxLeftOfOptions) < AreaOf(at_, kBoxLeftOfOptions) / 50 &&
               ChangedIn(s, options, at_, kOptionsBack) < AreaOf(at_, kOptionsBack) / 50;
      },
      &back))
      << "the options screen did not stay after the box";

  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {

// The program in a game folder of its own, made of hard links to the built one (a copy where
// links cannot be made), which the test then breaks.
class QuelmarchXvfbBroken : public QuelmarchXvfb {
protected:
  // Runs the program to its end, answering each error box it shows; the boxes it showed. Where
  // the display cannot show a box (no fonts for it), its text goes to stderr: *said.
  int RunToTheEnd(int* status, std::string* said) {
    const std::string errors = home_ + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0) {
      if (!std::freopen(errors.c_str(), "w", stderr)) _exit(126);
      setenv("QUELMARCH_HOME", home_.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      execl(exe_.c_str(), exe_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int boxes = 0;
    int raw = 0;
    pid_t done = 0;
    const Clock::time_point until = Deadline();
    while (Clock::now() < until && done == 0) {
      if (SendClose("Quelmarch Error")) {
        ++boxes;
        // The box takes a moment to go; it is not counted twice.
        while (Clock::now() < until && SendClose("Quelmarch Error"))
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      done = waitpid(pid_, &raw, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (done == pid_) pid_ = -1;
    *status = done > 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    *said = ReadWholeFile(errors);
    return boxes;
  }
};

}  // namespace

// A broken or missing file the game cannot run without: one error box, the file named in the
// start-up log, no main loop, and a status that is not a normal quit's.
TEST_F(QuelmarchXvfbBroken, ARequiredFileBrokenOrMissingEndsWithOneBoxAndAFailure) {
  const std::string truncated =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Menu graphic=\"img_fe_backdrop\" x=\"0\" y";
  const struct {
    const char* file;
    const std::string* contents;
    const char* named;
  } cases[] = {{"Assets/Screens/MainMenu.xml", &truncated, "Assets\\Screens\\MainMenu.xml"},
               {"Assets/Assets.xml", nullptr, "Assets\\Assets.xml"}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(MakeGameFolder());
    ASSERT_NO_FATAL_FAILURE(Replace(c.file, c.contents));
    int status = 0;
    std::string said;
    const int boxes = RunToTheEnd(&status, &said);
    int written = 0;
    for (size_t at = said.find("Quelmarch Error:"); at != std::string::npos; at = said.find("Quelmarch Error:", at + 1))
      ++written;
    EXPECT_EQ(boxes + written, 1) << c.file << "\n" << said;
    if (written) {
      EXPECT_NE(said.find(c.named), std::string::npos) << said;
    }
    EXPECT_GE(status, 0) << "the program did not end by itself: " << c.file;
    EXPECT_EQ(status, 1) << "a failed start ends with a failure status: " << c.file;
    const std::string log = StartupLog();
    EXPECT_NE(log.find(std::string("ERROR: a required file is missing or unreadable: ") + c.named), std::string::npos)
        << c.file << "\n"
        << log;
    EXPECT_EQ(log.find("Entering main loop"), std::string::npos) << c.file;
    std::filesystem::remove_all(game_);
    std::filesystem::remove_all(home_ + "/data");
  }
}

namespace {

// CPU time in seconds that a process (or one of its threads) has used so far.
double CpuSeconds(const std::string& statPath) {
  const std::string stat = ReadWholeFile(statPath);
  // The command name in parentheses may hold spaces; the fields counted here follow it.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The refresh rate the display reports, as the program's device reads it.
int DisplayRefresh() {
  int rate = 0;
  if (SDL_VideoInit("x11") == 0) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) rate = mode.refresh_rate;
    SDL_VideoQuit();
  }
  return rate > 0 ? rate : 60;
}

// Seconds that the threads of a process have spent ready to run but waiting for a core, so far
// (the scheduler's run-queue delay).
double WaitingSeconds(pid_t pid) {
  double seconds = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::istringstream fields(ReadWholeFile(task.path().string() + "/schedstat"));
    unsigned long long running = 0, waiting = 0;
    if (fields >> running >> waiting) seconds += static_cast<double>(waiting) / 1e9;
  }
  return seconds;
}

class QuelmarchXvfbPacing : public QuelmarchXvfb {
protected:
  // A player's windowed start at 640x480: the device then asks for presentation once per refresh.
  void WriteWindowedSettings() {
    std::filesystem::create_directories(home_ + "/config");
    std::ofstream(home_ + "/config/registry-current-user.txt") << "QUELMARCH-REGISTRY 1\n\n"
                                                               << "[Software\\Tessaly\\Quelmarch\\VideoSettings]\n"
                                                               << "\"Fullscreen\"=hex:00,00,00,00\n"
                                                               << "\"Resolution\"=hex:00,00,00,00\n";
  }

  // Pictures the program puts on its window, counted from outside as a compositor sees them:
  // every present repaints the window, and X reports each repaint as a batch of damage.
  struct Measure {
    double framesPerSecond = 0, processCores = 0, loopCores = 0;
    double waitingCores = 0;  // threads ready to run that no core ran, on average
  };
  Measure MeasureWindow(Display* display, Window window, double seconds) {
    int eventBase = 0, errorBase = 0;
    Measure m;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) return m;
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    const std::string process = "/proc/" + std::to_string(pid_) + "/stat";
    const std::string loop = "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/stat";
    const double processStart = CpuSeconds(process), loopStart = CpuSeconds(loop), waitStart = WaitingSeconds(pid_);
    const Clock::time_point start = Clock::now(), end = start + std::chrono::duration_cast<Clock::duration>(
                                                                    std::chrono::duration<double>(seconds));
    int frames = 0;
    while (Clock::now() < end) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase + XDamageNotify && !reinterpret_cast<XDamageNotifyEvent*>(&event)->more) ++frames;
      }
      pollfd wait{ConnectionNumber(display), POLLIN, 0};
      poll(&wait, 1, 5);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    m.framesPerSecond = frames / elapsed;
    m.processCores = (CpuSeconds(process) - processStart) / elapsed;
    m.loopCores = (CpuSeconds(loop) - loopStart) / elapsed;
    m.waitingCores = (WaitingSeconds(pid_) - waitStart) / elapsed;
    XDamageDestroy(display, damage);
    return m;
  }
};

}  // namespace

// The idle main menu as a player runs the optimised build, windowed and in the default full
// screen: its pictures come at the display's refresh and its main loop keeps only a fraction of
// one core busy. (The software renderer's own threads are not bounded: they draw the menu's 3D
// backdrop, work a graphics card does elsewhere; an unpaced loop shows as pictures faster than
// the refresh.)
TEST_F(QuelmarchXvfbPacing, IdleMainMenuKeepsToTheRefreshOnAFractionOfACore) {
  const int refresh = DisplayRefresh();
  struct Case {
    const char* name;
    bool windowed;
  } cases[] = {{"windowed", true}, {"full screen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each start from a fresh log and the settings of its case (the player's default is full screen).
    std::filesystem::remove(home_ + "/data/Quelmarch/Startup.log");
    std::filesystem::remove(home_ + "/config/registry-current-user.txt");
    if (c.windowed) WriteWindowedSettings();
    ASSERT_NO_FATAL_FAILURE(Start());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = 0;
    for (const Clock::time_point until = Deadline(); Clock::now() < until && !window;) {
      window = FindWindowNamed(display, DefaultRootWindow(display), "Quelmarch");
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(window, 0u) << "no window named Quelmarch";
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    if (c.windowed) {
      EXPECT_EQ(attributes.width, 640);
      EXPECT_EQ(attributes.height, 480);
    } else {
      // Full screen covers the screen, whatever the mode it shows.
      EXPECT_EQ(attributes.width, DisplayWidth(display, DefaultScreen(display)));
      EXPECT_EQ(attributes.height, DisplayHeight(display, DefaultScreen(display)));
    }
    // The first second covers the menu's loading; then the idle menu is measured.
    MeasureWindow(display, window, 1.0);
    const Measure idle = MeasureWindow(display, window, 3.0);
    XCloseDisplay(display);
    // Off the refresh only because other programs kept the cores busy is no fault of the loop: on
    // a loaded machine (the program's threads waiting for a core a tenth of the time or more) its
    // waits wake late and its frames bunch, so the rate is judged only on a quiet machine.
    if (idle.waitingCores < 0.1) {
      EXPECT_GT(idle.framesPerSecond, 0.6 * refresh) << "the menu fell well below the refresh of " << refresh << " Hz";
      EXPECT_LT(idle.framesPerSecond, 1.2 * refresh)
          << "the menu presents faster than the refresh of " << refresh << " Hz";
    }
    EXPECT_LT(idle.loopCores, 0.5) << "the main loop is busy between frames";
    const std::string prefix = c.windowed ? "" : "full_screen_";
    RecordProperty(prefix + "frames_per_second", std::to_string(idle.framesPerSecond));
    RecordProperty(prefix + "process_cores", std::to_string(idle.processCores));
    RecordProperty(prefix + "loop_cores", std::to_string(idle.loopCores));
    RecordProperty(prefix + "waiting_cores", std::to_string(idle.waitingCores));
    // The processor time one picture of the idle menu costs, the renderer's threads included.
    const double cpuMsPerFrame = idle.framesPerSecond > 0 ? 1000.0 * idle.processCores / idle.framesPerSecond : 0.0;
    RecordProperty(prefix + "cpu_ms_per_frame", std::to_string(cpuMsPerFrame));
    std::printf(
        "idle menu, %s: %.1f frames/s (refresh %d Hz), %.2f cores, %.1f ms of processor time per frame, main loop "
        "%.2f, waiting for a core %.2f\n",
        c.name, idle.framesPerSecond, refresh, idle.processCores, cpuMsPerFrame, idle.loopCores, idle.waitingCores);
    EXPECT_TRUE(SendClose("Quelmarch"));
    EXPECT_EQ(WaitForExit(), 0);
  }
}

namespace {

// Whether the window shows the intro movie's four quarters: the top-left one changes with the
// picture, the other three are light grey, dark grey and orange.
bool ShowsTheIntro(const Shot& s, const Placement& at) {
  const int w = at.width, h = at.height;
  if (w <= 0 || h <= 0) return false;
  const struct {
    int x, y;
    uint32_t colour;
  } quarters[] = {{3 * w / 4, h / 4, 0xE0E0E0}, {w / 4, 3 * h / 4, 0x404040}, {3 * w / 4, 3 * h / 4, 0xE08020}};
  for (const auto& q : quarters) {
    const int x = at.x + q.x, y = at.y + q.y;
    if (x < 8 || y < 8 || x + 8 > s.width || y + 8 > s.height) return false;
    if (PixelsUnlike(s, x - 8, y - 8, x + 8, y + 8, q.colour) > 16) return false;
  }
  return true;
}

}  // namespace

// The intro movie at start: its pictures reach the window, and a key's release skips it to the
// main menu.
TEST_F(QuelmarchXvfb, TheIntroMoviePlaysAtStartAndAKeyReleaseSkipsIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(exe_));
  Placement at;
  Shot shot;
  const bool shown =
      WaitForScreen([&](const Shot& s) { return FindPlacement("Quelmarch", &at) && ShowsTheIntro(s, at); }, &shot,
                    std::chrono::milliseconds(100));
  SaveScreen(shot, "intro_movie.ppm");
  ASSERT_TRUE(shown) << "the intro's pictures never reached the window\n" << StartupLog();
  EXPECT_EQ(StartupLog().find("Entering main loop"), std::string::npos) << "the menu came before the movie ended";
  // The press is held across two of the movie's pictures, so that the program has taken it in
  // before the log is read, however slowly it draws.
  Presents presents;
  ASSERT_TRUE(presents.Watch("Quelmarch", pid_)) << "the movie's pictures cannot be counted";
  NoKeyRepeat();
  FakeKey(XK_space, true);
  presents.Wait(2, Deadline());
  EXPECT_EQ(StartupLog().find("movie skipped"), std::string::npos) << "a key's press alone skipped the movie";
  FakeKey(XK_space, false);
  ASSERT_NO_FATAL_FAILURE(WaitForMainLoop());
  EXPECT_NE(StartupLog().find("movie skipped"), std::string::npos) << StartupLog();
  ASSERT_TRUE(WaitForScreen([&](const Shot& s) { return !ShowsTheIntro(s, at); }, &shot));
  EXPECT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// Without the intro movie's file the menu comes up all the same and the start-up log names it.
TEST_F(QuelmarchXvfbBroken, WithoutTheIntroMovieTheMenuComesUpAndTheLogNamesIt) {
  ASSERT_NO_FATAL_FAILURE(MakeGameFolder());
  ASSERT_NO_FATAL_FAILURE(Replace("MOVIE/PYL Intro.wmv", nullptr));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_NE(StartupLog().find("movie \"MOVIE\\PYL Intro.wmv\" not found"), std::string::npos) << StartupLog();
  EXPECT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
  std::filesystem::remove_all(game_);
}

namespace {

// The pause box of PauseBox.xml, centred in the 1024 x 768 layout, and the ground above it.
constexpr Box kPauseBox = {312, 304, 400, 160};
constexpr Box kAbovePauseBox = {212, 60, 600, 220};

}  // namespace

// In the world of Twin Fords the space bar opens the pause box and the game stands behind it;
// the space bar again closes it.
TEST_F(QuelmarchXvfbMenu, TheSpaceBarPausesTheGameBehindItsBox) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  // The guards before the city move while the game runs.
  ASSERT_TRUE(Pictures(10));
  const int running = ChangedIn(world, GrabScreen(), at_, kAbovePauseBox);
  std::printf("while running: %d pixels changed above the box\n", running);
  ASSERT_GT(running, 20) << "nothing moves in the world to see the pause by";
  Tap(XK_space);
  Shot paused;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, world, at_, kPauseBox) > AreaOf(at_, kPauseBox) / 2; }, &paused))
      << "no pause box";
  SaveScreen(paused, "quelmarch-pause-box.ppm");
  ASSERT_TRUE(Pictures(10));
  const Shot later = GrabScreen();
  const int changed = ChangedIn(paused, later, at_, kAbovePauseBox);
  std::printf("while paused: %d pixels changed above the box\n", changed);
  EXPECT_LT(changed, running / 4) << "the world goes on behind the pause box";

  Tap(XK_space);
  Shot resumed;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, world, at_, kPauseBox) < AreaOf(at_, kPauseBox) / 4; }, &resumed))
      << "the pause box stayed";
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// In the world of Twin Fords Ctrl+E saves the game quickly into the saved-games folder, and the
// game runs on.
TEST_F(QuelmarchXvfbMenu, CtrlEQuickSavesTheGameIntoTheSavedGamesFolder) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  const std::string save = home_ + "/data/Quelmarch/Saved Games/Quick Save.sav";
  ASSERT_FALSE(std::filesystem::exists(save));
  Tap(XK_e, XK_Control_L);
  bool saved = false;
  for (int picture = 0; picture < 100 && !saved && Pictures(1);) {
    saved = std::filesystem::exists(save) && std::filesystem::file_size(save) > 0;
    ++picture;
  }
  EXPECT_TRUE(saved) << "no quick save at " << save;
  ASSERT_TRUE(Pictures(5));
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {
constexpr Box kInGameMenuBox = {372, 130, 280, 492};  // InGameMenu.xml's "icon_box"
constexpr Box kInGameQuit = {402, 530, 220, 40};      // its "butt_quit"
// The question box's left part, where the in-game menu's box does not reach.
constexpr Box kQuestionBesideMenu = {kQuestionBox.x + 4, kQuestionBox.y + 4, 90, 220};
constexpr Box kLoadList = {272 + 20, 164 + 52, 440, 240};       // LoadGameMenu.xml, centred: "gamelist"
constexpr Box kLoadFirstGame = {272 + 30, 164 + 56, 200, 14};   // its first line
constexpr Box kLoadButton = {272 + 20, 164 + 384, 180, 40};     // its "butt_load"
constexpr Box kSeriesBattles = {30, 340, 300, 300};             // ScenarioMenu.xml's "list_scenario"
constexpr Box kSelectSeries = {382, 300, 260, 60};              // CampaignSelectMenu.xml's "butt_series"
constexpr Box kSeriesPlay = {814, 710, 180, 40};                // its "butt_select"
constexpr Box kBriefingStart = {814, 710, 180, 40};             // ScenarioInfoMenu.xml's "butt_start"
constexpr Box kBriefingDescription = {30, 310, 470, 330};       // its "list_scenario_desc"
constexpr Box kTutorialChoice = {302, 254, 420, 260};           // ChooseTutorialMenu.xml, centred
constexpr Box kTutorialMortal = {302 + 60, 254 + 60, 300, 40};  // its "butt_mortal"
constexpr Box kTutorialDemon = {302 + 60, 254 + 120, 300, 40};  // its "butt_demon"

// Whether the world's picture shows ground: the textures and their blends vary across it, where a
// flat or blank picture is one colour (relative to its brightness: the fog of war dims it).
bool ShowsGround(const Shot& s, const Placement& at) {
  const Brightness ground = BrightnessIn(s, at.ScreenX(0), at.ScreenY(300), at.ScreenX(1024), at.ScreenY(560));
  return ground.mean > 4.0 && ground.deviation > 0.08 * ground.mean;
}
}  // namespace

void QuelmarchXvfbMenu::LeaveTheGame(const Shot& world, const std::string& shotName) {
  Tap(XK_Escape);
  Shot inGameMenu;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, world, at_, kInGameMenuBox) > AreaOf(at_, kInGameMenuBox) / 2; },
      &inGameMenu))
      << "no in-game menu after Escape";
  SaveScreen(inGameMenu, shotName + "-in-game-menu.ppm");
  ClickIn(at_, kInGameQuit);
  MovePointerAway();
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, inGameMenu, at_, kQuestionBesideMenu) > AreaOf(at_, kQuestionBesideMenu) / 2;
      },
      &shot))
      << "no question after the in-game quit";
  ClickIn(at_, kYesButton);
  MovePointerAway();
  ASSERT_TRUE(WaitForTheMenu(&shot)) << "leaving the game did not bring the main menu back";
  SaveScreen(shot, shotName + "-menu-after.ppm");
}

void QuelmarchXvfbMenu::ChooseTheFirstSaveFromTheMainMenu() {
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle after the game";
  ClickIn(at_, kLoadGameButton);
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kLoadList) > AreaOf(at_, kLoadList) / 2; }, &shot))
      << "no load game screen";
  ASSERT_TRUE(SettledIn(kLoadList, &shot)) << "the saved games' list did not settle";
  ClickIn(at_, kLoadFirstGame);
  MovePointerAway();
  ASSERT_TRUE(SettledIn(kLoadList, &shot)) << "the saved games' list did not settle after the choice";
}

void QuelmarchXvfbMenu::IntoTheSeriesFirstBattle(Shot* level, const std::function<void()>& onSelect) {
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  Shot cutScene;
  ASSERT_NO_FATAL_FAILURE(IntoACampaignsCutScene(kSelectSeries, &cutScene, onSelect));
  Shot series;
  ASSERT_NO_FATAL_FAILURE(SkipTheCutScene(cutScene, kSeriesBattles, &series));
  SaveScreen(series, "quelmarch-series.ppm");
  ClickIn(at_, {kSeriesBattles.x + 10, kSeriesBattles.y + 4, 200, 16});
  MovePointerAway();
  Shot chosen;
  ASSERT_TRUE(SettledIn(kSeriesBattles, &chosen)) << "the battle list did not settle after the choice";
  ClickIn(at_, kSeriesPlay);
  Shot briefing;
  // The briefing's description box stands where the series' list and text stood; both draw on
  // the same list picture, so the box's text is what changes most.
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, chosen, at_, kSeriesBattles) > AreaOf(at_, kSeriesBattles) / 4 ||
               ChangedIn(s, chosen, at_, kBriefingDescription) > AreaOf(at_, kBriefingDescription) / 8;
      },
      &briefing))
      << "no briefing after play";
  MovePointerAway();
  ASSERT_TRUE(SettledIn(kBriefingDescription, &briefing)) << "the briefing did not settle";
  SaveScreen(briefing, "quelmarch-briefing.ppm");
  const size_t logAt = MemoryLog().size();
  ClickIn(at_, kBriefingStart);
  const bool loaded = WaitForScreen(
      [&](const Shot& s) {
        return LoadedSince(logAt) &&
               ChangedIn(s, briefing, at_, kBriefingDescription) > AreaOf(at_, kBriefingDescription) / 4;
      },
      level);
  SaveScreen(*level, "quelmarch-series-level.ppm");
  ASSERT_TRUE(loaded) << "the battle was not loaded after start";
  // A load that fails closes its level at once; this one ran to its end and stays open.
  const std::string memory = MemoryLog().substr(logAt);
  EXPECT_NE(memory.find("End PostLoadSetup()"), std::string::npos) << memory;
  EXPECT_EQ(memory.find("Begin ActualCloseMainGame()"), std::string::npos) << memory;
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the battle";
}

namespace {

constexpr Box kNewMapCreate = {192 + 380, 194 + 320, 200, 40};  // NewMapMenu.xml's "butt_create"
// EditorPanel.xml across the top, and the panes it opens at its right below it.
constexpr Box kEditorPanel = {0, 0, 1024, 40};
constexpr Box kEditorBuildings = {120, 8, 108, 24};   // "radio_buildings"
constexpr Box kEditorFlags = {792, 8, 108, 24};       // "radio_flags"
constexpr Box kEditorMenuButton = {912, 4, 104, 32};  // "butt_menu"
constexpr Box kEditorPane = {784, 48, 240, 420};
constexpr Box kPaneCities = {784 + 122, 48 + 70, 108, 22};     // BuildingPane.xml's "radio_city"
constexpr Box kPaneSelect = {784 + 84, 48 + 40, 74, 24};       // its "radio_select"
constexpr Box kCityOwner = {784 + 10, 48 + 36, 100, 24};       // CityEditorPane.xml's "chk_owner"
constexpr Box kCityOwnerDrop = {784 + 120, 48 + 36, 110, 24};  // its "drop_owner"
constexpr Box kCityOk = {784 + 10, 48 + 340, 105, 30};         // its OK
// The owner list as it opens below its box: the second side's line.
constexpr Box kCityOwnerSecond = {784 + 120, 48 + 36 + 24 + 3 + 20, 110, 20};
constexpr Box kFirstFlag = {784 + 14, 48 + 78, 60, 14};          // FlagsPane.xml's "list_flags": its first line
constexpr Box kEditorMenuSave = {352 + 40, 169 + 196, 240, 32};  // LevelEditorMenu.xml, centred: "butt_save"
constexpr Box kEditorMenuQuit = {352 + 40, 169 + 372, 240, 32};  // its "butt_quit"
// Where the city and the flag go: ground of the new map in the editor's first view, clear of
// the panes.
constexpr Box kCitySpot = {250, 400, 1, 1};
constexpr Box kSecondCitySpot = {550, 400, 1, 1};
constexpr Box kFlagSpot = {440, 520, 1, 1};
// Where the second city stands in the first picture of a game on the made map, the camera over
// the first.
constexpr Box kWalkwayComputerCity = {512, 100, 192, 190};
Box Around(const Box& spot) { return {spot.x - 60, spot.y - 60, 120, 120}; }
// The resource bar's population count ("0/30" at the start), which an army queued in a city
// raises at once (the bar lets the world shine through a little: only the digits change by much).
constexpr Box kPopulation = {692, 2, 34, 18};

// The file of that name below a folder, empty when there is none.
std::string FindFile(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.path().filename() == name) return entry.path().string();
  return "";
}

}  // namespace

void QuelmarchXvfbMenu::MakeAMapInTheEditor(const std::string& name, const std::function<void()>& beforeSave) {
  Shot editorMenu, shot;
  ASSERT_NO_FATAL_FAILURE(OpenTheNewMapScreen(&editorMenu, &shot));
  // The name box has the keys.
  TypeLetters(name);
  ASSERT_TRUE(SettledIn(kNewMapBox, &shot)) << "the new-map screen did not settle after the name";
  const Shot newMap = shot;
  ClickIn(at_, kNewMapCreate);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, newMap, at_, kNewMapBox) > AreaOf(at_, kNewMapBox) / 2 &&
               ChangedIn(s, newMap, at_, kEditorPanel) > AreaOf(at_, kEditorPanel) / 2;
      },
      &shot))
      << "no editor after create";
  ASSERT_TRUE(SettledIn(kEditorPanel, &shot)) << "the editor did not settle";
  SaveScreen(shot, "quelmarch-editor-made.ppm");

  // A click that changes a rectangle, and the picture then settled there.
  const auto clickUntil = [&](const Box& button, const Box& changes, const char* what) {
    const Shot was = GrabScreen();
    ClickIn(at_, button);
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    const bool changed = WaitForScreen(
        [&](const Shot& s) { return ChangedIn(s, was, at_, changes) > AreaOf(at_, changes) / 10; }, &shot);
    SaveScreen(shot, std::string("quelmarch-editor-") + what + ".ppm");
    return changed && SettledIn({changes, kEditorPane}, &shot, kWorldMoving);
  };
  ASSERT_TRUE(clickUntil(kEditorBuildings, kEditorPane, "buildings")) << "no buildings pane";
  ASSERT_TRUE(clickUntil(kPaneCities, kPaneCities, "cities")) << "the cities' radio did not take";
  // A city placed, then given to the first side with the edit tool.
  ASSERT_TRUE(clickUntil(kCitySpot, Around(kCitySpot), "city-placed")) << "no city placed";
  ASSERT_TRUE(clickUntil(kSecondCitySpot, Around(kSecondCitySpot), "second-city-placed")) << "no second city placed";
  // Each city given to its side with the edit tool: the second to the second side, then the
  // first to the first (the city edited last keeps its selection ring, which turns in the
  // world, and the first one's lies clear of the editor menu that opens next).
  ASSERT_TRUE(clickUntil(kPaneSelect, kPaneSelect, "select")) << "the edit tool did not take";
  ASSERT_TRUE(clickUntil(kSecondCitySpot, kCityOwnerDrop, "second-city-pane")) << "no city pane for the second city";
  ASSERT_TRUE(clickUntil(kCityOwner, kCityOwnerDrop, "second-city-owned"))
      << "the second city's owner box did not take";
  ASSERT_TRUE(clickUntil(kCityOwnerDrop, kCityOwnerSecond, "owner-list")) << "the owner list did not open";
  ASSERT_TRUE(clickUntil(kCityOwnerSecond, kCityOwnerSecond, "second-side")) << "the owner list stayed open";
  ASSERT_TRUE(clickUntil(kCityOk, kCityOwnerDrop, "second-city-done")) << "the second city's pane stayed";
  ASSERT_TRUE(clickUntil(kCitySpot, kCityOwnerDrop, "city-pane")) << "no city pane for the placed city";
  ASSERT_TRUE(clickUntil(kCityOwner, kCityOwnerDrop, "city-owned")) << "the city's owner box did not take";
  ASSERT_TRUE(clickUntil(kCityOk, kCityOwnerDrop, "city-done")) << "the city pane stayed";
  ASSERT_TRUE(clickUntil(kEditorFlags, kEditorPane, "flags")) << "no flags pane";
  ASSERT_TRUE(clickUntil(kFlagSpot, kFirstFlag, "flag-placed")) << "the flag list shows no flag placed";
  if (beforeSave) ASSERT_NO_FATAL_FAILURE(beforeSave());

  // Saved under the name it was made with, the box that says so answered.
  ASSERT_TRUE(clickUntil(kEditorMenuButton, {352, 169, 320, 430}, "menu")) << "no editor menu";
  const Shot inEditorMenu = shot;
  ClickIn(at_, kEditorMenuSave);
  MovePointerAway();
  std::string file;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        file = FindFile(home_, name + ".qsc");
        // The box is wider than the editor's menu: its left edge covers the world.
        return !file.empty() && ChangedIn(s, inEditorMenu, at_, kBoxLeftOfOptions) > AreaOf(at_, kBoxLeftOfOptions) / 2;
      },
      &shot))
      << "the map was not saved";
  ClickIn(at_, kBoxOk);
  ASSERT_TRUE(clickUntil(kEditorMenuButton, {352, 169, 320, 430}, "menu-again")) << "no editor menu";
  ASSERT_NO_FATAL_FAILURE(QuitTheEditor(shot));
}

void QuelmarchXvfbMenu::QuitTheEditor(const Shot& editorMenu) {
  ClickIn(at_, kEditorMenuQuit);
  MovePointerAway();
  const uint32_t under = editorMenu.at(at_.ScreenX(kQuestionBox.x + 8), at_.ScreenY(kQuestionBox.y + 8));
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return UnlikeIn(s, at_, kYesButton, under) > AreaOf(at_, kYesButton) / 2; }, &shot))
      << "no question after the editor's quit";
  ClickIn(at_, kYesButton);
  MovePointerAway();
  ASSERT_TRUE(WaitForTheMenu(&shot)) << "leaving the editor did not bring the main menu back";
}

void QuelmarchXvfbMenu::PlayAMapMadeInTheEditor() {
  // Lower case sorts after the game's titles.
  const std::string name = "walkway";
  ASSERT_NO_FATAL_FAILURE(MakeAMapInTheEditor(name));
  Shot world;
  ASSERT_NO_FATAL_FAILURE(SkirmishFromTheMenu(static_cast<int>(GameMaps().size()), &world, [] {}));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  // The computer took the second side and its city: the player's city stands in the middle of
  // the first picture, the computer's above it to the right in the colour the side selection
  // gave the second row.
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return PixelsOfHueIn(s, at_, kStartCity, playerColour_) >= 300 &&
               PixelsOfHueIn(s, at_, kWalkwayComputerCity, enemyColour_) >= 300;
      },
      &world))
      << "the made map's world does not show the player's city and the computer's beside it";
  SaveScreen(world, "quelmarch-walk-made-map.ppm");
  // An order given on the made map: the player's city clicked, its armies page opened by its
  // key, the page's first army queued, which the population count takes in at once.
  ClickIn(at_, StartCityIn(world, at_, playerColour_));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot selected;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(world, s, at_, CommandSlot(0)) > AreaOf(at_, CommandSlot(0)) / 2; },
      &selected))
      << "the click on the made map's city did not show its commands";
  TypeLetters("t");
  Shot page;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(selected, s, at_, kFirstArmyOption) > AreaOf(at_, kFirstArmyOption) / 2; },
      &page))
      << "the city's key did not open its armies page";
  ClickIn(at_, kFirstArmyOption);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot queued;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(page, s, at_, kPopulation, 48) > AreaOf(at_, kPopulation) / 30; }, &queued))
      << "the army queued in the made map's city did not count in the population";
  SaveScreen(queued, "quelmarch-walk-made-map-order.ppm");
  world = queued;
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(world, "quelmarch-walk-made-map"));
}

// A newcomer's evening in one run of the program: the options looked at; a skirmish on Twin Fords
// entered and saved, left through the in-game menu's quit and its question, and the save loaded
// from the main menu and left again; a skirmish on Crossroads; both tutorials and the scenario
// series' first battle, each started from its screens and left; a map made in the editor, with a
// city for each of two sides and a flag, saved and played in a skirmish against the computer on
// the second city, an army recruited in the player's; the program quit from the main menu. Each step starts from where
// the last one left the program, as a player's do, so a screen that leaves something behind shows here.
TEST_F(QuelmarchXvfbMenu, ANewcomersWalkThroughSkirmishesASaveTheTutorialsTheSeriesAndTheEditorInOneRun) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  Shot shot;

  ClickIn(at_, kSettingsButton);
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kOptionsLeftEdge) > AreaOf(at_, kOptionsLeftEdge) / 2; },
      &shot))
      << "no options screen after the settings click";
  ClickIn(at_, kOptionsBack);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kSettingsButton) < AreaOf(at_, kSettingsButton) / 50; },
      &shot))
      << "the options screen stayed after its back button";

  Shot world;
  ASSERT_NO_FATAL_FAILURE(SkirmishFromTheMenu(MapLineOf("TwinFords"), &world, [] {}));
  // At rest in the picture's middle, away from the edges that scroll the camera off the city.
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_TRUE(WorldSettled(&world)) << "the world's picture did not settle";
  EXPECT_GE(PixelsOfHueIn(world, at_, kStartCity, playerColour_), 600) << "the start city is not in sight";
  const std::string save = home_ + "/data/Quelmarch/Saved Games/Quick Save.sav";
  Tap(XK_e, XK_Control_L);
  bool saved = false;
  for (int picture = 0; picture < 100 && !saved && Pictures(1); ++picture)
    saved = std::filesystem::exists(save) && std::filesystem::file_size(save) > 0;
  EXPECT_TRUE(saved) << "no quick save at " << save;
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(world, "quelmarch-walk-skirmish"));
  EXPECT_NE(MemoryLog().find("Begin ActualCloseMainGame()"), std::string::npos) << "the game was not closed";

  // The quick save loaded from the main menu: the battle comes back, and is left the same way.
  ASSERT_NO_FATAL_FAILURE(ChooseTheFirstSaveFromTheMainMenu());
  // The saved game's own marker: nothing before in this run has loaded one.
  ASSERT_EQ(MemoryLog().find("End LoadGame()"), std::string::npos);
  ClickIn(at_, kLoadButton);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot loaded;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return MemoryLog().find("End LoadGame()") != std::string::npos &&
               ChangedIn(s, menu_, at_, kQuitButton) > AreaOf(at_, kQuitButton) / 2;
      },
      &loaded))
      << "the quick save did not load";
  ASSERT_TRUE(WorldSettled(&loaded)) << "the loaded world's picture did not settle";
  SaveScreen(loaded, "quelmarch-walk-loaded.ppm");
  EXPECT_GE(PixelsOfHueIn(loaded, at_, kStartCity, playerColour_), 600)
      << "the loaded game does not show the player's start city where the save left the camera";
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(loaded, "quelmarch-walk-loaded"));

  // Crossroads: the player's city in the middle of the first picture.
  Shot crossroads;
  ASSERT_NO_FATAL_FAILURE(SkirmishFromTheMenu(MapLineOf("Crossroads"), &crossroads, [] {}));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_TRUE(WorldSettled(&crossroads)) << "the Crossroads world's picture did not settle";
  SaveScreen(crossroads, "quelmarch-walk-crossroads.ppm");
  EXPECT_TRUE(ShowsGround(crossroads, at_)) << "no ground on Crossroads";
  EXPECT_GE(PixelsOfHueIn(crossroads, at_, kStartCity, playerColour_), 600)
      << "the player's start city is not in sight on Crossroads";
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(crossroads, "quelmarch-walk-crossroads"));

  // Each tutorial from its choice over the main menu.
  for (const Box& button : {kTutorialMortal, kTutorialDemon}) {
    const std::string name = button.y == kTutorialMortal.y ? "mortal" : "demon";
    menu_ = Settled();
    ASSERT_GT(menu_.width, 0) << "the menu did not settle before the " << name << " tutorial";
    ClickIn(at_, kTutorialButton);
    Shot choice;
    ASSERT_TRUE(
        WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 2; }, &choice))
        << "no tutorial choice after the tutorial button";
    MovePointerAway();
    ASSERT_TRUE(SettledIn(kTutorialChoice, &choice)) << "the tutorial choice did not settle";
    const size_t logAt = MemoryLog().size();
    ClickIn(at_, button);
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    Shot tutorial;
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) {
          return LoadedSince(logAt) && ChangedIn(s, choice, at_, kTutorialChoice) > AreaOf(at_, kTutorialChoice) / 2;
        },
        &tutorial))
        << "the " << name << " tutorial did not load";
    ASSERT_TRUE(WorldSettled(&tutorial)) << "the " << name << " tutorial's picture did not settle";
    SaveScreen(tutorial, "quelmarch-walk-tutorial-" + name + ".ppm");
    EXPECT_TRUE(ShowsGround(tutorial, at_)) << "no ground in the " << name << " tutorial";
    ASSERT_NO_FATAL_FAILURE(LeaveTheGame(tutorial, "quelmarch-walk-tutorial-" + name));
  }

  // The campaign choice's series, into its first battle and out again.
  Shot battle;
  ASSERT_NO_FATAL_FAILURE(IntoTheSeriesFirstBattle(&battle));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_TRUE(WorldSettled(&battle)) << "the series battle's picture did not settle";
  SaveScreen(battle, "quelmarch-walk-series.ppm");
  EXPECT_TRUE(ShowsGround(battle, at_)) << "no ground in the series' first battle";
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(battle, "quelmarch-walk-series"));

  // A map of the player's own made in the editor, then played: it sorts after the game's maps.
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle after the game";
  ASSERT_NO_FATAL_FAILURE(PlayAMapMadeInTheEditor());

  ClickIn(at_, kQuitButton);
  const uint32_t backdrop = menu_.at(at_.ScreenX(kQuestionBox.x + 8), at_.ScreenY(kQuestionBox.y + 8));
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return UnlikeIn(s, at_, kYesButton, backdrop) > AreaOf(at_, kYesButton) / 2; }, &shot))
      << "no question after the quit click";
  ClickIn(at_, kYesButton);
  EXPECT_EQ(WaitForExit(), 0) << "the walk did not end with the program's code 0";
  std::printf("the walk: %.1f s\n", std::chrono::duration<double>(Clock::now() - started_).count());
}

// The main menu's campaign button leads to the campaign choice, whose series button opens the
// scenario series over the cut scene before its first trial; Escape skips the cut scene, and the
// first battle chosen and played shows the briefing, whose start loads the battle.
TEST_F(QuelmarchXvfbMenu, TheCampaignButtonLeadsThroughTheSeriesAndTheBriefingIntoABattle) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  Shot level;
  ASSERT_NO_FATAL_FAILURE(IntoTheSeriesFirstBattle(&level));
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// --- A saved game loaded by hand ---------------------------------------------------------------

namespace {

// The resource bar's gold count, which each income step raises (the bar lets the world shine
// through a little: only the digits change by much).
constexpr Box kGoldCount = {764, 2, 40, 18};
constexpr Box kSaveScreen = {287, 164, 450, 440};  // SaveGameMenu.xml and LoadGameMenu.xml, centred
constexpr Box kSaveButton = {306, 550, 120, 36};   // SaveGameMenu.xml's "butt_save"

// What a saved game holds of the player's side: its gold and food at the game time of the save.
struct SavedStocks {
  bool read = false;
  int32_t gameTime = 0;
  float gold = 0, food = 0;
  // A timed king of the hill's clock, and the first two sides' points.
  uint32_t hillTimeLeft = 0;
  int32_t points[2] = {};
};

// Read with the game's own records: the header, the running state, the objects' actions (a
// count, then records of a fixed size), the map and side selections' blocks and then the
// game's scenario data with its sides.
SavedStocks ReadSavedStocks(const std::string& path) {
  constexpr int32_t kActionSize = 46;
  SavedStocks out;
  const std::string bytes = ReadWholeFile(path);
  if (bytes.size() < size_t(savedgame::kHeaderSize)) return out;
  cMemoryFile stream;
  stream.Open("SavedGame", kFileWrite);
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(0, 0);
  savedgame::Header header;
  if (ReadRecord(stream, header, SavedGameAt(savedgame::kVersion)) != kStoredOk ||
      header.version < savedgame::kRunningStateFrom)
    return out;
  savedgame::RunningState running;
  if (ReadRecord(stream, running, SavedGameAt(header.version)) != kStoredOk) return out;
  uint8_t count[4];
  if (stream.Read(count, 4) != 4 || le_i32(count) < 0) return out;
  const int32_t version = std::min<int32_t>(header.version, savedgame::kRecordVersion);
  stream.Seek(le_i32(count) * kActionSize + MapRulesSize(version) + SideBlockSize(version), 1);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  const cGameSide* side =
      game->Load(&stream, SavedGameAt(version)) == kStoredOk ? game->GetGameSide(game->m_localSide) : nullptr;
  if (side) {
    out = {true, running.gameTime, side->m_resources.m_amount[cResourceAmounts::GOLD],
           side->m_resources.m_amount[cResourceAmounts::FOOD]};
    out.hillTimeLeft = game->m_kingOfTheHillTimeLeft;
    for (int16_t s = 0; s < 2; ++s)
      if (const cGameSide* other = game->GetGameSide(s)) out.points[s] = other->m_victoryPoints;
  }
  cGameScenarioData::DestroyInstance();
  return out;
}

}  // namespace

void QuelmarchXvfbMenu::WaitForIncomeSteps(int steps) {
  Shot was = GrabScreen();
  for (int step = 0; step < steps; ++step) {
    Shot now;
    ASSERT_TRUE(WaitForScreen([&](const Shot& s) { return ChangedIn(s, was, at_, kGoldCount, 48) > 4; }, &now))
        << "the gold count stood still after " << step << " of " << steps << " changes";
    was = now;
  }
}

SavedStocks QuelmarchXvfbMenu::QuickSave(const std::function<bool(const Shot&)>& stop, bool* stopped) {
  const std::string path = home_ + "/data/Quelmarch/Saved Games/Quick Save.sav";
  SavedStocks stocks;
  bool ended = false;
  for (const Clock::time_point until = Deadline(); !stocks.read && !ended && Clock::now() < until;) {
    std::filesystem::remove(path);
    Tap(XK_e, XK_Control_L);
    for (int picture = 0; picture < 60 && !stocks.read && !ended && Pictures(1, until); ++picture) {
      stocks = ReadSavedStocks(path);
      if (stop) {
        lastQuickSave_ = GrabScreen();
        ended = lastQuickSave_.width > 0 && stop(lastQuickSave_);
      }
    }
    if (ProgramEnded(pid_)) break;
  }
  if (!stop) lastQuickSave_ = GrabScreen();
  if (stopped) *stopped = ended;
  // Only the save loaded next stays in the list.
  std::filesystem::remove(path);
  return stocks;
}

void QuelmarchXvfbMenu::ExpectStocksRunOn(const SavedStocks& saved, const Rates& rates, const std::string& how) {
  // The income steps after the load bring what the game's own income brings over that time, give
  // or take the second one step spans.
  ASSERT_NO_FATAL_FAILURE(WaitForIncomeSteps(2));
  const SavedStocks after = QuickSave();
  ASSERT_TRUE(after.read) << "no quick save readable after " << how;
  const double elapsed = after.gameTime - saved.gameTime;
  ASSERT_GT(elapsed, 1000.0) << "no income step after " << how;
  EXPECT_NEAR(after.gold, saved.gold + rates.gold * elapsed, std::abs(rates.gold) * 1500 + 1)
      << "the gold after " << how << ": " << saved.gold << " at the save, " << elapsed << " ms before";
  EXPECT_NEAR(after.food, saved.food + rates.food * elapsed, std::abs(rates.food) * 1500 + 1)
      << "the food after " << how << ": " << saved.food << " at the save, " << elapsed << " ms before";
}

// A skirmish on Twin Fords against a hard computer, as a newcomer plays it: the game saved through
// its save screen (Ctrl+S, a name, save), loaded through its load screen (Ctrl+L, load, yes) and
// then from the main menu's load. Each load brings back the gold and food the save held, which then
// grow by the game's own income only, and the guard's figure beside the city as it stood. The
// stocks are read from the saves themselves: one quick save a few income steps before the save
// gives the income, one after each load what the load gave.
TEST_F(QuelmarchXvfbMenu, ASaveLoadedInTheGameAndFromTheMainMenuKeepsItsGoldFoodAndFigures) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  computerLine_ = 3;  // "Computer: hard"
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  // Enough income before the save that the whole game's paid again would stand out.
  ASSERT_NO_FATAL_FAILURE(WaitForIncomeSteps(8));
  const SavedStocks early = QuickSave();
  ASSERT_TRUE(early.read) << "the first quick save cannot be read";
  ASSERT_NO_FATAL_FAILURE(WaitForIncomeSteps(4));

  const std::string path = home_ + "/data/Quelmarch/Saved Games/ford.sav";
  const Shot world = GrabScreen();
  // The guard walks its rounds beside the city, before the save and after the load alike: its
  // figures are counted on the ground around the city, not at one figure's place.
  const auto guardPixels = [&](const Shot& s) {
    return PixelsOfHueIn(s, at_, kAroundCity, playerColour_) - PixelsOfHueIn(s, at_, kStartCity, playerColour_);
  };
  const int figurePixels = guardPixels(world);
  ASSERT_GT(figurePixels, 0) << "no figure of the guard beside the city before the save";
  Tap(XK_s, XK_Control_L);
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, world, at_, kSaveScreen) > AreaOf(at_, kSaveScreen) / 2; }, &shot))
      << "no save screen after Ctrl+S";
  TypeLetters("ford");
  ClickIn(at_, kSaveButton);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  SavedStocks saved;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot&) {
        saved = ReadSavedStocks(path);
        return saved.read;
      },
      &shot))
      << "no readable save at " << path;
  ASSERT_GT(saved.gameTime, early.gameTime);
  const double span = saved.gameTime - early.gameTime;
  const Rates rates{(saved.gold - early.gold) / span, (saved.food - early.food) / span};
  ASSERT_GT(rates.gold, 0.0) << "the player's city brings no gold";

  // A load ends, and its first pictures show the world the save left: the guard in its place.
  const auto loaded = [&](size_t logAt, const char* how) {
    Shot world;
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot&) { return MemoryLog().find("End LoadGame()", logAt) != std::string::npos; }, &world))
        << "the save was not loaded " << how;
    ASSERT_TRUE(WorldSettled(&world)) << "the world loaded " << how << " did not settle";
    SaveScreen(world, std::string("quelmarch-loaded-") + how + ".ppm");
    EXPECT_GE(guardPixels(world), figurePixels / 2) << "the guard's figures are not drawn after the load " << how;
  };

  // In the game: the load screen opens on the newest save.
  const Shot beforeLoad = GrabScreen();
  Tap(XK_l, XK_Control_L);
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, beforeLoad, at_, kSaveScreen) > AreaOf(at_, kSaveScreen) / 2; }, &shot))
      << "no load screen after Ctrl+L";
  ASSERT_TRUE(SettledIn(kSaveScreen, &shot)) << "the load screen did not settle";
  const Shot loadScreen = shot;
  ClickIn(at_, kLoadButton);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, loadScreen, at_, kYesButton) > AreaOf(at_, kYesButton) / 2; }, &shot))
      << "no question before the load in the game";
  size_t logAt = MemoryLog().size();
  ClickIn(at_, kYesButton);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_NO_FATAL_FAILURE(loaded(logAt, "in-the-game"));
  ASSERT_NO_FATAL_FAILURE(ExpectStocksRunOn(saved, rates, "the load in the game"));

  // From the main menu, where the save is the only one in the list.
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(lastQuickSave_, "quelmarch-loaded"));
  ASSERT_NO_FATAL_FAILURE(ChooseTheFirstSaveFromTheMainMenu());
  logAt = MemoryLog().size();
  ClickIn(at_, kLoadButton);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  ASSERT_NO_FATAL_FAILURE(loaded(logAt, "from-the-menu"));
  ASSERT_NO_FATAL_FAILURE(ExpectStocksRunOn(saved, rates, "the load from the main menu"));
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// --- Two programs, one network game ------------------------------------------------------------

namespace {

// The X display the test's own calls (pictures, input, windows) go to while it stands: every
// helper above opens the display DISPLAY names.
class OnDisplay {
public:
  explicit OnDisplay(const std::string& display) : old_(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  }
  ~OnDisplay() { setenv("DISPLAY", old_.c_str(), 1); }

private:
  std::string old_;
};

// A virtual server of its own for the second program, so that each program has a screen and a
// pointer to itself. Its display name, empty when none could be started before the deadline.
class SecondServer {
public:
  ~SecondServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Start(Clock::time_point deadline) {
    for (int number = 71; number < 140; ++number) {
      if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
      const std::string display = ":" + std::to_string(number);
      pid_ = fork();
      if (pid_ < 0) return "";
      if (pid_ == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      // Until it takes connections, or it ended (another server took the number meanwhile).
      while (Clock::now() < deadline) {
        if (Display* d = XOpenDisplay(display.c_str())) {
          XCloseDisplay(d);
          return display;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_ > 0) return "";
    }
    return "";
  }

private:
  pid_t pid_ = -1;
};

// What a search of the game's port on this machine finds: the players of the named game, -1
// when none answers.
int PlayersOfGame(const char* name) {
  NetMachine searcher;
  searcher.context.SetPort(23975);
  cConnectionSettings tcp = TcpTo("127.0.0.1");
  if (searcher.Use()->Initialize(&tcp, false) != 0) return -1;
  searcher.Use()->Enumerate(&NetMachine::OnFound);
  // One search, answered at once by a host on this machine or not at all.
  PumpUntil([&] { return !searcher.found.empty(); }, [&] { searcher.Update(); }, 1000);
  for (const cFoundSessionRecord& found : searcher.found)
    if (std::strcmp(found.name, name) == 0) return found.currentPlayers;
  return -1;
}

// The players of the named game as the searches find them until they are `players` or `until`
// passes: the last count found (-1 none). A search on a loaded machine may go unanswered, so a
// count once found is what the caller judges, not a search made again.
int AwaitPlayersOfGame(const char* name, int players, Clock::time_point until) {
  int found = PlayersOfGame(name);
  while (found != players && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    found = PlayersOfGame(name);
  }
  return found;
}

// The first line of a log that holds `needle`, empty when none does.
std::string LineWith(const std::string& log, const char* needle) {
  const size_t at = log.find(needle);
  if (at == std::string::npos) return "";
  const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  return log.substr(start, log.find('\n', at) - start);
}

}  // namespace

// Two programs, each with its own user folder and screen, started as a lobby program starts
// them: the first hosts Twin Fords, the second joins it over 127.0.0.1. The second takes the
// open side, both say they are ready, the host starts, and both load the level and start from
// the same seed and the same state.
class QuelmarchXvfbNet : public QuelmarchXvfbMenu {
protected:
  struct Program {
    std::string display, home;
    pid_t pid = -1;
    Placement at;
    Presents presents;
    std::string Log() const { return ReadWholeFile(home + "/data/Quelmarch/Startup.log"); }
  };

  void TearDown() override {
    for (Program* p : {&host_, &joiner_})
      if (p->pid > 0) {
        kill(p->pid, SIGKILL);
        waitpid(p->pid, nullptr, 0);
      }
    QuelmarchXvfbMenu::TearDown();
  }

  void Launch(Program* p, const std::vector<std::string>& options) {
    ASSERT_EQ(std::system(("mkdir -p '" + p->home + "'").c_str()), 0);
    WriteTestMode(p->home);
    p->pid = fork();
    ASSERT_GE(p->pid, 0);
    if (p->pid == 0) {
      setenv("QUELMARCH_HOME", p->home.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      if (!p->display.empty()) setenv("DISPLAY", p->display.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(exe_.c_str())};
      for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
      argv.push_back(nullptr);
      execv(exe_.c_str(), argv.data());
      _exit(127);
    }
  }
  // Its window found and its pictures counted.
  bool Watch(Program* p) {
    OnDisplay on(p->display);
    for (const Clock::time_point until = Deadline();
         Clock::now() < until && !FindPlacement("Quelmarch", &p->at, kTestModeWidth, kTestModeHeight);)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return p->at.width > 0 && p->presents.Watch("Quelmarch");
  }
  void Click(Program* p, const Box& box) {
    OnDisplay on(p->display);
    FakeMotion(p->at.ScreenX(box.x + box.width / 2), p->at.ScreenY(box.y + box.height / 2));
    p->presents.Wait(2, Deadline());
    FakeButton(1, true);
    p->presents.Wait(2, Deadline());
    FakeButton(1, false);
    p->presents.Wait(2, Deadline());
  }
  Shot Grab(Program* p) {
    OnDisplay on(p->display);
    return GrabScreen();
  }
  // Pictures of the program until `effect` shows, at most `pictures` of them.
  template <typename Effect>
  bool Shows(Program* p, Effect effect, int pictures) {
    const Clock::time_point until = Deadline();
    for (int i = 0; i < pictures && Clock::now() < until; ++i) {
      if (!p->presents.Wait(1, until)) return false;
      const Shot s = Grab(p);
      if (s.width > 0 && effect(s)) return true;
    }
    return false;
  }

  // A player takes a row: the other's screen shows the change. Until a program's side selection
  // stands, a click falls on nothing, so it is tried again.
  bool TakeRow(Program* taker, Program* watcher, const Box& row) {
    const Shot before = Grab(watcher);
    for (int attempt = 0; attempt < 10; ++attempt) {
      Click(taker, row);
      Click(taker, EntryOf(row, 0));  // the player's own name heads an open row's list
      if (Shows(
              watcher,
              // A name drawn in the row: "Open" becoming "Brannoc" changes 294 of its 6760 pixels.
              [&](const Shot& s) { return ChangedIn(s, before, watcher->at, row) > AreaOf(watcher->at, row) / 40; },
              20))
        return true;
    }
    return false;
  }
  // Both ready, then the host starts: true once both machines log the seed and state they start
  // from, and the same one.
  void ReadyAndStart() {
    const char* kStarts = "the network game starts from seed";
    constexpr Box kReady0 = {960, 112, 30, 26}, kReady1 = {960, 152, 30, 26};  // "check_ready0", "check_ready1"
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      Click(&joiner_, kReady1);
      Click(&host_, kReady0);
      Click(&host_, kSideStart);
      started = Shows(
          &host_, [&](const Shot&) { return !LineWith(host_.Log(), kStarts).empty(); }, 300);
    }
    ASSERT_TRUE(started) << host_.Log();
    ASSERT_TRUE(Shows(
        &joiner_, [&](const Shot&) { return !LineWith(joiner_.Log(), kStarts).empty(); }, 600))
        << joiner_.Log();
    const std::string hostLine = LineWith(host_.Log(), kStarts), joinerLine = LineWith(joiner_.Log(), kStarts);
    EXPECT_EQ(hostLine.substr(hostLine.find(kStarts)), joinerLine.substr(joinerLine.find(kStarts)));
    EXPECT_EQ(waitpid(host_.pid, nullptr, WNOHANG), 0) << "the host ended";
    EXPECT_EQ(waitpid(joiner_.pid, nullptr, WNOHANG), 0) << "the joiner ended";
  }

  // Declared first, so that it ends last: the programs' windows and the test's connections to
  // its display go before it does.
  SecondServer server_;
  Program host_, joiner_;
};

TEST_F(QuelmarchXvfbNet, TwoProgramsMeetInTheLobbyAndStartTheSameGame) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  // Two programs load the map on one machine: each wait may take longer.
  patience_ = std::chrono::seconds(420);
  joiner_.display = server_.Start(Deadline());
  ASSERT_FALSE(joiner_.display.empty()) << "no second virtual server";
  host_.home = home_ + "/host";
  joiner_.home = home_ + "/joiner";

  ASSERT_NO_FATAL_FAILURE(
      Launch(&host_, {"-LOBBY", "-HOST", "-NUMPLAYERS:2", "-LEVEL:\"Twin Fords\"", "-PNAME:\"Ysolde\""}));
  ASSERT_EQ(AwaitPlayersOfGame("YsoldeLobbyGame", 1, Deadline()), 1) << "the host's game is not found\n" << host_.Log();
  ASSERT_NO_FATAL_FAILURE(Launch(&joiner_, {"-LOBBY", "-IP:127.0.0.1", "-PNAME:\"Brannoc\"", "-HNAME:\"Ysolde\""}));
  ASSERT_EQ(AwaitPlayersOfGame("YsoldeLobbyGame", 2, Deadline()), 2) << "the second program did not join\n"
                                                                     << joiner_.Log();
  ASSERT_TRUE(Watch(&host_)) << "the host's window";
  ASSERT_TRUE(Watch(&joiner_)) << "the joiner's window";

  // Each player takes a row: the host the first, the joiner the second.
  ASSERT_TRUE(TakeRow(&joiner_, &host_, kSideRow1)) << "the host never saw the joiner take the second row";
  ASSERT_TRUE(TakeRow(&host_, &joiner_, kSideRow0)) << "the joiner never saw the host take the first row";
  ASSERT_NO_FATAL_FAILURE(ReadyAndStart());
}

// --- Fights by hand -----------------------------------------------------------------------------

namespace {

// The armies of each side as the last listing of the "u" key's unit list names them, by id.
std::map<int, std::set<int>> ListedArmies(const std::string& home) {
  const std::string list = ReadWholeFile(home + "/data/Debug Logs/ListUnit.txt");
  const size_t last = list.rfind("*** Listing ALL army units for Side 0 ***");
  std::map<int, std::set<int>> armies;
  if (last == std::string::npos) return armies;
  std::istringstream lines(list.substr(last));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("Unit id ");
    int id = 0, side = 0;
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "Unit id %d from Side %d", &id, &side) == 2)
      armies[side].insert(id);
  }
  return armies;
}

}  // namespace

// The player's guard at Twin Fords, chosen with a dragged box and sent with a right click on the
// mini-map over the northern ford and on to the enemy's guard before its lair, fights until an
// army dies: the unit list the "u" key writes no longer names an army it named before. The fight
// may go either way: a lord stands in the enemy's guard, and the player's spearmen and bowmen
// often fall first.
TEST_F(QuelmarchXvfbMenu, TheGuardSentAtTheEnemysGuardFightsItToADeath) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  std::map<int, std::set<int>> before;
  Tap(XK_u);
  for (const Clock::time_point until = Deadline(); Clock::now() < until && before[1].empty() && Pictures(1);)
    before = ListedArmies(home_);
  ASSERT_FALSE(before[1].empty()) << "the unit list names no army of the enemy";

  // The whole ground around the city in the box: every army of the guard.
  DragOver(kAroundCity);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot chosen;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, CommandSlot(1)) > AreaOf(at_, CommandSlot(1)) / 2; },
      &chosen))
      << "the dragged box did not select the guard";
  // Over the river by the northern ford, then (SHIFT adds the leg) to the enemy's guard.
  RightClickAt(PadOver(kFordX + 4, kFordY));
  FakeKey(XK_Shift_L, true);
  RightClickAt(PadOver(93, 58));
  FakeKey(XK_Shift_L, false);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));

  // Across the map and into the fight, the list asked for again and again. The march and the
  // fight take game time, which a busy machine's slow pictures spread over more wall time: the
  // game is given its minutes of game time, read from quick saves between the looks, and only a
  // game whose time stands still for the test's patience ends the wait sooner. The game runs at
  // its normal speed: at a faster one each slow picture carries the armies further, and such long
  // steps stall a walk at the river bank short of the ford.
  constexpr int32_t kFightGameTime = 4 * 60 * 1000;
  const SavedStocks start = QuickSave();
  ASSERT_TRUE(start.read) << "no quick save readable at the start of the march";
  int32_t gameTime = start.gameTime;
  Clock::time_point advanced = Clock::now();
  // The first army of either side's starting list found gone from a later list of its side; a
  // side's list counts only when it names some army, as a half-written file names none. Armies
  // trained later may go into a building's garrison, which takes them off the list.
  std::map<int, std::set<int>> now;
  int deadSide = -1, deadId = -1;
  const auto died = [&] { return deadSide >= 0; };
  while (!died() && gameTime - start.gameTime < kFightGameTime) {
    for (int look = 0; look < 8 && !died(); ++look) {
      ASSERT_TRUE(Pictures(20)) << "the program stopped presenting at " << gameTime << " ms" << Ended() << "\n"
                                << StartupLog();
      Tap(XK_u);
      Pictures(2);
      now = ListedArmies(home_);
      for (const int side : {0, 1}) {
        if (now[side].empty()) continue;
        for (const int id : before[side])
          if (deadSide < 0 && now[side].count(id) == 0) {
            deadSide = side;
            deadId = id;
          }
      }
    }
    const SavedStocks saved = QuickSave();
    if (saved.read && saved.gameTime > gameTime) {
      gameTime = saved.gameTime;
      advanced = Clock::now();
    }
    ASSERT_LT(Clock::now() - advanced, patience_) << "the game time stood still at " << gameTime << " ms";
  }
  std::printf("the march and the fight: %.1f game minutes\n", (gameTime - start.gameTime) / 60000.0);
  Shot fight = GrabScreen();
  SaveScreen(fight, "quelmarch-fight.ppm");
  if (died()) std::printf("the first army gone: %d of side %d\n", deadId, deadSide);
  EXPECT_TRUE(died()) << "every army still stands after " << (gameTime - start.gameTime) / 60000.0
                      << " game minutes: the player's " << before[0].size() << " and the enemy's " << before[1].size()
                      << " listed at the start, " << now[0].size() << " and " << now[1].size() << " now";
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- Texts a player reads in the world ---------------------------------------------------------

namespace {

// The width a line of text takes in one of the game's font faces, from the face's glyph table in
// the game folder (each glyph's advance), in the 1024-wide layout's pixels; -1 when it cannot be
// read.
int TextWidthInFace(const std::string& faceXml, const std::string& text) {
  const std::string table = ReadWholeFile(faceXml);
  if (table.empty()) return -1;
  int width = 0;
  for (const unsigned char c : text) {
    const std::string key = "code=\"" + std::to_string(c) + "\"";
    const size_t at = table.find(key);
    const size_t advance = at == std::string::npos ? at : table.find("trailing=\"", at);
    if (advance == std::string::npos) return -1;
    width += std::atoi(table.c_str() + advance + 10);
  }
  return width;
}

// The English text of a tag in the game folder's text library, or "" without one.
std::string EnglishText(const std::string& gameFolder, const std::string& tag) {
  const std::string library = ReadWholeFile(gameFolder + "/English/VQRText.xml");
  const std::string key = "tag=\"" + tag + "\">";
  const size_t at = library.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return library.substr(start, library.find('<', start) - start);
}

}  // namespace

// "+" in the world speeds the game up, keeps the speed in the settings and tells it on the notice
// board in words: the line drawn is as wide as the English text of "[GAMESPEEDMSG4]" in the
// board's face, not as wide as the tag would be.
TEST_F(QuelmarchXvfbMenu, PlusSpeedsTheGameUpAndTheNoticeSaysSoInWords) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  // The notice board's first line (the heading of line slot 0, right of its icon).
  constexpr Box kNoticeLine = {38, 498, 470, 26};
  Tap(XK_plus, XK_Shift_L);
  Shot told;
  const auto inkAt = [&](const Shot& s, int x, int y) {
    const uint32_t p = s.at(x, y);
    return std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 170;
  };
  int left = 0, right = -1;
  const auto measure = [&](const Shot& s) {
    left = s.width;
    right = -1;
    for (int y = at_.ScreenY(kNoticeLine.y); y < at_.ScreenY(kNoticeLine.y + kNoticeLine.height); ++y)
      for (int x = at_.ScreenX(kNoticeLine.x); x < at_.ScreenX(kNoticeLine.x + kNoticeLine.width); ++x)
        if (inkAt(s, x, y) && !inkAt(world, x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right > left;
  };
  ASSERT_TRUE(WaitForScreen([&](const Shot& s) { return measure(s); }, &told)) << "no notice after \"+\"";
  // A line still fading in is narrower than it will be: measured again once it stands.
  ASSERT_TRUE(Pictures(10));
  told = GrabScreen();
  ASSERT_TRUE(measure(told));
  SaveScreen(told, "quelmarch-speed-notice.ppm");

  const std::string folder = std::filesystem::path(exe_).parent_path().string();
  const std::string text = EnglishText(folder, "[GAMESPEEDMSG4]");
  ASSERT_FALSE(text.empty()) << "no English text for the speed";
  // The board's face: the notice lines' font of the game's font list.
  const std::string face = folder + "/Fonts/DejaVuSans13.xml";
  const int textWidth = TextWidthInFace(face, text), tagWidth = TextWidthInFace(face, "[GAMESPEEDMSG4]");
  ASSERT_GT(textWidth, 0);
  ASSERT_NE(textWidth, tagWidth);
  const int drawn = (right - left + 1) * 1024 / at_.width;
  std::printf("speed notice: %d pixels drawn, %d for \"%s\", %d for the tag\n", drawn, textWidth, text.c_str(),
              tagWidth);
  EXPECT_LT(std::abs(drawn - textWidth), std::abs(drawn - tagWidth)) << "the notice shows the tag, not its text";
  EXPECT_NE(ReadWholeFile(home_ + "/config/registry-current-user.txt").find("\"gameSpeed\"=hex:04,00,00,00"),
            std::string::npos)
      << "the faster speed is not kept";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- A building placed by hand, and clicks that the screens take ----

namespace {
// The city's buildings page: its members button in the command panel's grid, and the page's
// first option, which opens along the picture's right edge.
constexpr Box kBuildingsMember = {816 + 33 + 54, 547 + 46, 42, 42};
constexpr Box kFirstBuildingOption = {948, 128, 42, 42};
// Where the new building is asked for: open ground right of the start city.
constexpr Box kNewBuildingSpot = {676, 284, 52, 52};
// The mini-map's corner furthest from the start city, where a building put at no cell would show.
constexpr Box kMiniMapFarCorner = {36, 706, 30, 30};
// The first line of the notices, above the close button at the picture's left edge.
constexpr Box kBuildNoticeLine = {8, 494, 160, 22};
// InGameMenu.xml's load and pause buttons, and a strip of its box left of its buttons and of the
// city, which the pause box covers too.
constexpr Box kMenuLoadButton = {402, 242, 220, 40};
constexpr Box kPauseButton = {402, 338, 220, 40};
constexpr Box kMenuLeftEdge = {376, 320, 24, 130};
// The command panel's frame above its grid.
constexpr Box kCommandPanelTop = {905, 566, 1, 1};
}  // namespace

// The city clicked, its buildings page opened, the first building chosen and its ghost clicked
// onto open ground beside the city: the building stands there, not in a corner of the map, and
// is built up over time, rising as its work goes on: "Building complete" shows only once its
// construction is over.
TEST_F(QuelmarchXvfbMenu, ABuildingPlacedByAClickRisesWhereItsGhostStood) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  ClickIn(at_, StartCityIn(world, at_, playerColour_));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot city;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(world, s, at_, CommandSlot(0)) > AreaOf(at_, CommandSlot(0)) / 2; }, &city))
      << "the click on the city did not show its commands";
  ClickIn(at_, kBuildingsMember);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot page;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(city, s, at_, kFirstBuildingOption) > AreaOf(at_, kFirstBuildingOption) / 2;
      },
      &page))
      << "the buildings page did not open";
  // The option takes a click once the stock pays for it, and the gold grows while the test
  // waits: chosen again until its ghost follows the pointer to the spot.
  Shot ghost;
  bool shown = false;
  for (const Clock::time_point until = Deadline(); !shown && Clock::now() < until;) {
    ClickIn(at_, kFirstBuildingOption);
    PointerTo(at_.ScreenX(kNewBuildingSpot.x + 40), at_.ScreenY(kNewBuildingSpot.y + 40));
    Pictures(2);
    PointerTo(at_.ScreenX(kNewBuildingSpot.x + 26), at_.ScreenY(kNewBuildingSpot.y + 36));
    for (int picture = 0; picture < 20 && !shown && Pictures(1, until); ++picture) {
      ghost = GrabScreen();
      shown = ghost.width > 0 && ChangedIn(page, ghost, at_, kNewBuildingSpot, 24) > AreaOf(at_, kNewBuildingSpot) / 20;
    }
  }
  SaveScreen(ghost, "quelmarch-placement-ghost.ppm");
  ASSERT_TRUE(shown) << "no ghost under the pointer";
  const Shot notices = ghost;
  ClickIn(at_, kNewBuildingSpot);
  // A ghost still placing would follow the pointer away.
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Pictures(4);
  // Begun: the spot keeps a building (or its sparkle) after the ghost went with the click, and
  // no notice says it is finished.
  Shot begun;
  bool finishedAtOnce = false;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        finishedAtOnce =
            finishedAtOnce || ChangedIn(notices, s, at_, kBuildNoticeLine, 48) > AreaOf(at_, kBuildNoticeLine) / 20;
        return ChangedIn(page, s, at_, kNewBuildingSpot, 24) > AreaOf(at_, kNewBuildingSpot) / 20;
      },
      &begun))
      << "nothing stands where the ghost was clicked";
  SaveScreen(begun, "quelmarch-placement-begun.ppm");
  EXPECT_FALSE(finishedAtOnce) << "the building was reported finished as soon as it was placed";
  EXPECT_EQ(PixelsOfHueIn(begun, at_, kMiniMapFarCorner, playerColour_), 0)
      << "a building of the player's colour shows in the mini-map's corner";
  // Finished later, standing where it was begun; on the way it rises out of the ground in its
  // being-built stage (walls in scaffolding, no roof), so more of it shows before it is done than
  // when begun, and its roof in the player's colour shows only once it is finished.
  const int begunShown = ChangedIn(page, begun, at_, kNewBuildingSpot, 24);
  int mostShownWhileBuilt = begunShown;
  // The player's colour in each look before the notice. The notice may come some pictures after
  // the finished building shows, so the roof is looked for in the first half of the looks only.
  std::vector<int> colours = {PixelsOfHueIn(begun, at_, kNewBuildingSpot, playerColour_)};
  Shot rising = begun;
  Shot finished;
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        if (ChangedIn(notices, s, at_, kBuildNoticeLine, 48) > AreaOf(at_, kBuildNoticeLine) / 20) return true;
        const int shown = ChangedIn(page, s, at_, kNewBuildingSpot, 24);
        colours.push_back(PixelsOfHueIn(s, at_, kNewBuildingSpot, playerColour_));
        if (shown > mostShownWhileBuilt) {
          mostShownWhileBuilt = shown;
          rising = s;
        }
        return false;
      },
      &finished))
      << "the building's construction never ended";
  SaveScreen(rising, "quelmarch-placement-rising.ppm");
  SaveScreen(finished, "quelmarch-placement-finished.ppm");
  const int finishedColour = PixelsOfHueIn(finished, at_, kNewBuildingSpot, playerColour_);
  const int mostColourWhileBuilt = *std::max_element(colours.begin(), colours.begin() + (colours.size() + 1) / 2);
  std::printf(
      "building under construction: %d pixels shown when begun, %d at most before done; %d of the player's "
      "colour at most while built, %d once finished\n",
      begunShown, mostShownWhileBuilt, mostColourWhileBuilt, finishedColour);
  EXPECT_GT(mostShownWhileBuilt, begunShown + AreaOf(at_, kNewBuildingSpot) / 50)
      << "the building under construction looked the same until it was finished";
  EXPECT_GT(finishedColour, mostColourWhileBuilt + AreaOf(at_, kNewBuildingSpot) / 50)
      << "the building showed its finished roof while it was being built: no construction stage";
  EXPECT_GT(ChangedIn(page, finished, at_, kNewBuildingSpot, 24), AreaOf(at_, kNewBuildingSpot) / 20)
      << "the finished building does not stand where it was placed";
  EXPECT_EQ(PixelsOfHueIn(finished, at_, kMiniMapFarCorner, playerColour_), 0)
      << "a building of the player's colour shows in the mini-map's corner";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// The in-game menu's buttons each pressed on a figure of an army standing under it (the demo's
// spearman key puts one there first, on open ground west of the start city): "Load Game" opens its
// box and "Pause" pauses, and neither selects the army behind; a press beside the menu's box, on
// one of the guard's figures, closes the menu and selects nothing either.
// Escape is pressed with the pointer on the command panel, as a player opens the menu after giving
// an order there. A release the world takes selects the figure under the pointer only while it
// marks none (hovered or selected), and it marks none under a pointer that came from the panel
// while a screen stood over it: a menu opened with the pointer over the world hid a release that
// reached it.
TEST_F(QuelmarchXvfbMenu, AClickOnTheInGameMenuReachesNothingBehindIt) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const auto rest = [&] { PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y)); };
  // The command panel as it stands with nothing selected, under this view (the world shows
  // through it).
  Shot bare = home;
  const auto nothingSelected = [&](const Shot& s) {
    return ChangedIn(bare, s, at_, CommandSlot(0)) < AreaOf(at_, CommandSlot(0)) / 10 &&
           ChangedIn(bare, s, at_, CommandSlot(1)) < AreaOf(at_, CommandSlot(1)) / 10;
  };
  const auto openMenu = [&](const Shot& from, Shot* menu) {
    PointerTo(at_.ScreenX(kCommandPanelTop.x), at_.ScreenY(kCommandPanelTop.y));
    Pictures(2);
    Tap(XK_Escape);
    return WaitForScreen(
        [&](const Shot& s) { return ChangedIn(from, s, at_, kInGameMenuBox) > AreaOf(at_, kInGameMenuBox) / 2; }, menu);
  };
  // Open ground north of the city, which then stands at the picture's right edge.
  Shot open;
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kCityX, kCityY + 6), home, &open)) << "the mini-map did not move the camera";
  bare = open;
  // A spearman brought under each button: the key puts him on the cell under the pointer, and
  // the press then goes where his figure shows inside the button.
  const auto armyUnder = [&](const Box& button, Box* press) {
    PointerTo(at_.ScreenX(button.x + button.width / 2), at_.ScreenY(button.y + button.height / 2 + 8));
    Pictures(2);
    Tap(XK_F5, XK_Control_L);
    rest();
    // The cell's figure may stand some way off the pointer, but not as far as the city's guard.
    const Box around = {button.x, button.y - 30, button.width, button.height + 60};
    Shot shown;
    int x = 0, y = 0;
    const bool there = WaitForScreen(
        [&](const Shot& s) {
          return PixelsOfHueIn(s, at_, around, playerColour_) > PixelsOfHueIn(open, at_, around, playerColour_) + 10;
        },
        &shown);
    if (!there || !MiddleOfHueIn(shown, at_, around, playerColour_, &x, &y)) return false;
    *press = {std::clamp(x, button.x + 4, button.x + button.width - 5),
              std::clamp(y, button.y + 4, button.y + button.height - 5), 1, 1};
    return true;
  };
  Box onLoad, onPause;
  ASSERT_TRUE(armyUnder(kMenuLoadButton, &onLoad)) << "no spearman came under the load button's place";
  ASSERT_TRUE(armyUnder(kPauseButton, &onPause)) << "no spearman came under the pause button's place";
  Pictures(4);
  open = GrabScreen();
  SaveScreen(open, "quelmarch-menu-armies-under.ppm");
  ASSERT_TRUE(nothingSelected(open)) << "the demo's key selected the army it brought";

  // "Load Game" opens its box over the world; Escape closes it.
  Shot menu;
  ASSERT_TRUE(openMenu(open, &menu)) << "Escape did not open the in-game menu";
  ClickIn(at_, onLoad);
  rest();
  Shot loadBox;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(menu, s, at_, kMenuLoadButton) > AreaOf(at_, kMenuLoadButton) / 2; },
      &loadBox))
      << "the load button did not open the load box";
  SaveScreen(loadBox, "quelmarch-menu-load-box.ppm");
  Tap(XK_Escape);
  Shot back;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(open, s, at_, kMenuLeftEdge) < AreaOf(at_, kMenuLeftEdge) / 4; }, &back))
      << "Escape did not close the load box";
  // Long enough for a selection's commands to reach the panel.
  Pictures(8);
  back = GrabScreen();
  SaveScreen(back, "quelmarch-menu-load-closed.ppm");
  EXPECT_TRUE(nothingSelected(back)) << "the press on the load button selected the army behind it";

  // "Pause" puts up the pause box; the space bar takes it away.
  ASSERT_TRUE(openMenu(back, &menu)) << "Escape did not open the in-game menu again";
  ClickIn(at_, onPause);
  rest();
  Shot paused;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(menu, s, at_, kPauseButton) > AreaOf(at_, kPauseButton) / 2; }, &paused))
      << "the pause button did not change the menu";
  SaveScreen(paused, "quelmarch-menu-paused.ppm");
  Tap(XK_space);
  Shot played;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(open, s, at_, kMenuLeftEdge) < AreaOf(at_, kMenuLeftEdge) / 4; }, &played))
      << "the pause box did not go at the space bar";
  Pictures(8);
  played = GrabScreen();
  SaveScreen(played, "quelmarch-menu-played.ppm");
  EXPECT_TRUE(nothingSelected(played)) << "the press on the pause button selected the army behind it";

  // Back at the city, a press beside the menu's box on one of the guard's figures, which may
  // have walked: the press goes where one stands now.
  ASSERT_TRUE(ClickOnTheMiniMap(PadOver(kCityX, kCityY), played, &home)) << "the mini-map did not move back";
  bare = home;
  const Box aroundMenu = {kInGameMenuBox.x - 40, 0, kInGameMenuBox.width + 80, 768};
  const Box target = DensestBlockOfHue(home, at_, playerColour_, aroundMenu);
  ASSERT_GT(target.width, 0) << "no figure of the player's colour beside the menu's place";
  ASSERT_TRUE(openMenu(home, &menu)) << "Escape did not open the in-game menu at the city";
  ClickIn(at_, target);
  rest();
  Shot closed;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, kMenuLeftEdge) < AreaOf(at_, kMenuLeftEdge) / 4; }, &closed))
      << "the press beside the menu's box did not close it";
  Pictures(8);
  closed = GrabScreen();
  SaveScreen(closed, "quelmarch-menu-closed.ppm");
  EXPECT_TRUE(nothingSelected(closed)) << "the press that closed the menu also selected the figure under it";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- Twin Fords' council ----

namespace {

// The conversation screen, centred (640 by 300), and its button on to the next words.
constexpr Box kConversationBox = {192, 234, 640, 300};
constexpr Box kConversationNext = {192 + 440, 234 + 240, 180, 40};
// The tutorial page that slides in at the left (TutorialMenu.xml), and its continue button.
constexpr Box kTutorialPage = {0, 120, 360, 320};
constexpr Box kTutorialContinue = {216, 120 + 262, 128, 40};
constexpr int kSouthFordX = 59, kSouthFordY = 88;

}  // namespace

// Twin Fords' council as the player meets it: one figure of the guard sent to each ford by a
// click on it and a right click on the mini-map, and once both fords have had the player's army
// the council speaks on the conversation screen, whose next button takes him through its words,
// and then the page on holding the fords slides in and its continue button sends it away.
TEST_F(QuelmarchXvfbMenu, ArmiesAtBothFordsCallTheCouncilWhoseWordsAndPageThePlayerClicksThrough) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box first;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &first));
  const auto rest = [&] { PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y)); };
  // A figure clicked and sent by a right click on the mini-map beside a ford; its spot empties.
  const auto send = [&](const Box& figure, const Shot& from, int cellX, int cellY, Shot* left) {
    const int before = PixelsOfHueIn(from, at_, figure, playerColour_);
    ClickIn(at_, figure);
    Pictures(2);
    ClickIn(at_, PadOver(cellX - 2, cellY), 3);
    rest();
    return WaitForScreen([&](const Shot& s) { return PixelsOfHueIn(s, at_, figure, playerColour_) * 3 < before; },
                         left);
  };
  Shot north, south;
  ASSERT_TRUE(send(first, home, kFordX, kFordY, &north)) << "the first figure did not leave for the north ford";
  const Box second = DensestBlockOfHue(north, at_, playerColour_, first);
  ASSERT_GT(second.width, 0) << "no second figure of the guard beside the city";
  ASSERT_TRUE(send(second, north, kSouthFordX, kSouthFordY, &south))
      << "the second figure did not leave for the south ford";
  for (int step = 0; step < 3; ++step) Tap(XK_plus, XK_Shift_L);

  // The council: the screen stands over the world until its last words are passed.
  Shot words;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(south, s, at_, kConversationBox) > AreaOf(at_, kConversationBox) / 2; },
      &words))
      << "the council did not speak once both fords had the player's armies";
  ASSERT_TRUE(Pictures(10));
  words = GrabScreen();
  SaveScreen(words, "quelmarch-council-words.ppm");
  const auto open = [&](const Shot& s) {
    return ChangedIn(words, s, at_, kConversationNext) < AreaOf(at_, kConversationNext) / 10;
  };
  int said = 0;
  for (Shot now = words; open(now) && said < 12; ++said) {
    ClickIn(at_, kConversationNext);
    rest();
    const Shot before = now;
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) {
          return !open(s) || ChangedIn(before, s, at_, kConversationBox) > AreaOf(at_, kConversationBox) / 200;
        },
        &now))
        << "the next button did not move the council on after " << said << " presses";
    ASSERT_TRUE(Pictures(4));
    now = GrabScreen();
  }
  EXPECT_GE(said, 2) << "the council said no more than one thing";
  ASSERT_LT(said, 12) << "the council's screen stayed";

  // The page slides in and stands still; its continue button sends it away.
  Shot page, settled;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        const bool in = ChangedIn(words, s, at_, kTutorialPage) > AreaOf(at_, kTutorialPage) / 2 && page.width > 0 &&
                        ChangedIn(page, s, at_, kTutorialPage) < AreaOf(at_, kTutorialPage) / 100;
        page = s;
        return in;
      },
      &settled))
      << "the page on holding the fords did not come to rest";
  SaveScreen(settled, "quelmarch-council-page.ppm");
  ClickIn(at_, kTutorialContinue);
  rest();
  Shot gone;
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(settled, s, at_, kTutorialPage) > AreaOf(at_, kTutorialPage) / 2; }, &gone))
      << "the page's continue button did not send it away";
  SaveScreen(gone, "quelmarch-council-after.ppm");
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- Research and spells by hand ----

namespace {

// The first option of the city's techs page, where the armies page has its first option; the done
// badge a research under way puts on it.
constexpr Box kFirstTechOption = kFirstArmyOption;
constexpr Box kTechDoneBadge = {kFirstTechOption.x + 3, kFirstTechOption.y + 31, 26, 18};
// The selections panel (at (516, 585)): the current unit's first spell button.
constexpr Box kFirstSpellButton = {516 + 238, 585 + 99, 34, 34};
// The command panel's lower help line, 35 pixels above its top: it asks where a spell should strike.
constexpr Box kTargetHelpLine = {312, 547 - 35, 400, 20};
// The notices of the world, left above the mini-map.
constexpr Box kResearchNoticeLine = {60, 495, 240, 20};
// Open ground below the city, in the captain's reach.
constexpr Box kGroundBelowCity = {kStartCity.x + 90, kStartCity.y + 215, 20, 10};
// The purple of Mire Bloom's petals on its icon.
constexpr uint32_t kMireBloomPetals = 0xAA6EBE;

// Pixels of the cooldown band's translucent green over a button.
int CooldownBandPixels(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return g > 120 && g > r + 60 && g > b + 60; });
}

}  // namespace

// Twin Fords as a player meets it: the city's techs button opens the techs page, a click there
// starts a research that the page marks as under way and a notice reports done; then the demo's
// key for a captain brings one beside the city and a box dragged over the guard brings up his
// spell. Its quick key (Alt+M) aims it and a click on the ground casts it (the spell's button shows
// the cooldown band); once the spell is ready again, its button aims it and a click casts it again.
TEST_F(QuelmarchXvfbMenu, TheCityResearchesATechAndTheCaptainCastsHisSpellByItsKeyAndItsButton) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const Box city = StartCityIn(home, at_, playerColour_);
  const auto rest = [&] { PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y)); };
  const auto changed = [&](const Shot& from, const Box& box, int part) {
    return [&, box, part](const Shot& s) { return ChangedIn(from, s, at_, box) > AreaOf(at_, box) / part; };
  };

  // The guard walks its rounds around the city, and a figure passing in front of it takes a
  // click meant for the city: clicked again every sixty pictures until its buttons show.
  Shot chosen;
  bool chose = false;
  for (const Clock::time_point until = Deadline(); !chose && Clock::now() < until;) {
    ClickIn(at_, city);
    rest();
    for (int picture = 0; picture < 60 && !chose && Pictures(1, until); ++picture) {
      chosen = GrabScreen();
      chose = chosen.width > 0 && changed(home, CommandSlot(5), 2)(chosen);
    }
  }
  SaveScreen(chosen, "quelmarch-techs-city.ppm");
  ASSERT_TRUE(chose) << "the city showed no techs button";
  ClickIn(at_, CommandSlot(5));
  rest();
  Shot page;
  ASSERT_TRUE(WaitForScreen(changed(chosen, kFirstTechOption, 2), &page)) << "the techs page did not open";
  SaveScreen(page, "quelmarch-techs-page.ppm");
  ClickIn(at_, kFirstTechOption);
  rest();
  Shot running;
  EXPECT_TRUE(WaitForScreen(changed(page, kTechDoneBadge, 3), &running))
      << "the page did not mark the research as under way";
  SaveScreen(running, "quelmarch-techs-running.ppm");
  Shot done;
  EXPECT_TRUE(WaitForScreen(changed(running, kResearchNoticeLine, 10), &done))
      << "no notice told that the research was done";
  SaveScreen(done, "quelmarch-techs-done.ppm");

  // A box over the whole view selects the guard and the captain; its best leader, the captain,
  // gets the buttons, his spell's among them once it may be cast.
  const int button = AreaOf(at_, kFirstSpellButton);
  // Green of the icon's own art, counted before the first cast: a spell still recharging shows at
  // least a line of its band above that.
  int iconGreen = button / 20;
  const auto selectTheGuard = [&](const char* when) {
    FakeMotion(at_.ScreenX(60), at_.ScreenY(40));
    Pictures(2);
    FakeButton(1, true);
    Pictures(2);
    FakeMotion(at_.ScreenX(500), at_.ScreenY(300));
    Pictures(2);
    FakeMotion(at_.ScreenX(960), at_.ScreenY(520));
    Pictures(2);
    FakeButton(1, false);
    rest();
    Shot armed;
    EXPECT_TRUE(WaitForScreen(
        [&](const Shot& s) {
          return PixelsOfHueIn(s, at_, kFirstSpellButton, kMireBloomPetals) >= 10 &&
                 CooldownBandPixels(s, at_, kFirstSpellButton) <= iconGreen;
        },
        &armed))
        << when << ": the captain's spell button did not show ready";
    return armed;
  };
  // Aimed (the help line asks for the target), then cast on open ground: the button shows the
  // cooldown band.
  const auto castOnTheGround = [&](const Shot& armed, const char* how) {
    Shot aiming, cast;
    EXPECT_TRUE(WaitForScreen(changed(armed, kTargetHelpLine, 10), &aiming)) << how << " did not aim the spell";
    ClickIn(at_, kGroundBelowCity);
    rest();
    EXPECT_TRUE(
        WaitForScreen([&](const Shot& s) { return CooldownBandPixels(s, at_, kFirstSpellButton) > button / 5; }, &cast))
        << how << ": the spell was not cast";
    SaveScreen(cast, std::string("quelmarch-spell-cast-by-") + how + ".ppm");
  };
  // The demo's key for a captain brings one to the ground the pointer is on, left of the city.
  PointerTo(at_.ScreenX(kStartCity.x - 60), at_.ScreenY(kStartCity.y + 100));
  Pictures(2);
  Tap(XK_F7, XK_Control_L);
  Pictures(4);
  Shot armed = selectTheGuard("first");
  SaveScreen(armed, "quelmarch-spell-armed.ppm");
  iconGreen = CooldownBandPixels(armed, at_, kFirstSpellButton);
  PointerTo(at_.ScreenX(kGroundBelowCity.x), at_.ScreenY(kGroundBelowCity.y));
  Tap(XK_m, XK_Alt_L);
  castOnTheGround(armed, "key");
  armed = selectTheGuard("after the cooldown");
  // The spell's help stands while the pointer is on its button and goes when the pointer leaves it
  // for the command panel beside it, where the help once stayed over the panel's buttons. The help
  // opens up and left of the pointer, over the selections panel's empty ground.
  const Box helpGround = {640, 600, 90, 60};
  const int helpArea = AreaOf(at_, helpGround);
  PointerTo(at_.ScreenX(kFirstSpellButton.x + 17), at_.ScreenY(kFirstSpellButton.y + 17));
  Shot help;
  EXPECT_TRUE(WaitForScreen(changed(armed, helpGround, 2), &help)) << "the spell's help did not show";
  SaveScreen(help, "quelmarch-spell-help.ppm");
  PointerTo(at_.ScreenX(810), at_.ScreenY(650));
  Shot left;
  EXPECT_TRUE(WaitForScreen([&](const Shot& s) { return ChangedIn(armed, s, at_, helpGround) < helpArea / 20; }, &left))
      << "the spell's help stayed after the pointer left its button";
  // A button that looks ready takes the first click: it was dressed up to a second late, and a
  // click in that second went nowhere.
  ClickIn(at_, kFirstSpellButton);
  PointerTo(at_.ScreenX(kGroundBelowCity.x), at_.ScreenY(kGroundBelowCity.y));
  castOnTheGround(armed, "button");
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- Calling a being up from the demonstone screen ----

namespace {

// The demonstone screen, centred (864 by 420): a Fenwarden player's three unit groups, the
// realm's two and the age's beings, stand side by side from 114 in; the third group's third
// column is the age's god, whose button lies at (54, 116) in the group.
constexpr Box kStoneScreen = {80, 174, 864, 420};
constexpr Box kGodButton = {80 + 114 + 2 * 222 + 54, 174 + 232 + 2 * 44 + 28, 14, 14};
// The mark beside the button that says the essence is there to pay for it.
constexpr Box kGodMark = {kGodButton.x + 16, kGodButton.y, 14, 14};

}  // namespace

// The player's essence (the cheats' key gives 500: none of Twin Fords' demonstones is the
// player's at the start) buys the age's god: the screen opened by its key offers it, its button
// and a click on open ground beside the city call it there, and the screen opened again no longer
// marks it as paid for, 440 of the 500 spent.
TEST_F(QuelmarchXvfbMenu, TheDemonstoneScreensButtonAndAClickOnTheGroundCallTheAgesGodThere) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const auto rest = [&] { PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y)); };
  for (int press = 0; press < 3; ++press) Tap(XK_c, XK_Control_L);
  Tap(XK_d, XK_Alt_L);
  TypeLetters("z");
  Shot offered;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(home, s, at_, kStoneScreen) > AreaOf(at_, kStoneScreen) / 2 &&
               ChangedIn(home, s, at_, kGodMark) > AreaOf(at_, kGodMark) / 4;
      },
      &offered))
      << "the demonstone screen did not open offering the god";
  SaveScreen(offered, "quelmarch-summon-screen.ppm");
  // Open ground left of the city, where no figure of the guard stands, and around it the place
  // the god comes to.
  const Box free = {kStartCity.x - 140, kStartCity.y + 150, 20, 10};
  const Box ground = {free.x - 30, free.y - 70, 80, 90};
  ClickIn(at_, kGodButton);
  rest();
  Shot closed;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, kStoneScreen) < AreaOf(at_, kStoneScreen) / 10; }, &closed))
      << "the god's button did not close the screen";
  ClickIn(at_, free);
  rest();
  Shot called;
  EXPECT_TRUE(WaitForScreen([&](const Shot& s) { return ChangedIn(closed, s, at_, ground) > AreaOf(at_, ground) / 10; },
                            &called))
      << "nothing came where the ground was clicked";
  SaveScreen(called, "quelmarch-summon-called.ppm");
  TypeLetters("z");
  Shot again;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(called, s, at_, kStoneScreen) > AreaOf(at_, kStoneScreen) / 2 &&
               ChangedIn(offered, s, at_, kGodMark) > AreaOf(at_, kGodMark) / 4;
      },
      &again))
      << "the screen opened again still marks the god as paid for";
  SaveScreen(again, "quelmarch-summon-spent.ppm");
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended in the world";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- What a player sees of the city: its portrait and its production box ----

namespace {

// The info panel's portrait inside its frame (the panel at (188, 585), the frame at (10, 49)).
constexpr Box kPortraitPicture = {188 + 13, 585 + 52, 58, 58};
// The production box's body left of the first army option: the box is 124 high, from 30 above the
// option, at least 320 wide and ends at the option's left edge; its description lies below the
// title and cost row.
constexpr Box kProductionBoxBody = {kFirstArmyOption.x - 300, kFirstArmyOption.y - 30 + 42, 270, 56};

// Light pixels of text on a dark ground.
int InkIn(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return std::min({r, g, b}) > 170; });
}

}  // namespace

// The city clicked shows a picture in the info panel's portrait frame, not the panel's bare
// ground; its armies page opened by its key and the first army hovered, the production box
// says what the army is below its name and cost.
TEST_F(QuelmarchXvfbMenu, TheCitysPortraitAndTheProductionBoxsDescriptionShow) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const int bare = ColourCellsIn(home, at_, kPortraitPicture, 20);
  ClickIn(at_, StartCityIn(home, at_, playerColour_));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot chosen;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(home, s, at_, CommandSlot(0)) > AreaOf(at_, CommandSlot(0)) / 2; },
      &chosen))
      << "the click on the city did not show its commands";
  Shot portrait;
  EXPECT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ColourCellsIn(s, at_, kPortraitPicture, 20) >= std::max(bare, 1) + 3; }, &portrait))
      << "the city's portrait frame stays empty";
  SaveScreen(portrait, "quelmarch-city-portrait.ppm");

  TypeLetters("t");
  Shot page;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(chosen, s, at_, kFirstArmyOption) > AreaOf(at_, kFirstArmyOption) / 2; },
      &page))
      << "the city's key did not open its armies page";
  EXPECT_LT(InkIn(page, at_, kProductionBoxBody), 20) << "text stands where the box will be before any hover";
  PointerTo(at_.ScreenX(kFirstArmyOption.x + 26), at_.ScreenY(kFirstArmyOption.y + 26));
  Shot told;
  EXPECT_TRUE(WaitForScreen([&](const Shot& s) { return InkIn(s, at_, kProductionBoxBody) > 60; }, &told))
      << "the production box shows no description";
  SaveScreen(told, "quelmarch-production-box.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- The editor by hand: the map it edits in sight, and a map made in it played ----

namespace {

constexpr Box kEditorMenuLoad = {352 + 40, 169 + 108, 240, 32};  // LevelEditorMenu2.xml, centred: "butt_load"
constexpr Box kLoadMapList = {192 + 20, 149 + 60, 320, 330};     // LoadMapMenu.xml, centred: "maplist"
constexpr Box kLoadMapLoad = {192 + 380, 149 + 410, 200, 40};    // its "butt_save", which loads
Box LoadMapLine(int line) { return {kLoadMapList.x + 10, kLoadMapList.y + 4 + 18 * line, 200, 14}; }
// The world between the editor's panel and its pane.
constexpr Box kEditorView = {40, 60, 720, 680};
constexpr Box kEditorCharacters = {680, 8, 108, 24};  // EditorPanel.xml's "radio_characters"
// CharacterPane.xml: the first army type, and the owner list's second line, the first side
// (neutral comes first).
constexpr Box kFirstArmyType = {784 + 14, 48 + 76, 150, 14};
constexpr Box kArmySideOne = {784 + 14, 48 + 340 + 18, 150, 14};
constexpr Box kArmySpot = {400, 560, 1, 1};

}  // namespace

// The editor shows the map it edits: Twin Fords loaded from its file menu shows its river, and on
// a new map each city and the army show where they are clicked down. The new map, with a city
// for each of two sides, is saved, offered in the skirmish list and played: the world shows the
// player's city and the computer's.
TEST_F(QuelmarchXvfbMenu, TheEditorShowsTheMapItEditsAndAMapMadeInItPlaysAsASkirmish) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  const auto rest = [&] { PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y)); };

  // Twin Fords through the editor's file menu: the river runs through the map's middle, where
  // the editor opens.
  ClickIn(at_, kEditorButton);
  MovePointerAway();
  Shot shot;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, menu_, at_, kEditorMenuLoad) > AreaOf(at_, kEditorMenuLoad) / 2; },
      &shot))
      << "no editor menu after the editor button";
  ASSERT_TRUE(SettledIn(kEditorMenuLoad, &shot)) << "the editor menu did not settle";
  const Shot fileMenu = shot;
  ClickIn(at_, kEditorMenuLoad);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, fileMenu, at_, kLoadMapList) > AreaOf(at_, kLoadMapList) / 4; }, &shot))
      << "no load screen after the load button";
  ASSERT_TRUE(SettledIn(kLoadMapList, &shot)) << "the load screen did not settle";
  ClickIn(at_, LoadMapLine(MapLineOf("TwinFords")));
  MovePointerAway();
  ASSERT_TRUE(SettledIn(kLoadMapList, &shot)) << "the load screen did not settle after the choice";
  const Shot chosen = shot;
  ClickIn(at_, kLoadMapLoad);
  rest();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, chosen, at_, kEditorPanel) > AreaOf(at_, kEditorPanel) / 2 &&
               WaterPixelsIn(s, at_, kEditorView) > AreaOf(at_, kEditorView) / 20;
      },
      &shot))
      << "the editor shows no river on Twin Fords";
  SaveScreen(shot, "quelmarch-editor-twin-fords.ppm");
  const Shot twinFords = shot;
  ClickIn(at_, kEditorMenuButton);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) { return ChangedIn(s, twinFords, at_, kEditorMenuQuit) > AreaOf(at_, kEditorMenuQuit) / 2; },
      &shot))
      << "no editor menu over Twin Fords";
  ASSERT_NO_FATAL_FAILURE(QuitTheEditor(shot));

  // A new map: the cities are checked where they were clicked down by the map's own steps; the
  // army of the first side placed from the characters' pane shows where it was clicked, the
  // pointer gone from there.
  const std::string name = "woldmark";  // lower case sorts after the game's titles
  ASSERT_NO_FATAL_FAILURE(MakeAMapInTheEditor(name, [&] {
    Shot pane;
    const Shot before = GrabScreen();
    ClickIn(at_, kEditorCharacters);
    rest();
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) { return ChangedIn(s, before, at_, kEditorPane) > AreaOf(at_, kEditorPane) / 10; }, &pane))
        << "no characters pane";
    ASSERT_TRUE(SettledIn(kEditorPane, &pane)) << "the characters pane did not settle";
    ClickIn(at_, kFirstArmyType);
    ClickIn(at_, kArmySideOne);
    rest();
    ASSERT_TRUE(SettledIn({kEditorPane, Around(kArmySpot)}, &pane, kWorldMoving)) << "the army's choice did not settle";
    ClickIn(at_, kArmySpot);
    rest();
    // An army's figures are small beside a city: a few dozen pixels of them are enough.
    Shot placed;
    const bool shown = WaitForScreen(
        [&](const Shot& s) {
          return ChangedIn(s, pane, at_, Around(kArmySpot), 24) > AreaOf(at_, Around(kArmySpot)) / 200;
        },
        &placed);
    SaveScreen(placed, "quelmarch-editor-new-map-objects.ppm");
    ASSERT_TRUE(shown) << "the army placed does not show where it was clicked";
  }));

  Shot world;
  ASSERT_NO_FATAL_FAILURE(SkirmishFromTheMenu(static_cast<int>(GameMaps().size()), &world, [] {}));
  rest();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return PixelsOfHueIn(s, at_, kStartCity, playerColour_) >= 300 &&
               PixelsOfHueIn(s, at_, kWalkwayComputerCity, enemyColour_) >= 300;
      },
      &world))
      << "the made map's world does not show the player's city and the computer's beside it";
  SaveScreen(world, "quelmarch-editor-made-map-played.ppm");
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(world, "quelmarch-editor-made-map-played"));
}

// ---- The network lobby and the text fields by hand ----

namespace {

constexpr Box kAboveTheScreens = {40, 40, 200, 100};           // black beside a box, a backdrop beside none
constexpr Box kProtocolLan = {272 + 40, 184 + 156, 26, 26};    // MultiplayerProtocol.xml, centred: "radio_tcpiplan"
constexpr Box kProtocolJoin = {272 + 40, 184 + 290, 180, 40};  // its "butt_join"
constexpr Box kFirstGame = {272 + 44, 174 + 64, 392, 18};  // MultiplayerEnumGames.xml, centred: the list's first line
constexpr Box kEmptyGames = {272 + 44, 174 + 200, 392, 100};  // lines no game fills
constexpr Box kChatBox = {620, 650, 380, 32};                 // SideSelection.xml's "chat_box"
constexpr Box kChatList = {620, 440, 380, 200};               // its "list_chat"

}  // namespace

// Two programs meet as two players would, with the mouse and the keys only: the host creates a
// game on the local network, the second program's search finds it and joins it, a line typed
// in the joiner's chat arrives on the host's screen, both start the game, and the joiner leaves
// it while the host plays on.
class QuelmarchXvfbLobby : public QuelmarchXvfbNet {
protected:
  void TapOn(Program* p, KeySym key) {
    OnDisplay on(p->display);
    FakeKey(key, true);
    p->presents.Wait(2, Deadline());
    FakeKey(key, false);
    p->presents.Wait(2, Deadline());
  }
  void TypeOn(Program* p, const std::string& letters) {
    for (const char c : letters) TapOn(p, XStringToKeysym(std::string(1, c).c_str()));
  }
  // In the world both players have started: a line typed by the joiner reaches the host.
  void ChatInTheWorld();
  // The joiner quits the world; the host is told by name and plays on.
  void JoinerLeaves();
  bool Boxed(Program* p) {
    return Shows(
        p,
        [&](const Shot& s) {
          return BlackPixelsIn(s, p->at, kAboveTheScreens) > AreaOf(p->at, kAboveTheScreens) * 9 / 10;
        },
        20);
  }
  // Main menu, multiplayer and the player's name typed into the box that has the keys: true
  // once the protocol screen stands. A click during the opening movie only ends the movie.
  bool ToTheProtocolScreen(Program* p, const std::string& name) {
    {
      OnDisplay on(p->display);
      NoKeyRepeat();
    }
    bool shown = false;
    for (const Clock::time_point until = Deadline(); !shown && Clock::now() < until;) {
      Click(p, kMultiplayerButton);
      shown = Boxed(p);
    }
    if (!shown) return false;
    TypeOn(p, name);
    Click(p, kProtocolLan);
    return true;
  }
};

TEST_F(QuelmarchXvfbLobby, TwoPlayersMeetOnTheLocalNetworkChatStartChatInTheWorldAndOneLeaves) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  patience_ = std::chrono::seconds(420);
  joiner_.display = server_.Start(Deadline());
  ASSERT_FALSE(joiner_.display.empty()) << "no second virtual server";
  host_.home = home_ + "/host";
  joiner_.home = home_ + "/joiner";
  ASSERT_NO_FATAL_FAILURE(Launch(&host_, {}));
  ASSERT_NO_FATAL_FAILURE(Launch(&joiner_, {}));
  ASSERT_TRUE(Watch(&host_)) << "the host's window";
  ASSERT_TRUE(Watch(&joiner_)) << "the joiner's window";

  // The host: the local network, Enter creates, the game's name and Enter, Twin Fords and Enter.
  ASSERT_TRUE(ToTheProtocolScreen(&host_, "ysolde")) << "the host's protocol screen\n" << host_.Log();
  TapOn(&host_, XK_Return);
  ASSERT_TRUE(Boxed(&host_)) << "the game name screen";
  TypeOn(&host_, "fordmoot");
  TapOn(&host_, XK_Return);
  ASSERT_TRUE(Shows(
      &host_, [&](const Shot& s) { return BlackPixelsIn(s, host_.at, kAboveTheScreens) == 0; }, 40))
      << "no map selection";
  Click(&host_, {kMapList.x + 10, kMapList.y + 4 + 24 * MapLineOf("TwinFords"), 200, 24});
  TapOn(&host_, XK_Return);
  // Hosted on the game's port: a search finds the game with its one player.
  ASSERT_EQ(AwaitPlayersOfGame("fordmoot", 1, Deadline()), 1) << "the local-network host opened no port\n"
                                                              << host_.Log();

  // The joiner: the local network and join; the search's list shows the game, which is joined.
  const Shot alone = Grab(&host_);
  ASSERT_TRUE(ToTheProtocolScreen(&joiner_, "brannoc")) << "the joiner's protocol screen\n" << joiner_.Log();
  Click(&joiner_, kProtocolJoin);
  ASSERT_TRUE(Shows(
      &joiner_,
      [&](const Shot& s) {
        const uint32_t back = s.at(joiner_.at.ScreenX(kEmptyGames.x + 20), joiner_.at.ScreenY(kEmptyGames.y + 20));
        return UnlikeIn(s, joiner_.at, kFirstGame, back) > 30;
      },
      100))
      << "the join list found no game";
  int players = PlayersOfGame("fordmoot");
  for (int attempt = 0; attempt < 5 && players != 2; ++attempt) {
    Click(&joiner_, kFirstGame);
    TapOn(&joiner_, XK_Return);
    for (int wait = 0; wait < 10 && (players = PlayersOfGame("fordmoot")) != 2; ++wait)
      joiner_.presents.Wait(5, Deadline());
  }
  ASSERT_EQ(players, 2) << "the joiner did not join\n" << joiner_.Log();

  // A line typed in the joiner's chat and sent with Enter shows in the host's chat list, after
  // the line that tells of the join.
  Shot before;
  ASSERT_TRUE(Shows(
      &host_,
      [&](const Shot& s) {
        before = s;
        return ChangedIn(s, alone, host_.at, kChatList) > 40;
      },
      200))
      << "the host's chat never told of the join";
  Click(&joiner_, kChatBox);
  TypeOn(&joiner_, "hail");
  TapOn(&joiner_, XK_Return);
  Shot arrived;
  ASSERT_TRUE(Shows(
      &host_,
      [&](const Shot& s) {
        arrived = s;
        return ChangedIn(s, before, host_.at, kChatList) > 40;
      },
      200))
      << "the chat line never reached the host";
  SaveScreen(arrived, "quelmarch-lobby-chat-on-the-host.ppm");
  SaveScreen(Grab(&joiner_), "quelmarch-lobby-chat-on-the-joiner.ppm");

  ASSERT_TRUE(TakeRow(&joiner_, &host_, kSideRow1)) << "the host never saw the joiner take the second row";
  ASSERT_TRUE(TakeRow(&host_, &joiner_, kSideRow0)) << "the joiner never saw the host take the first row";
  ASSERT_NO_FATAL_FAILURE(ReadyAndStart());
  ASSERT_NO_FATAL_FAILURE(ChatInTheWorld());
  ASSERT_NO_FATAL_FAILURE(JoinerLeaves());
}

// A field's old text is selected as it takes the keys, so typing replaces it; one Enter confirms
// the name, one Escape leaves the map selection.
TEST_F(QuelmarchXvfbMenu, TypingReplacesAFieldsOldTextAndOnePressOfEnterOrEscapeAnswers) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  ClickIn(at_, kSkirmishButton);
  Shot name;
  ASSERT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, kBox) > AreaOf(at_, kBox) / 4; }, &name))
      << "no name box";
  TypeLetters("ysolde");
  Tap(XK_Return);
  Shot maps;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, menu_, at_, kQuitButton) > AreaOf(at_, kQuitButton) / 4 &&
               ChangedIn(s, name, at_, kBox) > AreaOf(at_, kBox) / 4;
      },
      &maps))
      << "one Enter did not lead on to the map selection";
  EXPECT_NE(ReadWholeFile(home_ + "/config/registry-current-user.txt").find("\"playerName\"=sz:\"ysolde\""),
            std::string::npos)
      << "the typed name did not replace the old one";
  Tap(XK_Escape);
  MovePointerAway();  // off the skirmish button, which would stay lit
  Shot back;
  EXPECT_TRUE(WaitForTheMenu(&back)) << "one Escape did not lead back from the map selection";
  SaveScreen(back, "quelmarch-escape-from-the-map-selection.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- The campaigns and the series, reached from the main menu ----

namespace {
constexpr Box kSelectHuman = {232, 220, 260, 60};   // CampaignSelectMenu.xml's "butt_human"
constexpr Box kChapterBattle = {620, 90, 374, 30};  // CampaignMenu.xml's "butt_episode_battle0"
constexpr Box kChapterTitle = {30, 40, 964, 40};    // its "str_chap1"
constexpr Box kCutSceneFoot = {0, 748, 1024, 20};   // below the subtitles, cleared to black
}  // namespace

void QuelmarchXvfbMenu::IntoACampaignsCutScene(const Box& choice, Shot* cutScene,
                                               const std::function<void()>& onSelect) {
  menu_ = Settled();
  ASSERT_GT(menu_.width, 0) << "the menu did not settle";
  ClickIn(at_, kCampaignButton);
  Shot select;
  ASSERT_TRUE(
      WaitForScreen([&](const Shot& s) { return ChangedIn(s, menu_, at_, choice) > AreaOf(at_, choice) / 2; }, &select))
      << "no campaign select screen after the campaign button";
  MovePointerAway();
  ASSERT_TRUE(SettledIn(choice, &select)) << "the campaign select screen did not settle";
  if (onSelect) {
    ASSERT_NO_FATAL_FAILURE(onSelect());
    MovePointerAway();
    ASSERT_TRUE(SettledIn(choice, &select)) << "the campaign select screen did not settle after its choice";
  }
  SaveScreen(select, "quelmarch-campaign-select.ppm");
  ClickIn(at_, choice);
  MovePointerAway();
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, select, at_, choice) > AreaOf(at_, choice) / 2 &&
               UnlikeIn(s, at_, kCutSceneFoot, 0x000000) < AreaOf(at_, kCutSceneFoot) / 50;
      },
      cutScene))
      << "no cut scene on the first visit";
  SaveScreen(*cutScene, "quelmarch-campaign-cutscene.ppm");
}

void QuelmarchXvfbMenu::SkipTheCutScene(const Shot& cutScene, const Box& screen, Shot* shown) {
  Tap(XK_Escape);
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return ChangedIn(s, cutScene, at_, screen) > AreaOf(at_, screen) / 4 &&
               UnlikeIn(s, at_, kCutSceneFoot, 0x000000) > AreaOf(at_, kCutSceneFoot) / 2;
      },
      shown))
      << "Escape did not end the cut scene";
  ASSERT_TRUE(SettledIn(screen, shown)) << "the screen under the cut scene did not settle";
}

// The main menu's campaign button leads to the choice of the campaigns; the human campaign's
// first visit plays its opening cut scene, which Escape skips for the chapter screen, and the
// chapter's first battle button starts that battle.
TEST_F(QuelmarchXvfbMenu, TheCampaignChoiceLeadsThroughTheOpeningToAChapterWhoseBattleStarts) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  Shot cutScene;
  ASSERT_NO_FATAL_FAILURE(IntoACampaignsCutScene(kSelectHuman, &cutScene));
  Shot chapter;
  ASSERT_NO_FATAL_FAILURE(SkipTheCutScene(cutScene, kChapterBattle, &chapter));
  SaveScreen(chapter, "quelmarch-campaign-chapter.ppm");
  const uint32_t beside = chapter.at(at_.ScreenX(kChapterTitle.x + kChapterTitle.width - 4),
                                     at_.ScreenY(kChapterTitle.y + kChapterTitle.height / 2));
  EXPECT_GT(UnlikeIn(chapter, at_, kChapterTitle, beside), 50) << "the chapter shows no title";
  const size_t logAt = MemoryLog().size();
  ClickIn(at_, kChapterBattle);
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot battle;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot& s) {
        return LoadedSince(logAt) && ChangedIn(s, chapter, at_, kChapterBattle) > AreaOf(at_, kChapterBattle) / 2;
      },
      &battle))
      << "the chapter's battle did not load";
  ASSERT_TRUE(WorldSettled(&battle)) << "the campaign battle's picture did not settle";
  SaveScreen(battle, "quelmarch-campaign-battle.ppm");
  EXPECT_TRUE(ShowsGround(battle, at_)) << "no ground in the campaign's first battle";
  const std::string memory = MemoryLog().substr(logAt);
  EXPECT_EQ(memory.find("Begin ActualCloseMainGame()"), std::string::npos) << memory;
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- Name bars ----

namespace {

// Pixels of the gold that frames the HUD's boxes, the name bar's among them.
int FrameGoldIn(const Shot& shot, const Placement& at, const Box& box) {
  return PixelsWhere(shot, at, box, [](int r, int g, int b) {
    return std::abs(r - 200) < 40 && std::abs(g - 160) < 40 && std::abs(b - 80) < 45;
  });
}

}  // namespace

// The pointer resting on a figure of the guard beside the city shows the army's name in a framed
// bar over it, and the bar goes when the pointer leaves. Selected by a click, the army shows its
// bar again once the pointer moves on it.
TEST_F(QuelmarchXvfbMenu, TheNameBarShowsOverTheArmyUnderThePointerSelectedOrNot) {
  if (!HasTwinFords()) GTEST_SKIP() << "the game folder has no Twin Fords";
  Shot home;
  Box figure;
  ASSERT_NO_FATAL_FAILURE(AtTheCityBesideAFigure(&home, &figure));
  const Box over = {figure.x + figure.width / 2 - 100, figure.y - 90, 200, 90 + figure.height / 2};
  const int before = FrameGoldIn(home, at_, over);
  const auto barShown = [&](const Shot& s) { return FrameGoldIn(s, at_, over) >= before + 40; };
  const auto barGone = [&](const Shot& s) { return FrameGoldIn(s, at_, over) < before + 10; };
  const int x = at_.ScreenX(figure.x + figure.width / 2), y = at_.ScreenY(figure.y + figure.height / 2);

  PointerTo(x, y);
  Shot hovered;
  ASSERT_TRUE(WaitForScreen(barShown, &hovered)) << "no name bar over the figure under the pointer";
  SaveScreen(hovered, "quelmarch-namebar-hovered.ppm");
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot left;
  ASSERT_TRUE(WaitForScreen(barGone, &left)) << "the name bar stayed after the pointer left";

  ClickIn(at_, figure);
  Pictures(2);
  PointerTo(x + 1, y + 1);
  Shot selected;
  ASSERT_TRUE(WaitForScreen(barShown, &selected)) << "no name bar over the selected army under the pointer";
  SaveScreen(selected, "quelmarch-namebar-selected.ppm");
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// ---- The main menu's campfire, the chat line in the world ----

namespace {
// Right of the tutorial button, over the campfire of the menu's backdrop scene: its flames and
// smoke, and nothing of the buttons.
constexpr Box kCampfire = {606, 370, 40, 105};
// Grass right of the fire, clear of its flames and smoke: green only once the backdrop's scene
// is drawn, and not in the pictures shown before the menu (the logo's colours).
constexpr Box kGrassBesideTheFire = {670, 380, 40, 20};
// A flame's yellow-orange: grass, path and stones are all far darker in red.
int FlamePixelsIn(const Shot& s, const Placement& at) {
  return PixelsWhere(s, at, kCampfire, [](int r, int g, int b) { return r >= 200 && g >= 120 && b <= 150; });
}
bool BackdropShown(const Shot& s, const Placement& at) {
  const int grass =
      PixelsWhere(s, at, kGrassBesideTheFire, [](int r, int g, int b) { return g > r + 20 && g > b + 20; });
  return grass > AreaOf(at, kGrassBesideTheFire) * 3 / 4;
}
}  // namespace

// The campfire behind the main menu's buttons burns: flames show over its sticks, and they move
// from one picture to the next while the rest of the backdrop stands. Only pictures of the menu's
// own backdrop count: the logo shown before it has a patch of orange where the fire stands.
TEST_F(QuelmarchXvfbMenu, TheMainMenusCampfireBurnsAndFlickers) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  MovePointerAway();
  Shot backdrop;
  const bool shown = WaitForScreen([&](const Shot& s) { return BackdropShown(s, at_); }, &backdrop);
  ASSERT_TRUE(shown) << "the menu's backdrop never showed";
  // Pictures enough for the backdrop's still part to be kept and put back under the flames.
  ASSERT_TRUE(Pictures(4));
  const int enough = AreaOf(at_, kCampfire) / 40;
  Shot first;
  const bool burning =
      WaitForScreen([&](const Shot& s) { return BackdropShown(s, at_) && FlamePixelsIn(s, at_) > enough; }, &first);
  SaveScreen(first, "quelmarch-campfire.ppm");
  ASSERT_TRUE(burning) << "no flames over the campfire: " << FlamePixelsIn(first, at_) << " flame pixels";
  bool flickers = false;
  Shot later;
  for (const Clock::time_point until = Deadline(); !flickers && Pictures(2, until);) {
    later = GrabScreen();
    flickers = later.width > 0 && BackdropShown(later, at_) && FlamePixelsIn(later, at_) > enough &&
               ChangedIn(first, later, at_, kCampfire, 24) > enough;
  }
  SaveScreen(later, "quelmarch-campfire-later.ppm");
  EXPECT_TRUE(flickers) << "the flames stand still";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

// Back from a game, the campfire burns again at once. The game's clock starts again on the way
// out; the fire lit as the game ends must not wait as long as the game lasted for its start to
// come round again. The game runs five times as many pictures as the fire is given to show.
TEST_F(QuelmarchXvfbMenu, TheMainMenusCampfireBurnsAgainAtOnceAfterAGame) {
  Shot world;
  ASSERT_NO_FATAL_FAILURE(EnterTheWorld(&world));
  ASSERT_TRUE(Pictures(300)) << "the game stopped showing pictures";
  ASSERT_NO_FATAL_FAILURE(LeaveTheGame(world, "quelmarch-campfire-game"));
  MovePointerAway();
  const int enough = AreaOf(at_, kCampfire) / 40;
  Shot first;
  bool burning = false;
  for (int picture = 0; picture < 60 && !burning && Pictures(1); ++picture) {
    first = GrabScreen();
    burning = first.width > 0 && BackdropShown(first, at_) && FlamePixelsIn(first, at_) > enough;
  }
  SaveScreen(first, "quelmarch-campfire-after-game.ppm");
  ASSERT_TRUE(burning) << "no flames over the campfire within 60 pictures of the menu's return: "
                       << FlamePixelsIn(first, at_) << " flame pixels";
  bool flickers = false;
  Shot later;
  for (int pictures = 0; pictures < 30 && !flickers && Pictures(2); ++pictures) {
    later = GrabScreen();
    flickers =
        later.width > 0 && FlamePixelsIn(later, at_) > enough && ChangedIn(first, later, at_, kCampfire, 24) > enough;
  }
  SaveScreen(later, "quelmarch-campfire-after-game-later.ppm");
  EXPECT_TRUE(flickers) << "the flames stand still";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}

namespace {
// MultiplayerChatMenu.xml: the middle rows inside the frame of its "edit_msg", and the left of
// line n's backdrop ("icon_msg<n>"), where its text begins. Both are near black inside.
constexpr Box kWorldLineBox = {40, 40 + 199, 360, 6};
Box WorldChatLine(int n) { return {8 + 20, 40 + 7 + 20 * n, 60, 12}; }
int NearBlackPixelsIn(const Shot& s, const Placement& at, const Box& box) {
  return PixelsWhere(s, at, box, [](int r, int g, int b) { return std::max({r, g, b}) < 20; });
}
}  // namespace

// Enter opens the line box, Enter sends the line and closes it, Escape closes it and sends
// nothing: the line cancelled never takes a row on the host.
void QuelmarchXvfbLobby::ChatInTheWorld() {
  Shot world;  // the joiner's last picture before the first line box
  const auto lineBoxShown = [&](const Shot& s) {
    return NearBlackPixelsIn(s, joiner_.at, kWorldLineBox) > AreaOf(joiner_.at, kWorldLineBox) * 3 / 4 &&
           ChangedIn(s, world, joiner_.at, kWorldLineBox) > AreaOf(joiner_.at, kWorldLineBox) / 2;
  };
  const auto noLineBoxOn = [](const Program& p, const Shot& s) {
    return NearBlackPixelsIn(s, p.at, kWorldLineBox) < AreaOf(p.at, kWorldLineBox) / 10;
  };
  const auto lineBoxGone = [&](const Shot& s) { return noLineBoxOn(joiner_, s); };
  Shot hostWorld;  // the host's picture before any line
  const auto hostShowsLine = [&](int n, const Shot& s) {
    const Box line = WorldChatLine(n);
    // The line's box is dark only round its letters, which cover most of its first 60 pixels.
    return ChangedIn(s, hostWorld, host_.at, line) > AreaOf(host_.at, line) / 4 &&
           NearBlackPixelsIn(s, host_.at, line) > AreaOf(host_.at, line) / 20;
  };
  // The ground under the box may hold a shadow or the edge of the fog: a tenth of it dark is the
  // world, three quarters the box.
  for (Program* p : {&host_, &joiner_}) {
    const bool inWorld = Shows(
        p,
        [&](const Shot& s) {
          world = s;
          return ShowsGround(s, p->at) && noLineBoxOn(*p, s);
        },
        600);
    SaveScreen(world, p == &host_ ? "quelmarch-world-chat-host-world.ppm" : "quelmarch-world-chat-joiner-world.ppm");
    ASSERT_TRUE(inWorld) << "no world without a line box\n" << p->Log();
  }
  hostWorld = Grab(&host_);
  TapOn(&joiner_, XK_Return);
  Shot opened;
  const bool shown = Shows(
      &joiner_,
      [&](const Shot& s) {
        opened = s;
        return lineBoxShown(s);
      },
      40);
  SaveScreen(opened, "quelmarch-world-chat-line-box.ppm");
  ASSERT_TRUE(shown) << "Enter opened no line box";
  TypeOn(&joiner_, "ahoy");
  SaveScreen(Grab(&joiner_), "quelmarch-world-chat-typing.ppm");
  TapOn(&joiner_, XK_Return);
  Shot arrived;
  const bool reached = Shows(
      &host_,
      [&](const Shot& s) {
        arrived = s;
        return hostShowsLine(0, s);
      },
      200);
  SaveScreen(arrived, "quelmarch-world-chat-on-the-host.ppm");
  ASSERT_TRUE(reached) << "the line never reached the host";
  EXPECT_TRUE(Shows(&joiner_, lineBoxGone, 40)) << "the line box stayed open after Enter sent the line";

  TapOn(&joiner_, XK_Return);
  ASSERT_TRUE(Shows(&joiner_, lineBoxShown, 40)) << "Enter opened no second line box";
  // The cancelled line is long and the next one short: sent by mistake, the cancelled one would
  // reach the host first and take the second row, its box far wider than the short line's.
  TypeOn(&joiner_, "naynaynaynaynaynay");
  TapOn(&joiner_, XK_Escape);
  EXPECT_TRUE(Shows(&joiner_, lineBoxGone, 40)) << "Escape left the line box open";
  TapOn(&joiner_, XK_Return);
  ASSERT_TRUE(Shows(&joiner_, lineBoxShown, 40)) << "Enter opened no line box after Escape";
  TypeOn(&joiner_, "aye");
  TapOn(&joiner_, XK_Return);
  Shot second;
  ASSERT_TRUE(Shows(
      &host_,
      [&](const Shot& s) {
        second = s;
        return hostShowsLine(1, s);
      },
      200))
      << "the line after the cancelled one never reached the host";
  SaveScreen(second, "quelmarch-world-chat-second-line.ppm");
  const Box beyondTheShortLine = {WorldChatLine(1).x + 122, WorldChatLine(1).y, 60, 12};
  EXPECT_LT(NearBlackPixelsIn(second, host_.at, beyondTheShortLine),
            NearBlackPixelsIn(hostWorld, host_.at, beyondTheShortLine) + AreaOf(host_.at, beyondTheShortLine) / 20)
      << "the second row is as long as the line Escape cancelled";
  EXPECT_FALSE(hostShowsLine(2, second)) << "the line Escape cancelled was sent as well";
}

namespace {
// MessageBox.xml, centred: its "str_message", one line of the plain face in the middle.
constexpr Box kBoxMessage = {272 + 20, 264 + 56, 440, 110};

// The width of the white letters in a box of the picture, in the layout's pixels; 0 without any.
int LetterWidthIn(const Shot& s, const Placement& at, const Box& box) {
  int left = s.width, right = -1;
  for (int y = at.ScreenY(box.y); y < at.ScreenY(box.y + box.height); ++y)
    for (int x = at.ScreenX(box.x); x < at.ScreenX(box.x + box.width); ++x) {
      const uint32_t p = s.at(x, y);
      if (std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 170) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  return right > left ? (right - left + 1) * 1024 / at.width : 0;
}
}  // namespace

// The joiner leaves as a player does, by the in-game menu's quit and a yes to its question. The
// host's box names him: its message is as wide as the English notice with his name, not with
// another's or none. Once the box is answered the host's game runs on: its gold keeps coming in.
void QuelmarchXvfbLobby::JoinerLeaves() {
  const Shot world = Grab(&joiner_);
  TapOn(&joiner_, XK_Escape);
  Shot menu;
  ASSERT_TRUE(Shows(
      &joiner_,
      [&](const Shot& s) {
        menu = s;
        return ChangedIn(s, world, joiner_.at, kInGameMenuBox) > AreaOf(joiner_.at, kInGameMenuBox) / 2;
      },
      40))
      << "no in-game menu after Escape";
  Click(&joiner_, kInGameQuit);
  ASSERT_TRUE(Shows(
      &joiner_,
      [&](const Shot& s) {
        return ChangedIn(s, menu, joiner_.at, kQuestionBesideMenu) > AreaOf(joiner_.at, kQuestionBesideMenu) / 2;
      },
      40))
      << "no question after the in-game quit";
  const Shot playing = Grab(&host_);
  Click(&joiner_, kYesButton);

  // The peer's time-out bounds the wait where the joiner's farewell is lost.
  Shot told;
  const bool shown = Shows(
      &host_,
      [&](const Shot& s) {
        told = s;
        return ChangedIn(s, playing, host_.at, kBox) > AreaOf(host_.at, kBox) / 2 &&
               LetterWidthIn(s, host_.at, kBoxMessage) > 0;
      },
      3000);
  SaveScreen(told, "quelmarch-lobby-left-on-the-host.ppm");
  ASSERT_TRUE(shown) << "the host was never told that the joiner left\n" << host_.Log();
  // Measured again once it stands: a box still fading in shows fewer letters.
  ASSERT_TRUE(host_.presents.Wait(10, Deadline()));
  told = Grab(&host_);
  SaveScreen(told, "quelmarch-lobby-left-on-the-host.ppm");
  const int drawn = LetterWidthIn(told, host_.at, kBoxMessage);
  const std::string folder = std::filesystem::path(exe_).parent_path().string();
  const std::string left = EnglishText(folder, "[SHASLEFTTHEGAME]"), why = EnglishText(folder, "[AITAKEOVER]");
  ASSERT_NE(left.find("%s"), std::string::npos) << "no English text for a player's leaving";
  const auto widthFor = [&](const std::string& name) {
    std::string text = left;
    text.replace(text.find("%s"), 2, name);
    return TextWidthInFace(folder + "/Fonts/DejaVuSans14.xml", text + " " + why);
  };
  const int joiner = widthFor("brannoc"), host = widthFor("ysolde");
  std::printf("left notice: %d pixels drawn, %d with the joiner's name, %d with the host's\n", drawn, joiner, host);
  // The letters' ink lies inside their cells, a few pixels short of the line's two ends: the
  // host's name, a letter shorter, falls below this range, and no name further still.
  ASSERT_LT(host, joiner - 10) << "the names are too alike in width to tell apart";
  EXPECT_LE(drawn, joiner) << "the notice names another player";
  EXPECT_GT(drawn, joiner - 10) << "the notice names another player, or nobody";

  Click(&host_, kBoxOk);
  Shot on;
  ASSERT_TRUE(Shows(
      &host_,
      [&](const Shot& s) {
        on = s;
        return ChangedIn(s, told, host_.at, kBox) > AreaOf(host_.at, kBox) / 2;
      },
      100))
      << "the box stayed after its button";
  // Two steps of the gold count once the box is gone: the game's clock runs on.
  for (int step = 0; step < 2; ++step) {
    const Shot was = on;
    ASSERT_TRUE(Shows(
        &host_,
        [&](const Shot& s) {
          on = s;
          return ChangedIn(s, was, host_.at, kGoldCount, 48) > 4;
        },
        3000))
        << "the host's gold stood still after the joiner left";
  }
  SaveScreen(on, "quelmarch-lobby-host-plays-on.ppm");
  EXPECT_TRUE(ShowsGround(on, host_.at)) << "the host left the world";
  EXPECT_EQ(waitpid(host_.pid, nullptr, WNOHANG), 0) << "the host ended";
}

// ---- The trial of the hill played to its time ----

namespace {

constexpr Box kDifficultyDrop = {442, 480, 250, 26};  // CampaignSelectMenu.xml's "drop_difficulty"
// The trial's map is 72 cells a side: the player's town west of the middle, the hill's stone
// north of it.
constexpr int kTrialCells = 72;
constexpr int kTrialTownX = 22, kTrialTownY = 36, kTrialStoneX = 36, kTrialStoneY = 26;
// The map's far north-west corner, well away from the town, the stone and the computer's lair and
// village, where a reserve stands idle.
constexpr int kReserveX = 2, kReserveY = 69;
// The town's armies page lists its armies from the bottom up, in the order of its production
// list.
enum TownArmy { kSpearman = 0, kBowman = 1, kBogGiant = 4, kCaptain = 5 };
Box ArmyOption(int n) {
  return {kFirstArmyOption.x, kFirstArmyOption.y - 56 * n, kFirstArmyOption.width, kFirstArmyOption.height};
}
// The middle of the picture, where the camera a click on the mini-map moves puts that point.
constexpr Box kPictureMiddle = {560, 350, 1, 1};
// The end's boxes, their inside one dark colour: the campaign's defeat box (CampaignDefeatClickMenu.xml,
// centred) and the notice with the game's reason (VictoryDefeatClickMeMenu.xml, centred).
constexpr uint32_t kBoxInside = 0x2F2418;
constexpr Box kDefeatBoxInside = {312 + 8, 304 + 50, 60, 60};
// Its heading: the box the game shows while it saves stands where the defeat box does, with no
// heading.
constexpr Box kDefeatBoxHeading = {312 + 20, 304 + 16, 360, 40};
constexpr Box kNoticeEdge = {272 + 14, 234 + 40, 24, 150};     // inside the notice, outside the defeat box
constexpr Box kNoticeReason = {272 + 20, 234 + 150, 440, 40};  // its "str_reason"
// A point of the world well beside both boxes, where the defeat box's "click anywhere" is tried.
constexpr Box kBesideTheBoxes = {120, 120, 1, 1};

bool Dark(const Shot& s, const Placement& at, const Box& box) {
  return UnlikeIn(s, at, box, kBoxInside) < AreaOf(at, box) / 10;
}
bool ShowsTheNotice(const Shot& s, const Placement& at) {
  return Dark(s, at, kNoticeEdge) && Dark(s, at, kDefeatBoxInside);
}
bool ShowsTheDefeatBox(const Shot& s, const Placement& at) {
  return Dark(s, at, kDefeatBoxInside) && !Dark(s, at, kNoticeEdge) && InkIn(s, at, kDefeatBoxHeading) > 20;
}

// The width of the notice's reason line in the layout's pixels (its white letters on the box's
// dark inside); 0 without letters.
int ReasonWidth(const Shot& s, const Placement& at) { return LetterWidthIn(s, at, kNoticeReason); }

}  // namespace

// The first trial of the series as a player meets it: chosen from the main menu at the easy
// difficulty, played at the fastest speed ("+" three times). A player who knows that a side with
// no army and no building left loses at once sends the two spearmen the trial starts with to a
// far corner by a right click on the mini-map, where they stand idle, away from the fighting and
// from the computer's bases, and so keep the side in the game whatever the battles make of the
// town and the stone. The town trains bowmen first, who fill its garrison, then the two bog
// giants and two captains the side may have, then bowmen and spearmen. Four and a half game
// minutes in, the army beside the town goes to the hill's stone as one body by a right click on
// it (with none beside the town then, the next the town trains); those trained later stay to defend the town, unless
// the side has not scored two game minutes later, when they too go (twice at most). The side scores on the stone, and
// the game ends when the hill's clock runs out, with the hill's victory or defeat notice: a clock that runs out with no
// end for a game minute fails, a tie's extension is played to its own end, and the loss of every army and building
// before the time is a failure of the play that names the moment. A campaign's defeat first shows its click-anywhere
// box, which a click beside it passes. The game's clock and the sides' points are read from quick saves on the way,
// which pace the steps by game minutes.
TEST_F(QuelmarchXvfbMenu, TheTrialOfTheHillPlayedByHandEndsWhenItsTimeRunsOut) {
  ASSERT_NO_FATAL_FAILURE(ShowMainMenu());
  Shot level;
  ASSERT_NO_FATAL_FAILURE(IntoTheSeriesFirstBattle(&level, [&] {
    const Shot closed = GrabScreen();
    ClickIn(at_, kDifficultyDrop);
    const Box list = {kDifficultyDrop.x, kDifficultyDrop.y + kDifficultyDrop.height + 4, kDifficultyDrop.width, 100};
    Shot open;
    ASSERT_TRUE(
        WaitForScreen([&](const Shot& s) { return ChangedIn(s, closed, at_, list) > AreaOf(at_, list) / 4; }, &open))
        << "the difficulty list did not open";
    ClickIn(at_, EntryOf(kDifficultyDrop, 0));
  }));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Shot world;
  ASSERT_TRUE(WorldSettled(&world)) << "the trial's picture did not settle";
  SaveScreen(world, "quelmarch-trial-start.ppm");

  // Every army around the town in a dragged box, the camera over the town: true once the army's
  // commands on the panel's grid show that the box took some, within a few dozen pictures.
  const auto selectAroundTheTown = [&] {
    const Shot before = GrabScreen();
    DragOver(kAroundCity);
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    for (int picture = 0; picture < 40 && Pictures(1); ++picture) {
      const Shot s = GrabScreen();
      if (s.width > 0 && ChangedIn(before, s, at_, CommandSlot(6)) > AreaOf(at_, CommandSlot(6)) / 2) return true;
    }
    return false;
  };
  ASSERT_TRUE(selectAroundTheTown()) << "the box around the town took no army";
  RightClickAt(PadOver(kReserveX, kReserveY, kTrialCells));
  PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
  Pictures(4);
  SaveScreen(GrabScreen(), "quelmarch-trial-reserve.ppm");

  // The town in the middle of the picture: clicked, its armies page opened by its key and each
  // of `orders` queued by its option as often as it says. A click on the bare ground above it
  // first takes away what was selected, so that the town's click shows on the command panel.
  const auto train = [&](const std::vector<std::pair<int, int>>& orders, const std::string& shotName) {
    ClickIn(at_, kRest);
    Pictures(4);
    Shot before = GrabScreen();
    ClickIn(at_, StartCityIn(before, at_, playerColour_));
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    Shot selected;
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) { return ChangedIn(before, s, at_, CommandSlot(0)) > AreaOf(at_, CommandSlot(0)) / 2; },
        &selected))
        << "the click on the town did not show its commands";
    TypeLetters("t");
    Shot page;
    ASSERT_TRUE(WaitForScreen(
        [&](const Shot& s) {
          return ChangedIn(selected, s, at_, kFirstArmyOption) > AreaOf(at_, kFirstArmyOption) / 2;
        },
        &page))
        << "the town's key did not open its armies page";
    SaveScreen(page, "quelmarch-trial-armies-page.ppm");
    for (const auto& order : orders)
      for (int i = 0; i < order.second; ++i) ClickIn(at_, ArmyOption(order.first));
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    Pictures(4);
    SaveScreen(GrabScreen(), shotName);
  };
  ASSERT_NO_FATAL_FAILURE(
      train({{kBowman, 4}, {kBogGiant, 2}, {kCaptain, 2}, {kBowman, 8}, {kSpearman, 4}, {kBowman, 8}},
            "quelmarch-trial-trained.ppm"));
  for (int step = 0; step < 3; ++step) Tap(XK_plus, XK_Shift_L);

  // A quick save read, or the end's boxes shown meanwhile (a game over takes no save): *ended.
  Shot last;
  const auto saveOrEnd = [&](bool* ended) {
    const SavedStocks stocks =
        QuickSave([&](const Shot& s) { return ShowsTheNotice(s, at_) || ShowsTheDefeatBox(s, at_); }, ended);
    last = lastQuickSave_;
    return stocks;
  };
  // The game's own clock, read every few dozen pictures, until `enough` says so; a game whose
  // clock stands still for a wait's patience fails.
  SavedStocks now;
  bool ended = false;
  const auto runUntil = [&](const std::function<bool()>& enough) {
    Clock::time_point advanced = Clock::now();
    int32_t gameTime = -1;
    while (!ended && !enough()) {
      ASSERT_TRUE(Pictures(40)) << "the program stopped presenting" << Ended();
      last = GrabScreen();
      ended = ShowsTheNotice(last, at_) || ShowsTheDefeatBox(last, at_);
      if (ended) break;
      const SavedStocks saved = saveOrEnd(&ended);
      if (!saved.read) continue;
      now = saved;
      if (now.gameTime > gameTime) {
        gameTime = now.gameTime;
        advanced = Clock::now();
      }
      ASSERT_LT(Clock::now() - advanced, patience_) << "the game time stood still at " << gameTime << " ms";
    }
  };
  const SavedStocks start = saveOrEnd(&ended);
  ASSERT_TRUE(start.read) << "no quick save readable at the start";
  ASSERT_GT(start.hillTimeLeft, 0u);
  ASSERT_LE(start.hillTimeLeft, 600000u) << "the trial's ten minutes";
  const auto minutesIn = [&](double minutes) {
    return [&, minutes] { return now.gameTime >= start.gameTime + static_cast<int32_t>(minutes * 60000); };
  };
  ASSERT_NO_FATAL_FAILURE(runUntil(minutesIn(4.5)));
  if (ended) SaveScreen(last, "quelmarch-trial-early-end.ppm");
  ASSERT_FALSE(ended) << "the trial ended before its army went out, at " << (now.gameTime - start.gameTime) / 60000.0
                      << " game minutes";
  // The camera over a cell by a click on the mini-map, a battle perhaps in view.
  const auto cameraTo = [&](int cellX, int cellY) {
    Shot arrived;
    return ClickOnTheMiniMapAmidMotion(PadOver(cellX, cellY, kTrialCells), GrabScreen(), &arrived);
  };
  // To the stone: the army beside the town selected, the camera over the stone, a right click on
  // the stone, and back. The first time, a box that takes no army (those beside the town fell to
  // a raid, or the town has trained none outside its garrison yet) is drawn again each half game
  // minute while the town trains on, as a player would wait for its next armies; two game
  // minutes with none beside it fail.
  const auto toTheStone = [&](const std::string& shotName, bool first) {
    bool took = selectAroundTheTown();
    for (double waited = 0.5; first && !took && !ended && waited <= 2.0; waited += 0.5) {
      SaveScreen(GrabScreen(), "quelmarch-trial-none-beside-the-town.ppm");
      std::printf("no army beside the town at %.1f game minutes: the box is drawn again half a game minute later\n",
                  (now.gameTime - start.gameTime) / 60000.0);
      ASSERT_NO_FATAL_FAILURE(runUntil(minutesIn(4.5 + waited)));
      took = !ended && selectAroundTheTown();
    }
    ASSERT_FALSE(ended) << "the trial ended while no army stood beside the town";
    ASSERT_TRUE(took || !first) << "the box around the town took no army in two game minutes, gold " << now.gold
                                << ", food " << now.food;
    if (!took) return;
    ASSERT_TRUE(cameraTo(kTrialStoneX, kTrialStoneY)) << "the click on the mini-map did not move to the stone";
    RightClickAt(kPictureMiddle);
    PointerTo(at_.ScreenX(kRest.x), at_.ScreenY(kRest.y));
    Pictures(4);
    SaveScreen(GrabScreen(), shotName);
    ASSERT_TRUE(cameraTo(kTrialTownX, kTrialTownY)) << "the click on the mini-map did not move back to the town";
  };
  ASSERT_NO_FATAL_FAILURE(toTheStone("quelmarch-trial-at-the-stone.ppm", true));
  // A side that has not scored two game minutes later lost the fight for the stone: as a player
  // would, it sends what stands beside the town again, once more after that at most.
  for (const double again : {6.5, 8.0}) {
    ASSERT_NO_FATAL_FAILURE(runUntil([&] { return now.points[0] > 0 || minutesIn(again)(); }));
    if (ended || now.points[0] > 0) break;
    std::printf("no points by %.1f game minutes: the town's armies go to the stone again\n", again);
    ASSERT_NO_FATAL_FAILURE(toTheStone("quelmarch-trial-to-the-stone-again.ppm", false));
  }

  // To the end. A game that plays on for a game minute after its clock showed 0 in a save, or
  // for a game minute past its time by the game's own clock, has not ended at its time. A tie
  // when the clock runs out brings ten more minutes from a clock that had run out, which are
  // played to their own end.
  bool taken = false;
  int extensions = 0;
  int32_t outAt = -1;
  uint32_t leastLeft = start.hillTimeLeft;
  ASSERT_NO_FATAL_FAILURE(runUntil([&] {
    taken = taken || now.points[0] > 0;
    if (now.hillTimeLeft > leastLeft) {
      ++extensions;
      std::printf("the time ran out at a tie of %d and was extended to %u ms\n", now.points[0], now.hillTimeLeft);
      EXPECT_EQ(now.points[0], now.points[1]) << "the time was extended without a tie";
      EXPECT_LT(leastLeft, 60000u) << "the clock went back up before it ran out";
      EXPECT_GT(now.hillTimeLeft, 500000u) << "an extension of less than ten minutes";
      outAt = -1;
    }
    leastLeft = now.hillTimeLeft;
    if (now.hillTimeLeft == 0 && outAt < 0) outAt = now.gameTime;
    const int32_t due = start.gameTime + static_cast<int32_t>(start.hillTimeLeft) + extensions * 600000;
    return extensions > 2 || (outAt >= 0 && now.gameTime > outAt + 60000) || now.gameTime > due + 60000;
  }));
  SaveScreen(last, "quelmarch-trial-end.ppm");
  const double minutes = (now.gameTime - start.gameTime) / 60000.0;
  std::printf("the trial: %.1f game minutes, points %d to %d, %u ms left on the hill's clock at the last save\n",
              minutes, now.points[0], now.points[1], now.hillTimeLeft);
  std::printf("the player's side %s on the stone\n", taken ? "scored" : "never scored");
  ASSERT_LE(extensions, 2) << "the time ran out at a tie three times";
  ASSERT_TRUE(ended) << "the trial went on a minute past its time: " << now.hillTimeLeft
                     << " ms left on its clock, points " << now.points[0] << " to " << now.points[1];

  // A defeat's box passes on to the notice by a click beside it.
  const bool defeat = ShowsTheDefeatBox(last, at_);
  if (defeat) {
    ClickIn(at_, kBesideTheBoxes);
    MovePointerAway();
  }
  Shot notice;
  ASSERT_TRUE(WaitForScreen([&](const Shot& s) { return ShowsTheNotice(s, at_) && ReasonWidth(s, at_) > 0; }, &notice))
      << "no notice with the game's reason" << (defeat ? " after a click beside the defeat box" : "");
  ASSERT_TRUE(Pictures(10));
  notice = GrabScreen();
  SaveScreen(notice, "quelmarch-trial-notice.ppm");
  const std::string folder = std::filesystem::path(exe_).parent_path().string();
  const std::string face = folder + "/Fonts/DejaVuSans14.xml";  // the notice's reason font
  const int drawn = ReasonWidth(notice, at_);
  const struct {
    const char* tag;
    bool atTheTime;
  } reasons[] = {{"[KINGOFTHEHILLVICTORY_WIN]", true}, {"[KINGOFTHEHILLLOSING]", true}, {"[STDVICTORY_LOSE]", false}};
  const char* nearest = nullptr;
  bool atTheTime = false;
  int off = 1 << 20;
  for (const auto& reason : reasons) {
    const int width = TextWidthInFace(face, EnglishText(folder, reason.tag));
    ASSERT_GT(width, 0) << reason.tag;
    if (std::abs(width - drawn) < off) {
      off = std::abs(width - drawn);
      nearest = reason.tag;
      atTheTime = reason.atTheTime;
    }
  }
  // Told by the reason: a quick save's key that meets the defeat box passes it on to the notice.
  std::printf("the trial's outcome: %s, %d pixels of reason, nearest %s, at %.1f game minutes, points %d to %d\n",
              std::string(nearest) == "[KINGOFTHEHILLVICTORY_WIN]" ? "victory" : "defeat", drawn, nearest, minutes,
              now.points[0], now.points[1]);
  // The hill's verdict once the clock has run out. The loss of every army and building after
  // the clock ran out is a game that played on past its time; before, a play that did not hold
  // out.
  if (!atTheTime && outAt >= 0)
    FAIL() << "the hill's clock ran out at " << (outAt - start.gameTime) / 60000.0
           << " game minutes and the game played on, until the player's side lost every army and building at "
           << minutes << " game minutes";
  ASSERT_TRUE(atTheTime) << "the player's side lost every army and building at " << minutes << " game minutes, with "
                         << now.hillTimeLeft << " ms left on the hill's clock at the last save";
  EXPECT_LT(now.hillTimeLeft, 120000u) << "the hill's verdict came with " << now.hillTimeLeft
                                       << " ms on its clock at the last save";
  EXPECT_TRUE(taken) << "the player's side never scored on the stone";
  ASSERT_TRUE(SendClose("Quelmarch"));
  EXPECT_EQ(WaitForExit(), 0);
}
