#include "Engine/ParticleScriptLibrary.h"

#include "Engine/ParticleEmitter.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32File.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kFolder[] = "SCRIPT\\PSCRIPT\\";
constexpr char kPattern[] = "SCRIPT\\PSCRIPT\\*.txt";
// Entry indices are 16-bit.
constexpr int32_t kMaxEntries = 32767;

struct LibraryState {
  std::vector<ParticleScriptEntry> entries;
  bool loaded = false;
  char error[512] = {};
};

LibraryState& library_state() {
  static LibraryState s;
  return s;
}

void note_error(const char* path, const char* field, const char* what) {
  LibraryState& s = library_state();
  std::snprintf(s.error, sizeof s.error, "%s: %s at offset 0: %s", path, field, what);
  std::fprintf(stderr, "%s\n", s.error);
}

// The whole file, or false with the reason noted.
bool read_whole(const char* path, std::vector<char>* text) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    note_error(path, "file", "cannot be opened");
    return false;
  }
  DWORD high = 0;
  const DWORD size = GetFileSize(f, &high);
  if (high != 0 || size > static_cast<DWORD>(PARTICLE_SCRIPT_MAX_BYTES)) {
    CloseHandle(f);
    note_error(path, "size", "larger than a particle script may be");
    return false;
  }
  text->assign(static_cast<size_t>(size) + 1, '\0');
  DWORD got = 0;
  const BOOL ok = size == 0 || ReadFile(f, text->data(), size, &got, nullptr);
  CloseHandle(f);
  if (!ok || got != size) {
    note_error(path, "text", "cannot be read whole");
    return false;
  }
  (*text)[size] = '\0';
  return true;
}

}  // namespace

bool ParticleScriptLibrary::add_file(const char* path, const char* name) {
  LibraryState& s = library_state();
  if (static_cast<int32_t>(s.entries.size()) >= kMaxEntries) {
    note_error(path, "entry", "the library holds all the scripts it can");
    return false;
  }
  std::vector<char> text;
  if (!read_whole(path, &text)) return false;
  ParticleScriptEntry e;
  e.name = name;
  e.index = static_cast<int16_t>(s.entries.size() + 1);
  e.emitter.reset(new ParticleEmitter());
  e.emitter->init();
  // The compile's result is not consulted: a script with errors keeps what it built.
  e.emitter->compile(text.data());
  // Each script is its own system, so a finished effect of one is never recycled for another.
  // The numbers are negative: the game numbers its own scripts from 1 up, and effects of both
  // play in the one effect list.
  e.emitter->system_number = -e.index;
  s.entries.push_back(std::move(e));
  return true;
}

void ParticleScriptLibrary::load() {
  release();
  LibraryState& s = library_state();
  s.error[0] = '\0';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(kPattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string path = kFolder;
      path += found.cFileName;
      add_file(path.c_str(), found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  s.loaded = true;
}

void ParticleScriptLibrary::release() {
  LibraryState& s = library_state();
  if (!s.loaded && s.entries.empty()) return;
  // Effects still playing a script keep its sequences alive; only the templates go here.
  s.entries.clear();
  s.entries.shrink_to_fit();
  s.loaded = false;
}

int32_t ParticleScriptLibrary::find(const char* name) {
  if (!name) return 0;
  const LibraryState& s = library_state();
  for (const ParticleScriptEntry& e : s.entries)
    if (_stricmp(e.name.c_str(), name) == 0) return e.index;
  return 0;
}

ParticleEmitter* ParticleScriptLibrary::emitter(int32_t index) {
  LibraryState& s = library_state();
  if (index < 1 || index > static_cast<int32_t>(s.entries.size())) return nullptr;
  return s.entries[static_cast<size_t>(index - 1)].emitter.get();
}

int32_t ParticleScriptLibrary::count() { return static_cast<int32_t>(library_state().entries.size()); }

bool ParticleScriptLibrary::loaded() { return library_state().loaded; }

const char* ParticleScriptLibrary::last_error() { return library_state().error; }
