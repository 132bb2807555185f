#include "sysops/zip_reader.h"

#include <libdeflate.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include "base/path.h"
#include "base/win32/ansi.h"
#include "base/win32/unique_handle.h"
#include "base/zip_memory.h"
#include "sysops/zip_file_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Entries up to this size are decompressed whole into one buffer and written with one call;
// larger ones are streamed in blocks, so that no entry's size decides what is allocated. The
// bound keeps an installation's peak memory near that of an installer that streams everything,
// while most program files still get the whole-entry check before their file is touched.
constexpr uLong kWholeEntryLimit = 2 * 1024 * 1024;
constexpr uLong kStreamBlock = 256 * 1024;
// What the entries' buffers, in use or kept for the next entries, may hold together: the two
// buffers of the largest whole entry (its stored bytes read from a file and its output), so that
// no entry needs more than all of it. An entry that does not fit waits until the others give
// theirs back.
constexpr uint64_t kBufferBudget = 2 * uint64_t{kWholeEntryLimit};
constexpr uint16_t kExtendedTimestampId = 0x5455;  // "UT"
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// ---- Names and paths ----

bool EndsWithSeparator(const std::wstring& s) {
  return !s.empty() && (s.back() == L'\\' || s.back() == L'/');
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring WithTrailingBackslash(std::wstring folder) {
  if (!EndsWithSeparator(folder)) folder += L'\\';
  return folder;
}

std::wstring ToUpperAscii(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return s;
}

// CON, NUL, COM1, LPT1, ... name a device in every folder, with any extension.
bool IsReservedDeviceName(const std::wstring& component) {
  std::wstring stem = component.substr(0, component.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  stem = ToUpperAscii(stem);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (stem == device) return true;
  }
  if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
           digit == L'\u00b3';
  }
  return false;
}

bool IsSafeComponent(const std::wstring& component) {
  if (component.empty()) return true;  // doubled or trailing separators add no level
  if (component.back() == L'.' || component.back() == L' ') return false;  // also "." and ".."
  return !IsReservedDeviceName(component);
}

// Drops every "." component with the separator after it: "./a" and "a/./b" name what "a" and
// "a/b" name, and "./" the base folder itself (an empty name).
bool DropDotComponents(std::wstring& name) {
  bool dropped = false;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end - start == 1 && name[start] == L'.') {
      name.erase(start, end < name.size() ? 2 : 1);
      dropped = true;
    } else {
      start = end + 1;
    }
  }
  return dropped;
}

// The name with every separator as a backslash, appended to the base folder.
std::wstring TargetPath(const std::wstring& base, const std::wstring& name) {
  std::wstring path = base + name;
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(base.size()), path.end(), L'/', L'\\');
  return path;
}

// The base folder (one level) and each folder of `relative` up to its last separator, in the
// order they are to be created.
std::vector<std::wstring> FolderLevels(const std::wstring& base, const std::wstring& relative) {
  std::vector<std::wstring> levels{base};
  for (size_t i = 0; i < relative.size(); ++i) {
    if (relative[i] == L'\\' && i > 0 && relative[i - 1] != L'\\') levels.push_back(base + relative.substr(0, i));
  }
  return levels;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates each missing level; a level that cannot be made shows up when the file is created.
// Looking first is cheaper than a creation that fails, and every file asks for its base folder.
void CreateFolderLevels(const std::vector<std::wstring>& levels) {
  for (const std::wstring& level : levels) {
    if (!IsFolder(level)) CreateDirectoryW(level.c_str(), nullptr);
  }
}

// ---- Entry records ----

uint32_t AttributesFromEntry(const unz_file_info& info) {
  const unsigned host = (info.version >> 8) & 0xFF;
  const uLong external = info.external_fa;
  if (host == 0 || host == 7 || host == 11 || host == 14) {
    return static_cast<uint32_t>(external & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                             FILE_ATTRIBUTE_ARCHIVE));
  }
  uint32_t attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (external & 0x40000000u) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(external & 0x800000u)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

FILETIME FileTimeFromUnix(int32_t seconds) {
  const int64_t value = static_cast<int64_t>(seconds) * 10000000LL + kUnixEpochAsFileTime;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return ft;
}

// The MS-DOS date and time, read as local time, in UTC.
FILETIME FileTimeFromDos(uLong dosDate) {
  FILETIME local{}, utc{};
  if (DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local)) {
    LocalFileTimeToFileTime(&local, &utc);
  }
  return utc;
}

