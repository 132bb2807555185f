// The build's check of a payload archive against the installer's own name rules
// (sysops/entry_names.cpp, compiled here natively): the build stops, naming the entry, when the
// payload holds one that no installation could take.
//   quor_payload_names <archive> <default installation folder's length in characters>
#include <minizip/unzip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sysops/entry_names.h"

namespace {

// A folder entry by its attributes, as the installer tells them: MS-DOS-style hosts set the
// directory bit, the others the Unix file type.
bool IsFolderEntry(const unz_file_info64& info) {
  const unsigned host = (info.version >> 8) & 0xFF;
  const bool dosHost = host == 0 || host == 7 || host == 11 || host == 14;
  return info.external_fa & (dosHost ? 0x10u : 0x40000000u);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <archive> <folder length>\n", argv[0]);
    return 2;
  }
  unzFile archive = unzOpen64(argv[1]);
  if (!archive) {
    std::fprintf(stderr, "%s: not a readable ZIP archive\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<std::string, bool>> entries;
  for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
    unz_file_info64 info;
    char name[65536];
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      std::fprintf(stderr, "%s: an entry cannot be read\n", argv[1]);
      unzClose(archive);
      return 1;
    }
    entries.emplace_back(std::string(name, info.size_filename), IsFolderEntry(info));
  }
  unzClose(archive);
  const std::string problem = PayloadNameProblem(entries, std::strtoul(argv[2], nullptr, 10));
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s: the installer cannot install the entry %s\n", argv[1], problem.c_str());
  return 1;
}
