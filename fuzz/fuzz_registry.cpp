// The registry store: the text file of HKEY_CURRENT_USER read as the game's settings read it,
// then changed (which writes the store back) and read again.
#include "FuzzSupport.h"

#include "Platform/win32/Win32Registry.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kKeys[] = {"Software", "Software\\Tessaly", "Software\\Tessaly\\Quelmarch",
                             "Software\\Tessaly\\Quelmarch\\GameSettings"};
// The null entry asks for a key's unnamed default value.
const char* const kValues[] = {"Count", "Name", "Data", "Mixed", nullptr};

void read_keys() {
  for (const char* name : kKeys) {
    HKEY key = nullptr;
    // Arbitrary input need not hold any of these keys, so a failed open is an ordinary result.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    DWORD sub_keys = 0, values = 0, max_name = 0, max_value = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr, &values, &max_name, &max_value,
                     nullptr, nullptr);
    for (const char* value : kValues) {
      BYTE buffer[64];
      DWORD type = 0, bytes = sizeof buffer;
      // A value longer than 64 bytes has to fail with ERROR_MORE_DATA; success with, say, 65 in
      // bytes would mean more data than buffer can hold.
      if (RegQueryValueExA(key, value, nullptr, &type, buffer, &bytes) == ERROR_SUCCESS && bytes > sizeof buffer) {
        std::abort();
      }
    }
    RegCloseKey(key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  fuzz::clear_folder();
  std::string store = win32::RegistryFilePath(HKEY_CURRENT_USER);
  if (store.compare(0, fuzz::folder().size(), fuzz::folder()) != 0) std::abort();  // never outside
  // The + 1 skips the separator after the folder, since write_file takes a path relative to it.
  if (!fuzz::write_file(store.substr(fuzz::folder().size() + 1), data, size)) return 0;
  // Drops what an earlier read kept, so that read_keys parses the file just written.
  win32::ForgetRegistry();
  read_keys();

  HKEY key = nullptr;
  // Creating also opens a key that exists, so this works even if the input already defined it.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tessaly\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    const BYTE text[] = "value";
    // sizeof counts the terminating zero, 6 bytes here, as REG_SZ data should.
    RegSetValueExA(key, "Name", 0, REG_SZ, text, sizeof text);
    RegCloseKey(key);
    // What was written is a store that reads again.
    win32::ForgetRegistry();
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessaly\\Fuzz", 0, KEY_READ, &key) != ERROR_SUCCESS) {
      std::fprintf(stderr, "the written store does not read again\n");
      std::abort();
    }
    RegCloseKey(key);
    read_keys();
  }
  // Inputs share one process, so no store may carry over to the next.
  win32::ForgetRegistry();
  return 0;
}