uint16_t ReadLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t ReadLe32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// An extended-timestamp block ("UT") of the local extra field overrides the DOS times; each time
// the flag byte announces follows in the order write, access, creation.
void ApplyExtendedTimestamp(const std::vector<unsigned char>& extra, ArchiveEntry* entry) {
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    const uint16_t id = ReadLe16(&extra[pos]);
    const size_t size = ReadLe16(&extra[pos + 2]);
    const size_t data = pos + 4;
    if (data + size > extra.size()) return;
    if (id == kExtendedTimestampId && size >= 1) {
      const unsigned flags = extra[data];
      size_t at = data + 1;
      FILETIME* const targets[] = {&entry->writeTime, &entry->accessTime, &entry->creationTime};
      for (unsigned bit = 0; bit < 3; ++bit) {
        if (!(flags & (1u << bit))) continue;
        if (at + 4 > data + size) return;
        *targets[bit] = FileTimeFromUnix(ReadLe32(&extra[at]));
        at += 4;
      }
      return;
    }
    pos = data + size;
  }
}

std::vector<unsigned char> LocalExtraField(unzFile file) {
  const int size = unzGetLocalExtrafield(file, nullptr, 0);
  if (size <= 0) return {};
  std::vector<unsigned char> extra(static_cast<size_t>(size));
  const int read = unzGetLocalExtrafield(file, extra.data(), static_cast<unsigned>(size));
  extra.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return extra;
}

}  // namespace

// What the listing learns of one entry; read-only afterwards, so that entries can be extracted
// on several threads at once.
struct EntryData {
  unz_file_info info{};
  std::vector<char> nameBytes;
  std::vector<unsigned char> localExtra;
  uLong dataOffset = 0;     // where the entry's stored bytes start in the archive
  bool headerRead = false;  // the local header was readable and names a known method
};

std::unique_ptr<unsigned char[]> Allocate(uint64_t size) {
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[std::max<uint64_t>(size, 1)]);
}

// Buffers shared by the entries extracted at the same time and kept for the next ones: each page
// of a fresh buffer costs a fault when first touched (under Wine more than reading or inflating
// into it), so that a buffer once used is used again. Together the buffers, in use or kept, hold
// at most kBufferBudget bytes; an entry that finds no room waits until others give theirs back.
class BufferPool {
 public:
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;  // null when there was no memory for it
    uint64_t size = 0;
  };

  // The smallest kept block of at least `size` bytes, or a new one.
  Block Take(uint64_t size) {
    AcquireSRWLockExclusive(&lock_);
    const auto fit = WaitForRoom(size);
    if (fit != kept_.end()) {
      Block block = std::move(*fit);
      kept_.erase(fit);
      ReleaseSRWLockExclusive(&lock_);
      return block;
    }
    held_ += size;
    ReleaseSRWLockExclusive(&lock_);
    Block block{Allocate(size), size};
    if (!block.bytes) {
      Forget(size);
      return block;
    }
    // A new block's pages are brought in here, where their faults run alongside the other
    // threads' work, rather than in the read into it, which holds the archive's file.
    std::memset(block.bytes.get(), 0, size);
    return block;
  }

  void Give(Block block) {
    if (!block.bytes) return;
    AcquireSRWLockExclusive(&lock_);
    try {
      const auto at = std::lower_bound(kept_.begin(), kept_.end(), block.size,
                                       [](const Block& kept, uint64_t size) { return kept.size < size; });
      kept_.insert(at, std::move(block));
    } catch (...) {
      held_ -= block.size;  // no memory to keep it: it is freed
    }
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&freed_);
  }

 private:
  // Under the lock: a kept block that suits `size` (big enough, and not so big that the budget
  // goes to waste on small entries), or end() once a new block fits, the kept ones that do not
  // suit freed, largest first, as far as needed for it.
  std::vector<Block>::iterator WaitForRoom(uint64_t size) {
    for (;;) {
      const auto fit = std::find_if(kept_.begin(), kept_.end(), [&](const Block& b) { return b.size >= size; });
      if (fit != kept_.end() && fit->size <= 2 * size + kStreamBlock) return fit;
      while (!kept_.empty() && held_ + size > kBufferBudget) {
        held_ -= kept_.back().size;
        kept_.pop_back();
      }
      if (held_ == 0 || held_ + size <= kBufferBudget) return kept_.end();
      SleepConditionVariableSRW(&freed_, &lock_, INFINITE, 0);
    }
  }

  void Forget(uint64_t size) {
    AcquireSRWLockExclusive(&lock_);
    held_ -= size;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&freed_);
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE freed_ = CONDITION_VARIABLE_INIT;
  uint64_t held_ = 0;        // the sizes of all blocks, in use or kept
  std::vector<Block> kept_;  // smallest first
};

