// The process entry over the null device: a whole run, a second instance, and a fault inside a
// guarded stretch.
#include "Game/GameFixture.h"
#include "StartupSteps.h"

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>

#include "Engine/ilib/CrashReporter.h"
#include "Framework/Core/PluginManager.h"
#include "Framework/Core/ProfileSystem.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Session/SplashScreen.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/VQRMain/GuardedStretch.h"
#include "Game/VQRMain/WinMain.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Sync.h"
#include "Platform/win32/Win32Time.h"
#include "Game/FrontEnd/cMainMenu.h"

namespace QM_FILE_LOCAL {

// The main loop's first pass, with the main menu open, ends the run.
void QuitAtTheFirstPass() { PostQuitMessage(0); }

int MouseSpeed() {
  int speed = 0;
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
  return speed;
}

void SetMouseSpeed(int speed) {
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(speed)), 0);
}

class WinMainTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    g_Vorl->m_Resolution = 2;
    // Opening the main menu starts its background scene: the run ends there.
    ::mkdir("Assets", 0755);
    ::mkdir("Assets/Screens", 0755);
    std::ofstream("Assets/Screens/MainMenu.xml") << "<Menu x=\"0\" y=\"0\" width=\"1024\" height=\"768\"/>";
    // The other files the game cannot start without, empty.
    std::ofstream("Assets/Screens/MessageBox.xml") << "<Menu x=\"-1\" y=\"-1\" width=\"480\" height=\"240\"/>";
    std::ofstream("Assets/Assets.xml") << "<Assets/>";
    ::mkdir("English", 0755);
    std::ofstream("English/VQRText.xml") << "<TextLibrary/>";
    CrashReporter::set_program_path((home_ + "/quelmarch").c_str());
  }
  void TearDown() override {
    cMusicPlayer::SetTickObserverForTesting(nullptr);
    CrashReporter::release();
    cGameSettings::DestroyInstance();
    cVideoSettings::DestroyInstance();
    cSoundSettings::DestroyInstance();
    cMainMenu::DestroyInstance();
    PluginManager::DestroyInstance();
    SplashScreen::DestroyInstance();
    GameFixture::TearDown();
  }
};

TEST_F(WinMainTest, ARunLogsEachStepAndReturnsOne) {
  SetMouseSpeed(7);
  cMusicPlayer::SetTickObserverForTesting(&QuitAtTheFirstPass);
  char commandLine[] = "-NOSOUND -HOST";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 1), 1);
  EXPECT_EQ(MouseSpeed(), 7) << "the player's mouse speed comes back";
  EXPECT_FALSE(ORVMain::HasInstance());
  EXPECT_FALSE(SplashScreen::HasInstance());
  EXPECT_EQ(sys.window, nullptr) << "the engine is shut down";

  const std::string log = StartupLog();
  ASSERT_NO_FATAL_FAILURE(CheckInOrder(log, StartupSteps("-NOSOUND -HOST")));

  const std::string memory = ReadWholeFile(home_ + "/data/Quelmarch/pyl_mem_log.txt");
  const std::vector<std::string> markers = {
      "Enter WinMain",   "Begin pORVMain->StartORV()",       "End pORVMain->StartORV()",       "Begin DeInitAM3()",
      "End DeInitAM3()", "Begin ORVMain::DestroyInstance()", "End ORVMain::DestroyInstance()", "Leave WinMain"};
  ASSERT_NO_FATAL_FAILURE(CheckInOrder(memory, markers));
  EXPECT_NE(memory.find("at \".\\Game\\VQRMain\" - Line 308"), std::string::npos);

  // The program's exit tears the game's static objects down, and that leaves the run's profile
  // in the folder the program ran in.
  cGameGlobals::Destroy();
  ASSERT_TRUE(std::ifstream(home_ + "/ProfileSummary.txt").good());
  EXPECT_EQ(ReadWholeFile(home_ + "/ProfileSummary.txt"), g_ProfileSystem.GetReport());
}

TEST_F(WinMainTest, ASecondInstanceReturnsZeroBeforeAnyWindow) {
  HANDLE first = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
  ASSERT_NE(first, nullptr);
  sys.window = nullptr;  // no window left by an earlier test
  SetMouseSpeed(4);
  char commandLine[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 1), 0);
  EXPECT_EQ(MouseSpeed(), 4) << "the early exit gives the mouse speed back too";
  EXPECT_EQ(sys.window, nullptr);
  EXPECT_FALSE(SplashScreen::HasInstance());
  EXPECT_FALSE(ORVMain::HasInstance());
  EXPECT_EQ(StartupLog().find("Quelmarch: Entry"), std::string::npos);
  EXPECT_NE(ReadWholeFile(home_ + "/data/Quelmarch/pyl_mem_log.txt").find("Enter WinMain"), std::string::npos);
  EXPECT_FALSE(MemoryLog()->IsOpen());
  CloseHandle(first);
}

