#include "Platform/video/VideoFile.h"

#include "Platform/video/VideoDecoderLink.h"
#include "Platform/win32/Win32Path.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <new>
#include <string>
#include <vector>

extern char** environ;

// Each open file has a decoder of its own: the movie decoder program (Platform/video/decoder),
// started at the open and ended at the close, which alone loads the FFmpeg libraries. Opened in
// the program itself and closed with the last movie, a dozen of the libraries they pull in stayed
// loaded (OpenSSL, GLib and the C++ codec libraries cannot be unloaded once loaded), with what
// they had allocated: some ten megabytes for as long as a player sat at the menu after the logo
// and the intro. The decoder is a program started afresh, not a copy of this one made by fork:
// this one runs the sound mixer, the GL driver's and the network's threads, and a copy of it may
// call nothing that takes a lock (the allocator, the loader, the libraries) before it starts
// another program, as a lock another thread held at the copy stays held in it for ever.
// The pictures and sound come over a pair of sockets.

struct VIDEOFILE {
  pid_t pid = -1;
  int socket = -1;
  std::vector<VIDEOSTREAMINFO> streams;
  // The last sample read of each stream (index: the stream's number), which its VIDEOSAMPLE
  // points into until the stream's next read.
  std::vector<std::vector<uint8_t>> samples;
  bool broken = false;  // the decoder failed to answer: it is gone, and every later call fails
};

namespace {

using namespace video_link;

std::atomic<int> g_DecoderCount{0};

// The decoder program stands beside the program that starts it (the game in its folder, a test
// program in the tests' folder).
bool decoder_program(std::string* path) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return false;
  self[n] = 0;
  std::string folder(self);
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return false;
  *path = folder.substr(0, slash + 1) + "moviedecoder";
  return access(path->c_str(), X_OK) == 0;
}

// Starts the decoder for `native` with `socket` as its descriptor 3, its signals at their
// defaults and none blocked (the decoder closes whatever else of the program's it was given).
pid_t start_decoder(const std::string& program, const std::string& native, int socket) {
  // The socket is moved onto the decoder's descriptor by a dup2, which keeps the mark that
  // closes it at the start only when it is there already.
  int moved = socket;
  if (socket == kDecoderSocket) {
    moved = fcntl(socket, F_DUPFD_CLOEXEC, kDecoderSocket + 1);
    if (moved < 0) return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, moved, kDecoderSocket);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::string game = std::to_string(getpid());
  char* const arguments[] = {const_cast<char*>("moviedecoder"), const_cast<char*>(native.c_str()),
                             const_cast<char*>(game.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (moved != socket) close(moved);
  return pid;
}

// The decoder failed to answer: it is ended, and the file fails from here on.
void fail_decoder(VIDEOFILE* file) {
  if (!file->broken && file->pid > 0) kill(file->pid, SIGKILL);
  file->broken = true;
}

// A request and its answer; false (and the file broken) when the decoder did not answer.
bool ask_decoder(VIDEOFILE* file, DecoderMessage& request, std::vector<uint8_t>* answer) {
  if (file->broken) return false;
  if (send_decoder_message(file->socket, request) && receive_decoder_message(file->socket, answer, true)) return true;
  fail_decoder(file);
  return false;
}

}  // namespace

VIDEOFILE* VideoFile_Open(const char* path) {
  if (!path || !*path) return nullptr;
  std::string native;
  if (win32::ResolvePath(path, native) != win32::PathState::Exists) return nullptr;
  std::string program;
  if (!decoder_program(&program)) return nullptr;
  VIDEOFILE* file = new (std::nothrow) VIDEOFILE;
  if (!file) return nullptr;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    delete file;
    return nullptr;
  }
  const pid_t pid = start_decoder(program, native, pair[1]);
  close(pair[1]);
  if (pid < 0) {
    close(pair[0]);
    delete file;
    return nullptr;
  }
  file->pid = pid;
  file->socket = pair[0];
  ++g_DecoderCount;
  std::vector<uint8_t> opened;
  if (!receive_decoder_message(file->socket, &opened, true)) fail_decoder(file);
  if (file->broken || !parse_opened(opened.data(), opened.size(), &file->streams)) {
    VideoFile_Close(file);
    return nullptr;
  }
  file->samples.resize(file->streams.size() + 1);
  return file;
}

void VideoFile_Close(VIDEOFILE* file) {
  if (!file) return;
  // The decoder ends when its socket does; one that does not soon is made to.
  close(file->socket);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const pid_t done = waitpid(file->pid, nullptr, WNOHANG);
    if (done == file->pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(file->pid, SIGKILL);
      while (waitpid(file->pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(500);
  }
  delete file;
  // With the last movie closed, the heap's free pages go back to the system: the pictures and the
  // sound came through the program in megabytes, and a player may sit at the menu for hours.
  if (--g_DecoderCount == 0) malloc_trim(0);
}

int VideoFile_DecoderCount() { return g_DecoderCount.load(); }

int VideoFile_GetStreamCount(VIDEOFILE* file) { return file ? static_cast<int>(file->streams.size()) : 0; }

bool VideoFile_GetStreamInfo(VIDEOFILE* file, int stream, VIDEOSTREAMINFO* info) {
  if (!file || !info || stream < 1 || stream > static_cast<int>(file->streams.size())) return false;
  *info = file->streams[static_cast<size_t>(stream - 1)];
  return true;
}

bool VideoFile_SelectStream(VIDEOFILE* file, int stream, unsigned int flags) {
  if (!file || stream < 1 || stream > static_cast<int>(file->streams.size())) return false;
  DecoderMessage request = select_request(stream, flags);
  std::vector<uint8_t> answer;
  return ask_decoder(file, request, &answer) && parse_confirmation(answer.data(), answer.size());
}

int VideoFile_Read(VIDEOFILE* file, int stream, bool convert, VIDEOSAMPLE* sample) {
  if (!file || !sample || stream < 0 || stream > static_cast<int>(file->streams.size())) return -1;
  DecoderMessage request = read_request(stream, convert);
  std::vector<uint8_t> answer;
  if (!ask_decoder(file, request, &answer)) return -1;
  VIDEOSAMPLE s{};
  switch (parse_read_answer(answer.data(), answer.size(), static_cast<int>(file->streams.size()), &s)) {
    case ReadAnswer::Sample: break;
    case ReadAnswer::End: return 0;
    case ReadAnswer::Failed: return -1;
    case ReadAnswer::Broken: fail_decoder(file); return -1;
  }
  if (s.data) {
    std::vector<uint8_t>& kept = file->samples[static_cast<size_t>(s.stream)];
    kept.assign(s.data, s.data + s.size);
    if (kept.empty()) kept.push_back(0);  // an empty sample still has an address
    s.data = kept.data();
  }
  *sample = s;
  return 1;
}

bool VideoFile_Seek(VIDEOFILE* file, int64_t time) {
  if (!file || time < 0) return false;
  DecoderMessage request = seek_request(time);
  std::vector<uint8_t> answer;
  return ask_decoder(file, request, &answer) && parse_confirmation(answer.data(), answer.size());
}