// A block of the pool, given back on every way out.
class PooledBuffer {
 public:
  PooledBuffer(BufferPool& pool, uint64_t size) : pool_(pool), block_(pool.Take(size)) {}
  PooledBuffer(const PooledBuffer&) = delete;
  PooledBuffer& operator=(const PooledBuffer&) = delete;
  ~PooledBuffer() { pool_.Give(std::move(block_)); }
  unsigned char* get() const { return block_.bytes.get(); }

 private:
  BufferPool& pool_;
  BufferPool::Block block_;
};

struct ZipArchive {
  ZipMemory memory{};     // where the archive lies, unless it is read from `file`
  mutable ZipFileSource file;  // the file the archive is read from, when given; not owned
  size_t size = 0;
  mutable BufferPool buffers;
  std::vector<EntryData> entries;  // by index, in central-directory order
  std::wstring baseFolder;
};

namespace {

void FillRecord(const unz_file_info& info, const std::vector<unsigned char>& localExtra,
                ArchiveEntry* entry) {
  entry->attributes = AttributesFromEntry(info);
  entry->writeTime = entry->accessTime = entry->creationTime = FileTimeFromDos(info.dosDate);
  ApplyExtendedTimestamp(localExtra, entry);
  entry->compressedSize = static_cast<uint32_t>(info.compressed_size);
  entry->uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
}

// The current entry's record, name, local extra field and the place of its data. An entry whose
// local header cannot be read is kept: it fails on its own when asked for.
bool ReadCurrentEntry(unzFile file, EntryData* entry) {
  if (unzGetCurrentFileInfo(file, &entry->info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  entry->nameBytes.assign(entry->info.size_filename, '\0');
  if (unzGetCurrentFileInfo(file, &entry->info, entry->nameBytes.data(), entry->info.size_filename,
                            nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // Opened raw: only the local header is read, nothing is decompressed.
  if (unzOpenCurrentFile2(file, nullptr, nullptr, 1) == UNZ_OK) {
    entry->localExtra = LocalExtraField(file);
    entry->dataOffset = static_cast<uLong>(unzGetCurrentFileZStreamPos64(file));
    entry->headerRead = true;
    unzCloseCurrentFile(file);
  }
  return true;
}

bool ListEntries(unzFile file, ZipArchive* archive) {
  unz_global_info global{};
  if (unzGetGlobalInfo(file, &global) != UNZ_OK) return false;
  archive->entries.reserve(global.number_entry);
  for (int rc = unzGoToFirstFile(file); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(file)) {
    if (rc != UNZ_OK) return false;
    archive->entries.emplace_back();
    if (!ReadCurrentEntry(file, &archive->entries.back())) return false;
  }
  return archive->entries.size() == global.number_entry;
}

// ---- Writing one file entry ----

// An entry's stored bytes: where they lie in memory, or in the archive's file, read only when
// needed.
class StoredData {
 public:
  StoredData(const ZipArchive& archive, const EntryData& entry)
      : memory_(archive.memory.data ? archive.memory.data + entry.dataOffset : nullptr),
        size_(entry.info.compressed_size), file_(archive.file), start_(entry.dataOffset) {}
  uLong size() const { return size_; }
  bool inMemory() const { return memory_ != nullptr; }
  // Bytes [at, at + n): in place, or read into `buffer` of at least n bytes; null when the read
  // fails.
  const unsigned char* Read(uLong at, uLong n, unsigned char* buffer) const {
    if (inMemory()) return memory_ + at;
    return ReadSourceAt(file_, static_cast<uint32_t>(start_ + at), buffer, n) ? buffer : nullptr;
  }

 private:
  const unsigned char* memory_;
  uLong size_;
  ZipFileSource& file_;
  uLong start_;  // where the bytes start in the archive
};

// The file entry's place and what it is to become.
struct FileJob {
  const EntryData& entry;
  StoredData stored;
  FILETIME creationTime, accessTime, writeTime;
  std::vector<std::wstring> folders;
  std::wstring target;
  DWORD attributes;
};

LARGE_INTEGER AsLargeInteger(const FILETIME& time) {
  LARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return value;
}

// A file written for an entry, closed on every way out. A file already there is opened as it is
// and written over rather than emptied when opened: under Wine that truncation runs in its
// server, which every thread waits on. What lies past the bytes written is cut off when the file
// is finished, or closed after a failure.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (handle_.valid() && !finished_) SetEndOfFile(handle_.get());
  }
  // An installed file marked read-only, hidden or system is replaced like any other: it loses
  // those marks first, and gets them back when it still cannot be opened (in use).
  bool Create(const std::wstring& path, DWORD attributes) {
    if (Open(path, attributes)) return true;
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;  // in use, or no folder: not the marks
    const DWORD had = GetFileAttributesW(path.c_str());
    if (had == INVALID_FILE_ATTRIBUTES || (had & FILE_ATTRIBUTE_DIRECTORY) || !(had & kMarks)) return false;
    if (!SetFileAttributesW(path.c_str(), (had & ~kMarks) ? had & ~kMarks : FILE_ATTRIBUTE_NORMAL)) return false;
    if (Open(path, attributes)) return true;
    SetFileAttributesW(path.c_str(), had);
    return false;
  }
  bool Write(const unsigned char* data, size_t size) {
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kMaxWrite));
      DWORD written = 0;
      if (!WriteFile(handle_.get(), data, chunk, &written, nullptr) || written != chunk) return false;
      data += chunk;
      size -= chunk;
    }
    return true;
  }
  // Cuts the file after the bytes written, then gives it the entry's times and attributes (a file
  // that was there kept its own when opened); false when the cut fails.
  bool Finish(const FileJob& job) {
    finished_ = true;
    if (!SetEndOfFile(handle_.get())) return false;
    FILE_BASIC_INFO info{};
    info.CreationTime = AsLargeInteger(job.creationTime);
    info.LastAccessTime = AsLargeInteger(job.accessTime);
    info.LastWriteTime = AsLargeInteger(job.writeTime);
    // What creating the file over an existing one gives it.
    info.FileAttributes = (job.attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE;
    SetFileInformationByHandle(handle_.get(), FileBasicInfo, &info, sizeof info);
    return true;
  }

 private:
  static constexpr size_t kMaxWrite = 64 * 1024 * 1024;
  static constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

  bool Open(const std::wstring& path, DWORD attributes) {
    handle_.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, attributes, nullptr));
    return handle_.valid();
  }

  UniqueHandle handle_;
  bool finished_ = false;
};

