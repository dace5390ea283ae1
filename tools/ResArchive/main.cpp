// ResArchive: packs files into a resource library.
//   ResArchive reslx|resx ARCHIVE [NAME=]FILE...
// Each item is named after its file (without the folder) unless a name is given; items are
// stored in the order given.
#include "tools/ResArchive/ResArchiveWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
  std::fprintf(stderr, "usage: ResArchive reslx|resx ARCHIVE [NAME=]FILE...\n");
  return 2;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  res_archive::Format format;
  if (std::strcmp(argv[1], "reslx") == 0)
    format = res_archive::Format::Reslx;
  else if (std::strcmp(argv[1], "resx") == 0)
    format = res_archive::Format::Resx;
  else
    return usage();

  std::vector<res_archive::Item> items;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    size_t equals = arg.find('=');
    res_archive::Item item;
    std::string path = equals == std::string::npos ? arg : arg.substr(equals + 1);
    item.name = equals == std::string::npos ? base_name(arg) : arg.substr(0, equals);
    if (!res_archive::read_file(path, &item.bytes)) {
      std::fprintf(stderr, "ResArchive: cannot read %s\n", path.c_str());
      return 1;
    }
    items.push_back(std::move(item));
  }
  std::string error;
  if (!res_archive::write_file(format, items, argv[2], &error)) {
    std::fprintf(stderr, "ResArchive: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
