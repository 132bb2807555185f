#include "sysops/payload.h"

#include "sysops/zip_reader.h"

namespace {

constexpr int kPayloadResourceId = 104;

// A loaded resource, freed on every way out.
class LoadedResource {
 public:
  LoadedResource(HMODULE module, HRSRC info) : handle_(LoadResource(module, info)) {}
  LoadedResource(const LoadedResource&) = delete;
  LoadedResource& operator=(const LoadedResource&) = delete;
  ~LoadedResource() {
    if (handle_) FreeResource(handle_);
  }
  HGLOBAL get() const { return handle_; }

 private:
  HGLOBAL handle_;
};

bool ExtractAll(ZipArchive* archive, const std::wstring& targetFolder, ExtractReport& report) {
  if (SetExtractBaseFolder(archive, targetFolder) != kZipOk) return false;
  ArchiveEntry count;
  if (GetArchiveEntry(archive, -1, &count) != kZipOk) return false;
  for (int32_t i = 0; i < count.index; ++i) {
    ++report.entriesTried;
    ArchiveEntry entry;
    ZipResult result = GetArchiveEntry(archive, i, &entry);
    if (result == kZipOk) result = ExtractArchiveEntry(archive, i, entry.name);
    if (result == kZipOk) continue;
    OutputDebugStringW(L"=== unzip err === \n");
    if (report.entriesFailed++ == 0) {
      report.firstFailedName = entry.name;
      report.firstFailure = result;
    }
  }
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

bool ExtractPayload(const std::wstring& targetFolder, HMODULE module, ExtractReport* report) {
  ExtractReport local;
  ExtractReport& out = report ? *report : local;
  out = ExtractReport{};
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kPayloadResourceId), L"ZIP");
  if (!info) return false;
  // The resource is loaded from the module it was found in: the kit's resource module need not
  // be the program's own.
  LoadedResource resource(module, info);
  if (!resource.get()) return false;
  const void* bytes = LockResource(resource.get());
  if (!bytes) return false;
  const DWORD size = SizeofResource(module, info);

  ZipArchive* archive = OpenArchiveFromMemory(bytes, size);
  if (!archive) return false;
  const bool listed = ExtractAll(archive, targetFolder, out);
  CloseArchive(archive);
  return listed;
}