uLong DeclaredSize(const FileJob& job) { return job.entry.info.uncompressed_size; }
bool IsStored(const FileJob& job) { return job.entry.info.compression_method == 0; }

class Decompressor {
 public:
  Decompressor() : d_(libdeflate_alloc_decompressor()) {}
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (d_) libdeflate_free_decompressor(d_);
  }
  libdeflate_decompressor* get() const { return d_; }

 private:
  libdeflate_decompressor* d_;
};

// Creates `file` and writes `data` in one go: the entry is complete before the file is touched,
// so damaged data never replaces an installed file.
ZipResult WriteOut(const FileJob& job, const unsigned char* data, OutputFile& file) {
  CreateFolderLevels(job.folders);
  if (!file.Create(job.target, job.attributes)) return kZipCreateFailed;
  return file.Write(data, DeclaredSize(job)) && file.Finish(job) ? kZipOk : kZipWriteFailed;
}

// The whole entry's data: `stored` itself, or inflated into `buffer`; its sizes and checksum
// checked.
ZipResult CheckWhole(const FileJob& job, const unsigned char* stored, unsigned char* buffer) {
  const uLong size = DeclaredSize(job);
  const unsigned char* data = stored;
  if (!IsStored(job)) {
    Decompressor decompressor;
    if (!decompressor.get()) return kZipWriteFailed;
    size_t produced = 0;
    const libdeflate_result rc =
        libdeflate_deflate_decompress(decompressor.get(), stored, job.stored.size(), buffer, size, &produced);
    if (rc != LIBDEFLATE_SUCCESS || produced != size) return kZipDataError;
    data = buffer;
  }
  return libdeflate_crc32(0, data, size) == job.entry.info.crc ? kZipOk : kZipChecksum;
}

