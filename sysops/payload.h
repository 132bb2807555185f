#pragma once
// Writing the payload archive (resource type "ZIP", id 104) into a folder.
#include <windows.h>

#include <functional>
#include <string>

#include "base/win32/unique_handle.h"
#include "sysops/zip_reader.h"

// How an extraction went entry by entry. `complete()` is what an installation needs: every
// entry was tried and none failed.
struct ExtractReport {
  int entriesTried = 0;
  int entriesFailed = 0;
  std::wstring firstFailedName;            // the first failed entry, by its name after the name rules
  ZipResult firstFailure = kZipOk;         // and why it failed
  bool complete() const { return entriesFailed == 0; }
};

// The module's payload archive, open while this lives: read from the module's own file when the
// module is a mapped image (so that the image's pages of it stay out of memory), from the
// resource's memory when the module is loaded as data. get() is null when the resource is
// missing or unreadable or the archive does not open.
class PayloadArchive {
 public:
  explicit PayloadArchive(HMODULE module);
  PayloadArchive(const PayloadArchive&) = delete;
  PayloadArchive& operator=(const PayloadArchive&) = delete;
  ~PayloadArchive();
  ZipArchive* get() const { return archive_; }

 private:
  HGLOBAL resource_ = nullptr;
  UniqueHandle file_;
  ZipArchive* archive_ = nullptr;
};

// The CRC-32 (as zlib's and libdeflate's) of the resource `id` of type `type` in `module`, and
// its size: read from the module's own file in pieces where it lies there, so that the mapped
// image's pages of it stay out of memory. False when the resource is missing or unreadable.
bool ResourceCrc32(HMODULE module, const wchar_t* type, int id, uint32_t* crc, uint32_t* size);

// A short English word for a result, for logs and debugger output.
const wchar_t* ZipResultText(ZipResult result);

// Extracts every entry of the module's payload archive into `targetFolder`. True when the archive
// opened, the folder was accepted and the entries were listed, even if single entries failed
// (each failure writes one debugger-output line and is counted in `report`). False, with
// nothing written, when the resource is missing or unreadable, the archive does not open or the
// folder is refused. `whenRunning`, when given, is called once the extraction's threads have been
// started, so that work that holds the system's loader (loading a library) can begin then without
// keeping them from starting. It must not throw.
bool ExtractPayload(const std::wstring& targetFolder, HMODULE module, ExtractReport* report = nullptr,
                    const std::function<void()>& whenRunning = {});