// A required file missing or broken: the run names it once (the box's text goes to stderr
// without a display) and in the log, never reaches the main loop, and WinMain fails.
TEST_F(WinMainTest, ARequiredFileMissingOrBrokenEndsTheRunWithOneMessageAndAFailure) {
  const struct {
    const char* path;
    const char* contents;  // null: the file is deleted
    const char* named;
  } cases[] = {
      {"Assets/Assets.xml", nullptr, "Assets\\Assets.xml"},
      {"Assets/Assets.xml", "<Assets><Bitmap tag=\"a\">a.tga</Bit", "Assets\\Assets.xml"},
      {"English/VQRText.xml", nullptr, "English\\VQRText.xml"},
      {"Assets/Screens/MainMenu.xml", "<Menu x=\"0\" y=\"0\" width=\"10", "Assets\\Screens\\MainMenu.xml"},
      {"Assets/Screens/MessageBox.xml", nullptr, "Assets\\Screens\\MessageBox.xml"},
  };
  int run = 0;
  for (const auto& c : cases) {
    // The instance lock of a run is held until the process ends: each run has a home of its
    // own (the start-up log stays where the fixture opened it).
    const std::string runHome = home_ + "/run" + std::to_string(++run);
    ::mkdir(runHome.c_str(), 0755);
    setenv("QUELMARCH_HOME", runHome.c_str(), 1);
    const std::string kept = ReadWholeFile(c.path);
    if (c.contents)
      std::ofstream(c.path, std::ios::binary | std::ios::trunc) << c.contents;
    else
      std::remove(c.path);
    const size_t logged = StartupLog().size();
    char commandLine[] = "-NOSOUND";
    testing::internal::CaptureStderr();
    const int result = WinMain(nullptr, nullptr, commandLine, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("QUELMARCH_HOME", home_.c_str(), 1);
    std::ofstream(c.path, std::ios::binary | std::ios::trunc) << kept;
    cMainMenu::DestroyInstance();
    cMessageBoxMenu::DestroyInstance();
    SplashScreen::DestroyInstance();

    EXPECT_EQ(result, 0) << c.path;
    EXPECT_FALSE(ORVMain::HasInstance()) << c.path;
    EXPECT_EQ(sys.window, nullptr) << "the engine is shut down: " << c.path;
    size_t boxes = 0;
    for (size_t at = said.find("Quelmarch Error"); at != std::string::npos; at = said.find("Quelmarch Error", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, 1u) << c.path << "\n" << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << c.path << "\n" << said;
    const std::string log = StartupLog().substr(logged);
    EXPECT_NE(log.find(std::string("ERROR: a required file is missing or unreadable: ") + c.named), std::string::npos)
        << c.path << "\n"
        << log;
    EXPECT_EQ(log.find("Entering main loop"), std::string::npos) << c.path;
    EXPECT_NE(log.find("Quelmarch: Game could not start"), std::string::npos) << c.path;
    EXPECT_EQ(log.find("Quelmarch: Game Completed"), std::string::npos) << c.path;
    EXPECT_NE(log.find("Quelmarch: Exit"), std::string::npos) << c.path;
  }
}

// The tutorial texts are only needed in a tutorial: without them the run goes on, and the log
// says what was skipped.
TEST_F(WinMainTest, AMissingOptionalFileIsLoggedAndSkipped) {
  cMusicPlayer::SetTickObserverForTesting(&QuitAtTheFirstPass);
  char commandLine[] = "-NOSOUND";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 1), 1);
  const std::string log = StartupLog();
  EXPECT_NE(log.find("skipped, missing or unreadable: English\\Tutorial Text Human.xml"), std::string::npos) << log;
  EXPECT_NE(log.find("skipped, missing or unreadable: English\\Tutorial Text Demon.xml"), std::string::npos) << log;
  EXPECT_NE(log.find("ORVMain::StartORV Entering main loop"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

struct FaultContext {
  bool before = false, after = false;
};

void FaultingBody(void* context) {
  auto* c = static_cast<FaultContext*>(context);
  c->before = true;
  std::raise(SIGSEGV);
  c->after = true;
}

void CleanBody(void* context) { static_cast<FaultContext*>(context)->after = true; }

TEST_F(WinMainTest, AFaultInAGuardedStretchWritesTheReportAndGoesOn) {
  FaultContext context;
  EXPECT_FALSE(RunGuardedStretch(nullptr, &FaultingBody, &context));
  EXPECT_TRUE(context.before);
  EXPECT_FALSE(context.after) << "the rest of the stretch is skipped";
  int reports = 0;
  if (DIR* dir = opendir(home_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmz") == 0) {
        ++reports;
        EXPECT_NE(ReadWholeFile(home_ + "/" + name).find("SIGSEGV"), std::string::npos);
      }
    }
    closedir(dir);
  }
  EXPECT_EQ(reports, 1);

  // The program goes on, and the next stretch is guarded again.
  FaultContext clean;
  EXPECT_TRUE(RunGuardedStretch(nullptr, &CleanBody, &clean));
  EXPECT_TRUE(clean.after);
  FaultContext again;
  EXPECT_FALSE(RunGuardedStretch(nullptr, &FaultingBody, &again));
}

// A worker thread's bad memory access while the main loop runs.
void FaultOnAnotherThread() {
  std::thread([] { *reinterpret_cast<volatile int*>(16) = 1; }).join();
}

// The program of the test below, started afresh: a process forked from this one would share
// what earlier tests left in it (the window system's threads among it). It runs in the folder
// the test below names.
TEST_F(WinMainTest, DISABLED_RunFaultingOnAnotherThread) {
  const char* folder = std::getenv("QM_FAULT_HOME");
  ASSERT_NE(folder, nullptr);
  cGameGlobals::Destroy();
  ASSERT_EQ(chdir(folder), 0);
  setenv("QUELMARCH_HOME", folder, 1);
  win32::ClearPathCache();
  CrashReporter::set_program_path((std::string(folder) + "/quelmarch").c_str());
  cGameGlobals::Create();
  cMusicPlayer::SetTickObserverForTesting(&FaultOnAnotherThread);
  char commandLine[] = "-NOSOUND";
  WinMain(nullptr, nullptr, commandLine, 1);
}

TEST_F(WinMainTest, AFaultOnAnotherThreadLeavesBothReportsAndTheStartupLogLine) {
  std::fflush(nullptr);
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  // The faulting program runs no destructors: its own test's folder lies in this one.
  TempFolder temporary;
  ASSERT_FALSE(temporary.Path().empty());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("QM_FAULT_HOME", home_.c_str(), 1);
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    // The one test runs whole, whichever shard this one is.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    execl(self, self, "--gtest_also_run_disabled_tests",
          "--gtest_filter=WinMainTest.DISABLED_RunFaultingOnAnotherThread", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  const DWORD start = timeGetTime();
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && timeGetTime() - start < 60000) Sleep(10);
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the faulting program did not end";
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << "the fault ends the program, it does not go on after the stretch: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  int reports = 0;
  if (DIR* dir = opendir(home_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmz") == 0) ++reports;
    }
    closedir(dir);
  }
  EXPECT_EQ(reports, 1) << "the engine's report beside the program";

  const std::string log = StartupLog();
  const std::string saved = "CRASH: Saved dump file to '";
  const size_t at = log.find(saved);
  ASSERT_NE(at, std::string::npos) << log;
  const size_t end = log.find('\'', at + saved.size());
  ASSERT_NE(end, std::string::npos) << log;
  const std::string dump = log.substr(at + saved.size(), end - at - saved.size());
  EXPECT_NE(dump.find("Quelmarch-0-90-0000-US.dmp"), std::string::npos) << dump;
  const std::string report = ReadWholeFile(win32::ResolvePath(dump.c_str()));
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << "the framework's file holds the fault: " << report;
}

TEST_F(WinMainTest, TheSplashCreatesOneWindowAndPassesActivationToTheEngine) {
  SplashScreen* splash = SplashScreen::GetInstance();
  HWND first = splash->Show();
  ASSERT_NE(first, nullptr);
  HWND second = splash->Show();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(first)) << "showing again replaces the window";
  EXPECT_TRUE(IsWindow(second));

  SendMessageA(second, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(sys.is_active, 0);
  EXPECT_EQ(sys.suspended, 1);
  SendMessageA(second, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(sys.is_active, 1);
  EXPECT_EQ(sys.suspended, 0);
  EXPECT_EQ(sys.redraw_pending, 1);

  EXPECT_TRUE(splash->Hide());
  EXPECT_FALSE(IsWindow(second));
  EXPECT_FALSE(splash->Hide());
}

}  // namespace QM_FILE_LOCAL
