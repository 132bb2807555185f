// An archive held in memory, read by minizip through the file functions set up here: the one
// memory source of the kit's skin archive and of the installer's payload.
#pragma once

#include <cstddef>
#include <cstdint>

struct zlib_filefunc_def_s;

// The bytes an archive is read from; the caller keeps them unchanged while it is open.
struct ZipMemory {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Sets `functions` to read `memory`, which must outlive every stream opened through them. Each
// stream is a cursor of its own, kept by the rules of base/zip_stream.h: reading only, seeks
// inside the memory, and a short read is an error until the next seek.
void SetZipMemoryFunctions(zlib_filefunc_def_s* functions, const ZipMemory* memory);
