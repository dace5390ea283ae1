/*
 * Follows a crash report from the bytes of its packet to the host that receives it. The packet,
 * name and text tests call the reporter directly; the signal test forks a child that crashes and
 * reads the dump it leaves behind. Tests that send make a CrashHome first, which moves the
 * registry into a temporary folder, and then write a port into the settings the reporter reads,
 * usually that of a ReportHost running on its own thread. Dialog answers travel through the shared
 * buffers bug_report_description and bug_report_email, and the dialog function is process-wide, so
 * the test that swaps it puts it back.
 */
#include "Engine/ilib/CrashReporter.h"
#include "Engine/ilib/CommTestSupport.h"
#include "Engine/ilib/commsrv.h"
#include "Platform/win32/Win32Dialog.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace QM_FILE_LOCAL {

// A temporary folder that is also QUELMARCH_HOME, so the registry lives inside it.
class CrashHome {
public:
  // The variable is set before the two resets, so whatever is looked up again after them resolves
  // to the new folder. A test therefore makes its CrashHome before it writes settings or dump
  // files.
  CrashHome() : m_path(m_folder.Path()) {
    setenv("QUELMARCH_HOME", m_path.c_str(), 1);
    win32::ForgetRegistry();
    win32::ClearPathCache();
  }
  ~CrashHome() {
    unsetenv("QUELMARCH_HOME");
    win32::ForgetRegistry();
    win32::ClearPathCache();
  }
  const std::string& path() const { return m_path; }
  std::vector<std::string> files(const std::string& suffix) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
          names.push_back(name);
        }
      }
      closedir(dir);
    }
    return names;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(m_path + "/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void write(const std::string& name, const std::string& contents) const {
    std::ofstream(m_path + "/" + name, std::ios::binary) << contents;
  }

private:
  TempFolder m_folder;
  std::string m_path;
};

// The ASSERTs return from this function, not from the test that called it, so after a failed write
// the test goes on with the failure recorded. For REG_SZ the size counts the terminating zero.
void set_setting(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, CRASH_REPORT_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void point_reports_at(uint16_t port) {
  const char host[] = "127.0.0.1";
  set_setting("Host", REG_SZ, host, sizeof(host));
  const DWORD value = port;
  set_setting("Port", REG_DWORD, &value, sizeof(value));
}

// A bug-report host on the loopback address, on a thread of its own.
class ReportHost {
public:
  // Listening is set up before the thread starts, so listening() and port() have their final
  // answers when the constructor returns. The port passed is 0, and tests take the real one from
  // bound_port().
  ReportHost() {
    m_server.set_bind_address(commtest::loopback());
    CommServer* servers[1] = {&m_server};
    m_dispatcher.init(0, nullptr, 1, servers, 0, nullptr);
    m_listening = m_server.listen(&m_dispatcher, 0, on_connect, on_receive, nullptr, this, COMM_MODE_CHECKED) == 1;
    // From here on the dispatcher runs on this thread, and the server is closed on it too, after
    // the last wait. m_stop is read between waits, so the loop ends once the wait in progress
    // returns.
    m_thread = std::thread([this] {
      while (!m_stop) m_dispatcher.wait(10);
      m_server.close();
    });
  }
  // The flag has to come before the join, or the loop would not end. Joining in the body also
  // means the thread is done with the server, dispatcher and mutex before they are destroyed.
  ~ReportHost() {
    m_stop = true;
    m_thread.join();
  }
  bool listening() const { return m_listening; }
  uint16_t port() const { return m_server.bound_port(); }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }
  int connections() const { return m_connections; }

private:
  // The callbacks are static, so they find the host again through the owner pointer given to
  // listen. They run on the dispatcher thread, which is why the counter is atomic and the messages
  // are locked.
  static void on_connect(CommServer* server, int, int) { ++static_cast<ReportHost*>(server->owner())->m_connections; }
  static void on_receive(CommServer* server, int, const uint8_t* data, int length) {
    ReportHost* self = static_cast<ReportHost*>(server->owner());
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }

  CommServer m_server;
  poll_fd_array m_dispatcher;
  bool m_listening = false;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::mutex m_mutex;
  std::vector<std::string> m_messages;
  std::thread m_thread;
};

bool wait_for_messages(ReportHost& host, size_t count) {
  const DWORD start = timeGetTime();
  while (host.messages().size() < count) {
    if (static_cast<int>(timeGetTime() - start) > commtest::kDeadlineMs) return false;
    Sleep(5);
  }
  return true;
}

// Cuts the field at its first zero byte; with none in the slice, find gives npos and the whole
// slice comes back. An offset past the end of the packet would make substr throw.
std::string field(const std::string& packet, size_t offset, size_t size) {
  std::string text = packet.substr(offset, size);
  return text.substr(0, text.find('\0'));
}

