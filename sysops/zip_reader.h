#pragma once
// Reading a ZIP archive that lies in memory (a program resource) or in a file (the same resource
// in the program's own file) and writing its entries below a base folder. minizip's unzip
// interface reads the directory through a memory or file layer; libdeflate inflates each entry
// from where its bytes lie: the archive is never copied and never spilled to a temporary file.
//
// Every operation returns a ZipResult; callers only tell kZipOk (0) from the rest.
#include <windows.h>

#include <cstdint>
#include <string>

#include "sysops/entry_names.h"

enum ZipResult : int {
  kZipOk = 0,
  kZipBadArgument,   // no archive, an index out of range, an empty or unusable name
  kZipBadArchive,    // the archive's structure or an entry's header cannot be read
  kZipUnsafeName,    // the entry would land outside the base folder or on a device
  kZipPathTooLong,   // the target path would exceed 259 characters
  kZipCreateFailed,  // the target file cannot be created (in use, read-only, no folder)
  kZipWriteFailed,
  kZipNeedsPassword,
  kZipDataError,     // broken compressed data, or data ending before the entry does
  kZipChecksum,      // the written data does not match the entry's CRC-32
};

// One entry as the reader will write it. For the request with index -1, `index` holds the number
// of entries and every other field is empty.
struct ArchiveEntry {
  int32_t index = 0;
  std::wstring name;        // after the name rules; at most 259 characters
  uint32_t attributes = 0;  // Windows attribute bits: 0x01, 0x02, 0x04, 0x10, 0x20
  FILETIME accessTime{};
  FILETIME creationTime{};
  FILETIME writeTime{};
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
};

struct ZipArchive;

// Opens the archive over `data`, which must stay valid and unchanged until CloseArchive. Returns
// null when the bytes are not a readable ZIP archive. The base folder starts as the current
// folder.
ZipArchive* OpenArchiveFromMemory(const void* data, uint32_t size);

// The same for an archive of `size` bytes that lies in `file` (open for reading) from `offset`
// on: its directory and its entries are read from the file, so that a program's own mapped
// image, which holds the same bytes, never has its pages of them brought into memory. The file
// must stay open until CloseArchive.
ZipArchive* OpenArchiveFromFile(HANDLE file, uint64_t offset, uint32_t size);

// Entries are written below `folder`; a backslash is appended when it ends in no separator.
// A folder of more than 259 characters (with that backslash) is refused.
ZipResult SetExtractBaseFolder(ZipArchive* archive, const std::wstring& folder);

ZipResult GetArchiveEntry(ZipArchive* archive, int32_t index, ArchiveEntry* entry);

// Writes entry `index` below the base folder under `name`. Names that could leave the base
// folder or name a device are refused (kZipUnsafeName) and nothing is written; a folder entry
// with an empty name makes the base folder. An entry of up to 2 MiB (stored and decompressed) is
// decompressed and checked whole before its file is created, so damaged data (kZipDataError:
// also sizes that disagree with the data; kZipChecksum) leaves an existing file as it was; a
// larger one is streamed in blocks, still checked against its sizes and CRC-32, and a failure
// keeps what was written. The entries' buffers hold at most 4 MiB together, kept for the next
// entries until CloseArchive. A file already there is written over in place and cut after the
// entry's bytes, also after a failure. When the call returns the file is closed with the entry's
// times and attributes.
//
// GetArchiveEntry and ExtractArchiveEntry may run on several threads at once; entries that
// write the same path, or a path below another's, must not.
ZipResult ExtractArchiveEntry(ZipArchive* archive, int32_t index, const std::wstring& name);

// Releases everything the reader holds; the handle is invalid afterwards.
ZipResult CloseArchive(ZipArchive* archive);
