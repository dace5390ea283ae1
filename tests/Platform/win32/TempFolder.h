// A temporary folder for one test, removed with everything in it at the end. With
// SetHome it also becomes QUELMARCH_HOME, so user folders and the registry live inside it.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/qm-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    char real[PATH_MAX];
    m_path = made && realpath(made, real) ? real : "";
  }
  ~TempFolder() {
    if (m_homeSet) unsetenv("QUELMARCH_HOME");
    if (!m_path.empty()) {
      nftw(m_path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

  void SetHome() {
    setenv("QUELMARCH_HOME", m_path.c_str(), 1);
    m_homeSet = true;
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
