/*
 * Finds an entry by name in a ZIP held in the caller's memory and unpacks it into a byte vector,
 * with minizip reading through in-memory callbacks. Extract needs a successful Open; FindEntry
 * then leaves minizip's current-entry cursor on the match, and UnpackCurrent reads whatever the
 * cursor points at.
 */
#include "kit/core/zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

#include "base/ascii.h"

namespace DuiLib {

CZipArchive::~CZipArchive() { Close(); }

bool CZipArchive::Open(const void* data, size_t size) {
  Close();
  if (!data || size == 0) return false;
  memory_ = {static_cast<const uint8_t*>(data), size};
  zlib_filefunc_def io{};
  // The callbacks are given the address of the member, so memory_ has to stay in place until
  // unzClose; Close clears it only afterwards.
  SetZipMemoryFunctions(&io, &memory_);
  handle_ = unzOpen2("membuffer", &io);
  return handle_ != nullptr;
}

void CZipArchive::Close() {
  if (handle_) unzClose(static_cast<unzFile>(handle_));
  handle_ = nullptr;
  memory_ = {};
}

bool CZipArchive::Extract(const std::string& name, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  if (!handle_ || !FindEntry(name)) return false;
  if (UnpackCurrent(out, maxSize)) return true;
  out.clear();
  return false;
}

bool CZipArchive::FindEntry(const std::string& name) {
  unzFile zip = static_cast<unzFile>(handle_);
  // One spare byte for the terminator. A longer entry name is cut to fit and then refused by the
  // size comparison.
  std::vector<char> entryName(name.size() + 1);
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, entryName.data(), static_cast<uLong>(entryName.size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK) {
      return false;
    }
    if (info.size_filename == name.size() &&
        EqualIgnoringAsciiCase<char>(std::string_view(entryName.data(), name.size()), name)) {
      return true;
    }
  }
  return false;
}

bool CZipArchive::UnpackCurrent(std::vector<uint8_t>& out, size_t maxSize) {
  unzFile zip = static_cast<unzFile>(handle_);
  unz_file_info info;
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.uncompressed_size > maxSize) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  // Grow with the data actually unpacked rather than trusting the size in the header.
  constexpr size_t kChunk = 64 * 1024;
  out.reserve(std::min<size_t>(info.uncompressed_size, 16 * kChunk));
  int read = 0;
  do {
    const size_t used = out.size();
    // Offers 64 KiB per round and trims to what arrived: 100,000 bytes come as 65,536, 34,464 and
    // 0.
    out.resize(used + kChunk);
    read = unzReadCurrentFile(zip, out.data() + used, static_cast<unsigned>(kChunk));
    out.resize(used + static_cast<size_t>(std::max(read, 0)));
  } while (read > 0);
  // Closing reports a checksum mismatch once the whole entry has been read.
  const int closed = unzCloseCurrentFile(zip);
  // A negative read is an error that also ends the loop, hence the test for exactly 0.
  return read == 0 && closed == UNZ_OK && out.size() == info.uncompressed_size;
}

}  // namespace DuiLib
