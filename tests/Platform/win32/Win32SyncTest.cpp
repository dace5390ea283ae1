/*
 * Checks that a named mutex is seen across processes, disappears with its holder even after a
 * kill, and that an unnamed one is recursive and owned by a thread. Forked children play the other
 * process and report through their exit code, while short-lived threads play the other owner.
 * CreateMutexA succeeds for an existing name too, so the tests read GetLastError straight after it
 * to tell a new mutex from an existing one.
 */
#include "Platform/win32/Win32Sync.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace QM_FILE_LOCAL {

const char kName[] = "PYL-{6B1F0A52-3C9D-4E8F-A1B2-9D3C4E5F6A7B}";

// Runs body in a child process and returns its exit code (or -1 when it did not exit).
template <typename Body>
int InChild(Body body) {
  pid_t child = fork();
  // _exit skips the exit handlers and stream flushing inherited from the test process. Exit codes
  // are 0 to 255, so -1 cannot be mistaken for one.
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int ChildSeesMutexHeld() {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kName);
  // Read before CloseHandle, so that the error tested is the one left by the creation.
  bool held = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  if (mutex) CloseHandle(mutex);
  return held ? 1 : 0;
}

class Win32SyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_home.Path().empty());
    m_home.SetHome();
  }
  TempFolder m_home;
};

TEST_F(Win32SyncTest, AnotherProcessSeesTheNamedMutexWhileItsHolderLives) {
  EXPECT_EQ(InChild(ChildSeesMutexHeld), 0);  // nobody holds it yet

  HANDLE mutex = CreateMutexA(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(InChild(ChildSeesMutexHeld), 1);

  // Within the process a second creation also finds it existing.
  HANDLE again = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CloseHandle(again));

  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_EQ(InChild(ChildSeesMutexHeld), 0);
}

TEST_F(Win32SyncTest, ACrashedHolderNeverBlocksTheNextStart) {
  // The child writes one byte once it has tried to take the mutex, so the parent does not look too
  // early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kName);
    char byte = mutex && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    for (;;) pause();  // holds the mutex until killed
  }
  ASSERT_GT(holder, 0);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_EQ(InChild(ChildSeesMutexHeld), 1);
  // SIGKILL leaves the holder no chance to clean up. Waiting for it makes sure the process has
  // ended before the mutex is created again.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  HANDLE mutex = CreateMutexA(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(mutex);
}

TEST_F(Win32SyncTest, UnnamedMutexIsRecursiveAndOwnedByOneThread) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  // The second wait raises the count to two, so two releases are needed below before another
  // thread can take the mutex.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner takes it again

  DWORD otherResult = 0;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    // A timeout of 0 only asks and never blocks. The join right after the thread starts keeps the
    // captured locals valid.
    otherResult = WaitForSingleObject(mutex, 0);
    otherRelease = ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);

  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] {
    otherResult = WaitForSingleObject(mutex, 0);
    otherRelease = ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(otherResult, WAIT_OBJECT_0);
  EXPECT_TRUE(otherRelease);
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
}

}  // namespace QM_FILE_LOCAL
