#include "sysops/zip_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "sysops/write_behind.h"

namespace {

constexpr size_t kMaxPath = 259;
// Large output blocks keep the number of WriteFile calls small; inflate writes straight into
// them while the writer thread writes the block before.
constexpr DWORD kOutputBlock = 128 * 1024;
constexpr uint16_t kExtendedTimestampId = 0x5455;  // "UT"
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// ---- The in-memory file layer minizip reads through ----

struct MemorySource {
  const unsigned char* data;
  uLong size;
};

struct MemoryStream {
  const MemorySource* source;
  uLong position;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const char*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new MemoryStream{static_cast<const MemorySource*>(opaque), 0};
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const uLong n = std::min(size, s->source->size - s->position);
  std::copy_n(s->source->data + s->position, n, static_cast<unsigned char*>(buf));
  s->position += n;
  return n;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK MemoryTell(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<MemoryStream*>(stream)->position);
}

long ZCALLBACK MemorySeek(voidpf, voidpf stream, uLong offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uLong base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->source->size; break;
    default: return -1;
  }
  if (offset > s->source->size - base) return -1;
  s->position = base + offset;
  return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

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

std::wstring DecodeAnsi(const std::vector<char>& bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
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

// Creates each missing level; a level that cannot be made shows up when the file is created.
void CreateFolderLevels(const std::vector<std::wstring>& levels) {
  for (const std::wstring& level : levels) CreateDirectoryW(level.c_str(), nullptr);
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

struct ZipArchive {
  MemorySource source{};
  unzFile file = nullptr;
  std::vector<unz_file_pos> positions;  // central-directory place of each entry, by index
  std::wstring baseFolder;
  std::unique_ptr<WriteBehind> writer;  // made at the first file entry

  ~ZipArchive() {
    if (file) unzClose(file);
  }

  bool SelectEntry(int32_t index, unz_file_info* info, std::vector<char>* nameBytes) {
    if (index < 0 || static_cast<size_t>(index) >= positions.size()) return false;
    if (unzGoToFilePos(file, &positions[static_cast<size_t>(index)]) != UNZ_OK) return false;
    if (unzGetCurrentFileInfo(file, info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (!nameBytes) return true;
    nameBytes->assign(info->size_filename, '\0');
    return unzGetCurrentFileInfo(file, info, nameBytes->data(), info->size_filename, nullptr, 0,
                                 nullptr, 0) == UNZ_OK;
  }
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

bool ListEntries(ZipArchive* archive) {
  unz_global_info global{};
  if (unzGetGlobalInfo(archive->file, &global) != UNZ_OK) return false;
  archive->positions.reserve(global.number_entry);
  for (int rc = unzGoToFirstFile(archive->file); rc != UNZ_END_OF_LIST_OF_FILE;
       rc = unzGoToNextFile(archive->file)) {
    if (rc != UNZ_OK) return false;
    unz_file_pos pos{};
    if (unzGetFilePos(archive->file, &pos) != UNZ_OK) return false;
    archive->positions.push_back(pos);
  }
  return archive->positions.size() == global.number_entry;
}

ZipResult FromWriterStatus(WriteBehind::Status status) {
  switch (status) {
    case WriteBehind::Status::kOk: return kZipOk;
    case WriteBehind::Status::kCreateFailed: return kZipCreateFailed;
    case WriteBehind::Status::kWriteFailed: return kZipWriteFailed;
  }
  return kZipWriteFailed;
}

// Decompresses the open entry block by block into the writer's file; the entry stays open.
// Stops as soon as the file could not be created or a block not written.
ZipResult InflateInto(unzFile file, WriteBehind& writer) {
  while (writer.status() == WriteBehind::Status::kOk) {
    char* block = writer.NextBlock();
    const int n = unzReadCurrentFile(file, block, writer.blockSize());
    if (n < 0) return n == UNZ_ERRNO ? kZipBadArchive : kZipDataError;
    if (n == 0) return unzeof(file) ? kZipOk : kZipDataError;
    writer.Write(block, static_cast<DWORD>(n));
  }
  return kZipOk;  // the writer's status tells what went wrong
}

ZipResult WriteFileEntry(ZipArchive* archive, const unz_file_info& info, const std::wstring& relative,
                         const std::wstring& target) {
  if (info.flag & 1) return kZipNeedsPassword;
  if (unzOpenCurrentFile(archive->file) != UNZ_OK) return kZipBadArchive;
  ArchiveEntry record;
  FillRecord(info, LocalExtraField(archive->file), &record);

  if (!archive->writer) archive->writer = std::make_unique<WriteBehind>(kOutputBlock);
  WriteBehind& writer = *archive->writer;
  writer.Open(FolderLevels(archive->baseFolder, relative), target,
              record.attributes ? record.attributes : FILE_ATTRIBUTE_NORMAL);
  ZipResult result = InflateInto(archive->file, writer);
  if (unzCloseCurrentFile(archive->file) == UNZ_CRCERROR && result == kZipOk) result = kZipChecksum;
  const FILETIME times[3] = {record.creationTime, record.accessTime, record.writeTime};
  const ZipResult written = FromWriterStatus(writer.Finish(result == kZipOk ? times : nullptr));
  return written != kZipOk ? written : result;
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

ZipArchive* OpenArchiveFromMemory(const void* data, uint32_t size) {
  if (!data || size == 0) return nullptr;
  auto archive = std::make_unique<ZipArchive>();
  archive->source = {static_cast<const unsigned char*>(data), size};

  zlib_filefunc_def io{};
  io.zopen_file = MemoryOpen;
  io.zread_file = MemoryRead;
  io.zwrite_file = MemoryWrite;
  io.ztell_file = MemoryTell;
  io.zseek_file = MemorySeek;
  io.zclose_file = MemoryClose;
  io.zerror_file = MemoryError;
  io.opaque = &archive->source;
  archive->file = unzOpen2("payload", &io);
  if (!archive->file || !ListEntries(archive.get())) return nullptr;

  std::array<wchar_t, MAX_PATH> current{};
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  if (n > 0 && n < current.size()) archive->baseFolder = WithTrailingBackslash(current.data());
  return archive.release();
}

ZipResult SetExtractBaseFolder(ZipArchive* archive, const std::wstring& folder) {
  if (!archive) return kZipBadArgument;
  std::wstring base = WithTrailingBackslash(folder);
  if (base.size() > kMaxPath) return kZipPathTooLong;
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
    entry->index = static_cast<int32_t>(archive->positions.size());
    return kZipOk;
  }
  unz_file_info info{};
  std::vector<char> nameBytes;
  if (!archive->SelectEntry(index, &info, &nameBytes)) return kZipBadArgument;
  std::wstring name = ApplyEntryNameRules(DecodeAnsi(nameBytes));
  if (name.size() > kMaxPath) return kZipPathTooLong;

  // Opened raw, only to reach the local header's extra field.
  if (unzOpenCurrentFile2(archive->file, nullptr, nullptr, 1) != UNZ_OK) return kZipBadArchive;
  FillRecord(info, LocalExtraField(archive->file), entry);
  unzCloseCurrentFile(archive->file);
  entry->name = std::move(name);
  return kZipOk;
}

ZipResult ExtractArchiveEntry(ZipArchive* archive, int32_t index, const std::wstring& name) {
  if (!archive) return kZipBadArgument;
  unz_file_info info{};
  if (!archive->SelectEntry(index, &info, nullptr)) return kZipBadArgument;
  const bool folder = AttributesFromEntry(info) & FILE_ATTRIBUTE_DIRECTORY;
  // A folder entry that names the base folder itself ("./" once its "." is dropped).
  if (folder && name.empty()) {
    CreateFolderLevels({archive->baseFolder});
    return kZipOk;
  }
  if (!IsSafeEntryName(name)) return kZipUnsafeName;
  const std::wstring target = TargetPath(archive->baseFolder, name);
  if (target.size() > kMaxPath) return kZipPathTooLong;

  std::wstring relative = name;
  std::replace(relative.begin(), relative.end(), L'/', L'\\');
  if (folder) {
    // Every level, the last one included; a folder that cannot be made is not an entry failure.
    CreateFolderLevels(FolderLevels(archive->baseFolder, WithTrailingBackslash(relative)));
    return kZipOk;
  }
  return WriteFileEntry(archive, info, relative, target);
}

ZipResult CloseArchive(ZipArchive* archive) {
  if (!archive) return kZipBadArgument;
  delete archive;  // unzClose ends an extraction still open
  return kZipOk;
}
