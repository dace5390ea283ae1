/*
 * Implements mutex handles with two layers: a lock on a file that stands for the name between
 * processes, and a recursive owner-and-depth lock between the threads that share a handle.
 * CreateMutexA builds the object, tries the file lock once if there is a name, and registers the
 * handle. WaitForSingleObject looks the object up and takes the name first where it is not yet
 * held, then the thread lock. ReleaseMutex undoes one level of the thread lock, while the name
 * stays locked until the object is destroyed and its file closed.
 */
#include "Platform/win32/Win32Sync.h"

#include "Platform/win32/Win32Internal.h"
#include "Platform/win32/Win32Shell.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace win32 {
namespace {

class MutexObject : public KernelObject {
public:
  MutexObject() : KernelObject(Kind::Mutex) {}
  ~MutexObject() override {
    if (m_lockFile >= 0) close(m_lockFile);  // also releases the name for other processes
  }

  // Both stages share one deadline, so time spent on the name is taken from the time left for the
  // thread lock. With INFINITE the computed deadline is not consulted.
  DWORD Wait(DWORD milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!TakeName(milliseconds, deadline)) return WAIT_TIMEOUT;
    std::unique_lock<std::mutex> guard(m_lock);
    std::thread::id me = std::this_thread::get_id();
    // The owner may wait again without blocking; it then owes one Release for each successful
    // Wait, so two waits need two releases.
    if (m_depth > 0 && m_owner == me) {
      ++m_depth;
      return WAIT_OBJECT_0;
    }
    // Tested under m_lock before and after sleeping, so neither a spurious wake-up nor a release
    // just before the wait is misread.
    auto free = [this] { return m_depth == 0; };
    if (milliseconds == INFINITE) {
      m_changed.wait(guard, free);
    } else if (!m_changed.wait_until(guard, deadline, free)) {
      return WAIT_TIMEOUT;
    }
    m_owner = me;
    m_depth = 1;
    return WAIT_OBJECT_0;
  }

  bool Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Refuses a thread that does not own the mutex; ReleaseMutex reports this as ERROR_NOT_OWNER.
    if (m_depth == 0 || m_owner != std::this_thread::get_id()) return false;
    if (--m_depth == 0) {
      m_owner = std::thread::id();
      m_changed.notify_one();
    }
    return true;
  }

  // Stays -1 for an unnamed mutex, which has no file to close.
  int m_lockFile = -1;
  bool m_holdsName = true;  // unnamed mutexes have nothing to take

private:
  // A handle to a named mutex that existed elsewhere first takes the name's lock.
  bool TakeName(DWORD milliseconds, std::chrono::steady_clock::time_point deadline) {
    // Threads that share the handle queue here, so one of them polls the file and the others then
    // find m_holdsName set.
    std::lock_guard<std::mutex> guard(m_nameLock);
    while (!m_holdsName) {
      // Tried before the deadline is checked, so a wait of 0 ms still makes one attempt. The
      // non-blocking form with short sleeps is what makes a timeout possible.
      if (flock(m_lockFile, LOCK_EX | LOCK_NB) == 0) {
        m_holdsName = true;
        break;
      }
      if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::mutex m_nameLock;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::thread::id m_owner;
  unsigned m_depth = 0;
};

// The lock file's name: the mutex name without a session prefix, unsafe characters replaced.
std::string LockFileName(const char* name) {
  // For example "Global\My App" becomes "My_App.lock". Slashes are replaced too, so the name
  // cannot lead out of the folder.
  std::string text(name);
  for (const char* prefix : {"Global\\", "Local\\"}) {
    size_t length = std::char_traits<char>::length(prefix);
    if (text.compare(0, length, prefix) == 0) text.erase(0, length);
  }
  for (char& c : text) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '{' || c == '}';
    if (!safe) c = '_';
  }
  if (text.empty() || text[0] == '.') text.insert(0, "_");
  return text + ".lock";
}

}  // namespace
}  // namespace win32

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES /*security*/, BOOL initialOwner, LPCSTR name) {
  auto* mutex = new win32::MutexObject();
  bool existed = false;
  if (name && *name) {
    std::string folder = win32::GetUserRuntimeFolder();
    if (!win32::MakeFolders(folder)) {
      delete mutex;
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    std::string path = folder + "/" + win32::LockFileName(name);
    mutex->m_lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mutex->m_lockFile < 0) {
      // errno is read before the delete, because the destructor and the clean-up may change it.
      DWORD error = win32::ErrorFromErrno(errno);
      delete mutex;
      SetLastError(error);
      return nullptr;
    }
    // The lock belongs to this opening of the file, so a second creation of the same name in this
    // process also counts as existing.
    if (flock(mutex->m_lockFile, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) {
        DWORD error = win32::ErrorFromErrno(errno);
        delete mutex;
        SetLastError(error);
        return nullptr;
      }
      existed = true;
      mutex->m_holdsName = false;
    }
  }
  // As on Windows, the initial owner flag counts only for the one who creates it.
  if (initialOwner && !existed) mutex->Wait(INFINITE);
  HANDLE handle = win32::RegisterHandle(mutex);
  // Set last, so that nothing done during creation overwrites the code by which the caller tells a
  // new mutex from an existing one.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  // The lookup by kind is what makes the downcast valid.
  auto* object = static_cast<win32::MutexObject*>(win32::LookupHandle(mutex, win32::KernelObject::Kind::Mutex));
  if (!object) return FALSE;
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  auto* mutex = static_cast<win32::MutexObject*>(win32::LookupHandle(object, win32::KernelObject::Kind::Mutex));
  if (!mutex) return WAIT_FAILED;
  return mutex->Wait(milliseconds);
}
