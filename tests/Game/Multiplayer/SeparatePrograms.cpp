#include "Game/Multiplayer/SeparatePrograms.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace separate {

namespace {

// How often a player waiting for its next order does its idle work.
constexpr int kIdleMs = 5;

// How often a wait looks whether the other end is still there.
constexpr int kLookMs = 200;

// Reads the whole record; false when the other end closed or `lives` said it has gone.
bool ReadAll(int fd, void* data, size_t size, const std::function<bool()>& lives = {}) {
  auto* bytes = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, kLookMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (lives && !lives()) return false;
      continue;
    }
    const ssize_t n = read(fd, bytes + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) { return write(fd, data, size) == static_cast<ssize_t>(size); }

}  // namespace

PlayerProcess::~PlayerProcess() { Kill(); }

bool PlayerProcess::Start(const std::string& gtestCase, const std::string& role, const std::string& program) {
  char self[PATH_MAX];
  if (program.empty()) {
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return false;
    self[length] = '\0';
  } else {
    if (program.size() >= sizeof(self)) return false;
    std::snprintf(self, sizeof(self), "%s", program.c_str());
  }
  m_temporary = std::make_unique<TempFolder>();
  if (m_temporary->Path().empty()) return false;
  int down[2], up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  m_pid = fork();
  if (m_pid < 0) return false;
  if (m_pid == 0) {
    // The player dies with the test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(down[1]);
    close(up[0]);
    char pipes[32];
    std::snprintf(pipes, sizeof(pipes), "%d,%d", down[0], up[1]);
    setenv("QM_PLAYER_PIPES", pipes, 1);
    setenv(RoleVariable(), role.c_str(), 1);
    // A player killed at the end of its time runs no destructors: its scratch folders lie in
    // the test's folder for it.
    setenv("TMPDIR", m_temporary->Path().c_str(), 1);
    // The child runs its one case whole, whichever shard started the test.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    const std::string filter = "--gtest_filter=" + gtestCase;
    execl(self, self, filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  m_toChild = down[1];
  m_fromChild = up[0];
  return true;
}

bool PlayerProcess::Send(const Order& order) { return m_toChild >= 0 && WriteAll(m_toChild, &order, sizeof(order)); }

bool PlayerProcess::Receive(Reply* reply, const std::function<bool()>& othersLive) {
  auto live = [&] { return Lives() && (!othersLive || othersLive()); };
  if (m_fromChild < 0 || !ReadAll(m_fromChild, reply, sizeof(*reply), live)) return false;
  reply->text[sizeof(reply->text) - 1] = '\0';
  return true;
}

bool PlayerProcess::Lives() const {
  if (m_pid <= 0) return false;
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void PlayerProcess::Kill() {
  for (int* fd : {&m_toChild, &m_fromChild})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  if (m_pid <= 0) return;
  // Its orders ended, the player closes its game as a player quits (and its scratch folder
  // goes); one that does not in a while is killed.
  for (int waited = 0; waited < 300; ++waited) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    usleep(100000);
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

bool PlayerLink::Open() {
  const char* role = std::getenv(RoleVariable());
  const char* pipes = std::getenv("QM_PLAYER_PIPES");
  if (role == nullptr || pipes == nullptr || std::sscanf(pipes, "%d,%d", &m_in, &m_out) != 2) return false;
  m_role = role;
  return true;
}

bool PlayerLink::Next(Order* order, const std::function<void()>& idle) {
  for (;;) {
    pollfd p{m_in, POLLIN, 0};
    const int ready = poll(&p, 1, kIdleMs);
    if (ready > 0) return ReadAll(m_in, order, sizeof(*order));
    if (ready < 0 && errno != EINTR) return false;
    idle();
  }
}

void PlayerLink::Answer(bool ok, uint32_t value, const std::string& why) {
  Reply reply;
  reply.ok = ok ? 1 : 0;
  reply.value = value;
  std::snprintf(reply.text, sizeof(reply.text), "%s", why.c_str());
  if (!WriteAll(m_out, &reply, sizeof(reply))) _exit(3);
}

}  // namespace separate
