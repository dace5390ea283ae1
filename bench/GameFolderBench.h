// The game folder the build assembles, seen from a scratch folder, for the benchmarks that load
// Twin Fords as a player's game does.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "Framework/Base/cDirectorySupport.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"
#include "ScratchFolderBench.h"
#include "bench/LevelBench.h"
#include "tests/Game/ProcessEnd.h"

namespace bench {

// Twin Fords as the build wrote it, in the game folder seen through links from a scratch folder,
// so that the loader's diagnostic files stay out of the build.
class GameFolderView : public bench::ScratchFolder {
public:
  GameFolderView() {
    if (ok()) home_.Point(root());
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(QM_GAME_DIR, error)) {
      if (!ok()) break;
      const std::filesystem::path name = entry.path().filename();
      if (entry.is_directory() || name.extension() != ".txt")
        std::filesystem::create_symlink(entry.path(), name, error);
      if (error) Fail();
    }
    if (error) Fail();
    win32::ClearPathCache();
    // The user folders as a start makes them, so that the blocking files are written and read.
    if (ok()) cDirectorySupport::GetInstance()->CreateFolders(true);
  }
  ~GameFolderView() {
    // The settings still held are written while the folder stands, not recreate it at exit.
    win32::ForgetRegistry();
    // The settings hold keys of this folder's registry store: left alive, the next game's
    // start wrote them into a folder that was gone.
    FreeSettingsAndSound();
    cDirectorySupport::DestroyInstance();
    home_.Restore();
  }

  // How many blocking files the user folders hold.
  int BlockingFiles() const {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(root() + "/cache/BlockingData", error), end; !error && it != end;
         it.increment(error))
      ++count;
    return count;
  }

private:
  HomeVariable home_;
};

}  // namespace bench
