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

bool ExtractAll(ZipArchive* archive, const std::wstring& targetFolder) {
  if (SetExtractBaseFolder(archive, targetFolder) != kZipOk) return false;
  ArchiveEntry count;
  if (GetArchiveEntry(archive, -1, &count) != kZipOk) return false;
  for (int32_t i = 0; i < count.index; ++i) {
    ArchiveEntry entry;
    GetArchiveEntry(archive, i, &entry);
    if (ExtractArchiveEntry(archive, i, entry.name) != kZipOk) {
      OutputDebugStringW(L"=== unzip err === \n");
    }
  }
  return true;
}

}  // namespace

bool ExtractPayload(const std::wstring& targetFolder, HMODULE module) {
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
  const bool listed = ExtractAll(archive, targetFolder);
  CloseArchive(archive);
  return listed;
}
