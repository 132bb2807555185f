#include "kit/core/zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace DuiLib {

namespace {

// minizip's I/O interface over CZipArchive::Memory. Each open stream is a cursor of its own.
// minizip takes a short read for success (its UNZ_EOF equals UNZ_OK) unless the error callback
// says otherwise, so a read past the end is remembered as an error until the next seek: a
// truncated archive then fails instead of reading zeros.
struct Cursor {
  const CZipArchive::Memory* memory;
  size_t position;
  bool shortRead;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new Cursor{static_cast<const CZipArchive::Memory*>(opaque), 0, false};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  Cursor* c = static_cast<Cursor*>(stream);
  const size_t count = std::min<size_t>(size, c->memory->size - c->position);
  std::memcpy(buffer, c->memory->data + c->position, count);
  c->position += count;
  if (count < size) c->shortRead = true;
  return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<Cursor*>(stream)->position);
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, uLong offset, int origin) {
  Cursor* c = static_cast<Cursor*>(stream);
  size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = c->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = c->memory->size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
  if (offset > c->memory->size - base) return -1;  // never past the end of the memory
  c->position = base + offset;
  c->shortRead = false;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream) {
  delete static_cast<Cursor*>(stream);
  return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf stream) { return static_cast<Cursor*>(stream)->shortRead; }

bool EqualIgnoringAsciiCase(const char* a, const std::string& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

CZipArchive::~CZipArchive() { Close(); }

bool CZipArchive::Open(const void* data, size_t size) {
  Close();
  if (!data || size == 0) return false;
  memory_ = {static_cast<const uint8_t*>(data), size};
  zlib_filefunc_def io = {OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                          SeekMemory, CloseMemory, ErrorMemory, &memory_};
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
  std::vector<char> entryName(name.size() + 1);
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, entryName.data(), static_cast<uLong>(entryName.size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK) {
      return false;
    }
    if (info.size_filename == name.size() && EqualIgnoringAsciiCase(entryName.data(), name)) {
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
    out.resize(used + kChunk);
    read = unzReadCurrentFile(zip, out.data() + used, static_cast<unsigned>(kChunk));
    out.resize(used + static_cast<size_t>(std::max(read, 0)));
  } while (read > 0);
  // Closing reports a checksum mismatch once the whole entry has been read.
  const int closed = unzCloseCurrentFile(zip);
  return read == 0 && closed == UNZ_OK && out.size() == info.uncompressed_size;
}

}  // namespace DuiLib
