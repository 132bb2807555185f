#pragma once
// Extracting the product's files, as the preparation and the installation both do it.
#include <windows.h>

#include <string>

// Extracts the payload of `payloadModule` into `folder` and logs how it went. True only when every entry
// is in place.
bool ExtractProductFiles(const std::wstring& folder, HMODULE payloadModule);
