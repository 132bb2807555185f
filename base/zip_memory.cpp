/*
 * Serves minizip's file callbacks from a block of memory. Opening allocates a cursor, which comes
 * back as the stream in the later calls until closing deletes it; the block itself is only read.
 */
#include "base/zip_memory.h"

#include <minizip/ioapi.h>

#include <algorithm>
#include <cstring>

namespace {

struct Cursor {
  const ZipMemory* memory;
  // Never beyond memory->size: reads are clamped and seeks past the end refused, so the
  // subtraction in ReadMemory cannot wrap.
  size_t position;
  bool shortRead;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new Cursor{static_cast<const ZipMemory*>(opaque), 0, false};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  Cursor* c = static_cast<Cursor*>(stream);
  const size_t count = std::min<size_t>(size, c->memory->size - c->position);
  if (count > 0) std::memcpy(buffer, c->memory->data + c->position, count);
  c->position += count;
  if (count < size) c->shortRead = true;
  return static_cast<uLong>(count);
}

// Zero bytes written tells the caller that writing failed.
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
  // Subtracting avoids the overflow that base + offset could have. With 100 bytes and base 40,
  // offset 60 reaches the end and is accepted; 61 is refused.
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

}  // namespace

void SetZipMemoryFunctions(zlib_filefunc_def_s* functions, const ZipMemory* memory) {
  *functions = {OpenMemory, ReadMemory, WriteMemory, TellMemory, SeekMemory, CloseMemory, ErrorMemory,
                const_cast<ZipMemory*>(memory)};
}
