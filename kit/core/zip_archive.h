// A ZIP archive read in place from memory that the caller owns and keeps unchanged while the
// archive is open: no copy and no temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/zip_memory.h"

namespace DuiLib {

class CZipArchive {
 public:
  CZipArchive() = default;
  ~CZipArchive();
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // False when the memory does not hold a readable ZIP directory; any earlier archive is closed.
  bool Open(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Walks the entries in archive order and unpacks the first whose name equals `name`, ASCII
  // letters compared case-insensitively. False when there is none, when it is larger than
  // maxSize, or when it cannot be unpacked completely with a correct checksum.
  bool Extract(const std::string& name, std::vector<uint8_t>& out, size_t maxSize = SIZE_MAX);

 private:
  bool FindEntry(const std::string& name);
  bool UnpackCurrent(std::vector<uint8_t>& out, size_t maxSize);

  ZipMemory memory_;  // what the archive is read from
  void* handle_ = nullptr;  // unzFile
};

}  // namespace DuiLib
