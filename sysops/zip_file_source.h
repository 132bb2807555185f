#pragma once
// An archive that lies in a file, read by minizip through the file functions set up here: the
// payload inside the program's own file, so that reading its directory and its local headers
// brings none of the mapped image's pages into memory.
#include <windows.h>

#include <cstdint>

struct zlib_filefunc_def_s;

// `size` bytes of `file` (open for reading) from `offset` on. The caller keeps the file open and
// the source unchanged while anything reads through it.
struct ZipFileSource {
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t offset = 0;
  uint32_t size = 0;
};

// Reads `n` bytes at `position` of the file, from any thread; false unless all of them came.
bool ReadFileAt(HANDLE file, uint64_t position, void* buffer, DWORD n);

// Sets `functions` to read `source`, which must outlive every stream opened through them. As with
// the memory source, each stream is a cursor of its own, opened for reading only, and a read that
// comes short counts as an error until the next seek. Small reads are served from one block read
// ahead: minizip reads the directory a few bytes at a time.
void SetZipFileFunctions(zlib_filefunc_def_s* functions, const ZipFileSource* source);
