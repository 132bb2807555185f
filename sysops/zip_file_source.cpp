#include "sysops/zip_file_source.h"

#include "base/zip_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Large enough for a run of directory records or one local header with its name and extra field.
constexpr uint32_t kBlockSize = 4096;

struct Cursor : ZipStreamCursor {
  ZipFileSource* source = nullptr;
  uint32_t blockStart = 0;  // the bytes of [blockStart, blockStart + blockLength) are in `block`
  uint32_t blockLength = 0;
  unsigned char block[kBlockSize];
};

// Brings the block at the cursor's position in; false when the file cannot give it.
bool Refill(Cursor* c) {
  const uint32_t at = static_cast<uint32_t>(c->position);
  const uint32_t n = std::min(kBlockSize, c->source->size - at);
  c->blockStart = at;
  c->blockLength = 0;
  if (!ReadSourceAt(*c->source, at, c->block, n)) return false;
  c->blockLength = n;
  return true;
}

// Up to `size` bytes from the cursor on, through the block; fewer when the source ends or the
// file fails.
uLong ReadThroughBlock(Cursor* c, unsigned char* out, uLong size) {
  uLong done = 0;
  while (done < size && c->position < c->size) {
    const bool inBlock = c->position >= c->blockStart && c->position - c->blockStart < c->blockLength;
    if (!inBlock) {
      const uLong left = size - done;
      // A read of a block or more goes straight to the caller's buffer.
      if (left >= kBlockSize) {
        const uint32_t at = static_cast<uint32_t>(c->position);
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(left), c->source->size - at);
        if (!ReadSourceAt(*c->source, at, out + done, n)) return done;
        c->position += n;
        done += n;
        continue;
      }
      if (!Refill(c)) return done;
    }
    const uint32_t at = static_cast<uint32_t>(c->position) - c->blockStart;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(size - done), c->blockLength - at);
    std::memcpy(out + done, c->block + at, n);
    c->position += n;
    done += n;
  }
  return done;
}

voidpf ZCALLBACK OpenFile(voidpf opaque, const char*, int mode) {
  if (!OpensForReading(mode)) return nullptr;
  Cursor* c = new (std::nothrow) Cursor;
  if (!c) return nullptr;
  c->source = static_cast<ZipFileSource*>(opaque);
  c->size = c->source->size;
  return c;
}

uLong ZCALLBACK ReadFromFile(voidpf, voidpf stream, void* buffer, uLong size) {
  Cursor* c = static_cast<Cursor*>(stream);
  const uLong count = ReadThroughBlock(c, static_cast<unsigned char*>(buffer), size);
  if (count < size) c->shortRead = true;
  return count;
}

}  // namespace

bool ReadSourceAt(ZipFileSource& source, uint32_t at, void* buffer, DWORD n) {
  if (at > source.size || n > source.size - at) return false;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(source.offset + at);
  AcquireSRWLockExclusive(&source.lock);
  DWORD read = 0;
  const bool ok = SetFilePointerEx(source.file, position, nullptr, FILE_BEGIN) &&
                  ReadFile(source.file, buffer, n, &read, nullptr) && read == n;
  ReleaseSRWLockExclusive(&source.lock);
  return ok;
}

void SetZipFileFunctions(zlib_filefunc_def_s* functions, ZipFileSource* source) {
  *functions = {OpenFile,
                ReadFromFile,
                WriteNothing,
                TellZipStream<Cursor>,
                SeekZipStream<Cursor>,
                CloseZipStream<Cursor>,
                ErrorOfZipStream<Cursor>,
                source};
}