// The length returned is the 200 bytes ahead of the text plus the 11 characters of "Call Stack:",
// without a terminating zero. The 200-character description is cut to 127, so that it and its zero
// fill the 128 bytes from 34 to 161.
TEST(CrashReportPacket, LayoutOffsetsAndLimits) {
  uint8_t packet[CRASH_PACKET_SIZE];
  const std::string description(200, 'd');
  const int length = crash_fill_packet(packet, description.c_str(), "me@example.org", "Call Stack:");
  EXPECT_EQ(length, 200 + 11);
  EXPECT_EQ(packet[0], 1);
  const std::string bytes(reinterpret_cast<const char*>(packet), CRASH_PACKET_SIZE);
  EXPECT_EQ(field(bytes, 1, 32), "Quelmarch");
  EXPECT_EQ(field(bytes, 34, 128), std::string(127, 'd'));
  EXPECT_EQ(field(bytes, 163, 32), "me@example.org");
  EXPECT_EQ(field(bytes, 200, 1900), "Call Stack:");
  // The buffer starts uninitialized, so these zeros must be written by crash_fill_packet. Byte 161
  // ends the cut description (34 + 127); the others lie between the fields or ahead of the text at
  // 200.
  for (int zero : {33, 161, 162, 195, 196, 197, 198, 199}) EXPECT_EQ(packet[zero], 0) << zero;
}

// The report is cut to CRASH_PACKET_MAX_TEXT characters, and the byte behind the cut must still be
// zero although the length leaves it out. An e-mail of blanks leaves all 32 bytes from 163 to 194
// zero.
TEST(CrashReportPacket, LongReportIsCutToFitOneFrameAndBlankEmailIsNotSent) {
  uint8_t packet[CRASH_PACKET_SIZE];
  const std::string report(CRASH_REPORT_SIZE - 1, 'r');
  const int length = crash_fill_packet(packet, "", "   ", report.c_str());
  EXPECT_EQ(length, 200 + CRASH_PACKET_MAX_TEXT);
  EXPECT_LE(length + 4, COMM_BLOCK_SIZE);  // one frame of mode 1
  EXPECT_EQ(packet[200 + CRASH_PACKET_MAX_TEXT], 0);
  for (int i = 163; i < 195; ++i) EXPECT_EQ(packet[i], 0) << i;
}

TEST(CrashReportName, DumpFileNamedAfterTheProgramAndTheTime) {
  struct Case {
    const char* program;
    const char* expected;
  };
  const Case cases[] = {
      {"/games/Game.exe", "/games/Game-2008-08-19-143005.dmz"},
      {"/games/quelmarch", "/games/quelmarch-2008-08-19-143005.dmz"},
      {"/games.d/qm", "/games.d/qm-2008-08-19-143005.dmz"},
  };
  for (const Case& test : cases) {
    char name[256];
    ASSERT_TRUE(crash_dump_name(test.program, 2008, 8, 19, 14, 30, 5, name, sizeof(name)));
    EXPECT_STREQ(name, test.expected);
  }
  // The full name takes 38 characters and a zero, 39 bytes; with room for 16 the function must
  // report failure, not hand back a cut name.
  char small[16];
  EXPECT_FALSE(crash_dump_name("/games/quelmarch", 2008, 8, 19, 14, 30, 5, small, sizeof(small)));
}

TEST(CrashReportText, WithoutAFaultItHasNoFaultLinesAndStartsAtTheCaller) {
  char text[CRASH_REPORT_SIZE];
  const int length = CrashReporter::build_report(nullptr, text, sizeof(text));
  const std::string report(text, static_cast<size_t>(length));
  EXPECT_EQ(report.rfind("Linux:  ", 0), 0u) << report.substr(0, 80);
  EXPECT_NE(report.find("\r\nProcess:  "), std::string::npos);
  for (const char* absent : {"Module:", "Signal:", "Instruction:", "Registers:", "Exception Offset"}) {
    EXPECT_EQ(report.find(absent), std::string::npos) << absent;
  }
  // The first frame is this test, in the test program.
  const size_t stack = report.find("Call Stack:\r\n");
  ASSERT_NE(stack, std::string::npos);
  // The heading and its line end take 11 + 2 = 13 characters; what follows up to the next line end
  // is the first frame.
  const std::string first_line = report.substr(stack + 13, report.find("\r\n", stack + 13) - stack - 13);
  EXPECT_NE(first_line.find("engine_tests"), std::string::npos) << first_line;
  EXPECT_NE(report.find("\r\nModules:"), std::string::npos);
}

