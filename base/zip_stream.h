// What every stream of an archive source of ours keeps, and the rules minizip needs of it:
// streams open for reading only, seeks stay inside the source, and a read that comes short counts
// as an error until the next seek. minizip otherwise takes a short read for success (its UNZ_EOF
// equals UNZ_OK) and reads a cut archive as if zeros followed.
#pragma once

#include <minizip/ioapi.h>

#include <cstddef>

struct ZipStreamCursor {
  size_t size = 0;  // of the source
  size_t position = 0;
  bool shortRead = false;
};

inline bool OpensForReading(int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
}

// The functions of a source that only look at the cursor. `Cursor` is the source's own stream
// type, a ZipStreamCursor with what the source reads through.
template <class Cursor>
long ZCALLBACK TellZipStream(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<Cursor*>(stream)->position);
}

template <class Cursor>
long ZCALLBACK SeekZipStream(voidpf, voidpf stream, uLong offset, int origin) {
  Cursor* c = static_cast<Cursor*>(stream);
  size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = c->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = c->size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
  if (offset > c->size - base) return -1;  // never past the end of the source
  c->position = base + offset;
  c->shortRead = false;
  return 0;
}

template <class Cursor>
int ZCALLBACK CloseZipStream(voidpf, voidpf stream) {
  delete static_cast<Cursor*>(stream);
  return 0;
}

template <class Cursor>
int ZCALLBACK ErrorOfZipStream(voidpf, voidpf stream) {
  return static_cast<Cursor*>(stream)->shortRead;
}

inline uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }
