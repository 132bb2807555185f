#include "sysops/payload.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <libdeflate.h>

#include "sysops/zip_reader.h"

namespace {

constexpr int kPayloadResourceId = 104;

// Entries are extracted on this many threads, the caller's included: one core stays free for the
// window's thread, and past four the file system, not inflate, is what waits.
int ExtractionThreads(size_t entries) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const int cores = static_cast<int>(system.dwNumberOfProcessors);
  return static_cast<int>(std::min<size_t>(std::clamp(cores - 1, 1, 4), std::max<size_t>(entries, 1)));
}

// The entry's path as the file system compares it: backslashes, lower case, no trailing
// separator.
std::wstring FoldedPath(const std::wstring& name) {
  std::wstring path = name;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  // Folded by the system's invariant table, as CharLowerBuff would with the window system loaded.
  if (!path.empty())
    LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, path.data(), static_cast<int>(path.size()), path.data(),
                 static_cast<int>(path.size()));
  return path;
}

bool IsFolderEntry(const ArchiveEntry& entry) { return entry.attributes & FILE_ATTRIBUTE_DIRECTORY; }

// Whether two entries, `below` at or below `above`'s path, touch the same file: folders meet
// nothing that lies in them, nor each other.
bool Collide(const ArchiveEntry& above, const ArchiveEntry& below, bool samePath) {
  if (!IsFolderEntry(above)) return true;
  return samePath && !IsFolderEntry(below);
}

// The entries whose paths meet another's (the same file twice, a file where another entry needs a
// folder): these run one after another in archive order, so that the outcome is the one the
// order gives. Every other entry writes paths of its own and may run at any time.
std::vector<bool> EntriesInOrder(const std::vector<ArchiveEntry>& entries) {
  std::vector<std::pair<std::wstring, size_t>> paths;
  for (size_t i = 0; i < entries.size(); ++i) {
    // An empty name is a record that could not be read, or a folder entry for the base folder.
    if (!entries[i].name.empty()) paths.emplace_back(FoldedPath(entries[i].name), i);
  }
  std::sort(paths.begin(), paths.end());
  std::vector<bool> inOrder(entries.size(), false);
  // Sorted, every path below "a" follows "a", among others that merely start with it.
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::wstring& path = paths[i].first;
    for (size_t j = i + 1; j < paths.size() && paths[j].first.compare(0, path.size(), path) == 0; ++j) {
      const std::wstring& other = paths[j].first;
      const bool samePath = other.size() == path.size();
      if (!samePath && other[path.size()] != L'\\') continue;
      const ArchiveEntry& a = entries[paths[i].second];
      const ArchiveEntry& b = entries[paths[j].second];
      if (samePath ? Collide(a, b, true) || Collide(b, a, true) : Collide(a, b, false)) {
        inOrder[paths[i].second] = inOrder[paths[j].second] = true;
      }
    }
  }
  return inOrder;
}

// Entries shared out to threads: each takes the next index until none is left.
class EntryQueue {
 public:
  EntryQueue(ZipArchive* archive, const std::vector<ArchiveEntry>& entries, std::vector<int32_t> order,
             std::vector<ZipResult>& results)
      : archive_(archive), entries_(entries), order_(std::move(order)), results_(results) {}

  void Drain() {
    for (;;) {
      const LONG at = InterlockedIncrement(&next_) - 1;
      if (static_cast<size_t>(at) >= order_.size()) return;
      const int32_t index = order_[static_cast<size_t>(at)];
      results_[static_cast<size_t>(index)] = Extract(index);
    }
  }

  static DWORD WINAPI ThreadMain(void* self) {
    static_cast<EntryQueue*>(self)->Drain();
    return 0;
  }

 private:
  ZipResult Extract(int32_t index) {
    try {
      return ExtractArchiveEntry(archive_, index, entries_[static_cast<size_t>(index)].name);
    } catch (...) {
      return kZipWriteFailed;  // no memory for a path: nothing may leave a thread
    }
  }

