// The program as a player starts it: under a virtual X server (label "xvfb", QM_XVFB set) it
// opens its window, runs its main loop, and ends with exit code 1 when the window is closed,
// with the start-up log telling each step in order. Anywhere else it is skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (Bool, None, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Window FindWindowNamed(Display* display, Window parent, const char* name) {
  char* title = nullptr;
  if (XFetchName(display, parent, &title) && title) {
    const bool match = std::strcmp(title, name) == 0;
    XFree(title);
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

class QuelmarchXvfb : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
    const char* exe = std::getenv("QM_GAME_EXE");
    if (exe == nullptr) GTEST_SKIP() << "QM_GAME_EXE names the program";
    exe_ = exe;
    char pattern[] = "/tmp/quelmarch-xvfb-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!home_.empty()) std::system(("rm -rf '" + home_ + "'").c_str());
  }

  std::string StartupLog() const { return ReadFile(home_ + "/data/Quelmarch/Startup.log"); }

  std::string exe_, home_;
  pid_t pid_ = -1;
};

TEST_F(QuelmarchXvfb, StartsOpensItsWindowAndEndsWhenTheWindowIsClosed) {
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    setenv("QUELMARCH_HOME", home_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    execl(exe_.c_str(), exe_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  bool looping = false;
  while (Clock::now() < deadline && !looping) {
    looping = StartupLog().find("ORVMain::StartORV Entering main loop") != std::string::npos;
    if (!looping) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(looping) << StartupLog();

  bool closed = false;
  while (Clock::now() < deadline && !closed) {
    closed = SendClose("Quelmarch");
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(closed) << "no window named Quelmarch";

  int status = 0;
  pid_t done = 0;
  while (Clock::now() < deadline && done == 0) {
    done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(done, pid_) << "the program did not end after its window was closed";
  pid_ = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

  const std::string log = StartupLog();
  const std::vector<std::string> steps = {
      "Quelmarch: Command Line <>",
      "Quelmarch: Entry",
      "Quelmarch: Setting up plugins",
      "Quelmarch: Selecting video settings",
      "Quelmarch: Setting resolution",
      "Quelmarch: Checking CPU types",
      "Quelmarch: Initializing Ardune Engine",
      "Quelmarch: Sys.Init",
      "Quelmarch: Launching game",
      "ORVMain::StartORV Initializing Vorl",
      "ORVMain::StartORV Setting the cursor",
      "ORVMain::StartORV Opening the main menu",
      "ORVMain::StartORV Initializing sys",
      "ORVMain::StartORV Entering main loop",
      "ORVMain::StartORV Exiting main loop",
      "ORVMain::StartORV Closing Game",
      "ORVMain::StartORV Exit",
      "Quelmarch: Game Completed",
      "Quelmarch: Closing Ardune Engine",
      "Quelmarch: Exit",
  };
  size_t at = 0;
  for (const std::string& step : steps) {
    const size_t found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
    at = found + step.size();
  }
}

}  // namespace
