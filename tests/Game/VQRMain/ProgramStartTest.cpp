// The program as a player starts it on a machine that lacks something: no display, no sound
// device, another copy already running. Each ends or goes on with one clear line on stderr and
// the exit status a shell expects.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProgram.h"
#include "WholeFile.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using Clock = std::chrono::steady_clock;

class ProgramStart : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/quelmarch-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    KillChild(&pid_);
    if (errors_ >= 0) close(errors_);
    std::system(("rm -rf '" + home_ + "'").c_str());
  }

  // Starts the program with the environment changed as given (an empty value removes the
  // variable); its stderr is read through a pipe.
  void Start(const std::vector<std::pair<const char*, const char*>>& environment) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(pipeEnds[1], 2);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      setenv("QUELMARCH_HOME", home_.c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      unsetenv("QUELMARCH_SOUND");
      for (const auto& [name, value] : environment) {
        if (*value) {
          setenv(name, value, 1);
        } else {
          unsetenv(name);
        }
      }
      const std::string exe = std::string(QM_GAME_DIR) + "/quelmarch";
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    errors_ = pipeEnds[0];
  }

  // The exit status, or -1 when the program is still running at the deadline.
  int WaitForExit(std::chrono::seconds limit) { return WaitForChildExit(&pid_, Clock::now() + limit); }

  // Everything written to stderr; the program must have ended or been stopped.
  std::string Errors() {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(errors_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
  }

  std::string StartupLog() const { return ReadWholeFile(home_ + "/data/Quelmarch/Startup.log"); }

  std::string home_;
  pid_t pid_ = -1;
  int errors_ = -1;
};

TEST_F(ProgramStart, WithoutADisplayItSaysSoOnceAndEndsWithAnErrorBeforeWritingAnything) {
  ASSERT_NO_FATAL_FAILURE(Start({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}));
  const int status = WaitForExit(std::chrono::seconds(60));
  ASSERT_NE(status, -1) << "the program ran on without a display";
  EXPECT_NE(status, 0);
  EXPECT_EQ(Errors(), "Quelmarch: no display found\n");
  EXPECT_EQ(StartupLog(), "");
}

TEST_F(ProgramStart, WithoutASoundDeviceItSaysSoOnceAndRunsOnSilent) {
  // OpenAL Soft held to ALSA, and ALSA to a card no machine has.
  ASSERT_NO_FATAL_FAILURE(
      Start({{"SDL_VIDEODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "alsa"}, {"ALSA_CARD", "QuelmarchNoSuchCard"}}));
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
  bool looping = false;
  while (Clock::now() < deadline && !looping && waitpid(pid_, nullptr, WNOHANG) == 0) {
    looping = StartupLog().find("ORVMain::StartORV Entering main loop") != std::string::npos;
    if (!looping) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(looping) << StartupLog();
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended without its sound device";
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  EXPECT_EQ(Errors(), "Sound: no audio output device opens; running without sound\n");
}

TEST_F(ProgramStart, ASecondCopyEndsWithAnErrorStatus) {
  // The first copy's hold on the single-instance name, taken as that copy takes it.
  ASSERT_EQ(system(("mkdir -p '" + home_ + "/run'").c_str()), 0);
  const std::string lock = home_ + "/run/PYL-{6B1F3C2A-8E4D-4F7B-9A21-5C3D7E9F0B14}.lock";
  const int held = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_NO_FATAL_FAILURE(Start({{"SDL_VIDEODRIVER", "dummy"}}));
  const int status = WaitForExit(std::chrono::seconds(60));
  close(held);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(StartupLog().find("Quelmarch: Entry"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL

#endif