  ZipArchive* archive_;
  const std::vector<ArchiveEntry>& entries_;
  const std::vector<int32_t> order_;
  std::vector<ZipResult>& results_;
  volatile LONG next_ = 0;
};

// Runs the queue on `threads` threads, the calling one included, and waits for all of them.
void DrainOnThreads(EntryQueue& queue, int threads, const std::function<void()>& whenRunning) {
  std::vector<HANDLE> started;
  // Room for every thread before the first starts: a thread that runs must be waited for, and
  // recording it may then not fail.
  started.reserve(static_cast<size_t>(threads));
  for (int i = 1; i < threads; ++i) {
    // A small stack: the threads only call into the reader and the file system.
    HANDLE thread = CreateThread(nullptr, 256 * 1024, &EntryQueue::ThreadMain, &queue,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread) started.push_back(thread);  // without it the others do its share
  }
  if (whenRunning) whenRunning();
  queue.Drain();
  for (HANDLE thread : started) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

// The entries, sorted largest first, taken alternately from the large end and the small one: the
// buffers of a few large entries fill the reader's budget, so that large entries run next to small
// ones rather than next to each other and waiting for each other, and no thread is left with a
// large entry at the end.
std::vector<int32_t> LargeBetweenSmall(const std::vector<int32_t>& largestFirst) {
  std::vector<int32_t> order;
  order.reserve(largestFirst.size());
  for (size_t large = 0, small = largestFirst.size(); large < small;) {
    order.push_back(largestFirst[large++]);
    if (large < small) order.push_back(largestFirst[--small]);
  }
  return order;
}

void Report(const std::vector<ArchiveEntry>& entries, const std::vector<ZipResult>& results, ExtractReport& report) {
  for (size_t i = 0; i < entries.size(); ++i) {
    ++report.entriesTried;
    if (results[i] == kZipOk) continue;
    OutputDebugStringW(L"=== unzip err === \n");
    if (report.entriesFailed++ == 0) {
      report.firstFailedName = entries[i].name;
      report.firstFailure = results[i];
    }
  }
}

// Where `bytes`, inside the image of a loaded module, lie in the module's file; false for a module
// loaded as data or bytes outside its sections.
bool FileOffsetInImage(HMODULE module, const void* bytes, DWORD size, uint64_t* offset) {
  const auto base = reinterpret_cast<uintptr_t>(module);
  if (base & 3) return false;  // loaded as a data file or an image resource: no sections
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<uintptr_t>(dos->e_lfanew));
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  const uintptr_t rva = reinterpret_cast<uintptr_t>(bytes) - base;
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (rva < section->VirtualAddress || rva - section->VirtualAddress > section->SizeOfRawData ||
        size > section->SizeOfRawData - (rva - section->VirtualAddress)) {
      continue;
    }
    *offset = section->PointerToRawData + (rva - section->VirtualAddress);
    return true;
  }
  return false;
}

// The module's own file, open for reading, when `bytes` lie in its sections; otherwise (a module
// loaded as data) INVALID_HANDLE_VALUE, and the bytes are read from memory.
HANDLE OpenModuleFile(HMODULE module, const void* bytes, DWORD size, uint64_t* offset) {
  if (!FileOffsetInImage(module, bytes, size, offset)) return INVALID_HANDLE_VALUE;
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ExtractAll(ZipArchive* archive, const std::wstring& targetFolder, ExtractReport& report,
                const std::function<void()>& whenRunning) {
  if (SetExtractBaseFolder(archive, targetFolder) != kZipOk) return false;
  ArchiveEntry count;
  if (GetArchiveEntry(archive, -1, &count) != kZipOk) return false;
  const size_t n = static_cast<size_t>(count.index);
  std::vector<ArchiveEntry> entries(n);
  std::vector<ZipResult> results(n, kZipOk);
  for (size_t i = 0; i < n; ++i) results[i] = GetArchiveEntry(archive, static_cast<int32_t>(i), &entries[i]);

  const std::vector<bool> inOrder = EntriesInOrder(entries);
  std::vector<int32_t> anyOrder, archiveOrder;
  for (size_t i = 0; i < n; ++i) {
    if (results[i] != kZipOk) continue;
    (inOrder[i] ? archiveOrder : anyOrder).push_back(static_cast<int32_t>(i));
  }
  std::stable_sort(anyOrder.begin(), anyOrder.end(), [&](int32_t a, int32_t b) {
    return entries[static_cast<size_t>(a)].compressedSize > entries[static_cast<size_t>(b)].compressedSize;
  });
  const int threads = ExtractionThreads(anyOrder.size());
  EntryQueue parallel(archive, entries, LargeBetweenSmall(anyOrder), results);
  DrainOnThreads(parallel, threads, whenRunning);
  EntryQueue sequential(archive, entries, std::move(archiveOrder), results);
  sequential.Drain();

  Report(entries, results, report);
  return true;
}

}  // namespace