// Whether the deflate stream, its declared output all produced, ends without another byte.
bool StreamEndsHere(z_stream* z) {
  unsigned char extra = 0;
  z->next_out = &extra;
  z->avail_out = 1;
  return inflate(z, Z_NO_FLUSH) == Z_STREAM_END && z->avail_out == 1;
}

// Stored bytes handed to inflate block by block.
class StoredBlocks {
 public:
  // `buffer` holds a block read from a file.
  StoredBlocks(const StoredData& stored, unsigned char* buffer) : stored_(stored), buffer_(buffer) {}
  // Refills `z`'s input when it has run dry; false when a read fails.
  bool Feed(z_stream* z) {
    if (z->avail_in > 0 || next_ == stored_.size()) return true;
    const uLong n = std::min<uLong>(stored_.size() - next_, stored_.inMemory() ? stored_.size() : kStreamBlock);
    const unsigned char* bytes = stored_.Read(next_, n, buffer_);
    if (!bytes) return false;
    z->next_in = const_cast<Bytef*>(bytes);
    z->avail_in = static_cast<uInt>(n);
    next_ += n;
    return true;
  }

 private:
  const StoredData& stored_;
  unsigned char* buffer_;
  uLong next_ = 0;
};

// Inflates the next block of at most `n` bytes into `out`; 0 when the data are damaged or end
// early.
uLong InflateBlock(z_stream* z, StoredBlocks& input, unsigned char* out, uLong n, uLong left, bool* ended) {
  z->next_out = out;
  z->avail_out = static_cast<uInt>(n);
  while (z->avail_out > 0) {
    if (!input.Feed(z)) return 0;
    const int rc = inflate(z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      *ended = true;
      break;
    }
    if (rc != Z_OK) return 0;
  }
  const uLong produced = n - z->avail_out;
  return *ended && produced != left ? 0 : produced;
}

// An entry too large to hold whole: decompressed and written block by block, through `buffers`
// of two blocks. A file ended by a failure keeps what was written.
ZipResult WriteStreamed(const FileJob& job, unsigned char* buffers) {
  const uLong size = DeclaredSize(job);
  if (IsStored(job) && job.stored.size() != size) return kZipDataError;
  unsigned char* const block = buffers;
  StoredBlocks input(job.stored, buffers + kStreamBlock);
  z_stream z{};
  if (!IsStored(job) && inflateInit2(&z, -MAX_WBITS) != Z_OK) return kZipWriteFailed;

  CreateFolderLevels(job.folders);
  OutputFile file;
  ZipResult result = file.Create(job.target, job.attributes) ? kZipOk : kZipCreateFailed;
  uint32_t crc = 0;
  bool ended = IsStored(job);
  for (uLong done = 0; result == kZipOk && done < size;) {
    uLong n = std::min<uLong>(size - done, kStreamBlock);
    const unsigned char* data = IsStored(job) ? job.stored.Read(done, n, block) : block;
    if (!IsStored(job)) n = InflateBlock(&z, input, block, n, size - done, &ended);
    if (!data || n == 0) {
      result = data ? kZipDataError : kZipBadArchive;
      break;
    }
    crc = libdeflate_crc32(crc, data, n);
    if (!file.Write(data, n)) result = kZipWriteFailed;
    done += n;
  }
  if (result == kZipOk && !ended && !(input.Feed(&z) && StreamEndsHere(&z))) result = kZipDataError;
  if (!IsStored(job)) inflateEnd(&z);
  if (result == kZipOk && crc != job.entry.info.crc) result = kZipChecksum;
  if (result == kZipOk && !file.Finish(job)) result = kZipWriteFailed;
  return result;
}

