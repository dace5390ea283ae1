// A scratch working folder for a benchmark: made in the temporary directory, entered for the
// benchmark's life, then left and removed with everything in it. The path cache is cleared on
// both moves, since the game's file names resolve against the working folder.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

namespace bench {

class ScratchFolder {
public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-bench-XXXXXX";
    root_ = mkdtemp(&pattern[0]) ? pattern : "";
    char cwd[PATH_MAX];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ok_ = !root_.empty() && chdir(root_.c_str()) == 0;
    win32::ClearPathCache();
  }
  ~ScratchFolder() {
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    win32::ClearPathCache();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Whether the folder was made and entered, and every copy into it succeeded.
  bool ok() const { return ok_; }
  const std::string& root() const { return root_; }

  // Copies a file of the source tree to a path inside the folder, making its parents.
  void Copy(const char* from, const std::string& to) {
    if (!ok_) return;
    std::error_code error;
    const std::filesystem::path target(to);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ok_ = !error && in.good() && out.good();
    win32::ClearPathCache();
  }

  // Notes a failed step of setting the folder up.
  void Fail() { ok_ = false; }

private:
  std::string root_, old_;
  bool ok_ = false;
};

// The game's user folder (QUELMARCH_HOME) pointed at a benchmark's folder for the holder's life,
// then given back as it was. A benchmark that left it pointing at a folder it removed made every
// later one that stores settings fail, and under a display the game's warning box then waited
// for a click that never came, so a whole benchmark run stood still.
class HomeVariable {
public:
  HomeVariable() = default;
  explicit HomeVariable(const std::string& folder) { Point(folder); }
  ~HomeVariable() { Restore(); }
  HomeVariable(const HomeVariable&) = delete;
  HomeVariable& operator=(const HomeVariable&) = delete;

  void Point(const std::string& folder) {
    if (!held_) {
      const char* old = std::getenv("QUELMARCH_HOME");
      hadOld_ = old != nullptr;
      old_ = old ? old : "";
      held_ = true;
    }
    setenv("QUELMARCH_HOME", folder.c_str(), 1);
  }
  void Restore() {
    if (!held_) return;
    if (hadOld_)
      setenv("QUELMARCH_HOME", old_.c_str(), 1);
    else
      unsetenv("QUELMARCH_HOME");
    held_ = false;
  }

private:
  std::string old_;
  bool hadOld_ = false, held_ = false;
};

// A scratch folder for the game's user files (QUELMARCH_HOME) for a benchmark's life, then
// removed with everything in it.
class ScratchHome {
public:
  ScratchHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-home-XXXXXX";
    if (!mkdtemp(&pattern[0])) return;
    root_ = pattern;
    home_.Point(root_);
  }
  ~ScratchHome() {
    // The settings still held are written while the folder stands, not recreate it at exit.
    win32::ForgetRegistry();
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    home_.Restore();
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

private:
  std::string root_;
  HomeVariable home_;
};

}  // namespace bench
