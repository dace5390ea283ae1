// What the sound tests share: wave files written field by field, and a scratch folder that takes
// the files and folders a test makes away with it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/win32/LittleEndian.h"
#include "TempFolder.h"

namespace sound_test {

inline void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The 44-byte header of a PCM wave whose data chunk says it holds `dataBytes` bytes.
inline void PutWavHeader(std::vector<uint8_t>& out, uint32_t rate, uint32_t channels, uint32_t bits,
                         uint32_t dataBytes) {
  const uint32_t blockAlign = channels * bits / 8;
  PutTag(out, "RIFF");
  append_le32(out, dataBytes + 36);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  append_le32(out, 16);
  append_le16(out, 1);
  append_le16(out, channels);
  append_le32(out, rate);
  append_le32(out, rate * blockAlign);
  append_le16(out, blockAlign);
  append_le16(out, bits);
  PutTag(out, "data");
  append_le32(out, dataBytes);
}

class TempDir {
public:
  TempDir() : m_path(m_folder.Path()) {}

  // Writes a file under the folder; returns its full path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = m_path + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }
  void MakeFolder(const std::string& name) {
    const std::string path = m_path + "/" + name;
    mkdir(path.c_str(), 0700);
  }
  const std::string& Path() const { return m_path; }

private:
  TempFolder m_folder;
  std::string m_path;
};

}  // namespace sound_test