const wchar_t* ZipResultText(ZipResult result) {
  switch (result) {
    case kZipOk: return L"ok";
    case kZipBadArgument: return L"bad argument";
    case kZipBadArchive: return L"unreadable entry";
    case kZipUnsafeName: return L"unsafe name";
    case kZipPathTooLong: return L"path too long";
    case kZipCreateFailed: return L"file cannot be created";
    case kZipWriteFailed: return L"write failed";
    case kZipNeedsPassword: return L"encrypted";
    case kZipDataError: return L"damaged data";
    case kZipChecksum: return L"checksum mismatch";
  }
  return L"unknown";
}

bool ResourceCrc32(HMODULE module, const wchar_t* type, int id, uint32_t* crc, uint32_t* size) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  HGLOBAL resource = info ? LoadResource(module, info) : nullptr;
  const void* bytes = resource ? LockResource(resource) : nullptr;
  if (!bytes) return false;
  *size = SizeofResource(module, info);
  uint64_t offset = 0;
  UniqueHandle file(OpenModuleFile(module ? module : GetModuleHandleW(nullptr), bytes, *size, &offset));
  if (!file) {
    *crc = libdeflate_crc32(0, bytes, *size);
    return true;
  }
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return false;
  std::vector<unsigned char> buffer(256 * 1024);
  uint32_t value = 0;
  for (uint32_t left = *size; left > 0;) {
    DWORD read = 0;
    const DWORD want = left < buffer.size() ? left : static_cast<DWORD>(buffer.size());
    if (!ReadFile(file.get(), buffer.data(), want, &read, nullptr) || read == 0) return false;
    value = libdeflate_crc32(value, buffer.data(), read);
    left -= read;
  }
  *crc = value;
  return true;
}

PayloadArchive::PayloadArchive(HMODULE module) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kPayloadResourceId), L"ZIP");
  if (!info) return;
  // The resource is loaded from the module it was found in: the kit's resource module need not
  // be the program's own.
  resource_ = LoadResource(module, info);
  const void* bytes = resource_ ? LockResource(resource_) : nullptr;
  if (!bytes) return;
  const DWORD size = SizeofResource(module, info);
  uint64_t offset = 0;
  file_.reset(OpenModuleFile(module ? module : GetModuleHandleW(nullptr), bytes, size, &offset));
  archive_ = file_ ? OpenArchiveFromFile(file_.get(), offset, size)
                   : OpenArchiveFromMemory(bytes, size);
}

PayloadArchive::~PayloadArchive() {
  if (archive_) CloseArchive(archive_);
  if (resource_) FreeResource(resource_);
}

bool ExtractPayload(const std::wstring& targetFolder, HMODULE module, ExtractReport* report,
                    const std::function<void()>& whenRunning) {
  ExtractReport local;
  ExtractReport& out = report ? *report : local;
  out = ExtractReport{};
  const PayloadArchive payload(module);
  return payload.get() && ExtractAll(payload.get(), targetFolder, out, whenRunning);
}
