// UTF-8 to and from wide text (UTF-16 where wchar_t has 16 bits, as on Windows; UTF-32 where it
// has 32). The one conversion of the layers: what cannot be converted becomes U+FFFD, the
// replacement character, so nothing is dropped without a trace and nothing is read past.
#pragma once

#include <string>
#include <string_view>

// An unpaired surrogate (or, with 32-bit wchar_t, a value that is no character) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Appends the UTF-8 bytes [begin, end) to `out`. A malformed sequence (a bad lead or continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value past U+10FFFF) becomes
// U+FFFD, one per offending byte.
void AppendUtf8(const char* begin, const char* end, std::wstring& out);

std::wstring Utf8ToWide(std::string_view text);