void crash_by(int how) {
  switch (how) {
    case SIGSEGV: {
      volatile uintptr_t address = 16;  // unmapped, and not null, which the sanitizer would catch first
      *reinterpret_cast<volatile int*>(address) = 1;
      break;
    }
    case SIGABRT: std::abort();
    case SIGILL: __builtin_trap();
    default: raise(how);
  }
}

// A crashing child process leaves "<program>-YYYY-MM-DD-HHMMSS.dmz" beside the program with the
// fault, the registers and a call stack, and still dies of its signal.
TEST(CrashReportSignal, CrashingProcessLeavesItsReport) {
  const int signals[] = {SIGSEGV, SIGABRT, SIGILL, SIGFPE, SIGBUS};
  for (int signal : signals) {
    SCOPED_TRACE(signal);
    CrashHome home;
    const std::string program = home.path() + "/quelmarch";
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Path and handlers are set in the child, so the test process keeps its own. _exit(0) is
    // reached if the signal did not kill the child, and the parent then fails at WIFSIGNALED.
    if (child == 0) {
      CrashReporter::set_program_path(program.c_str());
      CrashReporter::install();
      crash_by(signal);
      _exit(0);
    }
    int status = 0;
    pid_t done = 0;
    // Polling with WNOHANG instead of a blocking wait lets the parent give up after 10 seconds on
    // a child stuck in its handler. If waitpid itself fails, done is -1 and the loop ends as well.
    const DWORD start = timeGetTime();
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && timeGetTime() - start < 10000) Sleep(10);
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the crashing child did not end";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);

    const auto dumps = home.files(".dmz");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(std::regex_match(dumps[0], std::regex(R"(quelmarch-\d{4}-\d\d-\d\d-\d{6}\.dmz)"))) << dumps[0];
    const std::string report = home.read(dumps[0]);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), '\0');
    EXPECT_NE(report.find("\r\nProcess:  " + program), std::string::npos);
    EXPECT_NE(report.find("\r\nSignal:  " + std::to_string(signal) + " "), std::string::npos);
    EXPECT_NE(report.find("\r\nRegisters:\r\nRAX: "), std::string::npos);
    EXPECT_NE(report.find("\r\nCall Stack:"), std::string::npos);
    EXPECT_NE(report.find("  Exception Offset"), std::string::npos);
    EXPECT_NE(report.find("engine_tests"), std::string::npos);
    EXPECT_NE(report.find("\r\nModules:"), std::string::npos);
    if (signal == SIGSEGV) {
      EXPECT_NE(report.find("\r\nWrite Address:  0000000000000010"), std::string::npos);
      EXPECT_NE(report.find("\r\nInstruction: "), std::string::npos);
    }
  }
}

TEST(CrashReportSend, ReportGoesToTheConfiguredHostInOneFrame) {
  CrashHome home;
  ReportHost host;
  ASSERT_TRUE(host.listening());
  point_reports_at(host.port());
  const std::string report = "Linux:  test\r\nCall Stack:\r\n  +00001234";
  ASSERT_TRUE(CrashReporter::send_report(report.c_str(), "clicked Save", ""));
  ASSERT_TRUE(wait_for_messages(host, 1));
  // The expected bytes come from crash_fill_packet itself, so this checks that the packet arrives
  // whole as one message, not how it is laid out.
  uint8_t expected[CRASH_PACKET_SIZE];
  const int length = crash_fill_packet(expected, "clicked Save", "", report.c_str());
  EXPECT_EQ(host.messages()[0], std::string(reinterpret_cast<const char*>(expected), static_cast<size_t>(length)));
}

TEST(CrashReportSend, NoHostListeningSendsNothing) {
  CrashHome home;
  uint16_t closed_port = 0;
  {
    // The listener gets a free port from the system and closes it at the end of the block, which
    // leaves a port number where nothing listens.
    commtest::RawListener gone;
    closed_port = gone.port();
  }
  point_reports_at(closed_port);
  EXPECT_FALSE(CrashReporter::send_report("text", "", ""));
}

std::vector<std::string>& offered() {
  static std::vector<std::string> reports;
  return reports;
}

INT_PTR press_send(HINSTANCE, const char* report) {
  offered().push_back(report);
  std::strcpy(bug_report_description, "it broke");
  std::strcpy(bug_report_email, "tester@example.org");
  return IDOK;
}

INT_PTR press_cancel(HINSTANCE, const char* report) {
  offered().push_back(report);
  std::strcpy(bug_report_description, "not sent");
  return 0;
}

