#pragma once
// The product's files as the payload holds them, and extracting them, as the preparation and the
// installation both do it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "sysops/zip_reader.h"

// Extracts the payload of `payloadModule` into `folder` and logs how it went. True only when every entry
// is in place; `firstFailure` (when given) then says why the first one that failed did.
// `whenRunning` as for ExtractPayload.
bool ExtractProductFiles(const std::wstring& folder, HMODULE payloadModule, ZipResult* firstFailure = nullptr,
                         const std::function<void()>& whenRunning = {});

struct PayloadFile {
  std::wstring name;  // after the name rules, below the installation folder
  unsigned long long size = 0;
};

// The payload's file entries (folder entries left out); false when the archive cannot be read.
bool ListPayloadFiles(HMODULE payloadModule, std::vector<PayloadFile>& files);

// What the files take on a drive: each rounded up to a 4 KiB cluster.
unsigned long long SpaceTaken(const std::vector<PayloadFile>& files);

// The free bytes of the drive `folder` is on (or its nearest existing parent is); all ones when
// the system cannot say, so that the write itself decides.
unsigned long long FreeSpaceFor(const std::wstring& folder);
