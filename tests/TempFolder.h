// A temporary folder for one test, removed with everything in it at the end. With SetHome it
// also becomes QUELMARCH_HOME, so user folders and the registry live inside it.
//
// A death test's child dies without running destructors, and a child of the "threadsafe" style
// runs the whole test again, making folders of its own. A child therefore names its folders
// after the test process, which removes them when its own folders go and when it exits: a test
// run leaves nothing in the temporary directory.
//
// The registry holds changes in memory and writes them later to the store it read, making its
// folder again if need be: a folder that was a user folder has the registry write what waits
// and forget the store before the folder goes, or a later test (or the process's exit) would
// make it again with nothing but the store in it.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

namespace temp_folder_detail {

inline std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// The process the test run started in; a forked death-test child has another id.
inline const pid_t g_TestProcess = getpid();

inline bool InDeathTestChild() { return getpid() != g_TestProcess || !GTEST_FLAG_GET(internal_run_death_test).empty(); }

inline std::string ChildPrefix(pid_t parent) { return "qm-test-child-" + std::to_string(parent) + "-"; }

inline void RemoveTree(const std::string& path) {
  nftw(
      path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16, FTW_DEPTH | FTW_PHYS);
}

// Removes what this process's death-test children left behind.
inline void RemoveChildFolders() {
  if (InDeathTestChild()) return;
  const std::string dir = TempDirectory();
  const std::string prefix = ChildPrefix(getpid());
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  while (dirent* entry = readdir(listing)) {
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) RemoveTree(dir + "/" + entry->d_name);
  }
  closedir(listing);
}

struct ChildSweeper {
  ~ChildSweeper() { RemoveChildFolders(); }
};
inline ChildSweeper g_ChildSweeper;

}  // namespace temp_folder_detail

class TempFolder {
public:
  TempFolder() {
    using namespace temp_folder_detail;
    const std::string name =
        InDeathTestChild() ? ChildPrefix(g_TestProcess == getpid() ? getppid() : g_TestProcess) : "qm-test-";
    std::string pattern = TempDirectory() + "/" + name + "XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    char real[PATH_MAX];
    m_path = made && realpath(made, real) ? real : "";
  }
  ~TempFolder() {
    Leave();
    if (m_homeSet) unsetenv("QUELMARCH_HOME");
    if (!m_path.empty()) {
      win32::ForgetRegistry();
      temp_folder_detail::RemoveTree(m_path);
    }
    temp_folder_detail::RemoveChildFolders();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

  void SetHome() {
    setenv("QUELMARCH_HOME", m_path.c_str(), 1);
    m_homeSet = true;
  }

  // Makes the folder the working folder and QUELMARCH_HOME until Leave, so that the game's
  // relative names and the user folders all lie inside it. The path layer forgets how names
  // resolved in the other folder, both ways. False when the folder is missing or cannot be
  // entered.
  bool Enter() {
    char cwd[PATH_MAX];
    if (m_path.empty() || !getcwd(cwd, sizeof cwd) || chdir(m_path.c_str()) != 0) return false;
    m_entered = cwd;
    SetHome();
    win32::ClearPathCache();
    return true;
  }
  // Back to the working folder before Enter (true when not entered); false when it cannot be
  // entered again.
  bool Leave() {
    if (m_entered.empty()) return true;
    const bool back = chdir(m_entered.c_str()) == 0;
    m_entered.clear();
    unsetenv("QUELMARCH_HOME");
    m_homeSet = false;
    win32::ClearPathCache();
    return back;
  }

  // Makes a file (and its folders) with raw POSIX calls, outside the layer under test.
  void MakeFile(const std::string& relative, const std::string& contents = "x") const {
    MakeFolders(relative.substr(0, relative.find_last_of('/') == std::string::npos ? 0 : relative.find_last_of('/')));
    if (FILE* f = std::fopen((m_path + "/" + relative).c_str(), "wb")) {
      std::fwrite(contents.data(), 1, contents.size(), f);
      std::fclose(f);
    }
  }
  void MakeFolders(const std::string& relative) const {
    std::string current = m_path;
    size_t start = 0;
    while (start < relative.size()) {
      size_t end = relative.find('/', start);
      if (end == std::string::npos) end = relative.size();
      current += "/" + relative.substr(start, end - start);
      mkdir(current.c_str(), 0777);
      start = end + 1;
    }
  }
  bool Exists(const std::string& relative) const {
    struct stat info;
    return lstat((m_path + "/" + relative).c_str(), &info) == 0;
  }
  std::string Read(const std::string& relative) const {
    std::string result;
    if (FILE* f = std::fopen((m_path + "/" + relative).c_str(), "rb")) {
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) result.append(buffer, got);
      std::fclose(f);
    }
    return result;
  }

private:
  std::string m_path;
  std::string m_entered;  // the working folder before Enter, while entered
  bool m_homeSet = false;
};

// Runs the test body in another current folder and restores the old one.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::string& path) {
    char buffer[PATH_MAX];
    m_old = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
    m_ok = chdir(path.c_str()) == 0;
  }
  ~CurrentFolder() {
    if (chdir(m_old.c_str()) != 0) std::perror("chdir");
  }
  bool Ok() const { return m_ok; }

private:
  std::string m_old;
  bool m_ok;
};
