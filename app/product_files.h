#pragma once
// Extracting the product's files, as the preparation and the installation both do it.
#include <string>

// Extracts the program's payload into `folder` and logs how it went. True only when every entry
// is in place.
bool ExtractProductFiles(const std::wstring& folder);