TEST(CrashReportNextStart, SavedReportIsOfferedOnceAndSentOnlyOnSend) {
  CrashHome home;
  ReportHost host;
  ASSERT_TRUE(host.listening());
  point_reports_at(host.port());
  offered().clear();
  const std::string program = home.path() + "/quelmarch";
  CrashReporter::set_program_path(program.c_str());
  const BugReportDialogFunction saved = CrashReporter::dialog_function;

  home.write("quelmarch-2020-01-02-030405.dmz", std::string("older report") + '\0');
  // The date in the name makes this one the newest. The report ends at the zero byte, so the junk
  // behind it must appear neither in the dialog nor in the packet.
  home.write("quelmarch-2021-05-06-070809.dmz", std::string("newest report") + '\0' + "junk after the end");
  CrashReporter::dialog_function = press_send;
  EXPECT_TRUE(CrashReporter::offer_saved_report(nullptr));
  ASSERT_EQ(offered(), std::vector<std::string>{"newest report"});
  ASSERT_TRUE(wait_for_messages(host, 1));
  const std::string packet = host.messages()[0];
  EXPECT_EQ(field(packet, 34, 128), "it broke");
  EXPECT_EQ(field(packet, 163, 32), "tester@example.org");
  EXPECT_EQ(packet.substr(200), "newest report");

  // Offered once: the same and older reports are not offered again.
  EXPECT_FALSE(CrashReporter::offer_saved_report(nullptr));

  // Cancel: offered, nothing sent.
  home.write("quelmarch-2022-01-01-000000.dmz", std::string("cancelled report") + '\0');
  win32::ClearPathCache();
  CrashReporter::dialog_function = press_cancel;
  EXPECT_TRUE(CrashReporter::offer_saved_report(nullptr));
  EXPECT_EQ(offered().back(), "cancelled report");
  // The absence of a message cannot be waited for, so a wrongly sent report gets 50 ms to show up.
  // Both counts stay at 1 from the first send.
  Sleep(50);
  EXPECT_EQ(host.connections(), 1);
  EXPECT_EQ(host.messages().size(), 1u);

  CrashReporter::dialog_function = saved;
  CrashReporter::set_program_path("");
}

// Wraps the dialog's procedure to read what it shows and to type as a player would, before
// the dialog layer (headless) presses the default button.
std::string g_shown_text;
std::string g_view_label;
const char* g_typed_email = "";

// The real procedure runs first, so the controls hold their starting text when they are read here,
// and its own setup cannot overwrite what is typed afterwards.
INT_PTR CALLBACK typing_player(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  const INT_PTR result = bug_report_dialog_proc(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) {
    char text[1024];
    GetDlgItemTextA(dialog, 1005, text, sizeof(text));
    g_shown_text = text;
    GetDlgItemTextA(dialog, 1007, text, sizeof(text));
    g_view_label = text;
    SetDlgItemTextA(dialog, 1000, g_typed_email);
    SetDlgItemTextA(dialog, 1010, std::string(300, 'x').c_str());
  }
  return result;
}

class BugReportDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    win32::ResetWindowSystemForTesting();
    register_bug_report_dialog(nullptr);
  }
  void TearDown() override { win32::ResetWindowSystemForTesting(); }
};

// Both limits leave room for a zero in the packet's fields: 31 characters of e-mail in 32 bytes,
// which cuts the long address at "the-fie", and 127 of the 300 typed description characters in
// 128.
TEST_F(BugReportDialogTest, SendReadsTheTypedFieldsWithinTheirLimits) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  for (const Case& test : {Case{"", ""}, Case{"player@example.org", "player@example.org"},
                           Case{"a-very-long-address-for-the-field@example.org", "a-very-long-address-for-the-fie"}}) {
    SCOPED_TRACE(test.typed);
    g_typed_email = test.typed;
    std::strcpy(bug_report_email, "stale");
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(101), nullptr, typing_player, 0), IDOK);
    EXPECT_STREQ(bug_report_email, test.expected);
    EXPECT_EQ(std::string(bug_report_description), std::string(127, 'x'));
  }
  // The dialog says what is sent, and claims no anonymity.
  EXPECT_NE(g_shown_text.find("e-mail address is sent only if you type it"), std::string::npos) << g_shown_text;
  EXPECT_EQ(g_shown_text.find("anonymous"), std::string::npos);
  EXPECT_EQ(g_view_label, "View Bug Report");
}

// The headless dialog layer would press the default button and give IDOK. The 0, the same answer
// as a cancel, shows that show_bug_report_dialog does not take that for a player's consent.
TEST_F(BugReportDialogTest, WithoutADisplayNobodyIsAskedAndNothingIsSent) {
  EXPECT_EQ(show_bug_report_dialog(nullptr, "report"), 0);
}

}  // namespace QM_FILE_LOCAL
