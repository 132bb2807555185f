#pragma once
// An archive that lies in a file, read by minizip through the file functions set up here: the
// payload inside the program's own file, so that reading its directory and its local headers
// brings none of the mapped image's pages into memory.
#include <windows.h>

#include <cstdint>

struct zlib_filefunc_def_s;

// `size` bytes of `file` (open for reading) from `offset` on. The caller keeps the file open and
// the source in place while anything reads through it.
struct ZipFileSource {
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t offset = 0;
  uint32_t size = 0;
  // The file's position, shared by every reader. Under Wine a ReadFile at an explicit (OVERLAPPED)
  // position costs a round trip to the server each time, some 60 us against 2 us for a seek and
  // a plain read, so readers seek and read under this lock instead.
  SRWLOCK lock = SRWLOCK_INIT;
};

// Reads bytes [at, at + n) of the source, from any thread; false unless all of them came.
bool ReadSourceAt(ZipFileSource& source, uint32_t at, void* buffer, DWORD n);

// Sets `functions` to read `source`, which must outlive every stream opened through them. As with
// the memory source, each stream is a cursor of its own, opened for reading only, and a read that
// comes short counts as an error until the next seek. Small reads are served from one block read
// ahead: minizip reads the directory a few bytes at a time.
void SetZipFileFunctions(zlib_filefunc_def_s* functions, ZipFileSource* source);
