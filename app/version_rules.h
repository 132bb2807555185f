#pragma once
// Product versions as the registry holds them ("4.1.1"). Portable: no Windows calls.
#include <string>

// True only when both texts are versions (one to four dot-separated decimal numbers, each at
// most 65535) and `installed` is the higher one; missing parts count as 0, so "4.1" equals
// "4.1.0". Text that is no version is never newer: it cannot keep the product from installing.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& ours);
