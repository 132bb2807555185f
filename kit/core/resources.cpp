#include "kit/core/resources.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "base/utf8.h"
#include "kit/core/zip_archive.h"

namespace DuiLib {

namespace {

// C stdio rather than iostreams: the streams would bring the C++ locale machinery (half a
// megabyte) into a program that is downloaded.
bool ReadFileWithStdio(const std::wstring& path, std::vector<uint8_t>& out) {
  out.clear();
  // The deleter closes the file on every return path and is not called for a null handle.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(WideToUtf8(path).c_str(), "rb"),
                                                        std::fclose);
  if (!file) return false;
  uint8_t block[64 * 1024];
  // Appends block by block, so the size need not be known: 150,000 bytes arrive as 65,536, 65,536
  // and 18,928. A zero count means either end of file or an error, which the check below tells
  // apart.
  for (size_t got; (got = std::fread(block, 1, sizeof(block), file.get())) > 0;)
    out.insert(out.end(), block, block + got);
  return !std::ferror(file.get());
}

ResourcePlatform DefaultPlatform() { return {WideToUtf8, ReadFileWithStdio}; }

struct ResourceState {
  ResourcePlatform platform = DefaultPlatform();
  std::wstring resourcePath;
  std::wstring zipName;
  std::wstring lang = L"zh_cn";
  const std::wstring theme = L"skin_std";
  // The archive keeps one read cursor: a lookup and its unpacking must not interleave with
  // another thread's (a worker builds the failure popup while the window loads images).
  std::mutex zipLock;
  CZipArchive zip;
};

// Built at the first call, so it is ready even for callers that run during static initialization.
ResourceState& State() {
  static ResourceState state;
  return state;
}

const wchar_t kMemoryArchiveName[] = L"membuffer";

bool ReadFromArchive(const std::wstring& name, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  if (name.size() >= kMaxArchiveNameLength) return false;
  std::wstring entry = name;
  // Before the conversion, so that a double-byte character's trail byte is never mistaken for '\'.
  for (wchar_t& c : entry) {
    if (c == L'\\') c = L'/';
  }
  const std::optional<std::string> ansi = State().platform.toAnsi(entry);
  if (!ansi) return false;  // no entry's name: the archive stores names in the code page
  std::lock_guard<std::mutex> lock(State().zipLock);  // for the lookup and the copy out only
  return State().zip.Extract(*ansi, out, maxSize);
}

bool ArchiveOpen() {
  std::lock_guard<std::mutex> lock(State().zipLock);
  return State().zip.IsOpen();
}

// The file as the lookup rule finds it: in the archive, or in the resource folder.
bool ReadResource(const std::wstring& name, std::vector<uint8_t>& out, size_t maxSize) {
  ResourceState& s = State();
  // An open archive hides the folder: a name it lacks is not looked for on disk here. The lock
  // taken for this test is released before the read takes it again, as the mutex is not recursive.
  if (ArchiveOpen()) return ReadFromArchive(name, out, maxSize);
  out.clear();
  // The limit is checked after reading, so a failure can leave data in the buffer; the callers
  // clear it.
  return s.platform.readFile(s.resourcePath + name, out) && out.size() <= maxSize;
}

}  // namespace

void CResourceManager::SetPlatform(ResourcePlatform platform) {
  ResourcePlatform defaults = DefaultPlatform();
  // An empty hook puts the default back, even over one installed earlier.
  State().platform.toAnsi = platform.toAnsi ? std::move(platform.toAnsi) : defaults.toAnsi;
  State().platform.readFile = platform.readFile ? std::move(platform.readFile) : defaults.readFile;
}

void CResourceManager::SetResourcePath(const std::wstring& path) {
  std::wstring& stored = State().resourcePath;
  stored = path;
  // The lookup simply joins folder and name, so the separator must be stored here.
  if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') stored += L'\\';
}

const std::wstring& CResourceManager::GetResourcePath() { return State().resourcePath; }

bool CResourceManager::SetResourceZip(const void* data, size_t size) {
  ResourceState& s = State();
  if (s.zipName == kMemoryArchiveName) return false;
  std::lock_guard<std::mutex> lock(s.zipLock);
  if (!s.zip.Open(data, size)) return false;
  // Set only after a successful open, so a failed attempt does not block the next one.
  s.zipName = kMemoryArchiveName;
  return true;
}

const std::wstring& CResourceManager::GetResourceZip() { return State().zipName; }

void CResourceManager::SetLang(const std::wstring& lang) {
  // The language it has already is not written again: workers reading images may be using it.
  if (State().lang != lang) State().lang = lang;
}

const std::wstring& CResourceManager::GetLang() { return State().lang; }

const std::wstring& CResourceManager::GetTheme() { return State().theme; }

bool CResourceManager::LoadLayoutFile(const std::wstring& name, std::vector<uint8_t>& out) {
  if (ReadResource(name, out, kMaxLayoutFileSize) && !out.empty()) return true;
  out.clear();
  return false;
}

bool CResourceManager::LoadImageFile(const std::wstring& name, std::vector<uint8_t>& out) {
  // An image with words drawn into it has its translation in the language's folder.
  if (ReadResource(State().lang + L"\\" + name, out, SIZE_MAX) && !out.empty()) return true;
  if (ReadResource(name, out, SIZE_MAX) && !out.empty()) return true;
  if (State().platform.readFile(name, out) && !out.empty()) return true;
  out.clear();
  return false;
}

void CResourceManager::Reset() {
  ResourceState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.zipLock);
    s.zip.Close();
  }
  s.platform = DefaultPlatform();
  s.resourcePath.clear();
  // Clearing the name lets a new archive be installed.
  s.zipName.clear();
  s.lang = L"zh_cn";
}

}  // namespace DuiLib
