// Players of a network game in programs of their own: each a process that the test starts from
// its own program (the test binary again, filtered to the one case that plays), so that nothing
// of the starting process's state is shared, and the sockets between them are real. The test
// speaks to each through a pair of pipes: an order (three numbers) goes down, a reply (a number,
// or the reason it failed) comes back. A player whose test has died ends by itself.
//
// Neither end gives up on the other after a time: on a busy computer a program may wait for a
// core for as long as the load lasts, and that is no fault of the game. A wait ends when the
// answer comes or when the other end has gone (its pipe closed, its process ended); a player's
// own waits for the other players count what arrives from them (NetworkPlayer.cpp), and a test
// that never ends is ended by CTest's time-out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

#include "TempFolder.h"

namespace separate {

struct Order {
  int32_t op = 0;
  int32_t a = 0;
  int32_t b = 0;
};

struct Reply {
  int32_t ok = 0;
  uint32_t value = 0;
  char text[248] = {};
};

// The environment variable that names the player's role in the child; the two pipe ends follow
// in QM_PLAYER_PIPES.
inline const char* RoleVariable() { return "QM_PLAYER_ROLE"; }

// The test's end of one player.
class PlayerProcess {
public:
  PlayerProcess() = default;
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  // Starts the test binary again on the case given, with the role in the environment; or, when
  // `program` names one, that test program (a benchmark has no player case of its own).
  bool Start(const std::string& gtestCase, const std::string& role, const std::string& program = "");
  bool Send(const Order& order);
  // False when the process has gone before its reply came, or when `othersLive` (asked while
  // the reply is awaited) says another process of the game has: the reply would never come.
  bool Receive(Reply* reply, const std::function<bool()>& othersLive = {});
  // False once the process has ended (it is left to be waited for).
  bool Lives() const;
  // Ends its orders and waits for it to close; kills it when it does not.
  void Kill();

private:
  pid_t m_pid = -1;
  int m_toChild = -1;
  int m_fromChild = -1;
  // The player's temporary directory: whatever it leaves there, killed or not, goes with it.
  std::unique_ptr<TempFolder> m_temporary;
};

// The player's end, in the child: false when the process is no player (no role set).
class PlayerLink {
public:
  bool Open();
  const std::string& Role() const { return m_role; }
  // The next order; idle runs meanwhile, every few milliseconds. False when the test has gone
  // (its end of the pipe closed): the child should end.
  bool Next(Order* order, const std::function<void()>& idle);
  void Answer(bool ok, uint32_t value, const std::string& why = "");

private:
  std::string m_role;
  int m_in = -1;
  int m_out = -1;
};

}  // namespace separate
