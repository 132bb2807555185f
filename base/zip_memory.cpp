#include "base/zip_memory.h"

#include "base/zip_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct Cursor : ZipStreamCursor {
  const ZipMemory* memory = nullptr;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int mode) {
  if (!OpensForReading(mode)) return nullptr;
  auto* c = new (std::nothrow) Cursor;  // no exception may cross minizip's C frames
  if (!c) return nullptr;
  c->memory = static_cast<const ZipMemory*>(opaque);
  c->size = c->memory->size;
  return c;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  Cursor* c = static_cast<Cursor*>(stream);
  const size_t count = std::min<size_t>(size, c->size - c->position);
  if (count > 0) std::memcpy(buffer, c->memory->data + c->position, count);
  c->position += count;
  if (count < size) c->shortRead = true;
  return static_cast<uLong>(count);
}

}  // namespace

void SetZipMemoryFunctions(zlib_filefunc_def_s* functions, const ZipMemory* memory) {
  *functions = {OpenMemory,
                ReadMemory,
                WriteNothing,
                TellZipStream<Cursor>,
                SeekZipStream<Cursor>,
                CloseZipStream<Cursor>,
                ErrorOfZipStream<Cursor>,
                const_cast<ZipMemory*>(memory)};
}