ZipResult StreamEntry(const ZipArchive& archive, const FileJob& job) {
  const PooledBuffer buffers(archive.buffers, 2 * kStreamBlock);
  return buffers.get() ? WriteStreamed(job, buffers.get()) : kZipWriteFailed;
}

ZipResult WriteFileEntry(const ZipArchive& archive, const EntryData& entry, const std::wstring& relative,
                         const std::wstring& target) {
  if (entry.info.flag & 1) return kZipNeedsPassword;
  if (!entry.headerRead) return kZipBadArchive;
  // Data that would reach past the archive's end is cut short.
  if (entry.dataOffset > archive.size || entry.info.compressed_size > archive.size - entry.dataOffset) {
    return kZipDataError;
  }
  ArchiveEntry record;
  FillRecord(entry.info, entry.localExtra, &record);
  const FileJob job{entry, StoredData(archive, entry), record.creationTime, record.accessTime, record.writeTime,
                    FolderLevels(archive.baseFolder, relative), target,
                    record.attributes ? record.attributes : FILE_ATTRIBUTE_NORMAL};

  const uLong size = DeclaredSize(job);
  if (IsStored(job) && job.stored.size() != size) return kZipDataError;
  if (size > kWholeEntryLimit || job.stored.size() > kWholeEntryLimit) return StreamEntry(archive, job);
  // Declared first, so that the file is closed only after the buffer is back in the pool: closing
  // waits on the file system, and other entries need not wait with it.
  OutputFile file;
  // Stored bytes in memory are used where they lie; otherwise they are read into the buffer, and
  // an entry's inflated bytes follow them there.
  const uint64_t inputBytes = job.stored.inMemory() ? 0 : job.stored.size();
  const PooledBuffer buffer(archive.buffers, inputBytes + (IsStored(job) ? 0 : size));
  if (!buffer.get()) return StreamEntry(archive, job);
  const unsigned char* stored = job.stored.Read(0, job.stored.size(), buffer.get());
  if (!stored) return kZipBadArchive;
  unsigned char* const output = buffer.get() + inputBytes;
  const ZipResult checked = CheckWhole(job, stored, output);
  if (checked != kZipOk) return checked;
  return WriteOut(job, IsStored(job) ? stored : output, file);
}

}  // namespace

std::wstring ApplyEntryNameRules(std::wstring name) {
  static const wchar_t* const kParentParts[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
  for (;;) {
    if (name.size() >= 2 && name[1] == L':') {
      name.erase(0, 2);
      continue;
    }
    if (!name.empty() && IsSeparator(name[0])) {
      name.erase(0, 1);
      continue;
    }
    bool dropped = false;
    for (const wchar_t* part : kParentParts) {
      const size_t at = name.find(part);
      if (at != std::wstring::npos) {
        name.erase(0, at + 4);
        dropped = true;
        break;
      }
    }
    if (!dropped && !DropDotComponents(name)) return name;
  }
}

bool IsSafeEntryName(const std::wstring& name) {
  if (name.empty()) return false;
  if (name.find(L':') != std::wstring::npos || name.find(L'\0') != std::wstring::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of(L"\\/", start);
    if (!IsSafeComponent(name.substr(start, end - start))) return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

namespace {

// Lists the archive that `io` reads; the archive knows where its bytes lie.
ZipArchive* OpenArchive(std::unique_ptr<ZipArchive> archive, zlib_filefunc_def* io) {
  // minizip reads the directory; the entries' data are read where they lie.
  unzFile file = unzOpen2("payload", io);
  if (!file) return nullptr;
  const bool listed = ListEntries(file, archive.get());
  unzClose(file);
  if (!listed) return nullptr;

  std::array<wchar_t, MAX_PATH> current{};
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  if (n > 0 && n < current.size()) archive->baseFolder = WithTrailingBackslash(current.data());
  return archive.release();
}

}  // namespace

ZipArchive* OpenArchiveFromMemory(const void* data, uint32_t size) {
  if (!data || size == 0) return nullptr;
  auto archive = std::make_unique<ZipArchive>();
  archive->memory = {static_cast<const uint8_t*>(data), size};
  archive->size = size;
  zlib_filefunc_def io{};
  SetZipMemoryFunctions(&io, &archive->memory);
  return OpenArchive(std::move(archive), &io);
}

ZipArchive* OpenArchiveFromFile(HANDLE file, uint64_t offset, uint32_t size) {
  if (file == INVALID_HANDLE_VALUE || !file || size == 0) return nullptr;
  auto archive = std::make_unique<ZipArchive>();
  archive->file.file = file;
  archive->file.offset = offset;
  archive->file.size = size;
  archive->size = size;
  zlib_filefunc_def io{};
  SetZipFileFunctions(&io, &archive->file);
  return OpenArchive(std::move(archive), &io);
}

ZipResult SetExtractBaseFolder(ZipArchive* archive, const std::wstring& folder) {
  if (!archive) return kZipBadArgument;
  std::wstring base = WithTrailingBackslash(folder);
  if (!FitsPathLimit(base)) return kZipPathTooLong;
  archive->baseFolder = std::move(base);
  return kZipOk;
}

ZipResult GetArchiveEntry(ZipArchive* archive, int32_t index, ArchiveEntry* entry) {
  if (!archive || !entry) return kZipBadArgument;
  // A failed request leaves an empty name, so that extracting under it is refused rather than
  // writing this entry over the file of the entry asked for before.
  *entry = ArchiveEntry{};
  entry->index = index;
  if (index == -1) {
    entry->index = static_cast<int32_t>(archive->entries.size());
    return kZipOk;
  }
  if (index < 0 || static_cast<size_t>(index) >= archive->entries.size()) return kZipBadArgument;
  const EntryData& data = archive->entries[static_cast<size_t>(index)];
  std::wstring name = ApplyEntryNameRules(AnsiToWide({data.nameBytes.data(), data.nameBytes.size()}));
  if (!FitsPathLimit(name)) return kZipPathTooLong;
  if (!data.headerRead) return kZipBadArchive;
  FillRecord(data.info, data.localExtra, entry);
  entry->name = std::move(name);
  return kZipOk;
}

ZipResult ExtractArchiveEntry(ZipArchive* archive, int32_t index, const std::wstring& name) {
  if (!archive) return kZipBadArgument;
  if (index < 0 || static_cast<size_t>(index) >= archive->entries.size()) return kZipBadArgument;
  const EntryData& entry = archive->entries[static_cast<size_t>(index)];
  const bool folder = AttributesFromEntry(entry.info) & FILE_ATTRIBUTE_DIRECTORY;
  // A folder entry that names the base folder itself ("./" once its "." is dropped).
  if (folder && name.empty()) {
    CreateFolderLevels({archive->baseFolder});
    return kZipOk;
  }
  if (!IsSafeEntryName(name)) return kZipUnsafeName;
  const std::wstring target = TargetPath(archive->baseFolder, name);
  if (!FitsPathLimit(target)) return kZipPathTooLong;

  std::wstring relative = name;
  std::replace(relative.begin(), relative.end(), L'/', L'\\');
  if (folder) {
    // Every level, the last one included; a folder that cannot be made is not an entry failure.
    CreateFolderLevels(FolderLevels(archive->baseFolder, WithTrailingBackslash(relative)));
    return kZipOk;
  }
  return WriteFileEntry(*archive, entry, relative, target);
}

ZipResult CloseArchive(ZipArchive* archive) {
  if (!archive) return kZipBadArgument;
  delete archive;
  return kZipOk;
}
